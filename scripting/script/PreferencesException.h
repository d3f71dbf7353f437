// PreferencesException: raised by the PlayerPrefs setters when the platform store refuses a value.
#pragma once

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

struct PreferencesException : ravlex::Exception {
    // The message every instance carries.
    static constexpr const char* kMessage = "Could not store preference value";
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::PreferencesException)
