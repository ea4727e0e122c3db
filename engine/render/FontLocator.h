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
