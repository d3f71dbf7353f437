// Pixels of the sky on Mesa through both OpenGL ES devices: a camera clearing with the sky draws the render
// settings' six-sided sky (the fixture shader of builtin/shaders), and every pixel shows the picture of the cube
// face its view ray meets, at the texel the face's texture coordinates put there; a cube-map sky shows the map face
// each ray points into. The expected colours are
// worked out from the camera's rotation and field of view, the face each ray meets and the face's texture axes.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/Quaternion.h"
#include "core/TextureFormat.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderLoop.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"
#include "tests/support/LogCapture.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
constexpr int kTargetSize = 32;
constexpr float kFieldOfView = 120.0f;

// Face i of the sky, as the six-sided shader's pass i samples it: the picture's property, the axis the face looks
// along (0 x, 1 y, 2 z) with its sign, and the world directions in which its texture coordinates u and v grow
// (u = (p . uAxis + 1) / 2 for a point p of the unit cube's face).
struct SkyFace
{
    const char* property;
    int axis;
    float sign;
    Vector3f uAxis;
    Vector3f vAxis;
};
const SkyFace kFaces[6] = {
    {"_FrontTex", 2, 1.0f, {1, 0, 0}, {0, 1, 0}},   {"_BackTex", 2, -1.0f, {-1, 0, 0}, {0, 1, 0}},
    {"_LeftTex", 0, 1.0f, {0, 0, -1}, {0, 1, 0}},   {"_RightTex", 0, -1.0f, {0, 0, 1}, {0, 1, 0}},
    {"_UpTex", 1, 1.0f, {1, 0, 0}, {0, 0, -1}},     {"_DownTex", 1, -1.0f, {1, 0, 0}, {0, 0, 1}},
};

// Texel (i, j) of face f (i along u, j along v, 2 x 2 each): red tells the face, green and blue the texel.
std::array<int, 3> TexelColour(int face, int i, int j)
{
    return {40 + 36 * face, i != 0 ? 220 : 60, j != 0 ? 220 : 60};
}

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265358979f / 360.0f;
    return {axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)};
}

