// The renderer on a software surface: point-to-pixel mapping, clipping, textures, tint and flips.
#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Log.h"
#include "render/RegionDraw.h"
#include "render/Text.h"
#include "render/Texture.h"

using namespace stage;

namespace {

// Channels are ints rather than bytes, so that -1 can stand for a failed read and no real colour
// equals it.
struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// Lets GoogleTest print the colours of a failed comparison as numbers.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// An offscreen target of `width` × `height` pixels with the renderer attached at `scale` px/pt.
class Canvas {
public:
    // The software renderer draws into `surface_`, and the shared Renderer is attached to it.
    // Clearing to opaque black makes kBlack mean "nothing was drawn here" in the tests.
    Canvas(int width, int height, float scale) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        Renderer::getInstance()->attach(sdl_, width, height, scale);
        Renderer::getInstance()->clear(Color4B(0, 0, 0, 255));
    }
    ~Canvas() {
        // Taken down in the reverse order: the Renderer lets go of `sdl_` before it is destroyed,
        // and the surface goes last because the software renderer draws into it.
        Renderer::getInstance()->detach();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    bool ok() const { return sdl_ != nullptr; }

    // Reads back through the renderer, as screenshots do; x, y in pixels from the top left.
    Pixel at(int x, int y) const {
        // Each call reads the whole picture back and frees it again, which is slow but shows the
        // draws made so far.
        SDL_Surface* shot = Renderer::getInstance()->readPixels();
        if (!shot) return {-1, -1, -1, -1};
        // Rows lie `pitch` bytes apart and a pixel takes four bytes, so pixel (3, 2) starts at 2 *
        // pitch + 12.
        const uint8_t* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        Pixel pixel{p[0], p[1], p[2], p[3]};
        SDL_FreeSurface(shot);
        return pixel;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
};

const Pixel kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// A texture whose left half is red and right half blue, 4 × 2 pixels.
Texture* twoColourTexture(float pixelsPerPoint = 1) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 2, 2}, right{2, 0, 2, 2};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    Texture* t = Texture::createFromSurface(s, pixelsPerPoint);
    // The surface is freed at once, so the texture has to hold the pixels itself. The caller
    // releases the texture.
    SDL_FreeSurface(s);
    return t;
}

// White times a tint is the tint itself, so what is drawn shows the tint alone. The caller
// releases the texture.
Texture* whiteTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    Texture* t = Texture::createFromSurface(s, 1);
    SDL_FreeSurface(s);
    return t;
}

}  // namespace

TEST(Renderer, FillRectLandsOnFlippedPixelsAtEveryScale) {
    for (float scale : {1.0f, 2.0f}) {
        // The canvas stays 200 × 100 pixels at both scales; at 2 it is 100 × 50 points, and the
        // rectangle still fits.
        Canvas canvas(200, 100, scale);
        ASSERT_TRUE(canvas.ok());
        // Points (10, 5)–(30, 25), y up; in pixels x 10s–30s, rows from the bottom.
        Renderer::getInstance()->fillRect(Rect(10, 5, 20, 20), Color4B(255, 255, 255, 255));
        int s = static_cast<int>(scale);
        // At scale 2, top is 100 - 50 = 50 and bottom 100 - 10 = 90, so the rectangle fills
        // columns 20 to 59 and rows 50 to 89.
        int top = 100 - 25 * s, bottom = 100 - 5 * s;  // first row below the rect
        // Two opposite corners inside and the neighbour just beyond each of the four sides, so
        // that an edge one pixel off is caught.
        EXPECT_EQ(canvas.at(10 * s, top), kWhite) << scale;
        EXPECT_EQ(canvas.at(30 * s - 1, bottom - 1), kWhite) << scale;
        EXPECT_EQ(canvas.at(10 * s - 1, top), kBlack) << scale;
        EXPECT_EQ(canvas.at(30 * s, top), kBlack) << scale;
        EXPECT_EQ(canvas.at(10 * s, top - 1), kBlack) << scale;
        EXPECT_EQ(canvas.at(10 * s, bottom), kBlack) << scale;
    }
}

