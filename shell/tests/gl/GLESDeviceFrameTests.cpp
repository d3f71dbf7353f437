// The shell's OpenGL ES display with the engine's real OpenGL ES device behind the bridge: the device takes the
// main view's surfaces as its back buffer, a frame clears and presents into the view at the screen's pixel size.
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GfxDeviceGLES20.h"
#include "player/PlayerBridge.h"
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

    std::unique_ptr<GfxDeviceGLES20> device;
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
    UseScreen(160, 90, 2.0f);
    CheckTargetResolutionBlit();
}

TEST_F(GLESDeviceFrameTest, TargetResolutionBlitOnTheOpenGLES2Device)
{
    EngineCalls calls = GetEngineCalls();
    calls.isRenderingAPIAllowed = [](int32_t candidate) { return candidate <= apiOpenGLES2; };
    SetEngineCalls(calls);
    UseScreen(160, 90, 2.0f);
    CheckTargetResolutionBlit();
    EXPECT_EQ(api, apiOpenGLES2);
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
    TestEngine().targetWidth = 160;
    TestEngine().targetHeight = 90;
    StartGraphicsWithDevice();
    TavixDisplaySurfaceGLES& surface = *static_cast<TavixDisplaySurfaceGLES*>(main->surface());
    ASSERT_NE(surface.offscreenFramebuffer, 0u);
    PrepareShaderSystem();
    ASSERT_NE(Shadekiln::GetBuiltinBlitProgram(), nullptr);

    // The engine's frame: red, with a green bottom-left quarter, at the target size.
    DisplayManager::Instance().prepareFrameRendering();
    device->BeginFrame();
    device->SetViewport(GfxRectInt{0, 0, 160, 90});
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    device->SetScissorRect(GfxRectInt{0, 0, 80, 45});
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    device->DisableScissor();
    device->EndFrame();
    const int32_t drawsBefore = device->GetFrameStats().drawCalls;
    DisplayManager::Instance().present();
    DisplayManager::Instance().teardownRendering();

    // The present drew one quad chunk of the device's dynamic buffer, scaled to the 320 x 180 system buffer.
    EXPECT_EQ(device->GetFrameStats().drawCalls - drawsBefore, 1);
    const DynamicVBO& dynamic = *device->GetDynamicVBO();
    EXPECT_EQ(dynamic.GetChunkVertexCount(), 4u);
    EXPECT_EQ(dynamic.GetChunkStride(), 20u) << "position and first uv";
    const eagl::HostFrameImage& frame = PresentedFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 180);
    // Presented images count rows from the top: the green quarter is at the bottom left.
    EXPECT_EQ(PixelOf(frame, 40, 150), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(frame, 280, 150), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(frame, 40, 20), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    CleanupShaderSystem();
}
