// The confirm dialog on code-built objects in the player loop: which buttons each show switches on, the close mode,
// the stored callbacks and their order against the close, and the buttons' cameras.
#include "tests/services/ConfirmDialogFixture.h"

#include "game/services/ConfirmDialog.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::ConfirmDialog;
using Callback = ConfirmDialog::DialogCallback;

// What the callbacks saw: their name and whether the dialog's object was active then.
std::vector<std::string> g_answers;

// Both values are captured by copy, so the name must outlive the callback, as the string literals
// passed here do. Alive is tested first, so a dialog already destroyed is recorded as "inactive"
// without its state being read.
Callback* Recording(const char* name, TavixEngine::GameObject* dialog)
{
    return Callback::Bind([name, dialog] {
        g_answers.push_back(std::string(name) + (TavixEngine::Alive(dialog) && dialog->get_activeSelf()
                                                     ? " active"
                                                     : " inactive"));
    });
}

class ConfirmDialogTest : public ConfirmDialogScene
{
protected:
    void SetUp() override
    {
        ConfirmDialogScene::SetUp();
        // The list is a global shared by the tests of this file, so answers left by an earlier
        // test are dropped before each one.
        g_answers.clear();
    }

    // Joins the names in a fixed order, with a blank after the first two: one OK button gives "ok
    // " with its trailing blank, the two-button form gives "confirm cancel". It reads each
    // button's own switch, so the result stays the same when the dialog's object is hidden.
    static std::string Shown(ConfirmDialog* d)
    {
        return std::string(d->okButton->get_activeSelf() ? "ok " : "") +
               (d->confirmButton->get_activeSelf() ? "confirm " : "") +
               (d->cancelButton->get_activeSelf() ? "cancel" : "");
    }
    // Being static, it can be called from lambdas that capture nothing, which the table of shows
    // further down needs for its plain function pointers.
    static ravlex::String* T(const char* text) { return ravlex::StringNew(text); }
};

TEST_F(ConfirmDialogTest, EachShowSwitchesOnItsOwnButtonsAndWritesBothTexts)
{
    ConfirmDialog* dialog = NewDialog();
    dialog->ShowTwoButtons(T("ab"), T("ba"), nullptr, nullptr);
    EXPECT_EQ(Shown(dialog), "confirm cancel");
    EXPECT_EQ(TextOf(dialog->titleText), "ab");
    EXPECT_EQ(TextOf(dialog->messageText), "ba");
    // The same dialog is used again on purpose: confirm and cancel are still on from the show
    // before, so this one must switch them off as well as switch OK on.
    dialog->ShowMessage(T("a"), T("b"));
    EXPECT_EQ(Shown(dialog), "ok ");
    EXPECT_EQ(TextOf(dialog->titleText), "a");
    EXPECT_EQ(TextOf(dialog->messageText), "b");
}

// One answer: `show` prepares the dialog, `press` is the button's method called on it, and the
// rest is what must be seen afterwards. `show` is a plain function pointer, so its lambdas cannot
// capture and get the dialog and its object as arguments.
struct AnswerCase {
    const char* name;
    void (*show)(ConfirmDialog*, TavixEngine::GameObject*);
    void (ConfirmDialog::*press)();
    std::vector<std::string> answers;
    bool objectActiveAfter;
};

