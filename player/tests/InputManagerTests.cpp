// Tests of the InputManager: default axes, stored form, key states, and how axes follow keys, mouse and joysticks.
#include "player/InputManager.h"

#include "kits/ios/HardwareKeys.h"
#include "player/SensorData.h"
#include "object/tests/StoredFormSupport.h"
#include "player/tests/TimeInputFixture.h"

namespace
{
// Key codes as the tests pass them to SetKeyState. The space bar's code equals its ASCII value,
// and the two arrows lie above the character range.
constexpr int32_t kRight = 275;
constexpr int32_t kLeft = 276;
constexpr int32_t kSpace = 32;

// Builds on the clock and manager context of TimeInputTest. Tests either update one axis directly
// with a delta time of their choice, or call UpdateInput to move all axes as a frame does.
class InputManagerTest : public TimeInputTest
{
protected:
    void SetUp() override
    {
        TimeInputTest::SetUp();
        // Created into its slot, where InputManager::Instance and the pad and keyboard entry
        // points look for the manager. Two tests empty that slot later to see input go nowhere.
        input = Create<InputManager>(kInputManagerSlot);
    }

    // The reference points into the manager's vector. Adding axes or assigning a new list can
    // invalidate it, so fetch it again after such a change.
    InputAxis& Axis(size_t index) { return input->GetAxes()[index]; }

    // One frame of the horizontal key axis (the first default axis) with the given delta time.
    float HorizontalKeysAfter(float deltaTime)
    {
        // Updates this one axis and passes the time in, so no time manager is needed. EndFrame
        // then clears the key-down and key-up marks, while held keys stay held for the next call.
        Axis(0).Update(*input, deltaTime);
        input->EndFrame();
        return Axis(0).value;
    }

    // Set anew by SetUp for each test; null until then.
    InputManager* input = nullptr;
};

// Fields other than these three keep the defaults of InputAxis, so a test that depends on dead
// zone, sensitivity or joystick number has to set them itself.
InputAxis MakeAxis(const char* name, int32_t type, float value)
{
    InputAxis axis;
    axis.m_Name = name;
    axis.type = type;
    axis.value = value;
    return axis;
}
} // namespace

