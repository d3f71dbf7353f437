// A camera on the vertex-lit path on both OpenGL ES devices: the vertex-lit shader's "Vertex" pass under a
// directional and a point light, and its "VertexLM" pass reading a lightmap texel.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/TextureFormat.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "render/LightmapSettings.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderLoop.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/PixelCameraSupport.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/ShaderRunTime.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"
#include "tests/support/LogCapture.h"

namespace
{
// WorldAt divides by 16, half of this size, so the two have to change together. A square target
// also gives both axes the same scale.
constexpr int kTargetSize = 32;
const Vector3f kAlbedo(0.8f, 0.6f, 0.4f);
constexpr float kAmbient = 0.1f;

// World position of a pixel's centre: an orthographic camera of size 1 shows x and y in [-1, 1].
Vector3f WorldAt(int x, int y)
{
    // The added 0.5 moves from the pixel's corner to its centre. Pixel 28 gives 28.5 / 16 - 1 =
    // 0.78125 and pixel 20 gives 0.28125; z is 0 because the quad lies in that plane.
    return Vector3f((static_cast<float>(x) + 0.5f) / 16.0f - 1.0f, (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f, 0);
}

// Each test builds its own scene on one device: SetUp starts the device, the shader run time and
// the managers, VertexLitQuad adds the object, and RenderVertexLitCamera draws it. The test then
// works out the colour on the CPU and compares it with pixels read back from the device. The
// lights and the lightmap have to be in place before the render call, since nothing is drawn again
// after it.
class VertexLitPathPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        // The target comes first because the device pointer is taken from it. A failed assertion
        // ends SetUp here, but GoogleTest still runs TearDown, so the pointer members start as
        // null and quad is checked there.
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        device = target.DevicePointer();
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        InitBuiltinTextures();
        BindBuiltinTextureSlots();
        // A registry left by other code is reused. ownsLights records whether this fixture made
        // it, so that TearDown destroys only its own.
        if (GetLightRegistryPtr() == nullptr)
        {
            CreateLightRegistry();
            ownsLights = true;
        }
        buildSettings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kBuildSettingsSlot, buildSettings.get());
        renderSettings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        // A grey ambient keeps the albedo's hue, so its share of the expected colour is albedo
        // times one number.
        renderSettings->m_AmbientLight = ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f);
        GetManagerContext().SetManager(kRenderSettingsSlot, renderSettings);

        quad = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // The normals point to negative z, the side the lamp stands on at z = -0.5. A light
        // travelling towards positive z therefore gives a positive n . l.
        const Vector3f normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const Vector2f uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Every vertex at the left texel's centre of a 2 x 1 lightmap; the tiling moves it.
        const Vector2f lightmapUVs[] = {{0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}};
        // The two triangles share the edge from vertex 0 to vertex 2. The expected colours are
        // interpolated along that same split, so another split would change the values between the
        // corners.
        const int32_t triangles[] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(positions, 4);
        quad->SetNormals(normals, 4);
        quad->SetUv(0, uvs, 4);
        quad->SetUv(1, lightmapUVs, 4);
        quad->SetTriangles(triangles, 6, 0);
    }
    void TearDown() override
    {
        // The manager slots hold bare pointers, so they are emptied before buildSettings frees its
        // object. The mesh's resources and the built-in textures are let go while the device still
        // exists, and the target is destroyed last.
        GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        buildSettings.reset();
        if (quad != nullptr)
            quad->FreeMainThreadResources();
        SetSlotTextureLookup(nullptr);
        CleanupBuiltinTextures();
        if (ownsLights)
            DestroyLightRegistry();
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    // Builds the object both tests draw and returns its renderer, so that a test can attach a
    // lightmap. The white main texture leaves _Color as the only source of albedo, which lets the
    // expected values use kAlbedo directly.
    MeshRenderer* VertexLitQuad()
    {
        std::string log;
        Material* material = NewMaterialWithBuiltinShader("VertexLit.shader", log);
        EXPECT_NE(material, nullptr) << log;
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1.0f));
        material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(GetBuiltinWhiteTexture()->GetInstanceID()));
        GameObject* gameObject = CreateGameObjectWithComponents("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(quad->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer));
        renderer->StoreMaterialSlot(PPtr<Material>(material), 0);
        return renderer;
    }
    void RenderVertexLitCamera()
    {
        // The quad was created just before this call, so its pending registration is flushed
        // before culling looks for renderers.
        Renderer::FlushPendingSceneRegistrations();
        Camera* camera = NewPixelTestCamera();
        camera->SetStoredRenderingPath(kCameraRenderingPathVertexLit);
        // If the camera fell back to another path, the pixels would be testing the wrong code. A
        // failure here leaves only this helper; the calling test goes on to its pixel checks.
        ASSERT_EQ(camera->GetRenderingPath(), kCameraRenderingPathVertexLit);
        const float clearColor[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        CullAndRenderScene(*camera);
    }
    void ExpectPixel(int x, int y, const Vector3f& expected) { ExpectPixelNear(*device, x, y, expected); }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<BuildSettings> buildSettings;
    RenderSettings* renderSettings = nullptr;
    Mesh* quad = nullptr;
    bool ownsLights = false;
};