// q v q*, written out: v + 2w (q x v) + 2 q x (q x v).
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const auto cross = [](const Vector3f& a, const Vector3f& b) {
        return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const Vector3f t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

float Component(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

struct ExpectedSky
{
    bool clear = false;   // away from face edges and texel borders, where a pixel's colour is not one texel's
    std::array<int, 3> colour{};
};

// The world direction through the centre of pixel (px, py) (row 0 at the bottom) of a square camera with the
// rotation: the camera looks along its +Z.
Vector3f ViewRay(const Quaternionf& rotation, int px, int py)
{
    const float reach = std::tan(kFieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float x = ((px + 0.5f) / (kTargetSize * 0.5f) - 1.0f) * reach;
    const float y = ((py + 0.5f) / (kTargetSize * 0.5f) - 1.0f) * reach;
    return Rotate(rotation, Vector3f(x, y, 1.0f));
}

// The colour at the centre of pixel (px, py).
ExpectedSky ExpectedPixel(const Quaternionf& rotation, int px, int py)
{
    const Vector3f ray = ViewRay(rotation, px, py);
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(Component(ray, a)) > std::fabs(Component(ray, axis)))
            axis = a;
    const float along = Component(ray, axis);
    int face = 0;
    while (kFaces[face].axis != axis || (kFaces[face].sign > 0.0f) != (along > 0.0f))
        ++face;
    const Vector3f p = ray * (1.0f / std::fabs(along));
    const float u = (Dot(p, kFaces[face].uAxis) + 1.0f) * 0.5f;
    const float v = (Dot(p, kFaces[face].vAxis) + 1.0f) * 0.5f;
    ExpectedSky expected;
    const float margin = 0.08f;
    expected.clear = std::fabs(u - 0.5f) > margin && std::fabs(v - 0.5f) > margin && u > margin && u < 1 - margin &&
                     v > margin && v < 1 - margin;
    expected.colour = TexelColour(face, u < 0.5f ? 0 : 1, v < 0.5f ? 0 : 1);
    return expected;
}

class SkyPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        device = target.DevicePointer();

        std::string log;
        sky = NewMaterialWithBuiltinShader("Skybox-6Sided.shader", log);
        ASSERT_NE(sky, nullptr) << log;
        for (int face = 0; face < 6; ++face)
        {
            auto* picture = static_cast<Texture2D*>(
                Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_TRUE(picture->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const std::array<int, 3> colour = TexelColour(face, i, j);
                    uint8_t* texel = picture->GetRawImageData() + (j * 2 + i) * 4;
                    for (int c = 0; c < 3; ++c)
                        texel[c] = static_cast<uint8_t>(colour[c]);
                    texel[3] = 255;
                }
            picture->SetFilterMode(0);
            picture->SetWrapMode(1);
            picture->UploadToDevice(true);
            sky->SetTexture(FastPropertyName(kFaces[face].property), PPtr<Texture>(picture));
        }

        settings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->m_SkyboxMaterial = PPtr<Material>(sky);
        GetManagerContext().SetManager(kRenderSettingsSlot, settings);

        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(3.0f, -2.0f, 5.0f));
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetClearFlags(kCameraClearSkybox);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(kFieldOfView);
        camera->SetAspect(1.0f);
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, kTargetSize, kTargetSize));
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        SetSlotTextureLookup(nullptr);
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    // The camera's frame as its render loop draws it: set-up, culling, the lists with the sky between them.
    void RenderCamera()
    {
        camera->SetupRender(kCameraRenderSetupViewport);
        CullResults cull1;
        CullCameraForRender(*camera, cull1);
        RenderSceneRenderers(*camera, cull1);
        FinishCameraRender(*camera);
    }

    // Every pixel whose colour is one texel's shows that texel; returns how many were checked.
    int ExpectSkyFor(const Quaternionf& rotation)
    {
        std::array<uint8_t, kTargetSize * kTargetSize * 4> pixels{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        int checked = 0;
        for (int py = 0; py < kTargetSize; ++py)
            for (int px = 0; px < kTargetSize; ++px)
            {
                const ExpectedSky expected = ExpectedPixel(rotation, px, py);
                if (!expected.clear)
                    continue;
                ++checked;
                const uint8_t* pixel = &pixels[size_t(py * kTargetSize + px) * 4];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(pixel[c], expected.colour[c], 2) << "pixel " << px << "," << py << " channel " << c;
            }
        return checked;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    Material* sky = nullptr;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
};

TEST_P(SkyPixelsTest, EachFaceShowsItsPictureInTheDirectionItFaces)
{
    const struct
    {
        const char* name;
        Quaternionf rotation;
    } views[] = {
        {"along +Z", Quaternionf::Identity()},
        {"along -Z", AxisAngle(Vector3f(0, 1, 0), 180.0f)},
        {"along +X", AxisAngle(Vector3f(0, 1, 0), 90.0f)},
        {"along -X", AxisAngle(Vector3f(0, 1, 0), -90.0f)},
        {"along +Y", AxisAngle(Vector3f(1, 0, 0), -90.0f)},
        {"along -Y", AxisAngle(Vector3f(1, 0, 0), 90.0f)},
        // Towards a corner: three faces meet in the middle of the frame.
        {"towards +X +Y +Z", AxisAngle(Vector3f(0, 1, 0), 45.0f) * AxisAngle(Vector3f(1, 0, 0), -35.26f)},
    };
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        camera->GetGameObjectPtr()->FindTransform()->SetLocalRotation(view.rotation);
        LogCapture capture;
        RenderCamera();
        EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
        // Most pixels show one texel each; the others lie on a face edge or a texel border.
        EXPECT_GT(ExpectSkyFor(view.rotation), kTargetSize * kTargetSize / 3);
    }
}

