// sp2dSpriteGeometry's clipped, sliced and tiled writers: the shapes that cut, stretch or repeat one quad record.
#include "game/sprites/sp2dSpriteGeometry.h"

#include "game/sprites/sp2dSpriteRecord.h"

#include "kits/ravlex/Exception.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

// The grid's cells row by row from the bottom, the centre cell last; cell (row, column) has its corners at
// b = 4 row + column, b + 1, b + 4 and b + 5, wound as the clipped quad is: b, b + 5, b + 1 and b + 4, b + 5, b.
const int32_t sp2dSpriteGeometry::slicedTriangles[54] = {
    0, 5,  1, 4,  5,  0,  1, 6,  2,  5,  6,  1,  2,  7,  3,  6,  7,  2,  4,  9,  5,  8,  9,  4,  6,  11, 7,
    10, 11, 6, 8, 13, 9, 12, 13, 8, 9, 14, 10, 13, 14, 9, 10, 15, 11, 14, 15, 10, 5, 10, 6, 9, 10, 5,
};

namespace {

using TavixEngine::Vector2;
using TavixEngine::Vector3;

// As the script library clamps: NaN passes through.
float ClampFraction(float t)
{
    // Both comparisons are false for NaN, so the last branch returns it unchanged.
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

// Works in either direction, so uvs that fall from a to b need no special case. From 2 to 6, t =
// 0.25 gives 3 and t = 1.5 stops at 6.
float LerpClamped(float a, float b, float t)
{
    return a + (b - a) * ClampFraction(t);
}

Vector3 ScaleBy(Vector3 v, Vector3 scale)
{
    return {v.x * scale.x, v.y * scale.y, v.z * scale.z};
}

// The gate for the clipped and sliced shapes. It checks both the record and its positions, which
// is why the code after it uses them without checking again.
bool IsFourVertexRecord(sp2dSpriteRecord* record)
{
    return ravlex::NullCheck(ravlex::NullCheck(record)->vertexPositions)->Length() == 4;
}

// A cut quad's corners in the plain quad's order, all at the bottom-left corner's depth.
void WriteCorners(ravlex::ArrayOf<Vector3>* positions, int32_t at, Vector3 low, Vector3 high)
{
    (*positions)[at + 0] = {low.x, low.y, low.z};
    (*positions)[at + 1] = {high.x, low.y, low.z};
    (*positions)[at + 2] = {low.x, high.y, low.z};
    (*positions)[at + 3] = {high.x, high.y, low.z};
}

// The uvs of the part of the quad between the fractions left..right and bottom..top; a sprite lying rotated in the
// atlas runs its horizontal along v.
void WriteCutUVs(ravlex::ArrayOf<Vector2>* uvs, int32_t at, Vector2 uv0, Vector2 uv3, float left, float bottom,
                 float right, float top, bool rotated)
{
    // Here the vertical fractions move u and the horizontal ones move v. With uv0 (0, 0), uv3 (1,
    // 1) and the lower half kept (top 0.5), a is (0, 0) and b is (0.5, 1): the bottom-right corner
    // gets (0, 1) and the top-left (0.5, 0).
    if (rotated)
    {
        const Vector2 a{LerpClamped(uv0.x, uv3.x, bottom), LerpClamped(uv0.y, uv3.y, left)};
        const Vector2 b{LerpClamped(uv0.x, uv3.x, top), LerpClamped(uv0.y, uv3.y, right)};
        (*uvs)[at + 0] = a;
        (*uvs)[at + 1] = {a.x, b.y};
        (*uvs)[at + 2] = {b.x, a.y};
        (*uvs)[at + 3] = b;
        return;
    }
    const Vector2 a{LerpClamped(uv0.x, uv3.x, left), LerpClamped(uv0.y, uv3.y, bottom)};
    const Vector2 b{LerpClamped(uv0.x, uv3.x, right), LerpClamped(uv0.y, uv3.y, top)};
    (*uvs)[at + 0] = a;
    (*uvs)[at + 1] = {b.x, a.y};
    (*uvs)[at + 2] = {a.x, b.y};
    (*uvs)[at + 3] = b;
}

// Both values swap the axes alike. Which way each axis runs follows from the uvs of corners 0 and
// 3, so the two need no telling apart.
bool LiesRotated(sp2dSpriteRecord* record)
{
    return record->atlasRotation == 1 || record->atlasRotation == 2;
}

// Column 0 left, 1 centre, 2 right and row 0 lower, 1 middle, 2 upper; an anchor outside 0..8 sits lower-left.
void AnchorColumnAndRow(int32_t anchor, int32_t& outColumn, int32_t& outRow)
{
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    // Anchor 5 gives column 2 and row 1, the middle of the right edge.
    outColumn = anchor % 3;
    outRow = anchor / 3;
}

// Tiles along one axis: whole or cut ones across the area, none for an area that is empty, negative or not a number.
double TileCount(float areaPixels, float pixelWorldSize, float tileSize)
{
    // An area of 10 pixels at world size 1 with tiles of 4 gives 2.5, so 3 tiles, the last one
    // cut; an area of 8 gives exactly 2. The count stays a double so that TileTotal can test its
    // size before converting it.
    const double tiles = std::ceil(static_cast<double>(pixelWorldSize * areaPixels / tileSize));
    // NaN fails the first test, and the infinity from dividing by a zero tile size fails the
    // second.
    return tiles > 0.0 && std::isfinite(tiles) ? tiles : 0.0;
}

// TiledCounts, WriteTiles and WriteTiledIndices all take their tile numbers from here, so for the
// same record and size they agree. Three columns by two rows give 6 tiles, hence 24 vertices and
// 36 indices.
int32_t TileTotal(sp2dSpriteRecord* record, Vector2 sizePixels, int32_t& outColumns, int32_t& outRows)
{
    // Entry 0 of the box is its centre and entry 1 its size. Tiles are counted by the untrimmed
    // size, which is also the step WriteTiles advances by.
    const Vector3 tileSize = (*ravlex::NullCheck(ravlex::NullCheck(record)->fullBox))[1];
    const double columns = TileCount(sizePixels.x, record->pixelWorldSize.x, tileSize.x);
    const double rows = TileCount(sizePixels.y, record->pixelWorldSize.y, tileSize.y);
    // Six indices a tile must still fit the index range, else nothing is tiled.
    if (columns * rows * 6.0 > static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        outColumns = outRows = 0;
        return 0;
    }
    outColumns = static_cast<int32_t>(columns);
    outRows = static_cast<int32_t>(rows);
    return outColumns * outRows;
}

} // namespace

// The counts do not depend on the clip: an empty clip still takes four vertices and six indices,
// its corners simply coinciding, so an array sized once stays valid while the clip moves.
void sp2dSpriteGeometry::ClippedCounts(sp2dSpriteRecord* record, int32_t& outVertexCount, int32_t& outIndexCount)
{
    const bool quad = IsFourVertexRecord(record);
    outVertexCount = quad ? 4 : 0;
    outIndexCount = quad ? 6 : 0;
}

// Clip fractions become local coordinates through the untrimmed box, then fractions of the trimmed
// quad, and those four numbers drive both positions and uvs. With an untrimmed width from 0 to 10
// and a trimmed one from 2 to 6, a low clip of 0.4 lies at 4 and gives left = 0.5; a high clip of
// 1 lies at 10, gives 2 and is clamped to right = 1.
void sp2dSpriteGeometry::WriteClippedQuad(ravlex::ArrayOf<Vector3>* positions, ravlex::ArrayOf<Vector2>* uvs,
                                          int32_t offset, Vector3& outBoxCentre, Vector3& outBoxHalfSize,
                                          sp2dSpriteRecord* record, Vector3 scale, Vector2 clipLow, Vector2 clipHigh,
                                          float boxCentreZ, float boxHalfDepth)
{
    // Cleared before the record is tested, so the early return leaves a zero box and not the
    // caller's old values.
    outBoxCentre = {};
    outBoxHalfSize = {};
    if (!IsFourVertexRecord(record))
        return;
    // The clip edges in local units, from fractions of the untrimmed image ...
    const Vector3 fullCentre = (*ravlex::NullCheck(record->fullBox))[0];
    const Vector3 fullSize = (*record->fullBox)[1];
    const float fullMinX = fullCentre.x - fullSize.x / 2, fullMaxX = fullCentre.x + fullSize.x / 2;
    const float fullMinY = fullCentre.y - fullSize.y / 2, fullMaxY = fullCentre.y + fullSize.y / 2;
    const float x0 = LerpClamped(fullMinX, fullMaxX, clipLow.x), x1 = LerpClamped(fullMinX, fullMaxX, clipHigh.x);
    const float y0 = LerpClamped(fullMinY, fullMaxY, clipLow.y), y1 = LerpClamped(fullMinY, fullMaxY, clipHigh.y);
    // ... then as fractions of the drawn (trimmed) quad, which a clip inside a trimmed-away margin cannot leave.
    const Vector3 trimCentre = (*ravlex::NullCheck(record->trimmedBox))[0];
    const Vector3 trimSize = (*record->trimmedBox)[1];
    const float trimMinX = trimCentre.x - trimSize.x / 2, trimMinY = trimCentre.y - trimSize.y / 2;
    const float left = ClampFraction((x0 - trimMinX) / trimSize.x), right = ClampFraction((x1 - trimMinX) / trimSize.x);
    const float bottom = ClampFraction((y0 - trimMinY) / trimSize.y), top = ClampFraction((y1 - trimMinY) / trimSize.y);

    // The positions are interpolated with the same fractions as the uvs below, so a cut moves the
    // edge and its texel together and the picture does not stretch.
    const Vector3 p0 = (*record->vertexPositions)[0];
    const Vector3 p3 = (*record->vertexPositions)[3];
    const Vector3 low{LerpClamped(p0.x, p3.x, left) * scale.x, LerpClamped(p0.y, p3.y, bottom) * scale.y, p0.z * scale.z};
    const Vector3 high{LerpClamped(p0.x, p3.x, right) * scale.x, LerpClamped(p0.y, p3.y, top) * scale.y, low.z};
    // Built from corners that are already scaled, so x and y must not be scaled again; the z
    // values are the caller's and go in as they are.
    outBoxCentre = {low.x + (high.x - low.x) * 0.5f, low.y + (high.y - low.y) * 0.5f, boxCentreZ};
    outBoxHalfSize = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, boxHalfDepth};

