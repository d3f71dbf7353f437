// Tests of sprite outline generation from a texture: paths, tight mesh, rectangle and UV transform for a table of
// hand-made masks, the extrude range, rectangles partly outside the texture, unreadable textures and the 16-bit
// vertex limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"
#include "textures/Polygon2D.h"
#include "textures/SpriteOutline.h"
#include "textures/SpriteOutlineGenerator.h"
#include "textures/tests/OutlineTestSupport.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Keeps what the generator hands to a sprite's geometry.
class RecordedMesh : public SpriteMeshOutput
{
public:
    // Copies both arrays, so a test can look at them after the generator's buffers are gone. A
    // second call replaces what the first one left, and only the counter shows that there were
    // two.
    void ReplaceMesh(const Vector2f* positions, uint32_t vertexCount, const uint16_t* indices,
                     uint32_t indexCount) override
    {
        ++calls;
        vertices.assign(positions, positions + vertexCount);
        // The parameter hides the member of the same name, so the member has to be reached through
        // this.
        this->indices.assign(indices, indices + indexCount);
    }
    // Zero here means that no mesh was handed over at all, which an empty vertex list alone could
    // not tell apart from an empty mesh.
    int calls = 0;
    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;
};

// One set of outputs for one generation. The rectangle and the transform start at -7, a value no
// case here expects as a result, so a test can tell an output left alone from one written as zero.
struct Outputs
{
    Polygon2D paths;
    RecordedMesh mesh;
    Rectf rect{-7.0f, -7.0f, -7.0f, -7.0f};
    Vector4f uvTransform{-7.0f, -7.0f, -7.0f, -7.0f};
    // The pointers lead into this object, so it has to outlive the call they are passed to.
    SpriteOutlineOutputs Pointers() { return {&paths, &mesh, &rect, &uvTransform}; }
};

// Copies a path into a standard vector, which gives the tests whole-path comparison and the
// container that SignedArea and PointInPolygon take here.
std::vector<Vector2f> PathPoints(const Polygon2D& polygon, int32_t index)
{
    const Polygon2D::Path& path = polygon.GetPath(index);
    return std::vector<Vector2f>(path.begin(), path.end());
}

// Half the cross product of the two edges leaving a: positive when a, b, c run counterclockwise,
// negative when clockwise. (0,0), (2,0), (0,2) gives 0.5 * (2 * 2 - 0 * 0) = 2, and swapping the
// last two corners gives -2.
double TriangleArea(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return 0.5 * ((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                  (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x));
}

class SpriteOutlineTest : public TextureTest
{
protected:
    // Makes a readable RGBA32 texture holding the mask. Reinitialize has to come first, as it sets
    // the size and format of the pixel storage that the copy then fills.
    Texture2D* TextureOf(const std::vector<PackedColorRGBA>& pixels, int32_t width, int32_t height)
    {
        Texture2D* texture = NewTexture2D();
        EXPECT_TRUE(texture->Reinitialize(width, height, kTexFormatRGBA32, 0, 1, 0));
        // The length comes from the vector, not from the texture, so pixels must hold exactly
        // width * height entries.
        memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * sizeof(PackedColorRGBA));
        return texture;
    }

    // Describes a sprite at one pixel per unit, so local coordinates differ from pixels only by
    // the pivot. The pivot offset keeps its default, and tests that need another detail, scale or
    // pivot overwrite the field afterwards.
    static SpriteOutlineDesc Desc(Texture2D* texture, Rectf rect, int32_t detectHoles, int32_t extrude)
    {
        SpriteOutlineDesc desc;
        desc.sprite.texture = PPtr<Texture2D>(texture);
        desc.sprite.rect = rect;
        desc.sprite.pixelsToUnits = 1.0f;
        desc.alphaThreshold = 200;
        desc.detectHoles = detectHoles;
        desc.extrude = extrude;
        desc.detail = 0.25f;
        return desc;
    }
};

// One row of the mask table. The last two fields are the expected numbers of counterclockwise and
// clockwise paths; the fields before them are inputs.
struct MaskCase
{
    const char* name;
    int32_t width;
    int32_t height;
    std::function<bool(int32_t, int32_t)> solid;
    int32_t detectHoles;
    float detail;
    int32_t outerPaths;
    int32_t holes;
};

// Solid except for the 6x6 opening at 3..8 in both directions, which leaves a frame 3 pixels wide
// in a 12x12 region.
bool Ring12(int32_t x, int32_t y)
{
    return !(x >= 3 && x < 9 && y >= 3 && y < 9);
}

