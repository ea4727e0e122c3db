#include "render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/Log.h"
#include "render/Fonts.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/Utf8.h"

namespace stage {
namespace {

// A tab is drawn as this many spaces.
constexpr int kTabSpaces = 4;
// Beyond this a rasterised glyph is larger than any screen; sizes are clamped to it.
constexpr int kMaxPixelSize = 2048;
// The longest shipped text is about 1.3 KB; a label holds at most this much. Text past it comes only
// from damaged content, and laying it all out would cost seconds and gigabytes for nothing readable.
constexpr size_t kMaxTextBytes = 16 * 1024;
// The largest text canvas, in pixels each way, when the renderer states no texture limit of its own.
constexpr int kDefaultMaxCanvas = 16384;

// Where a cut at `limit` bytes keeps every UTF-8 sequence whole.
size_t cutPoint(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// The text as it is laid out: valid UTF-8, at most kMaxTextBytes, with one log line when cut.
std::string cappedText(const std::string& utf8) {
    std::string text = utf8Sanitize(utf8.size() > kMaxTextBytes ? utf8.substr(0, kMaxTextBytes + 4) : utf8);
    size_t cut = cutPoint(text, kMaxTextBytes);
    if (cut < text.size() || utf8.size() > kMaxTextBytes + 4) {
        text.resize(cut);
        std::string head = text.substr(0, cutPoint(text, 40));
        for (char& c : head)
            if (c == '\n' || c == '\r') c = ' ';
        logWarning("text: a label's text of %zu bytes is cut to its first %zu bytes (\"%s...\")", utf8.size(),
                   cut, head.c_str());
    }
    return text;
}

// The largest texture the attached renderer takes, each way.
int maxCanvasSide() {
    Renderer& renderer = *Renderer::getInstance();
    SDL_RendererInfo info;
    if (renderer.attached() && SDL_GetRendererInfo(renderer.sdl(), &info) == 0) {
        int side = std::min(info.max_texture_width > 0 ? info.max_texture_width : kDefaultMaxCanvas,
                            info.max_texture_height > 0 ? info.max_texture_height : kDefaultMaxCanvas);
        if (side > 0) return side;
    }
    return kDefaultMaxCanvas;
}

// A canvas side in whole pixels, from a size in points that may be anything a layout produced.
int canvasSide(float points, float pixelsPerPoint) {
    double pixels = std::ceil(static_cast<double>(points) * pixelsPerPoint - 0.01);
    if (!std::isfinite(pixels) || pixels <= 0) return 0;
    return pixels > INT32_MAX ? INT32_MAX : static_cast<int>(pixels);
}

// A laid-out text's characters, one array per field: a label's text is capped far below 4 GiB, so
// byte offsets fit 32 bits, and a few flat arrays cost a fraction of one array of structs. The
// engine keeps one set and refills it for every layout, so a page of labels allocates none.
struct Chars {
    std::vector<uint32_t> codepoints;
    std::vector<uint32_t> starts;    // where each character's bytes start, and the text's size last
    std::vector<char> breaks;        // libunibreak's verdict after each character
    std::vector<utf32_t> breakable;  // the codepoints as libunibreak takes them
    std::vector<float> offsets;      // the width of the text before each character, and in all last
    size_t size() const { return codepoints.size(); }
};

int pixelSizeFor(float points) {
    return std::clamp(static_cast<int>(std::lround(points)), 1, kMaxPixelSize);
}

bool validSize(float size) {
    return std::isfinite(size) && size > 0;
}

std::string expandTabs(std::string text) {
    if (text.find('\t') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\t') {
            out.append(kTabSpaces, ' ');
        } else {
            out += c;
        }
    }
    return out;
}

void decode(const std::string& text, Chars& chars) {
    chars.codepoints.clear();
    chars.starts.clear();
    chars.breakable.clear();
    chars.codepoints.reserve(text.size());
    chars.starts.reserve(text.size() + 1);
    chars.breakable.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        chars.starts.push_back(static_cast<uint32_t>(pos));
        uint32_t c;
        utf8::next(text, pos, c);
        chars.codepoints.push_back(c);
        // libunibreak takes U+FFFF for the end of the text and asserts when more follows; the
        // noncharacter breaks like the replacement character it is drawn as.
        chars.breakable.push_back(c == 0xFFFF ? utf8::kReplacement : c);
    }
    chars.starts.push_back(static_cast<uint32_t>(text.size()));
    // The breaks come from the codepoints decoded here, so they follow the same characters the
    // layout counts whatever the bytes are.
    chars.breaks.resize(chars.breakable.size());
    set_linebreaks_utf32(chars.breakable.data(), chars.breakable.size(), nullptr, chars.breaks.data());
}

std::vector<uint32_t> decodeLine(const std::string& line) {
    std::vector<uint32_t> codepoints;
    codepoints.reserve(line.size());
    uint32_t c;
    for (size_t pos = 0; pos < line.size();) {
        utf8::next(line, pos, c);
        codepoints.push_back(c);
    }
    return codepoints;
}

bool drawn(uint32_t c) {
    return c != ' ' && !fonts::invisible(c);
}

bool isLineBreakChar(uint32_t c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Greedy line filling over the break opportunities of one text.
class LineBreaker {
public:
    LineBreaker(const std::string& text, Chars& chars, fonts::GlyphTable& glyphs, float size, float wrap,
                TextLayout& out)
        : text_(text), chars_(chars), offsets_(chars.offsets), wrap_(wrap), out_(out) {
        offsets_.clear();
        offsets_.reserve(chars.size() + 1);
        offsets_.push_back(0);
        for (uint32_t c : chars.codepoints)
            offsets_.push_back(offsets_.back() + glyphs.glyph(c).advance * size);
    }

    void run() {
        const std::vector<uint32_t>& codepoints = chars_.codepoints;
        size_t n = chars_.size();
        for (size_t i = 0; i < n; ++i) {
            uint32_t c = codepoints[i];
            char breakAfter = chars_.breaks[i];
            if (wrap_ > 0 && c != ' ') fit(i);
            if (breakAfter == LINEBREAK_ALLOWBREAK) lastBreak_ = i + 1;
            // libunibreak also reports a mandatory break after the last character of any text.
            if (breakAfter == LINEBREAK_MUSTBREAK && (i + 1 < n || isLineBreakChar(c))) emit(i + 1, false);
        }
        if (start_ < n || (n > 0 && isLineBreakChar(codepoints[n - 1]))) emit(n, false);
    }

private:
    // Makes room for character `i` on the current line, wrapping before it as often as needed.
    void fit(size_t i) {
        while (i > start_ && width(start_, i + 1) > wrap_ + 0.001f) {
            if (lastBreak_ > start_ && lastBreak_ <= i) {
                emit(lastBreak_, true);
            } else {
                emit(i, true);  // no opportunity inside the word: split it between characters
            }
        }
    }

    float width(size_t from, size_t to) const { return offsets_[to] - offsets_[from]; }

    void emit(size_t end, bool wrapped) {
        const std::vector<uint32_t>& codepoints = chars_.codepoints;
        size_t last = end;
        if (wrapped) {
            while (last > start_ && codepoints[last - 1] == ' ') --last;
        }
        // The visible characters in runs: each run's bytes lie side by side in the text.
        std::string line;
        line.reserve(chars_.starts[last] - chars_.starts[start_]);
        for (size_t k = start_; k < last;) {
            if (fonts::invisible(codepoints[k])) {
                ++k;
                continue;
            }
            size_t first = k;
            while (k < last && !fonts::invisible(codepoints[k])) ++k;
            line.append(text_, chars_.starts[first], chars_.starts[k] - chars_.starts[first]);
        }
        out_.lines.push_back(std::move(line));
        out_.lineWidths.push_back(width(start_, last));
        start_ = end;
        lastBreak_ = 0;
    }

    const std::string& text_;
    const Chars& chars_;
    std::vector<float>& offsets_;
    float wrap_;
    TextLayout& out_;
    size_t start_ = 0, lastBreak_ = 0;
};

// Draws a white glyph run into a white canvas by keeping the larger coverage, so that neighbouring
// runs and their overhangs never darken or erase each other.
void stamp(SDL_Surface* canvas, SDL_Surface* run, int x, int y) {
    SDL_Surface* source = run;
    if (run->format->BytesPerPixel != 4 || run->format->Amask == 0) {
        source = SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_RGBA32, 0);
        if (!source) {
            log("text: converting a glyph run failed: %s", SDL_GetError());
            return;
        }
    }
    const uint32_t mask = source->format->Amask;
    const int shift = source->format->Ashift;
    // Neither surface is RLE-encoded, so their pixels are addressable without locking.
    if (x >= canvas->w || y >= canvas->h) {
        if (source != run) SDL_FreeSurface(source);
        return;
    }
    int x0 = std::max(0, -x), y0 = std::max(0, -y);
    int x1 = std::min(source->w, canvas->w - x), y1 = std::min(source->h, canvas->h - y);
    // Offsets in size_t: a row times the pitch passes INT_MAX long before a canvas is refused.
    for (int row = y0; row < y1; ++row) {
        auto* src =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(source->pixels) +
                                              static_cast<size_t>(row) * static_cast<size_t>(source->pitch));
        auto* dst = static_cast<uint8_t*>(canvas->pixels) +
                    static_cast<size_t>(row + y) * static_cast<size_t>(canvas->pitch);
        for (int col = x0; col < x1; ++col) {
            uint8_t coverage = static_cast<uint8_t>((src[col] & mask) >> shift);
            uint8_t& alpha = dst[static_cast<size_t>(col + x) * 4 + 3];
            alpha = std::max(alpha, coverage);
        }
    }
    if (source != run) SDL_FreeSurface(source);
}

}  // namespace

