#include <dirent.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/Log.h"
#include "render/FontLocator.h"

namespace stage::fonts {
namespace {

std::string& cacheFile() {
    static std::string path;
    return path;
}

// "size mtime" of a file or directory (following links), or "-" when it is missing.
std::string stampOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// Whether `file` is a face FreeType opens: a remembered path with its old size and time may still
// be no font at all (copied over, or never one), and trusting it would leave every label blank.
bool opensAsFace(const FontFile& file) {
    struct stat st;
    if (stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return true;  // cannot tell; the renderer will say
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, file.path.c_str(), file.index, &face) == 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

std::string envOr(const char* name, const std::string& otherwise) {
    const char* v = getenv(name);
    return v && *v ? std::string(v) : otherwise;
}

// What fontconfig's answers depend on besides the font files themselves: its configuration (the main
// file, the fragments it includes, the user's) and its caches, which fc-cache rewrites whenever a font
// is installed or removed. Any change makes every remembered answer stale.
std::string configurationStamp() {
    std::string home = envOr("HOME", "");
    std::string config = envOr("XDG_CONFIG_HOME", home + "/.config");
    std::string cache = envOr("XDG_CACHE_HOME", home + "/.cache");
    std::string etc = envOr("FONTCONFIG_PATH", "/etc/fonts");
    std::vector<std::string> paths = {envOr("FONTCONFIG_FILE", etc + "/fonts.conf"),
                                      etc + "/conf.d",
                                      config + "/fontconfig/fonts.conf",
                                      config + "/fontconfig/conf.d",
                                      home + "/.fonts.conf",
                                      "/var/cache/fontconfig",
                                      cache + "/fontconfig"};
    for (const std::string& dir : {etc + "/conf.d", config + "/fontconfig/conf.d"}) {
        std::vector<std::string> entries;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') entries.push_back(dir + "/" + e->d_name);
            closedir(d);
        }
        std::sort(entries.begin(), entries.end());
        paths.insert(paths.end(), entries.begin(), entries.end());
    }
    std::string stamp = envOr("FONTCONFIG_FILE", "") + "|" + envOr("FONTCONFIG_PATH", "") + "|" +
                        envOr("FONTCONFIG_SYSROOT", "");
    for (const std::string& p : paths) stamp += "|" + p + " " + stampOf(p);
    return stamp;
}

// The answers of earlier runs, by question ("find Arial", "default", "cjk"). An answer stands while
// the configuration is unchanged and its font file has the size and time it had.
class AnswerCache {
public:
    struct Answer {
        FontFile file;
        bool hasCjk = false;
        std::string fileStamp;
        bool verified = false;  // opened as a face in this run (or found by fontconfig in it)
    };

    bool lookup(const std::string& question, FontFile& file, bool* hasCjk) {
        load();
        auto it = answers_.find(question);
        if (it == answers_.end()) return false;
        Answer& a = it->second;
        if (!a.file.empty() && stampOf(a.file.path) != a.fileStamp) return false;
        if (!a.file.empty() && !a.verified) {
            if (!opensAsFace(a.file)) {
                log("text: the font cache names %s, which is no font; looking it up again",
                    a.file.path.c_str());
                answers_.erase(it);
                return false;
            }
            a.verified = true;
        }
        file = a.file;
        if (hasCjk) *hasCjk = a.hasCjk;
        return true;
    }

    void remember(const std::string& question, const FontFile& file, bool hasCjk) {
        if (cacheFile().empty()) return;
        load();
        answers_[question] = Answer{file, hasCjk, file.empty() ? "" : stampOf(file.path), true};
        save();
    }

private:
    static constexpr const char* kHeader = "quorvel font answers 1";

