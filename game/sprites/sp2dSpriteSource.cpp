// sp2dSpriteSource: one sprite's stored source settings and its outlines.
#include "game/sprites/sp2dSpriteSource.h"

#include "scripting/script/Object.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Copies an outline array in depth for CopySettings. Null stays null and an empty array gives a
// new empty array, so SameIslands still tells the two apart after a copy. A null island inside the
// array raises instead of being skipped.
ravlex::ArrayOf<sp2dOutlineIsland*>* CopyIslands(ravlex::ArrayOf<sp2dOutlineIsland*>* islands)
{
    if (islands == nullptr)
        return nullptr;
    auto* copy = ravlex::NewArray<sp2dOutlineIsland*>(islands->Length());
    for (int32_t i = 0; i < islands->Length(); ++i)
    {
        // Each slot gets an island of its own, so moving a point in the copy leaves the source's
        // outline as it was.
        auto* island = ravlex::New<sp2dOutlineIsland>();
        island->CopyOutline(ravlex::NullCheck(islands->Elements()[i]));
        copy->Elements()[i] = island;
    }
    return copy;
}

// Compares by position: the same islands in another order count as different, and a null array
// differs from an empty one.
bool SameIslands(ravlex::ArrayOf<sp2dOutlineIsland*>* mine, ravlex::ArrayOf<sp2dOutlineIsland*>* theirs)
{
    // One shared array, or null on both sides, is equal without a look at the islands.
    if (mine == theirs)
        return true;
    if (mine == nullptr || theirs == nullptr || mine->Length() != theirs->Length())
        return false;
    // The lengths match by now, so one index serves both arrays. A null island on either side
    // raises, on this side here and on the other inside SameOutline.
    for (int32_t i = 0; i < mine->Length(); ++i)
        if (!ravlex::NullCheck(mine->Elements()[i])->SameOutline(theirs->Elements()[i]))
            return false;
    return true;
}

// Texture and material links go through the engine's operator, since a plain pointer comparison
// would tell a destroyed object from null.
bool SameLink(TavixEngine::Object* a, TavixEngine::Object* b)
{
    return TavixEngine::Object::EqualityOperator(a, b);
}

} // namespace

bool sp2dOutlineIsland::IsUsableOutline()
{
    // An island without a point array counts as having 0 points, so it is reported unusable rather
    // than raising. With 2 points an open outline passes (2 >= 2) and a closed one fails (2 >= 3).
    const int32_t count = outlinePoints != nullptr ? outlinePoints->Length() : 0;
    return count >= (closedLoop ? 3 : 2);
}

void sp2dOutlineIsland::CopyOutline(sp2dOutlineIsland* source)
{
    closedLoop = ravlex::NullCheck(source)->closedLoop;
    ravlex::ArrayOf<TavixEngine::Vector2>* points = ravlex::NullCheck(source->outlinePoints);
    // The points are values, so after this loop the two islands share no storage. The old array
    // stays reachable through the local, which keeps a copy from itself correct.
    outlinePoints = ravlex::NewArray<TavixEngine::Vector2>(points->Length());
    for (int32_t i = 0; i < points->Length(); ++i)
        outlinePoints->Elements()[i] = points->Elements()[i];
}

bool sp2dOutlineIsland::SameOutline(sp2dOutlineIsland* other)
{
    if (ravlex::NullCheck(other)->closedLoop != closedLoop)
        return false;
    ravlex::ArrayOf<TavixEngine::Vector2>* mine = ravlex::NullCheck(outlinePoints);
    ravlex::ArrayOf<TavixEngine::Vector2>* theirs = ravlex::NullCheck(other->outlinePoints);
    // The length test must come before the loop, which reads both arrays by the index range of
    // this one.
    if (mine->Length() != theirs->Length())
        return false;
    for (int32_t i = 0; i < mine->Length(); ++i)
        if (TavixEngine::Vector2::NotEqual(mine->Elements()[i], theirs->Elements()[i]))
            return false;
    return true;
}

sp2dSpriteSource::sp2dSpriteSource()
{
    // A new object starts with an empty name and an empty collider array, while geometryIslands
    // stays null. Code that reads the geometry outlines must allow for that null.
    sourceName = ravlex::StringEmpty();
    colliderIslands = ravlex::NewArray<sp2dOutlineIsland*>(0);
}

