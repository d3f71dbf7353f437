// Tests of the native text field: the page's update keys, the style and its defaults, integer colours, the length
// rule, the info payload in text positions, the submit, the send button's frame and the change reports.
#include "publisher_sdk/PelkWebTextField.h"

#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkWebViewController.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/tests/PortalTestFixture.h"

#include "kits/ios/Button.h"
#include "kits/ios/SystemKeyboard.h"

#include <gtest/gtest.h>

using pelk::PelkWebTextField;
using pelk::PelkUtils::Json;

namespace
{
// Drives the text field in two ways: the unit tests hand JSON updates to a bare field and read its
// properties, while the fixture tests open the portal, send updates through its controller and
// look at what the page was told. FieldMessages supports the second way by turning the scripts
// evaluated in the web view back into JSON. Its start index matters: a test notes the transcript's
// size, acts, and then sees just the messages sent since. The last tests feed wrong types and
// extreme numbers to one field, whose state carries over from update to update.
std::vector<Json> FieldMessages(const ioskit::WebView& view, size_t from)
{
    std::vector<Json> messages;
    const std::string head = "try{iosOmbrast('native-text-field', ";
    const std::string tail = ");}catch(e){}";
    for (size_t i = from; i < view.Transcript().size(); ++i)
    {
        const std::string& text = view.Transcript()[i].text;
        // With position 0, rfind can match at the start alone, which makes it a test for the
        // prefix. What lies between head and tail is the JSON argument of the call.
        if (view.Transcript()[i].kind == "evaluate" && text.rfind(head, 0) == 0)
            messages.push_back(Json::parse(text.substr(head.size(), text.size() - head.size() - tail.size())));
    }
    return messages;
}

// The float comparison allows a few units of rounding, which a channel made by dividing a byte by
// 255 may need.
void ExpectColor(const ioskit::Color& color, float red, float green, float blue, float alpha)
{
    EXPECT_FLOAT_EQ(color.red, red);
    EXPECT_FLOAT_EQ(color.green, green);
    EXPECT_FLOAT_EQ(color.blue, blue);
    EXPECT_FLOAT_EQ(color.alpha, alpha);
}

class PelkWebTextFieldTest : public pelk_test::PortalTestFixture
{
protected:
    // The SDK must be started before a window can be opened. The controller comes from the shared
    // button and may be null, so callers assert on it before use.
    std::shared_ptr<pelk::PelkWebViewController> Open()
    {
        StartSdk();
        pelk::PelkMobile::shared().openPelladromeWindow("chat");
        return pelk::PelkMobile::shared().getButton()->webViewController();
    }
};

TEST(PelkWebTextFieldUnit, ItIsMadeWithoutBorderClearWithTheSendKey)
{
    PelkWebTextField field;
    EXPECT_EQ(field.BorderStyle(), 0);
    ExpectColor(field.BackgroundColor(), 0, 0, 0, 0);
    EXPECT_EQ(field.GetReturnKeyType(), ioskit::ReturnKeyType::Send);
    EXPECT_EQ(field.ClearButtonMode(), 1);
    EXPECT_EQ(field.ContentVerticalAlignment(), 0);
    EXPECT_FALSE(field.supportNativeSendButton());
    // Zero is the state before the page sends a limit, not a licence for any length: TheLengthRule
    // below shows that a letter is refused in it.
    EXPECT_EQ(field.maxLength(), 0);
}

TEST(PelkWebTextFieldUnit, IntegerColoursSplitIntoTheirThreeBytes)
{
    struct Case
    {
        int64_t value;
        int red, green, blue;
    };
    // The red byte is the highest of the three: 0x123456 gives 0x12, 0x34 and 0x56, that is 18, 52
    // and 86 of 255. In -1 every bit is set, so each of the low three bytes is 255.
    const Case cases[] = {{0x000000, 0, 0, 0},
                          {0x123456, 0x12, 0x34, 0x56},
                          {0xFF0080, 255, 0, 128},
                          {0x7F123456, 0x12, 0x34, 0x56},  // bits above 24 are dropped
                          {-1, 255, 255, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The integer carries no alpha; the colour comes out opaque in each case, even for
        // 0x7F123456 with bits above the colour.
        ExpectColor(PelkWebTextField::colorOfInteger(c.value), c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
    }
}

TEST(PelkWebTextFieldUnit, TheUpdateKeysApplyAndAbsentOnesChangeNothing)
{
    PelkWebTextField field;
    field.handleUpdateMessage(Json{{"visible", true},
                                   {"bounds", {{"x", 12}, {"y", 34}, {"w", 200}, {"h", 28}}},
                                   {"value", "hello"},
                                   {"placeholder", "Say something"},
                                   {"max_length", 40},
                                   {"native_send_button", true},
                                   {"style", {{"background_color", 0x102030}, {"font_size", 18}, {"font_color", 0x00FF00}}}});
    EXPECT_FALSE(field.IsHidden());
    EXPECT_EQ(field.Frame(), ioskit::MakeRect(12, 34, 200, 28));
    EXPECT_EQ(field.Text(), "hello");
    EXPECT_EQ(field.Placeholder(), "Say something");
    EXPECT_EQ(field.maxLength(), 40);
    EXPECT_TRUE(field.supportNativeSendButton());
    ExpectColor(field.BackgroundColor(), 0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f);
    ExpectColor(field.TextColor(), 0, 1, 0, 1);
    EXPECT_EQ(field.FontSize(), 18.0);
    // The style named no family, so the default one is used along with the size of 18 it did name.
    EXPECT_EQ(field.FontName(), "Helvetica Neue");

    // A message without the keys leaves all of it.
    field.handleUpdateMessage(Json::object());
    EXPECT_FALSE(field.IsHidden());
    EXPECT_EQ(field.Text(), "hello");
    EXPECT_EQ(field.maxLength(), 40);
    EXPECT_TRUE(field.supportNativeSendButton());
    ExpectColor(field.BackgroundColor(), 0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f);

    // A style without a background makes it clear again; an empty value clears the text.
    field.handleUpdateMessage(Json{{"style", Json::object()}, {"value", ""}, {"native_send_button", false}});
    ExpectColor(field.BackgroundColor(), 0, 0, 0, 0);
    EXPECT_EQ(field.Text(), "");
    EXPECT_FALSE(field.supportNativeSendButton());
    // The size falls from 18 back to 14: a style is applied as a whole, and a key it lacks takes
    // its default. That differs from the top-level keys, where an absent one keeps the earlier
    // value.
    EXPECT_EQ(field.FontSize(), 14.0);
}

TEST(PelkWebTextFieldUnit, ARoundBorderAloneIsBlackOnePointWideWithRadiusFive)
{
    struct Case
    {
        const char* name;
        Json style;
        int64_t borderStyle;
        double width, radius;
        float red;
    };
    // The numbers 3 and 0 are the border styles that "round" and "none" turn into. Width 1, radius
    // 5 and black stand in for keys that a round style leaves out.
    const Case cases[] = {
        {"round alone", Json{{"border_style", "round"}}, 3, 1.0, 5.0, 0.0f},
        {"round with its keys", Json{{"border_style", "round"}, {"border_width", 2.5}, {"border_radius", 8}, {"border_color", 0xFF0000}},
         3, 2.5, 8.0, 1.0f},
        {"none", Json{{"border_style", "none"}}, 0, 0.0, 0.0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new field for each case, so a border set by one row cannot satisfy the next.
        PelkWebTextField field;
        field.handleUpdateMessage(Json{{"style", c.style}});
        EXPECT_EQ(field.BorderStyle(), c.borderStyle);
        EXPECT_EQ(field.BorderWidth(), c.width);
        EXPECT_EQ(field.CornerRadius(), c.radius);
        // The colour is compared for round borders alone; for "none" the width of 0 is what
        // counts.
        if (c.borderStyle == 3)
            ExpectColor(field.BorderColor(), c.red, 0, 0, 1);
    }
    // Another value leaves the border as it was.
    PelkWebTextField field;
    // The border is made round first, since on a new field an ignored style and a reset to 0 would
    // look the same.
    field.handleUpdateMessage(Json{{"style", {{"border_style", "round"}}}});
    field.handleUpdateMessage(Json{{"style", {{"border_style", "dashed"}}}});
    EXPECT_EQ(field.BorderStyle(), 3);
    EXPECT_EQ(field.BorderWidth(), 1.0);
}

TEST(PelkWebTextFieldUnit, TheLengthRule)
{
    struct Case
    {
        const char* name;
        std::optional<int32_t> maxLength;  // none: the page never sent one
        const char* text;
        ioskit::TextRange range;  // bytes
        const char* replacement;
        bool allowed;
    };
    // The length after the edit decides: the text minus the range plus the replacement. Replacing
    // "bc" in "abcde" by "xy" gives 5 - 2 + 2 = 5 and passes; adding "f" gives 6 and does not. A
    // line break passes whatever the length, and so does a deletion, even while the limit is still
    // 0. Four é and an "a" are 5 positions though 9 bytes, whereas "abcd" and an emoji make 6.
    const Case cases[] = {
        {"no limit yet: a letter", std::nullopt, "", {0, 0}, "a", false},
        {"no limit yet: a line break", std::nullopt, "", {0, 0}, "\n", true},
        {"no limit yet: deleting", std::nullopt, "abc", {2, 3}, "", true},
        {"within the limit", 5, "abcd", {4, 4}, "e", true},
        {"beyond the limit", 5, "abcde", {5, 5}, "f", false},
        {"replacing within it", 5, "abcde", {1, 3}, "xy", true},
        {"a line break beyond it", 5, "abcde", {5, 5}, "x\n", true},
        // é is one position in two bytes; the emoji two positions in four.
        {"positions, not bytes", 5, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {8, 8}, "a", true},
        {"a surrogate pair counts two", 5, "abcd", {4, 4}, "\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PelkWebTextField field;
        // Rows without a limit send no update at all, which leaves the field in its initial state
        // instead of setting a 0 explicitly.
        if (c.maxLength)
            field.handleUpdateMessage(Json{{"max_length", *c.maxLength}});
        field.SetText(c.text);
        EXPECT_EQ(field.shouldChangeCharactersInRange(c.range, c.replacement), c.allowed);
    }
}

TEST(PelkWebTextFieldUnit, TheInfoPayloadCountsTextPositions)
{
    PelkWebTextField field;
    field.SetText("\xC3\xA9t\xF0\x9F\x98\x80z");  // é t 😀 z: positions 0, 1, 2 (two), 4
    // In bytes é is 0 to 1, t is 2, the emoji 3 to 6 and z is 7. The range from 3 to 7 therefore
    // becomes position 2 with length 2.
    field.SetSelectedRange(ioskit::TextRange{3, 7});  // the emoji
    field.SetHidden(true);
    // The payload gives visible as the number 0 or 1, not as a JSON boolean, although the page's
    // own updates use a boolean.
    EXPECT_EQ(field.infoPayload(), (Json{{"value", "\xC3\xA9t\xF0\x9F\x98\x80z"}, {"visible", 0},
                                         {"selection_start", 2}, {"selection_length", 2}}));
    field.SetHidden(false);
    // Bytes 0 to 3 cover é and t: three bytes, but a length of 2 positions.
    field.SetSelectedRange(ioskit::TextRange{0, 3});
    EXPECT_EQ(field.infoPayload()["selection_start"], 0);
    EXPECT_EQ(field.infoPayload()["selection_length"], 2);
    EXPECT_EQ(field.infoPayload()["visible"], 1);
}

TEST_F(PelkWebTextFieldTest, VisibleFalseGivesUpTheKeyboardBeforeHiding)
{
    const auto controller = Open();
    ASSERT_NE(controller, nullptr);
    const auto& field = controller->nativeTextField();
    controller->handleNativeTextEntryMessage(Json{{"visible", true}});
    field->BecomeFirstResponder();
    ASSERT_TRUE(ioskit::SystemKeyboard::Main().IsVisible());
    // An update that does not mention visible must not take the keyboard away; the page may set
    // the text while the user is typing.
    controller->handleNativeTextEntryMessage(Json{{"value", "x"}});
    EXPECT_TRUE(field->IsFirstResponder());
    EXPECT_FALSE(field->IsHidden());
    controller->handleNativeTextEntryMessage(Json{{"visible", false}});
    // Hiding alone would not prove enough: a hidden field that kept the focus would leave the
    // keyboard on screen.
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_FALSE(ioskit::SystemKeyboard::Main().IsVisible());
    EXPECT_TRUE(field->IsHidden());
    EXPECT_FALSE(controller->nativeTextFieldVisible());
}

TEST_F(PelkWebTextFieldTest, TheSendButtonRunsFromTheFieldsRightEdgeToTheContentsAndSubmits)
{
    const auto controller = Open();
    ASSERT_NE(controller, nullptr);
    const auto& content = controller->contentView();
    controller->handleNativeTextEntryMessage(Json{{"visible", true},
                                                  {"bounds", {{"x", 10}, {"y", 250}, {"w", 300}, {"h", 26}}},
                                                  {"native_send_button", true},
                                                  {"value", "hi"}});
    const auto& send = controller->nativeSendButton();
    EXPECT_FALSE(send->IsHidden());
    // The button starts at 10 + 300 = 310 and takes the width left in the content view; its top
    // and height are the field's. With a content view 472 wide it is 162 wide.
    EXPECT_EQ(send->Frame(), ioskit::MakeRect(310, 250, content->Frame().size.width - 310, 26));
    const auto view = controller->delegate()->webView();
    // Taken after the setup, so that reports caused by the update itself are not counted.
    const size_t from = view->Transcript().size();
    send->SendActions(ioskit::kControlEventTouchUpInside);
    std::vector<Json> sent = FieldMessages(*view, from);
    ASSERT_FALSE(sent.empty());
    // The press also leaves the field focused, and the start of editing sends a report of its own,
    // so just the last message is compared. The selection start of 2 is the caret behind "hi".
    EXPECT_EQ(sent.back(), (Json{{"value", "hi"}, {"visible", 1}, {"selection_start", 2}, {"selection_length", 0},
                                 {"submit", true}}));
    EXPECT_TRUE(controller->nativeTextField()->IsFirstResponder());

    // A submit of a hidden field sends its content with visible 0, before the update hides nothing further.
    controller->handleNativeTextEntryMessage(Json{{"visible", false}});
    const size_t hidden = view->Transcript().size();
    // The submit comes from the page this time, not from the button. The hidden field still
    // answers with its text, once, and must not bring the send button back.
    controller->handleNativeTextEntryMessage(Json{{"submit", true}});
    sent = FieldMessages(*view, hidden);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"value", "hi"}, {"visible", 0}, {"selection_start", 2}, {"selection_length", 0},
                             {"submit", true}}));
    EXPECT_TRUE(send->IsHidden());
}

TEST_F(PelkWebTextFieldTest, TypingReportsEachChangeStopsAtTheLimitAndReturnSubmits)
{
    const auto controller = Open();
    ASSERT_NE(controller, nullptr);
    const auto& field = controller->nativeTextField();
    // The limit has to arrive before the typing: with none sent the field would refuse every
    // letter.
    controller->handleNativeTextEntryMessage(Json{{"visible", true}, {"max_length", 5}});
    const auto view = controller->delegate()->webView();
    const size_t from = view->Transcript().size();
    field->BecomeFirstResponder();  // editing begins: one report
    // Seven letters are typed against a limit of 5. "f" and "g" are refused, and a refused letter
    // changes nothing, so it sends no report.
    ioskit::SystemKeyboard::Main().Type("abcdefg");
    ioskit::SystemKeyboard::Main().PressReturn();
    RunFor(1.0);
    EXPECT_EQ(field->Text(), "abcde");
    const std::vector<Json> sent = FieldMessages(*view, from);
    std::vector<std::string> values;
    // A submit carries the same payload plus one more key, so it is marked here to tell it from a
    // change report with the same text.
    for (const Json& message : sent)
        values.push_back(message["value"].get<std::string>() + (message.contains("submit") ? " submit" : ""));
    // The empty first entry is the report of editing having begun; then comes one per accepted
    // letter, and the return key adds the submit.
    EXPECT_EQ(values, (std::vector<std::string>{"", "a", "ab", "abc", "abcd", "abcde", "abcde submit"}));
    // A selection moved by the user is reported too.
    const size_t moved = view->Transcript().size();
    field->SetSelectedRange(ioskit::TextRange{1, 3});
    const std::vector<Json> selection = FieldMessages(*view, moved);
    ASSERT_EQ(selection.size(), 1u);
    // The range from 1 to 3 in "abcde" is "bc"; the page gets a start and a length, not a start
    // and an end.
    EXPECT_EQ(selection[0]["selection_start"], 1);
    EXPECT_EQ(selection[0]["selection_length"], 2);
    // A hidden field reports nothing.
    controller->handleNativeTextEntryMessage(Json{{"visible", false}});
    // The index is taken after the hiding, so a message sent by that update would not disturb the
    // check.
    const size_t quiet = view->Transcript().size();
    field->SetSelectedRange(ioskit::TextRange{0, 0});
    EXPECT_TRUE(FieldMessages(*view, quiet).empty());
}

TEST_F(PelkWebTextFieldTest, ANonPanelPageHidesTheFieldAndDisablesTheMenuAndDetachingHidesItToo)
{
    const auto controller = Open();
    ASSERT_NE(controller, nullptr);
    controller->handleNativeTextEntryMessage(Json{{"visible", true}, {"native_send_button", true}});
    controller->updateMenuButtonVisibility(true);
    // The menu has to be enabled at this point, or the check for a disabled one further down would
    // prove nothing.
    ASSERT_TRUE(controller->menuButton()->IsEnabled());
    const auto view = controller->delegate()->webView();
    // A page the delegate fetches itself that is not the panel.
    ioskit::URLRequest request;
    request.url = "http://127.0.0.1:9/elsewhere";  // refused at once
    // The delegate is asked directly, as if a link had been tapped. The answer is not looked at;
    // what matters is what the delegate does to the controller's views before the call returns.
    controller->delegate()->ShouldStartLoadWithRequest(*view, request, ioskit::WebViewNavigationType::LinkClicked);
    EXPECT_TRUE(controller->nativeTextField()->IsHidden());
    EXPECT_TRUE(controller->nativeSendButton()->IsHidden());
    EXPECT_FALSE(controller->menuButton()->IsEnabled());
    // Shown again first, so that the check after detach() does not pass on the hidden state left
    // by the page change.
    controller->handleNativeTextEntryMessage(Json{{"visible", true}});
    view->detach();
    EXPECT_TRUE(controller->nativeTextField()->IsHidden());
    EXPECT_FALSE(controller->nativeTextFieldVisible());
}
}

