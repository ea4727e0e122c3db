/*
 * Plays a listening exam file by file while answers are picked, then shows the marked result and
 * lists the stored ones. Building the exam flattens directions and recordings into a playlist; a
 * scheduled step moves along it by elapsed time against each file's stored length, not by a signal
 * from the player. Taps write into one vector indexed by question number minus 1, which hand-in
 * passes to marking. The paused, ended and handedIn flags decide which calls still act, so the
 * button and the end of the audio can both ask for hand-in but only the first is carried out. The
 * result screen is built from a MockResult, either fresh from the exam or picked from the records.
 */
#include "practice/MockExamScreen.h"

#include <ctime>

#include "bank/BankQuery.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "practice/CurrentFrame.h"
#include "scene/Director.h"
#include "shell/MusicManage.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

using namespace stage;
using stage::ui::Button;
using stage::ui::ScrollView;

namespace {
// The name step() is scheduled under; handIn() unschedules by the same one.
const char kStepKey[] = "MockExamScreen::step";
// Indexed by option - 1, so callers must rule out 0 (no answer) first.
const char kLetters[] = "ABCD";
const Color3B kUnpicked(242, 242, 242);
// A question's block on the answer sheet: its number line, then its four options.
constexpr float kNumberLine = 50, kOptionLine = 64, kBlockGap = 16;

// Keeps only the low 32 bits of the clock, so a single reading means nothing by itself and may be
// negative. Compare two readings through since().
int32_t clockMs() {
    return static_cast<int32_t>(static_cast<uint32_t>(stage::clock::nowMs()));
}

// Subtracts as unsigned so that a wrap of the 32-bit clock between the readings does no harm: from
// 2147483600 to -2147483596 gives 100 ms. It holds for gaps below 2^31 ms, about 24 days.
int32_t since(int32_t earlier, int32_t later) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// Drops the part second and pads seconds to two digits: 125000 ms is 125 s, shown as "2:05".
// Minutes run on past 59, as there is no hour field.
std::string clockText(int ms) {
    const int s = ms / 1000;
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

// A null screen still yields a scene, only an empty one. The tag matters:
// MockExamScreen::running() finds the exam as a direct child by it.
template <class Screen>
Scene* sceneOf(Screen* screen) {
    Scene* scene = Scene::create();
    if (screen) scene->addChild(screen, 1, Screen::kSceneTag);
    return scene;
}

// anchorX says which point of the text sits at `at`: 0 its left edge, 0.5 its middle, 1 its right
// edge. Vertically the text is centred on it.
Label* textAt(const std::string& text, float size, Vec2 at, const Color4B& color, float anchorX = 0) {
    Label* label = screen::label(text, screen::kSansFont, size, at, color);
    if (label) label->setAnchorPoint(Vec2(anchorX, 0.5f));
    return label;
}

// The result a recording was opened from for review, which that recording's "Back" shows again.
MockResult& reviewedResult() {
    // Static because again() is handed over as a plain function pointer and can carry no result of
    // its own; the value must outlast the screen that set it.
    static MockResult result;
    return result;
}

// May be null for a section without a kind; the callers here then show an empty label or ignore
// the tap.
const SectionKind* kindOf(char section) {
    return sectionKinds::currentBySection(section);
}

const ScreenShell::Layout kExamLayout = {
    .title = "全真模考", .backBar = false, .sceneTag = MockExamScreen::kSceneTag};
const ScreenShell::Layout kResultLayout = {
    .title = "模考成绩", .sceneTag = MockResultScreen::kSceneTag, .back = &MockRecordsScreen::createScene};
const ScreenShell::Layout kRecordsLayout = {
    .title = "模考记录", .sceneTag = MockRecordsScreen::kSceneTag, .back = &navigation::currentList};
}  // namespace

// ---- the exam

Scene* MockExamScreen::createScene(int paperId) {
    return sceneOf(create(paperId));
}

MockExamScreen* MockExamScreen::create(int paperId) {
    return createAutoreleased(new MockExamScreen(paperId));
}

// Null when no scene is running, or when its child under kSceneTag is missing or of another type.
MockExamScreen* MockExamScreen::running() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<MockExamScreen*>(scene->getChildByTag(kSceneTag)) : nullptr;
}

