/*
 * Edits text held in a label, with the caret counted in characters, not bytes. openKeyboard takes
 * the TextInput focus and watches for touches elsewhere. From then on insertText, deleteBackward
 * and the Delete key split the text into characters, change that list at the caret and pass the
 * joined result to textEdited, which stores it, lays out the labels and tells the delegate.
 * Return, Esc, a touch outside, lost focus, disabling and leaving the stage all end in
 * closeKeyboard. Selection is the whole text or nothing, so one flag holds it.
 */
#include "ui/EditBox.h"

#include "base/Json.h"
#include "base/Log.h"
#include "platform/Clipboard.h"
#include "render/Renderer.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "scene/Director.h"
#include "scene/Sprite.h"
#include "scene/TextureCache.h"
#include "ui/ImageView.h"

namespace stage::ui {

namespace {
constexpr float kPadding = 10;
constexpr float kCaretWidth = 2;
const Color4B kSelection(120, 170, 255, 110);

std::string joined(const std::vector<std::string>& chars) {
    std::string out;
    for (const std::string& ch : chars) out += ch;
    return out;
}

}  // namespace

EditBox* EditBox::create(const Size& size, NineSliceSprite* background) {
    EditBox* box = createAutoreleased(new EditBox());
    if (!box) return nullptr;
    if (background) {
        background->setAnchorPoint(Vec2(0, 0));
        background->setPosition(0, 0);
        box->addChild(background, -1);
        box->background_ = background;
    }
    // Comes after background_ is set, because setContentSize stretches the background along with
    // the box.
    box->setContentSize(size);
    return box;
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundImage, TextureResType type) {
    checkTextureType(backgroundImage, type);
    Texture* texture = TextureCache::getInstance()->addImage(backgroundImage);
    // An image that fails to load still gives a working box, only without a background.
    if (!texture) return create(size, nullptr);
    Size image = texture->contentSize();
    // A 90 by 60 image gets a centre starting at (30, 20) and measuring 30 by 20.
    Rect centre(image.width / 3, image.height / 3, image.width / 3, image.height / 3);
    return create(size, NineSliceSprite::create(backgroundImage, centre));
}

EditBox::~EditBox() {
    // Delegate and editing flag are cleared before the blur, so a focusLost coming back from it
    // finds nothing to close and no delegate hears from a box being destroyed.
    delegate_ = nullptr;
    editing_ = false;
    stopWatching();
    if (TextInput::getInstance()->focused() == this) TextInput::getInstance()->blur(this);
}

bool EditBox::init() {
    if (!Widget::init()) return false;
    text_.setColor(Color4B(0, 0, 0, 255));
    placeholder_.setColor(Color4B(160, 160, 160, 255));
    for (StyledLabel* field : {&text_, &placeholder_})
        if (Label* label = field->ensure()) label->setAnchorPoint(Vec2(0, 0.5f));
    setTouchEnabled(true);
    return true;
}

void EditBox::setText(const std::string& text) {
    text_.setText(fitted(utf8Sanitize(text)));
    caret_ = utf8Length(getText());
    allSelected_ = false;
    layoutLabels();
}

void EditBox::setFont(const std::string& font, float size) {
    text_.setFont(font, size);
    layoutLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_.setText(utf8Sanitize(text));
    layoutLabels();
}

void EditBox::setPlaceholderFont(const std::string& font, float size) {
    placeholder_.setFont(font, size);
    layoutLabels();
}

void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    // setText also moves the caret to the end and drops the selection, so it runs only when the
    // new limit really cuts the text.
    if (fitted(getText()) != getText()) setText(getText());
}

void EditBox::setEnabled(bool enabled) {
    if (!enabled) closeKeyboard();
    Widget::setEnabled(enabled);
}

