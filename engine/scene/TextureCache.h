// Shares image textures by file name; textures that no node uses any more can be dropped.
#pragma once
#include <map>
#include <set>
#include <string>

namespace stage {

class Texture;

class TextureCache {
public:
    static TextureCache& instance();
    // The texture of an asset (name or path); null, logged once per name, when it cannot be loaded.
    Texture* addImage(const std::string& file);
    // Drops every cached texture that only the cache still holds.
    void removeUnusedTextures();
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture*> textures_;
    std::set<std::string> failed_;
};

}  // namespace stage
