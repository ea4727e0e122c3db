// A widget showing one image at its natural size; its colour tints the image.
#pragma once
#include <string>

#include "ui/Widget.h"

namespace stage {
class Sprite;
}

namespace stage::ui {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);

    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getFile() const { return file_; }

    const char* typeName() const override { return "ImageView"; }
    void describe(NodeInfo& info) const override;

protected:
    ImageView() = default;
    bool init() override;

private:
    std::string file_;
    Sprite* sprite_ = nullptr;
};

// The image of a widget from `file`, anchored at its parent's lower-left corner; null (the caller
// shows nothing) for an empty name.
Sprite* makeWidgetImage(Node* parent, const std::string& file, Widget::TextureResType type, int z);
// Sprite-frame atlases do not exist here: a PLIST name is logged and loaded as a local file.
void checkTextureType(const std::string& file, Widget::TextureResType type);

}  // namespace stage::ui
