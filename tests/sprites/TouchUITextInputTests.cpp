// The text input on a real item: selection by a press, the on-screen keyboard's text and options, hardware keys
// typed into the field, the length limit, masks, the placeholder, the scrolled display and the cursor's place.
#include "tests/sprites/TouchUIFormFixture.h"
#include "tests/support/LogCapture.h"

#include "game/sprites/sp2dUITextInput.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui_test;
using game::sp2dUITextInput;
using TavixEngine::Began;
using TavixEngine::Ended;
using TavixEngine::Vector3;

// Drives a sp2dUITextInput with taps, keyboard text and typed keys, then checks its text, what its
// label displays, which of its objects show and where the cursor sits. NewField builds and wakes a
// field on item A, TapA selects it, TapB presses a different item, and FormFrame or Typed lets the
// field take its input. The tests share form_test::g_keyboard, form_test::g_platform and the
// recorded changes, so passes in a loop reset the records they count and destroy their field. A
// field has to be selected before keyboard text or keys reach it.
constexpr float kLabelX = 3;  // the text label's local x
// Lies between two measured texts: "baaaa" spans 26 and has to be cut, while "aaaa" spans 19 and
// fits.
constexpr float kFieldWidth = 20;

// Tests name just the members that differ from these defaults. Designated initializers must follow
// the declaration order, so moving a member can break its callers.
struct FieldDesc {
    // 6 belongs to the left column, where the text begins at the label's own x and grows to the
    // right.
    int32_t anchor = 6;
    bool password = false;
    const char* mask = nullptr;  // none keeps the default
    bool withLabel = true;
    bool withPlaceholder = true;
};

class TouchUITextInputTest : public TouchUIFormTest
{
protected:
    void SetUp() override
    {
        TouchUIFormTest::SetUp();
        changes.clear();
    }

    // The field on an object of its own, on item A, woken by its activation and started by the delayed calls.
    sp2dUITextInput* NewField(const FieldDesc& d = {})
    {
        ::GameObject* holder = MakeGameObject("field", nullptr, false);
        // The holder is still inactive here, so the script exists without having woken and the
        // assignments below are in place before its wake reads them.
        auto* field =
            static_cast<sp2dUITextInput*>(AddScript(holder, ravlex::ClassOf<sp2dUITextInput>())->GetInstance());
        // The field reacts to presses of the form's item A, which is why TapA selects it and two
        // fields alive at once would share the same press.
        field->item = itemA;
        if (d.withLabel)
        {
            field->textLabel = NewText(font, "", [&](game::sp2dTextSettings* s) { s->anchor = d.anchor; }, "label");
            // An x other than 0 makes a cursor placed without the label's offset miss its expected
            // position.
            TransformOf(field->textLabel)->SetLocalPosition(Vector3{kLabelX, 40, 1});
        }
        if (d.withPlaceholder)
            field->placeholderLabel = NewText(font, "", {}, "placeholder");
        field->idleObject = Wrap<TavixEngine::GameObject>(MakeGameObject("idle"));
        field->activeObject = Wrap<TavixEngine::GameObject>(MakeGameObject("active"));
        field->cursorObject = Wrap<TavixEngine::GameObject>(MakeGameObject("cursor"));
        // The three numbers differ from the label's 3, 40 and 1, so the cursor test can tell that
        // x is rewritten while y and z are kept.
        TransformOf(field->cursorObject)->SetLocalPosition(Vector3{-50, 41, 2});
        field->fieldWidth = kFieldWidth;
        field->placeholderText = Text("ab");
        field->isPassword = d.password;
        // A null mask leaves maskText as the field itself set it up, which is a different case
        // from assigning a string here.
        if (d.mask != nullptr)
            field->maskText = Text(d.mask);
        // Stores a copy of the text at each call, so a test can check both how often the handlers
        // ran and what they saw.
        field->AddTextChangedHandlers(game::sp2dUITextInputHandler::Bind(
            [this](sp2dUITextInput* input) { changes.push_back(Utf8(input->GetText())); }));
        // Activation has to follow the assignments: a field woken without its label raises a null
        // reference. The delayed calls then start the field, so it is ready before the first tap.
        holder->Activate();
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
        return field;
    }