// The order of the rows matters: the retry is also taken by its index, 6, in a later test, so a
// row added before it shifts that index.
const AnswerCase kAnswers[] = {
    {"a plain message after destroy-on-close hides again",
     [](ConfirmDialog* d, TavixEngine::GameObject*) {
         // The mode is set before the show, and the object is still expected to end hidden: a
         // plain message puts the close mode back to hiding.
         d->SetDestroyOnClose(true);
         d->ShowMessage(ravlex::StringNew("a"), ravlex::StringNew("b"));
     },
     &ConfirmDialog::OnOk, {}, false},
    {"OK calls the message's handler once, the dialog already hidden",
     [](ConfirmDialog* d, TavixEngine::GameObject* o) {
         d->ShowMessageWithCallback(ravlex::StringNew("a"), ravlex::StringNew("b"), Recording("ok", o));
     },
     &ConfirmDialog::OnOk, {"ok inactive"}, false},
    {"a later plain message keeps the stored OK handler",
     [](ConfirmDialog* d, TavixEngine::GameObject* o) {
         d->ShowMessageWithCallback(ravlex::StringNew("a"), ravlex::StringNew("b"), Recording("ok", o));
         // This show passes no handler, yet "ok inactive" is expected once: it leaves the handler
         // stored by the call before in place.
         d->ShowMessage(ravlex::StringNew("b"), ravlex::StringNew("a"));
     },
     &ConfirmDialog::OnOk, {"ok inactive"}, false},
    {"cancel calls the cancel handler only",
     [](ConfirmDialog* d, TavixEngine::GameObject* o) {
         d->ShowTwoButtons(ravlex::StringNew("a"), ravlex::StringNew("b"), Recording("confirm", o),
                           Recording("cancel", o));
     },
     &ConfirmDialog::OnCancel, {"cancel inactive"}, false},
    {"confirm calls the confirm handler only",
     [](ConfirmDialog* d, TavixEngine::GameObject* o) {
         d->ShowTwoButtons(ravlex::StringNew("a"), ravlex::StringNew("b"), Recording("confirm", o),
                           Recording("cancel", o));
     },
     &ConfirmDialog::OnConfirm, {"confirm inactive"}, false},
    {"two combined handlers run in combine order",
     [](ConfirmDialog* d, TavixEngine::GameObject* o) {
         // "second" is combined before "first", so the expected list can only come from the
         // combine order, not from the names. DelegateCombine returns a general delegate, hence
         // the cast.
         auto* both = static_cast<Callback*>(ravlex::DelegateCombine(Recording("second", o), Recording("first", o)));
         d->ShowMessageWithCallback(ravlex::StringNew("a"), ravlex::StringNew("b"), both);
     },
     &ConfirmDialog::OnOk, {"second inactive", "first inactive"}, false},
    {"a retry shows the dialog again from its callback",
     [](ConfirmDialog* d, TavixEngine::GameObject*) {
         // The callback runs after the close has hidden the object, so switching it on here lasts
         // and the row expects an active object. Were the close to come after the callback, the
         // dialog would end hidden.
         d->ShowTwoButtons(ravlex::StringNew("a"), ravlex::StringNew("b"), Callback::Bind([d] {
                               d->ShowTwoButtons(ravlex::StringNew("ba"), ravlex::StringNew("ab"), nullptr,
                                                 nullptr);
                               static_cast<TavixEngine::GameObject*>(d->GetGameObject())->SetActive(true);
                           }),
                           nullptr);
     },
     &ConfirmDialog::OnConfirm, {}, true},
};

TEST_F(ConfirmDialogTest, AnswersCloseFirstThenCallTheStoredHandler)
{
    for (const AnswerCase& c : kAnswers)
    {
        SCOPED_TRACE(c.name);
        g_answers.clear();
        // Handlers stay stored in a dialog, so each row gets a new one. NewDialog also sets
        // `object`, which the next line passes on, so it has to run first.
        ConfirmDialog* dialog = NewDialog();
        c.show(dialog, object);
        (dialog->*c.press)();
        EXPECT_EQ(g_answers, c.answers);
        ASSERT_TRUE(TavixEngine::Alive(object)) << "hidden, not destroyed";
        // An object waiting for its destruction is still alive and active until the frame ends, so
        // it is the inactive state that tells hiding from destroying here.
        EXPECT_EQ(object->get_activeSelf(), c.objectActiveAfter);
        TavixEngine::Object::DestroyImmediate(object, false);
    }
}

// The click's sound object, which the sound player names after the clip.
bool ClickPlaying()
{
    // The sound's object is looked up by its name, the prefix followed by the clip's name; when
    // there is none the answer is false.
    const std::string name = std::string(game::names::SoundObjectPrefix) + game::names::ClickSoundName;
    return TavixEngine::Alive(TavixEngine::GameObject::Find(ravlex::StringNew(name.c_str())));
}