TEST(Renderer, NegativeSizesAreNormalised) {
    Canvas canvas(100, 100, 1);
    Renderer::getInstance()->fillRect(Rect(50, 50, -20, -10),
                                      Color4B(255, 0, 0, 255));  // covers (30..50, 40..50)
    // Points 40 to 50 in height are pixel rows 50 to 59, so these two are opposite corners of the
    // rectangle.
    EXPECT_EQ(canvas.at(30, 50), kRed);
    EXPECT_EQ(canvas.at(49, 59), kRed);
    EXPECT_EQ(canvas.at(50, 55), kBlack);
    EXPECT_EQ(canvas.at(29, 55), kBlack);
}

TEST(Renderer, NestedClipsIntersectAndPopRestoresTheOuterOne) {
    Canvas canvas(100, 100, 1);
    Renderer& r = *Renderer::getInstance();
    const Rect everything(0, 0, 100, 100);
    r.pushClip(Rect(0, 0, 60, 60));
    r.pushClip(Rect(40, 40, 60, 60));  // together: (40, 40)–(60, 60)
    r.fillRect(everything, Color4B(255, 0, 0, 255));
    EXPECT_EQ(canvas.at(45, 45), kRed);    // point (45, 55)
    EXPECT_EQ(canvas.at(35, 45), kBlack);  // x 35 is outside the inner clip
    EXPECT_EQ(canvas.at(45, 65), kBlack);  // point y 35 is outside the inner clip
    EXPECT_EQ(canvas.at(65, 35), kBlack);  // point (65, 65) is outside the outer clip

    r.pushClip(Rect(80, 80, 10, 10));  // disjoint: nothing may be drawn
    r.fillRect(everything, Color4B(0, 0, 255, 255));
    // Pixel (85, 15) lies inside the innermost clip, so it would turn blue if a new clip replaced
    // the outer ones instead of being cut by them.
    EXPECT_EQ(canvas.at(85, 15), kBlack);
    // Still red: an empty intersection must not be taken for "no clip", nor fall back to the clip
    // outside it.
    EXPECT_EQ(canvas.at(45, 45), kRed);
    r.popClip();
    r.popClip();
    r.fillRect(everything, Color4B(0, 0, 255, 255));
    // Pixel (10, 90) is point (10, 10), which the second clip shut out, so blue here shows that
    // both inner clips are gone while the first still holds.
    EXPECT_EQ(canvas.at(10, 90), kBlue);  // inside the outer clip
    EXPECT_EQ(canvas.at(90, 10), kBlack);
    r.popClip();
    // Started after the balanced pops, so only the line of the extra one is counted.
    LogCapture capture;
    r.popClip();  // unbalanced: logged, harmless
    EXPECT_EQ(capture.lines().size(), 1u);
    r.fillRect(everything, Color4B(255, 255, 255, 255));
    // This corner was outside the first clip; white shows that no clip is left and that the extra
    // pop did not disturb later drawing.
    EXPECT_EQ(canvas.at(90, 10), kWhite);
}

TEST(Renderer, TextureTintMultipliesColourAndAlphaIsOpacity) {
    Canvas canvas(100, 100, 1);
    Texture* t = whiteTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->contentSize(), Size(4, 4));
    Renderer& r = *Renderer::getInstance();
    // Counting starts after the canvas was cleared, so only the draws below are in the number.
    r.resetStats();
    // Heights 90 to 100 in points are the top ten pixel rows, which is why the samples below use
    // row 5.
    r.drawTexture(t, Rect(0, 90, 10, 10), Color4B(246, 130, 31, 255));
    r.drawTexture(t, Rect(20, 90, 10, 10), Color4B(255, 255, 255, 128));
    r.drawTexture(t, Rect(40, 90, 10, 10), Color4B(255, 255, 255, 0));  // invisible: skipped
    EXPECT_EQ(r.drawCalls(), 2);
    EXPECT_EQ(canvas.at(5, 5), (Pixel{246, 130, 31, 255}));
    Pixel half = canvas.at(25, 5);
    // White at alpha 128 over black gives about 255 * 128 / 255 = 128; the margin allows for the
    // blend's rounding.
    EXPECT_NEAR(half.r, 128, 2);
    // Equal channels show that fading brings no colour of its own.
    EXPECT_EQ(half.g, half.r);
    EXPECT_EQ(canvas.at(45, 5), kBlack);
    t->release();
}