MockExamScreen::MockExamScreen(int paperId) : ScreenShell(kExamLayout), paperId(paperId) {}

// Also succeeds when the paper can't be loaded: the screen then shows only a message, nothing is
// scheduled, `chosen` stays empty and handIn() does nothing.
bool MockExamScreen::build() {
    paper = CurrentPaper::load(paperId);
    directions = CurrentPaper::directions();
    if (!paper) {
        addChild(textAt("这套题没有内容", 36, Vec2(visibleSize.width / 2, visibleSize.height / 2),
                        screen::kQuietGrey, 0.5f));
        return true;
    }
    // Must come before addSheet(), which takes the number of questions and the sheet's height from
    // this vector.
    chosen.assign(static_cast<size_t>(paper->questionCount()), 0);
    // Exam order: each section's directions, then its recordings.
    for (const CurrentDirections& d : directions) {
        // The two vectors grow together, so one index gives both file and section. A section A
        // with two recordings followed by section B starts A, A, A, B: the directions count as
        // part of the section they introduce.
        playlist.push_back(d.audio);
        playlistSection.push_back(d.section);
        for (const CurrentRecording* rec : paper->section(d.section)) {
            playlist.push_back(rec->audio);
            playlistSection.push_back(d.section);
        }
    }
    addChild(textAt("", 26, Vec2(visibleOrigin.x + 30, visibleOrigin.y + visibleSize.height - 140),
                    screen::opaque(screen::kOrange)),
             3, kStatusTag);
    // "继续": only while the exam is paused.
    // Its label is the screen's, over it: a button's title has no Chinese face.
    const Vec2 goOnAt(visibleOrigin.x + visibleSize.width - 90, visibleOrigin.y + visibleSize.height - 140);
    Button* goOnButton = Button::create(screen::kSquare, "", "");
    goOnButton->setScale(1.4f, 0.6f);
    goOnButton->setColor(screen::kOrange);
    goOnButton->setPosition(goOnAt.x, goOnAt.y);
    goOnButton->addClickEventListener([this](Ref*) { goOn(); });
    goOnButton->setVisible(false);
    addChild(goOnButton, 4, kGoOnTag);
    if (Label* goOnLabel = textAt("继续", 30, goOnAt, screen::kWhite, 0.5f)) {
        goOnLabel->setVisible(false);
        addChild(goOnLabel, 5, kGoOnLabelTag);
    }
    addSheet();
    screen::addLoneBarButton(this, Vec2(visibleOrigin.x + visibleSize.width - 60, visibleOrigin.y + 50),
                             "交卷", [this](Ref*) { askHandIn(); });
    // Has to run before the first step(): it sets the file's length and start time. With `seconds`
    // still 0, step() could pass over the first file at once.
    playCurrent();
    schedule([this](float) { step(); }, kStepKey);
    return true;
}