TEST_F(ConfirmDialogTest, TheClickPlaysAfterTheCallback)
{
    ::AudioClip* click = NewClip(game::names::ClickSoundName, 4096);
    Store(std::string(game::names::SoundPathPrefix) + game::names::ClickSoundName,
          Wrap<TavixEngine::AudioClip>(click));
    ConfirmDialog* dialog = NewDialog();
    static bool s_clickInCallback = true;
    // A static is initialised once per process, so it is set again for a repeated run. Starting
    // from true makes the test fail if the callback is never called.
    s_clickInCallback = true;
    dialog->ShowTwoButtons(T("a"), T("b"), nullptr, Callback::Bind([] { s_clickInCallback = ClickPlaying(); }));
    EXPECT_FALSE(ClickPlaying());
    dialog->OnCancel();
    EXPECT_FALSE(s_clickInCallback) << "the click comes after the callback";
    EXPECT_TRUE(ClickPlaying());
}

TEST_F(ConfirmDialogTest, TheRetryLeavesTheNewTextsAndButtons)
{
    ConfirmDialog* dialog = NewDialog();
    // Row 6 is the retry, whose confirm handler shows the dialog again with "ba" and "ab".
    kAnswers[6].show(dialog, object);
    dialog->OnConfirm();
    EXPECT_EQ(TextOf(dialog->titleText), "ba");
    EXPECT_EQ(TextOf(dialog->messageText), "ab");
    EXPECT_EQ(Shown(dialog), "confirm cancel");
}

TEST_F(ConfirmDialogTest, DestroyOnCloseRunsTheCallbackInThePressFrameAndTheObjectIsGoneTheNext)
{
    ConfirmDialog* dialog = NewDialog();
    dialog->ShowMessageWithCallback(T("a"), T("b"), Recording("ok", object));
    // Set after the show, because a show can put the mode back to hiding, as the first row of
    // kAnswers has it.
    dialog->SetDestroyOnClose(true);
    dialog->OnOk();
    EXPECT_EQ(g_answers, (std::vector<std::string>{"ok active"})) << "destroyed at the frame's end, not hidden";
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(object));
}

TEST_F(ConfirmDialogTest, EveryActiveButtonGetsTheSceneLoadersActiveCamera)
{
    NewToolkitCamera("ui");
    ConfirmDialog* dialog = NewDialog();
    auto* ok = AddScriptOf<game::sp2dButton>(dialog->okButton);
    // This button sits on a child of the confirm button, so the binding has to search below the
    // dialog's buttons and not just on them.
    auto* nested = AddScriptOf<game::sp2dButton>(ScriptObject("nested", dialog->confirmButton));
    TavixEngine::Camera* expected = game::SceneLoader::FindActiveCamera();
    ASSERT_TRUE(TavixEngine::Alive(expected));
    // Both cameras are cleared so that a match below can only come from BindButtonCameras.
    ok->viewCamera = nullptr;
    nested->viewCamera = nullptr;
    dialog->BindButtonCameras();
    EXPECT_EQ(ok->viewCamera, expected);
    EXPECT_EQ(nested->viewCamera, expected);
}

// Each show stands the dialog in the middle of what the active camera shows, keeping its depth: a toolkit camera
// adds the middle of its extents to its place, another orthographic camera shows its place in the middle, and under
// a perspective camera the dialog stays where it stood.
struct CentreCase {
    const char* name;
    bool toolkit;
    bool orthographic;
    TavixEngine::Vector3 camera;
    TavixEngine::Rect extents;  // the toolkit's: left, top, width, height (negative: y up)
    float x, y;
};

// For a toolkit camera the middle is its place plus left + width / 2 and top + height / 2. The
// second row gives x = 10 - 88 + 568 = 490 and y = 20 + 640 - 320 = 340. The perspective row
// expects 7 and -3, the place the test gives the dialog before each show.
const CentreCase kCentres[] = {
    {"a 480 x 320 design at the origin", true, true, {0, 0, -50}, {0, 320, 480, -320}, 240, 160},
    {"a wide screen's extents from a moved camera", true, true, {10, 20, -100}, {-88, 640, 1136, -640}, 490, 340},
    {"a plain orthographic camera", false, true, {480, 320, -100}, {}, 480, 320},
    {"a perspective camera", false, false, {100, 50, -10}, {}, 7, -3},
};

