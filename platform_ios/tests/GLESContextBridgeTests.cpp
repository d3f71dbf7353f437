// Tests of GLESContextBridge: device creation sets up the shell's context, threads take and give it up.
#include "platform_ios/GLESContextBridge.h"

#include "kits/eagl/EAGLContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// A shell whose main display surface has no context on the first ask, as right after start-up.
struct FakeShell
{
    // Runs the context bridge against a fake shell that writes down its service calls as text, so
    // that tests can compare their order and number. The fixture installs the fake's services
    // before each test and removes them afterwards. The tests go from device creation through
    // taking and giving up the context, also on a second thread, to validity and a forced loss.
    std::shared_ptr<eagl::EAGLContext> shellContext;
    std::shared_ptr<eagl::EAGLContext> displayContext;
    int width = 320;
    int height = 480;
    // How many fetches answer null before displayContext is handed out. With 1, the first fetch
    // gives null and the second the context.
    int nullFetchesLeft = 1;
    std::vector<std::string> calls;

    GLESContextServices Services()
    {
        GLESContextServices services;
        // The lambdas capture this, so the fake must stay where it is for as long as its services
        // are installed.
        services.getMainGLESContext = [this]
        {
            calls.push_back("GetMainGLESContext");
            return shellContext;
        };
        services.setupMainDisplayRendering = [this](int& outWidth, int& outHeight)
        {
            calls.push_back("SetupMainDisplayRendering");
            outWidth = width;
            outHeight = height;
        };
        services.fetchMainDisplayContext = [this]
        {
            calls.push_back("fetch");
            if (nullFetchesLeft > 0)
            {
                --nullFetchesLeft;
                return std::shared_ptr<eagl::EAGLContext>();
            }
            return displayContext;
        };
        services.setCameraWindowRect = [this](float x, float y, float w, float h)
        {
            // The casts to int keep the text short: std::to_string of a float would give
            // "320.000000" rather than "320".
            calls.push_back("SetWindowRect " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
                            std::to_string(int(w)) + " " + std::to_string(int(h)));
        };
        return services;
    }
};

class GLESContextBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell.shellContext = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
        // Must come before the next step, which dereferences the shell context to get its
        // sharegroup.
        ASSERT_NE(shell.shellContext, nullptr);
        // A second context object in the same sharegroup, so comparing pointers shows which of the
        // two was made current.
        shell.displayContext =
            eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3, shell.shellContext->Sharegroup());
        ASSERT_NE(shell.displayContext, nullptr);
        SetGLESContextServices(shell.Services());
    }
    void TearDown() override
    {
        // The current context belongs to the thread and would otherwise carry over into the next
        // test.
        eagl::EAGLContext::SetCurrentContext(nullptr);
        // The installed lambdas point into this fixture's shell, which is destroyed after the
        // test.
        SetGLESContextServices({});
    }

    FakeShell shell;
};

TEST_F(GLESContextBridgeTest, InitSetsUpTheDisplayAndMakesItsContextCurrent)
{
    EXPECT_TRUE(GLESContextInit(3));
    // The two fetches are the null answer and the repeat that finds the context; the window
    // rectangle follows only then.
    const std::vector<std::string> expected = {"GetMainGLESContext", "SetupMainDisplayRendering", "fetch", "fetch",
                                               "SetWindowRect 0 0 320 480"};
    EXPECT_EQ(shell.calls, expected);
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), shell.displayContext.get());
}

TEST_F(GLESContextBridgeTest, InitAnswersWhetherTheShellHasAContext)
{
    // Only the shell's main context is taken away; the display context is still there to be
    // fetched.
    shell.shellContext.reset();
    EXPECT_FALSE(PrepareGLESContext(2));
    // The display is still set up and its context made current.
    EXPECT_EQ(shell.calls.back(), "SetWindowRect 0 0 320 480");
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), shell.displayContext.get());
}

TEST_F(GLESContextBridgeTest, LatestDeviceCreationGivesTheWindowRect)
{
    ASSERT_TRUE(GLESContextInit(2));
    // Changed after the first creation, so the final rectangle shows whether the size was asked
    // for again.
    shell.width = 1024;
    shell.height = 768;
    ASSERT_TRUE(GLESContextInit(3));
    EXPECT_EQ(shell.calls.back(), "SetWindowRect 0 0 1024 768");
}

TEST_F(GLESContextBridgeTest, MakeCurrentFetchesOnceThenKeepsTheContext)
{
    // No device was created here, so the call has to fetch the context by itself.
    GLESContextMakeCurrent();
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), shell.displayContext.get());
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"fetch", "fetch"}));

    GLESContextClearCurrent();
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), nullptr);
    MakeMainGLContextCurrent();
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), shell.displayContext.get());
    EXPECT_EQ(shell.calls.size(), 2u) << "kept, not fetched again";
    ClearCurrentGLContext();

    // A render thread takes the context once the main thread has given it up.
    eagl::EAGLContext* currentThere = nullptr;
    // Joined at once, so the write to currentThere is finished before it is read below.
    std::thread(
        [&]
        {
            GLESContextMakeCurrent();
            currentThere = eagl::EAGLContext::CurrentContext();
            GLESContextClearCurrent();
        })
        .join();
    EXPECT_EQ(currentThere, shell.displayContext.get());
}

TEST_F(GLESContextBridgeTest, MakeCurrentWithNoContextYetMakesNoneCurrent)
{
    // Each call fetches at most twice here. The first uses up two nulls and leaves one; the second
    // gets that null and then the context, which makes four fetches in all.
    shell.nullFetchesLeft = 3;
    // Another context is made current first, so the null below shows that the call cleared it.
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(shell.shellContext));
    GLESContextMakeCurrent();
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), nullptr);
    // Not kept while null: the next call asks the surface again and finds it.
    GLESContextMakeCurrent();
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), shell.displayContext.get());
    EXPECT_EQ(shell.calls.size(), 4u);
}

TEST_F(GLESContextBridgeTest, ContextIsNeverLost)
{
    EXPECT_TRUE(GLESContextIsValid());
    EXPECT_TRUE(IsGfxContextValid());
    // Starts as the opposite of the expected answer, so a call that wrote nothing would fail the
    // test.
    bool needsReset = true;
    EXPECT_TRUE(GLESContextHandleInvalid(&needsReset));
    EXPECT_FALSE(needsReset);
    bool recreated = true;
    EXPECT_TRUE(QueryGLContextRecreated(&recreated));
    EXPECT_FALSE(recreated);
    GLESContextDestroy();
    ShutdownGLESContext();
    // None of the calls above may reach the shell's services, destruction and shutdown included.
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(GLESContextBridgeTest, ForcedLossIsInvalidUntilRecoveryIsToldOnce)
{
    GLESContextMarkRecreated();
    // Asking for validity does not use up the mark: the query after it still reports the
    // recreation. That query does, so the context is valid again and the next answer is false.
    EXPECT_FALSE(IsGfxContextValid());
    bool recreated = false;
    EXPECT_TRUE(QueryGLContextRecreated(&recreated));
    EXPECT_TRUE(recreated);
    EXPECT_TRUE(IsGfxContextValid());
    EXPECT_TRUE(QueryGLContextRecreated(&recreated));
    EXPECT_FALSE(recreated);
}
} // namespace
