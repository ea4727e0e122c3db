#include <unistd.h>

#include "render/FontLocator.h"

namespace stage::fonts {
namespace {

// The browser has no font lookup: the web build packages a fixed list of faces here, the ones
// fontconfig picks for the same names on the desktop (the CJK face cut down to the characters the
// app and its papers use).
constexpr const char* kFontDir = "/assets/fonts/";

struct BundledFace {
    const char* name;
    const char* file;
};
constexpr BundledFace kFaces[] = {
    {"TimesNewRomanPSMT", "LiberationSerif-Regular.ttf"},
    {"TimesNewRomanPS-BoldMT", "LiberationSerif-Bold.ttf"},
    {"TimesNewRomanPS-ItalicMT", "LiberationSerif-Italic.ttf"},
    {"TimesNewRomanPS-BoldItalicMT", "LiberationSerif-BoldItalic.ttf"},
    {"Arial", "LiberationSans-Regular.ttf"},
    {"ArialMT", "LiberationSans-Regular.ttf"},
    {"Arial-BoldMT", "LiberationSans-Bold.ttf"},
};
constexpr const char* kDefaultFace = "LiberationSans-Regular.ttf";
constexpr const char* kCjkFace = "wqy-zenhei-subset.ttf";

FontFile present(const char* file) {
    std::string path = std::string(kFontDir) + file;
    return access(path.c_str(), R_OK) == 0 ? FontFile{path, 0} : FontFile();
}

}  // namespace

void FontLocator::setCacheFile(const std::string&) {}

FontLocator::FontLocator() = default;
FontLocator::~FontLocator() = default;

FontFile FontLocator::find(const std::string& systemName) {
    for (const BundledFace& face : kFaces)
        if (systemName == face.name) return present(face.file);
    return FontFile();
}

FontFile FontLocator::defaultFace() {
    return present(kDefaultFace);
}

FontFile FontLocator::cjkFace(bool* hasCjk) {
    FontFile file = present(kCjkFace);
    if (hasCjk) *hasCjk = !file.empty();
    return file;
}

}  // namespace stage::fonts