    WriteCorners(ravlex::NullCheck(positions), offset, low, high);
    ravlex::ArrayOf<Vector2>* sourceUVs = ravlex::NullCheck(record->vertexUVs);
    WriteCutUVs(ravlex::NullCheck(uvs), offset, (*sourceUVs)[0], (*sourceUVs)[3], left, bottom, right, top,
                LiesRotated(record));
}

void sp2dSpriteGeometry::WriteClippedIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                             sp2dSpriteRecord* record)
{
    if (!IsFourVertexRecord(record))
        return;
    ravlex::NullCheck(indices);
    // These follow the corner order of WriteCorners and not the record's own triangle list. The
    // two triangles share the diagonal from 0 to 3; firstVertex 8 gives 8, 11, 9 and 10, 11, 8.
    const int32_t order[6] = {0, 3, 1, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        (*indices)[offset + i] = firstVertex + order[i];
}

void sp2dSpriteGeometry::SlicedCounts(sp2dSpriteRecord* record, bool borderOnly, int32_t& outVertexCount,
                                      int32_t& outIndexCount)
{
    const bool quad = IsFourVertexRecord(record);
    outVertexCount = quad ? 16 : 0;
    // Eight border cells of six indices make 48, and the centre cell brings it to 54. The vertices
    // stay at 16 either way, because the centre's corners belong to border cells too.
    outIndexCount = !quad ? 0 : borderOnly ? 48 : 54;
}

void sp2dSpriteGeometry::WriteSlicedGrid(ravlex::ArrayOf<Vector3>* positions, ravlex::ArrayOf<Vector2>* uvs,
                                         int32_t offset, Vector3& outBoxCentre, Vector3& outBoxHalfSize,
                                         sp2dSpriteRecord* record, int32_t anchor, Vector3 scale, Vector2 sizePixels,
                                         Vector2 borderLeftBottom, Vector2 borderRightTop, float boxCentreZ,
                                         float boxHalfDepth)
{
    outBoxCentre = {};
    outBoxHalfSize = {};
    if (!IsFourVertexRecord(record))
        return;
    // The anchor in whole pixels (toward zero), so a panel of odd size keeps its texels on whole pixels.
    int32_t column = 0, row = 0;
    AnchorColumnAndRow(anchor, column, row);
    // Negative because this is where the panel's lower-left corner lies as seen from the anchor: a
    // centred panel 33 pixels wide starts at -16.
    const float anchorX = column == 0 ? 0.0f : column == 1 ? -std::trunc(sizePixels.x * 0.5f) : -std::trunc(sizePixels.x);
    const float anchorY = row == 0 ? 0.0f : row == 1 ? -std::trunc(sizePixels.y * 0.5f) : -std::trunc(sizePixels.y);
    const Vector2 pixel = record->pixelWorldSize;
    const float width = sizePixels.x * pixel.x;
    const float height = sizePixels.y * pixel.y;
    const Vector3 origin{pixel.x * anchorX, pixel.y * anchorY, 0.0f};
    outBoxCentre = {(width * 0.5f + origin.x) * scale.x, (height * 0.5f + origin.y) * scale.y, boxCentreZ};
    outBoxHalfSize = {width * 0.5f * scale.x, height * 0.5f * scale.y, boxHalfDepth};

    ravlex::ArrayOf<Vector3>* corners = record->vertexPositions;
    // Border fractions refer to the record's own quad and not to the panel, so the quad's size is
    // needed to turn them into lengths that do not grow with the panel.
    const float quadWidth = (*corners)[1].x - (*corners)[0].x;
    const float quadHeight = (*corners)[2].y - (*corners)[0].y;
    // The grid lines from left to right. A quad 10 wide with borders 0.2 and 0.3 in a panel 30
    // wide gives 0, 2, 27 and 30, so only the middle column takes up the extra width. The panel
    // must be at least as wide as both borders together, or the inner lines cross; the same holds
    // for the height.
    const float xs[4] = {0.0f, quadWidth * borderLeftBottom.x, width - quadWidth * borderRightTop.x, width};
    const float ys[4] = {0.0f, quadHeight * borderLeftBottom.y, height - quadHeight * borderRightTop.y, height};
    ravlex::NullCheck(positions);
    // Row by row from the bottom, as vertex 4 r + c, the numbering that slicedTriangles is written
    // for.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            (*positions)[offset + 4 * r + c] = ScaleBy({origin.x + xs[c], origin.y + ys[r], origin.z}, scale);

    // Along the quad's own bottom and left edges, so a sprite lying rotated in the atlas needs nothing more.
    ravlex::ArrayOf<Vector2>* sourceUVs = ravlex::NullCheck(record->vertexUVs);
    const Vector2 uv0 = (*sourceUVs)[0];
    const Vector2 alongBottom{(*sourceUVs)[1].x - uv0.x, (*sourceUVs)[1].y - uv0.y};
    const Vector2 alongLeft{(*sourceUVs)[2].x - uv0.x, (*sourceUVs)[2].y - uv0.y};
    // The texture counterparts of the grid lines: borders 0.2 and 0.3 give 0, 0.2, 0.7 and 1. The
    // middle half of the texture is what stretches over the panel's middle.
    const float columnFractions[4] = {0.0f, borderLeftBottom.x, 1.0f - borderRightTop.x, 1.0f};
    const float rowFractions[4] = {0.0f, borderLeftBottom.y, 1.0f - borderRightTop.y, 1.0f};
    ravlex::NullCheck(uvs);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            (*uvs)[offset + 4 * r + c] = {
                uv0.x + alongLeft.x * rowFractions[r] + alongBottom.x * columnFractions[c],
                uv0.y + alongLeft.y * rowFractions[r] + alongBottom.y * columnFractions[c]};
}

void sp2dSpriteGeometry::WriteSlicedIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                            sp2dSpriteRecord* record, bool borderOnly)
{
    if (!IsFourVertexRecord(record))
        return;
    ravlex::NullCheck(indices);
    // Stopping at 48 leaves out exactly the centre cell, which works only while that cell stays
    // last in the table. The flag must match the one given to SlicedCounts.
    const int32_t count = borderOnly ? 48 : 54;
    for (int32_t i = 0; i < count; ++i)
        (*indices)[offset + i] = firstVertex + slicedTriangles[i];
}

