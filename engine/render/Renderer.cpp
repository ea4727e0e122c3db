#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "render/SoftwareBlend.h"
#include "render/Texture.h"

namespace stage {
namespace {

// A negative width or height (a node scaled by a negative factor) mirrors the picture.
Rect normalised(const Rect& r, bool& flipX, bool& flipY) {
    Rect n = r;
    if (n.size.width < 0) {
        n.origin.x += n.size.width;
        n.size.width = -n.size.width;
        flipX = !flipX;
    }
    if (n.size.height < 0) {
        n.origin.y += n.size.height;
        n.size.height = -n.size.height;
        flipY = !flipY;
    }
    return n;
}

Rect normalised(const Rect& r) {
    bool x = false, y = false;
    return normalised(r, x, y);
}

// Drawing repeats every frame: one line says what went wrong, not sixty a second.
void logUnlessRepeated(const std::string& line) {
    static std::string last;
    if (line == last) return;
    last = line;
    logWarning("%s", line.c_str());
}

}  // namespace

Renderer* Renderer::getInstance() {
    // Never destroyed: textures released during static destruction still reach it.
    static Renderer* renderer = new Renderer();
    return renderer;
}

void Renderer::logSdlError(const char* what) {
    logUnlessRepeated(std::string("render: ") + what + " failed: " + SDL_GetError());
}

void Renderer::attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pointScale,
                      SDL_Surface* target) {
    if (!renderer) {
        log("render: attach without an SDL renderer; drawing is off");
        detach();
        return;
    }
    if (sdl_ == renderer) flushPending();
    dropKept();
    dropPending();
    if (sdl_ != renderer) releaseUploads();
    sdl_ = renderer;
    target_ = target && target->w == pixelWidth && target->h == pixelHeight ? target : nullptr;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
    if (!std::isfinite(pointScale) || pointScale <= 0) {
        log("render: point scale %g is not usable; using 1", pointScale);
        pointScale = 1;
    }
    scale_ = pointScale;
    if (SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND) != 0) logSdlError("SDL_SetRenderDrawBlendMode");
    applyClip();
}

void Renderer::dropPending() {
    for (Pending& p : pending_)
        if (p.texture) p.texture->release();
    pending_.clear();
}

void Renderer::detach() {
    dropKept();
    dropPending();
    releaseUploads();
    sdl_ = nullptr;
    target_ = nullptr;
}

void Renderer::clear(Color4B color) {
    if (!sdl_) return;
    cleared_ = color;
    if (deferring()) {
        // Whatever was waiting is wholly replaced; the clear is a fill that replaces every pixel.
        dropPending();
        pending_.push_back(Pending{nullptr,
                                   {0, 0, pixelWidth_, pixelHeight_},
                                   {0, 0, float(pixelWidth_), float(pixelHeight_)},
                                   color,
                                   0,
                                   false,
                                   false,
                                   {0, 0, 0, 0}});
        return;
    }
    if (SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a) != 0 || SDL_RenderClear(sdl_) != 0) {
        logSdlError("SDL_RenderClear");
    }
}

void Renderer::drawTexture(Texture* texture, const Rect& world, Color4B tint, bool flipX, bool flipY) {
    if (!sdl_ || clipEmpty_ || tint.a == 0) return;
    if (!texture) {
        logUnlessRepeated("render: drawTexture without a texture");
        return;
    }
    if (texture->isUniform()) {
        // The picture a tinted one-colour image makes is a tinted rectangle; the software renderer
        // fills one many times faster than it stretches and modulates an image.
        Color4B c = texture->uniformColour();
        fillRect(world, Color4B(uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255),
                                uint8_t(c.b * tint.b / 255), uint8_t(c.a * tint.a / 255)));
        return;
    }
    Rect rect = normalised(world, flipX, flipY);
    float px[4];
    if (!toPixels(rect, px)) return;
    SDL_Texture* handle = texture->handle();
    if (!handle) return;
    // An opaque image drawn opaque needs no blending, which the software renderer pays dearly for.
    SDL_BlendMode blend = texture->isOpaque() && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (deferring()) {
        if (recorder_) record(handle, px, tint, flip, blend == SDL_BLENDMODE_NONE);
        ++drawCalls_;
        defer(texture, px, tint, flip, blend == SDL_BLENDMODE_BLEND);
        return;
    }
    if (SDL_SetTextureColorMod(handle, tint.r, tint.g, tint.b) != 0) logSdlError("SDL_SetTextureColorMod");
    if (SDL_SetTextureAlphaMod(handle, tint.a) != 0) logSdlError("SDL_SetTextureAlphaMod");
    if (SDL_SetTextureBlendMode(handle, blend) != 0) logSdlError("SDL_SetTextureBlendMode");
    SDL_FRect dst{px[0], px[1], px[2], px[3]};
    // The plain copy where nothing is flipped: the software renderer's flipping path is far slower.
    int failed =
        flip ? SDL_RenderCopyExF(sdl_, handle, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip))
             : SDL_RenderCopyF(sdl_, handle, nullptr, &dst);
    if (failed != 0) {
        logSdlError("SDL_RenderCopyF");
        return;
    }
    if (recorder_) record(handle, px, tint, flip, blend == SDL_BLENDMODE_NONE);
    ++drawCalls_;
}