void EditBox::openKeyboard() {
    // A second call while editing would add another watcher and tell the delegate twice.
    if (editing_ || !isEnabled() || !isVisibleOnStage()) return;
    // The delegate may let go of the box in its callback; the guard keeps it alive until the
    // method returns.
    RefGuard<EditBox> keep(this);
    editing_ = true;
    caret_ = utf8Length(getText());
    allSelected_ = false;
    changed();  // the caret
    TextInput::getInstance()->focus(this);
    // A touch that begins anywhere else ends the editing; the touch itself goes on as usual.
    if (isRunning())
        watcher_ = EventDispatcher::getInstance()->addBeganWatcher([this](const Touch& touch) {
            if (!hitTest(touch.getLocation())) closeKeyboard();
        });
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_) return;
    RefGuard<EditBox> keep(this);
    // Cleared before the blur and the delegate call, so a closeKeyboard that either of them
    // triggers returns at once and the end of editing is told once.
    editing_ = false;
    changed();
    stopWatching();
    // If another target already holds the focus, it keeps it.
    if (TextInput::getInstance()->focused() == this) TextInput::getInstance()->blur(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& utf8) {
    if (!editing_ || !isEnabled()) return;
    std::vector<std::string> chars = utf8Chars(getText());
    // Emptying a selection counts as a change even if no character goes in; otherwise a call whose
    // input is all skipped or refused leaves text and delegate alone.
    bool changed = allSelected_ && !chars.empty();
    removeSelection(chars);
    bool refused = false;
    for (const std::string& ch : utf8Chars(utf8)) {
        if (inputMode_ == InputMode::SINGLE_LINE && (ch == "\n" || ch == "\r")) continue;
        // With a limit of 5, "abcd" and the caret at 2, inserting "xy" gives "abxcd" with the
        // caret at 3, and y is refused. Skipped line breaks never reach this test, so they use up
        // no room.
        if (maxLength_ > 0 && chars.size() >= static_cast<size_t>(maxLength_)) {
            refused = true;
            break;
        }
        chars.insert(chars.begin() + static_cast<long>(caret_), ch);
        ++caret_;
        changed = true;
    }
    if (refused) log("ui: edit box %d is full at %d characters; the rest is refused", getTag(), maxLength_);
    if (changed) textEdited(joined(chars));
}

void EditBox::deleteBackward() {
    if (!editing_ || !isEnabled() || getText().empty()) return;
    std::vector<std::string> chars = utf8Chars(getText());
    if (allSelected_) {
        removeSelection(chars);
    } else {
        if (caret_ == 0) return;
        // The caret steps back first, so the character before it goes: "abc" with the caret at 2
        // becomes "ac" with the caret at 1.
        chars.erase(chars.begin() + static_cast<long>(--caret_));
    }
    textEdited(joined(chars));
}

bool EditBox::keyPressed(const KeyEvent& event) {
    if (!editing_) return false;
    RefGuard<EditBox> keep(this);
    size_t length = utf8Length(getText());
    // Copied because the arrow keys clear allSelected_ before they ask whether there was a
    // selection.
    bool selected = allSelected_;
    switch (event.key) {
        case Key::Space:
            insertText(" ");
            return true;
        case Key::Backspace:
            deleteBackward();
            return true;
        case Key::Return:
            returnKey();
            return true;
        case Key::Paste: {
            // One line: the line breaks of the pasted text become spaces.
            std::string pasted;
            // Going byte by byte cannot split a character, since these control codes never occur
            // inside a multi-byte UTF-8 sequence. "a\r\nb" becomes "a b", with one space.
            for (char c : clipboard::text()) {
                if (c == '\r') continue;
                pasted += (c == '\n' || c == '\t') ? ' ' : c;
            }
            insertText(utf8Sanitize(pasted));
            return true;
        }
        case Key::SelectAll:
            // Empty text cannot be selected.
            allSelected_ = length > 0;
            caret_ = length;
            break;
        case Key::Delete: {
            if (!isEnabled()) return true;
            std::vector<std::string> chars = utf8Chars(getText());
            if (selected) {
                removeSelection(chars);
            } else {
                if (caret_ >= chars.size()) return true;
                // The caret stays put, as the character after it is the one removed.
                chars.erase(chars.begin() + static_cast<long>(caret_));
            }
            textEdited(joined(chars));
            return true;
        }
        case Key::Left:
            allSelected_ = false;
            // With a selection, Left goes to the start and Right to the end. Otherwise the caret
            // moves by one; the test for 0 keeps the unsigned value from wrapping.
            caret_ = selected ? 0 : (caret_ > 0 ? caret_ - 1 : 0);
            break;
        case Key::Right:
            allSelected_ = false;
            caret_ = selected ? length : std::min(caret_ + 1, length);
            break;
        case Key::Home:
            allSelected_ = false;
            caret_ = 0;
            break;
        case Key::End:
            allSelected_ = false;
            caret_ = length;
            break;
        case Key::Escape:
            // Esc leaves the box as a touch elsewhere would, typed text kept; only a second Esc
            // reaches the screen, whose Back would throw the typed answers away.
            closeKeyboard();
            return true;
        case Key::Tab:
            return false;
    }
    // Only caret moves and select-all get here; the editing keys have returned, with textEdited
    // doing the layout.
    layoutLabels();
    return true;
}

void EditBox::returnKey() {
    if (!editing_) return;
    RefGuard<EditBox> keep(this);
    // Return is told before the end of editing. A delegate that closes the box itself makes the
    // next call do nothing.
    if (delegate_) delegate_->editBoxReturn(this);
    closeKeyboard();
}

void EditBox::focusLost() {
    closeKeyboard();
}

void EditBox::setColor(const Color3B& color) {
    Widget::setColor(color);
    if (background_) background_->setColor(color);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (background_) background_->setContentSize(size);
    layoutLabels();
}

