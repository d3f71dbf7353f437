// Tests of the rendering-API choice: the candidates by system version and player setting, and the assertions.
#include "shell/RenderingAPISelection.h"

#include "shell/tests/DisplayFixture.h"
#include "tests/support/LogCapture.h"

namespace
{

// Checks which rendering API is chosen from the system version, the player setting and the
// presence of Metal. The fixture swaps the engine's permission call for a rule over one stored
// target, so a table row sets the device, Metal and the target before SelectRenderingAPI runs. The
// second test covers the order of calls: asking before choosing and choosing twice are both
// logged, and neither stops the program.
class RenderingAPISelectionTest : public DisplayFixture
{
protected:
    static int32_t& TargetGraphics()
    {
        static int32_t target = -1;
        return target;
    }

    // IsRenderingAPIAllowed over the player setting targetIOSGraphics.
    void UseTargetGraphics(int32_t target)
    {
        TargetGraphics() = target;
        EngineCalls calls = GetEngineCalls();
        calls.isRenderingAPIAllowed = [](int32_t candidate) {
            // A target of 2 refuses candidate 3, because 2 >= 3 is false, and lets 2 through; -1
            // lets every candidate through.
            return TargetGraphics() == -1 || TargetGraphics() >= candidate;
        };
        SetEngineCalls(calls);
    }
};

TEST_F(RenderingAPISelectionTest, CandidatesFollowSystemVersionSettingAndMetalPresence)
{
    struct Case
    {
        const char* name;
        const char* systemVersion;
        bool metalPresent;
        int32_t targetGraphics;
        int32_t expected;
    };
    const Case cases[] = {
        {"8.2, automatic, Metal", "8.2", true, -1, apiMetal},
        {"8.2, automatic, no Metal", "8.2", false, -1, apiOpenGLES3},
        {"8.2, setting 3, Metal", "8.2", true, 3, apiOpenGLES3},
        {"7.1, automatic, Metal never tried", "7.1", true, -1, apiOpenGLES3},
        {"7.1, setting 2", "7.1", true, 2, apiOpenGLES2},
        {"6.1, automatic", "6.1", true, -1, apiOpenGLES2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A second choice in one set-up asserts, so each row needs a fresh fixture. The pair stays
        // balanced: this call ends the previous set-up, and the framework's own TearDown ends the
        // last one.
        TearDown();
        SetUp();
        config.device.systemVersion = c.systemVersion;
        Reconfigure();
        if (c.metalPresent)
            UseMetal();
        UseTargetGraphics(c.targetGraphics);
        EXPECT_EQ(SelectRenderingAPI(), c.expected);
        EXPECT_EQ(RenderingAPI(), c.expected);
        // A Metal framework that was loaded but not chosen is unloaded again only when it gave no device.
        EXPECT_EQ(GetMetalDevice() != nullptr, c.expected == apiMetal);
    }
}

TEST_F(RenderingAPISelectionTest, ChoosingTwiceOrAskingBeforeChoosingAsserts)
{
    LogCapture capture;
    EXPECT_EQ(RenderingAPI(), 0);
    EXPECT_EQ(SelectRenderingAPI(), apiOpenGLES3);
    EXPECT_EQ(SelectRenderingAPI(), apiOpenGLES3);
    EXPECT_EQ(capture.Count("[TavixAppController renderingAPI] called before [TavixAppController selectRenderingApi]"), 1);
    EXPECT_EQ(capture.Count("[TavixAppController selectRenderingApi] called twice"), 1);
}

} // namespace
