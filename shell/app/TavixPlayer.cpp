// tavix-player: the game. The shell's entry on the host device, with the engine's bridge as the engine calls.
//
// Host options (taken off the command line before the engine sees it):
//   --screen WxH[@scale]   the main screen in points and its scale
//   --frames N             terminate after N display-link firings
//   --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)
//   --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing
//   --screenshot PATH      at termination, the main view's last presented frame as a PNG
//   --list-classes, --help (see kPlayerUsage)
// A refused option prints its reason and the usage and exits with status 2.
#include "core/FormatString.h"
#include "core/PlatformTime.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES20.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/HostFrameImage.h"
#include "kits/ios/Clock.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/Geometry.h"
#include "kits/ios/Host.h"
#include "kits/ios/NotificationCenter.h"
#include "platform_ios/GLESContextBridge.h"
#include "player/EngineRegistration.h"
#include "player/PlayerBridge.h"
#include "player/PlayerStartup.h"
#include "player/ScreenManagerIPhone.h"
#include "shell/BridgeDisplayCalls.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/RenderingAPISelection.h"
#include "shell/ShellMain.h"
#include "shell/TavixAppController.h"
#include "shell/TavixView.h"

#include <cerrno>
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

// The stand-in device's largest drawable side, in pixels: a bigger screen could never be presented.
constexpr int kMaxScreenPixels = 8192;

// The host options, read off the command line before the engine sees it.
struct PlayerCommandLine
{
    ioskit::DeviceFacts device;
    ioskit::ApplicationRunOptions runOptions;
    bool virtualTime = false;
    double frameClockSeconds = 0.0;     // 0: the display link follows the run loop's clock
    std::string screenshotPath;
    bool help = false;
    bool listClasses = false;
    std::vector<char*> engineArguments; // the program name and every word that is not a host option
};

const char kPlayerUsage[] =
    "usage: tavix-player [options] [engine arguments]\n"
    "  --screen WxH[@scale]   the main screen in points and its scale (at most 8192 pixels a side)\n"
    "  --frames N             terminate after N display-link firings\n"
    "  --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)\n"
    "  --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing\n"
    "  --screenshot PATH      at termination, the main view's last presented frame as a PNG\n"
    "  --list-classes         print the engine classes this player registers, then exit\n"
    "  --help                 print this text, then exit\n";

std::string ParseScreen(const char* text, ioskit::DeviceFacts& device)
{
    // "WxH" or "WxH@scale", nothing else around it.
    const std::string badForm = FormatString("bad --screen value \"%s\" (WxH or WxH@scale)", text);
    char* end = nullptr;
    errno = 0;
    const long width = std::strtol(text, &end, 10);
    if (end == text || *end != 'x')
        return badForm;
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || (*end != '\0' && *end != '@'))
        return badForm;
    float scale = device.screenScale;
    if (*end == '@')
    {
        const char* scaleText = end + 1;
        scale = std::strtof(scaleText, &end);
        if (end == scaleText || *end != '\0')
            return badForm;
    }
    if (errno == ERANGE || width <= 0 || height <= 0 || !(scale > 0.0f) || scale > 8.0f)
        return FormatString("bad --screen value \"%s\" (sizes above 0, scale above 0 and at most 8)", text);
    const int widthPixels = ioskit::PixelsForPoints(static_cast<double>(width), scale);
    const int heightPixels = ioskit::PixelsForPoints(static_cast<double>(height), scale);
    if (widthPixels > kMaxScreenPixels || heightPixels > kMaxScreenPixels)
        return FormatString("--screen %s is %dx%d pixels, above the device's limit of %d pixels a side", text,
                            widthPixels, heightPixels, kMaxScreenPixels);
    device.screenWidthPoints = static_cast<int32_t>(width);
    device.screenHeightPoints = static_cast<int32_t>(height);
    device.screenScale = scale;
    return {};
}

std::string ParseFrameCount(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    errno = 0;
    const long long frames = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || frames < 0)
        return FormatString("bad --frames value \"%s\" (a count of 0 or more)", text);
    if (errno == ERANGE)
        return FormatString("--frames value \"%s\" overflows", text);
    commandLine.runOptions.maxFrames = frames;
    return {};
}

