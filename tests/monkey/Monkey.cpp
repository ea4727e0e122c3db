/*
 * Rolls for one random user event per step, drives it into the running app and tests the scene and
 * the score counters after each frame. step() calls act(), which picks a helper; the helper sends
 * input through the app's driver and then calls frames(), where check() follows every frame. The
 * first failed check sets broken_, and from then on frames() runs nothing, so the helpers just
 * fall through to their end. Random choices all draw from random_, which makes the number of draws
 * part of what a seed repeats. last_ holds the counters check() compares with next time.
 */
#include "monkey/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "pages/IntensivePanel.h"
#include "platform/AudioEngine.h"
#include "platform/SettingsStore.h"
#include "scene/Director.h"
#include "scene/Menu.h"
#include "shell/Tags.h"
#include "shell/UserDataNotice.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ListView.h"

namespace monkey {

using stage::Vec2;

namespace {

// note() drops the oldest entry beyond this many, so a failure report stays short however long the
// run.
constexpr size_t kRecentEvents = 30;

// Tag and type name must both match; check() relies on this to count question pages and nothing
// else.
bool isPage(const stage::Node* node) {
    std::string type = node->typeName();
    return node->getTag() == tagOf(Tag::Page) &&
           (type == "ModeA_page" || type == "ModeB_page" || type == "ModeC_page");
}

// Rounds to whole points for the event log: (12.6, 300.2) reads "(13, 300)". The tap itself uses
// the unrounded point.
std::string describe(Vec2 at) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)", at.x, at.y);
    return text;
}

// Where a finger lands on a node: an item's touch box, else the node's bounds.
Vec2 target(stage::Node* node) {
    // A menu item is pressed at the middle of its touch box: origin x 10 and width 100 give x 60.
    if (auto* item = dynamic_cast<stage::MenuItem*>(node)) {
        stage::Rect box = item->touchBox();
        return Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    }
    return stage::automation::centreOf(node);
}

// What a user can see and press on the running scene, inside the visible area.
std::vector<stage::Node*> tappables(stage::Size visible) {
    std::vector<stage::Node*> found = stage::automation::findAll([](stage::Node* n) {
        // A menu item is settled here by its enabled state alone; the widget rules below are for
        // everything else.
        if (auto* item = dynamic_cast<stage::MenuItem*>(n)) return item->isEnabled();
        if (auto* widget = dynamic_cast<stage::ui::Widget*>(n)) {
            if (dynamic_cast<stage::ui::Button*>(n) || dynamic_cast<stage::ui::EditBox*>(n))
                return widget->isEnabled();
            // Other widgets count only as rows of a list view. A node without a parent gives a
            // null cast and falls through to false.
            if (auto* parent = dynamic_cast<stage::ui::ListView*>(n->getParent()))
                return parent->getIndex(widget) >= 0;
        }
        return false;
    });
    std::vector<stage::Node*> inside;
    for (stage::Node* n : found) {
        Vec2 at = target(n);
        // The point to be pressed decides, not the whole node: a row half off the screen stays if
        // its centre is inside, and is dropped if its centre lies at y -10.
        if (at.x >= 0 && at.y >= 0 && at.x <= visible.width && at.y <= visible.height) inside.push_back(n);
    }
    return inside;
}

}  // namespace

// The counters are read at once, so answers stored before the run are the baseline and are not
// added to answersCounted(). The app is held by reference and must outlive the monkey.
Monkey::Monkey(robust::RunningApp& app, uint32_t seed) : app_(app), random_(seed) {
    last_ = ScoreCounters::read();
}

// broken_ is looked at before the closing check, so the message of a failure found in frames() is
// not overwritten by a later one.
bool Monkey::step() {
    act();
    return !broken_ && check();
}

void Monkey::frames(int count) {
    for (int i = 0; i < count && !broken_; ++i) {
        app_.driver().frames(1);
        broken_ = !check();
    }
}

// The product is cut to whole frames, with at least one: 0.02 s gives 1.2 and so 1 frame, 0.5 s
// gives 30.
void Monkey::wait(double seconds) {
    // The animation interval, as the app sets it at launch.
    frames(std::max(1, static_cast<int>(seconds * 60)));
}

// The frame between press and release lets the app run with the finger down; the two after it let
// the effects of the release appear while the checks are watching.
void Monkey::tap(Vec2 at) {
    app_.driver().press(at);
    frames(1);
    app_.driver().release(at);
    frames(2);
}

// The screen name is read now, so an event must be noted before its frames run, or it would be
// listed under the screen it led to.
void Monkey::note(const std::string& event) {
    recent_.push_back(robust::RunningApp::screen() + ": " + event);
    if (recent_.size() > kRecentEvents) recent_.pop_front();
}

