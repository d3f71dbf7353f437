// sp2dCollectionSizing: pixels to world units for collections built at run time.
#include "game/sprites/sp2dCollectionSizing.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Only the size and the height set the scale: 10 and 640 give 20 / 640 = 0.03125 units per pixel,
// whatever the width.
sp2dCollectionSizing* sp2dCollectionSizing::ForResolution(float orthoSize, float width, float height)
{
    auto* sizing = ravlex::New<sp2dCollectionSizing>();
    sizing->sizingMode = kReferenceCamera;
    sizing->orthographicSize = orthoSize;
    sizing->referenceWidth = width;
    sizing->referenceHeight = height;
    return sizing;
}

// Passes the height as the width too, which is harmless to the scale since no width enters it.
sp2dCollectionSizing* sp2dCollectionSizing::ForHeight(float orthoSize, float height)
{
    return ForResolution(orthoSize, height, height);
}

// The camera fields keep their defaults in this mode, so code that needs a size or height should
// ask the Effective methods, which test the mode first.
sp2dCollectionSizing* sp2dCollectionSizing::PixelUnits()
{
    auto* sizing = ravlex::New<sp2dCollectionSizing>();
    sizing->sizingMode = kPixelUnits;
    return sizing;
}

void sp2dCollectionSizing::CopySizeFrom(sp2dCollectionSizing* other)
{
    // Raises before any field has changed. The mode is copied along with the numbers.
    ravlex::NullCheck(other);
    sizingMode = other->sizingMode;
    orthographicSize = other->orthographicSize;
    referenceWidth = other->referenceWidth;
    referenceHeight = other->referenceHeight;
}

float sp2dCollectionSizing::EffectiveOrthoSize()
{
    // 0.5 here and 1 in EffectiveHeight fit the camera formula: 0.5 * 2 / 1 is one unit per pixel.
    return sizingMode == kPixelUnits ? 0.5f : orthographicSize;
}

float sp2dCollectionSizing::EffectiveHeight()
{
    return sizingMode == kPixelUnits ? 1.0f : referenceHeight;
}

float sp2dCollectionSizing::WorldUnitsPerPixel()
{
    // An orthographic size is half the visible height, hence the doubling.
    return sizingMode == kPixelUnits ? 1.0f : orthographicSize * 2 / referenceHeight;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dCollectionSizing, "Assembly-CSharp.dll", "Game", "sp2dCollectionSizing")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(sizingMode, orthographicSize, referenceWidth, referenceHeight);
    b.Method("ForResolution", &game::sp2dCollectionSizing::ForResolution);
    b.Method("ForHeight", &game::sp2dCollectionSizing::ForHeight);
    b.Method("PixelUnits", &game::sp2dCollectionSizing::PixelUnits);
    RAVLEX_METHODS(CopySizeFrom, EffectiveOrthoSize, EffectiveHeight, WorldUnitsPerPixel);
}
