// The name entry screens in the player loop: the toolkit screen's input set-up, its filter of refused characters
// and of a 13th, the buttons' visibility at 2 and 3 characters, the submit of an acceptable name only, the taken
// name's popup and the overlay of any other failure with its retry; the GUI variant's stretched field.
#include "tests/menus/AccountFlowFixture.h"

#include "game/menus/ConnectionRetryScreen.h"
#include "game/menus/NameEntryGuiScreen.h"
#include "game/menus/NameEntryScreen.h"
#include "game/sprites/sp2dUITextInput.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Vector4.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::NameEntryScreen;
using game::sp2dUITextInput;
namespace names = game::names;

// Plays a player through the toolkit's name entry screen and its GUI variant: typing sets the text
// and invokes the change handlers, a frame updates the button and the hint, and Submit leaves a
// line in g_sent that the test then answers by request index. Scene comes first in each toolkit
// test, because it fills the input and screen pointers and runs the frame in which the screen
// starts and installs its filter. Sent lines pile up within a test, so indices keep counting. The
// function below is the platform hook that SetUp installs.
int32_t NoKeyboardPlatform()
{
    return 0;
}

// Holds the toolkit screen's parts. The manager is set for every test, while the input and the
// screen stay null until Scene has run.
class NameEntryTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        // The toolkit's input opens no on-screen keyboard here; the typing is the test's.
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        // One hook is changed in a copy of the current set and the whole set written back, so the
        // hooks already in place after the base set-up are kept.
        hooks.getRuntimePlatform = &NoKeyboardPlatform;
        SetApplicationScriptHooks(hooks);
        manager = RecordedManager();
    }

    // The name entry scene from code: the camera object with the screen, the input with its label, cursor and
    // looks, the submit button and the hint; started by the next frame.
    NameEntryScreen* Scene()
    {
        // Woken once its parts are set, as a scene's input is.
        TavixEngine::GameObject* inputObject = ScriptObject(names::NameInputObjectName, nullptr, false);
        input = AddScriptOf<sp2dUITextInput>(inputObject);
        input->textLabel = NewText(font, "", {}, "label");
        input->idleObject = ScriptObject("idle");
        input->activeObject = ScriptObject("active");
        input->cursorObject = ScriptObject("cursor");
        input->fieldWidth = 1.0e6f;
        earlierHandlerCalls = 0;
        // Attached before the screen starts, so that its start has a handler to displace; the
        // counter shows whether it is ever called again.
        input->AddTextChangedHandlers(
            game::sp2dUITextInputHandler::Bind([this](sp2dUITextInput*) { ++earlierHandlerCalls; }));
        inputObject->SetActive(true);
        TavixEngine::GameObject* camera = ScriptObject(names::UiCameraName);
        screen = AddScriptOf<NameEntryScreen>(camera);
        // The camera object is already active, so the screen's fields must all be filled before
        // the RunFrame below, in which it starts and uses them.
        screen->nameInput = inputObject;
        screen->submitButton = ScriptObject("Submit");
        screen->shortNameHint = ScriptObject("Hint");
        RunFrame();
        return screen;
    }
    // What typing leaves: the text set as the input takes it, then the change handlers told.
    std::string Type(const std::u16string& text)
    {
        input->SetText(ravlex::StringNewUtf16(text));
        // The filter runs inside this call and may rewrite the text, which is why the result is
        // read back from the input and not taken from the argument.
        input->TextChangedHandlers->Invoke(input);
        return ravlex::StringToUtf8(input->GetText());
    }

    game::OnlineManager* manager = nullptr;
    sp2dUITextInput* input = nullptr;
    NameEntryScreen* screen = nullptr;
    int earlierHandlerCalls = 0;
};

TEST_F(NameEntryTest, StartLimitsFocusesAndMakesTheFilterTheOneHandler)
{
    Scene();
    EXPECT_EQ(input->maxLength, 12);
    EXPECT_TRUE(input->GetSelected()) << "the named input has the focus";
    // Type invokes every handler the input has. A count of 0 afterwards proves that the screen
    // replaced the earlier handler and did not add its own beside it.
    Type(u"abc");
    EXPECT_EQ(earlierHandlerCalls, 0) << "the handler held before is gone";
}

// One typed text and what the input must hold once the handlers have run.
struct FilterCase {
    const char* name;
    std::u16string typed;
    const char* kept;
};

TEST_F(NameEntryTest, TheFilterRemovesEveryRefusedCharacterAndAThirteenth)
{
    Scene();
    // The refused characters go and the rest closes up in order: " a*b?c_ " loses two spaces, the
    // star and the question mark and leaves "abc_". The lone surrogate is added as a char16_t
    // because a literal cannot spell it. The two adjacent literals form one text of 13 characters,
    // of which "l" is the twelfth.
    const FilterCase cases[] = {
        {"a refused character typed last", u"ab!", "ab"},
        {"a refused character pasted inside", u"a-bc", "abc"},
        {"refused characters everywhere", u" a*b?c_ ", "abc_"},
        {"an unpaired surrogate", std::u16string(u"ab") + char16_t(0xD800) + u"c", "abc"},
        {"a thirteenth character", u"abcdefghijkl" u"m", "abcdefghijkl"},
        {"accepted characters", u"Ada_07", "Ada_07"},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        input->SetText(ravlex::StringEmpty());
        EXPECT_EQ(Type(c.typed), c.kept);
    }
}