// Lays the questions out from the top down. The inner container's y grows upwards, so `y` starts
// near `total` and is the upper edge of the next piece to place.
void MockExamScreen::addSheet() {
    const float W = visibleSize.width;
    // The sheet starts 100 above the bottom, clear of the hand-in button at 50, and ends 180 below
    // the top, just under the status line at 140.
    const float viewH = visibleSize.height - 200 - 80;
    ScrollView* sheet = ScrollView::create();
    sheet->setDirection(ScrollView::Direction::VERTICAL);
    sheet->setTouchEnabled(true);
    sheet->setBounceEnabled(true);
    sheet->setAnchorPoint(Vec2(0, 0));
    sheet->setContentSize(Size(W, viewH));
    sheet->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    const float block = kNumberLine + 4 * kOptionLine + kBlockGap;
    // One block is 50 + 4 * 64 + 16 = 322 high, so 25 questions need 25 * 322 + 16 = 8066. The
    // container is never made shorter than the view, which keeps a short sheet at the top.
    const float total = std::max(viewH, block * static_cast<float>(chosen.size()) + kBlockGap);
    sheet->setInnerContainerSize(Size(W, total));
    float y = total - kBlockGap;
    optionButtons.assign(chosen.size(), {});
    for (const CurrentRecording& rec : paper->recordings) {
        for (const CurrentQuestion& q : rec.questions) {
            const size_t at = static_cast<size_t>(q.number - 1);
            // Number 0 is caught here too, since -1 as size_t is huge. A skipped question leaves
            // no gap, because `y` has not moved yet.
            if (at >= chosen.size()) continue;
            sheet->addChild(textAt(std::to_string(q.number) + ".", 30, Vec2(30, y - kNumberLine / 2),
                                   screen::opaque(screen::kOrange)),
                            2);
            y -= kNumberLine;
            for (int o = 0; o < 4; ++o) {
                Button* option = Button::create(screen::kSquare, "", "");
                option->setAnchorPoint(Vec2(0, 0));
                // Scales are sizes divided by 100, the side the square image is taken to have. The
                // button is 58 high in a 64 line, and the 3 added to its position splits the spare
                // 6 evenly above and below.
                option->setScale((W - 60) / 100, (kOptionLine - 6) / 100);
                option->setPosition(30, y - kOptionLine + 3);
                option->setColor(kUnpicked);
                // Question number and option in one tag: question 7, option 3 is 73. Options stay
                // within 1 to 4, so no two buttons share a tag.
                option->setTag(q.number * 10 + o + 1);
                option->addClickEventListener([this, n = q.number, o](Ref*) { choose(n, o + 1); });
                sheet->addChild(option, 1);
                // Pushed in option order; choose() relies on index o being option o + 1.
                optionButtons[at].push_back(option);
                Label* text = textAt(std::string(1, kLetters[o]) + "  " + q.options[static_cast<size_t>(o)],
                                     24, Vec2(45, y - kOptionLine / 2), screen::kBlack);
                if (text) {
                    text->setDimensions(W - 90, 0);
                    sheet->addChild(text, 2);
                }
                y -= kOptionLine;
            }
            y -= kBlockGap;
        }
    }
    addChild(sheet, 1, kSheetTag);
}

// Ignores out-of-range values and anything after hand-in, so marking sees only 0 to 4. A new pick
// replaces the old one, but nothing sets an answer back to 0. Picking works during a pause as
// well.
void MockExamScreen::choose(int number, int option) {
    if (handedIn || number < 1 || number > static_cast<int>(chosen.size()) || option < 1 || option > 4)
        return;
    const size_t at = static_cast<size_t>(number - 1);
    chosen[at] = option;
    // Repaints all the question's buttons, not just the picked one, so that an earlier pick loses
    // its colour.
    for (size_t o = 0; o < optionButtons[at].size(); ++o)
        optionButtons[at][o]->setColor(static_cast<int>(o) + 1 == option ? screen::kPaleOrange : kUnpicked);
    log("mock exam: question %d answered %c", number, kLetters[option - 1]);
}

std::string MockExamScreen::nowPlaying() const {
    return ended || playing >= playlist.size() ? std::string() : playlist[playing];
}

// Starts the file at `playing`, or ends the exam when the index has run past the last one. Both
// build() and step() come through here, so the end is handled in one place.
void MockExamScreen::playCurrent() {
    if (playing >= playlist.size()) {
        // Set before updateStatus(), which shows the closing text by it, and before handIn().
        ended = true;
        MusicManage::stopBackMusic();
        updateStatus();
        log("mock exam: the audio has ended");
        handIn();
        return;
    }
    // This stored length alone decides when the next file starts. A length of 0 makes the next
    // step() move on.
    seconds = BankQuery::audioSeconds(playlist[playing]);
    startMs = clockMs();
    // Each file is timed from zero; neither earlier pauses nor a late step() carry over into it.
    doneMs = 0;
    MusicManage::playBackMusicByName((playlist[playing] + ".mp3").c_str());
    log("mock exam: playing %s (%d s)", playlist[playing].c_str(), seconds);
    updateStatus();
}

// Elapsed time is what was banked at pauses plus the stretch since the last start. A 12 s file
// paused after 5000 ms has doneMs 5000 and ends 7000 ms after going on.
void MockExamScreen::step() {
    if (paused || ended || handedIn) return;
    const int elapsed = doneMs + since(startMs, clockMs());
    if (elapsed >= seconds * 1000) {
        ++playing;
        playCurrent();
        return;
    }
    updateStatus();
}