// The order is checked as well as the content, because other tests address default axes by index:
// 0 and 1 for the key axes, 6 for "Mouse X", 9 and 10 for the joystick axes, 17 for "Cancel".
TEST_F(InputManagerTest, StartsWithTheEighteenDefaultAxes)
{
    struct DefaultAxis
    {
        const char* name;
        int32_t type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int32_t axis;
        float gravity, dead, sensitivity;
        bool snap, invert;
    };
    // Names repeat on purpose: "Horizontal" is listed once for keys (type 0) and once for
    // joysticks (type 2), and a query by name considers both. Buttons are written as key names and
    // turned into codes during the comparison.
    const DefaultAxis expected[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false},
        {"Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "space", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1f, false, false},
        {"Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1f, false, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1f, false, false},
        {"Horizontal", 2, "", "", "", "", 0, 0, 0.19f, 1, false, false},
        {"Vertical", 2, "", "", "", "", 1, 0, 0.19f, 1, false, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "return", "", "joystick button 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "enter", "", "space", "", 0, 1000, 0.001f, 1000, false, false},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 0, 1000, 0.001f, 1000, false, false},
    };
    // Fatal, since the loop below would index past the end of a shorter list.
    ASSERT_EQ(input->GetAxes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const DefaultAxis& e = expected[i];
        const InputAxis& axis = Axis(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(axis.m_Name, e.name);
        EXPECT_EQ(axis.type, e.type);
        EXPECT_EQ(axis.positiveButton, KeyNameToCode(e.positive));
        EXPECT_EQ(axis.negativeButton, KeyNameToCode(e.negative));
        EXPECT_EQ(axis.altPositiveButton, KeyNameToCode(e.altPositive));
        EXPECT_EQ(axis.altNegativeButton, KeyNameToCode(e.altNegative));
        EXPECT_EQ(axis.axis, e.axis);
        EXPECT_EQ(axis.gravity, e.gravity);
        EXPECT_EQ(axis.dead, e.dead);
        EXPECT_EQ(axis.sensitivity, e.sensitivity);
        EXPECT_EQ(axis.snap, e.snap);
        EXPECT_EQ(axis.invert, e.invert);
        EXPECT_EQ(axis.joyNum, 0);
        EXPECT_EQ(axis.value, 0.0f);
    }
    // Creation alone has registered the manager as the instance; the remaining lines fix its state
    // before any input arrives.
    EXPECT_EQ(InputManager::Instance(), input);
    EXPECT_STREQ(input->GetName(), "InputManager");
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::InputManager), ClassIDs::GlobalGameManager);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
    EXPECT_FALSE(input->IsQuitRequested());
    EXPECT_EQ(input->GetIMECompositionMode(), 0);
}

TEST_F(InputManagerTest, StoresAxesWithTheirButtonsAsKeyNames)
{
    // Nearly every field gets a value unlike the default, and type, axis and joystick number
    // differ from one another, so fields swapped in the stored form would show.
    InputAxis horizontal;
    horizontal.m_Name = "Horizontal";
    horizontal.descriptiveName = "Move";
    horizontal.positiveButton = kRight;
    horizontal.negativeButton = kLeft;
    horizontal.altPositiveButton = KeyNameToCode("d");
    horizontal.altNegativeButton = 1;   // a code without a name
    horizontal.gravity = 3.0f;
    horizontal.sensitivity = 3.0f;
    horizontal.snap = true;
    horizontal.type = 2;
    horizontal.axis = 4;
    horizontal.joyNum = 11;
    input->GetAxes().assign(1, horizontal);

    // The stored order is not that of the assignments above: each negative button comes before its
    // positive one. The two bools take one byte each, and Align fills up to the next multiple of
    // four before the integers.
    const std::vector<uint8_t> expected = StoredBytes()
                                              .Int(1)                  // m_Axes count
                                              .String("Horizontal")   // m_Name
                                              .String("Move")         // descriptiveName
                                              .String("")             // descriptiveNegativeName
                                              .String("left")         // negativeButton
                                              .String("right")        // positiveButton
                                              .String("")             // altNegativeButton: code 1 has no name
                                              .String("d")            // altPositiveButton
                                              .Float(3.0f)            // gravity
                                              .Float(0.001f)          // dead
                                              .Float(3.0f)            // sensitivity
                                              .Byte(1)                // snap
                                              .Byte(0)                // invert
                                              .Align()
                                              .Int(2)                 // type
                                              .Int(4)                 // axis
                                              .Int(11)                // joyNum
                                              .bytes;
    EXPECT_EQ(WriteStoredForm(*input), expected);

    // Emptied first, so that the axis checked below can come from nowhere but the bytes just
    // written. The returned size must equal the whole input, with nothing left unread.
    input->GetAxes().clear();
    EXPECT_EQ(ReadStoredForm(*input, expected), expected.size());
    ASSERT_EQ(input->GetAxes().size(), 1u);
    const InputAxis& read = Axis(0);
    EXPECT_EQ(read.m_Name, "Horizontal");
    EXPECT_EQ(read.descriptiveName, "Move");
    EXPECT_EQ(read.positiveButton, kRight);
    EXPECT_EQ(read.negativeButton, kLeft);
    // The name "d" leads back to 100, its ASCII code.
    EXPECT_EQ(read.altPositiveButton, 100);
    // The one value that does not survive the round trip: code 1 was written as an empty name, and
    // an empty name reads as 0.
    EXPECT_EQ(read.altNegativeButton, 0);
    EXPECT_EQ(read.gravity, 3.0f);
    EXPECT_EQ(read.dead, 0.001f);
    EXPECT_EQ(read.sensitivity, 3.0f);
    EXPECT_TRUE(read.snap);
    EXPECT_FALSE(read.invert);
    EXPECT_EQ(read.type, 2);
    EXPECT_EQ(read.axis, 4);
    EXPECT_EQ(read.joyNum, 11);
}

TEST_F(InputManagerTest, StoredKeyNamesAreLookedUpExactly)
{
    StoredBytes stored;
    stored.Int(1).String("Fire").String("").String("");
    // In stored order these are the negative, positive, alternative negative and alternative
    // positive buttons. "Space" differs from "space" in case alone and is not found, so the first
    // button becomes 0 while the second becomes 32.
    stored.String("Space").String("space").String("no such key").String("mouse 0");
    stored.Float(1000.0f).Float(0.001f).Float(1000.0f).Byte(0).Byte(1).Align().Int(0).Int(0).Int(0);
    ReadStoredForm(*input, stored.bytes);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(Axis(0).negativeButton, 0);
    EXPECT_EQ(Axis(0).positiveButton, kSpace);
    EXPECT_EQ(Axis(0).altNegativeButton, 0);
    EXPECT_EQ(Axis(0).altPositiveButton, kMouseButtonKeyCode);
    EXPECT_TRUE(Axis(0).invert);

    // Unknown names come back as "" and never fire.
    StoredBytes rewritten;
    // The two names that were not found have become empty strings, because a code of 0 is all the
    // axis kept of them; the original spelling is lost on the first rewrite.
    rewritten.Int(1).String("Fire").String("").String("");
    rewritten.String("").String("space").String("").String("mouse 0");
    rewritten.Float(1000.0f).Float(0.001f).Float(1000.0f).Byte(0).Byte(1).Align().Int(0).Int(0).Int(0);
    EXPECT_EQ(WriteStoredForm(*input), rewritten.bytes);
}

TEST_F(InputManagerTest, ADescriptionNamesButtonsByKeyName)
{
    // The empty result means that the description was read without an error.
    EXPECT_EQ(ReadDescription(*input, R"({"m_Axes": [{"m_Name": "Fire", "positiveButton": "space",
                                                     "altPositiveButton": "joystick 2 button 3", "type": 0}]})"),
              "");
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(Axis(0).m_Name, "Fire");
    EXPECT_EQ(Axis(0).positiveButton, kSpace);
    // Each joystick has 20 button codes, so joystick 2 button 3 is 330 + 40 + 3 = 373. By the same
    // rule joystick 1 button 0 is 350, which the game pad test checks.
    EXPECT_EQ(Axis(0).altPositiveButton, 330 + 2 * 20 + 3);
    EXPECT_EQ(Axis(0).negativeButton, 0);
    EXPECT_EQ(Axis(0).sensitivity, 0.1f);   // left out: the axis default
}

