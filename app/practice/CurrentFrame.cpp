/*
 * Supplies the sequence frame with the recordings of one section of a current-format paper. The
 * scene makers create a frame for a section kind and hand it to the shared scene builders; load()
 * then passes the paper's id and the frame's kind to recordings(), which turns the bank's entries
 * into the records a Section B page reads.
 */
#include "practice/CurrentFrame.h"

#include "bank/CurrentPaper.h"

stage::Scene* CurrentFrame::createScene(int paperId, const SectionKind& kind) {
    return makeScene(create(kind), paperId);
}

stage::Scene* CurrentFrame::createSceneForItem(int paperId, int number, stage::Scene* (*back)(),
                                               const SectionKind& kind) {
    return makeItemScene(create(kind), paperId, number, back);
}

CurrentFrame* CurrentFrame::create(const SectionKind& kind) {
    return createAutoreleased(new CurrentFrame(kind));
}

namespace {
// The frame's Back leads to the list's 新题型 side.
FrameShell::Variant currentVariant(const SectionKind& kind) {
    FrameShell::Variant variant = sequenceVariant(kind);
    variant.back = &navigation::currentList;
    return variant;
}
}  // namespace

CurrentFrame::CurrentFrame(const SectionKind& kind) : SequenceFrame(currentVariant(kind)) {}

int CurrentFrame::numberButtonCount() const {
    return static_cast<int>(questions.size());
}

// Static, so it works without a frame. The paper is freed on return, so each record holds its own
// copies of the texts. A paper that does not load gives an empty list.
std::vector<std::unique_ptr<ModeB_ques>> CurrentFrame::recordings(int paperId, const SectionKind& kind) {
    std::vector<std::unique_ptr<ModeB_ques>> out;
    const std::unique_ptr<CurrentPaper> paper = CurrentPaper::load(paperId);
    if (!paper) return out;
    for (const CurrentRecording* rec : paper->section(kind.examSection)) {
        auto record = std::make_unique<ModeB_ques>();
        record->setid = rec->seq;
        record->audioSet = paperId;
        record->audioNo = rec->seq;
        record->transcript = rec->transcript;
        for (const CurrentQuestion& q : rec->questions) {
            // Options, answers and analysis lines are added in one pass, so entry i of options and
            // answers belongs to the same question.
            record->options.push_back(q.options);
            record->answers.push_back(q.answer);
            // The line break goes before each question but the first, so the text neither starts
            // nor ends with an added one.
            if (!record->analysis.empty()) record->analysis += "\n";
            record->analysis += std::to_string(q.number) + ". [" + q.type + "] " + q.analysis;
        }
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<std::unique_ptr<ModeB_ques>> CurrentFrame::load(int paperId) {
    return recordings(paperId, *variant.kind);
}

// An id that is not in the catalogue gives an empty name.
std::string CurrentFrame::paperName(int paperId) const {
    for (const CurrentPaper::Entry& entry : CurrentPaper::catalogue())
        if (entry.id == paperId) return entry.name;
    return std::string();
}
