/*
 * Marks a finished mock exam, stores it and lists earlier ones. Marking is pure computation over
 * the paper and the chosen answers; saving then derives the wrong recordings and the log rows from
 * that result and writes everything through one store batch: the result, its answers, the
 * wrong-answer book, the review schedule and the answer log. `keys` and `chosen` are parallel
 * lists in paper order, and saving relies on being given the same paper that was marked. Points
 * are kept in tenths throughout, so sums stay exact.
 */
#include "bank/MockExam.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>
#include <memory>

#include "bank/AnswerLog.h"
#include "bank/ReviewSchedule.h"
#include "bank/UserTables.h"
#include "bank/WrongBook.h"
#include "base/Calendar.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
const char kVersionName[] = "mock exam schema";

// Each step takes the tables from the version before it to its own; steps are only ever appended.
const char* const kMigrations[] = {
    "create table mock_results(id integer primary key, paper integer not null, taken integer not null,"
    " points integer not null, full_points integer not null, right_a integer not null,"
    " right_b integer not null, right_c integer not null);"
    "create table mock_answers(result integer not null, number integer not null, chosen integer not null,"
    " answer integer not null, primary key(result, number))",
};

// Position in `sections`, or -1 for a letter outside A to C, which callers must check before
// indexing.
int sectionIndex(char section) {
    return section == 'A' ? 0 : section == 'B' ? 1 : section == 'C' ? 2 : -1;
}

int storedVersion(sqlite3* db) {
    return storedTablesVersion(db, kVersionName);
}

bool migrate(sqlite3* db) {
    return migrateTables(db, kVersionName, kMigrations, std::size(kMigrations), "mock records");
}

// Prepares `sql`, binds the integers to ?1.. in order, runs it once.
bool run(sqlite3* db, const char* sql, std::initializer_list<long long> values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("mock records: %s", sqlite3_errmsg(db));
        return false;
    }
    int index = 1;
    for (long long value : values) sqlite3_bind_int64(stmt, index++, value);
    // These statements return no rows, so only SQLITE_DONE counts as success; a constraint failure
    // is logged and reported as false.
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) stage::log("mock records: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

// What the store needs of a result to write it again on a retry: the result and the book's items.
struct Stored {
    MockResult result;
    std::vector<std::pair<char, int>> wrongRecordings;  // (book letter, recording)
    std::vector<AnswerLog::Row> log;                    // one row per recording, for the statistics
};

// Stops at the first failure and returns false, which the batch body turns into `b.fail()`. The
// tables are migrated first, because this may be the first exam ever stored.
bool write(sqlite3* db, Stored& s) {
    const MockResult& r = s.result;
    if (!migrate(db) ||
        !run(db,
             "insert into mock_results(paper, taken, points, full_points, right_a, right_b, right_c)"
             " values(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
             {r.paper, r.taken, r.tenths, r.fullTenths, r.sections[0].right, r.sections[1].right,
              r.sections[2].right}))
        return false;
    // Has to be read before any other insert on this connection, since the answer rows refer to
    // it. `r` refers to the same object, so it sees the id too.
    s.result.id = sqlite3_last_insert_rowid(db);
    // Questions are numbered from 1 in the table: index 0 of `keys` is stored as number 1.
    for (size_t i = 0; i < r.keys.size(); ++i) {
        if (!run(db, "insert into mock_answers(result, number, chosen, answer) values(?1, ?2, ?3, ?4)",
                 {s.result.id, static_cast<long long>(i + 1), r.chosen[i], r.keys[i]}))
            return false;
    }
    // Wrong: into the book, due tomorrow, as a page's wrong answer goes.
    const int64_t day = s.log.empty() ? stage::calendar::today() : s.log.front().day;
    // The day comes from the log rows, fixed when the exam was saved, so a retry on a later day
    // still schedules the review from the exam's own day.
    for (const auto& [letter, seq] : s.wrongRecordings)
        if (!WrongBook::addWrongIn(db, r.paper, letter, seq) ||
            !ReviewSchedule::wrongIn(db, r.paper, letter, seq, day))
            return false;
    for (const AnswerLog::Row& row : s.log)
        if (!AnswerLog::addIn(db, row)) return false;
    return true;
}
}  // namespace

