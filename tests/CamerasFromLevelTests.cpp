// Cameras of a first scene built by tavix-data, loaded as the player loads its first level: they join the camera
// registry as they wake, in depth order, and the registry renders them in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/PPtr.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "tests/FirstLevelTest.h"
#include "tests/support/LogCapture.h"

namespace
{
class CamerasFromLevelTest : public FirstLevelTest
{
protected:
    CamerasFromLevelTest() : FirstLevelTest(TAVIX_FIXTURE_DATA "/cameras") {}
};
} // namespace

TEST_F(CamerasFromLevelTest, LoadedCamerasAreRegisteredInDepthOrderAndRender)
{
    {
        // The scene's file names only the managers the level needs; the others are made from code, as it says.
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    // The overlay (depth 5) is stored first, the main camera (depth -1) second.
    Camera* overlay = nullptr;
    Camera* main = nullptr;
    std::vector<Object*> cameras;
    FindObjectsOfClass(ClassIDs::Camera, &cameras, false);
    for (Object* object : cameras)
    {
        auto* camera = static_cast<Camera*>(object);
        const std::string owner = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObjectPtr()->GetName() : "";
        (owner == "OverlayCamera" ? overlay : main) = camera;
    }
    ASSERT_EQ(cameras.size(), 2u);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(overlay->GetOrthographic());   // stored from the old field name
    EXPECT_FLOAT_EQ(overlay->GetOrthographicSize(), 4.0f);
    EXPECT_FALSE(main->GetOrthographic());

    CameraRegistry& registry = GetCameraRegistry();
    EXPECT_EQ(registry.GetOnscreenCameras(),
              (std::vector<InstanceID>{main->GetInstanceID(), overlay->GetInstanceID()}));

    // A frame: the main camera clears colour and depth to its background, then the overlay depth and stencil.
    registry.SetWindowRect(Rectf(0, 0, 320, 240));
    device->ClearCalls();
    registry.RenderOffscreenCameras();
    registry.RenderOnscreenCameras();
    std::vector<std::string> clears;
    for (const std::string& call : device->Calls())
        if (call.rfind("Clear ", 0) == 0 || call.rfind("SetViewport", 0) == 0)
            clears.push_back(call);
    // Each camera binds the back buffer keeping the viewport, sets its own viewport up, then clears.
    EXPECT_EQ(clears, (std::vector<std::string>{"SetViewport 0 0 320 240", "Clear 7 (0.1 0.2 0.3 1) 1 0",
                                                "SetViewport 0 0 320 240",
                                                "Clear 6 (0.192157 0.301961 0.47451 0.0196078) 1 0"}));
    EXPECT_EQ(registry.GetCurrentCameraID(), overlay->GetInstanceID());
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}