TEST_F(InputManagerTest, TypeTreeNamesEveryStoredField)
{
    // Every node under "m_Axes" inherits its 0x800; the strings' character arrays add 0x1, and "invert"
    // carries the alignment that follows it.
    std::string stringNode = "          Array Array -1 0x4801 array\n"
                             "            size int 4 0x801\n"
                             "            data char 1 0x801\n";
    std::string expected = "Base InputManager -1 0x8000 v2\n"
                           "  m_Axes vector -1 0x8800\n"
                           "    Array Array -1 0x8800 array\n"
                           "      size int 4 0x800\n"
                           "      data InputAxis -1 0x8800 v3\n";
    // The seven strings share one layout and differ in name alone. Their order is the order of the
    // stored bytes, negative buttons ahead of positive ones.
    for (const char* name : {"m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton",
                             "positiveButton", "altNegativeButton", "altPositiveButton"})
        expected += std::string("        ") + name + " string -1 0x8800\n" + stringNode;
    expected += "        gravity float 4 0x800\n"
                "        dead float 4 0x800\n"
                "        sensitivity float 4 0x800\n"
                "        snap bool 1 0x800\n"
                "        invert bool 1 0x4800\n"
                "        type int 4 0x800\n"
                "        axis int 4 0x800\n"
                "        joyNum int 4 0x800\n";
    EXPECT_EQ(DumpStoredTypeTree(*input), expected);
}

