#include <unistd.h>

#include <initializer_list>

#include "render/FontLocator.h"

namespace stage::fonts {
namespace {

constexpr const char* kFontDir = "/system/fonts/";

// The first candidate the device has; older releases ship Droid faces where newer ones have Noto.
FontFile firstPresent(std::initializer_list<const char*> names, int index = 0) {
    for (const char* name : names) {
        std::string path = std::string(kFontDir) + name;
        if (access(path.c_str(), R_OK) == 0) return FontFile{path, index};
    }
    return FontFile();
}

}  // namespace

void FontLocator::setCacheFile(const std::string&) {}

FontLocator::FontLocator() = default;
FontLocator::~FontLocator() = default;

// Android has no Times New Roman or Arial; Noto Serif and Roboto stand in for them with close metrics.
FontFile FontLocator::find(const std::string& systemName) {
    if (systemName == "TimesNewRomanPSMT")
        return firstPresent({"NotoSerif-Regular.ttf", "DroidSerif-Regular.ttf"});
    if (systemName == "TimesNewRomanPS-BoldMT")
        return firstPresent({"NotoSerif-Bold.ttf", "DroidSerif-Bold.ttf"});
    if (systemName == "TimesNewRomanPS-ItalicMT")
        return firstPresent({"NotoSerif-Italic.ttf", "DroidSerif-Italic.ttf"});
    if (systemName == "TimesNewRomanPS-BoldItalicMT")
        return firstPresent({"NotoSerif-BoldItalic.ttf", "DroidSerif-BoldItalic.ttf"});
    if (systemName == "Arial" || systemName == "ArialMT")
        return firstPresent({"Roboto-Regular.ttf", "DroidSans.ttf"});
    if (systemName == "Arial-BoldMT") return firstPresent({"Roboto-Bold.ttf", "DroidSans-Bold.ttf"});
    return FontFile();
}

FontFile FontLocator::defaultFace() {
    return firstPresent({"Roboto-Regular.ttf", "DroidSans.ttf"});
}

FontFile FontLocator::cjkFace(bool* hasCjk) {
    // In the Noto CJK collection the simplified Chinese face is the third.
    FontFile file = firstPresent({"NotoSansCJK-Regular.ttc"}, 2);
    if (file.empty()) file = firstPresent({"DroidSansFallbackFull.ttf", "DroidSansFallback.ttf"});
    if (hasCjk) *hasCjk = !file.empty();
    return file;
}

}  // namespace stage::fonts