// Stands in for the limit of a colour value to [0, 1]. The tests apply it at the stages where the
// expected formula saturates, and the order matters: clamping before a doubling differs from
// clamping after it.
Vector3f Clamp01(const Vector3f& v)
{
    return Vector3f(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), std::clamp(v.z, 0.0f, 1.0f));
}
Vector3f Times(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

TEST_P(VertexLitPathPixelsTest, QuadUnderADirectionalAndAPointLight)
{
    VertexLitQuad();
    // A white sun of intensity 0.5 shining along (0, -0.6, 0.8): n . l = 0.8 everywhere.
    GameObject* sun = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    // A quaternion holds the sine and cosine of half the angle. Turning +z about x by asin(0.6),
    // about 36.9 degrees, gives (0, -0.6, 0.8); against the normal (0, 0, -1) that is n . l = 0.8.
    const float half = std::asin(0.6f) * 0.5f;
    sun->FindTransform()->SetLocalRotation(Quaternionf(std::sin(half), 0, 0, std::cos(half)));
    auto* sunLight = static_cast<Light*>(sun->FindComponentOfExactClass(ClassIDs::Light));
    sunLight->SetType(kLightDirectional);
    sunLight->SetIntensity(0.5f);
    // An orange point light off to the right and in front, so the right side is brighter.
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    const Vector3f lampPosition(0.75f, 0.25f, -0.5f);
    const float range = 3.0f;
    const Vector3f lampColor(1.0f, 0.5f, 0.25f);
    lamp->FindTransform()->SetLocalPosition(lampPosition);
    auto* point = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
    point->SetType(kLightPoint);
    point->SetRange(range);
    point->SetColor(ColorRGBAf(lampColor.x, lampColor.y, lampColor.z, 1.0f));
    RenderVertexLitCamera();

    // The formula at each corner, then interpolated across the corner's triangle.
    const Vector3f corners[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Vector3f primary[4];
    for (int v = 0; v < 4; ++v)
    {
        const Vector3f toLamp = lampPosition - corners[v];
        const float d = Magnitude(toLamp);
        const float nl = std::max(0.0f, Dot(Vector3f(0, 0, -1), toLamp / d));
        // Attenuation falls with the squared distance, scaled by the range. For the corner (1, 1,
        // 0), d * d is 0.875, so atten = 1 / (1 + 2.778 * 0.875), about 0.29, and nl is 0.5 /
        // 0.935, about 0.53.
        const float atten = 1.0f / (1.0f + 25.0f / (range * range) * d * d);
        const Vector3f sunTerm = Clamp01(kAlbedo * (0.5f * 0.8f));
        const Vector3f lampTerm = Clamp01(Times(kAlbedo, lampColor) * (nl * atten));
        // Ambient is halved because the pixel stage doubles the whole sum, so it ends up as albedo
        // * 0.1. At the corner (1, 1, 0) red is 0.04 + 0.32 + 0.125, about 0.485, and becomes
        // about 0.97 once doubled. The sum is clamped here, before interpolation, as lighting is
        // worked out per vertex.
        primary[v] = Clamp01(kAlbedo * (kAmbient * 0.5f) + sunTerm + lampTerm);
    }
    // Triangles (0, 2, 1) below the diagonal y = x and (0, 3, 2) above it.
    auto expectedAt = [&](const Vector3f& p) {
        const float s = (p.x + 1.0f) * 0.5f;
        const float t = (p.y + 1.0f) * 0.5f;
        Vector3f value;
        // On the diagonal s equals t and both branches give the same value, so the choice there
        // makes no difference.
        if (t < s)   // 0 + s (1 - 0) + t (2 - 1)
            value = primary[0] + (primary[1] - primary[0]) * s + (primary[2] - primary[1]) * t;
        else         // 0 + t (3 - 0) + s (2 - 3)
            value = primary[0] + (primary[3] - primary[0]) * t + (primary[2] - primary[3]) * s;
        return Clamp01(value * 2.0f);
    };
    // Two pixels lie in each triangle, away from the shared edge. Pixel (28, 20) has s = 0.89 and
    // t = 0.64 and takes the first branch; (10, 22) has s = 0.33 and t = 0.70 and takes the
    // second.
    for (const auto& [x, y] : {std::pair{28, 20}, std::pair{20, 4}, std::pair{4, 28}, std::pair{10, 22}})
        ExpectPixel(x, y, expectedAt(WorldAt(x, y)));
}

TEST_P(VertexLitPathPixelsTest, LightmappedQuadDrawsTheLightmapTexelTimesAlbedo)
{
    MeshRenderer* renderer = VertexLitQuad();
    // Two texels; the tiling's offset of 0.5 moves the vertices' lightmap coordinate onto the right one.
    auto* lightmap =
        static_cast<Texture2D*>(Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // Two RGBA32 texels without mipmaps take 8 bytes, exactly what is copied below. The size has
    // to be set before the raw data is written.
    ASSERT_TRUE(lightmap->Resize(2, 1, kTexFormatRGBA32, false));
    // The left texel is white, so a lost offset shows up clearly: it would give (1, 1, 0.8) after
    // clamping instead of about (0.48, 0.60, 0.16).
    const uint8_t texels[8] = {255, 255, 255, 255, 77, 128, 51, 255};
    std::copy(texels, texels + 8, lightmap->GetRawImageData());
    lightmap->ApplyPixels(false, false);
    auto* settings = static_cast<LightmapSettings*>(
        Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    LightmapData entry;
    entry.m_Lightmap = PPtr<Texture2D>(lightmap);
    settings->SetLightmaps({entry});
    GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
    renderer->SetLightmapIndexInt(0);
    // The first two values scale and the last two offset: 0.25 * 1 + 0.5 = 0.75 is the centre of
    // the right texel. Sampling at a centre keeps filtering from mixing in the white neighbour.
    renderer->SetLightmapTilingOffset(Vector4f(1, 1, 0.5f, 0));
    // A light the lightmapped pass must not add.
    GameObject* sun = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
    static_cast<Light*>(sun->FindComponentOfExactClass(ClassIDs::Light))->SetType(kLightDirectional);
    RenderVertexLitCamera();

    const Vector3f texel(77.0f / 255.0f, 128.0f / 255.0f, 51.0f / 255.0f);
    const Vector3f expected = Clamp01(Times(kAlbedo, texel) * 2.0f);
    // All the vertices share one lightmap coordinate, so the quad has a single colour and pixels
    // far apart must agree.
    for (const auto& [x, y] : {std::pair{3, 28}, std::pair{27, 6}, std::pair{16, 16}})
        ExpectPixel(x, y, expected);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, VertexLitPathPixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
} // namespace
