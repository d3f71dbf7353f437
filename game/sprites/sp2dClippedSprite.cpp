// sp2dClippedSprite: the sprite cut to a rectangle of fractions.
#include "game/sprites/sp2dClippedSprite.h"

#include "game/sprites/ShapeSpriteParts.h"
#include "game/sprites/sp2dSpriteGeometry.h"

#include "scripting/script/Mesh.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

constexpr int32_t kQuadVertices = 4;

// Compares squared lengths, so a corner counts as moved from a distance of about 0.00001. Smaller
// changes are not stored, and a NaN component fails the comparison and is dropped too.
bool ClipCornerMoved(TavixEngine::Vector2 from, TavixEngine::Vector2 to)
{
    const float dx = to.x - from.x, dy = to.y - from.y;
    return dx * dx + dy * dy >= 1e-10f;
}

// A null record or a null position array throws here instead of giving false.
bool HasFourCorners(sp2dSpriteRecord* record)
{
    return ravlex::NullCheck(ravlex::NullCheck(record)->vertexPositions)->Length() == kQuadVertices;
}

} // namespace

void sp2dClippedSprite::set_ClipLow(TavixEngine::Vector2 value)
{
    if (!ClipCornerMoved(clipLow, value))
        return;
    // The corner must be stored before BuildMesh, which reads it back through WriteClipQuad.
    clipLow = value;
    BuildMesh();
    RefreshCollider();
}

void sp2dClippedSprite::set_ClipHigh(TavixEngine::Vector2 value)
{
    if (!ClipCornerMoved(clipHigh, value))
        return;
    clipHigh = value;
    BuildMesh();
    RefreshCollider();
}

TavixEngine::Rect sp2dClippedSprite::get_ClipRect()
{
    // Derived from the corners on each call, so the cache cannot go stale: corners (0.25, 0) and
    // (0.75, 1) give x 0.25, y 0, width 0.5, height 1. A high corner below the low one gives a
    // negative size.
    clipRectCache.Set(clipLow.x, clipLow.y, clipHigh.x - clipLow.x, clipHigh.y - clipLow.y);
    return clipRectCache;
}

void sp2dClippedSprite::set_ClipRect(TavixEngine::Rect value)
{
    // Each setter checks its own corner, so an unchanged rectangle costs nothing and one that
    // moves both corners builds the mesh twice, the first time with the new low and the old high
    // corner.
    set_ClipLow({value.m_XMin, value.m_YMin});
    set_ClipHigh({value.m_XMin + value.m_Width, value.m_YMin + value.m_Height});
}

void sp2dClippedSprite::set_MakeBoxCollider(bool value)
{
    if (value == makeBoxCollider)
        return;
    makeBoxCollider = value;
    // The mesh does not depend on this flag, so only the collider is brought up to date.
    RefreshCollider();
}

void sp2dClippedSprite::Awake()
{
    RefreshActiveCollection();
    renderMesh = shape_parts::MakeRenderMesh(this);
    // When the index check returns false no geometry is written here, and the mesh waits for a
    // later BuildMesh.
    if (shape_parts::RepairSpriteIndex(this))
        BuildMesh();
}

void sp2dClippedSprite::OnDestroy()
{
    // The mesh is made for this component alone, so it is destroyed with it.
    shape_parts::DestroyMesh(renderMesh);
}

void sp2dClippedSprite::RefreshMaterial()
{
    shape_parts::ApplyRecordMaterial(this);
}

void sp2dClippedSprite::RefreshColors()
{
    if (!shape_parts::CanRefreshInPlace(renderMesh, colorCache))
    {
        // BuildMesh writes the colours as well, so nothing is left to do after it.
        BuildMesh();
        return;
    }
    WriteClipColors(colorCache);
    // Changing the cache does not alter the mesh; the colours show only once the array is
    // assigned.
    renderMesh->set_colors32(colorCache);
}

