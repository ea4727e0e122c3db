// A single-line text field over a nine-slice background: a tap focuses it for keyboard and IME text
// (through TextInput), it holds at most N Unicode characters, and tells its delegate when editing
// begins, the text changes, return is pressed and editing ends.
#pragma once
#include <string>

#include "input/Touch.h"
#include "ui/StyledLabel.h"
#include "ui/Widget.h"

namespace stage {
class NineSliceSprite;
}

namespace stage::ui {

class EditBox;

// The four callbacks; programmatic setText changes no text as far as the delegate is concerned.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) { (void)box, (void)text; }
    virtual void editBoxReturn(EditBox* box) { (void)box; }
};

class EditBox : public Widget, public TextInputTarget {
public:
    // Only SINGLE_LINE is distinct here: it keeps line breaks out of the text.
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    // The label of the keyboard's return key; every kind ends the editing.
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    // `background` may be null (no background); it is stretched to `size`.
    static EditBox* create(const Size& size, NineSliceSprite* background);
    // The image is sliced in thirds.
    static EditBox* create(const Size& size, const std::string& backgroundImage,
                           TextureResType type = TextureResType::LOCAL);
    ~EditBox() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_.text(); }
    void setFont(const std::string& font, float size);
    void setFontName(const std::string& font) { setFont(font, text_.style().size); }
    void setFontSize(float size) { setFont(text_.style().font, size); }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color.r, color.g, color.b, 255)); }
    void setFontColor(const Color4B& color) { text_.setColor(color); }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_.text(); }
    void setPlaceholderFont(const std::string& font, float size);
    void setPlaceholderFontName(const std::string& font) {
        setPlaceholderFont(font, placeholder_.style().size);
    }
    void setPlaceholderFontSize(float size) { setPlaceholderFont(placeholder_.style().font, size); }
    void setPlaceholderFontColor(const Color3B& color) {
        setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
    }
    void setPlaceholderFontColor(const Color4B& color) { placeholder_.setColor(color); }
    // Unicode characters; 0 or less: no limit. Longer text is cut at a character boundary.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // Not owned; it must outlive the editing (a page that owns its boxes does).
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    // Disabling ends the editing and refuses focus and text.
    void setEnabled(bool enabled) override;

    // Focus (as a tap does) and unfocus.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }

    // Text goes in at the caret (replacing the whole text while it is all selected).
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void returnKey() override;
    void focusLost() override;
    // Space types a space; Left, Right, Home and End move the caret; Delete removes the character
    // after it; Ctrl+A selects the whole text; Ctrl+V pastes the clipboard as typing would. Other
    // keys (Esc, Tab) are the screen's.
    bool keyPressed(const KeyEvent& event) override;
    // The caret, in characters from the start (the end after setText).
    size_t caret() const { return caret_; }
    bool isAllSelected() const { return allSelected_; }

    // Tints the background; the text keeps its own colours.
    void setColor(const Color3B& color) override;
    bool isClippingEnabled() const override { return true; }
    void setContentSize(const Size& size) override;
    void onExit() override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* typeName() const override { return "EditBox"; }
    void describe(NodeInfo& info) const override;

protected:
    EditBox() = default;
    bool init() override;
    void onTouchEnded(Touch* touch) override;

private:
    // The edited text, shown and told to the delegate.
    void textEdited(const std::string& text);
    void layoutLabels();
    void stopWatching();
    // Whole characters, at most the limit.
    std::string fitted(const std::string& text) const;
    // Where the caret is drawn, in points from the box's left edge.
    float caretX() const;
    void removeSelection(std::vector<std::string>& chars);

    StyledLabel text_{this, 1};
    StyledLabel placeholder_{this, 1};
    NineSliceSprite* background_ = nullptr;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    int watcher_ = 0;  // the dispatcher's key of the touch watcher while editing
    size_t caret_ = 0;
    bool allSelected_ = false;
};

}  // namespace stage::ui
