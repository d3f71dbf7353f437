// sp2dSpriteCollection: an authored collection's stored source settings.
#include "game/sprites/sp2dSpriteCollection.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dSourceLinks.h"
#include "game/sprites/sp2dSpriteSource.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Holds the stored source settings of an authored collection and brings older stored versions up
// to date. The constructor creates only the list and the name, and the field defaults in the
// header cover the rest. UpgradeSource takes sourceVersion as its starting point, rewrites fields
// in place and finishes at kCurrentSourceVersion, so a repeated call changes nothing.
sp2dSpriteCollection::sp2dSpriteCollection()
{
    platformLinks = ravlex::New<ravlex::List<sp2dNamedLink*>>();
    assetName = ravlex::StringEmpty();
}

bool sp2dSpriteCollection::HasSeveralPlatforms()
{
    return ravlex::NullCheck(platformLinks)->Count() > 1;
}

void sp2dSpriteCollection::UpgradeSource()
{
    if (sourceVersion == kCurrentSourceVersion)
        return;
    TavixEngine::Debug::LogInfo(ravlex::StringConcat({ravlex::StringNew(names::SourceUpgradeLogPrefix), get_name(),
                                                      ravlex::StringNew(names::SourceUpgradeLogInfix),
                                                      ravlex::Int32ToString(sourceVersion)}));
    // A true flag gives 0 and a false one gives 1. Control then falls through, so a version 0
    // collection also goes through the texture move below.
    if (sourceVersion == 0)
    {
        pointSampling = pixelPerfectPoints ? 0 : 1;
        pointSamplingUpgraded = true;
    }
    // Version 3 has already returned, so only a higher number gets here, and it is set to 3 with
    // no other change.
    if (sourceVersion > 2)
    {
        sourceVersion = kCurrentSourceVersion;
        return;
    }
    // Textures and sources are paired by index, hence the demand for equal lengths. The old array
    // is dropped only after its entries have been copied.
    if (legacyTextures != nullptr && spriteSources != nullptr && legacyTextures->Length() == spriteSources->Length())
    {
        for (int32_t i = 0; i < spriteSources->Length(); ++i)
            ravlex::NullCheck(spriteSources->Elements()[i])->sourceTexture = legacyTextures->Elements()[i];
        legacyTextures = nullptr;
    }
    sourceVersion = kCurrentSourceVersion;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSpriteCollection, "Assembly-CSharp.dll", "Game", "sp2dSpriteCollection")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(legacyTextures, platformLinks, maxAtlasWidth, atlasFormat, maxAtlasHeight, forceSquareAtlas,
                  maxFontAtlasSize, spriteSources, targetHeight, targetOrthoSize, globalScale, pixelPerfectPoints,
                  pointSampling, padAmount, pointSamplingUpgraded, mipmapMode, mipmapBias, assetPlatformIndex,
                  premultiplyOnImport, physicsDepth, sourceVersion, assetName);
    RAVLEX_METHODS(get_LegacyTextures, set_LegacyTextures, HasSeveralPlatforms, UpgradeSource);
}