std::string ParseFrameClock(const char* text, PlayerCommandLine& commandLine)
{
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0.0) || seconds > 10.0)
        return FormatString("bad --frame-clock value \"%s\" (seconds per frame, above 0 and at most 10)", text);
    commandLine.frameClockSeconds = seconds;
    return {};
}

// One row per host option. A new option is one more row; its parser returns the reason it refuses the value.
struct PlayerOption
{
    const char* name;
    bool takesValue;
    std::string (*parse)(const char* value, PlayerCommandLine& commandLine);
};

const PlayerOption kPlayerOptions[] = {
    {"--screen", true, [](const char* value, PlayerCommandLine& c) { return ParseScreen(value, c.device); }},
    {"--frames", true, &ParseFrameCount},
    {"--virtual-time", false, [](const char*, PlayerCommandLine& c) { c.virtualTime = true; return std::string(); }},
    {"--frame-clock", true, &ParseFrameClock},
    {"--screenshot", true,
     [](const char* value, PlayerCommandLine& c) {
         c.screenshotPath = value;
         return c.screenshotPath.empty() ? std::string("--screenshot needs a file path") : std::string();
     }},
    {"--list-classes", false, [](const char*, PlayerCommandLine& c) { c.listClasses = true; return std::string(); }},
    {"--help", false, [](const char*, PlayerCommandLine& c) { c.help = true; return std::string(); }},
};

// Reads every host option; the first refusal is the reason returned, empty when the whole line is accepted.
// Words starting with "--" are host options; every other word goes to the engine.
std::string ParsePlayerCommandLine(int argc, char** argv, PlayerCommandLine& commandLine)
{
    if (argc > 0)
        commandLine.engineArguments.push_back(argv[0]);
    for (int i = 1; i < argc; ++i)
    {
        const char* word = argv[i];
        if (std::strncmp(word, "--", 2) != 0)
        {
            commandLine.engineArguments.push_back(argv[i]);
            continue;
        }
        const PlayerOption* option = nullptr;
        for (const PlayerOption& candidate : kPlayerOptions)
            if (std::strcmp(word, candidate.name) == 0)
                option = &candidate;
        if (option == nullptr)
            return FormatString("unknown option \"%s\"", word);
        const char* value = nullptr;
        if (option->takesValue)
        {
            if (i + 1 >= argc)
                return FormatString("%s needs a value", word);
            value = argv[++i];
        }
        std::string reason = option->parse(value, commandLine);
        if (!reason.empty())
            return reason;
    }
    return {};
}

// The classes this executable registers, as the data tool lists its own; the two lists must be the same.
int PrintRegisteredClasses()
{
    InitEngineMainThread();
    InitializeEngine();
    for (const std::string& line : ListRegisteredClasses())
        std::printf("%s\n", line.c_str());
    return 0;
}
}

int main(int argc, char** argv)
{
    PlayerCommandLine commandLine;
    ioskit::HostConfig host = ioskit::GetHostConfig();
    commandLine.device = host.device;
    const std::string reason = ParsePlayerCommandLine(argc, argv, commandLine);
    if (!reason.empty())
    {
        std::fprintf(stderr, "tavix-player: %s\n%s", reason.c_str(), kPlayerUsage);
        return 2;
    }
    if (commandLine.help)
    {
        std::fputs(kPlayerUsage, stdout);
        return 0;
    }
    host.device = commandLine.device;
    ioskit::ConfigureHost(host);
    if (commandLine.virtualTime)
        ioskit::UseVirtualTime();
    if (commandLine.frameClockSeconds > 0.0)
    {
        ioskit::DisplayLink::UseFixedFrameClock(commandLine.frameClockSeconds);
        SetMonotonicClockSource(&ioskit::DisplayLink::FrameClockSeconds);
    }
    s_ScreenshotPath = commandLine.screenshotPath;

    // The one registration place of this executable; the classes are handed over by start-up itself.
    InstallPlayerModuleCalls();
    if (commandLine.listClasses)
        return PrintRegisteredClasses();
    InstallBridgeEngineCalls();
    InstallGraphicsDevices();
    if (!s_ScreenshotPath.empty())
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteTerminationScreenshot(); });
    std::vector<char*>& engineArguments = commandLine.engineArguments;
    engineArguments.push_back(nullptr);
    return TavixMain(static_cast<int>(engineArguments.size()) - 1, engineArguments.data(), commandLine.runOptions);
}
