// AdShellCalls: the engine calls and app-controller facts the ad classes make, each reported once when the
// registration place left it unset.
#pragma once

#include "shell/EngineCalls.h"

// The bridge's SetPlayerPaused.
void AdSetPlayerPaused(bool paused);
// One of the signal entries of EngineCalls (signalBannerWasClicked, ...).
void AdSignal(void (*EngineCalls::*signal)(), const char* hookName);
// The application delegate's updateOrientationFromController: with its root view controller.
void AdUpdateOrientationFromRootController();
