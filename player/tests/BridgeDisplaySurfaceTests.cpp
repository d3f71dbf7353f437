// Tests of the bridge's display-surface functions: the device form by rendering API, and the render target.
#include "player/PlayerBridge.h"

#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "player/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The log shared by all recording functions. It outlives each test, so a test clears it before the
// calls it wants to check.
std::vector<std::string>& BridgeSurfaceCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Returned by both create functions; the tests compare only its address, to see that the bridge
// hands the form's result through.
RenderSurfaceBase s_BridgeTestSurface;

// Builds a set of functions that log their calls under the number Form. As a template argument,
// Form can be used inside the lambdas without a capture.
template <int Form>
DisplaySurfaceFunctions BridgeRecordingForm()
{
    DisplaySurfaceFunctions functions;
    functions.createColorSurface = [](RenderSurfaceBase*, uint32_t glObject, const DisplaySurfaceDesc& desc) {
        BridgeSurfaceCalls().push_back("form " + std::to_string(Form) + " color " + std::to_string(glObject) + " " +
                                       std::to_string(desc.width) + "x" + std::to_string(desc.height));
        return &s_BridgeTestSurface;
    };
    functions.createDepthSurface = [](RenderSurfaceBase*, uint32_t glObject, const DisplaySurfaceDesc&) {
        BridgeSurfaceCalls().push_back("form " + std::to_string(Form) + " depth " + std::to_string(glObject));
        return &s_BridgeTestSurface;
    };
    functions.destroySurface = [](RenderSurfaceBase*) { BridgeSurfaceCalls().push_back("form " + std::to_string(Form) + " destroy"); };
    functions.registerFramebuffer = [](RenderSurfaceBase*, RenderSurfaceBase*, uint32_t framebuffer) {
        BridgeSurfaceCalls().push_back("form " + std::to_string(Form) + " framebuffer " + std::to_string(framebuffer));
    };
    functions.setBackBuffer = [](RenderSurfaceBase*, RenderSurfaceBase*) {
        BridgeSurfaceCalls().push_back("form " + std::to_string(Form) + " back buffer");
    };
    return functions;
}

// The forms are registered by address, so they live at namespace scope, beyond any single test.
// The numbers 8 and 11 serve here to tell the two apart in the log.
const DisplaySurfaceFunctions kBridgeES2Form = BridgeRecordingForm<8>();
const DisplaySurfaceFunctions kBridgeES3Form = BridgeRecordingForm<11>();
// Kept outside the test so that the shell callback's lambda can read it without a capture.
int32_t s_BridgeTestSelectedAPI = 0;
} // namespace

TEST(BridgeDisplaySurfaces, TheAPIChoosesTheDevicesForm)
{
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, &kBridgeES2Form);
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, &kBridgeES3Form);
    const DisplaySurfaceDesc desc{640, 1136, 1, true};
    // Two API numbers share each form: 1 and 2 must reach the ES2 registration, 3 and 4 the ES3
    // one.
    const struct
    {
        int32_t api;
        const char* expected;
    } cases[] = {{1, "form 8 color 5 640x1136"}, {2, "form 8 color 5 640x1136"}, {3, "form 11 color 5 640x1136"},
                 {4, "form 11 color 5 640x1136"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.api);
        BridgeSurfaceCalls().clear();
        EXPECT_EQ(CreateDisplayColorSurface(c.api, nullptr, 5, desc), &s_BridgeTestSurface);
        EXPECT_EQ(BridgeSurfaceCalls(), std::vector<std::string>{c.expected});
    }

    // The API number changes from call to call, so the log shows that each function picks its form
    // from its own argument and not from an earlier call. Colour and depth destruction both end in
    // the form's single destroySurface.
    BridgeSurfaceCalls().clear();
    CreateDisplayDepthSurface(2, nullptr, 6, desc);
    SetDisplaySurfacesFramebuffer(3, &s_BridgeTestSurface, &s_BridgeTestSurface, 9);
    DestroyDisplayColorSurface(2, &s_BridgeTestSurface);
    DestroyDisplayDepthSurface(3, &s_BridgeTestSurface);
    const std::vector<std::string> expected = {"form 8 depth 6", "form 11 framebuffer 9", "form 8 destroy",
                                               "form 11 destroy"};
    EXPECT_EQ(BridgeSurfaceCalls(), expected);

    // Without a registered form nothing is made.
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, nullptr);
    // The ES2 form has just been unregistered, so API 2 finds no functions and the result is null.
    EXPECT_EQ(CreateDisplayColorSurface(2, nullptr, 5, desc), nullptr);
    // Leaves no form registered for the tests that follow.
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, nullptr);
}

// SetBackBufferSurfaces takes no API number, so the form has to come from the shell's
// selectedRenderingAPI callback: it answers 2, which leads to form 8.
TEST(BridgeDisplaySurfaces, BackBufferGoesToTheSelectedAPIsFormAndSetsTheScreenSize)
{
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, &kBridgeES2Form);
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, &kBridgeES3Form);
    ShellCallbacks shell;
    shell.selectedRenderingAPI = [] { return s_BridgeTestSelectedAPI; };
    SetShellCallbacks(shell);
    s_BridgeTestSelectedAPI = 2;
    // Clears the screen state left by earlier tests, so the resolution read below can only stem
    // from this test's surface.
    ResetScreenManagerIPhoneState();

    RenderSurfaceBase color;
    color.width = 750;
    color.height = 1334;
    BridgeSurfaceCalls().clear();
    // The depth surface may be null; the screen size is expected from the colour surface alone.
    SetBackBufferSurfaces(&color, nullptr);
    EXPECT_EQ(BridgeSurfaceCalls(), std::vector<std::string>{"form 8 back buffer"});
    int32_t width = 0;
    int32_t height = 0;
    GetTargetResolution(&width, &height);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);

    // The callbacks, forms and screen state are global, so all are put back for the next test.
    SetShellCallbacks(ShellCallbacks{});
    SetDisplaySurfaceFunctions(kGfxRendererGLES20, nullptr);
    SetDisplaySurfaceFunctions(kGfxRendererGLES30, nullptr);
    ResetScreenManagerIPhoneState();
}

TEST(BridgeDisplaySurfaces, RenderTargetIsTheMainDevicesActiveTarget)
{
    // The device is local to the test but installed globally; it must be taken out again before
    // the test returns, or the global pointer would dangle.
    RecordingGfxDevice device;
    SetMainGfxDevice(&device);
    RenderSurfaceBase color;
    RenderSurfaceBase depth;
    SetDisplayRenderTarget(3, &color, &depth);
    // The device itself is asked for its active surfaces, so the test checks the resulting state
    // as well as the recorded call.
    EXPECT_EQ(device.GetActiveColorSurface(0), &color);
    EXPECT_EQ(device.GetActiveDepthSurface(), &depth);
    EXPECT_EQ(device.Calls(), std::vector<std::string>{"SetRenderTargets 1 0 -1"});
    SetMainGfxDevice(nullptr);
    // Nothing is left to inspect here: the check is that the call returns normally without a main
    // device.
    SetDisplayRenderTarget(3, &color, &depth); // no device: nothing
}