void Renderer::fillRect(const Rect& world, Color4B color) {
    if (!sdl_ || clipEmpty_ || color.a == 0) return;
    float px[4];
    if (!toPixels(normalised(world), px)) return;
    SDL_FRect dst{px[0], px[1], px[2], px[3]};
    // An opaque colour covers what is below: a plain fill, without the per-pixel blend.
    bool opaque = color.a == 255;
    if (deferring()) {
        if (recorder_) record(nullptr, px, color, 0, opaque);
        ++drawCalls_;
        defer(nullptr, px, color, 0, !opaque);
        return;
    }
    if (SDL_SetRenderDrawBlendMode(sdl_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND) != 0 ||
        SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a) != 0 ||
        SDL_RenderFillRectF(sdl_, &dst) != 0) {
        logSdlError("SDL_RenderFillRectF");
        return;
    }
    if (recorder_) record(nullptr, px, color, 0, opaque);
    ++drawCalls_;
}

void Renderer::record(SDL_Texture* texture, const float dst[4], Color4B color, int flip, bool opaque) {
    DrawCommand c{texture, {dst[0], dst[1], dst[2], dst[3]}, color, flip, opaque, {0, 0, 0, 0}};
    SDL_Rect clip{0, 0, 0, 0};
    if (SDL_RenderIsClipEnabled(sdl_)) SDL_RenderGetClipRect(sdl_, &clip);
    c.clip[0] = clip.x, c.clip[1] = clip.y, c.clip[2] = clip.w, c.clip[3] = clip.h;
    recorder_->push_back(c);
}

void Renderer::pushClip(const Rect& world) {
    Rect clip = normalised(world);
    if (!clips_.empty()) clip = clips_.back().intersection(clip);
    clips_.push_back(clip);
    applyClip();
}

void Renderer::popClip() {
    if (clips_.empty()) {
        log("render: popClip without a matching pushClip");
        return;
    }
    clips_.pop_back();
    applyClip();
}

void Renderer::dropKept() {
    if (drawingKept_ && sdl_ && SDL_SetRenderTarget(sdl_, nullptr) != 0) logSdlError("SDL_SetRenderTarget");
    drawingKept_ = false;
    keptValid_ = false;
    if (keptSurface_) SDL_FreeSurface(keptSurface_);
    keptSurface_ = nullptr;
    // A texture of a renderer already destroyed went with it.
    if (keptTexture_ && sdl_) SDL_DestroyTexture(keptTexture_);
    keptTexture_ = nullptr;
}

void Renderer::beginKept() {
    keptValid_ = false;
    if (!sdl_ || deferring()) return;
    if (!keptTexture_) {
        SDL_RendererInfo info;
        Uint32 format = SDL_GetRendererInfo(sdl_, &info) == 0 && info.num_texture_formats > 0
                            ? info.texture_formats[0]
                            : Uint32(SDL_PIXELFORMAT_ARGB8888);
        keptTexture_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, pixelWidth_, pixelHeight_);
        if (!keptTexture_) {
            logSdlError("SDL_CreateTexture");
            return;
        }
    }
    if (SDL_SetRenderTarget(sdl_, keptTexture_) != 0) {
        logSdlError("SDL_SetRenderTarget");
        return;
    }
    drawingKept_ = true;
    applyClip();
}

