// Tests of TavixEngine.Input's calls over the input source the player plugs in: touches by index and their
// bounds, the mouse buttons' key codes and their range, the mouse vectors, the switches and the texts.
#include "scripting/InputBindings.h"

#include "scripting/script/Input.h"
#include "scripting/script/InputBindings.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/RequiredHook.h"
#include "tests/support/LogCapture.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using TavixEngine::Input;
using TavixEngine::TouchPoint;

// What the fake source holds and what it was asked.
struct FakeInput
{
    // A touch's position in this vector is the index getFrameTouch answers for; the finger id is
    // separate data.
    std::vector<TouchPoint> touches;
    // Set on its own to make the reported count disagree with the touches that can really be
    // copied.
    int32_t reportedTouchCount = -1;   // -1: the number of touches
    std::vector<int32_t> pressed, down, up;
    // Filled by Holds for the three key hooks, so a test can prove that a refused button never
    // reached the source.
    std::vector<int32_t> codesAsked;
    float mouseX = 0, mouseY = 0, scrollX = 0, scrollY = 0;
    bool multiTouch = false;
    int32_t imeMode = 0;
    float cursorX = 0, cursorY = 0;
    std::string typed, composition;
    std::vector<std::string> namesAsked;
};

// The hooks capture nothing, so the state they share with the tests lives at namespace scope;
// SetUp replaces it before each test.
FakeInput gFake;

// Records the code before searching, so codes that are not held leave a trace too.
bool Holds(const std::vector<int32_t>& codes, int32_t code)
{
    gFake.codesAsked.push_back(code);
    for (int32_t held : codes)
        if (held == code)
            return true;
    return false;
}

// The hooks read gFake when called, not when built, so a test can change gFake after SetUp and the
// next call sees it.
ScriptInputSource FakeSource()
{
    ScriptInputSource source;
    // The four name hooks answer 0.5, -1, true and false, so a call wired to its neighbour's hook
    // gives a visibly wrong answer.
    source.getAxis = [](std::string_view name) { gFake.namesAsked.emplace_back(name); return 0.5f; };
    source.getAxisRaw = [](std::string_view name) { gFake.namesAsked.emplace_back(name); return -1.0f; };
    source.getButton = [](std::string_view name) { gFake.namesAsked.emplace_back(name); return true; };
    source.getButtonDown = [](std::string_view name) { gFake.namesAsked.emplace_back(name); return false; };
    source.isKeyPressed = [](int32_t code) { return Holds(gFake.pressed, code); };
    source.isKeyDown = [](int32_t code) { return Holds(gFake.down, code); };
    source.isKeyUp = [](int32_t code) { return Holds(gFake.up, code); };
    source.getMousePosition = [](float& x, float& y) { x = gFake.mouseX; y = gFake.mouseY; };
    source.getMouseScrollDelta = [](float& x, float& y) { x = gFake.scrollX; y = gFake.scrollY; };
    // The spelled-out return type matters: without it the lambda would return a copy instead of a
    // reference to the string gFake keeps alive.
    source.getInputString = []() -> const std::string& { return gFake.typed; };
    source.getFrameTouchCount = [] {
        return static_cast<uint32_t>(gFake.reportedTouchCount >= 0 ? gFake.reportedTouchCount
                                                                    : static_cast<int32_t>(gFake.touches.size()));
    };
    source.getFrameTouch = [](uint32_t index, TouchPoint& out) {
        // With two touches and a reported count of 3, index 2 ends here: false is returned and out
        // stays untouched.
        if (index >= gFake.touches.size())
            return false;
        out = gFake.touches[index];
        return true;
    };
    source.getMultiTouchEnabled = [] { return gFake.multiTouch; };
    source.setMultiTouchEnabled = [](bool enabled) { gFake.multiTouch = enabled; };
    source.setIMECompositionMode = [](int32_t mode) { gFake.imeMode = mode; };
    source.getCompositionString = []() -> const std::string& { return gFake.composition; };
    source.setCompositionCursorPos = [](float x, float y) { gFake.cursorX = x; gFake.cursorY = y; };
    return source;
}

