// A push button from a normal image (the pressed and disabled images may be empty names), with an
// optional centred title. Its colour tints the images, not the title; its box is the normal image.
#pragma once
#include <string>

#include "ui/StyledLabel.h"
#include "ui/Widget.h"

namespace stage {
class Sprite;
}

namespace stage::ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalFile() const { return normalFile_; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const { return title_.text(); }
    void setTitleColor(const Color3B& color) { title_.setColor(Color4B(color.r, color.g, color.b, 255)); }
    Color3B getTitleColor() const;
    void setTitleFontSize(float size) { title_.setFont(title_.style().font, size); }
    float getTitleFontSize() const { return title_.style().size; }
    void setTitleFontName(const std::string& font) { title_.setFont(font, title_.style().size); }
    const std::string& getTitleFontName() const { return title_.style().font; }
    // Null until a title is set.
    Label* getTitleRenderer() const { return title_.label(); }

    void setColor(const Color3B& color) override;
    void setEnabled(bool enabled) override;

    const char* typeName() const override { return "Button"; }
    void describe(NodeInfo& info) const override;

protected:
    Button() = default;
    bool init() override;
    void onPressStateChanged() override { updateImages(); }

private:
    void updateImages();
    void centreTitle();

    std::string normalFile_;
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    StyledLabel title_{this, 1};
};

}  // namespace stage::ui
