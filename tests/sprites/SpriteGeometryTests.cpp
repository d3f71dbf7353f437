// The sprite geometry writers: colour bytes, anchor offsets, quads and their indices written at an offset into the
// caller's arrays, and the box triangle tables.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/sprites/sp2dSpriteGeometry.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using game::sp2dSpriteGeometry;
using TavixEngine::Color;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;
using TavixEngine::Vector4;

// Calls the static writers of sp2dSpriteGeometry on arrays made in the tests and compares the
// entries with values worked out here or spelt out as literals. The writers take an offset into
// the caller's array, so several arrays are made longer than the range written, and the entries
// outside it must keep their zeros. A range that does not fit must raise a script exception and
// leave the array's length alone. The box tables are static data, read after the class constructor
// has run.
class SpriteGeometryTest : public SpriteSceneTest
{
protected:
    // Clamping comes before the cast because converting a float outside the byte range is
    // undefined in C++. So 1.2 gives 255, -0.1 gives 0, and fractions are cut off, not rounded.
    static uint8_t Byte(float channel) { return static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }
};

TEST_F(SpriteGeometryTest, ColoursAreClampedScaledAndTruncatedIntoTheirEntries)
{
    struct Case {
        const char* name;
        Color color;
        bool premultiplied;
    };
    const Case cases[] = {
        {"straight", {0.5f, 1.2f, -0.1f, 0.8f}, false},
        {"premultiplied", {0.5f, 1.2f, -0.1f, 0.8f}, true},
        {"premultiplied past one", {1.5f, 0.25f, 0.75f, 2.0f}, true},
        {"transparent", {0.9f, 0.3f, 0.6f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Five entries with three written from index 1, which leaves one entry on each side to
        // show a write outside the range.
        auto* colors = ravlex::NewArray<Color32>(5);
        sp2dSpriteGeometry::WriteColors(colors, 1, 3, c.premultiplied, c.color);
        // The factor is the alpha as given, and clamping follows the multiplication. With alpha 2,
        // green 0.25 becomes 0.5 and gives 127; clamping alpha first would give 63. Likewise 1.2
        // times alpha 0.8 is 0.96 and gives 244, where clamping the channel first would give 204.
        const float factor = c.premultiplied ? c.color.a : 1.0f;
        const Color32 expected{Byte(c.color.r * factor), Byte(c.color.g * factor), Byte(c.color.b * factor),
                               Byte(c.color.a)};
        for (int32_t i = 0; i < 5; ++i)
        {
            const Color32 got = (*colors)[i];
            // Entries 0 and 4 must still hold the zeros the new array started with.
            const Color32 want = i >= 1 && i <= 3 ? expected : Color32{};
            EXPECT_EQ(got.r, want.r) << i;
            EXPECT_EQ(got.g, want.g) << i;
            EXPECT_EQ(got.b, want.b) << i;
            EXPECT_EQ(got.a, want.a) << i;
        }
    }
    // The truncation, spelt out once: 0.5 * 255 = 127.5 gives 127, and 0.4 (0.5 times alpha 0.8) gives 102.
    auto* colors = ravlex::NewArray<Color32>(1);
    sp2dSpriteGeometry::WriteColors(colors, 0, 1, true, {0.5f, 0.0f, 0.0f, 0.8f});
    EXPECT_EQ((*colors)[0].r, 102);
    sp2dSpriteGeometry::WriteColors(colors, 0, 1, false, {0.5f, 0.0f, 0.0f, 0.8f});
    EXPECT_EQ((*colors)[0].r, 127);
}

TEST_F(SpriteGeometryTest, AnchorOffsetsMeasureFromTheTopLeftInWholePixels)
{
    const float width = 5;
    const float height = 3;
    // Runs past the nine grid anchors on purpose: 9, 10 and 11 must give a zero offset.
    for (int32_t anchor = 0; anchor < 12; ++anchor)
    {
        SCOPED_TRACE(anchor);
        const Vector2 offset = sp2dSpriteGeometry::AnchorOffsetPixels(anchor, width, height);
        float x = 0;
        float y = 0;
        if (anchor <= 8)
        {
            const int32_t column = anchor % 3;
            // Rows count from the bottom but the offset is measured from the top, hence 2 - row
            // below: row 0 lies a full height down, row 2 at zero.
            const int32_t row = anchor / 3;
            // Truncation comes last. For column 2 the product 2.5 * 2 = 5 is the full width;
            // cutting 2.5 to 2 first would give 4 and miss the right edge.
            x = std::trunc(width * 0.5f * static_cast<float>(column));
            y = std::trunc(height * 0.5f * static_cast<float>(2 - row));
        }
        EXPECT_FLOAT_EQ(offset.x, x);
        EXPECT_FLOAT_EQ(offset.y, y);
    }
    // Middle centre of 5 x 3 truncates towards zero: (2, 1), not (2.5, 1.5).
    EXPECT_FLOAT_EQ(sp2dSpriteGeometry::AnchorOffsetPixels(4, 5, 3).x, 2.0f);
    EXPECT_FLOAT_EQ(sp2dSpriteGeometry::AnchorOffsetPixels(4, 5, 3).y, 1.0f);
    EXPECT_FLOAT_EQ(sp2dSpriteGeometry::AnchorOffsetPixels(0, 5, 3).y, 3.0f);
}

TEST_F(SpriteGeometryTest, AQuadScalesPositionsOnlyAndCopiesNormalsAndTangents)
{
    game::sp2dSpriteRecord* record = Quad({.x0 = -2, .y0 = -1, .x1 = 4, .y1 = 3, .u0 = 0.1f, .v0 = 0.2f, .u1 = 0.6f,
                                           .v1 = 0.9f});
    // Normals and tangents differ from vertex to vertex and are not all of unit length, so
    // scaling, normalising or mixing up vertices would show.
    record->vertexNormals = ArrayOfValues<Vector3>({{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}});
    record->vertexTangents = ArrayOfValues<Vector4>({{1, 0, 0, -1}, {0, 1, 0, 1}, {0, 0, 1, -1}, {2, 3, 4, 1}});
    // An order unlike a plain 0, 1, 2 run, so the index check proves that the record's own list is
    // copied.
    record->triangleIndices = ArrayOfValues<int32_t>({0, 3, 1, 2, 3, 0});
    // Three different factors, one of them negative, so swapped axes or a lost sign would show:
    // the corner y values -1 and 3 become 3 and -9.
    const Vector3 scale{2, -3, 0.5f};
    // Six entries for four vertices at offset 1, so entries 0 and 5 must stay untouched.
    auto* positions = ravlex::NewArray<Vector3>(6);
    auto* uvs = ravlex::NewArray<Vector2>(6);
    auto* normals = ravlex::NewArray<Vector3>(6);
    auto* tangents = ravlex::NewArray<Vector4>(6);
    sp2dSpriteGeometry::WriteQuad(positions, uvs, normals, tangents, 1, record, scale);
    for (int32_t j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        const Vector3 p = (*record->vertexPositions)[j];
        EXPECT_FLOAT_EQ((*positions)[1 + j].x, p.x * scale.x);
        EXPECT_FLOAT_EQ((*positions)[1 + j].y, p.y * scale.y);
        EXPECT_FLOAT_EQ((*positions)[1 + j].z, p.z * scale.z);
        EXPECT_FLOAT_EQ((*uvs)[1 + j].x, (*record->vertexUVs)[j].x);
        EXPECT_FLOAT_EQ((*uvs)[1 + j].y, (*record->vertexUVs)[j].y);
        // Vertex 1 has normal y = 1, which would read -3 if the position scale were applied to
        // normals too.
        EXPECT_FLOAT_EQ((*normals)[1 + j].y, (*record->vertexNormals)[j].y);
        EXPECT_FLOAT_EQ((*tangents)[1 + j].w, (*record->vertexTangents)[j].w);
        // The last tangent has z = 4, which would become 2 under the z scale of 0.5.
        EXPECT_FLOAT_EQ((*tangents)[1 + j].z, (*record->vertexTangents)[j].z);
    }
    EXPECT_FLOAT_EQ((*positions)[0].x, 0.0f) << "before the offset nothing is written";
    EXPECT_FLOAT_EQ((*positions)[5].y, 0.0f);
    // Without normal and tangent arrays only positions and uvs are written.
    sp2dSpriteGeometry::WriteQuad(positions, uvs, nullptr, nullptr, 2, record, {1, 1, 1});
    // At offset 2 the quad fills entries 2 to 5, so entry 5, zero until now, takes the top-right
    // corner with its unscaled y of 3.
    EXPECT_FLOAT_EQ((*positions)[5].y, 3.0f);

    auto* indices = ravlex::NewArray<int32_t>(8);
    sp2dSpriteGeometry::WriteQuadIndices(indices, 2, 10, record);
    // Two untouched zeros, then the record's indices 0, 3, 1, 2, 3, 0 with the base vertex 10
    // added. The first number passed is the place in the index array, the second the vertex base.
    const int32_t expected[8] = {0, 0, 10, 13, 11, 12, 13, 10};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ((*indices)[i], expected[i]) << i;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    sp2dSpriteGeometry::QuadCounts(record, vertexCount, indexCount);
    EXPECT_EQ(vertexCount, 4);
    EXPECT_EQ(indexCount, 6);
}

TEST_F(SpriteGeometryTest, AWritePastTheCallersArrayRaisesTheIndexErrorAndGrowsNothing)
{
    game::sp2dSpriteRecord* record = Quad({});
    struct Case {
        const char* name;
        // The call is stored and not made here, so that the exception is raised inside the try
        // block below.
        std::function<void()> write;
        ravlex::Array* target;
        int32_t length;
    };
    auto* positions = ravlex::NewArray<Vector3>(4);
    auto* shortUVs = ravlex::NewArray<Vector2>(3);
    auto* colors = ravlex::NewArray<Color32>(4);
    auto* indices = ravlex::NewArray<int32_t>(5);
    // The ranges just miss fitting: offset 1 plus four vertices needs five positions of 4, four
    // uvs go into 3, colours 2 to 4 go into an array ending at 3, one colour starts at -1, and six
    // indices go into 5.
    const Case cases[] = {
        {"positions at offset 1", [&] { sp2dSpriteGeometry::WriteQuad(positions, shortUVs, nullptr, nullptr, 1, record,
                                                                       {1, 1, 1}); }, positions, 4},
        {"uvs one short", [&] { sp2dSpriteGeometry::WriteQuad(positions, shortUVs, nullptr, nullptr, 0, record,
                                                               {1, 1, 1}); }, shortUVs, 3},
        {"colours past the end", [&] { sp2dSpriteGeometry::WriteColors(colors, 2, 3, false, {1, 1, 1, 1}); }, colors, 4},
        {"colours before the start", [&] { sp2dSpriteGeometry::WriteColors(colors, -1, 1, false, {1, 1, 1, 1}); },
         colors, 4},
        {"indices one short", [&] { sp2dSpriteGeometry::WriteQuadIndices(indices, 0, 0, record); }, indices, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stays false both when nothing is raised and when the script exception is of another
        // kind, so either case fails the check.
        bool raised = false;
        try
        {
            c.write();
        }
        catch (const ravlex::ScriptException& error)
        {
            raised = ravlex::IsInstance(error.Get(), ravlex::ClassOf<ravlex::IndexOutOfRangeException>()) != nullptr;
        }
        EXPECT_TRUE(raised);
        // Just the length is compared; entries written before the exception was raised are not
        // looked at.
        EXPECT_EQ(c.target->Length(), c.length);
    }
}

TEST_F(SpriteGeometryTest, TheBoxTablesCoverEveryFaceOutwardAndMirrored)
{
    // Run explicitly because the tables are read below as plain static members, with no method
    // call first that could have started the constructor.
    ravlex::RunClassConstructor(ravlex::ClassOf<sp2dSpriteGeometry>());
    const Vector3* corners = sp2dSpriteGeometry::boxCorners;
    for (int32_t i = 0; i < 8; ++i)
    {
        // The corner's index encodes its position: bit 0 is z, bit 1 is x and bit 2 is y. Corner
        // 5, binary 101, is at x = -1, y = 1, z = 1.
        EXPECT_FLOAT_EQ(corners[i].z, (i & 1) ? 1.0f : -1.0f) << i;
        EXPECT_FLOAT_EQ(corners[i].x, (i & 2) ? 1.0f : -1.0f) << i;
        EXPECT_FLOAT_EQ(corners[i].y, (i & 4) ? 1.0f : -1.0f) << i;
    }
    // Six faces of two triangles each make twelve, at three indices apiece.
    for (int32_t t = 0; t < 12; ++t)
    {
        SCOPED_TRACE(t);
        const int32_t* tri = sp2dSpriteGeometry::boxTriangles + 3 * t;
        const int32_t* mirrored = sp2dSpriteGeometry::boxTrianglesMirrored + 3 * t;
        const Vector3 a = corners[tri[0]], b = corners[tri[1]], c = corners[tri[2]];
        // The plain quad's rule: the cross product of the first two edges points out of the face.
        const Vector3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
        const Vector3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vector3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const Vector3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        // The box is centred on the origin, so a triangle's centre also points outwards from it. A
        // positive dot product means the normal faces out; a reversed triangle gives a negative
        // value and a degenerate one zero.
        EXPECT_GT(normal.x * centre.x + normal.y * centre.y + normal.z * centre.z, 0.0f);
        // Swapping the first and last index reverses the winding and keeps the same corners. That
        // is what a box needs when its scale is negative on an odd number of axes, since such a
        // scale turns the triangles inside out.
        EXPECT_EQ(mirrored[0], tri[2]);
        EXPECT_EQ(mirrored[1], tri[1]);
        EXPECT_EQ(mirrored[2], tri[0]);
    }
}

} // namespace
