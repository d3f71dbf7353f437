// TouchScreenKeyboardIPhone: the engine-side object behind a script's TouchScreenKeyboard. It keeps the options of
// one on-screen keyboard and forwards every request to the application shell's keyboard delegate through the
// calls the shell installs; the keyboard's text and states live in the shell, so every keyboard object reads the
// same shell keyboard.
#pragma once

#include <cstdint>
#include <string>

// The shell's keyboard delegate, as the engine reaches it. The player fills it once, before scripts run; a call
// that is unset is reported when first used and answers "" or false.
struct OnScreenKeyboardShellCalls
{
    void (*show)(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                 const char* utf8Text, const char* utf8Placeholder) = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* utf8Text) = nullptr;
    std::string (*getText)() = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
};
void SetOnScreenKeyboardShellCalls(const OnScreenKeyboardShellCalls& calls);
const OnScreenKeyboardShellCalls& GetOnScreenKeyboardShellCalls();

struct TouchScreenKeyboardIPhone
{
    int32_t keyboardType = 0;
    std::string placeholder;  // UTF-8
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// A new record with these options; the keyboard shows with them and the text, which is not kept.
TouchScreenKeyboardIPhone* CreateOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline,
                                                  bool secure, bool alert, const char* utf8Text,
                                                  const char* utf8Placeholder);
// Releases what the record holds and frees it; null does nothing.
void DestroyOnScreenKeyboardRecord(TouchScreenKeyboardIPhone* record);
std::string GetOnScreenKeyboardText();
void SetOnScreenKeyboardText(const char* utf8Text);
void SetOnScreenKeyboardInputHidden(bool hidden);
bool IsOnScreenKeyboardActive();
// True shows the keyboard again with the record's options and no text; false hides it.
void SetOnScreenKeyboardActive(const TouchScreenKeyboardIPhone& record, bool active);
bool IsOnScreenKeyboardDone();
bool WasOnScreenKeyboardCanceled();
// Hides the shell keyboard; level loading calls it at its start.
void HideOnScreenKeyboard();

// Registers the natives of TavixEngine.TouchScreenKeyboard by name; the player runs it before names resolve.
void RegisterTouchScreenKeyboardScriptBindings();
