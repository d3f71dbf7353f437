// The shell's OpenGL ES display with the engine's real OpenGL ES device behind the bridge: the device takes the
// main view's surfaces as its back buffer, a frame clears and presents into the view at the screen's pixel size.
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "core/RequiredHook.h"
#include "object/Object.h"
#include "player/PlayerBridge.h"
#include "player/PlayerModuleCalls.h"
#include "render/SystemBufferBlit.h"
#include "textures/LowerResBlitTexture.h"
#include "shell/BridgeDisplayCalls.h"
#include "shaders/BuiltinPrograms.h"
#include "shaders/ShaderRunTime.h"
#include "shell/tests/DisplayFixture.h"
#include "shell/tests/DisplayTestEngine.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <string>

namespace
{
class GLESDeviceFrameTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        EngineCalls calls = GetEngineCalls();
        AddBridgeDisplayCalls(calls);
        SetEngineCalls(calls);
        ShellCallbacks shell;
        shell.selectedRenderingAPI = &SelectedRenderingAPI;
        SetShellCallbacks(shell);
        RegisterGLESDevices();
    }

    void TearDown() override
    {
        if (main != nullptr && main->surface() != nullptr)
            DestroyRenderingSurfaceGLES(static_cast<TavixDisplaySurfaceGLES*>(main->surface()));
        device.reset();
        SetShellCallbacks(ShellCallbacks{});
        DisplayFixture::TearDown();
    }

    // The controller's graphics start with the engine's device made where the bridge makes it: after the main
    // display's rendering objects, before the first surface rebuild.
    void StartGraphicsWithDevice()
    {
        api = SelectRenderingAPI();
        ASSERT_TRUE(api == apiOpenGLES2 || api == apiOpenGLES3);
        TavixRenderingView::InitializeForAPI(api);
        DisplayManager::Initialize();
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true);
        main->initRendering();
        SetCurrentEAGLContext(GetMainDisplayGLContext());
        {
            LogCapture creation;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(api));
        }
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        InitRenderingGLES(api);
        GetRenderingCapabilities().renderingInitialized = true;
        View().recreateGLESSurface();
    }

    void RunDeviceFrame(const float color[4])
    {
        DisplayManager::Instance().prepareFrameRendering();
        device->BeginFrame();
        device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
        device->EndFrame();
        DisplayManager::Instance().present();
        DisplayManager::Instance().teardownRendering();
    }

    // A cleared frame presented at 320x180 pixels, then a frame that starts from black.
    void CheckFrames();
    // A frame drawn at half the screen's pixel size reaches the screen through the built-in blit program.
    void CheckTargetResolutionBlit();

    std::unique_ptr<GfxDeviceGLES> device;
};
} // namespace

TEST_F(GLESDeviceFrameTest, DeviceDrawsIntoTheMainViewAtTheScreensPixelSize)
{
    UseScreen(160, 90, 2.0f);
    StartGraphicsWithDevice();
    EXPECT_EQ(device->GetRenderer(), api == apiOpenGLES3 ? kGfxRendererGLES30 : kGfxRendererGLES20);
    CheckFrames();
}

TEST_F(GLESDeviceFrameTest, OpenGLES2DeviceWhenThePlayerSettingAsksForIt)
{
    EngineCalls calls = GetEngineCalls();
    calls.isRenderingAPIAllowed = [](int32_t candidate) { return candidate <= apiOpenGLES2; };
    SetEngineCalls(calls);
    UseScreen(160, 90, 2.0f);
    StartGraphicsWithDevice();
    ASSERT_EQ(api, apiOpenGLES2);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererGLES20);
    CheckFrames();
}