void sp2dSpriteSource::CopySettings(sp2dSpriteSource* s)
{
    ravlex::NullCheck(s);
    // Strings, the texture and the material are shared with the source by reference; the two
    // island arrays are what gets copied in depth.
    sourceName = s->sourceName;
    editorSelected = s->editorSelected;
    extractRegion = s->extractRegion;
    sourceScale = s->sourceScale;
    sourceTexture = s->sourceTexture;
    anchorMode = s->anchorMode;
    anchorIndex = s->anchorIndex;
    anchorX = s->anchorX;
    anchorY = s->anchorY;
    overrideMaterial = s->overrideMaterial;
    mergeVertices = s->mergeVertices;
    diceImage = s->diceImage;
    colliderIslands = CopyIslands(s->colliderIslands);
    convexCollider = s->convexCollider;
    diceWidth = s->diceWidth;
    diceHeight = s->diceHeight;
    diceOffsetX = s->diceOffsetX;
    diceOffsetY = s->diceOffsetY;
    colliderKind = s->colliderKind;
    padBorder = s->padBorder;
    extendColours = s->extendColours;
    paddingMode = s->paddingMode;
    regionX = s->regionX;
    regionY = s->regionY;
    trimmed = s->trimmed;
    borderLeft = s->borderLeft;
    borderRight = s->borderRight;
    borderTop = s->borderTop;
    borderBottom = s->borderBottom;
    colliderDepthMode = s->colliderDepthMode;
    colliderSmoothing = s->colliderSmoothing;
    boxColliderMin = s->boxColliderMin;
    boxColliderMax = s->boxColliderMax;
    geometryIslands = CopyIslands(s->geometryIslands);
    geometryMode = s->geometryMode;
    regionInPixels = s->regionInPixels;
    customGeometry = s->customGeometry;
    sourceFormat = s->sourceFormat;
}

// The copy starts with the constructor's defaults, and CopySettings then overwrites them, the
// editing state included.
sp2dSpriteSource* sp2dSpriteSource::Clone()
{
    auto* copy = ravlex::New<sp2dSpriteSource>();
    copy->CopySettings(this);
    return copy;
}

bool sp2dSpriteSource::SameSettings(sp2dSpriteSource* o)
{
    ravlex::NullCheck(o);
    using TavixEngine::Vector2;
    // The chain stops at the first difference, so outlines are walked only when the settings
    // before them agree. Single floats compare exactly: an anchorX of 0.5 and one of 0.5001
    // differ, though the vector fields allow a tolerance.
    return ravlex::StringEquals(sourceName, o->sourceName) && extractRegion == o->extractRegion &&
           TavixEngine::Vector3::Equal(sourceScale, o->sourceScale) && SameLink(sourceTexture, o->sourceTexture) &&
           anchorMode == o->anchorMode && anchorIndex == o->anchorIndex && anchorX == o->anchorX &&
           anchorY == o->anchorY && SameLink(overrideMaterial, o->overrideMaterial) &&
           mergeVertices == o->mergeVertices && diceImage == o->diceImage &&
           SameIslands(colliderIslands, o->colliderIslands) && convexCollider == o->convexCollider &&
           diceWidth == o->diceWidth && diceHeight == o->diceHeight && diceOffsetX == o->diceOffsetX &&
           diceOffsetY == o->diceOffsetY && colliderKind == o->colliderKind && padBorder == o->padBorder &&
           extendColours == o->extendColours && paddingMode == o->paddingMode && regionX == o->regionX &&
           regionY == o->regionY && trimmed == o->trimmed && borderLeft == o->borderLeft &&
           borderRight == o->borderRight && borderTop == o->borderTop && borderBottom == o->borderBottom &&
           colliderDepthMode == o->colliderDepthMode && colliderSmoothing == o->colliderSmoothing &&
           !Vector2::NotEqual(boxColliderMin, o->boxColliderMin) &&
           !Vector2::NotEqual(boxColliderMax, o->boxColliderMax) &&
           SameIslands(geometryIslands, o->geometryIslands) && geometryMode == o->geometryMode &&
           regionInPixels == o->regionInPixels && customGeometry == o->customGeometry &&
           sourceFormat == o->sourceFormat;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dOutlineIsland, "Assembly-CSharp.dll", "Game", "sp2dOutlineIsland")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(closedLoop, outlinePoints);
    RAVLEX_METHODS(IsUsableOutline, CopyOutline, SameOutline);
}

RAVLEX_DEFINE_CLASS(game::sp2dSpriteSource, "Assembly-CSharp.dll", "Game", "sp2dSpriteSource")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    // The list follows the order of the declarations in the struct. A new setting has to be added
    // here, in CopySettings and in SameSettings, or it is lost on a clone or ignored by the
    // comparison.
    RAVLEX_FIELDS(sourceName, editorSelected, extractRegion, sourceScale, sourceTexture, anchorMode, anchorIndex,
                  anchorX, anchorY, overrideMaterial, mergeVertices, diceImage, colliderIslands, convexCollider,
                  diceWidth, diceHeight, diceOffsetX, diceOffsetY, colliderKind, padBorder, extendColours,
                  paddingMode, regionX, regionY, trimmed, borderLeft, borderRight, borderTop, borderBottom,
                  colliderDepthMode, colliderSmoothing, boxColliderMin, boxColliderMax, geometryIslands, geometryMode,
                  regionInPixels, customGeometry, sourceFormat);
    RAVLEX_METHODS(CopySettings, Clone, SameSettings);
}
