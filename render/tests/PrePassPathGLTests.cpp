// A perspective camera on the deferred-lighting path on both OpenGL ES devices, against the same scene from a
// forward camera: a wall and a nearer panel lit by a directional and a point light agree within 6 of 255; the
// HDR light buffer reads through "HDR_LIGHT_PREPASS_ON"; every temporary texture is back in the pool.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "persistence/BuildSettings.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightRegistry.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/PrePassRenderLoop.h"
#include "render/RenderHelpers.h"
#include "render/RenderSettings.h"
#include "render/tests/EffectDrawFixture.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/ShaderRunTime.h"
#include "textures/BuiltinTextures.h"
#include "object/DestroyObject.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"
#include "tests/support/LogCapture.h"

namespace
{
constexpr int kTargetSize = 32;
const Vector3f kAlbedo(0.8f, 0.6f, 0.4f);
constexpr float kAmbient = 0.1f;

class PrePassPathPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        device = target.DevicePointer();
        StartRenderClassesWithMaterials(&HandOverEffectDrawClasses);
        GetManagerContext().InitializeClassIDs();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        InitBuiltinTextures();
        BindBuiltinTextureSlots();
        if (GetLightRegistryPtr() == nullptr)
        {
            CreateLightRegistry();
            ownsLights = true;
        }
        if (GetCameraRegistryPtr() == nullptr)
        {
            CreateCameraRegistry();
            ownsCameras = true;
        }
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, kTargetSize, kTargetSize));
        buildSettings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kBuildSettingsSlot, buildSettings.get());
        renderSettings = static_cast<RenderSettings*>(
            Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        renderSettings->m_AmbientLight = ColorRGBAf(kAmbient, kAmbient, kAmbient, 1.0f);
        GetManagerContext().SetManager(kRenderSettingsSlot, renderSettings);
        mapper = static_cast<ScriptMapper*>(
            Object::CreateFromClassID(ClassIDs::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kScriptMapperSlot, mapper);
        for (const char* file : {"Internal-PrePassLighting.shader", "Camera-DepthTexture.shader"})
        {
            std::string log;
            Material* holder = NewMaterialWithBuiltinShader(file, log);
            ASSERT_NE(holder, nullptr) << log;
            mapper->GetShaders().Add(PPtr<Shader>(holder->GetShader()->GetInstanceID()),
                                     holder->GetShader()->GetScriptName());
        }
        quad = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const Vector3f normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        const Vector2f uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int32_t triangles[] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(positions, 4);
        quad->SetNormals(normals, 4);
        quad->SetUv(0, uvs, 4);
        quad->SetTriangles(triangles, 6, 0);
    }
    void TearDown() override
    {
        DestroyTempRenderTexturePool();
        GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
        GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        buildSettings.reset();
        if (quad != nullptr)
            quad->FreeMainThreadResources();
        SetSlotTextureLookup(nullptr);
        CleanupBuiltinTextures();
        if (ownsLights)
            DestroyLightRegistry();
        if (ownsCameras)
            DestroyCameraRegistry();
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    // forwardOnly: the lit shader without its pre-pass passes.
    void LitQuad(const Vector3f& position, float scale, bool forwardOnly = false)
    {
        std::string text = ReadBuiltinShaderText("Lit.shader");
        if (forwardOnly)
        {
            const size_t from = text.find("    // The deferred-lighting path's passes");
            const size_t to = text.find("    // Shadow maps:");
            ASSERT_NE(from, std::string::npos);
            ASSERT_NE(to, std::string::npos);
            text.erase(from, to - from);
            text.replace(text.find("Tavix/Lit"), 9, "Tests/ForwardLit");
        }
        auto* shader =
            static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        ASSERT_TRUE(shader->SetScriptText(text, false)) << capture.All();
        Material* material = Material::CreateWithShader(shader, 0);
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(kAlbedo.x, kAlbedo.y, kAlbedo.z, 1.0f));
        material->SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(GetBuiltinWhiteTexture()->GetInstanceID()));
        GameObject* gameObject = CreateGameObjectWithComponents("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
        gameObject->FindTransform()->SetLocalPosition(position);
        gameObject->FindTransform()->SetLocalScale(Vector3f(scale, scale, scale));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(quad->GetInstanceID()));
        static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer))
            ->StoreMaterialSlot(PPtr<Material>(material), 0);
    }
    // A wall at z = 0 filling the view and a smaller panel nearer the camera, off-centre to the left and down; a
    // white sun along (0, -0.6, 0.8) and an orange point light in front of the right side and of the panel.
    void BuildScene(float sunIntensity = 0.4f, float lampIntensity = 1.0f, bool forwardOnlyPanel = false)
    {
        LitQuad(Vector3f(0, 0, 0), 3.0f);
        LitQuad(Vector3f(-0.6f, -0.4f, -0.3f), 0.5f, forwardOnlyPanel);
        GameObject* sun = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
        const float half = std::asin(0.6f) * 0.5f;
        sun->FindTransform()->SetLocalRotation(Quaternionf(std::sin(half), 0, 0, std::cos(half)));
        auto* sunLight = static_cast<Light*>(sun->FindComponentOfExactClass(ClassIDs::Light));
        sunLight->SetType(kLightDirectional);
        sunLight->SetIntensity(sunIntensity);
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        lamp->FindTransform()->SetLocalPosition(Vector3f(0.7f, 0.3f, -0.6f));
        auto* point = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
        point->SetType(kLightPoint);
        point->SetRange(2.5f);
        point->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
        point->SetIntensity(lampIntensity);
        point->SetRenderMode(kLightRenderAlwaysPerPixel);
        Renderer::FlushPendingSceneRegistrations();
    }
    // The camera 3 in front of the wall, 60 degrees, drawn through the camera's render steps; the pixels read back.
    std::vector<uint8_t> RenderThrough(int32_t path, bool hdr)
    {
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(0, 0, -3));
        auto* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetFov(60.0f);
        camera->SetAspect(1.0f);
        camera->SetStoredRenderingPath(path);
        camera->SetHDR(hdr);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetEnabled(true);
        EXPECT_EQ(camera->GetRenderingPath(), path);
        {
            LogCapture capture;
            CameraSetupAndClearSteps steps;
            CullResults results;
            steps.Cull(*camera, results);
            steps.Render(*camera, results, kCameraRenderSetupViewport);
            EXPECT_EQ(capture.Count("error"), 0) << capture.All();
        }
        EXPECT_EQ(camera->IsUsingHDRNow(), hdr);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        DestroyObjectWithChecks(eye, true);
        return pixels;
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<BuildSettings> buildSettings;
    RenderSettings* renderSettings = nullptr;
    ScriptMapper* mapper = nullptr;
    Mesh* quad = nullptr;
    bool ownsLights = false;
    bool ownsCameras = false;
};

