/*
 * Draws a texture over a node's content size, either as one rectangle or as nine slices. The
 * file-based factories borrow a texture from TextureCache; each node takes its own reference,
 * dropped in the destructor, and sizes itself from the image. Without a texture, draw returns at
 * once.
 */
#include "scene/Sprite.h"

#include <algorithm>

#include "render/RegionDraw.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/TextureCache.h"

namespace stage {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = createAutoreleased(new Sprite());
    if (!sprite) return nullptr;
    sprite->file_ = file;
    sprite->setTexture(TextureCache::getInstance()->addImage(file));
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = createAutoreleased(new Sprite());
    if (sprite) sprite->setTexture(texture);
    return sprite;
}

void Sprite::setTexture(Texture* texture) {
    // Retaining first matters when the same texture is set again: releasing first could destroy it
    // if this sprite held the last reference.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    // Compared before the member is overwritten, so that setting the same texture reports no
    // change.
    if (texture_ != texture) changed();
    texture_ = texture;
    // Each call resets the size to the image's, so a custom size has to be set afterwards.
    setContentSize(texture ? texture->contentSize() : Size(0, 0));
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const Size& size = getContentSize();
    Rect world = state.world.applyRect(Rect(0, 0, size.width, size.height));
    bool flipX = state.world.sx < 0;
    bool flipY = state.world.sy < 0;
    renderer.drawTexture(texture_, world, Color4B(state.color.r, state.color.g, state.color.b, state.opacity),
                         flipX, flipY);
}

void Sprite::describe(NodeInfo& info) const {
    if (!file_.empty()) info.image = file_;
    info.color = getColor();
}

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

NineSliceSprite::~NineSliceSprite() {
    if (texture_) texture_->release();
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    auto* sprite = createAutoreleased(new NineSliceSprite());
    if (!sprite) return nullptr;
    sprite->file_ = file;
    sprite->insets_ = capInsets;
    sprite->texture_ = TextureCache::getInstance()->addImage(file);
    if (sprite->texture_) {
        // The cache's pointer is borrowed; without this reference removeUnusedTextures could drop
        // the texture while it is in use.
        sprite->texture_->retain();
        sprite->setContentSize(sprite->texture_->contentSize());
    }
    return sprite;
}

void NineSliceSprite::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    Size image = texture_->contentSize();
    Size size = getContentSize();
    // Column and row edges in image points (x right, y down) and in node points (x right, y up).
    float ix[4] = {0, insets_.minX(), insets_.maxX(), image.width};
    float iy[4] = {0, insets_.minY(), insets_.maxY(), image.height};
    float left = ix[1], right = image.width - ix[2], top = iy[1], bottom = image.height - iy[2];
    // Corners keep their size and the middle takes the rest. An image 30 wide with insets from 10
    // to 20 in a node 100 wide gives edges 0, 10, 90, 100. At width 15 the max gives 0, 10, 10,
    // 15, so the middle vanishes.
    float nx[4] = {0, left, std::max(left, size.width - right), size.width};
    float ny[4] = {size.height, size.height - top, std::min(size.height - top, bottom), 0};
    Color4B tint(state.color.r, state.color.g, state.color.b, state.opacity);
    // Pixels per image point, as slices are cut in pixels but insets are in points; the max avoids
    // dividing by zero.
    float px = texture_->pixelWidth() / std::max(1.0f, image.width);
    float py = texture_->pixelHeight() / std::max(1.0f, image.height);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Rect src(ix[c] * px, iy[r] * py, (ix[c + 1] - ix[c]) * px, (iy[r + 1] - iy[r]) * py);
            // Rows run downwards while node y runs upwards, so row r has its lower edge at ny[r +
            // 1].
            Rect local(nx[c], ny[r + 1], nx[c + 1] - nx[c], ny[r] - ny[r + 1]);
            if (src.size.width <= 0 || src.size.height <= 0 || local.size.width <= 0 ||
                local.size.height <= 0)
                continue;
            drawTextureRegion(renderer, texture_, src, state.world.applyRect(local), tint);
        }
    }
}

void NineSliceSprite::describe(NodeInfo& info) const {
    if (!file_.empty()) info.image = file_;
}

}  // namespace stage
