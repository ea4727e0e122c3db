#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "base/Log.h"
#include "render/FontLocator.h"

namespace stage::fonts {
namespace {

// The names the app asks for, as the PostScript names of the faces it was designed with.
struct KnownFont {
    const char* name;
    const char* family;
    int weight;
    int slant;
};
constexpr KnownFont kKnownFonts[] = {
    {"TimesNewRomanPSMT", "Times New Roman", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
    {"TimesNewRomanPS-BoldMT", "Times New Roman", FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
    {"TimesNewRomanPS-ItalicMT", "Times New Roman", FC_WEIGHT_REGULAR, FC_SLANT_ITALIC},
    {"TimesNewRomanPS-BoldItalicMT", "Times New Roman", FC_WEIGHT_BOLD, FC_SLANT_ITALIC},
    {"Arial", "Arial", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
    {"ArialMT", "Arial", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
    {"Arial-BoldMT", "Arial", FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
    {"Arial-ItalicMT", "Arial", FC_WEIGHT_REGULAR, FC_SLANT_ITALIC},
    {"Arial-BoldItalicMT", "Arial", FC_WEIGHT_BOLD, FC_SLANT_ITALIC},
};

// Runs fontconfig's substitution and match on `pattern` (which it destroys). `family`, if given,
// must be one of the matched face's family names, else nothing is returned.
FontFile match(FcPattern* pattern, const char* family = nullptr, bool* hasCjk = nullptr) {
    FontFile file;
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return file;
    bool familyOk = family == nullptr;
    FcChar8* name;
    for (int i = 0; !familyOk && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        familyOk = strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
    }
    FcChar8* path;
    if (familyOk && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) {
        file.path = reinterpret_cast<const char*>(path);
        int index;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
        FcCharSet* chars;
        if (hasCjk) {
            *hasCjk = FcPatternGetCharSet(found, FC_CHARSET, 0, &chars) == FcResultMatch &&
                      FcCharSetHasChar(chars, 0x542C);  // 听
        }
    }
    FcPatternDestroy(found);
    return file;
}

FcPattern* familyPattern(const char* family, int weight, int slant) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

}  // namespace

FontLocator::FontLocator() {
    if (!FcInit()) logWarning("text: fontconfig failed to initialise; system fonts cannot be found");
}

FontLocator::~FontLocator() = default;

FontFile FontLocator::find(const std::string& systemName) {
    for (const KnownFont& k : kKnownFonts)
        if (systemName == k.name) return match(familyPattern(k.family, k.weight, k.slant));
    return match(familyPattern(systemName.c_str(), FC_WEIGHT_REGULAR, FC_SLANT_ROMAN), systemName.c_str());
}

FontFile FontLocator::defaultFace() {
    return match(familyPattern("sans-serif", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN));
}

FontFile FontLocator::cjkFace(bool* hasCjk) {
    return match(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn:scalable=true")), nullptr, hasCjk);
}

}  // namespace stage::fonts

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a block from parsing its configuration files that nothing points to any more,
// and D-Bus one from SDL's video start on a machine without a display; sanitizer builds would
// otherwise fail every program that lays out text, and the no-display exit. Used suppressions are
// not listed, so the terminal of a sanitizer run shows what a plain run shows.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