// Fills three members and leaves the others as TouchPoint's own initialisation has them, so tests
// should compare just these.
TouchPoint Touch(int32_t finger, float x, float y, int32_t phase)
{
    TouchPoint touch;
    touch.m_FingerId = finger;
    touch.m_Position = {x, y};
    touch.m_Phase = phase;
    return touch;
}

class InputBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        gFake = FakeInput{};
        SetScriptInputSource(FakeSource());
    }
    void TearDown() override
    {
        // Drops the fake before the base fixture goes away, the reverse of the order in SetUp.
        SetScriptInputSource({});
        // Switched off here rather than in the test that turns it on, so it also happens when that
        // test stops early.
        SetRequiredHookReporting(false);
        ScriptSceneTest::TearDown();
    }
};

TEST_F(InputBindingsTest, TouchesAreReadByIndexWithinTheFrameCount)
{
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::GetAllTouches()->length, 0);
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(0); }), "TavixEngine.TavixException: Index out of bounds.");

    // Finger ids 3 and 7 differ from indices 0 and 1, so an id mistaken for an index would show.
    gFake.touches = {Touch(3, 10, 20, TavixEngine::Began), Touch(7, 30, 40, TavixEngine::Stationary)};
    EXPECT_EQ(Input::get_touchCount(), 2);
    const TouchPoint second = Input::GetTouch(1);
    EXPECT_EQ(second.GetId(), 7);
    EXPECT_EQ(second.GetPosition().x, 30.0f);
    EXPECT_EQ(second.GetPhase(), TavixEngine::Stationary);
    ravlex::ArrayOf<TouchPoint>* all = Input::GetAllTouches();
    ASSERT_EQ(all->length, 2);
    EXPECT_EQ((*all)[0].GetId(), 3);
    EXPECT_EQ((*all)[1].GetId(), 7);
    // Valid indices are 0 and 1; -1 and 2 are the nearest misses, and the extremes catch a
    // comparison that wraps.
    for (int32_t index : {-1, 2, INT_MIN, INT_MAX})
        EXPECT_EQ(RaisedBy([index] { Input::GetTouch(index); }), "TavixEngine.TavixException: Index out of bounds.")
            << index;

    // A count the copy cannot honour is the source's fault, not the script's index.
    gFake.reportedTouchCount = 3;
    // Index 2 passes the bounds check against a count of 3, then the copy fails, which is why the
    // message differs.
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(2); }), "TavixEngine.TavixException: Internal error.");
}