    static TavixEngine::Transform* TransformOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::Transform*>(component->GetTransform());
    }
    static TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
    {
        return static_cast<TavixEngine::Transform*>(object->get_transform());
    }
    // Gives what is displayed, which can be mask characters or just the end of the text; GetText
    // gives the stored text.
    static std::string LabelText(sp2dUITextInput* field) { return Utf8(field->textLabel->CurrentText()); }
    // Half the width of the label's bounds, so callers double it to compare with a width. "ab" in
    // the left column spans 0 to 11 and gives 5.5.
    static float LabelExtent(sp2dUITextInput* field)
    {
        auto* renderer = static_cast<TavixEngine::Renderer*>(field->textLabel->get_renderer());
        return renderer->GetBounds().m_Extents.x;
    }
    // idle, active, cursor, text label, placeholder label
    static std::vector<bool> Showing(sp2dUITextInput* field)
    {
        // The order has to match the three constants below, which are compared with this list as a
        // whole.
        return {Shown(field->idleObject), Shown(field->activeObject), Shown(field->cursorObject),
                Shown(ObjectOf(field->textLabel)), Shown(ObjectOf(field->placeholderLabel))};
    }

    void TapA() { TapAt(300, 500); }
    void TapB() { TapAt(700, 300); }

    std::vector<std::string> changes;  // the field's text at each TextChangedHandlers call
};

// In these three states the idle and active objects are opposites, and the text and placeholder
// labels are too. The cursor goes with the active object.
const std::vector<bool> kIdleWithPlaceholder{true, false, false, false, true};
const std::vector<bool> kIdleWithText{true, false, false, true, false};
const std::vector<bool> kEditing{false, true, true, true, false};

TEST_F(TouchUITextInputTest, AWokenFieldIsIdleWithItsPlaceholder)
{
    sp2dUITextInput* field = NewField();
    EXPECT_EQ(Showing(field), kIdleWithPlaceholder);
    EXPECT_EQ(Utf8(field->placeholderLabel->CurrentText()), "ab");
    EXPECT_EQ(Utf8(field->maskText), "*");
    // Later tests rely on this default when they expect 30 characters to remain of a longer text.
    EXPECT_EQ(field->maxLength, 30);
    // The press subscription exists before any selection. It is separate from listening, which is
    // checked after a tap.
    EXPECT_TRUE(field->anyPressSubscribed);
}

TEST_F(TouchUITextInputTest, ATapSelectsTheFieldAndOpensTheKeyboardWithItsOptions)
{
    sp2dUITextInput* field = NewField();
    // Set before the tap because the keyboard receives the field's current text when it opens.
    field->SetText(Text("b"));
    TapA();
    EXPECT_TRUE(field->GetSelected());
    EXPECT_TRUE(field->listening);
    EXPECT_EQ(Showing(field), kEditing);
    // An assertion that stops the test, since the next line indexes the first entry.
    ASSERT_EQ(form_test::g_keyboard.shown.size(), 1u);
    const form_test::ShownKeyboard& shown = form_test::g_keyboard.shown[0];
    EXPECT_EQ(shown.type, 0);
    EXPECT_FALSE(shown.autocorrection || shown.multiline || shown.secure || shown.alert);
    EXPECT_EQ(shown.text, "b");
    EXPECT_EQ(shown.placeholder, "");
    EXPECT_TRUE(form_test::g_keyboard.inputHidden);

    // Pressed again while selected, it stays selected with its one keyboard.
    TapA();
    EXPECT_TRUE(field->GetSelected());
    EXPECT_EQ(form_test::g_keyboard.shown.size(), 1u);
    EXPECT_EQ(form_test::g_keyboard.hides, 0);
}

