// The lit shaders through real OpenGL ES on Mesa: a quad under a directional base light and an additive point
// light, and a vertex-lit quad under the device's fixed-function lights, against the formulas beside the shaders.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "render/SceneRenderLoop.h"
#include "render/tests/PixelCameraSupport.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"
#include "tests/support/LogCapture.h"

namespace
{
// Draws one quad through the real device and compares single pixels with colours worked out on the
// CPU from the lighting formulas. The fixture brings up the context, then the device, then the
// runtime and managers, and lets go of the context last. A test gives the quad a material, adds
// lights and calls RenderCamera, after which its pixels can be checked. The expected colours rest
// on shared numbers (albedo, ambient, the quad's normals, the sun's angle), so changing one of
// them moves the results.
constexpr int kTargetSize = 32;
const Vector3f kAlbedo(0.8f, 0.6f, 0.4f);
constexpr float kAmbient = 0.1f;

// A file that cannot be opened gives an empty string here rather than an error, so a wrong name
// has to be noticed by whoever takes the text.
std::string ReadShaderText(const char* file)
{
    std::ifstream in(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// World position of a pixel's centre: an orthographic camera of size 1 shows x and y in [-1, 1].
Vector3f WorldAt(int x, int y)
{
    // The 32 pixels of the target span 2 world units, hence 16 per unit, a number that must follow
    // kTargetSize. Pixel 24 lies at 24.5 / 16 - 1 = 0.53125. The quad lies in the plane z = 0.
    return Vector3f((static_cast<float>(x) + 0.5f) / 16.0f - 1.0f, (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f, 0);
}

class LitPixelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGLESDevices();
        // The GL context has to be current before the device is created, since GL calls act on the
        // thread's current context.
        context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // Takes the log output of device selection; the braces end the capture before the rest
            // of the setup runs.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
        }
        // From here the fixture owns the main device, and TearDown must also clear the global
        // pointer to it.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        Shadekiln::InitializeRunTime();
        InitBuiltinTextures();
        BindBuiltinTextureSlots();
        // A registry that already exists is used as it is. The flag makes TearDown destroy only
        // one that was created here.
        if (GetLightRegistryPtr() == nullptr)
        {
            CreateLightRegistry();
            ownsLights = true;
        }
        ASSERT_TRUE(MakeTestBackBuffer(kGfxRendererGLES30, kTargetSize, colorSurface, depthSurface));
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        buildSettings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kBuildSettingsSlot, buildSettings.get());
        renderSettings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        renderSettings->m_AmbientLight = ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f);
        GetManagerContext().SetManager(kRenderSettingsSlot, renderSettings);

        quad = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        // Facing the camera, which looks along +z.
        const Vector3f normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        // Wound clockwise as seen from the camera: the edges 0-2 and 0-1 have a cross product
        // along -z, the same side as the normals.
        const int32_t triangles[] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(positions, 4);
        quad->SetNormals(normals, 4);
        quad->SetTriangles(triangles, 6, 0);
    }
    void TearDown() override
    {
        // The manager slots hold plain pointers, so they are emptied before the objects behind
        // them go away.
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        buildSettings.reset();
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the mesh may not
        // have been created yet.
        if (quad != nullptr)
            quad->FreeMainThreadResources();
        StopRenderClassesWithMaterials();
        CleanupBuiltinTextures();
        if (ownsLights)
            DestroyLightRegistry();
        DestroyTestBackBuffer(kGfxRendererGLES30, colorSurface, depthSurface);
        Shadekiln::CleanupRunTime();
        // The device is destroyed while its context is still current, so any GL calls it makes on
        // the way out still have a context to act on.
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
    }

    Material* MaterialOf(const char* file)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        // Keeps what the shader compiler logs, so that a failed compile prints those messages with
        // the test failure.
        LogCapture capture;
        EXPECT_TRUE(shader->SetScriptText(ReadShaderText(file), false)) << capture.All();
        Material* material = Material::CreateWithShader(shader, 0);
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1.0f));
        // White multiplies by one, which leaves _Color as the whole albedo in the formulas.
        material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(GetBuiltinWhiteTexture()));
        return material;
    }
    void QuadWith(Material* material)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(quad->GetInstanceID()));
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer))
            ->StoreMaterialSlot(PPtr<Material>(material), 0);
    }
    // A white directional light shining along (0, -0.6, 0.8): towards the light is (0, 0.6, -0.8), so n . l = 0.8.
    static Light* Sun(float intensity)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
        // A quaternion holds half the turning angle. Turning +z about x by asin(0.6), about 36.9
        // degrees, gives (0, -0.6, 0.8); the quaternion is about (0.316, 0, 0, 0.949).
        const float half = std::asin(0.6f) * 0.5f;
        gameObject->FindTransform()->SetLocalRotation(Quaternionf(std::sin(half), 0, 0, std::cos(half)));
        auto* light = static_cast<Light*>(gameObject->FindComponentOfExactClass(ClassIDs::Light));
        light->SetType(kLightDirectional);
        light->SetIntensity(intensity);
        return light;
    }
    // Expects the quad, material and lights to be in place. Pending renderer registrations are
    // flushed first so that culling can find a quad made just before, and the target is cleared to
    // opaque black so that what a pixel shows comes from this draw.
    void RenderCamera()
    {
        Renderer::FlushPendingSceneRegistrations();
        Camera* camera = NewPixelTestCamera();
        const float clearColor[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        CullAndRenderScene(*camera);
    }
    void ExpectPixel(int x, int y, const Vector3f& expected) { ExpectPixelNear(*device, x, y, expected); }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<BuildSettings> buildSettings;
    RenderSettings* renderSettings = nullptr;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    Mesh* quad = nullptr;
    bool ownsLights = false;
};