TEST_F(ConfirmDialogTest, EachShowStandsTheDialogInTheActiveCamerasMiddleAtItsDepth)
{
    using Show = void (*)(ConfirmDialog*);
    const Show shows[] = {
        [](ConfirmDialog* d) { d->ShowMessage(T("a"), T("b")); },
        [](ConfirmDialog* d) { d->ShowMessageWithCallback(T("a"), T("b"), nullptr); },
        [](ConfirmDialog* d) { d->ShowTwoButtons(T("a"), T("b"), nullptr, nullptr); },
    };
    ConfirmDialog* dialog = NewDialog();
    for (const CentreCase& c : kCentres)
    {
        TavixEngine::Camera* camera = nullptr;
        if (c.toolkit)
        {
            game::sp2dCamera* toolkit = NewToolkitCamera("ui");
            toolkit->screenExtents = c.extents;
            camera = game::SceneLoader::FindActiveCamera();
        }
        else
        {
            camera = NewEngineCamera("plain");
            camera->set_orthographic(c.orthographic);
        }
        auto* cameraObject = static_cast<TavixEngine::GameObject*>(camera->GetGameObject());
        TransformOf(cameraObject)->SetPosition(c.camera);
        // Makes sure the dialog will meet this row's camera and not one left from the row before.
        ASSERT_EQ(game::SceneLoader::FindActiveCamera(), camera) << c.name;
        for (Show show : shows)
        {
            // The place is reset before each show, since all three expect the same spot and one
            // that moved nothing would otherwise pass on the result of the last. The depth -25
            // differs from every camera's, so a copied z would be noticed.
            TransformOf(object)->SetPosition({7, -3, -25});
            show(dialog);
            const TavixEngine::Vector3 p = TransformOf(object)->GetPosition();
            EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
            EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
            EXPECT_FLOAT_EQ(p.z, -25) << c.name;
        }
        // The camera has to be gone before the next row looks for the active one.
        TavixEngine::Object::DestroyWithoutDelay(cameraObject);
        RunFrame();
    }
}

TEST_F(ConfirmDialogTest, SetDepthMovesOnlyZ)
{
    ConfirmDialog* dialog = NewDialog();
    // Three different values, so a change to the wrong axis shows.
    TransformOf(object)->SetPosition({3, -7, 2});
    dialog->SetDepth(-5);
    const TavixEngine::Vector3 p = TransformOf(object)->GetPosition();
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -7);
    EXPECT_EQ(p.z, -5);
}

TEST_F(ConfirmDialogTest, AMissingPartRaisesTheNullReferenceAtItsStepAndNullTextsShowEmpty)
{
    // Each missing part gets its own dialog, because a show that raises leaves the earlier steps
    // done. The two cases together give the order: title, message, then buttons.
    ConfirmDialog* noOk = NewDialog();
    noOk->okButton = nullptr;
    EXPECT_EQ(RaisedKind([&] { noOk->ShowMessage(T("a"), T("b")); }), "null");
    EXPECT_EQ(TextOf(noOk->messageText), "b") << "the texts were written before the buttons";

    ConfirmDialog* noTitle = NewDialog();
    noTitle->titleText = nullptr;
    EXPECT_EQ(RaisedKind([&] { noTitle->ShowTwoButtons(T("a"), T("b"), nullptr, nullptr); }), "null");
    EXPECT_EQ(TextOf(noTitle->messageText), "") << "stopped at the title, before the message";

    ConfirmDialog* dialog = NewDialog();
    EXPECT_EQ(RaisedKind([&] { dialog->ShowMessage(nullptr, nullptr); }), "none");
    // The buttons are the last step, so OK being on shows that null texts did not stop the show
    // halfway.
    EXPECT_EQ(Shown(dialog), "ok ");
    EXPECT_EQ(TextOf(dialog->titleText), "");
    EXPECT_EQ(TextOf(dialog->messageText), "");
}

} // namespace