void MockExamScreen::updateStatus() {
    auto* status = dynamic_cast<Label*>(getChildByTag(kStatusTag));
    if (!status) return;
    if (ended || playing >= playlist.size()) {
        status->setString("录音已结束");
        return;
    }
    const SectionKind* kind = kindOf(playlistSection[playing]);
    // While paused, startMs is out of date and its stretch is already in doneMs; adding it again
    // would let the clock run on.
    const int elapsed = paused ? doneMs : doneMs + since(startMs, clockMs());
    // "Section A": the section's Chinese name would run into "继续".
    status->setString(std::string(kind ? kind->label : "").substr(0, 9) + (paused ? "  已暂停  " : "  ") +
                      clockText(elapsed) + " / " + clockText(seconds * 1000));
}

// Banks the time heard so far. The early return makes a second call harmless, where otherwise the
// same stretch would be added twice.
void MockExamScreen::pauseExam() {
    if (paused || ended || handedIn) return;
    doneMs += since(startMs, clockMs());
    paused = true;
    MusicManage::pauseBackMusic();
    showGoOn(true);
    log("mock exam: paused");
    updateStatus();
}

void MockExamScreen::goOn() {
    if (!paused) return;
    paused = false;
    // A fresh start time leaves the length of the pause out of the elapsed time.
    startMs = clockMs();
    MusicManage::resumeBackMusic();
    showGoOn(false);
    log("mock exam: going on");
    updateStatus();
}

// Either part may be missing, as when the paper did not load or the label could not be made.
void MockExamScreen::showGoOn(bool shown) {
    for (int tag : {kGoOnTag, kGoOnLabelTag})
        if (Node* goOnPart = getChildByTag(tag)) goOnPart->setVisible(shown);
}

// Opens at most one confirmation, told by its tag. The exam is not paused meanwhile, so the audio
// can run out and hand in while the question is still open.
void MockExamScreen::askHandIn() {
    if (handedIn || getChildByTag(kConfirmTag)) return;
    int unanswered = 0;
    for (int c : chosen) unanswered += c == 0;
    Node* panel = screen::addBottomPanel(
        this, 30, kConfirmTag, visibleSize.width, 360, 44,
        {{"确定交卷", screen::kRed, Vec2(visibleSize.width / 2, 190), [this](Ref*) { handIn(); }},
         {"继续答题", screen::kOrange, Vec2(visibleSize.width / 2, 80), [this](Ref*) { closeConfirm(); }}});
    panel->addChild(
        textAt(unanswered ? "还有 " + std::to_string(unanswered) + " 题未答，确定交卷吗？" : "确定交卷吗？",
               32, Vec2(visibleSize.width / 2, 300), screen::kBlack, 0.5f),
        2);
    screen::openPanel(this, panel, 29, [this] { closeConfirm(); });
}

void MockExamScreen::closeConfirm() {
    screen::closePanel(this, kConfirmTag);
    // Frees the tag; while a child holds it, askHandIn() refuses to open the panel again.
    removeChildByTag(kConfirmTag);
}

// Reached from the confirmation and from the end of the audio. The flag is set first, so whichever
// comes second returns at once and the result is marked and stored a single time.
void MockExamScreen::handIn() {
    if (handedIn || !paper) return;
    handedIn = true;
    unschedule(kStepKey);
    MusicManage::stopBackMusic();
    MockResult result = MockResult::mark(*paper, directions, chosen);
    // A failed save does not stop the flow: the result is shown either way.
    if (!MockRecords::save(result, *paper)) log("mock exam: the result is kept to be stored later");
    log("mock exam: handed in, %s / %s", MockResult::points(result.tenths).c_str(),
        MockResult::points(result.fullTenths).c_str());
    navigation::go(MockResultScreen::createScene(result));
}

void MockExamScreen::describe(NodeInfo& info) const {
    Node::describe(info);
    std::string answers;
    // One character per question in number order: picks 1, none, 3 become "A-C".
    for (int c : chosen) answers += c ? kLetters[c - 1] : '-';
    info.extra.emplace_back("answers", answers);
    info.extra.emplace_back("playing", nowPlaying());
    info.extra.emplace_back("paused", paused ? "1" : "0");
}

// ---- the result

