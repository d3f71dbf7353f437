// sp2dTiledSprite: the sprite repeated across a rectangle.
#include "game/sprites/sp2dTiledSprite.h"

#include "game/sprites/ShapeSpriteParts.h"
#include "game/sprites/sp2dSpriteGeometry.h"

#include "scripting/script/Mesh.h"

#include "kits/ravlex/Exception.h"

namespace game {

// Draws one sprite repeated over a rectangle and keeps a box collider in step with it. Changes of
// size and anchor lead to BuildMesh, which sizes the cached arrays, fills them and writes the
// box's centre and half sizes. RefreshCollider reads those two fields, so it has to run after the
// geometry is written. A change of colour alone goes through RefreshColors, which reuses the mesh
// when it can.
void sp2dTiledSprite::SetSize(TavixEngine::Vector2 value)
{
    const float dx = value.x - areaSize.x, dy = value.y - areaSize.y;
    // This compares a squared distance, so changes under about 0.00001 (the root of 1e-10) skip
    // the rebuild, while 50 to 50.1 gives 0.01 and passes. The negated form also returns when a
    // component is NaN.
    if (!(dx * dx + dy * dy >= 9.9999994e-11f))
        return;
    areaSize = value;
    RefreshVertices();
    RefreshCollider();
}

void sp2dTiledSprite::SetAnchor(int32_t value)
{
    if (value == anchor)
        return;
    anchor = value;
    RefreshVertices();
    RefreshCollider();
}

void sp2dTiledSprite::SetBoxColliderEnabled(bool value)
{
    if (value == boxColliderEnabled)
        return;
    boxColliderEnabled = value;
    // The mesh does not depend on this flag, so the box from the last build is reused.
    RefreshCollider();
}

void sp2dTiledSprite::Awake()
{
    RefreshActiveCollection();
    renderMesh = shape_parts::MakeRenderMesh(this);
    // When the sprite index cannot be repaired, no geometry is built and no collider is adopted.
    if (!shape_parts::RepairSpriteIndex(this))
        return;
    BuildMesh();
    shape_parts::AdoptBoxCollider(this);
}

void sp2dTiledSprite::OnDestroy()
{
    shape_parts::DestroyMesh(renderMesh);
}

void sp2dTiledSprite::RefreshMaterial()
{
    shape_parts::ApplyRecordMaterial(this);
}

void sp2dTiledSprite::RefreshColors()
{
    // The full build fills and uploads the colours itself, so nothing is left to do after it.
    if (!shape_parts::CanRefreshInPlace(renderMesh, colorCache))
    {
        BuildMesh();
        return;
    }
    FillColors(colorCache);
    renderMesh->set_colors32(colorCache);
}

void sp2dTiledSprite::BuildMesh()
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    int32_t vertexCount = 0, indexCount = 0;
    sp2dSpriteGeometry::TiledCounts(record, areaSize, vertexCount, indexCount);
    // The three per-vertex arrays are allocated together, so the length of one stands for all. A
    // grid of 3 by 2 tiles needs 24 vertices and 36 indices.
    if (uvCache == nullptr || uvCache->Length() != vertexCount)
    {
        uvCache = ravlex::NewArray<TavixEngine::Vector2>(vertexCount);
        positionCache = ravlex::NewArray<TavixEngine::Vector3>(vertexCount);
        colorCache = ravlex::NewArray<TavixEngine::Color32>(vertexCount);
    }
    if (indexCache == nullptr || indexCache->Length() != indexCount)
        indexCache = ravlex::NewArray<int32_t>(indexCount);
    float depthOffset = 0.0f, halfDepth = 0.0f;
    shape_parts::ColliderDepth(this, depthOffset, halfDepth);
    // This call also writes boundsCentre and boundsExtents, which RefreshCollider uses below.
    sp2dSpriteGeometry::WriteTiles(positionCache, uvCache, 0, boundsCentre, boundsExtents, record, anchor, spriteScale,
                                   areaSize, depthOffset, halfDepth);
    sp2dSpriteGeometry::WriteTiledIndices(indexCache, 0, 0, record, areaSize);
    FillColors(colorCache);
    renderMesh = shape_parts::WriteWholeMesh(this, renderMesh, positionCache, colorCache, uvCache, indexCache);
    RefreshCollider();
    RefreshMaterial();
}

void sp2dTiledSprite::RefreshCollider()
{
    shape_parts::KeepBoxCollider(this, boxColliderEnabled, boundsCentre, boundsExtents);
}

void sp2dTiledSprite::FillColors(ravlex::ArrayOf<TavixEngine::Color32>* colors)
{
    // The count comes from the record and areaSize, not from the array, so the caller must pass an
    // array sized for the present rectangle.
    int32_t vertexCount = 0, indexCount = 0;
    sp2dSpriteGeometry::TiledCounts(CurrentRecord(), areaSize, vertexCount, indexCount);
    // This has to come before activeCollection is read in the next statement.
    EnsureActiveCollection();
    sp2dSpriteGeometry::WriteColors(colors, 0, vertexCount, ravlex::NullCheck(activeCollection)->premultipliedAlpha,
                                    tint);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dTiledSprite, "Assembly-CSharp.dll", "Game", "sp2dTiledSprite")
{
    b.Parent<game::sp2dBaseSprite>();
    RAVLEX_FIELD(renderMesh, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(uvCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(positionCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(colorCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(indexCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(areaSize, anchor, boxColliderEnabled, boundsCentre, boundsExtents);
    RAVLEX_VIRTUAL_METHOD(RefreshMaterial);
    RAVLEX_VIRTUAL_METHOD(RefreshColors);
    RAVLEX_VIRTUAL_METHOD(RefreshVertices);
    RAVLEX_VIRTUAL_METHOD(RebuildGeometry);
    RAVLEX_VIRTUAL_METHOD(CurrentVertexCount);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
    RAVLEX_VIRTUAL_METHOD(RefreshCollider);
    RAVLEX_VIRTUAL_METHOD(MakeCollider);
    RAVLEX_METHODS(GetSize, SetSize, GetAnchor, SetAnchor, GetBoxColliderEnabled, SetBoxColliderEnabled, FillColors);
}