void Monkey::act() {
    stage::automation::Driver& driver = app_.driver();
    std::uniform_int_distribution<int> percent(0, 99);
    // While in the background this branch handles every step and returns, so no touch or key is
    // sent until a roll below 40 brings the app back.
    if (background_) {
        // A phone shows nothing of a backgrounded app to tap; time passes until it comes back.
        if (percent(random_) < 40) {
            note("foreground");
            driver.foreground();
            background_ = false;
            frames(1);
        } else {
            note("wait in the background");
            wait(std::uniform_real_distribution<double>(0.1, 1.0)(random_));
        }
        return;
    }
    int roll = percent(random_);
    // Out of 100 rolls 55 tap, 12 drag, 9 type, 9 press a key, 2 turn the wheel, about 2 go to the
    // background and 11 wait.
    if (roll < 55) {
        tapSomething();
    } else if (roll < 67) {
        drag();
    } else if (roll < 76) {
        type();
    } else if (roll < 85) {
        pressKey();
    } else if (roll < 87) {
        wheel();
    } else if (roll == 87 && percent(random_) < 5) {
        // Needs roll 87 and then a second draw below 5, about one foreground event in 2000. When
        // the second draw fails, roll 87 goes on to the background branch.
        damageStore();
    } else if (roll < 89) {
        note("background");
        driver.background();
        frames(1);
        background_ = true;
    } else {
        // Mostly short; now and then long enough for a listening file to play to its end.
        double seconds = percent(random_) < 85 ? std::uniform_real_distribution<double>(0.02, 0.5)(random_)
                                               : std::uniform_real_distribution<double>(0.5, 4.0)(random_);
        note("wait " + std::to_string(seconds));
        wait(seconds);
    }
}

void Monkey::tapSomething() {
    stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<stage::Node*> candidates = tappables(visible);
    Vec2 at;
    // Seven taps in ten go to something tappable, the rest anywhere. With no candidates the
    // percent draw is skipped and the point is random.
    if (!candidates.empty() && percent(random_) < 70) {
        stage::Node* chosen =
            candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random_)];
        // Point, type and tag are all taken before the tap, because its frames may change the
        // scene and remove the chosen node.
        at = target(chosen);
        note(std::string("tap ") + chosen->typeName() + " " + std::to_string(chosen->getTag()) + " at " +
             describe(at));
    } else {
        at = Vec2(std::uniform_real_distribution<float>(0, visible.width)(random_),
                  std::uniform_real_distribution<float>(0, visible.height)(random_));
        note("tap " + describe(at));
    }
    tap(at);
}

// Every key the desktop knows; return and backspace (a phone's keyboard has them) come up most.
void Monkey::pressKey() {
    // Repeats act as weights: of the 16 entries return has 3 and backspace 2, the others 1 each.
    static const char* const kKeys[] = {"return", "return", "return",    "backspace", "backspace", "escape",
                                        "space",  "tab",    "shift+tab", "left",      "right",     "home",
                                        "end",    "delete", "ctrl+a",    "ctrl+v"};
    const char* key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(random_)];
    note(std::string("key ") + key);
    app_.driver().key(key);
    keys_.insert(key);
    frames(1);
}

// The student's store found damaged at its next use (its header overwritten, as a failing disk
// might): it is set aside, restored from its newest backup (or started afresh) and the notice shown;
// the counters go on from what was restored.
void Monkey::damageStore() {
    stage::SettingsStore* store = stage::SettingsStore::getInstance();
    std::string file = store->path();
    store->reload();
    {
        // Opening for both reading and writing neither creates nor empties the file, so just its
        // first 26 bytes change. The inner block closes the stream, which flushes the bytes before
        // the counters are read.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        if (out) out.write("not a database, not at all", 26);
    }
    note("store damaged");
    ++storeDamages_;
    // A backup may hold fewer answers than the last check saw. Without this new baseline, 7
    // answers restored as 5 would be reported as counters going down without a clear.
    last_ = ScoreCounters::read();
    frames(2);
}

void Monkey::wheel() {
    stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    Vec2 at(std::uniform_real_distribution<float>(0, visible.width)(random_),
            std::uniform_real_distribution<float>(0, visible.height)(random_));
    float notches = static_cast<float>(std::uniform_int_distribution<int>(-3, 3)(random_));
    note("wheel " + describe(at) + " " + std::to_string(notches));
    app_.driver().wheel(at, notches);
    keys_.insert("wheel");
    frames(1);
}

