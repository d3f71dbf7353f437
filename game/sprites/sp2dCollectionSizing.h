// sp2dCollectionSizing: how the texture pixels of a collection built at run time map to world units.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dCollectionSizing : ravlex::Object {
    sp2dCollectionSizing() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dCollectionSizing, ravlex::Object)

    static constexpr int32_t kReferenceCamera = 0; // units from the reference camera below
    static constexpr int32_t kPixelUnits = 1;      // one texture pixel is one world unit

    int32_t sizingMode = kReferenceCamera;
    float orthographicSize = 10;  // the reference camera's, in world units (reference camera mode)
    float referenceWidth = 960;   // reference screen width in pixels; kept, read by no build
    float referenceHeight = 640;  // reference screen height in pixels (reference camera mode)

    static sp2dCollectionSizing* ForResolution(float orthoSize, float width, float height);
    static sp2dCollectionSizing* ForHeight(float orthoSize, float height);
    static sp2dCollectionSizing* PixelUnits();
    void CopySizeFrom(sp2dCollectionSizing* other);
    float EffectiveOrthoSize();
    float EffectiveHeight();
    // World units one texture pixel covers.
    float WorldUnitsPerPixel();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dCollectionSizing)
