// A GPU texture with its size in points. Textures are shared through the TextureCache.
#pragma once
#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/Types.h"

struct SDL_Texture;
struct SDL_Surface;

namespace stage {

namespace blend {
struct Prepared;
}

class Texture : public Ref {
public:
    // Loads an image file (PNG, JPEG…) at one pixel per point; null (and a log line) on failure.
    static Texture* createFromFile(const std::string& path);
    // A plain rectangle of one colour, one pixel per point.
    static Texture* createSolid(int width, int height, Color4B color);
    // Takes a copy of the surface; `pixelsPerPoint` turns its pixel size into points.
    static Texture* createFromSurface(SDL_Surface* surface, float pixelsPerPoint);
    ~Texture() override;

    // The texture on the renderer currently attached, uploaded on first use; null when none is attached.
    SDL_Texture* handle();
    // Drops the uploaded copy (the renderer changes); the next handle() uploads again.
    void releaseHandle();
    Size contentSize() const { return size_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    const std::string& path() const { return path_; }
    // No pixel lets anything behind it show through.
    bool isOpaque() const { return opaque_; }
    // Every pixel is the same colour (p100.png): drawing it is a fill, however it is scaled.
    bool isUniform() const { return uniform_; }
    Color4B uniformColour() const { return uniformColour_; }
    // The image tinted, premultiplied and sized for blending in memory, kept for the last tint and
    // size asked; null when its pixels are not in a form that can be blended so.
    const blend::Prepared* prepared(Color4B tint, int width, int height);

private:
    Texture() = default;
    SDL_Surface* surface_ = nullptr;  // kept for uploading again to another renderer
    SDL_Texture* texture_ = nullptr;
    Size size_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::string path_;
    bool opaque_ = false;
    bool uniform_ = false;
    Color4B uniformColour_;
    std::unique_ptr<blend::Prepared> prepared_;
};

}  // namespace stage
