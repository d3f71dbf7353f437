// TouchUIFormFixture: the touch UI scene with text meshes on the small glyph font, the platform code set per test,
// a stand-in for the shell's on-screen keyboard, and frames that run the manager and then the coroutines.
#pragma once

#include "tests/sprites/TextSceneFixture.h"
#include "tests/sprites/TouchUIFixture.h"

#include "platform_ios/TouchScreenKeyboardIPhone.h"
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/script/GameObject.h"

#include "object/DelayedCallManager.h"

#include <string>
#include <vector>

namespace form_test {

// The shell's keyboard as the engine reaches it: every show with its options and the states a test sets.
struct ShownKeyboard {
    // The field order matters: show fills this struct by position, in the order of its own
    // arguments.
    int32_t type;
    bool autocorrection, multiline, secure, alert;
    std::string text, placeholder;
};
struct StandInKeyboard {
    // A history of the show calls, while text and the flags below hold the current state.
    std::vector<ShownKeyboard> shown;
    int hides = 0;
    std::string text;
    bool active = false, done = false, inputHidden = false;
};
inline StandInKeyboard g_keyboard;
// Read through the platform hook on each call, so a test can change it after SetUp.
inline int32_t g_platform = 8;
// Serves as both frame count and active time for delayed calls, so each FormFrame also moves their
// clock on by one second.
inline int32_t g_frame = 0;

inline OnScreenKeyboardShellCalls StandInCalls()
{
    OnScreenKeyboardShellCalls calls;
    calls.show = [](int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                    const char* placeholder) {
        g_keyboard.shown.push_back({type, autocorrection, multiline, secure, alert, text, placeholder});
        g_keyboard.text = text;
        g_keyboard.active = true;
        g_keyboard.done = false;
    };
    // Leaves the text in place, so it can still be read after the keyboard is hidden.
    calls.hide = [] {
        ++g_keyboard.hides;
        g_keyboard.active = false;
    };
    calls.setText = [](const char* text) { g_keyboard.text = text; };
    calls.getText = [] { return g_keyboard.text; };
    calls.isActive = [] { return g_keyboard.active; };
    calls.isDone = [] { return g_keyboard.done; };
    calls.wasCanceled = [] { return false; };
    calls.setInputHidden = [](bool hidden) { g_keyboard.inputHidden = hidden; };
    return calls;
}

} // namespace form_test

class TouchUIFormTest : public TextMeshScene<TouchUITest>
{
protected:
    void SetUp() override
    {
        TextMeshScene<TouchUITest>::SetUp();
        savedHooks = GetApplicationScriptHooks();
        // Changes a copy, so the other hooks keep working and the saved set can be put back in
        // TearDown.
        ApplicationScriptHooks hooks = savedHooks;
        hooks.getRuntimePlatform = [] { return form_test::g_platform; };
        SetApplicationScriptHooks(hooks);
        form_test::g_platform = 8;
        form_test::g_keyboard = {};
        form_test::g_frame = 0;
        RegisterTouchScreenKeyboardScriptBindings();
        SetOnScreenKeyboardShellCalls(form_test::StandInCalls());
        DelayedCallClock clock;
        clock.getActiveTime = [] { return static_cast<double>(form_test::g_frame); };
        clock.getFrameCount = [] { return form_test::g_frame; };
        SetDelayedCallClock(clock);
        AddManagerWithTwoItems();
        font = NewFont();
    }

    void TearDown() override
    {
        // The keyboard calls and hooks are global, so they are put back before the base class
        // takes the scene down.
        SetOnScreenKeyboardShellCalls({});
        SetApplicationScriptHooks(savedHooks);
        TextMeshScene<TouchUITest>::TearDown();
    }

    // The manager's pass with this input, then the coroutines of the frame.
    void FormFrame(const ui_test::FrameInput& input)
    {
        // Counted up before the manager's pass, so the pass and the coroutines after it see the
        // same frame number, starting at 1.
        ++form_test::g_frame;
        Frame(input);
        // Runs after the manager, so the coroutines see what this frame's input has already
        // changed.
        delayedCalls->RunDueCalls(kRunDynamicFrameRate);
    }
    // With no argument it runs an idle frame, which lets coroutines advance without input.
    void FormFrame(std::vector<TavixEngine::TouchPoint> touches = {})
    {
        ui_test::FrameInput input;
        input.touches = std::move(touches);
        FormFrame(input);
    }
    void Typed(const std::string& utf8)
    {
        ui_test::FrameInput input;
        input.inputString = utf8;
        FormFrame(input);
    }
    void TapAt(float x, float y)
    {
        // Press and release take separate frames with the same finger id, so the second is matched
        // to the first.
        FormFrame({ui_test::Touch(0, TavixEngine::Began, x, y)});
        FormFrame({ui_test::Touch(0, TavixEngine::Ended, x, y)});
    }

    static bool Shown(TavixEngine::GameObject* object)
    {
        // Reads the object's own flag, so an object under an inactive parent can still count as
        // shown.
        return static_cast<::GameObject*>(object->m_CachedPtr)->IsSelfActive();
    }
    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return static_cast<TavixEngine::GameObject*>(component->GetGameObject());
    }
    static std::string Utf8(ravlex::String* text) { return ravlex::StringToUtf8(text); }

    game::sp2dFontData* font = nullptr;
    ApplicationScriptHooks savedHooks;
};
