// The faces behind text: system font names resolved by the platform's font locator, SDL_ttf fonts opened once
// per file and pixel size, and per-glyph advances cached so that layout never re-asks FreeType.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "render/FontLocator.h"

typedef struct _TTF_Font TTF_Font;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;

namespace stage::fonts {

// Control characters, line and paragraph separators and zero-width marks: no advance, not drawn.
bool invisible(uint32_t codepoint);

enum class Face : uint8_t { Primary, Fallback };

// Which face draws each character of a style, and how far it advances, in ems. Advances come from
// faces opened at a large reference size, so a width is the same fraction of the font size at
// every size and rasterising at any density lands glyphs where the layout put them.
class GlyphTable {
public:
    struct Glyph {
        float advance = 0;  // ems
        Face face = Face::Primary;
    };
    // FreeType faces at the reference size, unhinted: light hinting (what the drawn sizes use) only
    // rounds an advance to the pixel, so the advance is read from the face's metrics table and
    // rounded, without loading an outline or running the autohinter, whose first glyph walks every
    // character of the face.
    GlyphTable(FT_Face primary, FT_Face fallback) : primary_(primary), fallback_(fallback) {}
    const Glyph& glyph(uint32_t codepoint);

private:
    FT_Face primary_;
    FT_Face fallback_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    // The last glyph seen in each of a few slots, in front of the map: a layout asks once for every
    // character of its text, and a text repeats few characters many times. The map's elements
    // never move, so the pointers stay good.
    static constexpr size_t kRecentSlots = 256;
    std::array<uint32_t, kRecentSlots> recentCodepoints_{};
    std::array<const Glyph*, kRecentSlots> recent_{};
};

struct LineMetrics {
    int lineSkip = 0;
    int ascent = 0;
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    GlyphTable& glyphs(const std::string& systemName);
    // The face at a pixel size; null (logged once) when it cannot be opened.
    TTF_Font* font(const std::string& systemName, Face face, int pixelSize);
    // The primary face's line metrics: the CJK face declares a much taller line (about 1.37 em
    // against 1.15) although its glyphs fit the primary's, and English text keeps its spacing.
    // Without any font they are estimated from the size.
    LineMetrics metrics(const std::string& systemName, int pixelSize);

    // Both stay valid as long as the library: a label's layout asks for them every time, and a copy
    // of each path was the dearer part of the asking.
    const FontFile& fileFor(const std::string& systemName);
    const FontFile& fallbackFile();

private:
    const FontFile& fileOf(const std::string& systemName, Face face);
    TTF_Font* open(const FontFile& file, int pixelSize);
    // The face for measuring (null, logged, when it cannot be opened).
    FT_Face measuring(const std::string& systemName, Face face);
    struct Mapped {
        void* data = nullptr;
        size_t size = 0;
    };
    // The font file mapped read-only (data null, logged once, when it cannot be).
    const Mapped& mapped(const std::string& path);

    FontLocator locator_;
    bool ttfReady_ = false;
    std::map<std::string, Mapped> mapped_;
    std::map<std::string, FontFile> resolved_;
    bool fallbackResolved_ = false;
    FontFile fallback_;
    // Found by a file and a size without copying the file's path.
    struct OpenKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.second != b.second) return a.second < b.second;
            return a.first < b.first;
        }
    };
    std::map<std::pair<FontFile, int>, TTF_Font*, OpenKeyLess> open_;
    FT_Library freetype_ = nullptr;
    std::map<std::pair<std::string, long>, FT_Face> measuring_;
    std::map<std::string, std::unique_ptr<GlyphTable>> tables_;
};

}  // namespace stage::fonts