Scene* MockResultScreen::createScene(const MockResult& result) {
    return sceneOf(create(result));
}

Scene* MockResultScreen::again() {
    return createScene(reviewedResult());
}

MockResultScreen* MockResultScreen::create(const MockResult& result) {
    return createAutoreleased(new MockResultScreen(result));
}

// Keeps a copy, since handIn() passes a local that is gone once it returns.
MockResultScreen::MockResultScreen(const MockResult& result) : ScreenShell(kResultLayout), result(result) {}

// Collects all lines first, because the container's height depends on their number, then places
// them from the top. Without the paper, the total and the section lines are still shown, but no
// recordings or questions.
bool MockResultScreen::build() {
    paper = CurrentPaper::load(result.paper);
    const float W = visibleSize.width;
    const float viewH = visibleSize.height - 200;
    ScrollView* scroll = ScrollView::create();
    scroll->setDirection(ScrollView::Direction::VERTICAL);
    scroll->setTouchEnabled(true);
    scroll->setBounceEnabled(true);
    scroll->setAnchorPoint(Vec2(0, 0));
    scroll->setContentSize(Size(W, viewH));
    scroll->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    struct Line {
        std::string text;
        float size;
        Color4B color;
        // When set, the line becomes a button. It points into paper->recordings, so `paper` must
        // stay loaded and unchanged while the lines are in use.
        const CurrentRecording* opens = nullptr;
    };
    std::vector<Line> lines;
    lines.push_back({paper ? paper->name : "", 30, screen::kBlack});
    lines.push_back(
        {"总分 " + MockResult::points(result.tenths) + " / " + MockResult::points(result.fullTenths), 48,
         screen::opaque(screen::kOrange)});
    const auto directions = CurrentPaper::directions();
    for (size_t s = 0; s < result.sections.size(); ++s) {
        const MockSectionScore& score = result.sections[s];
        const SectionKind* kind = kindOf(score.section);
        int questions = score.questions;
        int tenths = score.tenths;
        if (paper && questions == 0) {  // a stored result: counted again from the paper
            for (const CurrentRecording* rec : paper->section(score.section))
                questions += static_cast<int>(rec->questions.size());
            // For example, 6 right at 71 tenths each make 426 tenths.
            for (const CurrentDirections& d : directions)
                if (d.section == score.section) tenths = score.right * d.tenthsPerRight;
        }
        lines.push_back({std::string(kind ? kind->label : "") + "  " + std::to_string(score.right) + " / " +
                             std::to_string(questions) + "  " + MockResult::points(tenths) + " 分",
                         30, screen::kBlack});
    }
    if (paper) {
        for (const CurrentRecording& rec : paper->recordings) {
            const SectionKind* kind = kindOf(rec.section);
            lines.push_back({std::string(kind ? kind->label : "") + " " + std::to_string(rec.seq) +
                                 "  原文 · 解析 · 逐句精听 >",
                             28, screen::kBlack, &rec});
            for (const CurrentQuestion& q : rec.questions) {
                const size_t at = static_cast<size_t>(q.number - 1);
                // A question beyond the stored answers counts as unanswered: it shows "-" and is
                // wrong, as keys run from 1 to 4.
                const int given = at < result.chosen.size() ? result.chosen[at] : 0;
                const bool right = given == q.answer;
                lines.push_back({std::to_string(q.number) + ".  你的答案 " +
                                     (given ? std::string(1, kLetters[given - 1]) : "-") + "   正确答案 " +
                                     std::string(1, kLetters[q.answer - 1]) + (right ? "   对" : "   错"),
                                 28, right ? screen::kBlack : Color4B(214, 40, 40, 255)});
            }
        }
    }
    const float lineH = 64;
    // 64 a line plus 20 of margin at top and bottom: 30 lines need 1960. Here `y` is a line's
    // middle, not its upper edge.
    const float total = std::max(viewH, lineH * static_cast<float>(lines.size()) + 40);
    scroll->setInnerContainerSize(Size(W, total));
    float y = total - 20 - lineH / 2;
    for (const Line& line : lines) {
        if (line.opens) {
            Button* button = Button::create(screen::kSquare, "", "");
            button->setAnchorPoint(Vec2(0, 0.5f));
            button->setScale((W - 40) / 100, (lineH - 8) / 100);
            button->setPosition(20, y);
            button->setColor(screen::kPaleOrange);
            const SectionKind* kind = kindOf(line.opens->section);
            // Answers in the order of this recording's own questions: one holding questions 3 and
            // 4 gets chosen[2] and chosen[3].
            std::vector<int> given;
            for (const CurrentQuestion& q : line.opens->questions) {
                const size_t at = static_cast<size_t>(q.number - 1);
                given.push_back(at < result.chosen.size() ? result.chosen[at] : 0);
            }
            // `given` and the sequence number are copied, as `lines` and the locals are gone when
            // the button is tapped.
            button->addClickEventListener([this, kind, seq = line.opens->seq, given](Ref*) {
                if (!kind) return;
                // Stored before leaving, because again() reads it when the review's "Back" is
                // used.
                reviewedResult() = result;
                navigation::go(CurrentFrame::createSceneForReview(result.paper, seq, given,
                                                                  &MockResultScreen::again, *kind));
            });
            scroll->addChild(button, 1);
        }
        scroll->addChild(textAt(line.text, line.size, Vec2(30, y), line.color), 2);
        y -= lineH;
    }
    addChild(scroll, 1);
    return true;
}

