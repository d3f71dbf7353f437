// A display list recorded from a level's material pass, on both OpenGL ES devices on Mesa behind the threaded
// client: the level loads as the player loads its first level, the client comes from start-up's device selection
// as --gfx-threaded asks for it (or without a worker), the quads' pass and draws are recorded once, and the list,
// called every frame with another global colour, reads back the pixels of the same frame drawn directly; so does
// the level whose pass colour names a global float per component.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Vector4.h"
#include "gfx/threaded/GfxDeviceClient.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/threaded/ThreadedDisplayList.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "object/GameManagerLoading.h"
#include "render/CullingScene.h"
#include "render/MeshRenderer.h"
#include "render/tests/TestCamera.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "tests/gl/PlayerEngineForGL.h"
#include "tests/support/LogCapture.h"

namespace
{
// 4 pixels per unit: the orthographic view spans -4 to 4 on both axes.
constexpr int kSize = 32;
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The context the device calls make current on whichever thread asks: the worker's or this one.
std::shared_ptr<eagl::EAGLContext> gContext;
void MakeTestContextCurrent()
{
    eagl::EAGLContext::SetCurrentContext(gContext);
}
void ClearTestContext()
{
    eagl::EAGLContext::SetCurrentContext(nullptr);
}

struct ListCase
{
    GLESDeviceCase device;
    bool threaded;
};

constexpr GLESDeviceCase kES2{"ES2", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2};
constexpr GLESDeviceCase kES3{"ES3", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3};
const ListCase kListCases[] = {{kES2, true}, {kES3, true}, {kES2, false}, {kES3, false}};

class DisplayListLevelTest : public ::testing::TestWithParam<ListCase>
{
protected:
    void SetUp() override
    {
        StartPlayerClassesWithoutScripts();
        Shadekiln::InitializeRunTime();
        const ListCase& c = GetParam();
        RegisterGLESDevices();
        gContext = eagl::EAGLContext::Create(c.device.api);
        ASSERT_NE(gContext, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(gContext));
        previousCalls = GetGLESContextCalls();
        GLESContextCalls calls;
        calls.makeMainContextCurrent = &MakeTestContextCurrent;
        calls.clearCurrentContext = &ClearTestContext;
        SetGLESContextCalls(calls);
        {
            LogCapture quiet;
            if (c.threaded)
            {
                // As the player's --gfx-threaded has start-up make it.
                RequestThreadedGfxDevice(true);
                ASSERT_TRUE(SelectGfxDeviceAndCreate(c.device.shellAPI)) << quiet.All();
                RequestThreadedGfxDevice(false);
            }
            else
            {
                GfxDevice* device = CreateGfxDeviceClient(c.device.renderer, 0);
                ASSERT_NE(device, nullptr) << quiet.All();
                SetMainGfxDevice(device);
            }
        }
        client = dynamic_cast<GfxDeviceClient*>(&GetMainGfxDevice());
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(client->IsThreaded(), c.threaded);
        client->AcquireContext();
        ASSERT_TRUE(MakeTestBackBuffer(c.device.renderer, kSize, color, depth));
        client->ReleaseContext();
        client->BeginFrame();
        client->SetViewport(GfxRectInt{0, 0, kSize, kSize});
        client->SetDepthState(client->CreateDepthState(GfxDepthStateDesc{0, 0}));
        client->SetRasterState(client->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        client->SetBlendState(client->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        folder = StartLevelFolder("tavix-display-list-level", Description());
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        UnloadPlayerLevel();
        if (client != nullptr)
        {
            client->AcquireContext();
            DestroyTestBackBuffer(GetParam().device.renderer, color, depth);
            client->ReleaseContext();
            SetMainGfxDevice(nullptr);
            delete client;
            client = nullptr;
        }
        SetGfxThreadingMode(kGfxThreadingDirect);
        SetGLESContextCalls(previousCalls);
        ClearTestContext();
        gContext.reset();
        StopPlayerClasses();
        RemoveTemporaryFolder(folder);
    }

    // The level's description; its pass colour is the global vector "_GlobalTint".
    virtual std::string Description() { return TAVIX_DISPLAY_LIST_LEVEL; }
    virtual void SetTint(float r, float g, float b)
    {
        Shadekiln::GetGlobalProperties()->SetVector(FastPropertyName("_GlobalTint"), Vector4f(r, g, b, 1.0f));
    }
    void CheckCallsDrawAsTheFramesDrawnDirectly();
    void DrawDirectly()
    {
        camera.Begin();
        for (BaseRenderer* renderer : renderers)
            camera.RenderRenderer(*renderer);
    }
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(kSize * kSize * 4, 0);
        EXPECT_TRUE(client->ReadbackPixels(GfxRectInt{0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }
    static std::array<int, 3> PixelAt(const std::vector<uint8_t>& pixels, float worldX, float worldY)
    {
        const int x = static_cast<int>((worldX + 4) * 4), y = static_cast<int>((worldY + 4) * 4);
        const uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        return {p[0], p[1], p[2]};
    }

    GLESContextCalls previousCalls;
    GfxDeviceClient* client = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    std::string folder;
    TestCamera camera;
    std::vector<BaseRenderer*> renderers;
};

// The same level whose pass colour names a global float per component: the recording keeps each one live.
class ComponentTintDisplayListLevelTest : public DisplayListLevelTest
{
protected:
    std::string Description() override
    {
        description = MakeTemporaryFolder("tavix-display-list-components") + "/mainData.json";
        RunBuildCommand("python3 -c 'import sys; text = open(sys.argv[1]).read(); "
                        "open(sys.argv[2], \"w\").write(text.replace(\"Color [_GlobalTint]\", "
                        "\"Color ([_TintR], [_TintG], [_TintB], 1)\"))' " +
                        std::string(TAVIX_DISPLAY_LIST_LEVEL) + " " + description);
        return description;
    }
    void SetTint(float r, float g, float b) override
    {
        Shadekiln::PropertySheet& global = *Shadekiln::GetGlobalProperties();
        global.SetFloat(FastPropertyName("_TintR"), r);
        global.SetFloat(FastPropertyName("_TintG"), g);
        global.SetFloat(FastPropertyName("_TintB"), b);
    }
    void TearDown() override
    {
        DisplayListLevelTest::TearDown();
        if (!description.empty())
            RemoveTemporaryFolder(description.substr(0, description.rfind('/')));
    }
    std::string description;
};

TEST_P(DisplayListLevelTest, TheRecordedPassCalledEachFrameDrawsAsTheFrameDrawnDirectly)
{
    CheckCallsDrawAsTheFramesDrawnDirectly();
}

TEST_P(ComponentTintDisplayListLevelTest, TheRecordedPassCalledEachFrameDrawsAsTheFrameDrawnDirectly)
{
    CheckCallsDrawAsTheFramesDrawnDirectly();
}

void DisplayListLevelTest::CheckCallsDrawAsTheFramesDrawnDirectly()
{
    LogCapture capture;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    Renderer::FlushPendingSceneRegistrations();
    CullingScene& scene = GetCullingScene();
    for (int32_t i = 0; i < scene.GetNodeCount(); ++i)
        if (scene.GetNodes()[i].renderer != nullptr)
            renderers.push_back(scene.GetNodes()[i].renderer);
    ASSERT_EQ(renderers.size(), 4u);
    Material* material = renderers[0]->GetMaterial(0).Resolve();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Tinted");
    camera.view.SetIdentity();
    camera.projection.SetOrtho(-4, 4, -4, 4, -1, 1);

    SetTint(0.0f, 1.0f, 0.0f);
    client->Clear(kGfxClearAll, kBlue, 1.0f, 0);
    ASSERT_TRUE(client->BeginRecording());
    DrawDirectly();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client->EndRecording(&list));
    ASSERT_NE(list, nullptr);
    client->FinishRendering();
    const int32_t buffers = client->GetRealDevice()->GetOwnedVBOCount();
    EXPECT_GE(buffers, 1);

    // Each frame a colour of its own: the list takes the global value of its call.
    const std::array<float, 3> tints[] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.6f, 0.2f}, {0.0f, 0.4f, 0.8f}};
    for (const std::array<float, 3>& tint : tints)
    {
        SCOPED_TRACE(testing::Message() << "tint " << tint[0] << " " << tint[1] << " " << tint[2]);
        SetTint(tint[0], tint[1], tint[2]);
        client->Clear(kGfxClearAll, kBlue, 1.0f, 0);
        DrawDirectly();
        const std::vector<uint8_t> direct = ReadBack();

        client->Clear(kGfxClearAll, kBlue, 1.0f, 0);
        list->Call();
        const std::vector<uint8_t> played = ReadBack();
        EXPECT_EQ(played, direct);

        // Inside a quad of the row and the stretched one: the tint; between and above them: the clear colour.
        for (const auto& at : {std::array<float, 2>{-3, -1}, {3, -1}, {1.25f, 2}})
        {
            const std::array<int, 3> pixel = PixelAt(played, at[0], at[1]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(pixel[i], tint[i] * 255.0f, 2) << "world (" << at[0] << ", " << at[1] << ")";
        }
        EXPECT_EQ(PixelAt(played, -1.5f, -1), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(PixelAt(played, 0, 2.75f), (std::array<int, 3>{0, 0, 255}));
    }
    // Let go right after a call: a queued call keeps the list until the worker has played it.
    list->Call();
    list->Release();
    client->FinishRendering();
    // The meshes' buffers were made and filled once, outside the list: its calls make none.
    EXPECT_EQ(client->GetRealDevice()->GetOwnedVBOCount(), buffers);
    for (const CapturedLine& line : capture.Lines())
        EXPECT_TRUE(line.printType != kConsoleError && line.printType != kConsoleAssert) << line.text;
}

std::string ListCaseName(const ::testing::TestParamInfo<ListCase>& info)
{
    return std::string(info.param.device.name) + (info.param.threaded ? "_threaded" : "_without_worker");
}
INSTANTIATE_TEST_SUITE_P(Devices, DisplayListLevelTest, ::testing::ValuesIn(kListCases), ListCaseName);
INSTANTIATE_TEST_SUITE_P(Devices, ComponentTintDisplayListLevelTest, ::testing::ValuesIn(kListCases), ListCaseName);
} // namespace
