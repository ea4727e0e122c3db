// Where the files of system fonts are: fontconfig on the desktop, the system font folder on Android.
#pragma once
#include <string>

namespace stage::fonts {

struct FontFile {
    std::string path;
    int index = 0;  // face index inside a collection (.ttc)
    bool empty() const { return path.empty(); }
    bool operator<(const FontFile& o) const { return path != o.path ? path < o.path : index < o.index; }
    bool operator==(const FontFile& o) const { return path == o.path && index == o.index; }
};

class FontLocator {
public:
    // Where the answers are remembered between runs (fontconfig's start costs more than the rest of
    // a launch's text); empty: not remembered. The file's folder is made here if missing. Desktop
    // only: Android's lookup is cheap already.
    static void setCacheFile(const std::string& path);

    FontLocator();
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    // The face a system name stands for ("TimesNewRomanPS-BoldMT", "Arial", or any installed family);
    // empty when the platform has nothing of that name.
    FontFile find(const std::string& systemName);
    // The platform's plain sans-serif face, for names it lacks.
    FontFile defaultFace();
    // A face for Chinese; `hasCjk` tells whether the best one found really covers it.
    FontFile cjkFace(bool* hasCjk);
};

}  // namespace stage::fonts
