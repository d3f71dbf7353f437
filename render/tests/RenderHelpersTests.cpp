// Tests of the render helpers: pixel rounding, the device flip, frustum planes, and the matrix scopes on a
// recording device.
#include "render/RenderHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Plane.h"
#include "core/Rect.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/RecordingGfxDevice.h"

namespace
{
// Keeps the part of each recorded call before its first space, so call orders can be compared
// without arguments. A call with no space makes find return npos, and substr then keeps the whole
// text.
std::vector<std::string> CallNames(const std::vector<std::string>& calls)
{
    std::vector<std::string> names;
    for (const std::string& call : calls)
        names.push_back(call.substr(0, call.find(' ')));
    return names;
}
} // namespace

TEST(RenderHelpers, RoundRectToPixelRectRoundsCorners)
{
    // The size comes from the rounded edges, not from rounding the width itself: in the first case
    // the right edge 0.4 + 10.2 = 10.6 rounds to 11 and the left to 0, giving 11. Halves round up,
    // so 2.5 becomes 3. In the third case top and bottom (2.5 and 2.9) both round to 3 and the
    // height is 0.
    const struct
    {
        Rectf rect;
        GfxRectInt pixels;
    } cases[] = {
        {{0.4f, 0.6f, 10.2f, 10.2f}, {0, 1, 11, 10}},
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{-0.6f, 2.5f, 0.2f, 0.4f}, {-1, 3, 1, 0}},
        // Two halves of 101 pixels meet without a gap.
        {{0, 0, 50.5f, 1}, {0, 0, 51, 1}},
        {{50.5f, 0, 50.5f, 1}, {51, 0, 50, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height);
        EXPECT_EQ(RoundRectToPixelRect(c.rect), c.pixels);
    }
}

TEST(RenderHelpers, FlipRectToDeviceYKeepsOnlyTheVisiblePart)
{
    RecordingGfxDevice device;
    // The flipped y is target height minus y minus height: 600 - 20 - 50 = 530. The second rect
    // gives 600 - 550 - 100 = -50, so the 50 rows outside the target are cut off and y becomes 0.
    const struct
    {
        const char* name;
        GfxRectInt rect;
        GfxRectInt flipped;
    } cases[] = {
        {"inside", {10, 20, 100, 50}, {10, 530, 100, 50}},
        {"reaching above the target", {0, 550, 100, 100}, {0, 0, 100, 50}},
        {"whole screen", {0, 0, 800, 600}, {0, 0, 800, 600}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flip works in place, so each case hands over a copy.
        GfxRectInt rect = c.rect;
        FlipRectToDeviceY(device, 600, rect);
        EXPECT_EQ(rect, c.flipped);
    }
    // While a render texture is the target the rect is its own orientation already.
    const int32_t texture = 5;
    device.SetActiveRenderTextures(1, &texture);
    // With the screen as target this same rect was cut to half its height, so a flip here could
    // not go unnoticed.
    GfxRectInt rect{0, 550, 100, 100};
    FlipRectToDeviceY(device, 600, rect);
    EXPECT_EQ(rect, (GfxRectInt{0, 550, 100, 100}));
}

TEST(RenderHelpers, DevicesThatTakeBottomUpRectanglesKeepThemUnlessTheProjectionIsFlipped)
{
    // The OpenGL ES devices' rule: rectangles and render textures start at the bottom row, so nothing flips.
    RecordingGfxDevice device;
    device.SetRenderTexturesNeedNoFlip(true);
    GfxRectInt rect{10, 20, 100, 50};
    FlipRectToDeviceY(device, 600, rect);
    EXPECT_EQ(rect, (GfxRectInt{10, 20, 100, 50}));
    // A device that still flips its projection (into a render texture stored top-down) flips the rect too.
    device.SetProjectionFlipped(true);
    // The first call left the rect unchanged, so this one starts from the same values and gives
    // 600 - 20 - 50 = 530.
    FlipRectToDeviceY(device, 600, rect);
    EXPECT_EQ(rect, (GfxRectInt{10, 530, 100, 50}));
}

TEST(RenderHelpers, FrustumPlanesPointInwardsWithUnitNormals)
{
    Matrix4x4f projection;
    projection.SetOrtho(-1, 1, -2, 2, 1, 10);
    Plane planes[6];
    ExtractFrustumPlanes(projection, planes);
    // The order is left, right, bottom, top, near, far. A point is inside where normal * point +
    // distance >= 0: the near entry reads -z - 1 >= 0, so z <= -1, and the far one z + 10 >= 0,
    // since the view looks down -z.
    const float expected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 2}, {0, -1, 0, 2}, {0, 0, -1, -1}, {0, 0, 1, 10}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(planes[i].normal.x, expected[i][0], 1e-5f);
        EXPECT_NEAR(planes[i].normal.y, expected[i][1], 1e-5f);
        EXPECT_NEAR(planes[i].normal.z, expected[i][2], 1e-5f);
        EXPECT_NEAR(planes[i].distance, expected[i][3], 1e-5f);
    }
}

