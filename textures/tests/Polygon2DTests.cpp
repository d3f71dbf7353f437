// Tests of Polygon2D: the default square, path count and path replacement with their out-of-range report, and
// paths generated from a sprite's texture with an offset.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"
#include "textures/Polygon2D.h"
#include "textures/SpriteOutline.h"
#include "textures/tests/OutlineTestSupport.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Begin and end come from two GetPath calls, so both calls have to refer to the same stored path.
// The copy lets EXPECT_EQ compare point by point, order included.
std::vector<Vector2f> Points(const Polygon2D& polygon, int32_t index)
{
    return std::vector<Vector2f>(polygon.GetPath(index).begin(), polygon.GetPath(index).end());
}

// A path holding the points, for one call.
struct PathOf
{
    explicit PathOf(const std::vector<Vector2f>& points)
    {
        for (const Vector2f& p : points)
            path.PushBack(p);
    }
    // The temporary dies at the end of the SetPath statement, so the later GetPath checks pass
    // only if the polygon keeps its own copy of the points.
    operator const Polygon2D::Path&() const { return path; }
    Polygon2D::Path path;
};

// Order matters: the comparison fails for the same square started at another corner or wound the
// other way.
const std::vector<Vector2f> kDefaultSquare = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
const std::vector<Vector2f> kTriangle = {{0, 0}, {2, 0}, {1, 3}};
} // namespace

TEST(Polygon2D, StartsAndResetsAsTheDefaultSquare)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon, 0), kDefaultSquare);
    // Both the count and the points of path 0 differ from the default here, so Reset has to
    // restore each of them.
    polygon.SetPathCount(3);
    polygon.SetPath(0, PathOf(kTriangle));
    polygon.Reset();
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon, 0), kDefaultSquare);
}

TEST(Polygon2D, OutOfRangeIndexIsReportedAndChangesNothing)
{
    // With one path present, 1 is the index just past the end, 2 lies further out and -1 is below
    // the range.
    for (int32_t index : {1, 2, -1})
    {
        SCOPED_TRACE(index);
        Polygon2D polygon;
        LogCapture log;
        polygon.SetPath(index, PathOf(kTriangle));
        EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 1);
        ASSERT_EQ(polygon.GetPathCount(), 1);
        EXPECT_EQ(Points(polygon, 0), kDefaultSquare);
    }
}

TEST(Polygon2D, PathCountAndFirstPath)
{
    Polygon2D polygon;
    polygon.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 0);
    LogCapture log;
    // Index 0 is accepted on a polygon without paths: the count grows from 0 to 1 and nothing is
    // logged.
    polygon.SetPath(0, PathOf(kTriangle));
    EXPECT_TRUE(log.Texts().empty());
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon, 0), kTriangle);

    polygon.SetPathCount(3);
    ASSERT_EQ(polygon.GetPathCount(), 3);
    EXPECT_EQ(Points(polygon, 0), kTriangle);
    EXPECT_TRUE(polygon.GetPath(2).Empty());
    polygon.SetPath(2, PathOf(kDefaultSquare));
    EXPECT_EQ(Points(polygon, 2), kDefaultSquare);
    // Shrinking from 3 to 1 drops paths from the end, so the triangle at index 0 survives.
    polygon.SetPathCount(1);
    EXPECT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon, 0), kTriangle);
}

class Polygon2DSpriteTest : public TextureTest
{
};

TEST_F(Polygon2DSpriteTest, GenerateFromSpriteShiftsEveryPointByTheOffset)
{
    // The mask is a 16 x 16 block without its central 8 x 8 square (4 to 11 on each axis) and
    // without the corner where x + y is at most 3: (3, 0) is out, (4, 0) is in.
    const std::vector<PackedColorRGBA> pixels = MaskWhere(16, 16, [](int32_t x, int32_t y) {
        return !(x >= 4 && x < 12 && y >= 4 && y < 12) && x + y > 3;
    });
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(16, 16, kTexFormatRGBA32, 0, 1, 0));
    memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * sizeof(PackedColorRGBA));
    SpriteOutlineSource sprite;
    sprite.texture = PPtr<Texture2D>(texture);
    sprite.rect = Rectf(0, 0, 16, 16);
    sprite.pixelsToUnits = 8.0f;

    Polygon2D plain, shifted;
    plain.GenerateFromSprite(sprite, Vector2f(0, 0), 200, 1, 0.25f);
    // The offset differs in size and sign per axis, so swapped axes would show. Both values are
    // exact in binary, which suits the comparison without tolerance below.
    shifted.GenerateFromSprite(sprite, Vector2f(0.5f, -3.25f), 200, 1, 0.25f);
    ASSERT_EQ(plain.GetPathCount(), 2);   // the frame and its hole
    ASSERT_EQ(shifted.GetPathCount(), plain.GetPathCount());
    for (int32_t i = 0; i < plain.GetPathCount(); ++i)
    {
        const std::vector<Vector2f> a = Points(plain, i), b = Points(shifted, i);
        // Stops the test before b is indexed with positions that only a has.
        ASSERT_EQ(a.size(), b.size());
        for (size_t p = 0; p < a.size(); ++p)
            EXPECT_EQ(b[p], a[p] + Vector2f(0.5f, -3.25f));
    }

    // An unreadable texture leaves the polygon empty.
    Texture2D* empty = NewTexture2D();
    sprite.texture = PPtr<Texture2D>(empty);
    LogCapture log;
    // The polygon still holds two paths from the earlier call, so a count of 0 shows that a failed
    // read also removes old paths.
    shifted.GenerateFromSprite(sprite, Vector2f(1, 1), 200, 1, 0.25f);
    EXPECT_EQ(shifted.GetPathCount(), 0);
    EXPECT_EQ(log.Count("could not read texture pixel data"), 1);
}
