// Tests of the main view's surface rebuilds on OpenGL ES: a rotation, a changed target resolution, and requests
// made before rendering is set up.
#include "shell/TavixView.h"

#include "kits/eagl/GLCallTracer.h"
#include "kits/ios/Window.h"
#include "shell/TavixViewControllerBase.h"
#include "shell/tests/DisplayFixture.h"

namespace
{

class TavixViewGLTest : public DisplayFixture
{
protected:
    // What UIKit does to the view when the window turns to landscape.
    void Rotate(int32_t interfaceOrientation, double widthPoints, double heightPoints)
    {
        View().willRotateTo(interfaceOrientation);
        View().SetBounds(ioskit::MakeRect(0.0, 0.0, widthPoints, heightPoints));
        View().LayoutSubviews();
    }
};

TEST_F(TavixViewGLTest, RotationRebuildsTheSurfaceAtTheTurnedSizeAndRunsAFrame)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    TestEngine().engineReady = true;
    EXPECT_EQ(main->surface()->systemWidth, 320u);

    Rotate(3, 90.0, 160.0);
    EXPECT_TRUE(View().needsRecreate());
    EXPECT_EQ(TestEngine().orientation, 3);
    EXPECT_EQ(TestEngine().systemWidth, 180);
    EXPECT_EQ(TestEngine().systemHeight, 320);
    View().didRotate();
    EXPECT_FALSE(View().needsRecreate());
    EXPECT_EQ(main->surface()->systemWidth, 180u);
    EXPECT_EQ(main->surface()->systemHeight, 320u);
    EXPECT_EQ(main->surface()->targetWidth, 180u);
    // One frame from the rebuild with presents suppressed, one from the rotation's end.
    EXPECT_EQ(TestEngine().framesRun, 2);
    EXPECT_FALSE(TestEngine().suppressPresent);
    EXPECT_EQ(TestEngine().backBufferColor, main->surface()->renderColorBuffer);

    RunClearedFrameGLES(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(PresentedFrame().width, 180);
    EXPECT_EQ(PresentedFrame().height, 320);
    EXPECT_EQ(PixelOf(PresentedFrame(), 179, 319), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(TavixViewGLTest, PausedPlayerGetsTheRebuildButNoFrame)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    TestEngine().engineReady = true;
    TestEngine().paused = true;
    Rotate(4, 90.0, 160.0);
    View().didRotate();
    EXPECT_EQ(main->surface()->systemWidth, 180u);
    EXPECT_EQ(TestEngine().framesRun, 0);
}

TEST_F(TavixViewGLTest, RebuildCheckFollowsTheWantedSurface)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    {
        eagl::GLCallTracer tracer;
        View().recreateGLESSurfaceIfNeeded();
        EXPECT_EQ(tracer.CallCount(), 0u);
    }
    TestEngine().targetWidth = 64;
    TestEngine().targetHeight = 36;
    View().recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(main->surface()->targetWidth, 64u);
    EXPECT_EQ(main->surface()->targetHeight, 36u);
    EXPECT_NE(main->surfaceGLES()->offscreenFramebuffer, 0u);

    TestEngine().use24Bit = false;
    View().recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(main->surfaceGLES()->depthInternalFormat, 0x81A5u);
}

TEST_F(TavixViewGLTest, RebuildBeforeRenderingIsSetUpOnlyClearsTheFlag)
{
    UseScreen(160, 90, 2.0f);
    api = SelectRenderingAPI();
    TavixRenderingView::InitializeForAPI(api);
    DisplayManager::Initialize();
    main = DisplayManager::Instance().mainDisplay();
    main->createView(true);
    View().SetBounds(ioskit::MakeRect(0.0, 0.0, 90.0, 160.0));
    View().LayoutSubviews();
    ASSERT_TRUE(View().needsRecreate());
    View().recreateGLESSurface();
    EXPECT_FALSE(View().needsRecreate());
    EXPECT_EQ(main->surface(), nullptr);
}

} // namespace

namespace
{

// The rotation's whole road: the window turns, the root controller tells the view, layout marks the rebuild, and
// the end of the rotation rebuilds the surface at the turned size.
TEST_F(TavixViewGLTest, WindowRotationThroughTheRootControllerRebuildsTheSurface)
{
    UseScreen(90, 160, 2.0f);
    StartGraphics();
    auto controller = std::make_shared<TavixViewControllerBase>();
    controller->SetView(std::static_pointer_cast<ioskit::View>(View().shared_from_this()));
    controller->assignTavixView(&View());
    main->window()->SetRootViewController(controller);
    ASSERT_EQ(main->surface()->systemWidth, 180u);

    ASSERT_TRUE(main->window()->RotateToInterfaceOrientation(ioskit::InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(View().contentOrientation(), 3);
    EXPECT_EQ(TestEngine().orientation, 3);
    EXPECT_FALSE(View().needsRecreate());
    EXPECT_EQ(main->surface()->systemWidth, 320u);
    EXPECT_EQ(main->surface()->systemHeight, 180u);
    EXPECT_TRUE(ioskit::View::AreAnimationsEnabled());
}

} // namespace