TEST_F(LitPixelsTest, DirectionalBaseLightPlusAdditivePointLight)
{
    QuadWith(MaterialOf("Lit.shader"));
    Sun(0.5f);
    GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
    const Vector3f lampPosition(0.5f, 0.0f, -0.5f);
    lamp->FindTransform()->SetLocalPosition(lampPosition);
    auto* point = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
    point->SetType(kLightPoint);
    point->SetRange(2.0f);
    point->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // Asks for a pass per pixel, because the expected value is computed at the pixel's own
    // position and not interpolated from the quad's corners.
    point->SetRenderMode(kLightRenderAlwaysPerPixel);
    RenderCamera();

    // Base: albedo x (ambient through the SH + 2 x 0.5 x 0.8); additive: albedo x 2 x colour x (n . l) x F(q).
    const Vector3f pointColor(1.0f, 0.5f, 0.25f);
    // The samples lie at different distances from the lamp: nearly in front of it at (24, 16),
    // where q is about 0.06, and farthest off at (4, 28), where q is about 0.59.
    for (const auto& [x, y] : {std::pair{24, 16}, std::pair{16, 16}, std::pair{4, 28}, std::pair{30, 2}})
    {
        const Vector3f toLight = lampPosition - WorldAt(x, y);
        const float distance = Magnitude(toLight);
        const float nl = std::max(0.0f, Dot(Vector3f(0, 0, -1), toLight / distance));
        // Squared distance over squared range, with range 2, so q reaches 1 exactly where the
        // light ends. A change to SetRange must be repeated in this 4.
        const float q = distance * distance / 4.0f;
        float atten = q > 1.0f ? 0.0f : 1.0f / (1.0f + 25.0f * q);
        // Over the last part of the range the curve is faded to zero, so there is no visible edge
        // at q = 1. At q = 0.82 the factor is 1 - 0.18 / 0.36 = 0.5.
        if (q >= 0.64f && q <= 1.0f)
            atten *= 1.0f - (q - 0.64f) / 0.36f;
        const float base = kAmbient + 2.0f * 0.5f * 0.8f;
        Vector3f expected;
        for (int c = 0; c < 3; ++c)
        {
            const float albedo = c == 0 ? kAlbedo.x : (c == 1 ? kAlbedo.y : kAlbedo.z);
            const float light = c == 0 ? pointColor.x : (c == 1 ? pointColor.y : pointColor.z);
            // The base pass is limited to 1 on its own because the target stores it before the
            // additive pass is blended on top. For green at (16, 16): 0.6 x 0.9 = 0.54 from the
            // base, plus about 0.11 from the lamp.
            const float value = std::min(1.0f, albedo * base) + albedo * 2.0f * light * nl * atten;
            (c == 0 ? expected.x : (c == 1 ? expected.y : expected.z)) = value;
        }
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        ExpectPixel(x, y, expected);
    }
}

TEST_F(LitPixelsTest, VertexLitFallbackUnderFixedFunctionLights)
{
    QuadWith(MaterialOf("VertexLit.shader"));
    Sun(0.5f);
    RenderCamera();
    // primary = albedo x ambient / 2 + albedo x 0.5 x 0.8, doubled by the texture stage.
    const Vector3f primary = kAlbedo * (kAmbient * 0.5f) + kAlbedo * (0.5f * 0.8f);
    ExpectPixel(16, 16, primary * 2.0f);
    ExpectPixel(3, 29, primary * 2.0f);
}
} // namespace