TEST_F(GLESDeviceFrameTest, MultisampledSurfaceIsDrawnThroughAfterTheShellsResolve)
{
    EngineCalls calls = GetEngineCalls();
    calls.getAntiAliasingSamples = [](int32_t) { return 4; };
    SetEngineCalls(calls);
    UseScreen(160, 90, 2.0f);
    StartGraphicsWithDevice();
    ASSERT_EQ(main->surface()->msaaSamples, 4);
    // The shell binds its own framebuffers to resolve and present between frames; every frame still clears the
    // multisampled surface the engine draws into.
    CheckFrames();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    RunDeviceFrame(blue);
    EXPECT_EQ(PixelOf(PresentedFrame(), 100, 100), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(GLESDeviceFrameTest, TargetResolutionFrameIsCopiedOntoTheScreenThroughTheDevice)
{
    UseScreen(320, 180, 2.0f);
    CheckTargetResolutionBlit();
    EXPECT_EQ(api, apiOpenGLES3);
}

TEST_F(GLESDeviceFrameTest, TargetResolutionBlitOnTheOpenGLES2Device)
{
    EngineCalls calls = GetEngineCalls();
    calls.isRenderingAPIAllowed = [](int32_t candidate) { return candidate <= apiOpenGLES2; };
    SetEngineCalls(calls);
    UseScreen(320, 180, 2.0f);
    CheckTargetResolutionBlit();
    EXPECT_EQ(api, apiOpenGLES2);
}

TEST_F(GLESDeviceFrameTest, TargetResolutionPresentWithoutTheBlitCallSaysSo)
{
    SetRequiredHookReporting(true);
    TestEngine().targetWidth = 160;
    TestEngine().targetHeight = 90;
    UseScreen(320, 180, 2.0f);
    StartGraphicsWithDevice();
    PlayerModuleCalls none;
    SetPlayerModuleCalls(none);
    LogCapture capture;
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    RunDeviceFrame(red);
    EXPECT_EQ(capture.Count("Required engine hook 'blitToSystemBufferGLES' is not set"), 1);
    SetRequiredHookReporting(false);
}

TEST_F(GLESDeviceFrameTest, ExtensionQueryMatchesWholeNamesOfTheCurrentContext)
{
    UseScreen(160, 90, 2.0f);
    StartGraphicsWithDevice();
    const char* list = reinterpret_cast<const char*>(eagl::gl2.GetString(GL_EXTENSIONS));
    ASSERT_NE(list, nullptr);
    const std::string first = std::string(list).substr(0, std::string(list).find(' '));
    ASSERT_GT(first.size(), 4u);
    EXPECT_TRUE(QueryGLExtension(first.c_str()));
    EXPECT_FALSE(QueryGLExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(QueryGLExtension("GL_TAVIX_no_such_extension"));
    EXPECT_FALSE(QueryGLExtension(nullptr));
}

void GLESDeviceFrameTest::CheckFrames()
{
    TavixDisplaySurfaceBase* surface = main->surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(device->GetBackBufferColorSurface(), surface->renderColorBuffer);
    EXPECT_EQ(device->GetBackBufferDepthSurface(), surface->renderDepthBuffer);
    EXPECT_EQ(surface->renderColorBuffer->width, 320);
    EXPECT_EQ(surface->renderColorBuffer->height, 180);

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    RunDeviceFrame(green);
    ASSERT_EQ(View().EAGLLayer()->PresentedFrameCount(), 1u);
    const eagl::HostFrameImage& frame = PresentedFrame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 180);
    EXPECT_EQ(PixelOf(frame, 0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(frame, 319, 179), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // A frame without a clear of its own still starts from black, not from the last frame.
    DisplayManager::Instance().prepareFrameRendering();
    device->BeginFrame();
    std::array<uint8_t, 4> pixel{};
    ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{5, 5, 1, 1}, pixel.data()));
    EXPECT_EQ(pixel, (std::array<uint8_t, 4>{0, 0, 0, 255}));
    device->EndFrame();
    DisplayManager::Instance().teardownRendering();
}

void GLESDeviceFrameTest::CheckTargetResolutionBlit()
{
    TestEngine().targetWidth = 320;
    TestEngine().targetHeight = 180;
    StartGraphicsWithDevice();
    TavixDisplaySurfaceGLES& surface = *static_cast<TavixDisplaySurfaceGLES*>(main->surface());
    ASSERT_NE(surface.offscreenFramebuffer, 0u);
    ASSERT_EQ(surface.systemWidth, 640u);
    ASSERT_EQ(surface.systemHeight, 360u);
    PrepareShaderSystem();
    InitializeObjectSystem(); // the blit texture is an engine object
    // The player's registration fills the blit call as the program's does.
    PlayerModuleCalls calls;
    calls.blitToSystemBufferGLES = &BlitOffscreenTextureToSystemBufferGLES;
    SetPlayerModuleCalls(calls);

    // The engine's frame at the target size: one colour per quadrant.
    DisplayManager::Instance().prepareFrameRendering();
    device->BeginFrame();
    device->SetViewport(GfxRectInt{0, 0, 320, 180});
    const struct
    {
        GfxRectInt rect;
        float color[4];
    } quadrants[] = {
        {{0, 0, 160, 90}, {0.0f, 1.0f, 0.0f, 1.0f}},     // bottom left
        {{160, 0, 160, 90}, {0.0f, 0.0f, 1.0f, 1.0f}},   // bottom right
        {{0, 90, 160, 90}, {1.0f, 0.0f, 0.0f, 1.0f}},    // top left
        {{160, 90, 160, 90}, {1.0f, 1.0f, 0.0f, 1.0f}},  // top right
    };
    for (const auto& quadrant : quadrants)
    {
        device->SetScissorRect(quadrant.rect);
        device->Clear(kGfxClearColor, quadrant.color, 1.0f, 0);
    }
    device->DisableScissor();
    device->EndFrame();
    const int32_t drawsBefore = device->GetFrameStats().drawCalls;
    DisplayManager::Instance().present();

    // One quad chunk of the device's dynamic buffer through the blit shader's pass, scaled 2x onto the screen;
    // the blit texture stands for the off-screen texture at the target's size, and the viewport is put back.
    EXPECT_EQ(device->GetFrameStats().drawCalls - drawsBefore, 1);
    const DynamicVBO& dynamic = *device->GetDynamicVBO();
    EXPECT_EQ(dynamic.GetChunkVertexCount(), 4u);
    EXPECT_EQ(dynamic.GetChunkStride(), 20u) << "position and first uv";
    LowerResBlitTexture& blitTexture = GetLowerResBlitTexture();
    EXPECT_FLOAT_EQ(blitTexture.GetTexelSizeX(), 1.0f / 320.0f);
    EXPECT_FLOAT_EQ(blitTexture.GetTexelSizeY(), 1.0f / 180.0f);
    EXPECT_EQ(blitTexture.GetDataWidth(), 320);
    EXPECT_EQ(blitTexture.GetHideFlags(), 13);
    EXPECT_EQ(device->GetNativeTextureID(blitTexture.GetTextureID()), surface.offscreenColorTexture);
    const GfxRectInt viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 320);
    EXPECT_EQ(viewport.height, 180);
    DisplayManager::Instance().teardownRendering();

    const eagl::HostFrameImage& frame = PresentedFrame();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    // Presented images count rows from the top: the green quarter is at the bottom left.
    const struct
    {
        int x, y;
        std::array<uint8_t, 4> color;
    } samples[] = {
        {160, 270, {0, 255, 0, 255}}, {480, 270, {0, 0, 255, 255}},
        {160, 90, {255, 0, 0, 255}},  {480, 90, {255, 255, 0, 255}},
        {5, 355, {0, 255, 0, 255}},   {634, 5, {255, 255, 0, 255}},
    };
    for (const auto& sample : samples)
    {
        const std::array<uint8_t, 4> pixel = PixelOf(frame, sample.x, sample.y);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], sample.color[channel], 2) << sample.x << "," << sample.y << " " << channel;
    }
    DeleteObjectNow(&blitTexture);
    CleanupObjectSystem();
    SetPlayerModuleCalls(PlayerModuleCalls{});
    CleanupShaderSystem();
}