// Its hole stays open after the extrusion and the smoothing.
bool Ring16(int32_t x, int32_t y)
{
    return !(x >= 4 && x < 12 && y >= 4 && y < 12);
}
} // namespace

// Checks properties rather than exact points: the number of paths, the side of the outline each
// solid pixel lies on, and equal areas of mesh and outline. A change in how outlines are
// simplified may move points without failing here, as long as these still hold.
TEST_F(SpriteOutlineTest, MasksGiveOutlinesThatHoldEverySolidPixel)
{
    // The opening of the 16x16 ring is 8x8, exactly a quarter of the 256 pixels, and the extrusion
    // makes it smaller. That puts it under the quarter at which automatic detail, asked for with
    // -1, drops a hole, while the fixed details keep it.
    const MaskCase cases[] = {
        {"fully transparent", 6, 6, [](int32_t, int32_t) { return false; }, 1, 0.25f, 0, 0},
        {"one opaque pixel alone in a 1x1 region", 1, 1, [](int32_t, int32_t) { return true; }, 1, 0.25f, 0, 0},
        {"one opaque pixel in the middle of 5x5", 5, 5, [](int32_t x, int32_t y) { return x == 2 && y == 2; }, 1,
         0.25f, 1, 0},
        {"16x16 ring, holes not detected", 16, 16, Ring16, 0, 0.25f, 1, 0},
        {"16x16 ring, holes detected", 16, 16, Ring16, 1, 0.25f, 1, 1},
        {"16x16 ring at full detail", 16, 16, Ring16, 1, 1.0f, 1, 1},
        {"16x16 ring, automatic detail drops the hole below a quarter of the region", 16, 16, Ring16, 1, -1.0f, 1, 0},
        {"9x9 square with a 3x3 hole closed by the extrusion", 9, 9,
         [](int32_t x, int32_t y) { return !(x >= 3 && x < 6 && y >= 3 && y < 6); }, 1, 0.25f, 1, 0},
        {"two blocks far apart", 14, 5, [](int32_t x, int32_t) { return x < 4 || x >= 10; }, 1, 0.25f, 2, 0},
        {"L shape", 10, 10, [](int32_t x, int32_t y) { return x < 3 || y < 3; }, 1, 0.25f, 1, 0},
        {"diagonal staircase", 12, 12, [](int32_t x, int32_t y) { return x <= y; }, 1, 0.5f, 1, 0},
        {"40x30 frame with a 20x10 window", 40, 30,
         [](int32_t x, int32_t y) { return !(x >= 10 && x < 30 && y >= 10 && y < 20); }, 1, 0.25f, 1, 1},
    };
    for (const MaskCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<PackedColorRGBA> pixels = MaskWhere(c.width, c.height, c.solid);
        Texture2D* texture = TextureOf(pixels, c.width, c.height);
        SpriteOutlineDesc desc = Desc(texture, Rectf(0, 0, float(c.width), float(c.height)), c.detectHoles, 1);
        desc.detail = c.detail;
        Outputs out;
        GenerateSpriteOutline(desc, out.Pointers());

        // Outer paths run counterclockwise, holes clockwise.
        std::vector<std::vector<Vector2f>> outers, holes;
        // The polygon stores bare points without saying which path is a hole, so the sign of the
        // area sorts them. A path of zero area belongs to neither kind and fails the check before
        // it is sorted.
        for (int32_t i = 0; i < out.paths.GetPathCount(); ++i)
        {
            std::vector<Vector2f> points = PathPoints(out.paths, i);
            const double area = SignedArea(points, points.size());
            EXPECT_NE(area, 0.0) << "path " << i;
            (area > 0.0 ? outers : holes).push_back(points);
        }
        EXPECT_EQ(static_cast<int32_t>(outers.size()), c.outerPaths);
        EXPECT_EQ(static_cast<int32_t>(holes.size()), c.holes);
        // Pivot at the centre, one pixel per unit.
        EXPECT_EQ(out.uvTransform, Vector4f(1.0f, c.width * 0.5f, 1.0f, c.height * 0.5f));

        // With no outline the mesh output is never called, and the rectangle falls back to the
        // whole region instead of an empty one. The checks below need a mesh, so the case ends
        // here.
        if (outers.empty())
        {
            EXPECT_EQ(out.mesh.calls, 0);
            EXPECT_EQ(out.rect, Rectf(0, 0, float(c.width), float(c.height)));
            continue;
        }
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
            {
                // Only solid pixels are tested. Transparent ones may well lie inside the outline,
                // because the extrusion grows it past the solid area.
                if (!c.solid(x, y))
                    continue;
                // Takes the centre of the pixel and moves it to local space, whose origin is the
                // middle of the region. In the 5x5 mask pixel (2, 2) becomes 2 + 0.5 - 2.5 = 0 on
                // both axes.
                const double px = x + 0.5 - c.width * 0.5, py = y + 0.5 - c.height * 0.5;
                const bool inOuter = std::any_of(outers.begin(), outers.end(), [&](const auto& path) {
                    return PointInPolygon(path, path.size(), px, py);
                });
                // Being inside an outer path is not enough, since a hole's path lies within one as
                // well; the pixel must also be outside each hole.
                const bool inHole = std::any_of(holes.begin(), holes.end(), [&](const auto& path) {
                    return PointInPolygon(path, path.size(), px, py);
                });
                EXPECT_TRUE(inOuter && !inHole) << "solid pixel " << x << ", " << y;
            }

        // The mesh covers the outlines exactly: triangle areas add up to outer minus hole areas.
        ASSERT_EQ(out.mesh.calls, 1);
        // The area loop below reads three indices at a time, so a leftover index would make it run
        // past the end of the list.
        ASSERT_EQ(out.mesh.indices.size() % 3, 0u);
        double outlineArea = 0.0;
        for (const auto& path : outers)
            outlineArea += SignedArea(path, path.size());
        // Holes run clockwise and so have negative areas; adding them takes them away from the
        // outer total.
        for (const auto& path : holes)
            outlineArea += SignedArea(path, path.size());
        double meshArea = 0.0;
        // The absolute value keeps the sum independent of the triangles' winding, which the next
        // test looks at on its own.
        for (size_t t = 0; t < out.mesh.indices.size(); t += 3)
            meshArea += std::fabs(TriangleArea(out.mesh.vertices[out.mesh.indices[t]],
                                               out.mesh.vertices[out.mesh.indices[t + 1]],
                                               out.mesh.vertices[out.mesh.indices[t + 2]]));
        EXPECT_NEAR(meshArea, outlineArea, 1e-3);
        EXPECT_GT(out.rect.width, 0.0f);
        EXPECT_GT(out.rect.height, 0.0f);
    }
}

