// sp2dFontData: the run-time form of a toolkit bitmap font: its glyph table (an array by character code or a
// dictionary), kerning pairs, line height, drawing material and the flags that say how the glyph sheet is packed.
#pragma once

#include "game/sprites/sp2dGlyph.h"

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace TavixEngine {
struct Material;
struct Texture;
} // namespace TavixEngine

namespace game {

struct sp2dFont;
struct sp2dSpriteCollectionData;

struct sp2dFontData : TavixEngine::MonoBehaviour {
    sp2dFontData() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dFontData, TavixEngine::MonoBehaviour)

    int32_t version = 0;           // 2 and up: the layout snaps middle anchors to snapUnit; 0 and below: too old to fit
    float lineHeight = 0;          // between baselines, font units
    ravlex::ArrayOf<sp2dGlyph*>* glyphs = nullptr;    // indexed by character code unless useDictionary
    ravlex::List<int32_t>* glyphKeys = nullptr;       // the stored glyph dictionary, parallel to glyphValues
    ravlex::List<sp2dGlyph*>* glyphValues = nullptr;
    ravlex::ArrayOf<ravlex::String*>* platformNames = nullptr;
    ravlex::ArrayOf<ravlex::String*>* platformAssetKeys = nullptr; // parallel to platformNames; entry 0 the fallback
    sp2dFontData* resolvedVariant = nullptr;          // run-time: the effective font (a variant or this)
    bool hasPlatformVariants = false;                 // a stub: the data lives in one variant per asset platform
    bool loadable = false;                            // stored, read by nothing at run time
    bool cloneMaterial = false;                       // draw with a copy of material
    bool isPacked = false;                            // glyphs in single channels; vertex colours pick the channel
    bool premultipliedAlpha = false;                  // text meshes write r, g, b times a
    sp2dSpriteCollectionData* materialCollection = nullptr; // shares its material clone instead of making one
    // Run-time: the glyph dictionary built from the stored lists, a Dictionary<int32_t, sp2dGlyph*> (see GlyphTable).
    // Its field is described as an object, since stored layouts hold no dictionary with a value-type key.
    ravlex::Object* glyphTable = nullptr;
    bool useDictionary = false;
    ravlex::ArrayOf<sp2dKerningPair*>* kerningPairs = nullptr; // searched in order
    sp2dFont* sourceFont = nullptr;                   // the build-time source; stored, read by nothing at run time
    TavixEngine::Material* material = nullptr;
    TavixEngine::Material* materialClone = nullptr;   // run-time: what text meshes draw with
    TavixEngine::Texture* gradientTexture = nullptr;  // stored for the build tools, read by nothing at run time
    bool gradientTextures = false;                    // glyphs carry gradientUvs into a gradient texture
    int32_t gradientCount = 1;                        // gradients side by side in that texture
    TavixEngine::Vector2 snapUnit;                    // one texel in font units: the snap step and the wrap unit
    float buildOrthoFactor = 1;                       // the two factors of the pixel-perfect scale under the
    float buildHeightFactor = 1;                      // toolkit camera

    // The font that holds the data, its material prepared.
    sp2dFontData* Effective();
    void PrepareMaterial();
    void ForgetVariant();
    void DestroyMaterialClone();
    ravlex::Dictionary<int32_t, sp2dGlyph*>* GlyphTable()
    {
        return static_cast<ravlex::Dictionary<int32_t, sp2dGlyph*>*>(glyphTable);
    }
    void BuildGlyphTable();
    void StoreGlyphTable(ravlex::Dictionary<int32_t, sp2dGlyph*>* table);
    // The glyph a character draws with: its own, or entry 0 when the font lacks it; outCode is the code used.
    sp2dGlyph* LookupGlyph(int32_t character, int32_t& outCode);
    // Whether the font has its own glyph for the character.
    bool HasGlyph(int32_t character);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dFontData)
