// Tests of the touch-script line writer and of the recorder that writes what the touch screen and keyboards take in.
#include "kits/ios/TouchScriptRecorder.h"

#include "kits/ios/HardwareKeys.h"
#include "kits/ios/HostWindow.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/TouchScript.h"
#include "kits/ios/Window.h"

#include "kits/ios/tests/HostFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

using namespace ioskit;

namespace
{
// Fills in both time forms; byFrame decides which one counts. The cases pass 0 for the other.
TouchScriptStep FingerStep(bool byFrame, double seconds, int64_t frame, TouchPhase phase, int32_t finger, double x, double y)
{
    TouchScriptStep step;
    step.byFrame = byFrame;
    step.seconds = seconds;
    step.frame = frame;
    step.finger = FingerReport{finger, phase, Point{x, y}};
    return step;
}

// Builds a step in frame form, since the recorder writes frames.
TouchScriptStep KeyStep(int64_t frame, uint16_t character, int32_t modifiers)
{
    TouchScriptStep step;
    step.byFrame = true;
    step.frame = frame;
    step.isKey = true;
    step.keyCharacter = character;
    step.keyModifiers = modifiers;
    return step;
}

// Sets exactly one of the two keyboard flags, so a step is either typed text or a return.
TouchScriptStep KeyboardStep(int64_t frame, const std::string& text, bool isReturn)
{
    TouchScriptStep step;
    step.byFrame = true;
    step.frame = frame;
    step.isKeyboardText = !isReturn;
    step.isKeyboardReturn = isReturn;
    step.keyboardText = text;
    return step;
}

// Each step's line, and the reader gives the step back from it.
TEST(TouchScriptLine, EveryStepKindIsWrittenAsTheReaderReadsIt)
{
    struct LineCase
    {
        const char* name;
        TouchScriptStep step;
        std::string line;
    };
    // Has no finite decimal form, so it tests that enough digits are written. The 0.1 next to it
    // tests that no needless ones are.
    const double third = 1.0 / 3.0;
    const LineCase cases[] = {
        {"began by frame", FingerStep(true, 0, 3, TouchPhase::Began, 0, 150, 40), "f3 began 0 150 40"},
        {"moved, fractions", FingerStep(true, 0, 12, TouchPhase::Moved, 1, 12.5, -0.25), "f12 moved 1 12.5 -0.25"},
        // The shortest text that reads back to the same double.
        {"a third", FingerStep(true, 0, 7, TouchPhase::Ended, 127, third, 0.1), "f7 ended 127 0.3333333333333333 0.1"},
        {"cancelled by time", FingerStep(false, 0.5, 0, TouchPhase::Cancelled, 2, 1, 2), "0.5 cancelled 2 1 2"},
        {"tab", KeyStep(4, kHardwareKeyTab, 0), "f4 key tab"},
        {"backtab", KeyStep(5, kHardwareKeyBackTab, kHardwareKeyModifierReverse), "f5 key backtab"},
        {"space", KeyStep(6, kHardwareKeySpace, 0), "f6 key space"},
        {"backspace", KeyStep(7, kHardwareKeyBackspace, 0), "f7 key backspace"},
        {"a letter", KeyStep(8, 'q', 0), "f8 key q"},
        {"two UTF-8 bytes", KeyStep(9, 0xE9, 0), "f9 key \xC3\xA9"},
        {"three UTF-8 bytes", KeyStep(10, 0x20AC, 0), "f10 key \xE2\x82\xAC"},
        {"typed text", KeyboardStep(11, "ab c\xC3\xA9", false), "f11 type ab c\xC3\xA9"},
        // A space typed alone stays a space.
        {"typed blank", KeyboardStep(12, " ", false), "f12 type  "},
        {"return", KeyboardStep(13, "", true), "f13 return"},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatTouchScriptStep(c.step), c.line);
        std::vector<TouchScriptStep> read;
        std::string error;
        // The writer returns the line without its line break, so one is added here.
        ASSERT_TRUE(ParseTouchScript(c.line + "\n", read, error)) << error;
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].byFrame, c.step.byFrame);
        // Compares only the time form in use, as the line does not hold the other. Frames become
        // doubles so that both branches have one type.
        EXPECT_EQ(read[0].byFrame ? double(read[0].frame) : read[0].seconds,
                  c.step.byFrame ? double(c.step.frame) : c.step.seconds);
        EXPECT_EQ(read[0].isKey, c.step.isKey);
        // Checked for touch steps as well, where it shows that reading a finger line leaves the
        // key fields at their defaults.
        EXPECT_EQ(read[0].keyCharacter, c.step.keyCharacter);
        EXPECT_EQ(read[0].keyModifiers, c.step.keyModifiers);
        EXPECT_EQ(read[0].isKeyboardText, c.step.isKeyboardText);
        EXPECT_EQ(read[0].isKeyboardReturn, c.step.isKeyboardReturn);
        EXPECT_EQ(read[0].isKeyboardText ? read[0].keyboardText : "", c.step.isKeyboardText ? c.step.keyboardText : "");
        // The other kinds have no finger on their line, so there is nothing to compare for them.
        if (!c.step.isKey && !c.step.isKeyboardText && !c.step.isKeyboardReturn)
        {
            EXPECT_EQ(read[0].finger.fingerId, c.step.finger.fingerId);
            EXPECT_EQ(read[0].finger.phase, c.step.finger.phase);
            EXPECT_EQ(read[0].finger.location.x, c.step.finger.location.x);
            EXPECT_EQ(read[0].finger.location.y, c.step.finger.location.y);
        }
    }
}

