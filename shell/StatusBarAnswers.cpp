// StatusBarAnswers: the status-bar answers the shell's root controllers give, from the Info.plist.
#include "shell/StatusBarAnswers.h"

#include "kits/ios/Bundle.h"

#include <optional>

namespace
{
// Empty means the Info.plist has not been asked yet; a plain bool could not tell that from an
// answer of false.
std::optional<bool> s_StatusBarHidden;
std::optional<int32_t> s_StatusBarStyle;
}

bool InfoPlistPrefersStatusBarHidden()
{
    if (!s_StatusBarHidden)
    {
        const ioskit::Value* value = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("UIStatusBarHidden");
        // The null test comes first, so a missing key gives true without touching the pointer.
        s_StatusBarHidden = value == nullptr || value->BoolValue();
    }
    return *s_StatusBarHidden;
}

int32_t InfoPlistPreferredStatusBarStyle()
{
    if (!s_StatusBarStyle)
    {
        const ioskit::Value* value = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("UIStatusBarStyle");
        // Both names must match exactly; a missing key or another text such as
        // "UIStatusBarStyleDefault" gives 0.
        const bool black = value != nullptr && (value->StringValue() == "UIStatusBarStyleBlackOpaque" ||
                                                value->StringValue() == "UIStatusBarStyleBlackTranslucent");
        s_StatusBarStyle = black ? 1 : 0;
    }
    return *s_StatusBarStyle;
}

void ResetStatusBarAnswers()
{
    // Emptying the optionals makes the next call of each getter read the Info.plist again.
    s_StatusBarHidden.reset();
    s_StatusBarStyle.reset();
}