// Runs the generator by hand on the same pixels and compares its tessellation with the mesh that
// GenerateSpriteOutline delivers. Both runs need matching settings: the 0.75 given to Build goes
// with the description's detail of 0.25, just as 0.0 goes with a detail of 1.0 in the vertex limit
// test.
TEST_F(SpriteOutlineTest, MeshIsTheTessellationWithItsIndexOrderReversed)
{
    const int32_t w = 12, h = 12;
    const std::vector<PackedColorRGBA> pixels = MaskWhere(w, h, Ring12);
    Texture2D* texture = TextureOf(pixels, w, h);
    SpriteOutlineDesc desc = Desc(texture, Rectf(0, 0, w, h), 1, 1);
    // A scale other than 1 and a pivot offset that differs in size and sign per axis make swapped
    // axes, a wrong sign or a missing division show up in the vertices.
    desc.sprite.pixelsToUnits = 4.0f;
    desc.sprite.pivotOffset = Vector2f(2.0f, -1.0f);
    Outputs out;
    GenerateSpriteOutline(desc, out.Pointers());

    SpriteOutlineGenerator generator;
    generator.Build(pixels.data(), w, h, 200, 1, 1, 1, 0.75f, 1.0f);
    LabeledArray<Vector2f> vertices;
    LabeledArray<int32_t> indices;
    generator.Tessellate(vertices, indices);
    ASSERT_FALSE(indices.Empty());
    ASSERT_EQ(out.mesh.indices.size(), indices.Size());
    ASSERT_EQ(out.mesh.vertices.size(), vertices.Size());
    double generatorWinding = 0.0, meshWinding = 0.0;
    // The whole list is reversed, not each triangle in place: {0, 1, 2, 3, 4, 5} becomes {5, 4, 3,
    // 2, 1, 0}. That flips the winding and also puts the last triangle first, while the vertices
    // keep their order.
    for (size_t i = 0; i < indices.Size(); ++i)
        EXPECT_EQ(out.mesh.indices[i], indices[indices.Size() - 1 - i]);
    for (size_t t = 0; t < indices.Size(); t += 3)
    {
        generatorWinding += TriangleArea(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
        meshWinding += TriangleArea(out.mesh.vertices[out.mesh.indices[t]], out.mesh.vertices[out.mesh.indices[t + 1]],
                                    out.mesh.vertices[out.mesh.indices[t + 2]]);
    }
    // A negative product means the two windings are opposite, whichever of them is the
    // counterclockwise one. The sums run over the whole mesh, so the changed triangle order does
    // not matter.
    EXPECT_LT(generatorWinding * meshWinding, 0.0);
    // Lattice (x, y) is local ((x - 6 - 2) / 4, (y - 6 + 1) / 4).
    for (size_t v = 0; v < vertices.Size(); ++v)
    {
        EXPECT_FLOAT_EQ(out.mesh.vertices[v].x, (vertices[v].x - 8.0f) / 4.0f);
        EXPECT_FLOAT_EQ(out.mesh.vertices[v].y, (vertices[v].y - 5.0f) / 4.0f);
    }
    // The transform undoes the mapping above: lattice x 0 is local (0 - 8) / 4 = -2, and -2 * 4 +
    // 8 gives 0 again.
    EXPECT_EQ(out.uvTransform, Vector4f(4.0f, 8.0f, 4.0f, 5.0f));
    Rectf bounds;
    ASSERT_TRUE(generator.GetBounds(bounds));
    // The rectangle stays in lattice units; neither the pivot nor the division by pixels per unit
    // is applied to it.
    EXPECT_EQ(out.rect, bounds);
}

TEST_F(SpriteOutlineTest, ExtrudeZeroActsAsOneAndLargeOrNegativeAsThirtyTwo)
{
    // One pixel in a 71x71 region: the extrusion's diamond reaches the edge only at 35.
    const int32_t side = 71;
    const std::vector<PackedColorRGBA> pixels = MaskWhere(side, side, [](int32_t x, int32_t y) {
        return x == 35 && y == 35;
    });
    Texture2D* texture = TextureOf(pixels, side, side);
    // Starts from fresh outputs at each call, so no path of an earlier extrusion can reach the
    // comparison.
    auto pathsFor = [&](int32_t extrude) {
        Outputs out;
        GenerateSpriteOutline(Desc(texture, Rectf(0, 0, side, side), 1, extrude), out.Pointers());
        std::vector<std::vector<Vector2f>> paths;
        for (int32_t i = 0; i < out.paths.GetPathCount(); ++i)
            paths.push_back(PathPoints(out.paths, i));
        return paths;
    };
    // Each row pairs a requested extrusion with the in-range value it must act like; 33 is the
    // first value past the upper end.
    const struct
    {
        int32_t extrude;
        int32_t sameAs;
    } cases[] = {{0, 1}, {100, 32}, {33, 32}, {-1, 32}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extrude);
        EXPECT_EQ(pathsFor(c.extrude), pathsFor(c.sameAs));
    }
    // The table alone would also pass if the extrusion were ignored. These two show that
    // neighbouring values do give different outlines, including the pair just below the upper end.
    EXPECT_NE(pathsFor(2), pathsFor(1));
    EXPECT_NE(pathsFor(31), pathsFor(32));
}