namespace
{
TEST(PelkWebTextFieldUnit, BadUpdatesLeaveAFieldThatStillAnswers)
{
    PelkWebTextField field;
    // Good values first, so that a key which is kept can be told from one that falls back to a
    // default.
    field.handleUpdateMessage(Json{{"visible", true}, {"value", "kept"}, {"max_length", 9}, {"native_send_button", true},
                                   {"bounds", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}}});
    // Every key of the wrong type: the field keeps what it had (a visible or send-button flag that is no boolean
    // reads as false, a style that is no object changes nothing).
    field.handleUpdateMessage(Json{{"visible", "yes"}, {"bounds", "wide"}, {"style", Json::array({1, 2})},
                                   {"value", 7}, {"placeholder", Json::object()}, {"max_length", "x"},
                                   {"native_send_button", Json::array()}});
    EXPECT_TRUE(field.IsHidden());
    EXPECT_EQ(field.Frame(), ioskit::MakeRect(1, 2, 3, 4));
    EXPECT_EQ(field.Text(), "kept");
    EXPECT_EQ(field.maxLength(), 9);
    EXPECT_FALSE(field.supportNativeSendButton());
    // Style keys of the wrong type take their defaults.
    field.handleUpdateMessage(Json{{"style", {{"border_style", 5}, {"border_width", "wide"}, {"font_family", 3},
                                              {"font_size", "big"}, {"font_color", "red"}, {"background_color", "blue"}}}});
    EXPECT_EQ(field.BorderStyle(), 0);
    // Here a wrong type acts like an absent key inside a style: 3 is no family name and "big" no
    // size, so both defaults return.
    EXPECT_EQ(field.FontName(), "Helvetica Neue");
    EXPECT_EQ(field.FontSize(), 14.0);
    ExpectColor(field.BackgroundColor(), 0, 0, 0, 0);