TEST_F(TouchUITextInputTest, PressingAnotherItemEndsTheEditingAndAnEmptyFieldShowsItsPlaceholder)
{
    struct Case {
        const char* name;
        bool multiTouch;
        const char* text;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {"single pointer, empty", false, "", kIdleWithPlaceholder},
        {"single pointer, with text", false, "a", kIdleWithText},
        {"multi-touch, empty", true, "", kIdleWithPlaceholder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The record outlives a pass, so without this reset the hides of earlier cases would add
        // to the count of 1 expected below.
        form_test::g_keyboard = {};
        // Both pointer modes are expected to end the editing in the same way; the field's text
        // alone decides which label shows afterwards.
        uiManager->SetMultiTouchMode(c.multiTouch);
        sp2dUITextInput* field = NewField();
        field->SetText(Text(c.text));
        TapA();
        ASSERT_TRUE(field->GetSelected());
        EXPECT_EQ(Showing(field), kEditing) << "the selected empty field shows no placeholder";
        TapA();
        EXPECT_TRUE(field->GetSelected()) << "its own item's press keeps it";
        TapB();
        EXPECT_FALSE(field->GetSelected());
        EXPECT_FALSE(field->listening);
        EXPECT_EQ(form_test::g_keyboard.hides, 1) << "the keyboard is closed";
        EXPECT_FALSE(form_test::g_keyboard.active);
        // With the reference dropped, later frames have no closed keyboard to take text from.
        EXPECT_EQ(field->keyboard, nullptr);
        EXPECT_EQ(Showing(field), c.after);
        // A field left alive would still be on item A and would answer the next case's taps
        // together with the new one.
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
    }
}

TEST_F(TouchUITextInputTest, TheKeyboardsTextIsTakenCutToTheLimitAndTrimmedOneCharacterAFrame)
{
    sp2dUITextInput* field = NewField();
    TapA();
    const std::string thirtyOne(31, 'a');
    // 32 characters, two over the limit of 30, so the trim needs two frames: 32 to 31, then 31 to
    // 30. The final b shows that characters are taken from the end.
    form_test::g_keyboard.text = thirtyOne + "b";
    FormFrame();
    EXPECT_EQ(Utf8(field->GetText()), std::string(30, 'a')) << "the 31st character is dropped";
    EXPECT_EQ(form_test::g_keyboard.text, thirtyOne) << "one character trimmed";
    FormFrame();
    EXPECT_EQ(form_test::g_keyboard.text, std::string(30, 'a'));
    FormFrame();
    EXPECT_EQ(form_test::g_keyboard.text, std::string(30, 'a')) << "at the limit nothing more is trimmed";
    EXPECT_EQ(Utf8(field->GetText()), std::string(30, 'a'));
    // The number of calls is left open on purpose of the check; what counts is that the last one
    // saw the cut text.
    EXPECT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), std::string(30, 'a'));
}

TEST_F(TouchUITextInputTest, WithoutHandlersTheKeyboardKeepsItsLongText)
{
    sp2dUITextInput* field = NewField();
    // Removes the recorder that NewField added. Having handlers decides the trim: with one, two
    // frames would bring these 32 characters down to 30, as in the test above. The field's own
    // text is cut to 30 in both cases.
    field->TextChangedHandlers = nullptr;
    TapA();
    form_test::g_keyboard.text = std::string(32, 'b');
    FormFrame();
    FormFrame();
    EXPECT_EQ(form_test::g_keyboard.text, std::string(32, 'b'));
    EXPECT_EQ(Utf8(field->GetText()), std::string(30, 'b'));
}

TEST_F(TouchUITextInputTest, AHandlerThatChangesTheTextHasItWrittenBackIntoTheKeyboard)
{
    sp2dUITextInput* field = NewField();
    field->TextChangedHandlers = nullptr;
    field->AddTextChangedHandlers(game::sp2dUITextInputHandler::Bind([](sp2dUITextInput* input) {
        // The field takes "ab" and calls this handler, which replaces it with "X"; the same frame
        // then writes "X" to the keyboard. SetText fires no handlers, so calling it from inside
        // one does not recurse.
        if (Utf8(input->GetText()) == "ab")
            input->SetText(Text("X"));
    }));
    TapA();
    form_test::g_keyboard.text = "ab";
    FormFrame();
    EXPECT_EQ(Utf8(field->GetText()), "X");
    EXPECT_EQ(form_test::g_keyboard.text, "X");
}