TEST_F(SpriteOutlineTest, RectangleStartingOutsideTheTextureReadsOnlyTheTexture)
{
    // An 8x8 texture with a solid 4x4 block at 2..5; the sprite's rectangle hangs 4 pixels off the left and bottom.
    const std::vector<PackedColorRGBA> pixels = MaskWhere(8, 8, [](int32_t x, int32_t y) {
        return x >= 2 && x < 6 && y >= 2 && y < 6;
    });
    Texture2D* texture = TextureOf(pixels, 8, 8);
    Outputs inside, hanging;
    GenerateSpriteOutline(Desc(texture, Rectf(0, 0, 8, 8), 1, 1), inside.Pointers());
    GenerateSpriteOutline(Desc(texture, Rectf(-4, -4, 12, 12), 1, 1), hanging.Pointers());

    // The hanging sprite's pivot is texture pixel (2, 2), the other's (4, 4): the same outline, 2 units apart.
    ASSERT_EQ(inside.paths.GetPathCount(), 1);
    ASSERT_EQ(hanging.paths.GetPathCount(), 1);
    const std::vector<Vector2f> a = PathPoints(inside.paths, 0), b = PathPoints(hanging.paths, 0);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i], a[i] + Vector2f(2.0f, 2.0f));
    // Both map local units back onto the same texture pixels.
    EXPECT_EQ(inside.uvTransform, Vector4f(1, 4, 1, 4));
    EXPECT_EQ(hanging.uvTransform, Vector4f(1, 2, 1, 2));
    // The rectangle is measured from the sprite's own corner, not its pivot. The hanging one
    // starts at -4, so texture column 0 is its column 4, and the shift is 4 where the paths moved
    // by 2.
    EXPECT_EQ(hanging.rect, Rectf(inside.rect.x + 4, inside.rect.y + 4, inside.rect.width, inside.rect.height));

    // A rectangle wholly outside gives no outline and reads nothing.
    Outputs outside;
    // Columns -20 to -11 lie left of the texture while rows 3 and 4 cross it, so the x axis alone
    // puts this rectangle outside.
    GenerateSpriteOutline(Desc(texture, Rectf(-20, 3, 10, 2), 1, 1), outside.Pointers());
    EXPECT_EQ(outside.paths.GetPathCount(), 0);
    EXPECT_EQ(outside.mesh.calls, 0);
    // Unlike a transparent region inside the texture, which reports its full rectangle, this one
    // comes out empty.
    EXPECT_EQ(outside.rect, Rectf(0, 0, 0, 0));
}

