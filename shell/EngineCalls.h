// EngineCalls: the engine functions and app-controller facts the shell's units use, installed at start-up.
//
// The shell reaches the engine only through the bridge's plain functions. Those that the splash, keyboard,
// device and sensor code call are gathered here as one table of function pointers, so the bridge installs
// them once and tests install recorders. An entry left null is skipped (a query answers its default).
#pragma once

#include <cstdint>
#include <memory>

namespace ioskit
{
class View;
}

struct EngineCalls
{
    // Player settings (0 when absent).
    int32_t (*getTargetResolutionSetting)() = nullptr;

    // Touch routing of overlay views: mode 0 keeps the view's touches from the engine.
    void (*setViewTouchProcessing)(ioskit::View* view, int32_t mode) = nullptr;
};

// What the shell's units need of the application controller.
struct AppControllerFacts
{
    // The root view the keyboard's input is added to; null before the view hierarchy exists.
    std::shared_ptr<ioskit::View> (*rootView)() = nullptr;
    // The main view's content orientation in interface numbering (1 portrait, 2 upside down, 3 and 4 the
    // landscapes); portrait when null.
    int32_t (*contentOrientation)() = nullptr;
};

void SetEngineCalls(const EngineCalls& calls);
const EngineCalls& GetEngineCalls();
void SetAppControllerFacts(const AppControllerFacts& facts);
const AppControllerFacts& GetAppControllerFacts();

// The two app-controller facts, with their defaults when not installed.
std::shared_ptr<ioskit::View> GetShellRootView();
int32_t GetContentOrientation();