TEST_F(TouchUITextInputTest, ADoneOrHiddenKeyboardEndsTheEditingAfterItsTextIsTakenOnceMore)
{
    for (bool done : {true, false})
    {
        SCOPED_TRACE(done ? "done" : "inactive");
        sp2dUITextInput* field = NewField();
        TapA();
        // The list is shared by both passes, and the exact comparison below wants just what this
        // pass's frame fires.
        changes.clear();
        // The text and the end flag are both set before the frame runs, so the field meets them
        // together and has to take the text before it ends the editing.
        form_test::g_keyboard.text = std::string(33, 'b');
        if (done)
            form_test::g_keyboard.done = true;
        else
            form_test::g_keyboard.active = false;
        // Read right before the frame, so the difference counts the hides this frame causes and no
        // earlier ones.
        const int hidesBefore = form_test::g_keyboard.hides;
        FormFrame();
        EXPECT_EQ(Utf8(field->GetText()), std::string(30, 'b'));
        EXPECT_EQ(changes, (std::vector<std::string>{std::string(30, 'b')}));
        EXPECT_EQ(form_test::g_keyboard.text, std::string(33, 'b')) << "no trim after the end";
        EXPECT_FALSE(field->GetSelected());
        EXPECT_EQ(Showing(field), kIdleWithText);
        // A done keyboard is not deactivated again; an inactive one is.
        EXPECT_EQ(form_test::g_keyboard.hides, hidesBefore + (done ? 0 : 1));
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
        // Keeps this pass's done flag and its 33 characters from reaching the next field.
        form_test::g_keyboard = {};
    }
}

TEST_F(TouchUITextInputTest, HardwareKeysApplyInTurnAndFireOncePerFrame)
{
    struct Step {
        const char* typed;
        const char* text;
        int fired;  // TextChangedHandlers calls so far
    };
    // The steps build on one another: "ab" gains X, loses it and gains 5, giving "ab5", and two
    // deletions then leave "a". The count is a running total, so the second 3 means that step
    // fired nothing.
    const Step steps[] = {
        {"ab", "ab", 1},
        {"X\b5", "ab5", 2},        // the deletion takes the X typed before it
        {"\b\b", "a", 3},          // two deletions take two characters
        {"\t\x1b\n\r", "a", 3},    // tab, escape and the two skipped keys apply nothing
        {"\ta\r", "aa", 4},
        {"\b\b\b", "", 5},         // more deletions than characters
    };
    // Has to be set before the tap, which is when a keyboard would open. With code 7 none does, so
    // no keyboard text mixes with the typed keys.
    form_test::g_platform = 7;  // the hardware keys alone
    sp2dUITextInput* field = NewField();
    TapA();
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.typed);
        Typed(step.typed);
        EXPECT_EQ(Utf8(field->GetText()), step.text);
        EXPECT_EQ(static_cast<int>(changes.size()), step.fired);
    }
}

TEST_F(TouchUITextInputTest, TypedKeysAreWrittenIntoTheOpenKeyboard)
{
    sp2dUITextInput* field = NewField();
    TapA();
    // Unlike the trim of a long text, writing typed keys back to the keyboard does not depend on
    // handlers being present.
    field->TextChangedHandlers = nullptr;
    // The text goes from "b" to "ba" and back to "b" within one call, and the keyboard receives
    // the result.
    Typed("ba\b");
    EXPECT_EQ(Utf8(field->GetText()), "b");
    EXPECT_EQ(form_test::g_keyboard.text, "b");
    // Not selected, the keys are not read.
    TapB();
    Typed("X");
    EXPECT_EQ(Utf8(field->GetText()), "b");
}

TEST_F(TouchUITextInputTest, SetTextCutsToMaxLengthAndFiresNothing)
{
    struct Case {
        int32_t maxLength;
        const char* value;
        const char* kept;
    };
    // The first value has 40 digits and keeps 30. A negative limit is expected to give the same
    // result as 0.
    const Case cases[] = {
        {30, "0123456789012345678901234567890123456789", "012345678901234567890123456789"},
        {3, "abXb", "abX"},
        {0, "ab", ""},
        {-4, "ab", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxLength);
        sp2dUITextInput* field = NewField();
        // Must come before SetText, which applies the limit in force at the time of the call.
        field->maxLength = c.maxLength;
        field->SetText(Text(c.value));
        EXPECT_EQ(Utf8(field->GetText()), c.kept);
        EXPECT_TRUE(changes.empty());
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
    }
}