void Monkey::drag() {
    stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    std::uniform_real_distribution<float> x(0, visible.width), y(0, visible.height);
    Vec2 from(x(random_), y(random_));
    // Mostly up and down, the way lists and pages scroll.
    Vec2 to(from.x + std::uniform_real_distribution<float>(-80, 80)(random_), y(random_));
    // The end point can lie up to 80 to the side of the start, even beyond the visible area. Fewer
    // steps over the same distance make a faster drag.
    int steps = std::uniform_int_distribution<int>(1, 12)(random_);
    note("drag " + describe(from) + " to " + describe(to) + " in " + std::to_string(steps));
    stage::automation::Driver& driver = app_.driver();
    driver.press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Moves are evenly spaced and the last one reaches the end point: with 4 steps at a
        // quarter, a half, three quarters and the whole way.
        driver.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        frames(1);
    }
    driver.release(to);
    frames(2);
}

std::string Monkey::randomText() {
    static const char* const kPieces[] = {"a",    "the", " ",   "rivers", "Z",           "é",
                                          "听力", "😀",   "\t",  "\n",     "  ",          "run",
                                          "#",    "%s",  "\\n", "'",      "\xe2\x80\x8b"};
    std::string text;
    // This counts pieces, not bytes: 0 types an empty string, while 12 long runs would make 2400
    // bytes.
    int length = std::uniform_int_distribution<int>(0, 12)(random_);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < length; ++i) {
        int roll = percent(random_);
        if (roll < 70) {
            text += kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(random_)];
        } else if (roll < 85) {
            // A byte that starts, continues or breaks a UTF-8 sequence, or is never valid.
            text += static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xff)(random_));
        } else if (roll < 95) {
            text += static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7e)(random_));
        } else {
            text += std::string(std::uniform_int_distribution<int>(20, 200)(random_), 'w');
        }
    }
    return text;
}

void Monkey::type() {
    std::string text = randomText();
    std::string shown;
    for (unsigned char c : text) {
        char hex[8];
        // Only the log gets the escaped form; the driver receives the raw bytes. "é" is noted as
        // \xc3\xa9. The loop variable is unsigned because a negative char would print as
        // \xffffff.. and be cut off by the buffer.
        std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
        shown += hex;
    }
    note("type \"" + shown + "\"");
    app_.driver().type(text);
    frames(1);
}

bool Monkey::fail(const std::string& why) {
    failure_ = why;
    return false;
}

// Gathers what the run has reached, then tests the pages, the music and the counters in turn. The
// first broken rule returns at once and leaves last_ as it was.
bool Monkey::check() {
    std::string screen = robust::RunningApp::screen();
    if (!screen.empty()) screens_.insert(screen);
    if (IntensivePanel::current()) ++panelFrames_;
    if (stage::Scene* scene = stage::Director::getInstance()->getRunningScene())
        if (scene->getChildByTag(UserDataNotice::kPanelTag)) ++noticeFrames_;

    std::vector<stage::Node*> pages = stage::automation::findAll(isPage, nullptr, true);
    if (pages.size() > 1) return fail(std::to_string(pages.size()) + " question pages on the running scene");
    if (!pages.empty()) pages_.insert(pages.front()->typeName());
    // Sound must end with its page: playing music is accepted only while a question page is there.
    if (pages.empty() && stage::AudioEngine::getInstance()->musicState() == stage::MusicState::Playing)
        return fail("music plays with no question page on the running scene");

    ScoreCounters::Counts now = ScoreCounters::read();
    const int rights[] = {now.rightA, now.rightB, now.rightC}, dos[] = {now.doA, now.doB, now.doC};
    const int lastRights[] = {last_.rightA, last_.rightB, last_.rightC};
    const int lastDos[] = {last_.doA, last_.doB, last_.doC};
    const char* const sections[] = {"A", "B", "C"};
    bool cleared = true;
    // A clear means all six counters are zero together. Section A dropping from 5 to 0 while B
    // still stands at 3 is therefore a failure.
    for (int s = 0; s < 3; ++s) cleared = cleared && rights[s] == 0 && dos[s] == 0;
    for (int s = 0; s < 3; ++s) {
        std::string section = sections[s];
        if (rights[s] > dos[s])
            return fail("RIGHT_" + section + " " + std::to_string(rights[s]) + " exceeds DO_" + section +
                        " " + std::to_string(dos[s]));
        if (!cleared && (rights[s] < lastRights[s] || dos[s] < lastDos[s]))
            return fail("the Section " + section + " counters went down without a clear");
        // Sums the increases, so the total survives clears: 3 then 4 adds 1. On a clear the
        // difference would be negative and is left out.
        if (!cleared) answers_ += dos[s] - lastDos[s];
    }
    bool wasZero = last_.doA == 0 && last_.doB == 0 && last_.doC == 0;
    // Counted only on the change to zero, so the frames that follow at zero do not count the same
    // clear again.
    if (cleared && !wasZero) ++clears_;
    last_ = now;
    return true;
}

}  // namespace monkey
