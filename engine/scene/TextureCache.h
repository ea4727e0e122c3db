// Shares image textures by file name; textures that no node uses any more can be dropped.
#pragma once
#include <map>
#include <set>
#include <string>

#include "base/Types.h"

namespace stage {

class Texture;

class TextureCache {
public:
    static TextureCache* getInstance();
    // The texture of an asset (name or path); null, logged once per name, when it cannot be loaded.
    Texture* addImage(const std::string& file);
    // What to draw for `file` should it be missing: a plain rectangle (for images that are no more
    // than that), so that a damaged install still shows and reacts. Made only when first needed, then
    // kept through purges.
    void setStandIn(const std::string& file, int width, int height, Color4B color);
    // Drops every cached texture that only the cache still holds.
    void removeUnusedTextures();
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    struct StandIn {
        int width, height;
        Color4B color;
        Texture* texture = nullptr;
    };
    // The stand-in of a missing file, or null when it has none.
    Texture* standInFor(const std::string& file);

    std::map<std::string, Texture*> textures_;
    std::map<std::string, StandIn> standIns_;
    std::set<std::string> failed_;
};

}  // namespace stage