TEST(Renderer, FlipsMirrorTheTexture) {
    struct Case {
        Rect rect;
        bool flipX;
        Pixel left, right;
    } cases[] = {
        {Rect(0, 0, 40, 20), false, kRed, kBlue},
        {Rect(0, 0, 40, 20), true, kBlue, kRed},
        {Rect(40, 0, -40, 20), false, kBlue, kRed},  // negative scale mirrors
        {Rect(40, 0, -40, 20), true, kRed, kBlue},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case, so that no colour of the case before can pass for a
        // result.
        Canvas canvas(40, 20, 1);
        Texture* t = twoColourTexture();
        // A negative width covers the same area from 0 to 40 but mirrors it, and so does flipX;
        // together they cancel out, as the last case expects.
        Renderer::getInstance()->drawTexture(t, c.rect, Color4B(255, 255, 255, 255), c.flipX);
        // Each texture column is ten pixels wide here and the colours meet at x = 20, so both
        // samples lie well inside one half.
        EXPECT_EQ(canvas.at(5, 10), c.left);
        EXPECT_EQ(canvas.at(35, 10), c.right);
        t->release();
    }
}

TEST(Renderer, TexturesUploadAgainAfterTheRendererChanges) {
    Texture* t = twoColourTexture(2);
    // 4 × 2 pixels at two pixels per point measure 2 × 1 points.
    EXPECT_EQ(t->contentSize(), Size(2, 1));
    EXPECT_EQ(t->handle(), nullptr);  // nothing attached yet
    // SDL destroys a renderer's textures along with it, so in the second round the handle has to
    // be made anew from pixels the texture kept.
    for (int round = 0; round < 2; ++round) {
        Canvas canvas(40, 20, 1);
        ASSERT_NE(t->handle(), nullptr);
        Renderer::getInstance()->drawTexture(t, Rect(0, 0, 40, 20), Color4B(255, 255, 255, 255));
        EXPECT_EQ(canvas.at(5, 10), kRed) << round;
        EXPECT_EQ(canvas.at(35, 10), kBlue) << round;
    }
    t->release();
}