// ---- the records

Scene* MockRecordsScreen::createScene() {
    return sceneOf(create());
}

MockRecordsScreen* MockRecordsScreen::create() {
    return createAutoreleased(new MockRecordsScreen());
}

MockRecordsScreen::MockRecordsScreen() : ScreenShell(kRecordsLayout) {}

// Rows keep the order MockRecords::list() gives, the first at the top.
bool MockRecordsScreen::build() {
    const float W = visibleSize.width;
    const std::vector<MockResult> records = MockRecords::list();
    if (records.empty()) {
        addChild(textAt("还没有模考记录", 36,
                        Vec2(visibleOrigin.x + W / 2, visibleOrigin.y + visibleSize.height / 2),
                        screen::kQuietGrey, 0.5f),
                 2);
        return true;
    }
    const float viewH = visibleSize.height - 200, rowH = 100;
    ScrollView* scroll = ScrollView::create();
    scroll->setDirection(ScrollView::Direction::VERTICAL);
    scroll->setTouchEnabled(true);
    scroll->setBounceEnabled(true);
    scroll->setAnchorPoint(Vec2(0, 0));
    scroll->setContentSize(Size(W, viewH));
    scroll->setPosition(visibleOrigin.x, visibleOrigin.y + 100);
    const float total = std::max(viewH, rowH * static_cast<float>(records.size()));
    scroll->setInnerContainerSize(Size(W, total));
    const auto catalogue = CurrentPaper::catalogue();
    float y = total - rowH / 2;
    for (const MockResult& r : records) {
        // Stays empty when the catalogue no longer has the paper; the row is still shown and can
        // be tapped.
        std::string name;
        for (const CurrentPaper::Entry& e : catalogue)
            if (e.id == r.paper) name = e.name;
        // Stays empty if the time can't be converted. Otherwise it is local time, 16 characters
        // for a four-digit year.
        char when[32] = "";
        const time_t t = static_cast<time_t>(r.taken);
        if (struct tm local; localtime_r(&t, &local)) strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
        Button* row = Button::create(screen::kSquare, "", "");
        row->setAnchorPoint(Vec2(0, 0.5f));
        row->setScale(W / 100, (rowH - 4) / 100);
        row->setPosition(0, y);
        row->setColor(Color3B(255, 255, 255));
        // The record is copied into the listener, since `records` ends with build().
        row->addClickEventListener([r](Ref*) { navigation::go(MockResultScreen::createScene(r)); });
        scroll->addChild(row, 1);
        scroll->addChild(textAt(name, 30, Vec2(30, y + 20), screen::kBlack), 2);
        scroll->addChild(textAt(when, 24, Vec2(30, y - 22), screen::kQuietGrey), 2);
        scroll->addChild(textAt(MockResult::points(r.tenths) + " / " + MockResult::points(r.fullTenths), 36,
                                Vec2(W - 30, y), screen::opaque(screen::kOrange), 1),
                         2);
        y -= rowH;
    }
    addChild(scroll, 1);
    return true;
}