TEST_F(NameEntryTest, ALongPasteKeepsTwelveAndARefusedCharacterAtEveryPlaceGoes)
{
    Scene();
    // 2 << 20 is 2097152, twice the longest paste below, so the input's own limit cuts nothing and
    // the twelve that remain are the filter's work.
    input->maxLength = 2 << 20;  // the paste arrives whole, as a field without a limit would hand it over
    std::u16string paste;
    for (int i = 0; i < 4096; ++i)
        paste += (i % 2 == 0) ? u'!' : static_cast<char16_t>(u'a' + i % 26);
    // Odd places hold the letters: i = 1 gives "b", 3 gives "d", and the twelfth, i = 23, gives
    // "x". The kept name is therefore "bdfhjlnprtvx", with a refused character before each letter.
    std::string expected;
    for (int i = 1; expected.size() < 12; i += 2)
        expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(Type(paste), expected);
    input->SetText(ravlex::StringEmpty());
    // 1048576 accepted characters: nothing is refused here, so only the length rule can shorten
    // the text.
    EXPECT_EQ(Type(std::u16string(1 << 20, u'x')), std::string(12, 'x'));
}

TEST_F(NameEntryTest, TwoCharactersShowTheHintAndThreeTheSubmitButton)
{
    Scene();
    // The change lies between 2 and 3 characters, with the empty and the full name as the ends. In
    // each row exactly one of the two objects is on.
    const struct {
        std::u16string text;
        bool submit;
        bool hint;
    } cases[] = {{u"", false, true}, {u"ab", false, true}, {u"abc", true, false}, {u"abcdefghijkl", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(ravlex::StringToUtf8(ravlex::StringNewUtf16(c.text)));
        Type(c.text);
        // The screen sets the visibility during a frame and not on typing, so one has to pass
        // before the flags are read.
        RunFrame();
        EXPECT_EQ(screen->submitButton->get_activeSelf(), c.submit);
        EXPECT_EQ(screen->shortNameHint->get_activeSelf(), c.hint);
    }
}

TEST_F(NameEntryTest, SubmitSendsAnAcceptableTypedNameOnly)
{
    Scene();
    Type(u"ab");
    screen->Submit();
    EXPECT_TRUE(g_sent.empty()) << "too short";
    // Writes the field directly and invokes no handler, so the refused character is still there at
    // Submit. With four characters the name is long enough, which leaves the character as the only
    // ground for refusal.
    input->text = ravlex::StringNew("ab!d");  // set past the filter
    screen->Submit();
    EXPECT_TRUE(g_sent.empty()) << "a refused character";
    Type(u"Ada");
    screen->Submit();
    // The whole list is compared, so this also shows that the two refused attempts sent nothing
    // later.
    EXPECT_EQ(g_sent, (std::vector<std::string>{SignInLine("Ada")}));
}

TEST_F(NameEntryTest, ATakenNameShowsThePopupAndKeepsTheNameASuccessStoresAndLoadsTheMenu)
{
    Scene();
    Type(u"Ada");
    screen->Submit();
    // Answers the first request, index 0; the second submit below becomes index 1.
    ReplyError(0, names::NameTakenError);
    // An ASSERT, because the lines after it read through the popup.
    ASSERT_TRUE(TavixEngine::Alive(manager->popup));
    EXPECT_TRUE(static_cast<TavixEngine::GameObject*>(manager->popup->GetGameObject())->get_activeSelf());
    EXPECT_EQ(TextOf(manager->popup->titleText), names::NameTakenTitle);
    EXPECT_EQ(TextOf(manager->popup->messageText), names::NameTakenText);
    EXPECT_EQ(ravlex::StringToUtf8(input->GetText()), "Ada");
    EXPECT_TRUE(g_loads.empty());
    EXPECT_EQ(PrefText(names::kPrefAccountId), "<none>");

    Type(u"Adam");
    screen->Submit();
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1], SignInLine("Adam"));
    // The reply's three values are each stored under a key of their own: the account id "s-12",
    // the name "Adam" and the premium balance 250.
    ReplyAccount(1, "s-12", "Adam", 250);
    EXPECT_EQ(PrefText(names::kPrefAccountId), "s-12");
    EXPECT_EQ(PrefText(names::PlayerNameKey), "Adam");
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 250);
    // The list holds a single load, so the taken name before it opened no scene.
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::MenuSceneName}));
}