TEST(Renderer, SavesAndLoadsPng) {
    // The process id keeps test programs running at the same time from writing the same file.
    std::string path = "/tmp/render_tests_" + std::to_string(getpid()) + ".png";
    {
        // The canvas is gone at the end of this block, so the file is loaded below with no
        // renderer attached.
        Canvas canvas(30, 20, 1);
        Renderer::getInstance()->fillRect(Rect(0, 0, 10, 20), Color4B(255, 0, 0, 255));
        ASSERT_TRUE(Renderer::getInstance()->savePng(path));
    }
    Texture* t = Texture::createFromFile(path);
    ASSERT_NE(t, nullptr);
    // The file's 30 × 20 pixels come back as as many points, so a loaded picture counts as one
    // pixel per point.
    EXPECT_EQ(t->contentSize(), Size(30, 20));
    EXPECT_EQ(t->path(), path);
    t->release();
    unlink(path.c_str());

    LogCapture capture;
    // A file that cannot be loaded gives null and exactly one line in the log.
    EXPECT_EQ(Texture::createFromFile("/nonexistent/p100.png"), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Renderer, TextAlignsWithinTheLayoutWidth) {
    // The first column that holds ink, on the row through the middle of line `line`.
    auto firstInk = [](Canvas& canvas, int line, float lineHeight) {
        // Columns are the outer loop, so the first hit is the leftmost ink of the line, whatever
        // its height.
        for (int x = 0; x < 200; ++x) {
            // Four rows are left out at the top and bottom of the line, so that ink of the line
            // next to it is not taken for its own.
            for (int y = int(line * lineHeight + 4); y < int((line + 1) * lineHeight - 4); ++y) {
                // Fainter pixels, such as the soft edge of a smoothed stroke, do not count as ink.
                if (canvas.at(x, y).r > 128) return x;
            }
        }
        return -1;
    };
    TextStyle s;
    s.font = "Arial";
    s.size = 20;
    s.wrapWidth = 200;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        s.align = align;
        // The first line needs a Latin face and the second a CJK one, so the alignment is checked
        // for both.
        TextLayout l = TextEngine::getInstance()->layout("IIII\n听", s);
        Canvas canvas(200, int(l.size.height), 1);
        Texture* t = TextEngine::getInstance()->render(l, s, 1);
        ASSERT_NE(t, nullptr);
        Renderer::getInstance()->drawTexture(t, Rect(0, 0, l.size.width, l.size.height),
                                             Color4B(255, 255, 255, 255));
        float k = align == TextAlign::Left ? 0 : align == TextAlign::Center ? 0.5f : 1;
        EXPECT_NEAR(firstInk(canvas, 0, l.lineHeight), (200 - l.lineWidths[0]) * k, 3);
        // The glyph is taken to be as wide as the font size, 20, so its line starts near 0, 90 or
        // 180; the margin of 3 allows for the blank beside the ink.
        EXPECT_NEAR(firstInk(canvas, 1, l.lineHeight), (200 - 20) * k, 3);  // the CJK face's glyph
        t->release();
    }
}

namespace {

// Every alpha and a spread of colours, so that each rounding step of a blend is reached.
SDL_Surface* patternedSurface(int width, int height, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* q = p + y * s->pitch + x * 4;
            // Unsigned arithmetic wraps round, so the overflow is well defined and the same seed
            // always gives the same picture.
            unsigned v = (x * 7 + y * 13) * 2654435761u ^ seed;
            q[0] = uint8_t(v >> 3), q[1] = uint8_t(v >> 11), q[2] = uint8_t(v >> 19);
            // Every fifth pixel is fully transparent, and of the others every seventh is opaque.
            // Pixel 7 gets 255, but pixel 35 gets 0, as the test for five comes first. The rest
            // take the top byte of `v`.
            q[3] = uint8_t((x + y * width) % 5 == 0 ? 0 : (x + y * width) % 7 == 0 ? 255 : v >> 24);
        }
    return s;
}

// The picture `draw` leaves on a patterned background, on the offscreen surface drawn into
// directly (`direct`) or through SDL's renderer alone.
template <typename Draw>
std::vector<uint8_t> drawnPicture(bool direct, Draw draw) {
    // The same seed in every call, so two runs start from the same background. It is not cleared,
    // so an area wrongly drawn or left out differs from what was there.
    SDL_Surface* target = patternedSurface(64, 48, 99);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    Renderer& r = *Renderer::getInstance();
    // The last argument hands over the surface for drawing into directly; null leaves all the
    // drawing to SDL.
    r.attach(sdl, 64, 48, 1, direct ? target : nullptr);
    draw(r);
    // Read before detaching, while draws still waiting can reach the picture.
    SDL_Surface* shot = r.readPixels();
    std::vector<uint8_t> pixels(static_cast<uint8_t*>(shot->pixels),
                                static_cast<uint8_t*>(shot->pixels) + shot->h * shot->pitch);
    SDL_FreeSurface(shot);
    r.detach();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    return pixels;
}

}  // namespace