TEST_F(TouchUITextInputTest, APasswordShowsOneMaskCharacterPerCharacter)
{
    struct Case {
        const char* mask;
        const char* text;
        const char* shown;
    };
    // Of a longer mask just the first character is used, so "#5" shows three # for "abX". The last
    // text is b plus one character of four UTF-8 bytes, two UTF-16 units, and still shows two mask
    // characters.
    const Case cases[] = {
        {"#5", "abX", "###"},
        {"", "ab", "**"},
        {nullptr, "b\xF0\x9F\x98\x80", "**"},  // a character outside the basic plane is one character
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        sp2dUITextInput* field = NewField({.password = true, .mask = c.mask});
        field->SetText(Text(c.text));
        EXPECT_EQ(LabelText(field), c.shown);
        // The mask affects the label alone; the stored text stays readable to handlers and
        // callers.
        EXPECT_EQ(Utf8(field->GetText()), c.text);
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
    }
}

TEST_F(TouchUITextInputTest, ATextWiderThanTheFieldShowsItsEnd)
{
    sp2dUITextInput* field = NewField();
    // Pens 0, 7, 12, 17, 22 with quads b 0-6 and a 1-4 after each pen: "baaaa" spans 0 to 26 (undrawn quads sit
    // at 0), wider than 20; "aaaa" spans 0 to 19.
    field->SetText(Text("baaaa"));
    // Characters are dropped from the front until the rest fits: 26 exceeds 20, and without the b
    // the span is 19.
    EXPECT_EQ(LabelText(field), "aaaa");
    EXPECT_EQ(Utf8(field->GetText()), "baaaa");
    // "aaaa" has an extent of 9.5, so the doubled value is 19 against the limit of 20.
    EXPECT_LE(2 * LabelExtent(field), kFieldWidth);
    // A text that fits is displayed whole again, so an earlier cut leaves nothing behind.
    field->SetText(Text("ab"));
    EXPECT_EQ(LabelText(field), "ab");
}

TEST_F(TouchUITextInputTest, TheCursorFollowsTheLabelsAnchorColumn)
{
    // "ab" is 12 wide by its advances (5 + 7); its quads are a's 1-4 and b's 5-11 from the line's start, and the
    // undrawn quads sit at 0. Left: 0..11. Centre, the line moved by -6: -5..5. Right, moved by -12: -11..0.
    struct Case {
        int32_t anchor;
        // The cursor's x is the label's x plus factor * (gap + extent). Left goes a full width to
        // the right, 3 + 2 * 5.502 = 14.004; centre goes half a width, 3 + 5.002 = 8.002; right
        // goes a full width to the left, 3 - 2 * 5.512 = -8.024.
        float factor, gap, extent;
    };
    // The column is the anchor's remainder by 3, and the row makes no difference to x: 0, 3 and 6
    // share one expectation.
    const Case cases[] = {
        {0, 2, 0.002f, 5.5f},   {3, 2, 0.002f, 5.5f},   {6, 2, 0.002f, 5.5f},    // left column
        {1, 1, 0.002f, 5},      {4, 1, 0.002f, 5},      {7, 1, 0.002f, 5},       // centre
        {2, -2, 0.012f, 5.5f},  {5, -2, 0.012f, 5.5f},  {8, -2, 0.012f, 5.5f},   // right
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        sp2dUITextInput* field = NewField({.anchor = c.anchor});
        field->SetText(Text("ab"));
        TapA();
        const float extent = LabelExtent(field);
        // Pins the measured extent first, so a wrong label width shows up apart from a wrong
        // cursor formula.
        EXPECT_FLOAT_EQ(extent, c.extent);
        const Vector3 cursor = TransformOf(field->cursorObject)->GetLocalPosition();
        EXPECT_FLOAT_EQ(cursor.x, kLabelX + c.factor * (c.gap + extent));
        EXPECT_FLOAT_EQ(cursor.y, 41);
        EXPECT_FLOAT_EQ(cursor.z, 2);
        // Typing moves it with the text.
        Typed("a");
        // The text is now "aba", so the extent is measured again instead of being compared with
        // the case's number.
        EXPECT_FLOAT_EQ(TransformOf(field->cursorObject)->GetLocalPosition().x,
                        kLabelX + c.factor * (c.gap + LabelExtent(field)));
        // Ends the editing before the field goes away, so the next case starts with nothing
        // selected.
        TapB();
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
    }
}

