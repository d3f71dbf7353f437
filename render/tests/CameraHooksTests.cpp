// Tests of what the layers below ask of the current camera: camera-sized temporary render textures, the back-buffer
// viewport, and the grab-pass host.
#include "render/CameraHooks.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "render/tests/CameraTestSupport.h"
#include "shaders/PassApply.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Adds a recording device to the camera fixture, so tests can read back the viewport that was set.
class CameraHooksTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        device = std::make_unique<RecordingGfxDevice>();
        SetMainGfxDevice(device.get());
    }
    void TearDown() override
    {
        // The pooled textures go first, while the device and the camera fixture still exist. The
        // device is unset before it is freed, so the global pointer never dangles.
        DeleteTempRenderTexturePool();
        CameraTest::TearDown();
        SetMainGfxDevice(nullptr);
        device.reset();
    }

    std::unique_ptr<RecordingGfxDevice> device;
};
} // namespace

TEST_F(CameraHooksTest, CameraSizedPoolRequestsTakeTheCurrentCamerasPixels)
{
    Camera* camera = NewCameraObject(Vector3f(0, 0, 0));
    // The right half of the 800 by 600 window: 400 by 600 pixels.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    CameraRegistry& registry = GetCameraRegistry();

    TempRenderTextureDesc halfWidth;
    // A width of -2 asks for half the camera's width and a height of 0 for its full height, so 400
    // by 600 gives a texture of 200 by 600.
    halfWidth.width = -2;
    halfWidth.height = 0;
    registry.SetCurrentCameraID(0);
    // With no current camera there is no size to derive, so the pool returns null.
    EXPECT_EQ(GetTempRenderTexturePool().Get(halfWidth), nullptr);

    registry.SetCurrentCameraID(camera->GetInstanceID());
    RenderTexture* texture = GetTempRenderTexturePool().Get(halfWidth);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 200);
    EXPECT_EQ(texture->GetHeight(), 600);
    GetTempRenderTexturePool().Release(texture);

    // Going back to the screen sets the window as the viewport.
    registry.SetWindowRect(Rectf(0, 0, 320, 200));
    // Clears the recorded calls, so that the viewport check concerns the switch back to the
    // screen.
    device->ClearCalls();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    EXPECT_EQ(device->GetViewport(), (GfxRectInt{0, 0, 320, 200}));
}

TEST_F(CameraHooksTest, GrabPassHostAnswersForTheCurrentCamera)
{
    Shadekiln::GrabPassHost* host = Shadekiln::GetGrabPassHost();
    ASSERT_NE(host, nullptr);
    CameraRegistry& registry = GetCameraRegistry();
    EXPECT_FALSE(host->HasCurrentCamera());

    Camera* camera = NewCameraObject(Vector3f(0, 0, 0));
    // In the 800 by 600 window this gives x 0.25 * 800 = 200, y 0.5 * 600 = 300, width 400 and
    // height 300, the rectangle expected below.
    camera->SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.5f));
    registry.SetCurrentCameraID(camera->GetInstanceID());
    EXPECT_TRUE(host->HasCurrentCamera());
    int32_t rect[4] = {};
    host->GetCameraRenderRect(rect);
    EXPECT_EQ((std::vector<int32_t>(rect, rect + 4)), (std::vector<int32_t>{200, 300, 400, 300}));
    float projection[16] = {};
    host->GetCameraProjectionMatrix(projection);
    // Elements 0 and 5 are the two scale terms on the diagonal; comparing them shows that the
    // matrix is the camera's own.
    EXPECT_FLOAT_EQ(projection[0], camera->GetProjectionMatrix()[0]);
    EXPECT_FLOAT_EQ(projection[5], camera->GetProjectionMatrix()[5]);

    const int32_t grab = host->GetTemporaryRenderTexture(400, 300, 2, 7, 0, 0, 1);
    ASSERT_NE(grab, 0);
    // The grab texture comes from the shared pool, so the taken count rises to 1 until the host
    // releases it.
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 1);
    auto* texture = static_cast<RenderTexture*>(FindLoadedObject(grab));
    ASSERT_NE(texture, nullptr);
    // A flag of 0 makes the vertical texel size negative and 1 makes it positive; the magnitude
    // stays 1 / 300 for a height of 300.
    host->SetTexelSizeYSign(grab, 0);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 300.0f);
    host->SetTexelSizeYSign(grab, 1);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 300.0f);
    host->ReleaseTemporaryRenderTexture(grab);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
    // A released texture stays in the pool as a free one instead of being destroyed.
    EXPECT_EQ(GetTempRenderTexturePool().GetFreeCount(), 1);
}