// Drawing straight into the offscreen surface must leave exactly the pixels SDL's renderer would:
// the tour's screenshots are compared byte for byte.
TEST(Renderer, DirectBlendsMatchSdlPixelForPixel) {
    // Another seed than the background's 99, so the image and what lies under it differ.
    SDL_Surface* image = patternedSurface(20, 14, 7);
    // Declared before the cases, because one of them points to it.
    const Rect clip(5, 5, 30, 30);
    struct Case {
        const char* what;
        Rect where;
        Color4B tint;
        // Null for a case drawn without a clip.
        const Rect* clip;
    } cases[] = {
        {"tinted, unscaled", Rect(3, 4, 20, 14), Color4B(246, 130, 31, 255), nullptr},
        {"tinted and faded", Rect(3, 4, 20, 14), Color4B(10, 200, 90, 77), nullptr},
        {"untinted, faded", Rect(3, 4, 20, 14), Color4B(255, 255, 255, 128), nullptr},
        {"untinted", Rect(3, 4, 20, 14), Color4B(255, 255, 255, 255), nullptr},
        {"tinted, shrunk", Rect(3, 4, 12, 9), Color4B(246, 130, 31, 255), nullptr},
        {"tinted, enlarged and faded", Rect(3, 4, 37, 29), Color4B(0, 0, 0, 200), nullptr},
        {"tinted, clipped", Rect(1, 1, 20, 14), Color4B(246, 130, 31, 255), &clip},
        {"tinted, partly off the surface", Rect(55, 40, 20, 14), Color4B(246, 130, 31, 255), nullptr},
    };
    Texture* t = Texture::createFromSurface(image, 1);
    for (const Case& c : cases) {
        auto draw = [&](Renderer& r) {
            if (c.clip) r.pushClip(*c.clip);
            r.drawTexture(t, c.where, c.tint);
            if (c.clip) r.popClip();
        };
        // The vectors must be equal in every byte, so a blend that rounds one step differently
        // fails. In the case partly off the surface the image reaches x = 75 on a width of 64 and
        // y = 54 on a height of 48, so it has to be cut on two sides.
        EXPECT_EQ(drawnPicture(true, draw), drawnPicture(false, draw)) << c.what;
    }
    t->release();
    SDL_FreeSurface(image);
}