void Renderer::endKept() {
    if (!sdl_) return;
    if (deferring()) {
        flushPending();
        if (SDL_RenderFlush(sdl_) != 0) logSdlError("SDL_RenderFlush");
        if (!keptSurface_)
            keptSurface_ = SDL_CreateRGBSurfaceWithFormat(
                0, target_->w, target_->h, target_->format->BitsPerPixel, target_->format->format);
        if (!keptSurface_) {
            logSdlError("SDL_CreateRGBSurfaceWithFormat");
            return;
        }
        // Row by row: the two pitches may differ.
        const size_t row = size_t(target_->w) * target_->format->BytesPerPixel;
        for (int y = 0; y < target_->h; ++y)
            std::memcpy(static_cast<char*>(keptSurface_->pixels) + size_t(y) * keptSurface_->pitch,
                        static_cast<const char*>(target_->pixels) + size_t(y) * target_->pitch, row);
        keptValid_ = true;
        return;
    }
    if (!drawingKept_) return;
    drawingKept_ = false;
    if (SDL_SetRenderTarget(sdl_, nullptr) != 0) {
        logSdlError("SDL_SetRenderTarget");
        return;
    }
    // The window's own picture, bars and all, as the clear made the kept one.
    if (SDL_SetRenderDrawColor(sdl_, cleared_.r, cleared_.g, cleared_.b, cleared_.a) != 0 ||
        SDL_RenderClear(sdl_) != 0)
        logSdlError("SDL_RenderClear");
    keptValid_ = true;
    const int calls = drawCalls_;
    if (!restoreKept()) keptValid_ = false;
    drawCalls_ = calls;  // the copy onto the window is part of drawing the picture
}

bool Renderer::restoreKept() {
    if (!sdl_ || !keptValid_) return false;
    if (deferring()) {
        if (!keptSurface_ || keptSurface_->w != target_->w || keptSurface_->h != target_->h) return false;
        dropPending();
        if (SDL_RenderFlush(sdl_) != 0) logSdlError("SDL_RenderFlush");
        const size_t row = size_t(target_->w) * target_->format->BytesPerPixel;
        for (int y = 0; y < target_->h; ++y)
            std::memcpy(static_cast<char*>(target_->pixels) + size_t(y) * target_->pitch,
                        static_cast<const char*>(keptSurface_->pixels) + size_t(y) * keptSurface_->pitch,
                        row);
        ++drawCalls_;
        return true;
    }
    if (!keptTexture_) return false;
    if (SDL_RenderSetClipRect(sdl_, nullptr) != 0) logSdlError("SDL_RenderSetClipRect");
    bool ok = SDL_SetTextureBlendMode(keptTexture_, SDL_BLENDMODE_NONE) == 0 &&
              SDL_RenderCopy(sdl_, keptTexture_, nullptr, nullptr) == 0;
    if (!ok) logSdlError("SDL_RenderCopy");
    applyClip();
    if (ok) ++drawCalls_;
    return ok;
}

void Renderer::present() {
    if (!sdl_) return;
    flushPending();
    SDL_RenderPresent(sdl_);
}

void Renderer::defer(Texture* texture, const float px[4], Color4B color, int flip, bool blend) {
    Pending p{texture,
              {0, 0, 0, 0},
              {px[0], px[1], px[2], px[3]},
              color,
              flip,
              blend,
              clipPx_[2] > 0,
              {clipPx_[0], clipPx_[1], clipPx_[2], clipPx_[3]}};
    SDL_Rect area{int(px[0]), int(px[1]), int(px[2]), int(px[3])};
    SDL_Rect bounds = p.clipped ? SDL_Rect{p.clip[0], p.clip[1], p.clip[2], p.clip[3]}
                                : SDL_Rect{0, 0, pixelWidth_, pixelHeight_};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&area, &bounds, &visible)) return;
    p.rect[0] = visible.x, p.rect[1] = visible.y, p.rect[2] = visible.w, p.rect[3] = visible.h;
    if (texture) texture->retain();
    pending_.push_back(p);
}