// The one-pass cube-map sky: every corner of the cube carries its position as the direction the map is read in, so
// each pixel shows the cube-map face its view ray points into (faces +X, -X, +Y, -Y, +Z, -Z, one colour each).
TEST_P(SkyPixelsTest, ACubeMapSkyShowsTheMapFaceEachViewRayPointsInto)
{
    constexpr int kSide = 4;
    const std::array<std::array<int, 3>, 6> kFaceColours = {
        {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}, {200, 30, 200}}};
    auto* map = static_cast<Cubemap*>(
        Object::CreateFromClassID(ClassIDs::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(map->Reinitialize(kSide, kSide, kTexFormatRGBA32, 0, Cubemap::kFaceCount, 0));
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* texel = map->GetRawImageData() + size_t(face) * size_t(map->GetCompleteImageSize());
        for (int i = 0; i < kSide * kSide; ++i, texel += 4)
        {
            for (int c = 0; c < 3; ++c)
                texel[c] = static_cast<uint8_t>(kFaceColours[face][c]);
            texel[3] = 255;
        }
    }
    map->UploadWithoutMipRegeneration();
    // Point sampling: a filtered map blends the faces along its edges.
    map->SetFilterMode(0);
    std::string log;
    Material* cubeSky = NewMaterialWithBuiltinShader("Skybox-Cubed.shader", log);
    ASSERT_NE(cubeSky, nullptr) << log;
    cubeSky->SetTexture(FastPropertyName("_Tex"), PPtr<Texture>(map));
    settings->m_SkyboxMaterial = PPtr<Material>(cubeSky);

    const Quaternionf corner = AxisAngle(Vector3f(0, 1, 0), -135.0f) * AxisAngle(Vector3f(1, 0, 0), 35.26f);
    for (const Quaternionf& rotation : {Quaternionf::Identity(), corner})
    {
        camera->GetGameObjectPtr()->FindTransform()->SetLocalRotation(rotation);
        LogCapture capture;
        RenderCamera();
        EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
        std::array<uint8_t, kTargetSize * kTargetSize * 4> pixels{};
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        int checked = 0;
        for (int py = 0; py < kTargetSize; ++py)
            for (int px = 0; px < kTargetSize; ++px)
            {
                const Vector3f ray = ViewRay(rotation, px, py);
                float sizes[3] = {std::fabs(ray.x), std::fabs(ray.y), std::fabs(ray.z)};
                int axis = 0;
                for (int a = 1; a < 3; ++a)
                    if (sizes[a] > sizes[axis])
                        axis = a;
                const float largest = sizes[axis];
                sizes[axis] = 0.0f;
                if (std::max(sizes[0], std::max(sizes[1], sizes[2])) > 0.9f * largest)
                    continue;   // near a cube edge
                const int face = axis * 2 + (Component(ray, axis) > 0.0f ? 0 : 1);
                const uint8_t* pixel = &pixels[size_t(py * kTargetSize + px) * 4];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(pixel[c], kFaceColours[face][c], 2) << "pixel " << px << "," << py << " face " << face;
                ++checked;
            }
        EXPECT_GT(checked, kTargetSize * kTargetSize / 2);
    }
}

// Without a sky material the camera's clear colour stays: nothing is drawn over it.
TEST_P(SkyPixelsTest, AMissingSkyMaterialLeavesTheClearColour)
{
    settings->m_SkyboxMaterial = PPtr<Material>();
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    RenderCamera();
    std::array<uint8_t, 4> pixel{};
    for (int at : {2, 16, 29})
    {
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{at, at, 1, 1}, pixel.data()));
        EXPECT_NEAR(pixel[0], 51, 2);
        EXPECT_NEAR(pixel[1], 102, 2);
        EXPECT_NEAR(pixel[2], 153, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, SkyPixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
} // namespace
