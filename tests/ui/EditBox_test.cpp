// Edit boxes as a Section C page uses them: focus by tap, typing through the text input, the
// character limit counted in Unicode characters, and the delegate's four callbacks in order.
#include "ui/EditBox.h"

#include <string>
#include <vector>

#include "automation/JsonReader.h"
#include "input/Touch.h"
#include "platform/Clipboard.h"
#include "render/Text.h"
#include "scene/Director.h"
#include "scene/Sprite.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/UiFixture.h"

using stage::Size;
using stage::Vec2;
using stage::ui::EditBox;

namespace {
// Logs like the page does, and trims spaces on return.
class RecordingDelegate : public stage::ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("change " + text); }
    // The text is logged before it is trimmed, so the log keeps the spaces that were typed while
    // the box ends up without them.
    void editBoxReturn(EditBox* box) override {
        calls.push_back("return " + box->getText());
        std::string text = box->getText();
        size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
        // Empty or all-space text has no first character to find, and substr would throw on npos,
        // hence the separate case. For " hello " first is 1 and last is 5, which gives a length of
        // 5.
        box->setText(first == std::string::npos ? "" : text.substr(first, last - first + 1));
    }
    std::vector<std::string> calls;
};

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}
}  // namespace

// Every test starts with one box centred at (320, 480), unfocused and holding no text. A test that
// needs another calls makeBox again; both then report to the same delegate, so their calls mix in
// one log without saying which box made them.
class EditBoxTest : public UiFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because makeBox adds the box to the fixture's scene.
        UiFixture::SetUp();
        box = makeBox(480, 0);
    }
    // Boxes are 80 points high, so y values must differ by more than that for taps to tell them
    // apart. The tag also numbers the placeholder, counting from one: tag 0 reads NO.1.
    EditBox* makeBox(float y, int tag) {
        auto* background = stage::NineSliceSprite::create("p100.png", stage::Rect(10, 10, 80, 80));
        EditBox* made = EditBox::create(Size(540, 80), background);
        made->setPosition(320, y);
        made->setFontColor(stage::Color3B::BLACK);
        made->setInputMode(EditBox::InputMode::SINGLE_LINE);
        made->setReturnType(EditBox::KeyboardReturnType::DONE);
        made->setDelegate(&delegate);
        made->setFont("TimesNewRomanPSMT", 30);
        made->setMaxLength(50);
        made->setTag(tag);
        made->setPlaceHolder("请在这里输入NO." + std::to_string(tag + 1) + "的答案");
        made->setPlaceholderFont("TimesNewRomanPSMT", 30);
        scene->addChild(made, 2);
        return made;
    }

    RecordingDelegate delegate;
    EditBox* box = nullptr;
};

TEST_F(EditBoxTest, TheFiftyFirstCharacterIsRefused) {
    // The characters take 1, 3 and 4 bytes in UTF-8, so fifty of them fill 50, 150 and 200 bytes.
    // A limit counted in bytes would pass the first case and fail the other two.
    struct Case {
        const char* name;
        std::string character;
    };
    for (const Case& c : {Case{"ASCII", "a"}, Case{"Chinese", "中"}, Case{"four-byte", "😀"}}) {
        SCOPED_TRACE(c.name);
        box->setText("");
        driver.tap(Vec2(320, 480));
        ASSERT_TRUE(box->isEditing());
        for (int i = 0; i < 50; ++i) driver.type(c.character);
        EXPECT_EQ(box->getText(), repeat(c.character, 50));
        // Dropping the calls of the fifty accepted characters leaves only what the fifty-first
        // causes, which must be nothing.
        delegate.calls.clear();
        driver.type(c.character);
        EXPECT_EQ(box->getText(), repeat(c.character, 50));
        EXPECT_TRUE(delegate.calls.empty()) << "a refused character changes nothing";
        // Return ends the editing, so the next case's tap focuses the box afresh.
        driver.key("return");
    }
}

// A paste or an IME commit longer than the room left is cut between characters, never inside one.
TEST_F(EditBoxTest, ALongInsertIsCutAtACharacterBoundary) {
    driver.tap(Vec2(320, 480));
    driver.type(repeat("x", 48));
    // With 48 characters in, there is room for two, so the first two of these four go in and the
    // rest are dropped.
    driver.type("听力真题");
    EXPECT_EQ(box->getText(), repeat("x", 48) + "听力");
    EXPECT_EQ(stage::utf8Length(box->getText()), 50u);
    // Lowering the limit cuts text already in the box, from 50 characters to 45. The setText below
    // obeys the same limit and keeps 45 of 60.
    box->setMaxLength(45);
    EXPECT_EQ(box->getText(), repeat("x", 45));
    box->setText(repeat("长", 60));
    EXPECT_EQ(box->getText(), repeat("长", 45));
}

