// TouchScreenKeyboard: the on-screen keyboard a script opens; a native-handle object over the engine's keyboard
// record (m_Ptr), made by the constructor and freed by Destroy or the finalizer. Every keyboard object reads the
// one keyboard of the application shell while it holds a record.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct TouchScreenKeyboard : ravlex::Object {
    void* m_Ptr = nullptr;  // the engine's keyboard record; null once destroyed

    // Shows the keyboard with these options and the text.
    TouchScreenKeyboard(ravlex::String* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                        bool alert, ravlex::String* placeholder);
    RAVLEX_STAMP_CONSTRUCTOR(TouchScreenKeyboard, ravlex::Object)

    static TouchScreenKeyboard* OpenFull(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                         bool multiline, bool secure, bool alert, ravlex::String* placeholder);
    static TouchScreenKeyboard* OpenWithAlertFlag(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                                  bool multiline, bool secure, bool alert);
    static TouchScreenKeyboard* OpenWithDefaults(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                                 bool multiline, bool secure);
    static TouchScreenKeyboard* OpenNotSecure(ravlex::String* text, int32_t keyboardType, bool autocorrection,
                                              bool multiline);
    // True on the iOS player (8) and the other touch platforms the runtime knows (11, 21, 22, 23).
    static bool IsSupportedPlatform();

    // "" without a record.
    ravlex::String* get_text();
    void set_text(ravlex::String* text);
    static void set_hideInput(bool hide);
    // The three read false without a record.
    bool get_active();
    // True shows the keyboard again with the options given at creation and an empty text; false hides it.
    void set_active(bool active);
    bool get_done();
    bool get_wasCanceled();
    // Frees the record once; later calls do nothing.
    void Destroy();
    void Finalize();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::TouchScreenKeyboard)
