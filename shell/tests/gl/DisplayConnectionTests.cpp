// Tests of display connections on OpenGL ES: the automatic API choice without Metal, external screens activated by
// the engine, resolution requests applied after a present, and disconnection.
#include "shell/DisplayConnection.h"

#include "kits/ios/Screen.h"
#include "shell/tests/DisplayFixture.h"

namespace
{

using DisplayConnectionGLTest = DisplayFixture;

// Only reading SelectRenderingAPI's result is not enough here: SelectedRenderingAPI must report
// the same value afterwards, and the main context must have been made with the matching EAGL API.
// The Metal device and bundle stay null.
TEST_F(DisplayConnectionGLTest, WithoutMetalTheAutomaticChoiceTakesOpenGLES3)
{
    EXPECT_EQ(SelectRenderingAPI(), apiOpenGLES3);
    EXPECT_EQ(SelectedRenderingAPI(), apiOpenGLES3);
    ASSERT_NE(GetMainGLESContext(), nullptr);
    EXPECT_EQ(GetMainGLESContext()->API(), eagl::kEAGLRenderingAPIOpenGLES3);
    EXPECT_EQ(GetMetalDevice(), nullptr);
    EXPECT_EQ(GetMetalBundle(), nullptr);
}

TEST_F(DisplayConnectionGLTest, ExternalScreenIsActivatedByTheEngineAndTakesARequestedResolution)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    ioskit::ScreenDesc desc;
    // No scale is given, and the 320x240 points come back below as 320x240 pixels, unlike the main
    // screen, whose scale is 2.
    desc.boundsPoints = {320.0, 240.0};
    ioskit::Screen* external = ioskit::Screen::Connect(desc);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(GetDisplayCount(), 2);
    EXPECT_EQ(TestEngine().calls, (std::vector<std::string>{"update display list"}));

    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(GetDisplaySystemSize(external, width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    DisplayConnection* connection = DisplayManager::Instance().display(external);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_NE(dynamic_cast<TavixRenderingView*>(connection->view()), nullptr);
    // The external display has a context of its own in the main display's sharegroup. Textures and
    // renderbuffers are visible to both contexts, while framebuffer objects belong to one context.
    EXPECT_NE(connection->surfaceGLES()->context, GetMainDisplayGLContext());
    EXPECT_EQ(connection->surfaceGLES()->context->Sharegroup(), GetMainDisplayGLContext()->Sharegroup());
    // The main display's context is current again after the activation.
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), GetMainDisplayGLContext().get());

    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    ASSERT_TRUE(GetDisplayRenderingBuffers(external, &color, &depth));
    EXPECT_EQ(color, connection->surface()->renderColorBuffer);
    EXPECT_EQ(depth, connection->surface()->renderDepthBuffer);

    // The request is only remembered: the target keeps its 320 pixels until present() runs. Then
    // it becomes 160x120, and as that differs from the 320x240 screen, an offscreen framebuffer
    // appears.
    SetDisplayRenderingResolution(external, 160, 120);
    EXPECT_EQ(connection->surface()->targetWidth, 320u);
    DisplayManager::Instance().present();
    EXPECT_EQ(connection->surface()->targetWidth, 160u);
    EXPECT_EQ(connection->surface()->targetHeight, 120u);
    EXPECT_NE(connection->surfaceGLES()->offscreenFramebuffer, 0u);

    // The main screen's request goes to the screen manager instead.
    SetDisplayRenderingResolution(&ioskit::Screen::Main(), 100, 50);
    EXPECT_EQ(TestEngine().calls.back(), "request 100x50");

    // Clearing the record lets the next check compare the disconnection's calls exactly, order
    // included: the buffers are released before the display list is updated.
    TestEngine().calls.clear();
    ASSERT_TRUE(ioskit::Screen::Disconnect(external));
    EXPECT_EQ(TestEngine().calls, (std::vector<std::string>{"release display buffers", "update display list"}));
    EXPECT_EQ(GetDisplayCount(), 1);
    // A disconnected screen is answered as absent.
    EXPECT_FALSE(GetDisplaySystemSize(external, width, height));
    // The count is still the two calls of the disconnection, so a request for a screen that is
    // gone adds no engine call.
    SetDisplayRenderingResolution(external, 10, 10);
    EXPECT_EQ(TestEngine().calls.size(), 2u);
}

} // namespace
