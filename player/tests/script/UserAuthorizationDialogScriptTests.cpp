// The user-authorization dialog through the real GUI dispatcher: its hidden game object while a request is
// pending, the refusal on small screens, the centred window, the skin it builds for every event, the texts of the
// modes, the three answers, and an unknown mode that leaves the window's layout balanced.
#include "player/tests/script/GUIControlRecorder.h"
#include "player/tests/script/UserAuthorizationTestSupport.h"
#include "player/tests/script/GUIDispatcherScriptFixture.h"

#include "core/GUIStyle.h"
#include "core/UserAuthorization.h"
#include "object/GameObject.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/script/GUI.h"
#include "scripting/script/GUIContent.h"
#include "scripting/script/GUILayoutUtility.h"
#include "scripting/script/GUISkin.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/UserAuthorizationDialog.h"
#include "tests/support/LogCapture.h"
#include "text_gui/text/UTF16String.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_dialog_test {

using gui_recorder::Control;
using gui_recorder::gButtons;
using gui_recorder::gLabels;

// A script with GUI of its own, which must stay silent while the dialog shows.
inline int gPanelCalls = 0;
struct Panel : TavixEngine::MonoBehaviour {
    void OnGUI() { ++gPanelCalls; }
};

} // namespace gui_dialog_test

RAVLEX_DECLARE_CLASS(gui_dialog_test::Panel)
RAVLEX_DEFINE_CLASS(gui_dialog_test::Panel, "Assembly-CSharp.dll", "Game", "GUIDialogPanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHOD(OnGUI);
}

namespace {
using gui_dialog_test::gButtons;
using gui_dialog_test::gLabels;
using TavixEngine::UserAuthorizationDialog;

class UserAuthorizationDialogTest : public GUIDispatcherScriptTest
{
protected:
    void SetUp() override
    {
        GUIDispatcherScriptTest::SetUp();
        gui_recorder::InstallGUIControlRecorder();
        gui_dialog_test::gPanelCalls = 0;
        StartWithoutUserAuthorization();
        ::GameObject* panel = MakeGameObject("Panel");
        AddScript(panel, ravlex::ClassOf<gui_dialog_test::Panel>());
    }

    void TearDown() override
    {
        EndUserAuthorizationRequests();
        GUIDispatcherScriptTest::TearDown();
    }

    static void Draw()
    {
        gButtons.clear();
        gLabels.clear();
        Repaint();
    }

    static ::GameObject* DialogObject() { return UserAuthorizationDialogObject(); }
    static UserAuthorizationDialog* Dialog()
    {
        ::GameObject* gameObject = DialogObject();
        if (gameObject == nullptr)
            return nullptr;
        auto* behaviour = dynamic_cast<MonoBehaviour*>(gameObject->FindComponentOfExactClass(ClassIDs::MonoBehaviour));
        return behaviour != nullptr ? static_cast<UserAuthorizationDialog*>(behaviour->GetInstance()) : nullptr;
    }
    static const gui_dialog_test::Control* Button(const char16_t* text) { return gui_recorder::DrawnButton(text); }
};

TEST_F(UserAuthorizationDialogTest, TheWindowIsCentredRoundingTowardTheTopLeft)
{
    struct Size
    {
        int32_t width, height;
    };
    const Size sizes[] = {{1024, 768}, {385, 155}, {1001, 503}, {640, 1136}};
    for (const Size& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        gui_dispatcher_test::gScreenWidth = size.width;
        gui_dispatcher_test::gScreenHeight = size.height;
        GetUserAuthorizationState().requestedMode = 1;
        Draw();
        UserAuthorizationDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->dialogRect.m_XMin, static_cast<float>(size.width / 2 - 192));
        EXPECT_EQ(dialog->dialogRect.m_YMin, static_cast<float>(size.height / 2 - 77));
        EXPECT_EQ(dialog->dialogRect.m_Width, 385.0f);
        EXPECT_EQ(dialog->dialogRect.m_Height, 155.0f);
        // Not refused: the request is still pending.
        EXPECT_EQ(GetUserAuthorizationState().requestedMode, 1);
        GetUserAuthorizationState().requestedMode = 0;
        Draw();
        EXPECT_EQ(DialogObject(), nullptr);
    }
}

