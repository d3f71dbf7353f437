// TavixEngine.Display over the player's bridge: the list the shell's screen updates rebuild, each display's sizes,
// buffers and resolution request through the shell's callbacks, and the displays-updated event of the next frame.
#include "player/PlayerBridge.h"

#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/TimeManager.h"
#include "scripting/DisplayScriptHooks.h"
#include "scripting/script/Display.h"
#include "player/tests/script/FrameLoopScriptFixture.h"

#include "core/PlatformTime.h"
#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TavixEngine::Display;
using TavixEngine::DisplaysUpdatedHandler;
using TavixEngine::RenderBuffer;

// A screen as the shell answers for it: a surface size and two native buffers (addresses only, never read).
struct FakeScreen
{
    int32_t width;
    int32_t height;
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
};

int gColorMark = 0;
int gDepthMark = 0;
int gExternalColorMark = 0;
int gExternalDepthMark = 0;
FakeScreen gMainScreen{640, 1136, reinterpret_cast<RenderSurfaceBase*>(&gColorMark),
                       reinterpret_cast<RenderSurfaceBase*>(&gDepthMark)};
FakeScreen gExternalScreen{1280, 720, reinterpret_cast<RenderSurfaceBase*>(&gExternalColorMark),
                           reinterpret_cast<RenderSurfaceBase*>(&gExternalDepthMark)};
FakeScreen gUnconnected{1, 1, nullptr, nullptr};

std::vector<std::string> gTrace;

// The shell's answers: the placeholder display (null) is the main screen; a screen without a connection has none.
FakeScreen* Connected(void* screen)
{
    if (screen == nullptr || screen == &gMainScreen)
        return &gMainScreen;
    return screen == &gExternalScreen ? &gExternalScreen : nullptr;
}

std::string NameOf(void* screen)
{
    return screen == nullptr ? "placeholder" : screen == &gMainScreen ? "main" : screen == &gExternalScreen ? "external" : "other";
}

ShellCallbacks FakeShell()
{
    ShellCallbacks shell;
    shell.getDisplaySurfaceSize = [](void* screen, int32_t& outWidth, int32_t& outHeight) {
        gTrace.push_back("size " + NameOf(screen));
        FakeScreen* found = Connected(screen);
        if (found == nullptr)
            return false;
        outWidth = found->width;
        outHeight = found->height;
        return true;
    };
    shell.getDisplaySurfaceBuffers = [](void* screen, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth) {
        gTrace.push_back("buffers " + NameOf(screen));
        FakeScreen* found = Connected(screen);
        if (found == nullptr)
            return false;
        outColor = found->color;
        outDepth = found->depth;
        return true;
    };
    shell.requestDisplayRenderingResolution = [](void* screen, int32_t width, int32_t height) {
        gTrace.push_back("resolution " + NameOf(screen) + " " + std::to_string(width) + "x" + std::to_string(height));
    };
    return shell;
}

void FirstHandler()
{
    gTrace.push_back("first handler");
}
void SecondHandler()
{
    gTrace.push_back("second handler");
}
void NeverAddedHandler()
{
    gTrace.push_back("never added");
}

class DisplayScriptApiTest : public FrameLoopScriptTest
{
protected:
    void SetUp() override
    {
        FrameLoopScriptTest::SetUp();
        gTrace.clear();
        PlayerModuleCalls calls;
        // The step right after the pending events, and the message delivery late in the frame.
        calls.completeIOSAsyncOperation = [] { gTrace.push_back("after the pending events"); };
        calls.dispatchScriptMessages = [] { gTrace.push_back("script messages"); };
        SetPlayerModuleCalls(calls);
        SetShellCallbacks(FakeShell());
        // As the player's registration place plugs them in.
        DisplayScriptHooks hooks;
        hooks.getDisplaySurfaceSize = &GetDisplaySurfaceSize;
        hooks.getDisplaySurfaceBuffers = &GetDisplaySurfaceBuffers;
        hooks.requestDisplayRenderingResolution = &RequestDisplayRenderingResolution;
        SetDisplayScriptHooks(hooks);
        // The class's statics as a fresh process has them, whatever an earlier test of this program left.
        Display::StaticConstructor();
    }

    void TearDown() override
    {
        Display::StaticConstructor();
        SetDisplayScriptHooks({});
        SetShellCallbacks({});
        SetPlayerModuleCalls({});
        FrameLoopScriptTest::TearDown();
    }
};

TEST_F(DisplayScriptApiTest, BeforeAnyUpdateTheListHoldsThePlaceholderAnsweringAsTheMainScreen)
{
    Display* main = Display::GetMainDisplay();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Display::displays->Length(), 1);
    EXPECT_EQ(Display::displays->Elements()[0], main);
    EXPECT_EQ(main->m_NativeDisplay, nullptr);
    EXPECT_EQ(main->GetSystemWidth(), 640);
    EXPECT_EQ(main->GetSystemHeight(), 1136);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"size placeholder", "size placeholder"}));
}

