// sp2dSpriteCollection: the stored source settings an authored sprite collection is made from ahead of time: atlas
// limits, one source per sprite, platform links, and the one-time upgrade of older stored versions.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct sp2dNamedLink;
struct sp2dSpriteSource;

struct sp2dSpriteCollection : TavixEngine::MonoBehaviour {
    static constexpr int32_t kCurrentSourceVersion = 3;

    sp2dSpriteCollection();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteCollection, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<TavixEngine::Object*>* legacyTextures = nullptr; // before version 3: one texture per source
    ravlex::List<sp2dNamedLink*>* platformLinks = nullptr;           // an empty list when new
    int32_t maxAtlasWidth = 1024;
    int32_t atlasFormat = 0;
    int32_t maxAtlasHeight = 1024;
    bool forceSquareAtlas = false;
    int32_t maxFontAtlasSize = 1024;
    ravlex::ArrayOf<sp2dSpriteSource*>* spriteSources = nullptr;
    int32_t targetHeight = 640;
    float targetOrthoSize = 10.0f;
    float globalScale = 1.0f;
    bool pixelPerfectPoints = false; // read by the upgrade from version 0
    int32_t pointSampling = 1;       // the upgrade from version 0 derives it from the flag above
    int32_t padAmount = 1;
    bool pointSamplingUpgraded = false; // set by the upgrade from version 0
    int32_t mipmapMode = 1;
    float mipmapBias = 0.1f;
    int32_t assetPlatformIndex = -1;
    bool premultiplyOnImport = true;
    float physicsDepth = 1.0f;
    int32_t sourceVersion = 0;
    ravlex::String* assetName = nullptr; // empty when new

    ravlex::ArrayOf<TavixEngine::Object*>* get_LegacyTextures() { return legacyTextures; }
    void set_LegacyTextures(ravlex::ArrayOf<TavixEngine::Object*>* value) { legacyTextures = value; }
    bool HasSeveralPlatforms();
    // Brings a stored collection of an older version to the current one; an operation for the tools, which no
    // engine message calls.
    void UpgradeSource();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSpriteCollection)
