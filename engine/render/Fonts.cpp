/*
 * Measures characters for layout and opens the matching fonts for drawing. A font name is resolved
 * once to a file, with a default face for unknown names and a separate Chinese fallback. The file
 * is mapped into memory once, and both the FreeType face used for measuring and the SDL_ttf fonts,
 * one per pixel size, read from that mapping. Results are cached, failures mostly included, and
 * the library owns them until its destructor releases them in dependency order.
 */
#include "render/Fonts.h"

#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/Log.h"

namespace stage::fonts {
namespace {

// The pixel size at which advances are measured: 1/256 em is finer than any screen pixel.
constexpr int kReferenceSize = 256;

}  // namespace

// Control characters, line and paragraph separators, zero-width characters and the byte order
// mark. glyph() gives them no width without asking a face, whose missing-glyph box could otherwise
// add some.
bool invisible(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200B || c == 0x200C ||
           c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

// Looks first in a small table indexed by the code point's remainder, then in glyphs_, and
// measures only on a miss in both. Code points that share a slot simply replace each other there.
// The slots hold addresses of entries in glyphs_, so those entries must not move or be erased
// while the table is in use.
const GlyphTable::Glyph& GlyphTable::glyph(uint32_t c) {
    size_t slot = c % kRecentSlots;
    if (recent_[slot] && recentCodepoints_[slot] == c) return *recent_[slot];
    recentCodepoints_[slot] = c;
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return *(recent_[slot] = &it->second);
    Glyph g;
    if (invisible(c)) {
        g.advance = 0;
    } else if (!primary_) {
        // With no face to ask, widths are estimated in ems: half for characters before the CJK
        // blocks, a full one from there on. At 20 px that is 10 or 20 px.
        g.advance = c < 0x2E80 ? 0.5f : 1.0f;
    } else {
        FT_UInt index = FT_Get_Char_Index(primary_, c);
        // Index 0 means the face lacks the character. If the fallback lacks it too, index stays 0
        // and the primary's missing-glyph shape is measured.
        if (index == 0 && fallback_) {
            if (FT_UInt other = FT_Get_Char_Index(fallback_, c)) {
                g.face = Face::Fallback;
                index = other;
            }
        }
        FT_Fixed advance = 0;  // 16.16 pixels
        if (FT_Get_Advance(g.face == Face::Fallback ? fallback_ : primary_, index, FT_LOAD_NO_HINTING,
                           &advance))
            advance = 0;
        // To 26.6 as a glyph's metrics hold it, then to the pixel as light hinting rounds it.
        long rounded = (((advance + 512) >> 10) + 32) & ~63L;
        // Whole pixels at the reference size become ems, so one entry serves every text size. An
        // advance of 128.4 px is 8218 in 26.6, rounds to 8192, which is 128 px, and gives 0.5.
        g.advance = static_cast<float>(rounded >> 6) / kReferenceSize;
    }
    return *(recent_[slot] = &glyphs_.emplace(c, g).first->second);
}

FontLibrary::FontLibrary() {
    if (!TTF_WasInit() && TTF_Init() != 0) logWarning("text: TTF_Init failed: %s", TTF_GetError());
    // When this is false, open() yields null fonts, but measuring still works because it uses its
    // own FreeType instance.
    ttfReady_ = TTF_WasInit() > 0;
}

// Users go before what they use: glyph tables before the faces they point to, faces before their
// FreeType instance, and both kinds of font before the mapped bytes they read. SDL_ttf is shut
// down after its fonts are closed.
FontLibrary::~FontLibrary() {
    tables_.clear();
    for (auto& [key, face] : measuring_) {
        if (face) FT_Done_Face(face);
    }
    if (freetype_) FT_Done_FreeType(freetype_);
    for (auto& [key, font] : open_) {
        if (font) TTF_CloseFont(font);
    }
    for (auto& [path, mapped] : mapped_) {
        if (mapped.data) munmap(mapped.data, mapped.size);
    }
    if (ttfReady_) TTF_Quit();
}

// Names that resolve to the same file get separate tables but share the underlying faces. Tables
// are held by pointer, so a returned reference survives later additions.
GlyphTable& FontLibrary::glyphs(const std::string& systemName) {
    auto it = tables_.find(systemName);
    if (it != tables_.end()) return *it->second;
    auto table = std::make_unique<GlyphTable>(measuring(systemName, Face::Primary),
                                              measuring(systemName, Face::Fallback));
    return *tables_.emplace(systemName, std::move(table)).first->second;
}

FT_Face FontLibrary::measuring(const std::string& systemName, Face which) {
    const FontFile& file = fileOf(systemName, which);
    if (file.empty()) return nullptr;
    // The index is part of the key because one collection file holds several faces.
    auto key = std::make_pair(file.path, static_cast<long>(file.index));
    auto it = measuring_.find(key);
    if (it != measuring_.end()) return it->second;
    FT_Face face = nullptr;
    if (!freetype_ && FT_Init_FreeType(&freetype_) != 0) freetype_ = nullptr;
    const Mapped& m = mapped(file.path);
    if (freetype_ && m.data &&
        FT_New_Memory_Face(freetype_, static_cast<const FT_Byte*>(m.data), static_cast<FT_Long>(m.size),
                           file.index, &face) == 0) {
        // The Unicode map SDL_ttf picks for drawing, so that both agree on which face has a character.
        FT_CharMap chosen = nullptr;
        // The full Unicode map is tried first, wherever it stands in the list, because the 16-bit
        // maps accepted by the second loop cannot reach characters above U+FFFF.
        for (int i = 0; i < face->num_charmaps && !chosen; ++i)
            if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 10)
                chosen = face->charmaps[i];
        for (int i = 0; i < face->num_charmaps && !chosen; ++i) {
            FT_CharMap map = face->charmaps[i];
            if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
                (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0)
                chosen = map;
        }
        if (chosen) FT_Set_Charmap(face, chosen);
        // The size is in 1/64 units, and zero resolution means 72 dpi, so one point is one pixel
        // and the em is 256 px high. The zero width copies the height.
        if (FT_IS_SCALABLE(face)) FT_Set_Char_Size(face, 0, kReferenceSize * 64, 0, 0);
    } else {
        face = nullptr;
        logWarning("text: cannot open %s for measuring", file.path.c_str());
    }
    // A null face is stored too, so a broken file is tried and reported once.
    measuring_.emplace(key, face);
    return face;
}

TTF_Font* FontLibrary::font(const std::string& systemName, Face face, int pixelSize) {
    const FontFile& file = fileOf(systemName, face);
    return file.empty() ? nullptr : open(file, pixelSize);
}

// Only the primary face counts, so fallback characters do not change the line height. Without a
// font, 16 px text gets a line skip of ceil(19.2) = 20 and an ascent of 16.
LineMetrics FontLibrary::metrics(const std::string& systemName, int pixelSize) {
    LineMetrics m;
    if (TTF_Font* primary = font(systemName, Face::Primary, pixelSize)) {
        m.lineSkip = TTF_FontLineSkip(primary);
        m.ascent = TTF_FontAscent(primary);
    } else {
        m.lineSkip = static_cast<int>(std::ceil(pixelSize * 1.2f));
        m.ascent = pixelSize;
    }
    return m;
}

const FontFile& FontLibrary::fileOf(const std::string& systemName, Face face) {
    // Static because the function returns a reference, which must outlive the call.
    static const FontFile none;
    const FontFile& primary = fileFor(systemName);
    if (face == Face::Primary) return primary;
    const FontFile& fallback = fallbackFile();
    // A CJK face asked for by name is its own fallback.
    return fallback == primary ? none : fallback;
}

const FontFile& FontLibrary::fileFor(const std::string& systemName) {
    auto it = resolved_.find(systemName);
    if (it != resolved_.end()) return it->second;
    FontFile file = systemName.empty() ? FontFile() : locator_.find(systemName);
    if (file.path.empty()) {
        file = locator_.defaultFace();
        if (file.path.empty()) {
            logWarning("text: no font found for \"%s\"; text will not be drawn", systemName.c_str());
        } else {
            log("text: font \"%s\" is not installed; using %s", systemName.c_str(), file.path.c_str());
        }
    }
    // Stored under the requested name even when the default face or nothing was found, so the
    // search and its message are not repeated.
    return resolved_[systemName] = file;
}

const FontFile& FontLibrary::fallbackFile() {
    // A separate flag is needed because an empty file is also a valid answer.
    if (fallbackResolved_) return fallback_;
    fallbackResolved_ = true;
    bool hasCjk = false;
    fallback_ = locator_.cjkFace(&hasCjk);
    if (!hasCjk) {
        logWarning("text: no Chinese font found (%s); Chinese text will show as boxes",
                   fallback_.path.empty() ? "none" : fallback_.path.c_str());
    }
    return fallback_;
}

const FontLibrary::Mapped& FontLibrary::mapped(const std::string& path) {
    auto it = mapped_.find(path);
    if (it != mapped_.end()) return it->second;
    Mapped m;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // An empty file is skipped because a mapping of length zero fails.
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
        void* data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            m.data = data;
            m.size = static_cast<size_t>(st.st_size);
        }
    }
    if (!m.data) logWarning("text: cannot map font file %s (%s)", path.c_str(), strerror(errno));
    // The mapping stays valid after the descriptor is closed. Closing comes after the warning
    // because it may change errno.
    if (fd >= 0) close(fd);
    return mapped_.emplace(path, m).first->second;
}