// Walks the questions in paper order, taking the n-th chosen answer for the n-th question. The
// full score grows with each question and the reached score only with right ones: two right
// answers at 71 tenths add 142, shown as "14.2".
MockResult MockResult::mark(const CurrentPaper& paper, const std::vector<CurrentDirections>& directions,
                            const std::vector<int>& chosen) {
    MockResult r;
    r.paper = paper.id;
    const char letters[] = "ABC";
    for (int i = 0; i < 3; ++i) r.sections[i].section = letters[i];
    for (const CurrentRecording& rec : paper.recordings) {
        const int s = sectionIndex(rec.section);
        if (s < 0) continue;
        // Stays 0 when no directions match the section; right answers are then counted but add no
        // points.
        int each = 0;
        for (const CurrentDirections& d : directions)
            if (d.section == rec.section) each = d.tenthsPerRight;
        for (const CurrentQuestion& q : rec.questions) {
            const size_t at = r.keys.size();
            // A list shorter than the paper leaves the remaining questions at 0, meaning
            // unanswered.
            const int answer = at < chosen.size() ? chosen[at] : 0;
            r.keys.push_back(q.answer);
            // Anything outside 1 to 4 is stored as 0, so the saved list holds only an option or
            // "unanswered".
            r.chosen.push_back(answer >= 1 && answer <= 4 ? answer : 0);
            MockSectionScore& score = r.sections[s];
            ++score.questions;
            r.fullTenths += each;
            if (answer == q.answer) {
                ++score.right;
                score.tenths += each;
                r.tenths += each;
            }
        }
    }
    return r;
}

int MockResult::right() const {
    return sections[0].right + sections[1].right + sections[2].right;
}

// Drops a zero tenth: 71 gives "7.1" and 140 gives "14".
std::string MockResult::points(int tenths) {
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10) out += "." + std::to_string(tenths % 10);
    return out;
}

int MockRecords::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

// Sets the time before copying the result, so the stored copy and the log rows carry the same
// moment even if the write happens later.
bool MockRecords::save(MockResult& result, const CurrentPaper& paper) {
    result.taken = static_cast<long long>(time(nullptr));
    Stored stored{result, {}};
    // Runs on across recordings, because `keys` and `chosen` are flat lists over the whole paper;
    // it must advance once per question, as marking did.
    size_t at = 0;
    for (const CurrentRecording& rec : paper.recordings) {
        const char letter = CurrentPaper::bookLetter(rec.section);
        AnswerLog::Row row{
            paper.id,     letter, rec.seq, AnswerLog::Kind::Mock, 0, 0, stage::calendar::today(),
            result.taken, {}};
        for (size_t k = 0; k < rec.questions.size(); ++k, ++at) {
            const bool right = at < result.keys.size() && result.chosen[at] == result.keys[at];
            ++row.marked;
            row.right += right;
            row.rights += right ? '1' : '0';
        }
        // One wrong question is enough to put the recording in the book, and it goes in once
        // however many were wrong: marks of "101" add a single entry.
        if (row.right < row.marked) stored.wrongRecordings.emplace_back(letter, rec.seq);
        stored.log.push_back(std::move(row));
    }
    // The body may run again later, after this call (a retry): it owns its copies.
    auto id = std::make_shared<long long>(0);
    const bool ok =
        stage::SettingsStore::getInstance()->record([stored, id](stage::SettingsStore::Batch& b) mutable {
            if (write(b.connection(), stored))
                *id = stored.result.id;
            else
                b.fail();
        });
    // Remains 0 if the body has not succeeded by now. A later retry sets only the shared number,
    // not the caller's result.
    result.id = *id;
    return ok;
}

// Newest first, with the higher id first when two were taken in the same second. The table keeps
// only the right count per section, so the sections' question counts and points are not filled in.
std::vector<MockResult> MockRecords::list() {
    std::vector<MockResult> out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        if (storedVersion(db) < 1) return;  // no exam taken yet
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db,
                               "select id, paper, taken, points, full_points, right_a, right_b, right_c"
                               " from mock_results order by taken desc, id desc",
                               -1, &stmt, nullptr) != SQLITE_OK) {
            stage::log("mock records: %s", sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            MockResult r;
            r.id = sqlite3_column_int64(stmt, 0);
            r.paper = sqlite3_column_int(stmt, 1);
            r.taken = sqlite3_column_int64(stmt, 2);
            r.tenths = sqlite3_column_int(stmt, 3);
            r.fullTenths = sqlite3_column_int(stmt, 4);
            const char letters[] = "ABC";
            for (int i = 0; i < 3; ++i) {
                r.sections[i].section = letters[i];
                r.sections[i].right = sqlite3_column_int(stmt, 5 + i);
            }
            out.push_back(std::move(r));
        }
        sqlite3_finalize(stmt);
        // One prepared statement serves all the results. If it cannot be prepared, the results are
        // still returned, with empty answer lists.
        sqlite3_stmt* answers = nullptr;
        if (sqlite3_prepare_v2(db, "select chosen, answer from mock_answers where result = ? order by number",
                               -1, &answers, nullptr) != SQLITE_OK)
            return;
        for (MockResult& r : out) {
            sqlite3_bind_int64(answers, 1, r.id);
            while (sqlite3_step(answers) == SQLITE_ROW) {
                r.chosen.push_back(sqlite3_column_int(answers, 0));
                r.keys.push_back(sqlite3_column_int(answers, 1));
            }
            // A statement that has been stepped must be reset before the next id can be bound to
            // it.
            sqlite3_reset(answers);
        }
        sqlite3_finalize(answers);
    });
    return out;
}