// Offscreen, draws wait for the frame's end and what an opaque fill covers is skipped or cut; the
// picture must be the one drawing each call at once gives, whatever overlaps what.
TEST(Renderer, DrawsHiddenByLaterOpaqueFillsLeaveTheSamePicture) {
    SDL_Surface* image = patternedSurface(20, 14, 3);
    Texture* t = Texture::createFromSurface(image, 1);
    // `glass` is translucent, so a fill with it must never count as hiding what lies under it.
    const Color4B orange(246, 130, 31, 255), white(255, 255, 255, 255), glass(40, 90, 200, 120);
    struct Case {
        const char* what;
        std::function<void(Renderer&)> draw;
    } cases[] = {
        {"a frame of nested panels, as the main page draws",
         [&](Renderer& r) {
             r.clear(Color4B(0, 0, 0, 255));
             // Covers the whole target and so hides the clear; each panel after it leaves only a
             // border of the one below in sight.
             r.fillRect(Rect(0, 0, 64, 48), orange);
             r.fillRect(Rect(2, 2, 60, 40), white);
             r.fillRect(Rect(4, 4, 30, 20), orange);
             r.fillRect(Rect(5, 5, 28, 18), white);
             r.drawTexture(t, Rect(8, 6, 20, 14), orange);
         }},
        {"an image and a translucent fill, then an opaque fill over part of them",
         [&](Renderer& r) {
             r.drawTexture(t, Rect(3, 4, 20, 14), Color4B(255, 255, 255, 255));
             r.fillRect(Rect(10, 0, 40, 30), glass);
             // The strip covers heights 8 to 16. The image spans 4 to 18 and stays visible above
             // and below it, while the glass loses only its part between x = 10 and 30.
             r.fillRect(Rect(0, 8, 30, 8), white);
         }},
        {"an image wholly covered, and a fill covered by a clipped one",
         [&](Renderer& r) {
             r.drawTexture(t, Rect(3, 4, 20, 14), orange);
             r.fillRect(Rect(20, 20, 30, 20), glass);
             r.pushClip(Rect(0, 0, 40, 30));
             // The clip cuts this fill to 40 × 30. That hides the whole image, but the glass
             // reaches x = 50 and y = 40 and must survive beyond the clip, so the clipped area and
             // not the rectangle passed decides what is hidden.
             r.fillRect(Rect(0, 0, 64, 48), white);
             r.popClip();
         }},
        {"fills and an image under a translucent fill show through it",
         [&](Renderer& r) {
             r.fillRect(Rect(0, 0, 30, 30), orange);
             r.drawTexture(t, Rect(8, 6, 20, 14), orange);
             // It lies over all that was drawn before, yet nothing below may be skipped.
             r.fillRect(Rect(0, 0, 40, 40), glass);
         }},
        {"a clear, then nothing", [&](Renderer& r) { r.clear(Color4B(10, 20, 30, 255)); }},
        {"a region drawn straight to SDL lands above what waits",
         [&](Renderer& r) {
             // This fill may still be waiting when the region is drawn, so it has to be put down
             // first or it would end up on top.
             r.fillRect(Rect(0, 0, 64, 48), orange);
             drawTextureRegion(r, t, Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Color4B(255, 255, 255, 255));
             r.fillRect(Rect(12, 0, 10, 48), white);
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(drawnPicture(true, c.draw), drawnPicture(false, c.draw)) << c.what;
    t->release();
    SDL_FreeSurface(image);
}

// A picture kept under a cover and put back as later frames' start must be exactly the picture drawn
// whole, offscreen (a copy of the target) and in a window (a target texture) alike, whatever is
// drawn over it: the translucent dim, an opaque panel, a clipped one; and put back again and again.
TEST(Renderer, AKeptPictureUnderACoverLooksAsTheWholeDrawing) {
    SDL_Surface* image = patternedSurface(20, 14, 5);
    Texture* t = Texture::createFromSurface(image, 1);
    const Color4B orange(246, 130, 31, 255), white(255, 255, 255, 255), dim(0, 0, 0, 128);
    // The scene under the cover, shared by the whole drawing and the kept one, so that any
    // difference comes from keeping it. It starts with a clear and so does not depend on the
    // background.
    auto below = [&](Renderer& r) {
        r.clear(Color4B(0, 0, 0, 255));
        r.fillRect(Rect(0, 0, 64, 48), orange);
        r.fillRect(Rect(2, 2, 60, 40), white);
        r.drawTexture(t, Rect(8, 6, 20, 14), Color4B(255, 255, 255, 200));
    };
    struct Case {
        const char* what;
        // Drawn over `below`. Each case starts with the dim over the whole frame, so a fault in
        // the kept picture shows through.
        std::function<void(Renderer&)> above;
    } cases[] = {
        {"the dim alone", [&](Renderer& r) { r.fillRect(Rect(0, 0, 64, 48), dim); }},
        {"the dim and an opaque card with an image",
         [&](Renderer& r) {
             r.fillRect(Rect(0, 0, 64, 48), dim);
             r.fillRect(Rect(10, 10, 30, 20), white);
             r.drawTexture(t, Rect(12, 12, 20, 14), orange);
         }},
        {"the dim and a clipped panel",
         [&](Renderer& r) {
             r.fillRect(Rect(0, 0, 64, 48), dim);
             r.pushClip(Rect(5, 5, 20, 20));
             r.fillRect(Rect(0, 0, 64, 48), Color4B(40, 90, 200, 120));
             r.popClip();
         }},
    };
    for (bool direct : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (direct ? ", offscreen" : ", in a window"));
            // The reference: both layers drawn in one go, with nothing kept.
            std::vector<uint8_t> whole = drawnPicture(direct, [&](Renderer& r) {
                below(r);
                c.above(r);
            });
            std::vector<uint8_t> kept = drawnPicture(direct, [&](Renderer& r) {
                // Each drawnPicture attaches anew, so a picture kept in an earlier case must not
                // turn up here.
                EXPECT_FALSE(r.restoreKept()) << "nothing is kept yet";
                r.beginKept();
                below(r);
                r.endKept();
                // Frames go by, each starting from the kept picture.
                for (int frame = 0; frame < 3; ++frame) {
                    r.present();
                    r.resetStats();
                    // A failing ASSERT leaves only this lambda, so drawnPicture still frees its
                    // SDL objects.
                    ASSERT_TRUE(r.restoreKept());
                    c.above(r);
                }
            });
            EXPECT_EQ(kept, whole);
        }
    }
    // A window wider than the frame: the frame drawn in a viewport between bars, which each frame
    // clears as the whole drawing does.
    auto windowPicture = [&](const std::function<void(Renderer&)>& draw) {
        SDL_Surface* window = patternedSurface(80, 48, 42);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(window);
        // The frame of 64 sits in the middle of a window of 80, which leaves a bar of 8 pixels on
        // each side.
        SDL_Rect viewport{8, 0, 64, 48};
        SDL_RenderSetViewport(sdl, &viewport);
        Renderer& r = *Renderer::getInstance();
        // No surface is passed, so this goes through SDL's renderer as in a window.
        r.attach(sdl, 64, 48, 1);
        draw(r);
        // The window's pixels are read straight from the surface below, so draws still waiting
        // must be carried out first.
        r.flush();
        // The whole window is copied, so the bars take part in the comparison too.
        std::vector<uint8_t> pixels(static_cast<uint8_t*>(window->pixels),
                                    static_cast<uint8_t*>(window->pixels) + window->h * window->pitch);
        r.detach();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(window);
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", in a window with bars");
        std::vector<uint8_t> whole = windowPicture([&](Renderer& r) {
            below(r);
            c.above(r);
        });
        for (int frames : {1, 2}) {
            std::vector<uint8_t> kept = windowPicture([&](Renderer& r) {
                r.beginKept();
                below(r);
                r.endKept();
                // The first frame goes on without a restore, so endKept has to leave the picture
                // on the target as well as keep it.
                c.above(r);
                if (frames == 1) return;
                r.present();
                // Clearing comes before the restore, as the other way round would wipe out the
                // picture just put back.
                r.clear(Color4B(0, 0, 0, 255));
                ASSERT_TRUE(r.restoreKept());
                c.above(r);
            });
            EXPECT_EQ(kept, whole) << frames << " frame(s)";
        }
    }

    Renderer& r = *Renderer::getInstance();
    SDL_Surface* target = patternedSurface(64, 48, 1);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    r.attach(sdl, 64, 48, 1, target);
    r.beginKept();
    below(r);
    r.endKept();
    // A kept picture can also be put back at once, with no present in between.
    EXPECT_TRUE(r.restoreKept());
    r.dropKept();
    EXPECT_FALSE(r.restoreKept()) << "a dropped picture is not put back";
    // A picture is kept again, though nothing is drawn into it, so that there is one for the new
    // attachment to forget.
    r.beginKept();
    r.endKept();
    // The same SDL renderer and surface at another scale, with no detach before: the call to
    // attach alone must drop the kept picture.
    r.attach(sdl, 64, 48, 2, target);
    EXPECT_FALSE(r.restoreKept()) << "a new attachment keeps nothing of the old one";
    r.detach();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    // Released after the last renderer is gone; the texture served every attachment of this test.
    t->release();
    SDL_FreeSurface(image);
}
