// PixelCameraSupport: the camera the pixel tests look through, and one render of the scene through it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Vector3.h"
#include "gfx/GfxDevice.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/MeshRenderer.h"
#include "render/SceneRenderLoop.h"
#include "tests/support/LogCapture.h"

// Ten units in front of the origin looking along +z, orthographic of size 1 (x and y in [-1, 1] fill a square
// target), clearing nothing.
inline Camera* NewPixelTestCamera()
{
    GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
    eye->FindTransform()->SetLocalPosition(Vector3f(0, 0, -10));
    auto* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    camera->SetAspect(1.0f);
    camera->SetClearFlags(kCameraClearNothing);
    return camera;
}

// Culls and renders the scene's renderers through the camera, with no error logged.
inline void CullAndRenderScene(Camera& camera)
{
    LogCapture capture;
    CullResults cull;
    CullCameraForRender(camera, cull);
    RenderSceneRenderers(camera, cull);
    FinishCameraRender(camera);
    EXPECT_EQ(capture.Count("error"), 0) << capture.All();
}

// The device's pixel at (x, y) holds the colour (each channel clamped to [0, 1]) within 3 of 255.
inline void ExpectPixelNear(GfxDevice& device, int x, int y, const Vector3f& expected)
{
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device.ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
    const float want[3] = {expected.x, expected.y, expected.z};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pixel[i], std::clamp(want[i], 0.0f, 1.0f) * 255.0f, 3.0f)
            << "pixel " << x << ", " << y << " channel " << i;
}