TEST_F(SpriteOutlineTest, UnreadableTextureIsReportedAndLeavesTheOutputsAsTheyWere)
{
    Texture2D* texture = NewTexture2D();   // no pixels
    Outputs out;
    LogCapture log;
    // The failure has to be noticed before any output is written: the checks below find the
    // polygon, the rectangle and the transform still at their starting values.
    GenerateSpriteOutline(Desc(texture, Rectf(0, 0, 4, 4), 1, 1), out.Pointers());
    EXPECT_EQ(log.Count("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?"),
              1);
    EXPECT_EQ(out.paths.GetPathCount(), 1);     // still the default square
    EXPECT_EQ(out.mesh.calls, 0);
    EXPECT_EQ(out.rect, Rectf(-7, -7, -7, -7));
    EXPECT_EQ(out.uvTransform, Vector4f(-7, -7, -7, -7));

    // A reference to nothing does nothing and says nothing.
    log.Clear();
    GenerateSpriteOutline(Desc(nullptr, Rectf(0, 0, 4, 4), 1, 1), out.Pointers());
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(out.rect, Rectf(-7, -7, -7, -7));
}

TEST_F(SpriteOutlineTest, MeshBeyondSixteenBitIndicesIsRefusedNotTruncated)
{
    // A dot every 6 pixels: each grows into its own small outline (no two share a point), 14400 of them.
    const int32_t side = 720;
    const std::vector<PackedColorRGBA> pixels = MaskWhere(side, side, [](int32_t x, int32_t y) {
        return x % 6 == 2 && y % 6 == 2;
    });
    SpriteOutlineGenerator generator;
    // Supplies the vertex count that the expected message quotes. Holes off, extrusion 1 and 0.0
    // for full detail must match the description below, or the two counts would differ.
    generator.Build(pixels.data(), side, side, 200, 0, 1, 1, 0.0f, 1.0f);
    LabeledArray<Vector2f> vertices;
    LabeledArray<int32_t> indices;
    generator.Tessellate(vertices, indices);
    // Makes sure the mask really passes the limit: 14400 outlines need more than 65536 / 14400,
    // about 4.55, vertices each on average.
    ASSERT_GT(vertices.Size(), 65536u);

    Texture2D* texture = TextureOf(pixels, side, side);
    SpriteOutlineDesc desc = Desc(texture, Rectf(0, 0, side, side), 0, 1);
    desc.detail = 1.0f;
    Outputs out;
    LogCapture log;
    GenerateSpriteOutline(desc, out.Pointers());
    // Only the mesh is refused. The paths carry no 16-bit indices and still arrive in full, 120 *
    // 120 = 14400 of them.
    EXPECT_EQ(out.paths.GetPathCount(), (side / 6) * (side / 6));
    EXPECT_EQ(log.Count(FormatString("Sprite outline generation failed - the mesh has %llu vertices, more than "
                                     "16-bit indices can address (65536).",
                                     static_cast<unsigned long long>(vertices.Size()))),
              1);
    EXPECT_EQ(out.mesh.calls, 0);
}
