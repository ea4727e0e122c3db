// An image node. A missing image gives an empty sprite (size 0, draws nothing) and one log line.
#pragma once
#include <string>

#include "scene/Node.h"

namespace stage {

class Texture;

class Sprite : public Node {
public:
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    ~Sprite() override;

    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    const std::string& getFile() const { return file_; }

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* typeName() const override { return "Sprite"; }
    void describe(NodeInfo& info) const override;

protected:
    Sprite();
    Texture* texture_ = nullptr;
    std::string file_;
};

// A sprite stretched in nine slices: corners keep their size, edges and centre stretch.
class NineSliceSprite : public Node {
public:
    // `capInsets`: the stretchable centre rectangle in image points (origin at the image's top-left,
    // as image editors measure it).
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets);
    ~NineSliceSprite() override;
    void draw(Renderer& renderer, const DrawState& state) override;
    const char* typeName() const override { return "NineSliceSprite"; }
    void describe(NodeInfo& info) const override;

protected:
    NineSliceSprite();
    Texture* texture_ = nullptr;
    std::string file_;
    Rect insets_;
};

}  // namespace stage