// A press has two parts: the pressed state lasts until the release, and the down mark lasts until
// EndFrame. The second SetKeyState in a row must disturb neither.
TEST_F(InputManagerTest, KeyStatesMarkDownAndUpOncePerPress)
{
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kSpace, true);
    EXPECT_TRUE(input->GetKeyPressed().Test(kSpace));
    EXPECT_TRUE(input->GetKeyDown().Test(kSpace));
    input->EndFrame();
    EXPECT_FALSE(input->GetKeyDown().Test(kSpace));

    // Held: a repeated down does not mark the key gone down again.
    input->SetKeyState(kSpace, true);
    EXPECT_FALSE(input->GetKeyDown().Test(kSpace));
    // Held since an earlier frame: GetButton still answers true, while GetButtonDown depends on
    // the mark that EndFrame cleared.
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));

    input->SetKeyState(kSpace, false);
    EXPECT_FALSE(input->GetKeyPressed().Test(kSpace));
    EXPECT_TRUE(input->GetKeyUp().Test(kSpace));
    input->EndFrame();
    input->SetKeyState(kSpace, false);   // up while not held marks nothing
    EXPECT_FALSE(input->GetKeyUp().Test(kSpace));

    // The last code lands in bit 57 of the ninth word.
    input->SetKeyState(569, true);
    // Words hold 64 codes each: 569 = 8 * 64 + 57, so the word index is 8 and the bit is 57. The
    // whole word is compared, which shows that no neighbouring bit was set.
    EXPECT_EQ(input->GetKeyPressed().words[8], uint64_t{1} << 57);
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableAreIgnored)
{
    // One valid key is held first, so the tables are not blank and a stray write that clears bits
    // would show as well as one that sets them.
    input->SetKeyState(kRight, true);
    // The states are copied here, because the loop below may not change the manager's own tables.
    const KeyStateBits pressed = input->GetKeyPressed();
    const KeyStateBits down = input->GetKeyDown();
    const std::vector<InputAxis> axes = input->GetAxes();
    // Codes 570 and 575 still fall into the ninth word, whose bits reach up to 575, so a check
    // against the array's size alone would let them through. 576 would be the first bit of a tenth
    // word. The negative codes cover a missing lower bound.
    for (int32_t code : {570, 575, 576, 640, 100000, -1, INT32_MIN})
    {
        input->SetKeyState(code, true);
        input->SetKeyState(code, false);
        EXPECT_FALSE(input->GetKeyPressed().Test(code));
    }
    // Compares whole words and not just the tested codes, so a write that landed on some other key
    // is found too. No valid key was released, so the key-up words must all be 0.
    for (int32_t word = 0; word < KeyStateBits::kWordCount; ++word)
    {
        EXPECT_EQ(input->GetKeyPressed().words[word], pressed.words[word]);
        EXPECT_EQ(input->GetKeyDown().words[word], down.words[word]);
        EXPECT_EQ(input->GetKeyUp().words[word], 0u);
    }
    EXPECT_EQ(input->GetAxes().size(), axes.size());
}

// The key is no longer pressed when the frame asks, yet the press must not be lost. GetButton
// therefore counts the down mark as well as the held state, and down and up are both marked in the
// same frame.
TEST_F(InputManagerTest, APressAndReleaseBetweenFramesCountsAsAPressThatFrame)
{
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kSpace, false);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetKeyUp().Test(kSpace));
    input->EndFrame();
    // With the marks cleared and the key not held, nothing keeps the button on.
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));
    // Axis names are matched with their letter case, and a name without an axis answers false.
    EXPECT_FALSE(input->GetButton("jump"));
    EXPECT_FALSE(input->GetButton("No Such Axis"));
}