    struct BoundsCase
    {
        Json bounds;
        ioskit::Rect frame;
    };
    // Sizes below zero become 0 while a negative origin stays. Fractions are cut, so 2.9 gives 2.
    // 1e20 exceeds the 64-bit range and reads as 0, but 5e18 fits and is held at 2147483647.
    // 4294967296 is 2^32: it is held at the limit too and does not wrap round to 0.
    const BoundsCase bounds[] = {
        {Json{{"x", 1000000000}, {"y", -1000000000}, {"w", 1000000000}, {"h", 1000000000}},
         ioskit::MakeRect(1e9, -1e9, 1e9, 1e9)},
        {Json{{"x", 5}, {"y", 6}, {"w", -30}, {"h", -1}}, ioskit::MakeRect(5, 6, 0, 0)},
        // Beyond the 64-bit integers a number counts as absent; within them it is held to 32 bits.
        {Json{{"x", 1e300}, {"y", -1e300}, {"w", 1e20}, {"h", 2.9}}, ioskit::MakeRect(0, 0, 0, 2)},
        {Json{{"x", 5e18}, {"y", -5e18}, {"w", 4294967296LL}, {"h", 7}}, ioskit::MakeRect(2147483647, -2147483648.0, 2147483647, 7)},
        {Json{{"w", 10}}, ioskit::MakeRect(0, 0, 10, 0)},
    };
    for (const BoundsCase& c : bounds)
    {
        SCOPED_TRACE(c.bounds.dump());
        // All rows go to the same field in order. The last one names just a width, and the result
        // has height 0 and not the 7 of the row before: bounds replace the whole frame.
        field.handleUpdateMessage(Json{{"bounds", c.bounds}});
        EXPECT_EQ(field.Frame(), c.frame);
    }
    // Colours outside 24 bits keep their three low bytes; a family the device lacks gives its system font.
    field.handleUpdateMessage(Json{{"style", {{"background_color", 0x1FF00FF}, {"font_color", -16777216},
                                              {"font_family", "No Such Face"}, {"font_size", 22}}}});
    // 0x1FF00FF keeps FF, 00 and FF, which is magenta. -16777216 is -2^24, whose low 24 bits are
    // all zero, so the font turns black.
    ExpectColor(field.BackgroundColor(), 1, 0, 1, 1);
    ExpectColor(field.TextColor(), 0, 0, 0, 1);
    EXPECT_EQ(field.FontName(), ioskit::TextField::SystemFontFamily());
    EXPECT_EQ(field.FontSize(), 22.0);