TEST_F(TouchUITextInputTest, OnPlatformCodesZeroAndSevenNoKeyboardOpens)
{
    // Code 8 is the contrast: the same steps open a keyboard there, which shows that the platform
    // code makes the difference.
    for (int32_t platform : {0, 7, 8})
    {
        SCOPED_TRACE(platform);
        form_test::g_platform = platform;
        form_test::g_keyboard = {};
        sp2dUITextInput* field = NewField();
        TapA();
        EXPECT_TRUE(field->GetSelected());
        EXPECT_EQ(form_test::g_keyboard.shown.size(), platform == 8 ? 1u : 0u);
        EXPECT_EQ(field->keyboard != nullptr, platform == 8);
        // Typing works with a keyboard open, as with code 8, and without one.
        Typed("b");
        EXPECT_EQ(Utf8(field->GetText()), "b") << "the hardware keys still type";
        TapB();
        TavixEngine::Object::DestroyImmediate(static_cast<TavixEngine::Object*>(field->GetGameObject()), false);
    }
}

TEST_F(TouchUITextInputTest, BadInputIsCutOrKeptWhole)
{
    form_test::g_platform = 0;
    sp2dUITextInput* field = NewField();
    TapA();
    // All 10000 keys arrive in a single frame, so the text is cut to 30 and the handlers are
    // called once, not once per key.
    Typed(std::string(10000, 'a'));
    EXPECT_EQ(Utf8(field->GetText()), std::string(30, 'a'));
    EXPECT_EQ(changes.size(), 1u);

    // Outside the basic plane: a pair is never split by the limit or a deletion.
    field->SetText(Text(""));
    field->maxLength = 3;
    // The limit counts UTF-16 units. "ab" uses two of the three and the last character needs two
    // more, so it is dropped whole instead of leaving half a pair.
    Typed("ab\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8(field->GetText()), "ab");
    // The deletion comes first and leaves "a", so the pair now fits: 1 + 2 = 3 units.
    Typed("\b\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8(field->GetText()), "a\xF0\x9F\x98\x80");
    // One deletion removes both units of the pair, leaving one character and not a lone half.
    Typed("\b");
    EXPECT_EQ(Utf8(field->GetText()), "a");
    // Bytes that are not UTF-8 arrive as whatever the engine makes of them, cut to the limit.
    Typed("\xC3\x28\xFF\xFE\xE2\x82");
    EXPECT_LE(field->GetText()->Length(), 3);

    field->maxLength = -1;
    Typed("b");
    EXPECT_EQ(Utf8(field->GetText()), "");
}

TEST_F(TouchUITextInputTest, AFieldWithoutItsTextLabelRaisesTheNullReference)
{
    // Has to exist before NewField, because the null reference is raised and logged while the
    // field wakes.
    LogCapture capture;
    sp2dUITextInput* field = NewField({.withLabel = false});
    EXPECT_EQ(capture.Count("NullReferenceException: Object reference not set to an instance of an object"), 1)
        << "the wake's placeholder, logged by the runtime";
    // Called directly, the field's methods raise to the caller, whereas the exception during the
    // wake ends up in the log.
    EXPECT_EQ(RaisedKind([&] { field->SetText(Text("a")); }), "null");
    EXPECT_EQ(RaisedKind([&] { field->Select(); }), "null");
    sp2dUITextInput* quiet = NewField({.withPlaceholder = false});
    // A placeholder, unlike the text label, may be null: neither of these calls raises, and the
    // text label is still updated.
    quiet->SetText(Text("a"));
    quiet->SetText(Text(""));
    EXPECT_EQ(Shown(ObjectOf(quiet->textLabel)), false) << "a missing placeholder only skips its updates";
}

TEST_F(TouchUITextInputTest, DisablingLeavesTheManagersEventsAndEnablingJoinsAgain)
{
    sp2dUITextInput* field = NewField();
    TapA();
    ASSERT_TRUE(field->listening);
    field->set_enabled(false);
    EXPECT_FALSE(field->anyPressSubscribed);
    EXPECT_FALSE(field->listening);
    EXPECT_TRUE(field->GetSelected()) << "selection and keyboard stay";
    // This field was the only subscriber, so both of the manager's handler lists become null once
    // it leaves.
    EXPECT_EQ(uiManager->FrameInputHandlers, nullptr);
    EXPECT_EQ(uiManager->AnyPressHandlers, nullptr);
    field->set_enabled(true);
    EXPECT_TRUE(field->anyPressSubscribed);
    // The field is still selected from before it was disabled, so this press ends the editing only
    // if enabling has joined the press event again.
    TapB();
    EXPECT_FALSE(field->GetSelected());
}

} // namespace
