// sp2dSlicedSprite: the nine-sliced sprite.
#include "game/sprites/sp2dSlicedSprite.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/ShapeSpriteParts.h"
#include "game/sprites/sp2dSpriteGeometry.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Mesh.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

namespace {

// Draws one quad record as a grid of four by four vertices, whose nine cells let the borders keep
// their size while the panel stretches. The setters ignore an unchanged value and otherwise
// refresh just the vertices, the collider or the index buffer. A refresh rewrites the cached
// arrays in place when shape_parts allows it, and falls back to BuildMesh, which allocates them
// all anew. WriteGrid produces positions, texture coordinates and the collider box together, so
// the collider has to be refreshed after the grid.
constexpr int32_t kGridVertices = 16;

// Within a hundredth of the size of the origin.
bool NearTheOrigin(float value, float size)
{
    // The test is relative to the size: an offset of 0.5 passes for a box 100 wide, 2 does not. A
    // zero size yields infinity or NaN, and both fail the comparison.
    return std::fabs(value) / size < 0.01f;
}

} // namespace

// The sixteen vertices stay as they are; only the triangles of the centre cell come or go, so the
// index buffer alone is rewritten.
void sp2dSlicedSprite::set_HollowCentre(bool value)
{
    if (value == hollowCentre)
        return;
    hollowCentre = value;
    UpdateIndexBuffer();
}

void sp2dSlicedSprite::ChangeSize(TavixEngine::Vector2 size)
{
    const float dx = size.x - panelSize.x, dy = size.y - panelSize.y;
    // Compares the squared distance, so changes shorter than about 0.00001 are ignored. Written as
    // a negated >=, the test also turns away a size containing NaN, for which every comparison is
    // false.
    if (!(dx * dx + dy * dy >= 1e-10f))
        return;
    panelSize = size;
    RefreshVertices();
    RefreshCollider();
}

void sp2dSlicedSprite::set_AnchorPoint(int32_t value)
{
    if (value == anchorPoint)
        return;
    anchorPoint = value;
    RefreshVertices();
    RefreshCollider();
}

// Mind the argument order: left, bottom, right, top. No separate collider call is needed, as
// RefreshVertices goes through RefreshGrid, which ends with one.
void sp2dSlicedSprite::SetEdges(float left, float bottom, float right, float top)
{
    if (left == edgeLeft && bottom == edgeBottom && right == edgeRight && top == edgeTop)
        return;
    edgeLeft = left;
    edgeBottom = bottom;
    edgeRight = right;
    edgeTop = top;
    RefreshVertices();
}

void sp2dSlicedSprite::set_MakeBoxCollider(bool value)
{
    if (value == makeBoxCollider)
        return;
    makeBoxCollider = value;
    RefreshCollider();
}

// The collection is refreshed first because the later steps depend on it. The mesh is built only
// if RepairSpriteIndex reports true, since BuildMesh needs a current record and raises a null
// error without one.
void sp2dSlicedSprite::Awake()
{
    RefreshActiveCollection();
    renderMesh = shape_parts::MakeRenderMesh(this);
    shape_parts::AdoptBoxCollider(this);
    if (shape_parts::RepairSpriteIndex(this))
        BuildMesh();
}

void sp2dSlicedSprite::OnDestroy()
{
    shape_parts::DestroyMesh(renderMesh);
}

void sp2dSlicedSprite::RefreshMaterial()
{
    shape_parts::ApplyRecordMaterial(this);
}

void sp2dSlicedSprite::RefreshColors()
{
    // Without a usable mesh or colour array the whole sprite is built; that already writes the
    // colours, hence the early return.
    if (!shape_parts::CanRefreshInPlace(renderMesh, colorCache))
    {
        BuildMesh();
        return;
    }
    WriteGridColors(colorCache);
    renderMesh->set_colors32(colorCache);
}

void sp2dSlicedSprite::BuildMesh()
{
    // Must come before WriteGrid, which reads the panel size, anchor and scale that the upgrade
    // rewrites.
    if (needsLegacyUpgrade)
        UpgradeLegacyLayout();
    // WriteGrid takes only the positions as an argument but also hands uvCache to the grid writer,
    // so this array has to exist before that call.
    uvCache = ravlex::NewArray<TavixEngine::Vector2>(kGridVertices);
    positionCache = ravlex::NewArray<TavixEngine::Vector3>(kGridVertices);
    colorCache = ravlex::NewArray<TavixEngine::Color32>(kGridVertices);
    UpdateIndexCache();
    WriteGrid(positionCache);
    WriteGridColors(colorCache);
    // Whatever mesh comes back is kept, so later refreshes and OnDestroy work on the one actually
    // in use.
    renderMesh = shape_parts::WriteWholeMesh(this, renderMesh, positionCache, colorCache, uvCache, indexCache);
    RefreshCollider();
    RefreshMaterial();
}

// Called with the flag on or off, so switching the box collider off takes the same path as
// switching it on.
void sp2dSlicedSprite::RefreshCollider()
{
    shape_parts::KeepBoxCollider(this, makeBoxCollider, colliderCentre, colliderHalfSize);
}

void sp2dSlicedSprite::WriteGridColors(ravlex::ArrayOf<TavixEngine::Color32>* colors)
{
    // The collection must be resolved before its premultipliedAlpha flag is read on the next line.
    EnsureActiveCollection();
    sp2dSpriteGeometry::WriteColors(colors, 0, kGridVertices, ravlex::NullCheck(activeCollection)->premultipliedAlpha,
                                    tint);
}