// An empty result is how the writer says that a step cannot be written.
TEST(TouchScriptLine, StepsTheFileCannotHoldHaveNoLine)
{
    struct NoLineCase
    {
        const char* name;
        TouchScriptStep step;
    };
    // The script has words for four phases, and stationary is not among them. A surrogate alone
    // has no UTF-8 form, "type" with no text is refused by the reader, and a line break in the
    // text would cut the step into two lines.
    const NoLineCase cases[] = {
        {"stationary finger", FingerStep(true, 0, 3, TouchPhase::Stationary, 0, 1, 1)},
        {"control character key", KeyStep(3, 7, 0)},
        {"delete key", KeyStep(3, 0x7F, 0)},
        {"surrogate key", KeyStep(3, 0xD800, 0)},
        {"empty text", KeyboardStep(3, "", false)},
        {"text with a line break", KeyboardStep(3, "a\nb", false)},
    };
    for (const NoLineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatTouchScriptStep(c.step), "");
    }
}

// Installs a recorder that writes to a file in the test's folder, with a window whose view accepts
// several fingers.
class TouchScriptRecorderTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
        auto view = std::make_shared<View>(MakeRect(0, 0, 320, 480));
        view->SetMultipleTouchEnabled(true);
        window->AddSubview(view);
        window->MakeKeyAndVisible();
        path = root + "/recorded.txt";
        std::string error;
        ASSERT_TRUE(recorder.Open(path, error)) << error;
        // The recorder is installed by address and belongs to the fixture, so TearDown has to take
        // it out again.
        SetTouchScriptRecorder(&recorder);
    }
    void TearDown() override
    {
        // Taken out before it is closed and before the resets, so that clearing the keyboard and
        // the touch screen is not recorded.
        SetTouchScriptRecorder(nullptr);
        recorder.Close();
        SystemKeyboard::Main().Reset();
        TouchScreen::Main().Reset();
        HostFixture::TearDown();
    }

    // Stands before recorder because the recorder's callback reads it. A test moves to another
    // frame by assigning to it.
    int64_t frame = 1;
    TouchScriptRecorder recorder{[this] { return frame; }};
    std::shared_ptr<Window> window;
    std::string path;
};

