// sp2dSpriteGeometry: the sprite shapes' mesh writers.
#include "game/sprites/sp2dSpriteGeometry.h"

#include "game/sprites/sp2dSpriteRecord.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <cmath>

namespace game {

// Faces -x, +x, -y, +y, -z, +z, two triangles each, their normals by the quads' rule (the cross product of the
// first two edges, as the plain quad 0, 3, 1 gives -z towards the camera) pointing out of the box.
const int32_t sp2dSpriteGeometry::boxTriangles[36] = {
    5, 4, 0, 0, 1, 5, 2, 6, 7, 7, 3, 2, 3, 1, 0, 0, 2, 3, 4, 5, 7, 7, 6, 4, 6, 2, 0, 0, 4, 6, 1, 3, 7, 7, 5, 1,
};
// Each triangle of the list above with its first and last corners swapped.
const int32_t sp2dSpriteGeometry::boxTrianglesMirrored[36] = {
    0, 4, 5, 5, 1, 0, 7, 6, 2, 2, 3, 7, 0, 1, 3, 3, 2, 0, 7, 5, 4, 4, 6, 7, 0, 2, 6, 6, 4, 0, 7, 3, 1, 1, 5, 7,
};
// The box triangle tables index this array, so its order is part of their meaning and cannot
// change alone. Index 5 is binary 101, z and y up and x down, which gives {-1, 1, 1}.
const TavixEngine::Vector3 sp2dSpriteGeometry::boxCorners[8] = {
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1},
};
// Shared by successive calls: AppendBoxCollider rewrites the same six entries before each
// multiply, so nothing carries over from one box to the next, provided two calls never overlap.
// The other entries must stay as the identity has them.
TavixEngine::Matrix4x4 sp2dSpriteGeometry::boxScratchMatrix = TavixEngine::Matrix4x4::GetIdentity();

namespace {

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and only 1 or more reaches 255.
uint8_t ColorByte(float channel)
{
    // NaN and anything below 0 give 0.
    if (!(channel > 0.0f))
        return 0;
    // The upper clamp has to come before the cast, because converting a float beyond the byte's
    // range is undefined in C++.
    return static_cast<uint8_t>(std::min(channel, 1.0f) * 255.0f);
}

} // namespace

void sp2dSpriteGeometry::WriteColors(ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t offset, int32_t count,
                                     bool premultiplied, TavixEngine::Color color)
{
    // The multiplication comes before ColorByte clamps, so a channel above 1 can survive it: red 2
    // at alpha 0.5 becomes 1 and is stored as 255. The colour is a by-value copy, so the caller's
    // own is not altered.
    if (premultiplied)
    {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    const TavixEngine::Color32 bytes{ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a)};
    ravlex::NullCheck(colors);
    for (int32_t i = 0; i < count; ++i)
        (*colors)[offset + i] = bytes;
}

// Splits the anchor into a column and a row counted from the bottom, then turns the row round
// because y runs down. For a 33 x 20 image, anchor 4 gives (16, 10), anchor 0 gives (0, 20) and
// anchor 8 gives (33, 0).
TavixEngine::Vector2 sp2dSpriteGeometry::AnchorOffsetPixels(int32_t anchor, float width, float height)
{
    // The zero offset for an unknown anchor is the same point as anchor 6, the upper-left corner.
    if (anchor < 0 || anchor > 8)
        return {0.0f, 0.0f};
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    const float x = column == 0 ? 0.0f : column == 1 ? std::trunc(width * 0.5f) : std::trunc(width);
    const float y = row == 0 ? std::trunc(height) : row == 1 ? std::trunc(height * 0.5f) : 0.0f;
    return {x, y};
}

// Sizes come from the record's own arrays, so a record of any vertex count works here. WriteQuad
// and WriteQuadIndices loop over the same arrays, which keeps the counts and the writes in step.
void sp2dSpriteGeometry::QuadCounts(sp2dSpriteRecord* record, int32_t& outVertexCount, int32_t& outIndexCount)
{
    ravlex::NullCheck(record);
    outVertexCount = ravlex::NullCheck(record->vertexPositions)->Length();
    outIndexCount = ravlex::NullCheck(record->triangleIndices)->Length();
}

// Each attribute is copied by the length of its own source array, so a record's uvs, normals and
// tangents must not outnumber its positions, or they run into the entries of the next sprite.
void sp2dSpriteGeometry::WriteQuad(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                   ravlex::ArrayOf<TavixEngine::Vector2>* uvs,
                                   ravlex::ArrayOf<TavixEngine::Vector3>* normals,
                                   ravlex::ArrayOf<TavixEngine::Vector4>* tangents, int32_t offset,
                                   sp2dSpriteRecord* record, TavixEngine::Vector3 scale)
{
    ravlex::NullCheck(record);
    ravlex::ArrayOf<TavixEngine::Vector3>* source = ravlex::NullCheck(record->vertexPositions);
    ravlex::NullCheck(positions);
    for (int32_t j = 0; j < source->Length(); ++j)
        (*positions)[offset + j] = TavixEngine::Vector3::MultiplyComponents(source->Elements()[j], scale);
    ravlex::ArrayOf<TavixEngine::Vector2>* sourceUVs = ravlex::NullCheck(record->vertexUVs);
    ravlex::NullCheck(uvs);
    for (int32_t i = 0; i < sourceUVs->Length(); ++i)
        (*uvs)[offset + i] = sourceUVs->Elements()[i];
    // A record without normals leaves the caller's entries as they were; tangents are treated the
    // same way.
    if (normals != nullptr && record->vertexNormals != nullptr)
        for (int32_t k = 0; k < record->vertexNormals->Length(); ++k)
            (*normals)[offset + k] = record->vertexNormals->Elements()[k];
    if (tangents != nullptr && record->vertexTangents != nullptr)
        for (int32_t k = 0; k < record->vertexTangents->Length(); ++k)
            (*tangents)[offset + k] = record->vertexTangents->Elements()[k];
}

