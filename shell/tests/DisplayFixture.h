// DisplayFixture: a stand-in device of a chosen screen with the display test engine, and the graphics start-up
// and frame steps the application controller runs, for the display and surface tests.
#pragma once

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/metal/MetalFramework.h"
#include "shell/DisplayManager.h"
#include "shell/GlesHelper.h"
#include "shell/MetalHelper.h"
#include "shell/RenderPluginDelegate.h"
#include "shell/RenderingAPISelection.h"
#include "shell/TavixView.h"
#include "shell/tests/DisplayTestEngine.h"
#include "shell/tests/ShellFixture.h"

#include <array>

class DisplayFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        InstallDisplayTestEngine();
    }

    void TearDown() override
    {
        DisplayManager::Shutdown();
        ResetRenderingAPISelection();
        GetRenderingCapabilities() = RenderingCapabilities{};
        TavixRenderingView::InitializeForAPI(0);
        SetRenderDelegate(nullptr);
        mtlkit::ConfigureMetalKit(mtlkit::MetalKitSettings{});
        eagl::EAGLContext::SetCurrentContext(nullptr);
        ShellFixture::TearDown();
    }

    void UseScreen(int32_t widthPoints, int32_t heightPoints, float scale)
    {
        config.device.screenWidthPoints = widthPoints;
        config.device.screenHeightPoints = heightPoints;
        config.device.screenScale = scale;
        Reconfigure();
    }

    void UseMetal()
    {
        mtlkit::MetalKitSettings settings;
        settings.frameworkPresent = true;
        mtlkit::ConfigureMetalKit(settings);
    }

    // Launch and graphics start as the application controller runs them: the API choice, the main view, the
    // main display's rendering objects, the rendering set-up and the first surface rebuild.
    void StartGraphics()
    {
        api = SelectRenderingAPI();
        ASSERT_NE(api, 0);
        TavixRenderingView::InitializeForAPI(api);
        DisplayManager::Initialize();
        main = DisplayManager::Instance().mainDisplay();
        ASSERT_NE(main, nullptr);
        main->createView(true);
        main->initRendering();
        if (api == apiMetal)
        {
            InitRenderingMTL();
        }
        else
        {
            SetCurrentEAGLContext(GetMainGLESContext());
            InitRenderingGLES(api);
        }
        GetRenderingCapabilities().renderingInitialized = true;
        main->surface()->allowScreenshot = 1;
        View().recreateGLESSurface();
    }

    TavixView& View() { return *static_cast<TavixView*>(main->view()); }

    // One OpenGL ES frame: the shell prepares, the engine clears its render target, the shell presents.
    void RunClearedFrameGLES(float red, float green, float blue)
    {
        DisplayManager::Instance().prepareFrameRendering();
        {
            ScopedCurrentContext scope(GetMainDisplayGLContext());
            TestRenderSurface* target = AsTestSurface(TestEngine().targetColor);
            ASSERT_NE(target, nullptr);
            eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
            eagl::gl2.Viewport(0, 0, static_cast<GLsizei>(target->desc.width), static_cast<GLsizei>(target->desc.height));
            eagl::gl2.ClearColor(red, green, blue, 1.0f);
            eagl::gl2.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        DisplayManager::Instance().present();
        DisplayManager::Instance().teardownRendering();
    }

    const eagl::HostFrameImage& PresentedFrame() { return View().EAGLLayer()->PresentedFrame(); }

    static std::array<uint8_t, 4> PixelOf(const eagl::HostFrameImage& frame, int x, int y)
    {
        const uint8_t* p = frame.PixelAt(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    int32_t api = 0;
    DisplayConnection* main = nullptr;
};
