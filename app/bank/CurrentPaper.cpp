/*
 * Builds papers of the current format from the `xpaper`, `xrecording`, `xquestion` and
 * `xdirections` tables, reading columns by position, so the column order in the database is part
 * of the contract. Loading goes from the paper to its recordings and then to the questions of each
 * one, and the finished object needs no further queries. The letter conversions at the end go
 * through the section kinds table.
 */
#include "bank/CurrentPaper.h"

#include <cstdlib>

#include "bank/BankQuery.h"
#include "bank/SectionKind.h"
#include "base/Log.h"

namespace {
// An empty or absent section column falls back to 'A', the same default the structs have.
char letterAt(const DbClass::Row& row, size_t column) {
    const std::string text = BankQuery::text(row, column);
    return text.empty() ? 'A' : text[0];
}
}  // namespace

// The pointers lead into `recordings`, so they hold only while this paper lives and that vector is
// not changed.
std::vector<const CurrentRecording*> CurrentPaper::section(char letter) const {
    std::vector<const CurrentRecording*> out;
    for (const CurrentRecording& r : recordings)
        if (r.section == letter) out.push_back(&r);
    return out;
}

const CurrentRecording* CurrentPaper::recording(char section, int seq) const {
    for (const CurrentRecording& r : recordings)
        if (r.section == section && r.seq == seq) return &r;
    return nullptr;
}

int CurrentPaper::questionCount() const {
    int count = 0;
    for (const CurrentRecording& r : recordings) count += static_cast<int>(r.questions.size());
    return count;
}

std::vector<CurrentPaper::Entry> CurrentPaper::catalogue() {
    std::vector<Entry> out;
    for (const DbClass::Row& row : BankQuery::select("select * from xpaper order by id asc"))
        out.push_back({BankQuery::integer(row, 0), BankQuery::text(row, 1)});
    return out;
}

// A missing `xpaper` row only leaves the name empty; what decides between a paper and null is
// whether any recordings were found.
std::unique_ptr<CurrentPaper> CurrentPaper::load(int id) {
    auto paper = std::make_unique<CurrentPaper>();
    paper->id = id;
    DbClass::Table head = BankQuery::select("select * from xpaper where id=%d", id);
    if (!head.empty()) paper->name = BankQuery::text(head[0], 1);
    DbClass::Table recs =
        BankQuery::select("select * from xrecording where paper=%d order by section asc, seq asc", id);
    for (const DbClass::Row& row : recs) {
        CurrentRecording rec;
        rec.section = letterAt(row, 2);
        rec.seq = BankQuery::integer(row, 3);
        rec.title = BankQuery::text(row, 4);
        rec.audio = BankQuery::text(row, 5);
        rec.transcript = BankQuery::textWithBreaks(row, 6);
        // One query per recording, keyed by the recording's own id in column 0. `recs` is already
        // a full copy in memory, so closing and reopening the shared connection here does not
        // disturb the outer loop.
        DbClass::Table qs = BankQuery::select(
            "select * from xquestion where recording=%d order by number asc", BankQuery::integer(row, 0));
        for (const DbClass::Row& q : qs) {
            CurrentQuestion question;
            question.number = BankQuery::integer(q, 2);
            question.question = BankQuery::text(q, 3);
            // The four options fill columns 4 to 7, which is why the answer follows at column 8.
            for (size_t i = 0; i < question.options.size(); ++i)
                question.options[i] = BankQuery::textWithBreaks(q, 4 + i);
            question.answer = BankQuery::integer(q, 8);
            question.type = BankQuery::text(q, 9);
            question.analysis = BankQuery::textWithBreaks(q, 10);
            rec.questions.push_back(std::move(question));
        }
        paper->recordings.push_back(std::move(rec));
    }
    if (paper->recordings.empty()) {
        stage::log("current paper %d: no recordings", id);
        return nullptr;
    }
    return paper;
}

// Adding 0.5 before the cast rounds the points to the nearest tenth, since the product may fall
// just under a whole number: 14.2 becomes about 142.5 and is cut to 142. A text that is not a
// number gives 0.
std::vector<CurrentDirections> CurrentPaper::directions() {
    std::vector<CurrentDirections> out;
    for (const DbClass::Row& row : BankQuery::select("select * from xdirections order by section asc")) {
        CurrentDirections d;
        d.section = letterAt(row, 0);
        d.title = BankQuery::text(row, 1);
        d.text = BankQuery::text(row, 2);
        d.audio = BankQuery::text(row, 3);
        // Stored as 7.1 and 14.2; counted in tenths so that sums are exact.
        d.tenthsPerRight = static_cast<int>(std::strtod(BankQuery::text(row, 4).c_str(), nullptr) * 10 + 0.5);
        out.push_back(std::move(d));
    }
    return out;
}

// Gives 0 when no current-format kind exists for the section.
char CurrentPaper::bookLetter(char section) {
    const SectionKind* kind = sectionKinds::currentBySection(section);
    return kind ? kind->letter : 0;
}

char CurrentPaper::sectionOfBookLetter(char letter) {
    const SectionKind* kind = sectionKinds::byLetter(letter);
    return kind ? kind->examSection : 0;
}
