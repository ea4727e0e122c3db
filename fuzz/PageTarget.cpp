// libFuzzer target over the question pages: each input decodes into one Section A, B or C record,
// whose page is built in practice or test mode, shown, tapped through the real touch path (typing
// into its boxes) and taken down again, on a 640 × 960 stage without a renderer. Every 64th input,
// and every input of a replay, also gets a frame drawn on a real software renderer.
//
// An input: a byte choosing the section, a byte of switches, then texts separated by NUL bytes (the
// database hands texts over as C strings, so no text holds one). Numbers are texts too, read as the
// loaders read them. See make_corpus.py, which writes the real database's records this way.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FuzzStage.h"
#include "bank/BankQuery.h"
#include "bank/DbClass.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/ModeC_page.h"
#include "platform/AudioEngine.h"
#include "scene/Sprite.h"
#include "shell/Tags.h"
#include "ui/Button.h"
#include "ui/EditBox.h"

using namespace stage;

namespace {

const int kPageTag = tagOf(Tag::Page);
constexpr size_t kMaxTaps = 10;
// More questions or blanks than any paper has, and still cheap to lay out.
constexpr size_t kMaxRows = 12;
constexpr unsigned kDrawEvery = 64;

enum Switch : uint8_t {
    kTest = 1,         // built by the test frame rather than a practice frame
    kTypeAnswers = 2,  // type each blank's own answer (the marking's right branch)
    kTapTwice = 4,     // every target a second time, after the page has marked itself
    kPlayFirst = 8,    // the listening player's play button first
};

class Fields {
public:
    Fields(const uint8_t* data, size_t size) : data_(reinterpret_cast<const char*>(data)), size_(size) {}
    bool more() const { return pos_ < size_; }
    std::string text() {
        size_t start = pos_;
        // memchr rather than a loop: a comparison hook on every byte of a long text cost more than
        // the text's layout, and a NUL is no value the fuzzer needs to be told about.
        const void* end = std::memchr(data_ + start, '\0', size_ - start);
        pos_ = end ? static_cast<size_t>(static_cast<const char*>(end) - data_) : size_;
        std::string out(data_ + start, pos_ - start);
        if (pos_ < size_) ++pos_;
        return out;
    }
    int number() { return BankQuery::toInt(text()); }

private:
    const char* data_;
    size_t size_, pos_ = 0;
};

fuzzing::Stage* current = nullptr;

fuzzing::Stage& stageOnce() {
    if (!current) {
        current = new fuzzing::Stage(640, 960);
        // Each page purges the textures no node uses; a hidden node using the pages' images keeps
        // them loaded, so an input costs its page and not the decoding of the same PNGs again.
        Node* keeper = Node::create();
        keeper->setVisible(false);
        for (const char* image :
             {"p100.png", "audio_play.png", "audio_stop.png", "audio_pause.png", "audio_resume.png",
              "mark_right.png", "mark_wrong.png", "mark_position.png"})
            if (Sprite* sprite = Sprite::create(image)) keeper->addChild(sprite);
        current->scene()->addChild(keeper, -1);
        // The player looks its file's length up in the real database, served from memory.
        static const std::vector<uint8_t> db =
            fuzzing::readFile(std::string(QUORVEL_FUZZ_ASSETS) + "/english.sqlite");
        DbClass::serveImage(db.data(), db.size());
    }
    return *current;
}

bool isEditBox(Node* n) {
    return dynamic_cast<ui::EditBox*>(n) != nullptr;
}

// Taps what the page offers, boxes first so that a submit finds words typed.
void tapThrough(fuzzing::Stage& stage, Node* page, uint8_t switches, const std::vector<std::string>& words) {
    std::vector<Node*> targets =
        automation::findAll([](Node* n) { return dynamic_cast<ui::Button*>(n) || isEditBox(n); }, page);
    std::stable_partition(targets.begin(), targets.end(), isEditBox);
    // Each tap walks the whole stage for its owner, so an input taps a window of the targets; the
    // switch byte's upper half says where the window starts, so inputs differ in what they reach.
    if (targets.size() > kMaxTaps) {
        size_t start = (switches >> 4) % (targets.size() - kMaxTaps + 1);
        targets = std::vector<Node*>(targets.begin() + start, targets.begin() + start + kMaxTaps);
    }
    // Positions first: a tap may rebuild the page's content and free the nodes found.
    std::vector<std::pair<Vec2, bool>> taps;
    for (Node* n : targets) taps.emplace_back(automation::centreOf(n), isEditBox(n));
    size_t box = 0;
    for (int round = 0; round < ((switches & kTapTwice) ? 2 : 1); ++round) {
        for (auto [at, typeInto] : taps) {
            if (stage.scene()->getChildByTag(kPageTag) != page)
                fuzzing::fail("page", "a page went away while tapped");
            stage.driver.tap(at);
            if (typeInto) {
                const std::string& word = box < words.size() ? words[box] : std::string("run");
                ++box;
                if (!word.empty()) stage.driver.type(word);
                stage.driver.key("return");
            }
        }
    }
}

template <class Page, class Ques>
void show(Ques* ques, uint8_t switches, const std::vector<std::string>& words) {
    fuzzing::Stage& stage = stageOnce();
    static unsigned inputs = 0;
    Page* page = Page::createPage(ques, (switches & kTest) != 0);
    if (!page) return;
    stage.scene()->addChild(page, 1, kPageTag);
    stage.driver.frames(1);
    if (fuzzing::drawEveryInput || ++inputs % kDrawEvery == 0) stage.drawOneFrame();
    if (switches & kPlayFirst) {
        if (Node* play =
                automation::findFirst([](Node* n) { return dynamic_cast<ui::Button*>(n) != nullptr; }, page))
            stage.driver.tap(automation::centreOf(play));
    }
    tapThrough(stage, page, switches, words);
    if (fuzzing::drawEveryInput) stage.drawOneFrame();
    stage.scene()->removeChild(page, true);
    stage.driver.frames(1);
    if (stage.scene()->getChildByTag(kPageTag)) fuzzing::fail("page", "a page outlived its removal");
    if (AudioEngine::getInstance()->musicState() == MusicState::Playing)
        fuzzing::fail("page", "listening audio still plays after its page left");
}

}  // namespace