void sp2dSpriteGeometry::TiledCounts(sp2dSpriteRecord* record, Vector2 sizePixels, int32_t& outVertexCount,
                                     int32_t& outIndexCount)
{
    int32_t columns = 0, rows = 0;
    const int32_t tiles = TileTotal(record, sizePixels, columns, rows);
    // Neither product can overflow, since TileTotal has already held six times the tile count
    // within the int32 range.
    outVertexCount = 4 * tiles;
    outIndexCount = 6 * tiles;
}

// Writes four vertices per tile, row by row from the lower-left. The arrays must have been sized
// by TiledCounts with the same record and sizePixels.
void sp2dSpriteGeometry::WriteTiles(ravlex::ArrayOf<Vector3>* positions, ravlex::ArrayOf<Vector2>* uvs,
                                    int32_t offset, Vector3& outBoxCentre, Vector3& outBoxHalfSize,
                                    sp2dSpriteRecord* record, int32_t anchor, Vector3 scale, Vector2 sizePixels,
                                    float boxCentreZ, float boxHalfDepth)
{
    int32_t columns = 0, rows = 0;
    TileTotal(record, sizePixels, columns, rows);
    // The scale is included here, sign and all, so a negative scale makes the area, the anchor
    // shift and the tile step all run the other way together.
    const Vector2 area{record->pixelWorldSize.x * sizePixels.x * scale.x,
                       record->pixelWorldSize.y * sizePixels.y * scale.y};
    int32_t column = 0, row = 0;
    AnchorColumnAndRow(anchor, column, row);
    // Not truncated to whole pixels, unlike the sliced panel's anchor: an area of 5 units centred
    // starts at -2.5.
    const float anchorX = column == 0 ? 0.0f : column == 1 ? -area.x * 0.5f : -area.x;
    const float anchorY = row == 0 ? 0.0f : row == 1 ? -area.y * 0.5f : -area.y;
    // Set ahead of the early return, so the box describes the requested area even when no tile is
    // written.
    outBoxCentre = {anchorX + area.x * 0.5f, anchorY + area.y * 0.5f, boxCentreZ};
    outBoxHalfSize = {area.x * 0.5f, area.y * 0.5f, boxHalfDepth};
    if (columns == 0 || rows == 0)
        return;

    const Vector3 step = ScaleBy((*record->fullBox)[1], scale);
    ravlex::ArrayOf<Vector3>* corners = ravlex::NullCheck(record->vertexPositions);
    ravlex::ArrayOf<Vector2>* sourceUVs = ravlex::NullCheck(record->vertexUVs);
    const Vector3 p0 = (*corners)[0];
    const Vector3 p3 = (*corners)[3];
    const Vector2 uv0 = (*sourceUVs)[0];
    const Vector2 uv3 = (*sourceUVs)[3];
    // Each tile's corner 0 lands on the tile's origin.
    const Vector3 lowCorner = ScaleBy(p0, scale);
    // Takes corner 0's own position out again. With the anchor shift at -6 and corner 0 at -2 the
    // base is -4, and the first tile's corner 0 lands on -4 - 2 = -6. In z the two cancel, leaving
    // corner 0 at depth 0.
    const Vector3 base{anchorX - lowCorner.x, anchorY - lowCorner.y, -lowCorner.z};
    const bool rotated = LiesRotated(record);
    ravlex::NullCheck(positions);
    ravlex::NullCheck(uvs);
    int32_t v = offset;
    float y0 = 0.0f;
    for (int32_t r = 0; r < rows; ++r, y0 += step.y)
    {
        // The last tile of a row or column is cut to what is left of the area; one ending on its edge is whole.
        const float fy = std::fabs(y0 + step.y) > std::fabs(area.y) ? std::fmod(area.y, step.y) / step.y : 1.0f;
        float x0 = 0.0f;
        // The vertex cursor moves on in the loop header, so the continue for whole tiles advances
        // it as well.
        for (int32_t c = 0; c < columns; ++c, x0 += step.x, v += 4)
        {
            // Absolute values make the test hold for a negative scale, where area and step share a
            // sign and their ratio comes out positive. For an area of 10 and a step of 4 the tiles
            // start at 0, 4 and 8; the third would end at 12, so its fraction is 2 / 4 = 0.5.
            const float fx = std::fabs(x0 + step.x) > std::fabs(area.x) ? std::fmod(area.x, step.x) / step.x : 1.0f;
            const Vector3 origin{x0 + base.x, y0 + base.y, base.z};
            if (fx == 1.0f && fy == 1.0f)
            {
                // A whole tile copies all four of the record's vertices, keeping each one's own
                // depth and uv, where a cut tile is rebuilt from corners 0 and 3 alone.
                for (int32_t k = 0; k < 4; ++k)
                {
                    const Vector3 corner = ScaleBy((*corners)[k], scale);
                    (*positions)[v + k] = {origin.x + corner.x, origin.y + corner.y, origin.z + corner.z};
                    (*uvs)[v + k] = (*sourceUVs)[k];
                }
                continue;
            }
            // The cut is applied to the unscaled quad and scaled afterwards: corners at 0 and 4
            // with a fraction of 0.5 and a scale of 3 put the edge at 6.
            const Vector3 high{LerpClamped(p0.x, p3.x, fx) * scale.x, LerpClamped(p0.y, p3.y, fy) * scale.y, p0.z * scale.z};
            WriteCorners(positions, v, {origin.x + lowCorner.x, origin.y + lowCorner.y, origin.z + lowCorner.z},
                         {origin.x + high.x, origin.y + high.y, 0.0f});
            // The cut keeps the tile's lower-left part.
            WriteCutUVs(uvs, v, uv0, uv3, 0.0f, 0.0f, fx, fy, rotated);
        }
    }
}

// Repeats the record's first six indices for each tile, moved on by four vertices a time. With
// firstVertex 10, tile 2 turns index 3 into 10 + 8 + 3 = 21 and fills entries 12 to 17 after the
// offset. The size must equal the one given to WriteTiles, or the indices and vertices describe
// different tiles.
void sp2dSpriteGeometry::WriteTiledIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                           sp2dSpriteRecord* record, Vector2 sizePixels)
{
    int32_t columns = 0, rows = 0;
    const int32_t tiles = TileTotal(record, sizePixels, columns, rows);
    ravlex::ArrayOf<int32_t>* source = ravlex::NullCheck(record->triangleIndices);
    ravlex::NullCheck(indices);
    for (int32_t tile = 0; tile < tiles; ++tile)
        for (int32_t i = 0; i < 6; ++i)
            (*indices)[offset + 6 * tile + i] = firstVertex + 4 * tile + (*source)[i];
}

} // namespace game