// Each input goes in as it arrives, stamped with the frame whose input takes it, fingers of one event in order and
// also those the screen ignores (a move of a finger that is not down).
TEST_F(TouchScriptRecorderTest, WritesEachInputAsItArrivesInFrameForm)
{
    TouchScreen& screen = TouchScreen::Main();
    frame = 2;
    screen.Report({FingerReport{1, TouchPhase::Began, {30, 40}}, FingerReport{0, TouchPhase::Began, {200.5, 10}}}, 0.0);
    // Read while the recorder is still open, which shows that lines reach the file as the input
    // comes in. Finger 1 is first because it was first in the report.
    EXPECT_EQ(ioskit_test::ReadTextFile(path), "f2 began 1 30 40\nf2 began 0 200.5 10\n");
    frame = 5;
    // Finger 3 is not down, so the screen ignores the move, but the file gets its line all the
    // same.
    screen.Report(FingerReport{3, TouchPhase::Moved, {1, 1}}, 0.0);
    PressHardwareKey(kHardwareKeyBackTab, kHardwareKeyModifierReverse);
    SystemKeyboard::Main().Type("hi there");
    frame = 6;
    SystemKeyboard::Main().PressReturn();
    screen.CancelAll(0.0);
    // CancelAll is written as one cancelled line per finger, at the finger's last position and in
    // the order in which they went down.
    EXPECT_EQ(ioskit_test::ReadTextFile(path), "f2 began 1 30 40\nf2 began 0 200.5 10\n"
                                               "f5 moved 3 1 1\nf5 key backtab\nf5 type hi there\n"
                                               "f6 return\nf6 cancelled 1 30 40\nf6 cancelled 0 200.5 10\n");
    // Closed, the file is complete and later input goes nowhere.
    recorder.Close();
    // The recorder is still installed at this point but closed, so the report must not add a line.
    screen.Report(FingerReport{0, TouchPhase::Began, {5, 5}}, 0.0);
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(LoadTouchScript(path, steps, error)) << error;
    // Two lines from frame 2, three from frame 5 and three from frame 6 make 8. The began sent
    // after closing is not among them.
    EXPECT_EQ(steps.size(), 8u);
}

TEST_F(TouchScriptRecorderTest, AFileInAMissingFolderIsRefused)
{
    // A second recorder that is not installed, so the one in the fixture goes on undisturbed.
    TouchScriptRecorder other([] { return int64_t{1}; });
    std::string error;
    EXPECT_FALSE(other.Open(root + "/no-such-folder/out.txt", error));
    // The part in brackets is the system's own text for a missing path.
    EXPECT_EQ(error, "cannot be written (No such file or directory)");
}

// The window's mouse is finger 0 at the window's points: a 640 x 960 pixel window over 320 x 480 points halves them.
TEST_F(TouchScriptRecorderTest, AMouseDragInTheWindowIsRecordedAsFingerZero)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<HostWindow> host = HostWindow::Open({"recorder test", 640, 960});
    if (host == nullptr)
    {
        // Done before the skip, which leaves the test at once.
        unsetenv("SDL_VIDEODRIVER");
        GTEST_SKIP() << "no SDL video driver";
    }
    struct MouseStep
    {
        Uint32 type;
        int x;
        int y;
    };
    // The last position is odd on purpose: 301 and 501 halve to 150.5 and 250.5, so rounding to
    // whole points would show.
    const MouseStep drag[] = {{SDL_MOUSEBUTTONDOWN, 100, 200}, {SDL_MOUSEMOTION, 150, 260}, {SDL_MOUSEMOTION, 301, 501},
                              {SDL_MOUSEBUTTONUP, 301, 501}};
    std::string expected;
    const char* const phases[] = {"began", "moved", "moved", "ended"};
    // The frame stays at 9 for the whole drag, so all four lines begin with f9.
    frame = 9;
    for (size_t i = 0; i < std::size(drag); ++i)
    {
        SDL_Event event{};
        event.type = drag[i].type;
        if (drag[i].type == SDL_MOUSEMOTION)
        {
            event.motion.x = drag[i].x;
            event.motion.y = drag[i].y;
        }
        else
        {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = drag[i].x;
            event.button.y = drag[i].y;
        }
        SDL_PushEvent(&event);
        // Halves of whole pixels: exact, so %g prints the shortest text.
        char line[80];
        // Works out the expected line from the two sizes: pixel 100,200 gives 50 and 100.
        std::snprintf(line, sizeof(line), "f9 %s 0 %g %g\n", phases[i], drag[i].x * 320.0 / 640.0, drag[i].y * 480.0 / 960.0);
        expected += line;
    }
    // The events were only queued until now. This one call takes in the whole drag.
    EXPECT_TRUE(host->PumpEvents());
    EXPECT_EQ(ioskit_test::ReadTextFile(path), expected);
    host.reset();
    unsetenv("SDL_VIDEODRIVER");
}
}