struct TextEngine::Impl {
    fonts::FontLibrary fonts;
    Chars chars;
};

TextEngine* TextEngine::getInstance() {
    static TextEngine engine;
    return &engine;
}

TextEngine::TextEngine() : impl_(new Impl) {
    init_linebreak();
}

TextEngine::~TextEngine() {
    delete impl_;
}

TextLayout TextEngine::layout(const std::string& utf8, const TextStyle& style) {
    TextLayout out;
    if (!validSize(style.size)) {
        log("text: font size %g is not usable; the text is not laid out", style.size);
        return out;
    }
    fonts::FontLibrary& fonts = impl_->fonts;
    out.lineHeight = static_cast<float>(fonts.metrics(style.font, pixelSizeFor(style.size)).lineSkip);
    if (utf8.empty()) return out;
    std::string text = expandTabs(cappedText(utf8));
    Chars& chars = impl_->chars;
    decode(text, chars);
    float wrap = std::isfinite(style.wrapWidth) ? std::max(0.0f, style.wrapWidth) : 0;
    LineBreaker(text, chars, fonts.glyphs(style.font), style.size, wrap, out).run();
    float widest =
        out.lineWidths.empty() ? 0 : *std::max_element(out.lineWidths.begin(), out.lineWidths.end());
    out.size = Size(wrap > 0 ? wrap : widest, out.lineHeight * out.lines.size());
    return out;
}