TEST(RenderHelpers, DeviceMatrixScopeRestoresProjectionViewWorldAndTheClipPlanes)
{
    RecordingGfxDevice device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.5f, 50);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    int32_t firstPlane = -1;
    // Looks up the first of six consecutive vector parameters; the loop below reads plane i at
    // firstPlane + i.
    ASSERT_TRUE(FindBuiltinVectorParam("tavix_CameraWorldClipPlanes0", firstPlane));
    {
        DeviceMatrixScope scope(device);
        Matrix4x4f other;
        other.SetOrtho(0, 1, 0, 1, -1, 1);
        device.SetWorldMatrix(other);
        device.SetViewMatrix(other);
        device.SetProjectionMatrix(other);
        // Cleared as the last step inside the block, so the calls left to compare are the ones the
        // scope's destructor makes.
        device.ClearCalls();
    }
    EXPECT_EQ(CallNames(device.Calls()), (std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix",
                                                                   "SetWorldMatrix"}));
    EXPECT_TRUE(device.GetWorldMatrix().CompareApproximately(world, 1e-6f));
    EXPECT_TRUE(device.GetViewMatrix().CompareApproximately(view, 1e-6f));
    EXPECT_TRUE(device.GetProjectionMatrix().CompareApproximately(projection, 1e-6f));

    Matrix4x4f worldToClip;
    // Uses the projection as the device holds it, which need not equal the matrix that was set,
    // because the stored planes are compared with planes taken from this product.
    MultiplyMatrix4x4(device.GetDeviceProjectionMatrix(), view, worldToClip);
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const float* stored = device.GetBuiltinParamValues().Vector(firstPlane + i);
        EXPECT_FLOAT_EQ(stored[0], planes[i].normal.x);
        EXPECT_FLOAT_EQ(stored[1], planes[i].normal.y);
        EXPECT_FLOAT_EQ(stored[2], planes[i].normal.z);
        EXPECT_FLOAT_EQ(stored[3], planes[i].distance);
    }
    // The near plane of the restored camera, 0.5 in front of it at z = 5, looking down -z: z <= 4.5.
    const float* nearPlane = device.GetBuiltinParamValues().Vector(firstPlane + 4);
    EXPECT_NEAR(nearPlane[2], -1.0f, 1e-4f);
    EXPECT_NEAR(nearPlane[3], 4.5f, 1e-3f);

    // The view-projection scope leaves the world matrix alone.
    {
        DeviceViewProjectionScope viewScope(device);
        // Drops whatever the scope's constructor recorded; only its restoring calls are compared.
        device.ClearCalls();
    }
    EXPECT_EQ(CallNames(device.Calls()), (std::vector<std::string>{"SetProjectionMatrix", "SetViewMatrix"}));
}