TEST_F(UserAuthorizationDialogTest, AScreenAtOrBelowTheSmallestSizeRefusesAtStart)
{
    struct Size
    {
        int32_t width, height;
    };
    const Size sizes[] = {{384, 768}, {1024, 154}, {100, 100}};
    for (const Size& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        gui_dispatcher_test::gScreenWidth = size.width;
        gui_dispatcher_test::gScreenHeight = size.height;
        UserAuthorizationState& state = GetUserAuthorizationState();
        state.grantedMask = 0;
        state.requestedMode = 2;
        LogCapture capture;
        Draw();
        EXPECT_EQ(capture.Count("The screen is too small to show the access request; the request is refused."), 1);
        EXPECT_EQ(state.requestedMode, 0);
        EXPECT_EQ(state.grantedMask, 0);
        // The next GUI query finds nothing pending and takes the object away.
        Draw();
        EXPECT_EQ(DialogObject(), nullptr);
    }
}

TEST_F(UserAuthorizationDialogTest, EachModeShowsItsTextInTheDialogsOwnSkin)
{
    for (int32_t mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        GetUserAuthorizationState().requestedMode = mode;
        Draw();
        TavixEngine::GUISkin* before = TavixEngine::GUI::Get().currentSkin;
        Draw();
        // Drawn: the notice picture's label (no text) and the mode's text.
        std::vector<std::u16string> texts;
        std::vector<const gui_dialog_test::Control*> drawnLabels;
        for (const gui_dialog_test::Control& label : gLabels)
            if (label.eventType == kGUIEventDraw)
            {
                texts.push_back(label.text);
                drawnLabels.push_back(&label);
            }
        EXPECT_EQ(texts, (std::vector<std::u16string>{u"", UserAuthorizationDialog::RequestText(mode)}));
        ASSERT_EQ(drawnLabels.size(), 2u);
        std::vector<std::u16string> buttons;
        for (const gui_dialog_test::Control& button : gButtons)
            if (button.eventType == kGUIEventDraw)
                buttons.push_back(button.text);
        EXPECT_EQ(buttons, (std::vector<std::u16string>{u"Deny", u"Always allow", u"Allow"}));
        // The skin of the window is the dialog's, set for the event and gone again after it.
        for (const gui_dialog_test::Control& button : gButtons)
        {
            EXPECT_NE(button.skin, nullptr);
            EXPECT_NE(button.skin, before);
            EXPECT_EQ(button.style->m_Padding.m_Left, 8);
            EXPECT_EQ(button.style->m_Padding.m_Right, 8);
            EXPECT_EQ(button.style->m_Padding.m_Top, 4);
            EXPECT_EQ(button.style->m_Padding.m_Bottom, 4);
            EXPECT_EQ(button.style->m_Border.m_Top, 6);
        }
        EXPECT_EQ(drawnLabels[1]->style->m_Padding.m_Left, 6);
        EXPECT_EQ(drawnLabels[1]->style->m_Margin.m_Bottom, 4);
        EXPECT_EQ(TavixEngine::GUI::Get().currentSkin, before);
        GetUserAuthorizationState().requestedMode = 0;
        Draw();
    }

    // Every event builds a skin of its own.
    GetUserAuthorizationState().requestedMode = 1;
    Draw();
    Draw();
    const TavixEngine::GUISkin* first = gButtons.at(0).skin;
    Draw();
    EXPECT_NE(gButtons.at(0).skin, first);
}

