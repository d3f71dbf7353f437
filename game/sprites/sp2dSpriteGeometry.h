// sp2dSpriteGeometry: pure functions that turn a sprite record into mesh data (positions, uvs, 4-byte colours,
// triangle indices) written into arrays the caller sized with the matching count, at a given offset.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dSpriteRecord;

// Anchors 0 to 8: lower-left, lower-centre, lower-right, middle-left, ..., upper-right; above 8: no offset.
struct sp2dSpriteGeometry : ravlex::Object {
    // The twelve triangles of a box over its eight corners, facing out under a transform that keeps handedness,
    // and the same wound the other way for one that mirrors. Constant data like the sliced table, so compiled
    // callers need no class constructor to have run.
    static const int32_t boxTriangles[36];
    static const int32_t boxTrianglesMirrored[36];
    // The corners of [-1, 1]^3: bit 0 of the index sets z = +1, bit 1 x = +1, bit 2 y = +1.
    static const TavixEngine::Vector3 boxCorners[8];
    // Identity at start; the box collider writer overwrites only its diagonal and translation.
    static TavixEngine::Matrix4x4 boxScratchMatrix;

    // Entries offset .. offset + count - 1 get the colour (times alpha first when premultiplied), each channel
    // clamped to [0, 1], times 255, truncated.
    static void WriteColors(ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t offset, int32_t count,
                            bool premultiplied, TavixEngine::Color color);
    // The anchor point in whole pixels from the image's top-left corner, y down.
    static TavixEngine::Vector2 AnchorOffsetPixels(int32_t anchor, float width, float height);
    static void QuadCounts(sp2dSpriteRecord* record, int32_t& outVertexCount, int32_t& outIndexCount);
    // Positions scaled, uvs, and (when both the array and the record have them) unscaled normals and tangents.
    static void WriteQuad(ravlex::ArrayOf<TavixEngine::Vector3>* positions, ravlex::ArrayOf<TavixEngine::Vector2>* uvs,
                          ravlex::ArrayOf<TavixEngine::Vector3>* normals, ravlex::ArrayOf<TavixEngine::Vector4>* tangents,
                          int32_t offset, sp2dSpriteRecord* record, TavixEngine::Vector3 scale);
    static void WriteQuadIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                 sp2dSpriteRecord* record);

    // The shapes that stretch or cut one four-vertex record (corners 0 bottom-left and 3 top-right, the sliced grid
    // also 1 and 2). Each writer also gives the box around what it wrote: its centre and half-size, z from the
    // caller's box centre z and half-depth. A record of another vertex count gives counts of 0 and is not written,
    // the clipped and sliced writers then giving a zero box.
    // Nine cells over the 4 x 4 grid, the centre cell's six entries last; constant data, so it needs no class
    // constructor to have run.
    static const int32_t slicedTriangles[54];
    static void ClippedCounts(sp2dSpriteRecord* record, int32_t& outVertexCount, int32_t& outIndexCount);
    // The part between two corners given as fractions of the untrimmed image (clamped to 0..1).
    static void WriteClippedQuad(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                 ravlex::ArrayOf<TavixEngine::Vector2>* uvs, int32_t offset,
                                 TavixEngine::Vector3& outBoxCentre, TavixEngine::Vector3& outBoxHalfSize,
                                 sp2dSpriteRecord* record, TavixEngine::Vector3 scale, TavixEngine::Vector2 clipLow,
                                 TavixEngine::Vector2 clipHigh, float boxCentreZ, float boxHalfDepth);
    static void WriteClippedIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                    sp2dSpriteRecord* record);
    static void SlicedCounts(sp2dSpriteRecord* record, bool borderOnly, int32_t& outVertexCount,
                             int32_t& outIndexCount);
    // A panel of sizePixels atlas pixels whose borders keep their size: borders are fractions of the record's quad.
    static void WriteSlicedGrid(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                ravlex::ArrayOf<TavixEngine::Vector2>* uvs, int32_t offset,
                                TavixEngine::Vector3& outBoxCentre, TavixEngine::Vector3& outBoxHalfSize,
                                sp2dSpriteRecord* record, int32_t anchor, TavixEngine::Vector3 scale,
                                TavixEngine::Vector2 sizePixels, TavixEngine::Vector2 borderLeftBottom,
                                TavixEngine::Vector2 borderRightTop, float boxCentreZ, float boxHalfDepth);
    static void WriteSlicedIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                   sp2dSpriteRecord* record, bool borderOnly);
    // Whole or cut tiles of the untrimmed image across sizePixels atlas pixels: 4 vertices and 6 indices each. A
    // size that gives no tile, or more than the index range holds, gives 0 tiles.
    static void TiledCounts(sp2dSpriteRecord* record, TavixEngine::Vector2 sizePixels, int32_t& outVertexCount,
                            int32_t& outIndexCount);
    static void WriteTiles(ravlex::ArrayOf<TavixEngine::Vector3>* positions, ravlex::ArrayOf<TavixEngine::Vector2>* uvs,
                           int32_t offset, TavixEngine::Vector3& outBoxCentre, TavixEngine::Vector3& outBoxHalfSize,
                           sp2dSpriteRecord* record, int32_t anchor, TavixEngine::Vector3 scale,
                           TavixEngine::Vector2 sizePixels, float boxCentreZ, float boxHalfDepth);
    static void WriteTiledIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                  sp2dSpriteRecord* record, TavixEngine::Vector2 sizePixels);

    // Eight corners of the box (centre, half-size, each times the sprite scale) through the sprite matrix, and 36
    // indices from the first vertex: the mirrored list when the matrix's diagonal times the scale is negative.
    static void AppendBoxCollider(ravlex::ArrayOf<TavixEngine::Vector3>* vertices, ravlex::ArrayOf<int32_t>* indices,
                                  int32_t vertexOffset, int32_t indexOffset, int32_t firstVertex,
                                  TavixEngine::Matrix4x4 spriteMatrix, TavixEngine::Vector3 boxCentre,
                                  TavixEngine::Vector3 boxHalfSize, TavixEngine::Vector3 spriteScale);
    // The record's collider points (scaled) through the matrix and its front or back triangles: the back ones only
    // when the matrix itself mirrors.
    static void AppendMeshCollider(ravlex::ArrayOf<TavixEngine::Vector3>* vertices, ravlex::ArrayOf<int32_t>* indices,
                                   int32_t vertexOffset, int32_t indexOffset, int32_t firstVertex,
                                   sp2dSpriteRecord* record, TavixEngine::Matrix4x4 spriteMatrix,
                                   TavixEngine::Vector3 spriteScale);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSpriteGeometry)
