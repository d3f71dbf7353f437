// Tests of tight sprite meshes: triangles over every solid pixel of the sprite's rectangle, mapped back onto the
// texture by the UV transform, the covered texture rectangle, and the results without a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"
#include "textures/SpriteTightMesh.h"
#include "textures/tests/OutlineTestSupport.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
bool InTriangle(const Vector2f& a, const Vector2f& b, const Vector2f& c, double x, double y)
{
    const double d1 = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const double d2 = (c.x - b.x) * (y - b.y) - (c.y - b.y) * (x - b.x);
    const double d3 = (a.x - c.x) * (y - c.y) - (a.y - c.y) * (x - c.x);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

class SpriteTightMeshTest : public TextureTest
{
};
} // namespace

TEST_F(SpriteTightMeshTest, TrianglesCoverEverySolidPixelOfTheRectangle)
{
    // A 32x32 texture with a disc of radius 6 at (16, 12) and a block outside the sprite's rectangle.
    auto solid = [](int32_t x, int32_t y) {
        return (x - 16) * (x - 16) + (y - 12) * (y - 12) <= 36 || (x >= 28 && y >= 28);
    };
    const std::vector<PackedColorRGBA> pixels = MaskWhere(32, 32, solid);
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(32, 32, kTexFormatRGBA32, 0, 1, 0));
    memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * sizeof(PackedColorRGBA));

    SpriteOutlineSource sprite;
    sprite.texture = PPtr<Texture2D>(texture);
    sprite.rect = Rectf(6, 2, 20, 20);
    sprite.pivotOffset = Vector2f(-3, 1);
    sprite.pixelsToUnits = 10.0f;
    SpriteTightMesh mesh;
    ASSERT_EQ(BuildSpriteTightMesh(sprite, SpriteTightMeshSettings(), mesh), SpriteTightMeshResult::Built);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    // Local units back to texture pixels, as the sprite's UV rebuild does.
    std::vector<Vector2f> inPixels;
    for (const Vector2f& p : mesh.positions)
        inPixels.emplace_back(p.x * mesh.uvTransform.x + mesh.uvTransform.y, p.y * mesh.uvTransform.z + mesh.uvTransform.w);
    // Pivot: the rectangle's centre (16, 12) moved by (-3, 1).
    EXPECT_EQ(mesh.uvTransform, Vector4f(10, 13, 10, 13));
    for (int32_t y = 2; y < 22; ++y)
        for (int32_t x = 6; x < 26; ++x)
        {
            if (!solid(x, y))
                continue;
            bool covered = false;
            for (size_t t = 0; t < mesh.indices.size() && !covered; t += 3)
                covered = InTriangle(inPixels[mesh.indices[t]], inPixels[mesh.indices[t + 1]],
                                     inPixels[mesh.indices[t + 2]], x + 0.5, y + 0.5);
            EXPECT_TRUE(covered) << "pixel " << x << ", " << y;
        }
    // The covered rectangle is the outline's before its points were rounded to whole pixels: it holds every vertex
    // to within half a pixel, and lies inside the sprite's rectangle.
    for (const Vector2f& p : inPixels)
    {
        EXPECT_GE(p.x, mesh.textureRect.x - 0.5f);
        EXPECT_LE(p.x, mesh.textureRect.x + mesh.textureRect.width + 0.5f);
        EXPECT_GE(p.y, mesh.textureRect.y - 0.5f);
        EXPECT_LE(p.y, mesh.textureRect.y + mesh.textureRect.height + 0.5f);
    }
    EXPECT_GE(mesh.textureRect.x, 6.0f);
    EXPECT_GE(mesh.textureRect.y, 2.0f);
    EXPECT_LE(mesh.textureRect.x + mesh.textureRect.width, 26.0f);
    EXPECT_LE(mesh.textureRect.y + mesh.textureRect.height, 22.0f);
    EXPECT_LT(mesh.textureRect.width, 20.0f);
    EXPECT_EQ(mesh.textureRectOffset, Vector2f(mesh.textureRect.x - 6, mesh.textureRect.y - 2));
}

TEST_F(SpriteTightMeshTest, NoMeshWithoutSolidPixelsOrReadablePixels)
{
    Texture2D* clear = NewTexture2D();
    ASSERT_TRUE(clear->Reinitialize(8, 8, kTexFormatRGBA32, 0, 1, 0));
    memset(clear->GetRawImageData(), 0, 8 * 8 * 4);
    Texture2D* unreadable = NewTexture2D();

    SpriteOutlineSource sprite;
    sprite.rect = Rectf(0, 0, 8, 8);
    SpriteTightMesh mesh;
    sprite.texture = PPtr<Texture2D>(clear);
    EXPECT_EQ(BuildSpriteTightMesh(sprite, SpriteTightMeshSettings(), mesh), SpriteTightMeshResult::Empty);
    sprite.texture = PPtr<Texture2D>(nullptr);
    EXPECT_EQ(BuildSpriteTightMesh(sprite, SpriteTightMeshSettings(), mesh), SpriteTightMeshResult::NoTexture);
    sprite.texture = PPtr<Texture2D>(unreadable);
    LogCapture log;
    EXPECT_EQ(BuildSpriteTightMesh(sprite, SpriteTightMeshSettings(), mesh), SpriteTightMeshResult::Unreadable);
    EXPECT_EQ(log.Count("could not read texture pixel data"), 1);
    EXPECT_TRUE(mesh.positions.empty());
}