TTF_Font* FontLibrary::open(const FontFile& file, int pixelSize) {
    auto it = open_.find(std::pair<const FontFile&, int>(file, pixelSize));
    if (it != open_.end()) return it->second;
    TTF_Font* font = nullptr;
    if (ttfReady_) {
        // The file is mapped, not read: the system pages in only what FreeType touches, so a 17 MB
        // CJK face costs neither a whole read at start-up nor its size in memory, and every size
        // shares the one mapping.
        const Mapped& m = mapped(file.path);
        SDL_RWops* stream = m.data ? SDL_RWFromConstMem(m.data, static_cast<int>(m.size)) : nullptr;
        // The 1 hands the stream to SDL_ttf, which closes it with the font or on failure. The
        // mapped bytes stay with mapped_.
        if (stream) font = TTF_OpenFontIndexRW(stream, 1, pixelSize, file.index);
        if (font) {
            // Unhinted advances and subpixel placement keep rasterised runs at their measured widths.
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT_SUBPIXEL);
        } else {
            logWarning("text: cannot open %s at %d px: %s", file.path.c_str(), pixelSize, TTF_GetError());
        }
    }
    // A null font is remembered as well, so a file and size that failed are not retried for each
    // text drawn.
    open_.emplace(std::make_pair(file, pixelSize), font);
    return font;
}

}  // namespace stage::fonts