TEST_F(EditBoxTest, TheDelegateSeesBeganChangeReturnEndInOrder) {
    driver.type("ignored");
    EXPECT_TRUE(delegate.calls.empty()) << "typing goes nowhere before a tap";
    driver.tap(Vec2(320, 480));
    driver.type(" hello ");
    driver.key("return");
    // The whole typed string arrives as one change. The first space after each word is the log's
    // separator, the second belongs to the text. The delegate's own setText during the return adds
    // no further change, and the end comes after the return.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "change  hello ", "return  hello ", "end"}));
    EXPECT_EQ(box->getText(), "hello");
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(stage::TextInput::getInstance()->focused(), nullptr);
}

TEST_F(EditBoxTest, BackspaceDeletesOneWholeCharacter) {
    driver.tap(Vec2(320, 480));
    driver.type("ab听");
    // The last character is three bytes long in UTF-8; one backspace must take all of them, or the
    // text would end in a broken sequence.
    driver.key("backspace");
    EXPECT_EQ(box->getText(), "ab");
    driver.key("backspace");
    driver.key("backspace");
    // Two backspaces have already emptied the text, so this one finds nothing to delete and must
    // do no harm.
    driver.key("backspace");
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(delegate.calls.back(), "change ");
}

TEST_F(EditBoxTest, ATapElsewhereEndsTheEditingAndStillReachesItsTarget) {
    auto* button = stage::ui::Button::create("p100.png");
    // The button covers y 150 to 250 and the box 440 to 520, so a tap on one cannot touch the
    // other.
    button->setPosition(320, 200);
    scene->addChild(button, 1);
    std::vector<std::string> events;
    record(button, events);
    driver.tap(Vec2(320, 480));
    driver.tap(Vec2(320, 480));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin"})) << "a second tap on it keeps the focus";
    // This single tap does two jobs: it takes the focus from the box and is still delivered to the
    // button as a full touch.
    driver.tap(Vec2(320, 200));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED"}));
    driver.type("x");
    EXPECT_EQ(box->getText(), "");
}

TEST_F(EditBoxTest, FocusMovesBetweenBoxes) {
    EditBox* second = makeBox(300, 1);
    driver.tap(Vec2(320, 480));
    driver.type("one");
    driver.tap(Vec2(320, 300));
    driver.type("two");
    EXPECT_EQ(box->getText(), "one");
    EXPECT_EQ(second->getText(), "two");
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(second->isEditing());
}

// A page's boxes sit in its scroll view: a drag that starts on a box scrolls and leaves it unfocused.
TEST_F(EditBoxTest, InAScrollViewADragScrollsAndATapFocuses) {
    auto* view = stage::ui::ScrollView::create();
    view->setBounceEnabled(true);
    view->setContentSize(Size(640, 660));
    view->setPosition(0, 100);
    // The content is 1500 high in a 660-point window, so its resting y runs from 660 - 1500 = -840
    // at the top to 0 at the bottom.
    view->setInnerContainerSize(Size(640, 1500));
    scene->addChild(view, 3);
    box->removeFromParent();
    // The box sits 100 points below the top of the content. With the list at the top that is 100 -
    // 840 + 1400 = 660 on the stage, inside the window's 100 to 760.
    box->setPosition(320, 1500 - 100);
    view->addChild(box);
    Vec2 at = stage::automation::centreOf(box);
    // Dragging down while already at the top pulls the content beyond its limit, which is possible
    // because bouncing was enabled above.
    driver.drag(at, at - Vec2(0, 150), 5);
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_LT(view->getInnerContainerPosition().y, 660 - 1500) << "pulled past the top";
    // The frame cap keeps a scroll that never settles from hanging the test; the position check
    // below then fails instead. The box must be back at its old place because the tap reuses that
    // point.
    for (int i = 0; i < 300 && view->isScrolling(); ++i) driver.frames(1);
    ASSERT_EQ(stage::automation::centreOf(box), at) << "bounced back";
    driver.tap(at);
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin"}));
}

TEST_F(EditBoxTest, ADisabledBoxTakesNeitherFocusNorText) {
    driver.tap(Vec2(320, 480));
    driver.type("kept");
    // The box is still being edited here, so disabling it must end the editing at once and keep
    // the text typed so far.
    box->setEnabled(false);
    EXPECT_EQ(delegate.calls.back(), "end");
    driver.tap(Vec2(320, 480));
    driver.type("more");
    EXPECT_EQ(box->getText(), "kept");
    EXPECT_FALSE(box->isEditing());
}

TEST_F(EditBoxTest, LeavingTheStageEndsTheEditing) {
    driver.tap(Vec2(320, 480));
    box->removeFromParent();
    EXPECT_EQ(delegate.calls.back(), "end");
    EXPECT_EQ(stage::TextInput::getInstance()->focused(), nullptr);
    driver.frames(2);
    // No box has the focus any more. Nothing is checked after this, so the test is that frames and
    // typing run without reaching the removed box.
    driver.type("x");
}