TEST_F(InputBindingsTest, MouseButtonsAreKeyCodesFrom323AndOutOfRangeButtonsAnswerFalse)
{
    // Button n is asked for as code 323 + n, so 324 is button 1, 569 is button 246 and 0 is button
    // -323.
    gFake.pressed = {323};       // button 0 held
    gFake.down = {324, 569};     // button 1 went down (and up again: not held); button 246 went down
    gFake.up = {324, 0};         // button -323 went up
    struct Case { int32_t button; bool held, down, up; };
    const Case cases[] = {
        {0, true, false, false},
        {1, true, true, true},     // pressed and released within the frame still reads as held
        {2, false, false, false},
        {246, true, true, false},  // the last code of the key state
        {-323, false, false, true},  // the first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Held means pressed or gone down this frame: 324 and 569 are missing from pressed, yet
        // buttons 1 and 246 answer true.
        EXPECT_EQ(Input::GetMouseButton(c.button), c.held);
        EXPECT_EQ(Input::GetMouseButtonDown(c.button), c.down);
        EXPECT_EQ(Input::GetMouseButtonUp(c.button), c.up);
    }
    // Beyond either end there is no key state to read; the source is never asked.
    gFake.codesAsked.clear();
    // Button 247 would be code 570 and -324 would be -1; INT_MAX + 323 does not fit an int32_t, so
    // the range has to be judged before adding.
    for (int32_t button : {247, -324, INT_MAX, INT_MIN})
    {
        EXPECT_FALSE(Input::GetMouseButton(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonDown(button)) << button;
        EXPECT_FALSE(Input::GetMouseButtonUp(button)) << button;
    }
    EXPECT_EQ(gFake.codesAsked, std::vector<int32_t>{});
}

TEST_F(InputBindingsTest, MouseVectorsHaveZeroDepthAndTheSwitchesAndTextsRoundTrip)
{
    gFake.mouseX = 200;
    gFake.mouseY = 300;
    gFake.scrollX = 1.5f;
    gFake.scrollY = -2;
    // The source hands over two floats, so the zero z comes from the binding.
    const TavixEngine::Vector3 mouse = Input::GetMousePosition();
    EXPECT_EQ(mouse.x, 200.0f);
    EXPECT_EQ(mouse.y, 300.0f);
    EXPECT_EQ(mouse.z, 0.0f);
    const TavixEngine::Vector3 scroll = Input::GetMouseScrollDelta();
    EXPECT_EQ(scroll.x, 1.5f);
    EXPECT_EQ(scroll.y, -2.0f);
    EXPECT_EQ(scroll.z, 0.0f);

    // Any non-zero value a script passes as its boolean enables.
    const ravlex::InternalCall<void(int32_t)> setMultiTouch{
        "TavixEngine.Input::set_multiTouchEnabled(System.Boolean)"};
    // Calling by name with an int32_t lets the 5 itself cross, where a C++ bool would already have
    // become true.
    setMultiTouch(5);
    EXPECT_TRUE(Input::get_multiTouchEnabled());
    Input::set_multiTouchEnabled(false);
    EXPECT_FALSE(Input::get_multiTouchEnabled());

    Input::set_imeCompositionMode(2);
    EXPECT_EQ(gFake.imeMode, 2);
    Input::SetCompositionCursorPos({4, 5});
    EXPECT_EQ(gFake.cursorX, 4.0f);
    EXPECT_EQ(gFake.cursorY, 5.0f);
    // The two bytes after h are one character in UTF-8; a conversion that widened each byte
    // separately would not return the same text.
    gFake.typed = "h\xC3\xA9";
    gFake.composition = "";
    EXPECT_EQ(ravlex::StringToUtf8(Input::get_inputString()), "h\xC3\xA9");
    EXPECT_EQ(ravlex::StringToUtf8(Input::get_compositionString()), "");
    // FakeSource sets nothing about availability, so these two answers do not come from gFake.
    EXPECT_FALSE(Input::IsMouseAvailable());
    EXPECT_TRUE(Input::IsTouchAvailable());
}

TEST_F(InputBindingsTest, NamesCrossAsUtf8AndANullNameIsEmpty)
{
    EXPECT_EQ(Input::GetAxis(ravlex::StringNew("Horizontal")), 0.5f);
    EXPECT_EQ(Input::GetAxisRaw(nullptr), -1.0f);
    EXPECT_TRUE(Input::GetButton(ravlex::StringNew("Fire1")));
    EXPECT_FALSE(Input::GetButtonDown(ravlex::StringNew("Fire1")));
    // One entry per call, in call order; the null name was passed on as empty text rather than
    // skipped.
    EXPECT_EQ(gFake.namesAsked, (std::vector<std::string>{"Horizontal", "", "Fire1", "Fire1"}));
}

TEST_F(InputBindingsTest, WithoutASourceCallsReportTheHookAndAnswerNothing)
{
    // Replaces the fake that SetUp installed; reporting and the capture must both be in place
    // before the first call.
    SetScriptInputSource({});
    SetRequiredHookReporting(true);
    LogCapture log;
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetAxis(ravlex::StringNew("Horizontal")), 0.0f);
    EXPECT_EQ(Input::GetMousePosition().x, 0.0f);
    // Without a source the touch count is 0, so index 0 fails the same bounds check as in a frame
    // without touches.
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(0); }), "TavixEngine.TavixException: Index out of bounds.");
    // Both get_touchCount and GetTouch depend on this hook, yet one report is expected: a missing
    // hook is named once, not per call.
    EXPECT_EQ(log.Count("Required engine hook 'script input source: getFrameTouchCount' is not set"), 1);
    EXPECT_EQ(log.Count("Required engine hook 'script input source: isKeyPressed' is not set"), 1);
}

} // namespace