namespace {

// The parts of `from` outside `cut`, appended to `out`.
void subtract(const SDL_Rect& from, const SDL_Rect& cut, std::vector<SDL_Rect>& out) {
    SDL_Rect overlap;
    if (!SDL_IntersectRect(&from, &cut, &overlap)) {
        out.push_back(from);
        return;
    }
    int fromBottom = from.y + from.h, overlapBottom = overlap.y + overlap.h;
    if (overlap.y > from.y) out.push_back({from.x, from.y, from.w, overlap.y - from.y});
    if (overlapBottom < fromBottom)
        out.push_back({from.x, overlapBottom, from.w, fromBottom - overlapBottom});
    if (overlap.x > from.x) out.push_back({from.x, overlap.y, overlap.x - from.x, overlap.h});
    int overlapRight = overlap.x + overlap.w, fromRight = from.x + from.w;
    if (overlapRight < fromRight)
        out.push_back({overlapRight, overlap.y, fromRight - overlapRight, overlap.h});
}

}  // namespace

void Renderer::flushPending() {
    std::vector<Pending> pending;
    pending.swap(pending_);
    std::vector<SDL_Rect> visible, rest;
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending& p = pending[i];
        visible.assign(1, SDL_Rect{p.rect[0], p.rect[1], p.rect[2], p.rect[3]});
        for (size_t j = i + 1; j < pending.size() && !visible.empty(); ++j) {
            const Pending& above = pending[j];
            if (above.texture || above.blend) continue;  // only an opaque fill hides what lies below
            SDL_Rect cut{above.rect[0], above.rect[1], above.rect[2], above.rect[3]};
            rest.clear();
            for (const SDL_Rect& r : visible) subtract(r, cut, rest);
            visible.swap(rest);
        }
        if (!visible.empty()) drawPending(p, visible);
    }
    for (Pending& p : pending)
        if (p.texture) p.texture->release();
    if (!pending.empty()) applyClip();
}

void Renderer::drawPending(const Pending& p, const std::vector<SDL_Rect>& visible) {
    if (!p.texture) {
        if (!p.blend) {
            // SDL's fill writes around the cache, which costs more than a copy of the whole frame;
            // the same mapped colour written here stays in the cache. What SDL has queued is below.
            if (SDL_RenderFlush(sdl_) != 0) logSdlError("SDL_RenderFlush");
            uint32_t colour = SDL_MapRGBA(target_->format, p.color.r, p.color.g, p.color.b, p.color.a);
            for (const SDL_Rect& r : visible) blend::fill(target_, r.x, r.y, r.w, r.h, colour);
            return;
        }
        // A translucent fill; each visible part lies within the clip, so they are filled unclipped.
        if (SDL_RenderSetClipRect(sdl_, nullptr) != 0 ||
            SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND) != 0 ||
            SDL_SetRenderDrawColor(sdl_, p.color.r, p.color.g, p.color.b, p.color.a) != 0 ||
            SDL_RenderFillRects(sdl_, visible.data(), int(visible.size())) != 0) {
            logSdlError("SDL_RenderFillRects");
        }
        return;
    }
    // An image partly hidden is drawn whole: the parts drawn over are replaced anyway, and a scaled
    // image cut into pieces would not sample its pixels as the whole one does.
    SDL_Texture* handle = p.texture->handle();
    if (!handle) return;
    // The texture's modes are set either way: a region of it drawn later starts from them.
    if (SDL_SetTextureColorMod(handle, p.color.r, p.color.g, p.color.b) != 0)
        logSdlError("SDL_SetTextureColorMod");
    if (SDL_SetTextureAlphaMod(handle, p.color.a) != 0) logSdlError("SDL_SetTextureAlphaMod");
    if (SDL_SetTextureBlendMode(handle, p.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE) != 0)
        logSdlError("SDL_SetTextureBlendMode");
    if (p.blend && !p.flip && blendInMemory(p.texture, p.dst, p.color, p.clipped ? p.clip : nullptr)) return;
    SDL_Rect clip{p.clip[0], p.clip[1], p.clip[2], p.clip[3]};
    if (SDL_RenderSetClipRect(sdl_, p.clipped ? &clip : nullptr) != 0) logSdlError("SDL_RenderSetClipRect");
    SDL_FRect dst{p.dst[0], p.dst[1], p.dst[2], p.dst[3]};
    int failed = p.flip ? SDL_RenderCopyExF(sdl_, handle, nullptr, &dst, 0, nullptr,
                                            static_cast<SDL_RendererFlip>(p.flip))
                        : SDL_RenderCopyF(sdl_, handle, nullptr, &dst);
    if (failed != 0) logSdlError("SDL_RenderCopyF");
}

