#include "scene/TextureCache.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Texture.h"

namespace stage {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    auto found = textures_.find(file);
    if (found != textures_.end()) return found->second;
    if (failed_.count(file)) return standInFor(file);
    FileUtils& files = *FileUtils::getInstance();
    Texture* texture = nullptr;
    if (files.isFileExist(file)) texture = Texture::createFromFile(files.fullPathForFilename(file));
    if (!texture) {
        failed_.insert(file);
        Texture* standIn = standInFor(file);
        if (standIn)
            logWarning("image \"%s\" is missing or unreadable; drawing a plain stand-in", file.c_str());
        else
            logWarning("image \"%s\" is missing or unreadable; drawing nothing in its place", file.c_str());
        return standIn;
    }
    textures_[file] = texture;  // the cache keeps the creation reference
    return texture;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so no one else holds the texture.
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::setStandIn(const std::string& file, int width, int height, Color4B color) {
    auto old = standIns_.find(file);
    // The new entry below starts with a null texture, so the old one must be released first or it
    // would leak. The next standInFor builds one with the new size and colour.
    if (old != standIns_.end() && old->second.texture) old->second.texture->release();
    standIns_[file] = StandIn{width, height, color};
}

Texture* TextureCache::standInFor(const std::string& file) {
    auto found = standIns_.find(file);
    if (found == standIns_.end()) return nullptr;
    StandIn& standIn = found->second;
    if (!standIn.texture)
        standIn.texture = Texture::createSolid(standIn.width, standIn.height, standIn.color);
    return standIn.texture;
}

void TextureCache::removeAll() {
    for (auto& [name, texture] : textures_) texture->release();
    textures_.clear();
    for (auto& [name, standIn] : standIns_)
        if (standIn.texture) standIn.texture->release();
    standIns_.clear();
    failed_.clear();
}

}  // namespace stage