TEST_F(UserAuthorizationDialogTest, TheThreeButtonsAnswerTheRequest)
{
    struct Case
    {
        const char16_t* button;
        int32_t expectGranted;
    };
    // Mode 3 asks for both kinds: the two granting buttons grant both bits alike.
    const Case cases[] = {{u"Deny", 0}, {u"Always allow", 3}, {u"Allow", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.button, c.button + std::char_traits<char16_t>::length(c.button)));
        UserAuthorizationState& state = GetUserAuthorizationState();
        state.grantedMask = 0;
        state.requestedMode = 3;
        Draw();
        Draw();
        UserAuthorizationDialog* dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        const gui_dialog_test::Control* button = Button(c.button);
        ASSERT_NE(button, nullptr);
        // The button's rectangle is inside the window; the window's corner places it on the screen.
        const float x = dialog->dialogRect.m_XMin + button->rect.m_XMin + button->rect.m_Width / 2;
        const float y = dialog->dialogRect.m_YMin + button->rect.m_YMin + button->rect.m_Height / 2;
        Input(kGUIEventPointerDown, x, y);
        Input(kGUIEventPointerUp, x, y);
        EXPECT_EQ(state.requestedMode, 0);
        EXPECT_EQ(state.grantedMask, c.expectGranted);
        Draw();
        EXPECT_EQ(DialogObject(), nullptr);
    }
}

TEST_F(UserAuthorizationDialogTest, TheDialogObjectExistsOnlyWhileARequestIsPendingAndSilencesOtherGUI)
{
    Draw();
    EXPECT_EQ(gui_dialog_test::gPanelCalls, 2);  // the layout pass and the drawing
    EXPECT_EQ(DialogObject(), nullptr);

    GetUserAuthorizationState().requestedMode = 1;
    gui_dialog_test::gPanelCalls = 0;
    Draw();
    Draw();
    EXPECT_EQ(gui_dialog_test::gPanelCalls, 0);
    ::GameObject* gameObject = DialogObject();
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "UserAuthorizationDialog");
    EXPECT_EQ(gameObject->GetHideFlags(), 1);
    EXPECT_NE(gameObject->FindComponentOfExactClass(ClassIDs::Transform), nullptr);
    ASSERT_NE(Dialog(), nullptr);
    // The same object serves every pass while the request waits.
    const InstanceID id = GetUserAuthorizationState().dialogObject;
    Draw();
    EXPECT_EQ(GetUserAuthorizationState().dialogObject, id);

    ReplyToUserAuthorization(false, false);
    Draw();
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    EXPECT_EQ(GetUserAuthorizationState().dialogObject, 0);
    EXPECT_EQ(gui_dialog_test::gPanelCalls, 2);
}

TEST_F(UserAuthorizationDialogTest, AnUnknownModeDrawsTheNoticeOnlyAndKeepsTheLayoutBalanced)
{
    // The window's layout after a pass of a known mode, whose function closes every group it opens.
    GetUserAuthorizationState().requestedMode = 1;
    Draw();
    const TavixEngine::AutoLayoutState* window = TavixEngine::GUILayoutUtility::StoredState(0, true);
    ASSERT_NE(window, nullptr);
    const int32_t balancedDepth = window->groupStack->Count();
    GetUserAuthorizationState().requestedMode = 0;
    Draw();

    GetUserAuthorizationState().requestedMode = 99;
    LogCapture capture;
    for (int i = 0; i < 3; ++i)
        Draw();
    Input(kGUIEventPointerDown, 500, 380);
    Input(kGUIEventPointerUp, 500, 380);
    EXPECT_TRUE(gButtons.empty());
    // The notice picture's label only, no request text.
    for (const gui_dialog_test::Control& label : gLabels)
        EXPECT_EQ(label.text, u"");
    EXPECT_EQ(GetUserAuthorizationState().requestedMode, 99);
    // The row and the column the notice opened were closed again: the window's group stack is as deep as after a
    // balanced pass.
    window = TavixEngine::GUILayoutUtility::StoredState(0, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->groupStack->Count(), balancedDepth);
    // No layout error: the groups the window opened were closed before it returned. (The dialog's skin has no
    // font, and this test has no built-in one to fall back to, which is all else the log may say.)
    for (const std::string& text : capture.Texts())
        if (text.find("Couldn't load default font or font material!") == std::string::npos)
            ADD_FAILURE() << text;
}

} // namespace