    // Texts and placeholders of 1 MB, then 10,000 updates.
    const std::string big(1u << 20, 'q');
    field.handleUpdateMessage(Json{{"value", big}, {"placeholder", big}, {"max_length", 2147483647}});
    EXPECT_EQ(field.Text().size(), big.size());
    // The text is plain ASCII, so bytes and positions agree, and the caret sits behind the last of
    // its 1048576 letters.
    EXPECT_EQ(field.infoPayload()["selection_start"], big.size());
    // With the limit at the largest 32-bit number, one more letter must still pass and the length
    // sum must not overflow.
    EXPECT_TRUE(field.shouldChangeCharactersInRange(ioskit::TextRange{0, 0}, "z"));
    for (int i = 0; i < 10000; ++i)
        field.handleUpdateMessage(Json{{"value", std::to_string(i)}, {"visible", i % 2 == 0},
                                       {"bounds", {{"x", i}, {"y", i % 7}, {"w", 100}, {"h", 20}}}});
    // The last update has i = 9999: odd, so the field is hidden, and 9999 % 7 = 3 gives the top
    // edge.
    EXPECT_EQ(field.Text(), "9999");
    EXPECT_TRUE(field.IsHidden());
    EXPECT_EQ(field.Frame(), ioskit::MakeRect(9999, 9999 % 7, 100, 20));
}
}
