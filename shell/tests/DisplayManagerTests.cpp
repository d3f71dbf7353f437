// Tests of the display manager without rendering: screens registering, connecting and disconnecting, lookups of
// screens it does not know, and the singleton's assertion.
#include "shell/DisplayManager.h"

#include "kits/ios/Screen.h"
#include "shell/tests/DisplayFixture.h"
#include "tests/support/LogCapture.h"

namespace
{

using DisplayManagerTest = DisplayFixture;

TEST_F(DisplayManagerTest, MainScreenAloneGivesOneDisplay)
{
    DisplayManager::Initialize();
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(manager.displayCount(), 1u);
    ASSERT_NE(manager.mainDisplay(), nullptr);
    EXPECT_EQ(manager.mainDisplay()->screen(), &ioskit::Screen::Main());
    EXPECT_EQ(manager.display(&ioskit::Screen::Main()), manager.mainDisplay());
    // Initialize makes the display object only; a surface needs the rendering set-up, which this
    // test never runs.
    EXPECT_EQ(manager.mainDisplay()->surface(), nullptr);
    EXPECT_EQ(GetDisplayCount(), 1);
}

TEST_F(DisplayManagerTest, InitializeTwiceAssertsAndKeepsTheFirst)
{
    DisplayManager::Initialize();
    DisplayManager* first = &DisplayManager::Instance();
    // Capturing starts after the first Initialize, so the one message counted belongs to the
    // second call.
    LogCapture capture;
    DisplayManager::Initialize();
    EXPECT_EQ(capture.Count("[DisplayManager Initialize] called after creating handler"), 1);
    EXPECT_EQ(&DisplayManager::Instance(), first);
}

TEST_F(DisplayManagerTest, DisconnectingAScreenWithoutSurfaceOnlyUpdatesTheList)
{
    DisplayManager::Initialize();
    ioskit::ScreenDesc desc;
    desc.boundsPoints = {1024.0, 768.0};
    ioskit::Screen* external = ioskit::Screen::Connect(desc);
    EXPECT_EQ(GetDisplayCount(), 2);
    EXPECT_TRUE(IsDisplayAvailable(external));
    EXPECT_EQ(DisplayManager::Instance().display(external)->screenSize().width, 1024.0);
    // Views come later; an external screen's window is made only when the engine activates it.
    EXPECT_EQ(DisplayManager::Instance().display(external)->window(), nullptr);

    ASSERT_TRUE(ioskit::Screen::Disconnect(external));
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_FALSE(IsDisplayAvailable(external));
    // One entry for connecting and one for disconnecting. The whole list is compared, so a
    // "release display buffers" entry would fail here: a screen that never had a surface has no
    // buffers to give back.
    EXPECT_EQ(TestEngine().calls, (std::vector<std::string>{"update display list", "update display list"}));
}

TEST_F(DisplayManagerTest, UnknownScreensAreAnsweredAsAbsent)
{
    DisplayManager::Initialize();
    int notAScreen = 0;
    // The address of a local int cannot be that of a registered screen. There is no Screen behind
    // it, so the calls below may compare the pointer but must not read through it.
    const auto* unknown = reinterpret_cast<const ioskit::Screen*>(&notAScreen);
    // The 7 is a marker: a failed size query must leave the caller's variable as it was.
    uint32_t width = 7;
    uint32_t height = 7;
    RenderSurfaceBase* color = nullptr;
    EXPECT_FALSE(IsDisplayAvailable(unknown));
    EXPECT_FALSE(GetDisplaySystemSize(unknown, width, height));
    EXPECT_FALSE(GetDisplayRenderingBuffers(unknown, &color, nullptr));
    SetDisplayRenderingResolution(unknown, 10, 10);
    EXPECT_EQ(width, 7u);
    // SetDisplayRenderingResolution returns nothing, so its lack of effect is judged by the engine
    // having recorded no call.
    EXPECT_TRUE(TestEngine().calls.empty());
}

TEST_F(DisplayManagerTest, MainViewMustBeATavixView)
{
    AppControllerFacts facts = GetAppControllerFacts();
    // Supplies a plain View in place of a TavixView. The facts are replaced before createView
    // runs, because that is where the type of the main view is checked.
    facts.initTavixView = [] { return std::make_shared<ioskit::View>(ioskit::MakeRect(0, 0, 10, 10)); };
    SetAppControllerFacts(facts);
    DisplayManager::Initialize();
    LogCapture capture;
    DisplayManager::Instance().mainDisplay()->createView(true);
    EXPECT_EQ(capture.Count("You MUST use TavixView subclass as tavix view"), 1);
}

} // namespace