Texture* TextEngine::render(const TextLayout& layout, const TextStyle& style, float pixelsPerPoint) {
    if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) {
        log("text: cannot render at %g pixels per point", pixelsPerPoint);
        return nullptr;
    }
    if (!validSize(style.size)) return nullptr;
    int width = canvasSide(layout.size.width, pixelsPerPoint);
    int height = canvasSide(layout.size.height, pixelsPerPoint);
    if (width <= 0 || height <= 0) return nullptr;
    // Beyond the renderer's largest texture the upload would fail and the label show nothing; the
    // part that fits is drawn instead, from the top left, as a scroll view would show it.
    int side = maxCanvasSide();
    if (width > side || height > side) {
        logWarning("text: a %dx%d text canvas is cut to %dx%d, the largest texture the renderer takes", width,
                   height, std::min(width, side), std::min(height, side));
        width = std::min(width, side);
        height = std::min(height, side);
    }
    fonts::FontLibrary& fonts = impl_->fonts;
    fonts::GlyphTable& glyphs = fonts.glyphs(style.font);
    int pixelSize = pixelSizeFor(style.size * pixelsPerPoint);
    int ascent = fonts.metrics(style.font, pixelSize).ascent;

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) {
        log("text: cannot make a %dx%d text surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // Transparent white, so that filtering at glyph edges never blends in a dark colour.
    if (SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0)) != 0) {
        log("text: cannot clear the text surface: %s", SDL_GetError());
        SDL_FreeSurface(canvas);
        return nullptr;
    }
    const SDL_Color white{255, 255, 255, 255};
    float align = style.align == TextAlign::Center ? 0.5f : style.align == TextAlign::Right ? 1.0f : 0.0f;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        float lineWidth = i < layout.lineWidths.size() ? layout.lineWidths[i] : 0;
        float x = (layout.size.width - lineWidth) * align;
        double top = static_cast<double>(i) * layout.lineHeight * pixelsPerPoint;
        if (top >= height) break;  // lines below the cut canvas
        int baseline = static_cast<int>(std::lround(top)) + ascent;
        std::vector<uint32_t> codepoints = decodeLine(layout.lines[i]);
        // Runs of one face between spaces, each placed where the layout measured it.
        for (size_t k = 0; k < codepoints.size();) {
            const fonts::GlyphTable::Glyph& head = glyphs.glyph(codepoints[k]);
            if (!drawn(codepoints[k])) {
                x += head.advance * style.size;
                ++k;
                continue;
            }
            float runX = x;
            // The rest of a line past a cut canvas is not drawn, nor rasterised.
            if (static_cast<double>(runX) * pixelsPerPoint >= width) break;
            std::string run;
            for (; k < codepoints.size() && drawn(codepoints[k]); ++k) {
                const fonts::GlyphTable::Glyph& g = glyphs.glyph(codepoints[k]);
                if (g.face != head.face) break;
                utf8::append(run, codepoints[k]);
                x += g.advance * style.size;
                if (static_cast<double>(x) * pixelsPerPoint >= width) {
                    ++k;
                    break;
                }
            }
            TTF_Font* font = fonts.font(style.font, head.face, pixelSize);
            if (!font) continue;
            SDL_Surface* ink = TTF_RenderUTF8_Blended(font, run.c_str(), white);
            if (!ink) {
                log("text: rendering \"%s\" failed: %s", run.c_str(), TTF_GetError());
                continue;
            }
            stamp(canvas, ink, static_cast<int>(std::lround(runX * pixelsPerPoint)),
                  baseline - TTF_FontAscent(font));
            SDL_FreeSurface(ink);
        }
    }
    Texture* texture = Texture::createFromSurface(canvas, pixelsPerPoint);
    SDL_FreeSurface(canvas);
    return texture;
}

std::string TextEngine::fontFileFor(const std::string& systemName) {
    return impl_->fonts.fileFor(systemName).path;
}

std::string TextEngine::fallbackFontFile() {
    return impl_->fonts.fallbackFile().path;
}

}  // namespace stage