TEST_F(InputManagerTest, ButtonDownAsksOnlyKeyAxesButButtonAsksEveryAxis)
{
    // A joystick axis that also carries a button. The key state is shared by both queries, so the
    // different answers come from the axis type alone.
    InputAxis pad = MakeAxis("Pad", kInputAxisJoystick, 0.0f);
    pad.positiveButton = KeyNameToCode("joystick button 5");
    input->GetAxes().push_back(pad);
    input->SetKeyState(pad.positiveButton, true);
    EXPECT_TRUE(input->GetButton("Pad"));
    EXPECT_FALSE(input->GetButtonDown("Pad"));
}

TEST_F(InputManagerTest, KeyAxisFollowsItsKeysWithSensitivityAndGravity)
{
    input->SetKeyState(kRight, true);
    // 0.1 s at a sensitivity of 3 per second gives 0.3; the raw value jumps to 1 at once.
    EXPECT_FLOAT_EQ(HorizontalKeysAfter(0.1f), 0.3f);
    EXPECT_EQ(Axis(0).rawValue, 1.0f);
    // Starts the climb again from 0, so the four steps below add up to the full way: 4 * 1/12 * 3
    // = 1.
    Axis(0).value = 0.0f;
    for (int frame = 0; frame < 4; ++frame)
        HorizontalKeysAfter(1.0f / 12.0f);   // 1/3 s at 3 per second
    EXPECT_FLOAT_EQ(Axis(0).value, 1.0f);
    // Another half second would add 1.5, but the value is held at 1.
    EXPECT_EQ(HorizontalKeysAfter(0.5f), 1.0f);

    // Released: back at 3 per second, stopping at exactly 0.
    input->SetKeyState(kRight, false);
    // 1 - 0.125 * 3 = 0.625, then 0.25. The third step would reach -0.125 and stops at 0 instead
    // of swinging past it. Steps of an eighth of a second are exact in binary, which allows exact
    // comparison.
    EXPECT_EQ(HorizontalKeysAfter(0.125f), 0.625f);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);
    EXPECT_EQ(HorizontalKeysAfter(0.125f), 0.25f);
    EXPECT_EQ(HorizontalKeysAfter(0.125f), 0.0f);
    EXPECT_EQ(HorizontalKeysAfter(0.125f), 0.0f);
}

TEST_F(InputManagerTest, KeyAxisSnapsAndFreezes)
{
    // Snap: the opposite key jumps to exactly 0 first, then moves on.
    Axis(0).value = 0.5f;
    // With snap on, the first update brings 0.5 to 0 and adds no movement of its own; the second
    // moves by -0.125 * 3 = -0.375.
    input->SetKeyState(kLeft, true);
    EXPECT_EQ(HorizontalKeysAfter(0.125f), 0.0f);
    EXPECT_EQ(Axis(0).rawValue, -1.0f);
    EXPECT_EQ(HorizontalKeysAfter(0.125f), -0.375f);

    // Both directions: the value freezes, gravity included.
    input->SetKeyState(KeyNameToCode("d"), true);
    // "d" is the alternative positive button, held together with the left arrow. The raw value
    // becomes 0, as with no key, yet gravity does not pull the value back as it would after a
    // release.
    EXPECT_EQ(HorizontalKeysAfter(0.125f), -0.375f);
    EXPECT_EQ(Axis(0).rawValue, 0.0f);

    // Without snap the opposite key adds gravity while the value is on the other side.
    InputAxis& vertical = Axis(1);
    // Snap is a default of this axis and would take the value straight to 0, hiding the gravity
    // that this part is about.
    vertical.snap = false;
    vertical.value = -0.5f;
    input->SetKeyState(KeyNameToCode("up"), true);
    vertical.Update(*input, 0.125f);
    // Sensitivity and gravity both push here: -0.5 + 0.375 + 0.375 = 0.25. On the next update the
    // value is already on the key's side, so sensitivity works alone: 0.25 + 0.375 = 0.625.
    EXPECT_EQ(vertical.value, -0.5f + 0.375f + 0.375f);
    vertical.Update(*input, 0.125f);
    EXPECT_EQ(vertical.value, 0.625f);
}