TEST_F(NameEntryTest, AnyOtherFailureOpensTheOverlayWhoseRetrySubmitsAgain)
{
    const struct {
        const char* name;
        int32_t code;
        const char* text;
    } cases[] = {
        {"another error", 1, "{\"error\":true,\"data\":{\"messages\":[\"busy\"]}}"},
        {"garbage", 1, "garbage"},
        {"transport failure", 2, "{\"error\":true,\"data\":\"Cannot connect to destination host\"}"},
        {"held to the time limit", 2, "{\"error\":true,\"data\":null}"},
    };
    Scene();
    Type(u"Ada");
    // Each case uses two requests. In the first, the submit is request 0 and gets the failure, the
    // retry sends request 1, and that one is answered at the end of the pass, leaving index at 2.
    // g_sent is not cleared, so after the retry its size is index + 1.
    int32_t index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared in each pass, since the check below expects the overlay's additive load and
        // nothing else.
        g_loads.clear();
        screen->Submit();
        Reply(index++, c.code, c.text);
        EXPECT_EQ(g_loads, (std::vector<std::string>{std::string(names::ConnectionErrorSceneName) + " (additive)"}));
        const RetryOutcome retried = RetryOverOverlay(names::NameEntrySceneName, names::OtherSceneLog);
        EXPECT_TRUE(retried.overlayGone);
        EXPECT_TRUE(retried.logged);
        ASSERT_EQ(g_sent.size(), static_cast<size_t>(index + 1));
        EXPECT_EQ(g_sent.back(), SignInLine("Ada"));
        // Answers the retry with the taken name, which opens the popup and not the overlay, so the
        // next case starts with no request open and no overlay in the way.
        Reply(index++, 1, "{\"error\":true,\"data\":{\"messages\":[\"" + std::string(names::NameTakenError) + "\"]}}");
    }
    EXPECT_EQ(PrefText(names::kPrefAccountId), "<none>");
}

// Separate from NameEntryTest, because the GUI screen keeps its text in nameText and needs neither
// the toolkit's input nor the platform hook.
class NameEntryGuiTest : public AccountFlowTest
{
};

TEST_F(NameEntryGuiTest, TheFieldIsStretchedFromTheLayoutAndTheRetrySubmitsThroughThisScreen)
{
    RecordedManager();
    TavixEngine::GameObject* camera = ScriptObject(names::UiCameraName);
    auto* screen = AddScriptOf<game::NameEntryGuiScreen>(camera);
    screen->submitButton = ScriptObject("Submit");
    screen->shortNameHint = ScriptObject("Hint");
    RunFrame();
    EXPECT_TRUE(screen->shortNameHint->get_activeSelf());
    EXPECT_FALSE(screen->submitButton->get_activeSelf());

    // The name is set straight on the screen; the next frame then swaps the hint for the button,
    // as three characters are enough.
    screen->nameText = ravlex::StringNew("Ada");
    RunFrame();
    EXPECT_TRUE(screen->submitButton->get_activeSelf());
    EXPECT_FALSE(screen->shortNameHint->get_activeSelf());

    // The field's corners in pixels on a 960 x 640 screen: x by 960 / 480, y by 640 / 320.
    const TavixEngine::Matrix4x4 layout = game::NameEntryGuiScreen::LayoutMatrix(960, 640);
    const TavixEngine::Rect field = game::NameEntryGuiScreen::FieldRect();
    // The fourth component 1 makes this a point, so a translation in the matrix would show in the
    // result as well as the scale.
    const auto corner = [&](float x, float y) {
        return TavixEngine::Matrix4x4::MultiplyVector4(layout, {x, y, 0, 1});
    };
    // At 960 x 640 both factors are 2. The field's corner (50, 80) lands on (100, 160), and the
    // opposite corner (250, 100) on (500, 200), so in layout units the field is 200 wide and 20
    // high.
    const TavixEngine::Vector4 topLeft = corner(field.GetX(), field.GetY());
    const TavixEngine::Vector4 bottomRight = corner(field.GetX() + field.GetWidth(), field.GetY() + field.GetHeight());
    EXPECT_FLOAT_EQ(topLeft.x, 100);
    EXPECT_FLOAT_EQ(topLeft.y, 160);
    EXPECT_FLOAT_EQ(bottomRight.x, 500);
    EXPECT_FLOAT_EQ(bottomRight.y, 200);
    const TavixEngine::Vector4 small = TavixEngine::Matrix4x4::MultiplyVector4(
        game::NameEntryGuiScreen::LayoutMatrix(480, 320), {field.GetX(), field.GetY(), 0, 1});
    EXPECT_FLOAT_EQ(small.x, 50) << "the layout's own screen is not scaled";
    EXPECT_FLOAT_EQ(small.y, 80);

    screen->Submit();
    ASSERT_EQ(g_sent.size(), 1u);
    Reply(0, 1, "garbage");
    EXPECT_TRUE(RetryOverOverlay(names::NameEntrySceneName, names::OtherSceneLog).logged);
    // Two equal lines: the submit and the retry, which reads the name still held by this screen.
    EXPECT_EQ(g_sent, (std::vector<std::string>{SignInLine("Ada"), SignInLine("Ada")}));
}

} // namespace