bool fuzzing::drawEveryInput = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t section = data[0] % 3, switches = data[1];
    Fields f(data + 2, size - 2);
    std::vector<std::string> words;
    if (section == 0) {
        ModeA_ques q;
        for (std::string& option : q.options) option = f.text();
        q.answer = f.number();
        q.transcript = f.text();
        q.analysis = f.text();
        q.audioSet = f.number();
        q.audioNo = f.number();
        show<ModeA_page>(&q, switches, words);
    } else if (section == 1) {
        ModeB_ques q;
        q.setid = f.number();
        q.audioSet = f.number();
        q.audioNo = q.setid;
        q.transcript = f.text();
        q.analysis = f.text();
        while (f.more() && q.options.size() < kMaxRows) {
            std::array<std::string, 4> row;
            for (std::string& option : row) option = f.text();
            q.options.push_back(std::move(row));
            q.answers.push_back(f.number());
        }
        show<ModeB_page>(&q, switches, words);
    } else {
        ModeC_ques q;
        q.audioSet = f.number();
        q.transcript = f.text();
        q.analysis = f.text();
        while (f.more() && q.blankTexts.size() < kMaxRows) {
            q.blankTexts.push_back(f.text());
            q.answers.push_back(f.text());
            q.altAnswers.push_back(f.text());
        }
        if (switches & kTypeAnswers) words = q.answers;
        show<ModeC_page>(&q, switches, words);
    }
    fuzzing::tearDownAtExit(current);
    return 0;
}
