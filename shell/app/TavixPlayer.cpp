// tavix-player: the game. The shell's entry on the host device, with the engine's bridge as the engine calls.
//
// Host options (taken off the command line before the engine sees it):
//   --screen WxH[@scale]   the main screen in points and its scale
//   --frames N             terminate after N display-link firings
//   --virtual-time         run the run loop on virtual time (the frame clock advances by refreshes, not waits)
#include "kits/ios/Clock.h"
#include "kits/ios/Host.h"
#include "player/PlayerBridge.h"
#include "player/ScreenManagerIPhone.h"
#include "render/RenderClasses.h"
#include "shell/EngineCalls.h"
#include "shell/RenderingAPISelection.h"
#include "shell/ShellMain.h"
#include "shell/TavixAppController.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void InstallBridgeEngineCalls()
{
    EngineCalls calls = GetEngineCalls();
    calls.initEngineCommandLine = &InitEngineCommandLine;
    calls.initEngineNoGraphics = &InitEngineNoGraphics;
    calls.startEngineGraphics = &StartEngineGraphics;
    calls.loadFirstLevel = &LoadFirstLevel;
    calls.runPlayerFrame = &RunPlayerFrame;
    calls.runPlayerLoopOnce = &RunPlayerLoopOnce;
    calls.prepareFrameInput = &PrepareFrameInput;
    calls.setPlayerPaused = &SetPlayerPaused;
    calls.setPlayerFocus = &SetPlayerFocus;
    calls.cleanupEngine = &CleanupEngine;
    calls.getTargetFrameRate = &GetTargetFrameRate;
    calls.waitForGPU = &WaitForGPU;
    calls.getRequestedOrientation = &GetRequestedOrientation;
    calls.isAutorotationAllowed = &IsAutorotationAllowed;
    calls.routeConsoleToPlatformLogIfNeeded = &RouteConsoleToPlatformLogIfNeeded;
    calls.receivedLocalNotification = &ReceivedLocalNotification;
    calls.receivedRemoteNotification = &ReceivedRemoteNotification;
    calls.receivedDeviceToken = &ReceivedDeviceToken;
    calls.failedToRegisterForRemoteNotifications = &FailedToRegisterForRemoteNotifications;
    calls.isPlayerPaused = &IsPlayerPaused;
    calls.isRenderingAPIAllowed = &IsRenderingAPIAllowed;
    calls.getTargetResolutionSetting = &GetTargetResolutionSetting;
    calls.getUse32BitDisplayBuffer = &GetUse32BitDisplayBuffer;
    calls.getUse24BitDepthBuffer = &GetUse24BitDepthBuffer;
    calls.getUseOSAutorotation = &GetUseOSAutorotation;
    calls.getAntiAliasingSamples = &GetAntiAliasingSamples;
    calls.onUpdateSurfaceSize = &OnUpdateSurfaceSize;
    calls.getTargetResolution = [](int32_t& width, int32_t& height) { GetTargetResolution(&width, &height); };
    calls.getSystemResolution = [](int32_t& width, int32_t& height) { GetSystemResolution(&width, &height); };
    SetEngineCalls(calls);

    ShellCallbacks shell;
    shell.selectedRenderingAPI = &SelectedRenderingAPI;
    shell.notifyGfxInited = [] {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackGfxInited();
    };
    shell.notifyPresent = [](const TavixFrameStats& stats) {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackPresent(stats);
    };
    shell.notifyFramerateChange = [](int32_t framesPerSecond) {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackFramerateChange(framesPerSecond);
    };
    SetShellCallbacks(shell);
}

bool ParseScreen(const char* text, ioskit::DeviceFacts& device)
{
    int width = 0;
    int height = 0;
    float scale = device.screenScale;
    const int read = std::sscanf(text, "%dx%d@%f", &width, &height, &scale);
    if (read < 2 || width <= 0 || height <= 0 || width > 16384 || height > 16384 || scale <= 0.0f || scale > 8.0f)
        return false;
    device.screenWidthPoints = width;
    device.screenHeightPoints = height;
    device.screenScale = scale;
    return true;
}
}

int main(int argc, char** argv)
{
    ioskit::HostConfig host = ioskit::GetHostConfig();
    ioskit::ApplicationRunOptions options;
    std::vector<char*> engineArguments;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc)
        {
            if (!ParseScreen(argv[++i], host.device))
            {
                std::fprintf(stderr, "tavix-player: bad --screen value \"%s\" (WxH or WxH@scale)\n", argv[i]);
                return 2;
            }
        }
        else if (i > 0 && std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames < 0)
            {
                std::fprintf(stderr, "tavix-player: bad --frames value \"%s\"\n", argv[i]);
                return 2;
            }
            options.maxFrames = frames;
        }
        else if (i > 0 && std::strcmp(argv[i], "--virtual-time") == 0)
        {
            ioskit::UseVirtualTime();
        }
        else
        {
            engineArguments.push_back(argv[i]);
        }
    }
    ioskit::ConfigureHost(host);
    engineArguments.push_back(nullptr);
    InstallBridgeEngineCalls();
    // Start-up cannot name the layers above the player: their classes are handed over here.
    HandOverRenderClassCallbacks();
    return TavixMain(static_cast<int>(engineArguments.size()) - 1, engineArguments.data(), options);
}