    void load() {
        if (loaded_ || cacheFile().empty()) return;
        loaded_ = true;
        stamp_ = configurationStamp();
        // Read only when it is a regular file: a FIFO there would block the first label.
        struct stat st;
        int found = stat(cacheFile().c_str(), &st);
        if (found != 0 || !S_ISREG(st.st_mode)) {
            if (found == 0)
                log("text: the font cache %s is not a regular file; fonts are looked up afresh",
                    cacheFile().c_str());
            return;
        }
        std::ifstream in(cacheFile());
        std::string line;
        if (!in || !std::getline(in, line) || line != kHeader) return;
        if (!std::getline(in, line) || line != stamp_) return;  // the configuration changed: start afresh
        // question \t path \t index \t hasCjk \t file stamp
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::stringstream ss(line);
            for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
            if (fields.size() != 5) continue;
            Answer a;
            a.file.path = fields[1];
            a.file.index = atoi(fields[2].c_str());
            a.hasCjk = fields[3] == "1";
            a.fileStamp = fields[4];
            answers_[fields[0]] = a;
        }
    }

    void save() {
        std::string tmp = cacheFile() + ".tmp-" + std::to_string(static_cast<long>(getpid()));
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << kHeader << "\n" << stamp_ << "\n";
            for (const auto& [q, a] : answers_)
                out << q << "\t" << a.file.path << "\t" << a.file.index << "\t" << (a.hasCjk ? 1 : 0) << "\t"
                    << a.fileStamp << "\n";
            if (!out.flush()) {
                log("text: cannot write the font cache %s; fonts are looked up again next time", tmp.c_str());
                unlink(tmp.c_str());
                return;
            }
        }
        if (rename(tmp.c_str(), cacheFile().c_str()) != 0) {
            log("text: cannot write the font cache %s; fonts are looked up again next time",
                cacheFile().c_str());
            unlink(tmp.c_str());
        }
    }

    bool loaded_ = false;
    std::string stamp_;
    std::map<std::string, Answer> answers_;
};

AnswerCache& answers() {
    static AnswerCache cache;
    return cache;
}

// fontconfig starts only when a question has no remembered answer.
bool fontconfigReady() {
    static const bool ready = [] {
        bool ok = FcInit();
        if (!ok) logWarning("text: fontconfig failed to initialise; system fonts cannot be found");
        return ok;
    }();
    return ready;
}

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

// A name with a tab or line break cannot be a line of the cache file; it is never remembered.
template <typename Ask>
FontFile answer(const std::string& question, bool* hasCjk, Ask ask) {
    FontFile file;
    bool cjk = false;
    bool storable = question.find_first_of("\t\n\r") == std::string::npos;
    if (storable && answers().lookup(question, file, &cjk)) {
        if (hasCjk) *hasCjk = cjk;
        return file;
    }
    if (!fontconfigReady()) return FontFile();
    file = ask(&cjk);
    if (hasCjk) *hasCjk = cjk;
    if (storable) answers().remember(question, file, cjk);
    return file;
}

}  // namespace

void FontLocator::setCacheFile(const std::string& path) {
    cacheFile() = path;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            log("text: cannot make %s (%s); fonts are looked up afresh each run", dir.c_str(),
                strerror(errno));
            cacheFile().clear();
        }
    }
    answers() = AnswerCache();
}

FontLocator::FontLocator() = default;

FontLocator::~FontLocator() = default;

FontFile FontLocator::find(const std::string& systemName) {
    return answer("find " + systemName, nullptr, [&](bool*) {
        for (const KnownFont& k : kKnownFonts)
            if (systemName == k.name) return match(familyPattern(k.family, k.weight, k.slant));
        return match(familyPattern(systemName.c_str(), FC_WEIGHT_REGULAR, FC_SLANT_ROMAN),
                     systemName.c_str());
    });
}

FontFile FontLocator::defaultFace() {
    return answer("default", nullptr, [](bool*) {
        return match(familyPattern("sans-serif", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN));
    });
}

FontFile FontLocator::cjkFace(bool* hasCjk) {
    return answer("cjk", hasCjk, [](bool* cjk) {
        return match(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn:scalable=true")), nullptr,
                     cjk);
    });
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
// SDL loads D-Bus itself and unloads it again when it quits, after which the leak's frames name no
// library and the suppression cannot match them: opened here for good, it stays mapped to the end.
[[maybe_unused]] static void* const keepDbusMapped = dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_NODELETE);
#endif