// Besides filling the given positions, this updates uvCache, colliderCentre and colliderHalfSize,
// so callers must follow it with RefreshCollider.
void sp2dSlicedSprite::WriteGrid(ravlex::ArrayOf<TavixEngine::Vector3>* positions)
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    float depthOffset = 0.0f, halfDepth = 0.0f;
    shape_parts::ColliderDepth(this, depthOffset, halfDepth);
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvCache, 0, colliderCentre, colliderHalfSize, record, anchorPoint,
                                        spriteScale, panelSize, {edgeLeft, edgeBottom}, {edgeRight, edgeTop},
                                        depthOffset, halfDepth);
    // A record that is no quad gets nothing from the writer: the grid collapses on the origin.
    if (ravlex::NullCheck(record->vertexPositions)->Length() != 4)
        for (TavixEngine::Vector3& position : *ravlex::NullCheck(positions))
            position = {0.0f, 0.0f, 0.0f};
}

void sp2dSlicedSprite::UpdateIndexCache()
{
    // Nine cells of two triangles take 9 * 6 = 54 indices, eight cells take 48. The array is made
    // anew because its length sets how many triangles are drawn.
    indexCache = ravlex::NewArray<int32_t>(hollowCentre ? 48 : 54);
    sp2dSpriteGeometry::WriteSlicedIndices(indexCache, 0, 0, CurrentRecord(), hollowCentre);
}

void sp2dSlicedSprite::UpdateIndexBuffer()
{
    // Without a mesh nothing is lost: the next BuildMesh recomputes the indices from hollowCentre.
    if (!TavixEngine::Alive(renderMesh))
        return;
    UpdateIndexCache();
    renderMesh->set_triangles(indexCache);
}

void sp2dSlicedSprite::RefreshGrid()
{
    if (!shape_parts::CanRefreshInPlace(renderMesh, positionCache))
    {
        BuildMesh();
        return;
    }
    WriteGrid(positionCache);
    shape_parts::RewritePositions(renderMesh, positionCache, uvCache);
    RefreshCollider();
}

void sp2dSlicedSprite::UpgradeLegacyLayout()
{
    sp2dSpriteRecord* record = ravlex::NullCheck(CurrentRecord());
    ravlex::ArrayOf<TavixEngine::Vector3>* box = ravlex::NullCheck(record->fullBox);
    const float cx = (*box)[0].x, cy = (*box)[0].y;
    const float w = (*box)[1].x, h = (*box)[1].y;
    // fullBox holds the centre and then the full size, so the test finds which edge lies on the
    // origin. With w = 100 and cx = -50, cx + w / 2 is 0: the right edge is there and the column
    // is 2. Rows work alike, 2 being the top.
    const int32_t column = NearTheOrigin(cx, w) ? 1 : NearTheOrigin(cx + w / 2, w) ? 2 : NearTheOrigin(cx - w / 2, w) ? 0 : -1;
    const int32_t row = NearTheOrigin(cy + h / 2, h) ? 2 : NearTheOrigin(cy, h) ? 1 : NearTheOrigin(cy - h / 2, h) ? 0 : -1;
    if (column < 0 || row < 0)
    {
        ravlex::String* message = ravlex::StringConcat(ravlex::StringNew(names::SlicedUpgradeErrorPrefix), get_name());
        TavixEngine::Debug::LogAsError(
            ravlex::StringConcat(message, ravlex::StringNew(names::SlicedUpgradeErrorSuffix)));
        // The box fits none of the nine points, so the middle centre is used: row 1 * 3 + column 1
        // = 4.
        anchorPoint = 4;
    }
    else
    {
        anchorPoint = row * 3 + column;
    }
    // World size divided by texel size gives texels, and the old scale is folded in: w = 2, a
    // texel of 0.05 and scale 3 give 40 * 3 = 120. The scale must be read here, before it is reset
    // to 1, or the stretch would be lost.
    panelSize = {w / record->pixelWorldSize.x * spriteScale.x, h / record->pixelWorldSize.y * spriteScale.y};
    spriteScale = {1.0f, 1.0f, 1.0f};
    // Running the upgrade again would replace the panel size with the record's unscaled size, so
    // the flag is cleared.
    needsLegacyUpgrade = false;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSlicedSprite, "Assembly-CSharp.dll", "Game", "sp2dSlicedSprite")
{
    b.Parent<game::sp2dBaseSprite>();
    // The mesh and its caches are marked as not serialized because BuildMesh can recreate them
    // from the settings registered below, which are stored.
    RAVLEX_FIELD(renderMesh, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(uvCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(positionCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(colorCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(indexCache, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(panelSize, anchorPoint, hollowCentre, needsLegacyUpgrade, edgeTop, edgeBottom, edgeLeft, edgeRight,
                  makeBoxCollider, colliderCentre, colliderHalfSize);
    RAVLEX_VIRTUAL_METHOD(RefreshMaterial);
    RAVLEX_VIRTUAL_METHOD(RefreshColors);
    RAVLEX_VIRTUAL_METHOD(RefreshVertices);
    RAVLEX_VIRTUAL_METHOD(RebuildGeometry);
    RAVLEX_VIRTUAL_METHOD(CurrentVertexCount);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
    RAVLEX_VIRTUAL_METHOD(RefreshCollider);
    RAVLEX_VIRTUAL_METHOD(MakeCollider);
    RAVLEX_METHODS(get_HollowCentre, set_HollowCentre, get_PanelSize, ChangeSize, get_AnchorPoint, set_AnchorPoint,
                   SetEdges, get_MakeBoxCollider, set_MakeBoxCollider, WriteGridColors, WriteGrid,
                   UpdateIndexCache, UpdateIndexBuffer, RefreshGrid, UpgradeLegacyLayout);
}