TEST_F(InputManagerTest, HorizontalReadsZeroPointThreeAfterATenthOfASecondOfGameTime)
{
    // UpdateInput takes no delta time, so a time manager has to supply it. The order within a
    // frame matters: advance the clock, let the manager compute the frame's time, then update the
    // input.
    TimeManager* time = Create<TimeManager>(kTimeManagerSlot);
    Advance(1.0);
    time->AdvanceFrameTime();
    Advance(1.0);
    time->AdvanceFrameTime();
    // An update without any key held, closed with EndFrame, so the measured frame starts from axes
    // at rest.
    input->UpdateInput();
    input->EndFrame();

    input->SetKeyState(kRight, true);
    // Sets the delta time to 0.1 s, and 0.1 * 3 gives the 0.3 read below.
    Advance(0.1);
    time->AdvanceFrameTime();
    input->UpdateInput();
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.3f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(input->GetButtonDown("Horizontal"));
}

// Both default joystick axes have a dead zone of 0.19 and a sensitivity of 1. What lies beyond the
// dead zone is stretched to the full range: (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5. An
// input of exactly 0.19 still gives 0, and 1.5 ends at 1.
TEST_F(InputManagerTest, JoystickAxesScaleClampAndApplyTheDeadZone)
{
    struct JoystickCase
    {
        float raw;
        float horizontal;
    };
    const JoystickCase cases[] = {
        {0.1f, 0.0f}, {0.595f, 0.5f}, {1.5f, 1.0f}, {-0.595f, -0.5f}, {-1.5f, -1.0f}, {0.19f, 0.0f},
    };
    for (const JoystickCase& c : cases)
    {
        SCOPED_TRACE(c.raw);
        // Joystick 3 is moved although the axes have joystick number 0, which reads row 0, the
        // combination of all joysticks.
        input->SetJoystickPosition(3, 0, c.raw);
        input->SetJoystickPosition(3, 1, c.raw);
        input->UpdateInput();
        EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), c.horizontal);
        // The vertical axis is inverted by default, hence the opposite sign for the same input.
        EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), -c.horizontal);
        // The rawValue field keeps the input as it came, before dead zone and clamp, with the
        // inversion already applied for axis 10. GetAxisRaw does not return this field for
        // joysticks; it returned the processed value above.
        EXPECT_EQ(Axis(9).rawValue, c.raw);
        EXPECT_EQ(Axis(10).rawValue, -c.raw);
    }
}

TEST_F(InputManagerTest, RowZeroCarriesTheStrongestJoystickPerColumn)
{
    // Strength is measured without the sign: -0.7 beats 0.3, and row 0 then holds -0.7 with its
    // sign kept.
    input->SetJoystickPosition(1, 0, 0.3f);
    input->SetJoystickPosition(2, 0, -0.7f);
    // The last row and the last column of the table, showing that the combination covers its far
    // corner.
    input->SetJoystickPosition(11, 19, 0.25f);
    input->SetJoystickPosition(0, 5, 1.0f);   // row 0 is rebuilt each frame
    input->UpdateInput();
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.7f);
    EXPECT_EQ(input->GetJoystickPosition(0, 19), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(0, 5), 0.0f);

    // Outside the table: not stored, read as 0.
    input->SetJoystickPosition(12, 0, 1.0f);
    input->SetJoystickPosition(0, 20, 1.0f);
    input->SetJoystickPosition(-1, 0, 1.0f);
    // Rows run from 0 to 11 and columns from 0 to 19, so each of these reads is one step outside.
    // The last line checks that a valid entry was left alone.
    EXPECT_EQ(input->GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(0, 20), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(-1, -1), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.3f);

    // A joystick axis bound to one joystick reads only its row.
    InputAxis second = MakeAxis("Second", kInputAxisJoystick, 0.0f);
    // Number 1 selects row 1. The result must be 0.3 although row 0 holds the stronger -0.7; a
    // dead zone of 0 and a sensitivity of 1 let the input through unchanged.
    second.joyNum = 1;
    second.sensitivity = 1.0f;
    second.dead = 0.0f;
    input->GetAxes().push_back(second);
    input->UpdateInput();
    EXPECT_EQ(input->GetAxis("Second"), 0.3f);
}

