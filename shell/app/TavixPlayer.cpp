// tavix-player: the game. The shell's entry on the host device, with the engine's bridge as the engine calls.
//
// Host options (taken off the command line before the engine sees it):
//   --screen WxH[@scale]   the main screen in points and its scale
//   --frames N             terminate after N display-link firings
//   --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)
//   --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing
//   --screenshot PATH      at termination, the main view's last presented frame as a PNG
//   --write-script-metadata PATH
//                          writes the metadata file of the script classes this program carries and exits; the
//                          build writes Data/Managed/Metadata/global-metadata.dat with it
#include "core/PlatformTime.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES20.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/HostFrameImage.h"
#include "kits/ios/Clock.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/Host.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ravlex/MetadataFile.h"
#include "platform_ios/GLESContextBridge.h"
#include "player/PlayerBridge.h"
#include "player/ScreenManagerIPhone.h"
#include "render/RenderClasses.h"
#include "shell/BridgeDisplayCalls.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/RenderingAPISelection.h"
#include "shell/ShellMain.h"
#include "shell/TavixAppController.h"
#include "shell/TavixView.h"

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
    calls.requestResolution = &RequestResolution;
    AddBridgeDisplayCalls(calls);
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

// The OpenGL ES devices reach the shell's context through the platform layer.
void InstallGraphicsDevices()
{
    GLESContextServices services;
    services.getMainGLESContext = &GetMainGLESContext;
    services.setupMainDisplayRendering = [](int& width, int& height) { SetupMainDisplayRendering(width, height); };
    services.fetchMainDisplayContext = &GetMainDisplayGLContext;
    SetGLESContextServices(std::move(services));

    GLESContextCalls context;
    context.prepareContext = &GLESContextInit;
    context.makeMainContextCurrent = &GLESContextMakeCurrent;
    context.clearCurrentContext = &GLESContextClearCurrent;
    context.isContextValid = &GLESContextIsValid;
    context.queryContextRecreated = &GLESContextHandleInvalid;
    context.shutdownContext = &GLESContextDestroy;
    SetGLESContextCalls(context);
    RegisterGLESDevices();
}

std::string s_ScreenshotPath;

// Written when the application terminates, while the view still holds its last frame.
void WriteTerminationScreenshot()
{
    TavixAppController* controller = TavixAppController::Current();
    eagl::EAGLDrawable* layer = controller != nullptr && controller->tavixView() != nullptr
                                    ? controller->tavixView()->EAGLLayer()
                                    : nullptr;
    std::string error = "no frame was presented";
    if (layer == nullptr || layer->PresentedFrameCount() == 0 ||
        !eagl::WriteHostFrameImagePNG(layer->PresentedFrame(), s_ScreenshotPath, &error))
    {
        std::fprintf(stderr, "tavix-player: no screenshot written to \"%s\": %s\n", s_ScreenshotPath.c_str(), error.c_str());
        return;
    }
    std::fprintf(stderr, "tavix-player: presented frame %llu written to \"%s\"\n",
                 static_cast<unsigned long long>(layer->PresentedFrameCount()), s_ScreenshotPath.c_str());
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
    if (argc == 3 && std::strcmp(argv[1], "--write-script-metadata") == 0)
    {
        std::string error;
        if (ravlex::WriteMetadataFile(argv[2], error))
            return 0;
        std::fprintf(stderr, "tavix-player: %s\n", error.c_str());
        return 1;
    }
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
        else if (i > 0 && std::strcmp(argv[i], "--frame-clock") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(seconds > 0.0) || seconds > 10.0)
            {
                std::fprintf(stderr, "tavix-player: bad --frame-clock value \"%s\" (seconds per frame)\n", argv[i]);
                return 2;
            }
            ioskit::DisplayLink::UseFixedFrameClock(seconds);
            SetMonotonicClockSource(&ioskit::DisplayLink::FrameClockSeconds);
        }
        else if (i > 0 && std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
        {
            s_ScreenshotPath = argv[++i];
        }
        else
        {
            engineArguments.push_back(argv[i]);
        }
    }
    ioskit::ConfigureHost(host);
    engineArguments.push_back(nullptr);
    InstallBridgeEngineCalls();
    InstallGraphicsDevices();
    // Start-up cannot name the layers above the player: their classes are handed over here.
    HandOverRenderClassCallbacks();
    if (!s_ScreenshotPath.empty())
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteTerminationScreenshot(); });
    return TavixMain(static_cast<int>(engineArguments.size()) - 1, engineArguments.data(), options);
}
