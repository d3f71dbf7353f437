// GeneratedTextureCache: what the generated-texture disk cache of procedural materials needs of the download cache
// and the platform. The download cache lives above this layer; the player's registration fills the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedTextureCacheHooks
{
    // The named folder inside the current download cache, created when missing; empty when it cannot be.
    std::string (*folderPath)(const std::string& name) = nullptr;
    // True when the bytes fit under the current cache's limit, after evicting least recently used folders.
    bool (*makeRoom)(uint64_t bytes) = nullptr;
    // The folder's "__info" list of paths; false with an empty list when it is missing or malformed.
    bool (*readFolderInfo)(const std::string& folder, std::vector<std::string>& outPaths) = nullptr;
    void (*writeFolderInfo)(const std::string& folder, const std::vector<std::string>& paths, int64_t time) = nullptr;
    // Moves the folder to that last-use time in the cache index.
    void (*touchFolder)(const std::string& folder, int64_t time) = nullptr;
    // Keeps the file out of device backups; failures ignored.
    void (*setNoBackup)(const char* path) = nullptr;
};

void SetGeneratedTextureCacheHooks(const GeneratedTextureCacheHooks& hooks);
GeneratedTextureCacheHooks GetGeneratedTextureCacheHooks();

// Bytes before the pixels of a cache file: the 16-byte texture result, then the pixel byte count.
constexpr uint32_t kGeneratedCacheHeaderBytes = 20;