void EditBox::onExit() {
    closeKeyboard();
    Widget::onExit();
}

void EditBox::draw(Renderer& renderer, const DrawState& state) {
    if (!editing_) return;
    Label* label = text_.label();
    float height = text_.style().size;
    if (allSelected_ && label) {
        Rect all(label->getPositionX(), (getContentSize().height - height) / 2, label->getContentSize().width,
                 height);
        Color4B shade = kSelection;
        // The shade fades with the box: at opacity 128 its alpha of 110 becomes 55.
        shade.a = static_cast<uint8_t>(shade.a * state.opacity / 255);
        renderer.fillRect(state.world.applyRect(all), shade);
    }
    float x = kPadding;
    // The label's position already includes any slide to the left, so the caret follows the
    // visible text.
    if (label && !getText().empty()) x = label->getPositionX() + caretX();
    Rect caret(x + 1, (getContentSize().height - height) / 2, kCaretWidth, height);
    Color4B color = text_.style().color;
    color.a = static_cast<uint8_t>(color.a * state.opacity / 255);
    renderer.fillRect(state.world.applyRect(caret), color);
}

void EditBox::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.text = getText();
    info.extra.emplace_back("placeholder", jsonQuote(getPlaceHolder()));
    info.extra.emplace_back("maxLength", std::to_string(maxLength_));
    info.extra.emplace_back("editing", editing_ ? "true" : "false");
    if (editing_) {
        info.extra.emplace_back("caret", std::to_string(caret_));
        if (allSelected_) info.extra.emplace_back("allSelected", "true");
    }
}

void EditBox::onTouchEnded(Touch* touch) {
    // The tap is judged before the base class handles the touch, and isRunning is asked after it,
    // so a box that has left the stage meanwhile takes no focus.
    bool tapped = hasTouch() && hitTest(touch->getLocation());
    RefGuard<EditBox> keep(this);
    Widget::onTouchEnded(touch);
    if (tapped && isRunning()) openKeyboard();
}

void EditBox::textEdited(const std::string& text) {
    allSelected_ = false;
    text_.setText(text);
    // Callers have already moved the caret; this only keeps it within the new text.
    caret_ = std::min(caret_, utf8Length(text));
    layoutLabels();
    if (delegate_) delegate_->editBoxTextChanged(this, text);
}

// A text wider than the box slides left just enough to show the caret (at the end: the end of the
// text, where typing goes on).
void EditBox::layoutLabels() {
    changed();  // the caret and the selection are drawn by the box itself
    const Size& size = getContentSize();
    bool empty = getText().empty();
    if (Label* label = text_.label()) {
        float room = size.width - 2 * kPadding, at = caretX();
        // In a box 200 wide the room is 180. A caret at 230 puts the label at -40, so the caret
        // shows at 190, the right-hand padding; a caret at 100 leaves the label at 10.
        label->setPosition(at > room ? kPadding + room - at : kPadding, size.height / 2);
        label->setVisible(!empty);
    }
    if (Label* label = placeholder_.label()) {
        label->setPosition(kPadding, size.height / 2);
        label->setVisible(empty);
    }
}

void EditBox::stopWatching() {
    // Zero means no watcher, so repeated calls do no harm.
    if (!watcher_) return;
    EventDispatcher::getInstance()->removeBeganWatcher(watcher_);
    watcher_ = 0;
}

float EditBox::caretX() const {
    Label* label = text_.label();
    if (!label || getText().empty()) return 0;
    size_t length = utf8Length(getText());
    // At the end the label's own width serves. Elsewhere the characters before the caret are laid
    // out in the same font and size and measured.
    if (caret_ >= length) return label->getContentSize().width;
    std::vector<std::string> chars = utf8Chars(getText());
    chars.resize(caret_);
    TextStyle style;
    style.font = text_.style().font;
    style.size = text_.style().size;
    return TextEngine::getInstance()->layout(joined(chars), style).size.width;
}

void EditBox::removeSelection(std::vector<std::string>& chars) {
    // Callers need not test for a selection first; without one, list and caret are untouched.
    if (!allSelected_) return;
    allSelected_ = false;
    chars.clear();
    caret_ = 0;
}

std::string EditBox::fitted(const std::string& text) const {
    if (maxLength_ <= 0) return text;
    std::vector<std::string> chars = utf8Chars(text);
    // Characters count, not bytes: a limit of 2 cuts "añb" to "añ", which is three bytes.
    if (chars.size() <= static_cast<size_t>(maxLength_)) return text;
    std::string out;
    for (size_t i = 0; i < static_cast<size_t>(maxLength_); ++i) out += chars[i];
    return out;
}

}  // namespace stage::ui