// The two bases differ: offset says where in the index array to write, firstVertex is added to the
// values. For a second quad after a first, offset 6 and firstVertex 4 turn the record's index 3
// into 7.
void sp2dSpriteGeometry::WriteQuadIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                          sp2dSpriteRecord* record)
{
    ravlex::ArrayOf<int32_t>* source = ravlex::NullCheck(ravlex::NullCheck(record)->triangleIndices);
    ravlex::NullCheck(indices);
    for (int32_t i = 0; i < source->Length(); ++i)
        (*indices)[offset + i] = firstVertex + source->Elements()[i];
}

void sp2dSpriteGeometry::AppendBoxCollider(ravlex::ArrayOf<TavixEngine::Vector3>* vertices,
                                           ravlex::ArrayOf<int32_t>* indices, int32_t vertexOffset,
                                           int32_t indexOffset, int32_t firstVertex,
                                           TavixEngine::Matrix4x4 spriteMatrix, TavixEngine::Vector3 boxCentre,
                                           TavixEngine::Vector3 boxHalfSize, TavixEngine::Vector3 spriteScale)
{
    // The corners are at -1 and +1, so the half-size serves as the diagonal. With half-size 2,
    // centre 1 and scale 3 the diagonal is 6 and the translation 3, which puts the corners at -3
    // and 9.
    boxScratchMatrix.e00 = boxHalfSize.x * spriteScale.x;
    boxScratchMatrix.e11 = boxHalfSize.y * spriteScale.y;
    boxScratchMatrix.e22 = boxHalfSize.z * spriteScale.z;
    boxScratchMatrix.e03 = boxCentre.x * spriteScale.x;
    boxScratchMatrix.e13 = boxCentre.y * spriteScale.y;
    boxScratchMatrix.e23 = boxCentre.z * spriteScale.z;
    // The box matrix stands on the right, so it is applied first: unit cube to scaled box, then
    // box through the sprite matrix.
    const TavixEngine::Matrix4x4 m = TavixEngine::Matrix4x4::Multiply(spriteMatrix, boxScratchMatrix);
    ravlex::NullCheck(vertices);
    for (int32_t i = 0; i < 8; ++i)
        (*vertices)[vertexOffset + i] = m.ApplyToPoint(boxCorners[i]);
    // Only the sign matters, and two flips cancel: a scale of -1 on x under a matrix whose e00 is
    // negative keeps the outward list. A product of 0 also takes that list.
    const float handedness = spriteMatrix.e00 * spriteMatrix.e11 * spriteMatrix.e22 *
                             (spriteScale.x * spriteScale.y * spriteScale.z);
    const int32_t* table = handedness >= 0.0f ? boxTriangles : boxTrianglesMirrored;
    ravlex::NullCheck(indices);
    for (int32_t j = 0; j < 36; ++j)
        (*indices)[indexOffset + j] = firstVertex + table[j];
}

void sp2dSpriteGeometry::AppendMeshCollider(ravlex::ArrayOf<TavixEngine::Vector3>* vertices,
                                            ravlex::ArrayOf<int32_t>* indices, int32_t vertexOffset,
                                            int32_t indexOffset, int32_t firstVertex, sp2dSpriteRecord* record,
                                            TavixEngine::Matrix4x4 spriteMatrix, TavixEngine::Vector3 spriteScale)
{
    // The caller makes room for one vertex per collider point and one index per entry of the
    // triangle list chosen below.
    ravlex::NullCheck(record);
    ravlex::ArrayOf<TavixEngine::Vector3>* points = ravlex::NullCheck(record->colliderPoints);
    ravlex::NullCheck(vertices);
    for (int32_t i = 0; i < points->Length(); ++i)
        (*vertices)[vertexOffset + i] =
            spriteMatrix.ApplyToPoint(TavixEngine::Vector3::MultiplyComponents(points->Elements()[i], spriteScale));
    const bool mirrors = spriteMatrix.e00 * spriteMatrix.e11 * spriteMatrix.e22 < 0.0f;
    // Only the chosen list is checked and read. Both lists index the same collider points, so the
    // vertices written above suit either one.
    ravlex::ArrayOf<int32_t>* triangles =
        ravlex::NullCheck(mirrors ? record->colliderTrianglesBack : record->colliderTrianglesFront);
    ravlex::NullCheck(indices);
    for (int32_t j = 0; j < triangles->Length(); ++j)
        (*indices)[indexOffset + j] = firstVertex + triangles->Elements()[j];
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSpriteGeometry, "Assembly-CSharp.dll", "Game", "sp2dSpriteGeometry")
{
    // Abstract and sealed together describe a static class: it can be neither instantiated nor
    // derived from. The methods that return results through reference parameters are the ones left
    // out of the list below.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(WriteColors, AnchorOffsetPixels, WriteQuad, WriteQuadIndices, WriteClippedIndices,
                   WriteSlicedIndices, WriteTiledIndices, AppendBoxCollider, AppendMeshCollider);
}