// Mouse movement is already an amount per frame, so it is multiplied by the sensitivity and not by
// the delta time. 0.1 * 40 gives 4, well beyond the 1 at which key and joystick axes stop.
TEST_F(InputManagerTest, MouseAxesScaleTheFramesMovementWithoutDeadZoneOrClamp)
{
    input->SetMouseDelta(Vector2f(40.0f, -2.0f));
    input->SetMouseScrollDelta(Vector2f(1.0f, 3.0f));
    input->SetMousePosition(Vector2f(120.0f, 80.0f));
    input->UpdateInput();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.1f * 40.0f);
    EXPECT_EQ(input->GetAxisRaw("Mouse X"), 0.1f * 40.0f);
    EXPECT_EQ(input->GetAxis("Mouse Y"), 0.1f * -2.0f);
    // The default wheel axis has index 2, which reads the scroll's y component, here 3.
    EXPECT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.1f * 3.0f);
    // The field holds the movement before scaling, while GetAxisRaw above answered the scaled 4.
    EXPECT_EQ(Axis(6).rawValue, 40.0f);

    InputAxis scrollX = MakeAxis("Scroll X", kInputAxisMouseMovement, 0.0f);
    // Index 3 reads the horizontal scroll, which none of the default axes uses.
    scrollX.axis = 3;
    scrollX.sensitivity = 1.0f;
    input->GetAxes().push_back(scrollX);
    input->UpdateInput();
    EXPECT_EQ(input->GetAxis("Scroll X"), 1.0f);

    // The frame's end clears movement and scroll but keeps the position.
    input->EndFrame();
    EXPECT_EQ(input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(input->GetMouseScrollDelta(), Vector2f());
    EXPECT_EQ(input->GetMousePosition(), Vector2f(120.0f, 80.0f));
    // The axis keeps its last value until it is updated, so the cleared movement shows after this
    // call.
    input->UpdateInput();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputManagerTest, GetAxisAnswersTheStrongestOfTheAxesOfThatName)
{
    // Values are set by hand and no update runs, so the queries are tested apart from the input
    // that normally feeds them.
    std::vector<InputAxis>& axes = input->GetAxes();
    axes.clear();
    axes.push_back(MakeAxis("Tie", 0, 0.5f));
    axes.push_back(MakeAxis("Tie", 0, -0.5f));
    axes.push_back(MakeAxis("Strong", 0, 0.5f));
    axes.push_back(MakeAxis("Strong", 0, -0.7f));
    // The trailing space makes this another name. Its 0.9 would win over -0.7 if names were
    // compared by prefix or trimmed.
    axes.push_back(MakeAxis("Strong ", 0, 0.9f));
    EXPECT_EQ(input->GetAxis("Tie"), 0.5f);
    EXPECT_EQ(input->GetAxis("Strong"), -0.7f);
    EXPECT_EQ(input->GetAxis("Stron"), 0.0f);
    EXPECT_EQ(input->GetAxis(""), 0.0f);
    // At equal strength the earlier axis wins, so exchanging the two flips the sign of the answer.
    std::swap(axes[0], axes[1]);
    EXPECT_EQ(input->GetAxis("Tie"), -0.5f);

    // Key axes answer their raw value, the others their value.
    axes[0].rawValue = -1.0f;
    InputAxis joystick = MakeAxis("Raw", kInputAxisJoystick, 0.25f);
    joystick.rawValue = 0.9f;
    axes.push_back(joystick);
    EXPECT_EQ(input->GetAxisRaw("Tie"), -1.0f);
    EXPECT_EQ(input->GetAxisRaw("Raw"), 0.25f);
}