TEST_F(EditBoxTest, TheDumpShowsTextPlaceholderAndState) {
    driver.tap(Vec2(320, 480));
    driver.type("ab");
    testjson::Value dump = testjson::parse(driver.dump());
    const testjson::Value* node = nullptr;
    // The box was added straight to the scene, so its entry is among the scene's direct children
    // and no deeper search is needed.
    for (const testjson::Value& child : dump["scene"]["children"].items)
        if (child["type"].text == "EditBox") node = &child;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ((*node)["text"].text, "ab");
    EXPECT_EQ((*node)["placeholder"].text, "请在这里输入NO.1的答案");
    EXPECT_EQ((*node)["maxLength"].number, 50);
    EXPECT_TRUE((*node)["editing"].boolean);
    EXPECT_TRUE((*node)["enabled"].boolean);
}

// The keys of a desktop keyboard, each case from the text "abc" with the caret at its end.
TEST_F(EditBoxTest, CaretKeysSelectAllAndPasteEditTheText) {
    // Keys are pressed first, then the typed text is entered; an empty one types nothing. The
    // caret is counted in characters, not bytes: after pasting one three-byte character at the
    // start it stands at 1.
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string typed;  // typed after the keys
        std::string clipboard;
        std::string text;
        size_t caret;
    };
    // In "left then type" the caret goes from 3 to 2, X lands before c, and the caret ends at 3.
    // In the one-line paste each line break, "\r\n" included, becomes one space, so 3 + 5
    // characters put the caret at 8. In the last case 50 - 3 leaves room for 47 of the 60
    // characters.
    const Case cases[] = {
        {"left then type", {"left"}, "X", "", "abXc", 3},
        {"home then type", {"home"}, "X", "", "Xabc", 1},
        {"left twice then end", {"left", "left", "end"}, "X", "", "abcX", 4},
        {"left at the start stays", {"home", "left"}, "", "", "abc", 0},
        {"right at the end stays", {"right"}, "", "", "abc", 3},
        {"delete after the caret", {"home", "delete"}, "", "", "bc", 0},
        {"delete at the end does nothing", {"delete"}, "", "", "abc", 3},
        {"backspace before the caret", {"left", "backspace"}, "", "", "ac", 1},
        {"space types a space", {"home", "space"}, "", "", " abc", 1},
        {"select all then type replaces", {"ctrl+a"}, "Z", "", "Z", 1},
        {"select all then delete empties", {"ctrl+a", "delete"}, "", "", "", 0},
        {"select all then left goes to the start", {"ctrl+a", "left"}, "X", "", "Xabc", 1},
        {"paste at the caret", {"home", "ctrl+v"}, "", "词", "词abc", 1},
        {"paste on one line", {"ctrl+v"}, "", "x\ny\r\nz", "abcx y z", 8},
        {"paste within the limit", {"ctrl+v"}, "", repeat("q", 60), "abc" + repeat("q", 47), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText("abc");
        driver.tap(Vec2(320, 480));
        ASSERT_TRUE(box->isEditing());
        // The clipboard is set even when the case has none, so a paste cannot pick up the previous
        // case's text.
        stage::clipboard::setText(c.clipboard);
        // A key counts as taken even when it changes nothing, such as delete at the end of the
        // text.
        for (const std::string& key : c.keys) EXPECT_TRUE(driver.key(key));
        if (!c.typed.empty()) driver.type(c.typed);
        EXPECT_EQ(box->getText(), c.text);
        EXPECT_EQ(box->caret(), c.caret);
        box->closeKeyboard();
    }
    // A paste tells the delegate like typing does.
    box->setText("");
    driver.tap(Vec2(320, 480));
    delegate.calls.clear();
    stage::clipboard::setText("word");
    driver.key("ctrl+v");
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"change word"}));
    // The caret and the selection are drawn by the box itself: moving them asks for a frame.
    stage::Director* director = stage::Director::getInstance();
    // The frame run first uses up any drawing still owed, so the request seen afterwards comes
    // from the key. The order matters too: the caret stands at the end after the paste, so home
    // moves it, end moves it back, and ctrl+a then selects.
    for (const char* key : {"home", "end", "ctrl+a"}) {
        driver.frames(1);
        ASSERT_FALSE(director->needsDraw());
        driver.key(key);
        EXPECT_TRUE(director->needsDraw()) << key;
    }
    // Tab is not the box's: it is left to the screen. Esc ends the typing, as a touch elsewhere
    // would; only a second Esc reaches the screen.
    EXPECT_FALSE(stage::TextInput::getInstance()->keyPressed({stage::Key::Tab}));
    EXPECT_TRUE(stage::TextInput::getInstance()->keyPressed({stage::Key::Escape}));
    EXPECT_FALSE(stage::TextInput::getInstance()->keyPressed({stage::Key::Escape}));
}
