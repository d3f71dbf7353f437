// StatusBarAnswers: the status-bar answers the shell's root controllers give, from the Info.plist.
#pragma once

#include <cstdint>

// "UIStatusBarHidden" as a boolean, true when absent; read once and kept.
bool InfoPlistPrefersStatusBarHidden();
// 1 when "UIStatusBarStyle" is "UIStatusBarStyleBlackOpaque" or "UIStatusBarStyleBlackTranslucent", else 0;
// read once and kept.
int32_t InfoPlistPreferredStatusBarStyle();
// Forgets both answers (the host was configured anew).
void ResetStatusBarAnswers();