// Points on the wall near and far from the lamp, on the panel, and on the wall beside the panel.
const std::pair<int, int> kPoints[] = {{24, 20}, {28, 6}, {16, 16}, {9, 12}, {12, 8}, {4, 28}, {6, 4}};

void ExpectSamePixels(const std::vector<uint8_t>& forward, const std::vector<uint8_t>& prePass)
{
    for (const auto& [x, y] : kPoints)
        for (int c = 0; c < 3; ++c)
        {
            const size_t at = static_cast<size_t>((y * kTargetSize + x) * 4 + c);
            EXPECT_NEAR(prePass[at], forward[at], 6) << "pixel " << x << ", " << y << " channel " << c;
        }
}

TEST_P(PrePassPathPixelsTest, PrePassCameraAgreesWithForwardCamera)
{
    BuildScene();
    const std::vector<uint8_t> forward = RenderThrough(kCameraRenderingPathForward, false);
    const std::vector<uint8_t> prePass = RenderThrough(kCameraRenderingPathDeferredLighting, false);
    // The scene is lit: the wall under the lamp is brighter than the wall far from it.
    const auto red = [&](const std::vector<uint8_t>& p, int x, int y) { return p[(y * kTargetSize + x) * 4]; };
    EXPECT_GT(red(forward, 24, 20), red(forward, 4, 28) + 20);
    ExpectSamePixels(forward, prePass);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

// A panel whose shader has no pre-pass passes is left to the forward loop, which lights it with the lights the
// cull gathered for it (the point light among them): the same pixels as on the forward camera.
TEST_P(PrePassPathPixelsTest, ForwardOnlyObjectIsLitByItsOwnLightsAfterThePrePass)
{
    BuildScene(0.4f, 1.0f, true);
    const std::vector<uint8_t> forward = RenderThrough(kCameraRenderingPathForward, false);
    const std::vector<uint8_t> prePass = RenderThrough(kCameraRenderingPathDeferredLighting, false);
    ExpectSamePixels(forward, prePass);
}

// The OpenGL ES 2.0 device's HDR format falls back to its 8-bit one here, which holds light up to 1: the lights
// stay below that.
TEST_P(PrePassPathPixelsTest, HDRLightBufferReadsThroughItsKeyword)
{
    BuildScene(0.25f, 0.25f);
    const std::vector<uint8_t> forward = RenderThrough(kCameraRenderingPathForward, false);
    const std::vector<uint8_t> prePass = RenderThrough(kCameraRenderingPathDeferredLighting, true);
    ExpectSamePixels(forward, prePass);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

// The depth texture the pre-pass leaves bound as "_CameraDepthTexture" (a separate one drawn from the base passes
// on OpenGL ES 2.0, the camera's depth resolved into one on 3.0), read back through a shader that writes it as
// grey: the window depth of the wall and of the nearer panel where they are, the cleared 1 beside the wall.
TEST_P(PrePassPathPixelsTest, DepthTextureHoldsTheScenesDepth)
{
    LitQuad(Vector3f(0, 0, 0), 1.5f);
    LitQuad(Vector3f(-0.6f, -0.4f, -1.0f), 0.5f);
    Renderer::FlushPendingSceneRegistrations();
    RenderThrough(kCameraRenderingPathDeferredLighting, false);

    auto* shader =
        static_cast<Shader*>(Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    const std::string program = R"(
#ifdef VERTEX
ATTRIBUTE vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
OUTPUT
void main() { float d = SAMPLE(_CameraDepthTexture, gl_FragCoord.xy / 32.0).r; COLOR = vec4(d, d, d, 1.0); }
#endif
)";
    const auto variant = [&](bool es3) {
        std::string text = program;
        const auto replace = [&](const std::string& from, const std::string& to) {
            text.replace(text.find(from), from.size(), to);
        };
        replace("ATTRIBUTE", es3 ? "in" : "attribute");
        replace("OUTPUT", es3 ? "out vec4 fragColor;" : "");
        replace("SAMPLE", es3 ? "texture" : "texture2D");
        replace("COLOR", es3 ? "fragColor" : "gl_FragColor");
        const std::string head =
            es3 ? "SubProgram \"gles3 \" { \"!!GLES3#version 300 es" : "SubProgram \"gles \" { \"!!GLES";
        return head + text + "\" }";
    };
    LogCapture capture;
    ASSERT_TRUE(shader->SetScriptText("Shader \"Tests/ShowDepth\" { SubShader { Pass { ZTest Always ZWrite Off "
                                      "Program \"vp\" { " + variant(true) + " " + variant(false) + " } } } }", false))
        << capture.All();
    Material* show = Material::CreateWithShader(shader, 0);
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    LoadPixelOrtho(true, *device, -1.0f, 100.0f);
    ASSERT_NE(show->SetPass(0), nullptr);
    device->SetWorldMatrix(Matrix4x4f().SetIdentity());
    device->ImmediateBegin(kGfxImmediateQuads);
    for (const auto& [u, v] :
         {std::pair{0.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{1.0f, 1.0f}, std::pair{1.0f, 0.0f}})
        device->ImmediateVertex(u, v, 0.0f);
    device->ImmediateEnd();

    // Window depth of eye distance e: far / (far - near) - far near / ((far - near) e).
    const float nearClip = 0.3f;
    const float farClip = 1000.0f;
    const auto windowDepth = [&](float e) {
        return farClip / (farClip - nearClip) - farClip * nearClip / ((farClip - nearClip) * e);
    };
    std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
    ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
    const auto grey = [&](int x, int y) { return static_cast<float>(pixels[(y * kTargetSize + x) * 4]); };
    EXPECT_NEAR(grey(24, 24), windowDepth(3.0f) * 255.0f, 2.0f);   // the wall, 3 in front
    EXPECT_NEAR(grey(8, 10), windowDepth(2.0f) * 255.0f, 2.0f);    // the panel, 2 in front
    EXPECT_NEAR(grey(0, 31), 255.0f, 1.0f);                        // nothing: the cleared depth
    EXPECT_NEAR(grey(31, 0), 255.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, PrePassPathPixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
} // namespace
