// sp2dSpriteGeometry: the sprite shapes' mesh writers.
#include "game/sprites/sp2dSpriteGeometry.h"

#include "game/sprites/sp2dSpriteRecord.h"

#include "kits/ravlex/Exception.h"

#include <algorithm>
#include <cmath>

namespace game {

int32_t sp2dSpriteGeometry::boxTriangles[36];
int32_t sp2dSpriteGeometry::boxTrianglesMirrored[36];
TavixEngine::Vector3 sp2dSpriteGeometry::boxCorners[8];
TavixEngine::Matrix4x4 sp2dSpriteGeometry::boxScratchMatrix;

namespace {

uint8_t ColorByte(float channel)
{
    // NaN and anything below 0 give 0.
    if (!(channel > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(channel, 1.0f) * 255.0f);
}

// Corners of one face of the box, going round it: the face whose axis (0 x, 1 y, 2 z) has the given sign.
void FaceCorners(int32_t axis, int32_t sign, int32_t outCorners[4])
{
    // Bit of each axis in a corner's index (x bit 1, y bit 2, z bit 0) and the other two axes in order.
    static const int32_t kAxisBit[3] = {2, 4, 1};
    const int32_t u = (axis + 1) % 3;
    const int32_t v = (axis + 2) % 3;
    const int32_t fixed = sign > 0 ? kAxisBit[axis] : 0;
    outCorners[0] = fixed;
    outCorners[1] = fixed | kAxisBit[u];
    outCorners[2] = fixed | kAxisBit[u] | kAxisBit[v];
    outCorners[3] = fixed | kAxisBit[v];
}

// Twelve triangles, each face split in two and wound so that the face's normal by the quads' rule (the cross
// product of the first two edges, as the plain quad 0, 3, 1 gives -z towards the camera) points out.
void MakeBoxTriangles(const TavixEngine::Vector3 corners[8], int32_t outFront[36], int32_t outMirrored[36])
{
    int32_t at = 0;
    for (int32_t axis = 0; axis < 3; ++axis)
        for (int32_t sign : {-1, 1})
        {
            int32_t c[4];
            FaceCorners(axis, sign, c);
            const TavixEngine::Vector3 p0 = corners[c[0]], p1 = corners[c[1]], p2 = corners[c[2]];
            const TavixEngine::Vector3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
            const TavixEngine::Vector3 e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
            const float normal[3] = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
            const bool outward = normal[axis] * static_cast<float>(sign) > 0.0f;
            const int32_t order[6] = {c[0], c[1], c[2], c[2], c[3], c[0]};
            for (int32_t k = 0; k < 6; ++k)
            {
                const int32_t forward = order[k];
                const int32_t backward = order[(k / 3) * 3 + 2 - k % 3];
                outFront[at + k] = outward ? forward : backward;
                outMirrored[at + k] = outward ? backward : forward;
            }
            at += 6;
        }
}

} // namespace

void sp2dSpriteGeometry::StaticConstructor()
{
    for (int32_t i = 0; i < 8; ++i)
        boxCorners[i] = {(i & 2) != 0 ? 1.0f : -1.0f, (i & 4) != 0 ? 1.0f : -1.0f, (i & 1) != 0 ? 1.0f : -1.0f};
    MakeBoxTriangles(boxCorners, boxTriangles, boxTrianglesMirrored);
    boxScratchMatrix = TavixEngine::Matrix4x4{};
    boxScratchMatrix.e00 = boxScratchMatrix.e11 = boxScratchMatrix.e22 = boxScratchMatrix.e33 = 1.0f;
}

void sp2dSpriteGeometry::WriteColors(ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t offset, int32_t count,
                                     bool premultiplied, TavixEngine::Color color)
{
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

TavixEngine::Vector2 sp2dSpriteGeometry::AnchorOffsetPixels(int32_t anchor, float width, float height)
{
    if (anchor < 0 || anchor > 8)
        return {0.0f, 0.0f};
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    const float x = column == 0 ? 0.0f : column == 1 ? std::trunc(width * 0.5f) : std::trunc(width);
    const float y = row == 0 ? std::trunc(height) : row == 1 ? std::trunc(height * 0.5f) : 0.0f;
    return {x, y};
}

void sp2dSpriteGeometry::QuadCounts(sp2dSpriteRecord* record, int32_t& outVertexCount, int32_t& outIndexCount)
{
    ravlex::NullCheck(record);
    outVertexCount = ravlex::NullCheck(record->vertexPositions)->Length();
    outIndexCount = ravlex::NullCheck(record->triangleIndices)->Length();
}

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
    if (normals != nullptr && record->vertexNormals != nullptr)
        for (int32_t k = 0; k < record->vertexNormals->Length(); ++k)
            (*normals)[offset + k] = record->vertexNormals->Elements()[k];
    if (tangents != nullptr && record->vertexTangents != nullptr)
        for (int32_t k = 0; k < record->vertexTangents->Length(); ++k)
            (*tangents)[offset + k] = record->vertexTangents->Elements()[k];
}

void sp2dSpriteGeometry::WriteQuadIndices(ravlex::ArrayOf<int32_t>* indices, int32_t offset, int32_t firstVertex,
                                          sp2dSpriteRecord* record)
{
    ravlex::ArrayOf<int32_t>* source = ravlex::NullCheck(ravlex::NullCheck(record)->triangleIndices);
    ravlex::NullCheck(indices);
    for (int32_t i = 0; i < source->Length(); ++i)
        (*indices)[offset + i] = firstVertex + source->Elements()[i];
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dSpriteGeometry, "Assembly-CSharp.dll", "Game", "sp2dSpriteGeometry")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Sealed);
    b.StaticConstructor(&game::sp2dSpriteGeometry::StaticConstructor);
    RAVLEX_METHODS(WriteColors, AnchorOffsetPixels, WriteQuad, WriteQuadIndices, WriteClippedIndices,
                   WriteSlicedIndices, WriteTiledIndices);
}