TEST_F(DisplayScriptApiTest, AnUpdateMakesOneDisplayPerScreenAndEarlierDisplaysKeepTheirs)
{
    UpdateDisplayList({&gMainScreen, &gExternalScreen});
    ASSERT_EQ(Display::displays->Length(), 2);
    Display* first = Display::displays->Elements()[0];
    Display* second = Display::displays->Elements()[1];
    EXPECT_EQ(Display::GetMainDisplay(), first);
    EXPECT_EQ(first->m_NativeDisplay, &gMainScreen);
    EXPECT_EQ(second->m_NativeDisplay, &gExternalScreen);

    // The external screen alone: new objects, the main display is now its display, the old ones stay as they were.
    UpdateDisplayList({&gExternalScreen});
    ASSERT_EQ(Display::displays->Length(), 1);
    EXPECT_NE(Display::displays->Elements()[0], second);
    EXPECT_EQ(Display::GetMainDisplay()->m_NativeDisplay, &gExternalScreen);
    EXPECT_EQ(first->m_NativeDisplay, &gMainScreen);
    EXPECT_EQ(second->m_NativeDisplay, &gExternalScreen);
}

TEST_F(DisplayScriptApiTest, EachDisplayAnswersForItsOwnScreen)
{
    UpdateDisplayList({&gMainScreen, &gExternalScreen});
    Display* external = Display::displays->Elements()[1];
    gTrace.clear();
    // The rendering size is the system size.
    EXPECT_EQ(external->GetSystemWidth(), 1280);
    EXPECT_EQ(external->GetSystemHeight(), 720);
    EXPECT_EQ(external->GetRenderingWidth(), 1280);
    EXPECT_EQ(external->GetRenderingHeight(), 720);
    const RenderBuffer color = external->GetColorBuffer();
    const RenderBuffer depth = external->GetDepthBuffer();
    EXPECT_EQ(color.m_BufferPtr, gExternalScreen.color);
    EXPECT_EQ(depth.m_BufferPtr, gExternalScreen.depth);
    EXPECT_EQ(color.m_RenderTextureInstanceID, 0);
    EXPECT_EQ(depth.m_RenderTextureInstanceID, 0);
    external->RequestRenderingResolution(800, 450);
    // Activation asks nothing of the shell.
    external->ActivateDisplay();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"size external", "size external", "size external", "size external",
                                                "buffers external", "buffers external", "resolution external 800x450"}));

    // A screen the shell has no connection for answers zeros and no buffers.
    Display* stale = ravlex::New<Display>(static_cast<void*>(&gUnconnected));
    EXPECT_EQ(stale->GetSystemWidth(), 0);
    EXPECT_EQ(stale->GetRenderingHeight(), 0);
    EXPECT_EQ(stale->GetColorBuffer().m_BufferPtr, nullptr);
    EXPECT_EQ(stale->GetDepthBuffer().m_BufferPtr, nullptr);
}

TEST_F(DisplayScriptApiTest, TheHandlerRunsOnceAtTheNextFramesPendingEventStep)
{
    Display::AddDisplaysUpdatedHandler(DisplaysUpdatedHandler::WrapNative(&FirstHandler));
    Display::AddDisplaysUpdatedHandler(DisplaysUpdatedHandler::WrapNative(&SecondHandler));
    // Removing a handler never added leaves the stored delegate as it was.
    DisplaysUpdatedHandler* stored = Display::onDisplaysUpdated;
    Display::RemoveDisplaysUpdatedHandler(DisplaysUpdatedHandler::WrapNative(&NeverAddedHandler));
    EXPECT_EQ(Display::onDisplaysUpdated, stored);

    // Three changes before the frame: nothing runs inside the list's rebuild.
    UpdateDisplayList({&gMainScreen});
    UpdateDisplayList({&gMainScreen, &gExternalScreen});
    AdBannerLoaded();
    UpdateDisplayList({&gMainScreen, &gExternalScreen});
    EXPECT_TRUE(gTrace.empty());
    RunFrame();
    // Both handlers in the order added, once, at the pending-event step; the ad event has no subscriber.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"first handler", "second handler", "after the pending events",
                                                "script messages"}));
    gTrace.clear();
    RunFrame();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"after the pending events", "script messages"}));
    EXPECT_FALSE(IsPlatformEventPending(kPendingDisplaysUpdated));
}

TEST_F(DisplayScriptApiTest, NullAndEmptyListsRaise)
{
    const auto raised = [](ravlex::ArrayOf<void*>* list) -> std::string {
        try
        {
            Display::RecreateDisplayList(list);
        }
        catch (const ravlex::ScriptException& exception)
        {
            return exception.Get()->GetClass()->FullName();
        }
        return "nothing";
    };
    Display* before = Display::GetMainDisplay();
    EXPECT_EQ(raised(nullptr), "System.NullReferenceException");
    EXPECT_EQ(Display::displays->Length(), 1);
    EXPECT_EQ(Display::GetMainDisplay(), before);
    // The empty list stays stored; the main display is the one from before.
    EXPECT_EQ(raised(ravlex::NewArray<void*>(0)), "System.IndexOutOfRangeException");
    EXPECT_EQ(Display::displays->Length(), 0);
    EXPECT_EQ(Display::GetMainDisplay(), before);
}

} // namespace