TEST_F(InputManagerTest, ConsistencyCheckClearsStateAndResetRestoresTheDefaults)
{
    // Fills each kind of state that the check has to clear: keys with their marks, a joystick
    // position, mouse movement, scroll and an axis value.
    input->SetKeyState(kRight, true);
    input->SetJoystickPosition(2, 3, 0.5f);
    input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    input->SetMouseScrollDelta(Vector2f(1.0f, 1.0f));
    Axis(0).value = 0.5f;
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKeyPressed().Test(kRight));
    EXPECT_FALSE(input->GetKeyDown().Test(kRight));
    EXPECT_EQ(input->GetJoystickPosition(2, 3), 0.0f);
    EXPECT_EQ(input->GetMouseDelta(), Vector2f());
    EXPECT_EQ(input->GetMouseScrollDelta(), Vector2f());
    EXPECT_EQ(Axis(0).value, 0.0f);

    // Puts a custom list in place of the defaults, so the 18 axes counted below must have been
    // rebuilt by Reset.
    input->GetAxes().assign(1, MakeAxis("Custom", 0, 0.0f));
    input->SetCompositionString("kana");
    input->Reset();
    ASSERT_EQ(input->GetAxes().size(), 18u);
    EXPECT_EQ(Axis(0).m_Name, "Horizontal");
    EXPECT_EQ(Axis(17).m_Name, "Cancel");
    EXPECT_EQ(input->GetCompositionString(), "");
}

TEST_F(InputManagerTest, AxesOfAnUnknownTypeStayUnchanged)
{
    // Type 7 is none of the key, mouse or joystick types. The held key would move a key axis, and
    // gravity would pull its value back; this one must keep its 0.25.
    InputAxis odd = MakeAxis("Odd", 7, 0.25f);
    odd.positiveButton = kRight;
    input->GetAxes().push_back(odd);
    input->SetKeyState(kRight, true);
    input->UpdateInput();
    EXPECT_EQ(input->GetAxis("Odd"), 0.25f);
}

TEST_F(InputManagerTest, GamePadsReachTheManagerInSlotOne)
{
    EXPECT_EQ(KeyCodeForName("joystick 1 button 0"), 350);
    // One button serves two axes: it is the positive button of the joystick "Fire1" and the
    // alternative button of the first "Submit", so both report a press.
    SetPadButton(KeyCodeForName("joystick button 0"), true);
    // The same input as in the dead zone test, hence 0.5 on the horizontal axis.
    SetPadAxis(1, 0, 0.595f);
    SetPadButton(kKeyCodeCount, true);   // outside the table: dropped
    input->UpdateInput();
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Submit"));
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f);

    // Without a manager in the slot the pads' input goes nowhere.
    GetManagerContext().SetManager(kInputManagerSlot, nullptr);
    SetPadButton(kSpace, true);
    EXPECT_FALSE(input->GetKeyPressed().Test(kSpace));
}

TEST_F(InputManagerTest, TheHostsHardwareKeysTypeTheFramesInputString)
{
    EXPECT_EQ(input->GetInputString(), "");
    // Characters and special keys add to one string in the order pressed: backspace adds "\b", and
    // back-tab with the reverse modifier adds the same "\t" as a plain tab.
    ioskit::PressHardwareKey('a', 0);
    ioskit::PressHardwareKey(ioskit::kHardwareKeyBackspace, 0);
    ioskit::PressHardwareKey(ioskit::kHardwareKeyBackTab, ioskit::kHardwareKeyModifierReverse);
    // Text is appended byte by byte as given: a two-byte and a four-byte UTF-8 sequence, then
    // 0xFF, which is not valid UTF-8 and must come through unchanged.
    ioskit::TypeHardwareText("\xC3\xA9\xF0\x9F\x98\x80\xFF");
    EXPECT_EQ(input->GetInputString(), "a\b\t\xC3\xA9\xF0\x9F\x98\x80\xFF") << "back-tab types a tab";
    // The string belongs to one frame, so a reader has to take it before the frame ends.
    input->EndFrame();
    EXPECT_EQ(input->GetInputString(), "");

    // Without a manager in the slot the text goes nowhere.
    GetManagerContext().SetManager(kInputManagerSlot, nullptr);
    ioskit::PressHardwareKey('b', 0);
    EXPECT_EQ(input->GetInputString(), "");
}