void sp2dClippedSprite::BuildMesh()
{
    // All three arrays must exist before the writers run: WriteClipQuad fills uvCache through the
    // member, not through a parameter. They are kept afterwards for the in-place refreshes.
    uvCache = ravlex::NewArray<TavixEngine::Vector2>(kQuadVertices);
    positionCache = ravlex::NewArray<TavixEngine::Vector3>(kQuadVertices);
    colorCache = ravlex::NewArray<TavixEngine::Color32>(kQuadVertices);
    WriteClipQuad(positionCache);
    WriteClipColors(colorCache);
    auto* indices = ravlex::NewArray<int32_t>(6);
    sp2dSpriteGeometry::WriteClippedIndices(indices, 0, 0, CurrentRecord());
    // The helper returns the mesh to use from now on, so its result must replace renderMesh.
    renderMesh = shape_parts::WriteWholeMesh(this, renderMesh, positionCache, colorCache, uvCache, indices);
    // Comes after WriteClipQuad, which is handed the collider's centre and half size along with
    // the quad.
    RefreshCollider();
    RefreshMaterial();
}

void sp2dClippedSprite::RefreshCollider()
{
    shape_parts::KeepBoxCollider(this, makeBoxCollider, colliderCentre, colliderHalfSize);
}

void sp2dClippedSprite::WriteClipColors(ravlex::ArrayOf<TavixEngine::Color32>* colors)
{
    // Leaves the colours untouched for a record that is not a quad; WriteClipQuad collapses its
    // positions, so they would not be seen.
    if (!HasFourCorners(CurrentRecord()))
        return;
    // Must come before activeCollection is read, whose premultipliedAlpha is passed on with the
    // tint.
    EnsureActiveCollection();
    sp2dSpriteGeometry::WriteColors(colors, 0, kQuadVertices,
                                    ravlex::NullCheck(activeCollection)->premultipliedAlpha, tint);
}

void sp2dClippedSprite::WriteClipQuad(ravlex::ArrayOf<TavixEngine::Vector3>* positions)
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    float depthOffset = 0.0f, halfDepth = 0.0f;
    shape_parts::ColliderDepth(this, depthOffset, halfDepth);
    sp2dSpriteGeometry::WriteClippedQuad(positions, uvCache, 0, colliderCentre, colliderHalfSize, record, spriteScale,
                                         clipLow, clipHigh, depthOffset, halfDepth);
    // Clipping works on four-corner sprites only. For another shape all four vertices go to the
    // origin, leaving triangles without area that draw nothing.
    if (!HasFourCorners(record))
        for (TavixEngine::Vector3& position : *ravlex::NullCheck(positions))
            position = {0.0f, 0.0f, 0.0f};
}

// Rewrites positions and texture coordinates in the existing mesh, leaving colours and indices
// alone; a full build is the fallback when the mesh or cache cannot be reused.
void sp2dClippedSprite::RefreshClipQuad()
{
    if (!shape_parts::CanRefreshInPlace(renderMesh, positionCache))
    {
        BuildMesh();
        return;
    }
    WriteClipQuad(positionCache);
    shape_parts::RewritePositions(renderMesh, positionCache, uvCache);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dClippedSprite, "Assembly-CSharp.dll", "Game", "sp2dClippedSprite")
{
    b.Parent<game::sp2dBaseSprite>();
    // The mesh and its arrays are not stored; Awake makes the mesh again and BuildMesh the arrays.
    RAVLEX_FIELD(renderMesh, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(uvCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(positionCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(colorCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    // The two corners hold the clip state; clipRectCache is left out of storage because
    // get_ClipRect recomputes it.
    RAVLEX_FIELDS(clipLow, clipHigh);
    RAVLEX_FIELD(clipRectCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(makeBoxCollider, colliderCentre, colliderHalfSize);
    RAVLEX_VIRTUAL_METHOD(RefreshMaterial);
    RAVLEX_VIRTUAL_METHOD(RefreshColors);
    RAVLEX_VIRTUAL_METHOD(RefreshVertices);
    RAVLEX_VIRTUAL_METHOD(RebuildGeometry);
    RAVLEX_VIRTUAL_METHOD(CurrentVertexCount);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
    RAVLEX_VIRTUAL_METHOD(RefreshCollider);
    RAVLEX_VIRTUAL_METHOD(MakeCollider);
    RAVLEX_METHODS(get_ClipLow, set_ClipLow, get_ClipHigh, set_ClipHigh, get_ClipRect, set_ClipRect,
                   get_MakeBoxCollider, set_MakeBoxCollider, WriteClipColors, WriteClipQuad, RefreshClipQuad);
}