SDL_Surface* Renderer::readPixels() const {
    if (!sdl_) {
        log("render: readPixels with no renderer attached");
        return nullptr;
    }
    // A read-back sees every draw made so far.
    const_cast<Renderer*>(this)->flushPending();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) {
        logSdlError("SDL_GetRendererOutputSize");
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logSdlError("SDL_CreateRGBSurfaceWithFormat");
        return nullptr;
    }
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        logSdlError("SDL_RenderReadPixels");
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool Renderer::savePng(const std::string& path) const {
    SDL_Surface* surface = readPixels();
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) logWarning("render: cannot save %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

void Renderer::trackUpload(Texture* texture) {
    uploads_.insert(texture);
}

void Renderer::forgetUpload(Texture* texture) {
    uploads_.erase(texture);
}

bool Renderer::toPixels(const Rect& world, float out[4]) const {
    if (!(world.size.width > 0) || !(world.size.height > 0)) return false;
    // Edges snap to whole pixels, and nothing drawn shrinks below one pixel: on a screen with fewer
    // pixels than points a one-point line would otherwise round away.
    float x0 = std::floor(world.minX() * scale_), x1 = std::floor(world.maxX() * scale_);
    float y0 = std::floor(pixelHeight_ - world.maxY() * scale_),
          y1 = std::floor(pixelHeight_ - world.minY() * scale_);
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    out[0] = x0;
    out[1] = y0;
    out[2] = x1 - x0;
    out[3] = y1 - y0;
    return true;
}

void Renderer::applyClip() {
    clipEmpty_ = false;
    clipPx_[0] = clipPx_[1] = clipPx_[2] = clipPx_[3] = 0;
    if (!sdl_) return;
    if (clips_.empty()) {
        if (SDL_RenderSetClipRect(sdl_, nullptr) != 0) logSdlError("SDL_RenderSetClipRect");
        return;
    }
    const Rect& clip = clips_.back();
    int x0 = static_cast<int>(std::lround(clip.minX() * scale_));
    int x1 = static_cast<int>(std::lround(clip.maxX() * scale_));
    int y0 = static_cast<int>(std::lround(pixelHeight_ - clip.maxY() * scale_));
    int y1 = static_cast<int>(std::lround(pixelHeight_ - clip.minY() * scale_));
    // SDL takes an empty clip rectangle as no clipping at all, so an empty clip skips drawing instead.
    clipEmpty_ = x1 <= x0 || y1 <= y0;
    if (clipEmpty_) return;
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    clipPx_[0] = rect.x, clipPx_[1] = rect.y, clipPx_[2] = rect.w, clipPx_[3] = rect.h;
    if (SDL_RenderSetClipRect(sdl_, &rect) != 0) logSdlError("SDL_RenderSetClipRect");
}

bool Renderer::blendInMemory(Texture* texture, const float px[4], Color4B tint, const int* clip) {
    // Only where SDL would take its generic path, a colour-modulated blend, and draw the image
    // unclipped; an untinted blend has SDL's own fast blitter, whose rounding differs.
    if (!target_ || (tint.r == 255 && tint.g == 255 && tint.b == 255)) return false;
    int x0 = int(px[0]), y0 = int(px[1]), x1 = x0 + int(px[2]), y1 = y0 + int(px[3]);
    int cx0 = 0, cy0 = 0, cx1 = target_->w, cy1 = target_->h;
    if (clip) {
        cx0 = std::max(cx0, clip[0]), cy0 = std::max(cy0, clip[1]);
        cx1 = std::min(cx1, clip[0] + clip[2]), cy1 = std::min(cy1, clip[1] + clip[3]);
    }
    if (x0 < cx0 || y0 < cy0 || x1 > cx1 || y1 > cy1) return false;
    const blend::Prepared* image = texture->prepared(tint, x1 - x0, y1 - y0);
    if (!image) return false;
    // What SDL has queued lies below this image, so it is drawn first.
    if (SDL_RenderFlush(sdl_) != 0) {
        logSdlError("SDL_RenderFlush");
        return false;
    }
    blend::draw(*image, target_, x0, y0);
    return true;
}

void Renderer::releaseUploads() {
    std::unordered_set<Texture*> uploads;
    uploads.swap(uploads_);
    for (Texture* texture : uploads) texture->releaseHandle();
}

}  // namespace stage
