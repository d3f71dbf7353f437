// tavix-player: the game. The shell's entry on the host device, with the engine's bridge as the engine calls.
//
// Host options (taken off the command line before the engine sees it):
//   --screen WxH[@scale]   the main screen in points and its scale
//   --frames N             terminate after N display-link firings
//   --virtual-time         run the run loop on virtual time (the clock advances by refreshes, not waits)
//   --frame-clock SECONDS  the game's clock advances by exactly SECONDS per display-link firing
//   --screenshot PATH      at termination, the main view's last presented frame as a PNG
//   --touch-script FILE    replays the file's timed touches through the host's touch screen
//   --input-trace          prints each frame's input (touches, emulated mouse) and game time
//   --window               opens a host window (the default when a display exists); --headless opens none
//
// SIGUSR1 sends the application to the background or brings it back, SIGUSR2 is a memory warning.
#include "core/PlatformTime.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/HostFrameImage.h"
#include "kits/ios/Clock.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/Host.h"
#include "kits/ios/HostWindow.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Touch.h"
#include "kits/ios/TouchScript.h"
#include "player/iPhoneUtilities.h"
#include "shell/ShellMain.h"
#include "shell/TavixAppController.h"
#include "shell/TavixView.h"
#include "shell/app/PlayerWiring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string s_ScreenshotPath;
eagl::EAGLDrawable* PresentingLayer();

// Written when the application terminates, while the view still holds its last frame.
void WriteTerminationScreenshot()
{
    eagl::EAGLDrawable* layer = PresentingLayer();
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

eagl::EAGLDrawable* PresentingLayer()
{
    TavixAppController* controller = TavixAppController::Current();
    return controller != nullptr && controller->tavixView() != nullptr ? controller->tavixView()->EAGLLayer() : nullptr;
}

// Once the game UI is up, the touch script's steps go to the touch screen as they fall due: frames are counted
// from that moment, and so is the script's time.
void ReplayTouchScript(ioskit::TouchScriptReplay& replay)
{
    static uint64_t s_StartFires = 0;
    static bool s_Started = false;
    if (replay.Finished() || !GetAppControllerState().engineReady)
        return;
    if (!s_Started)
    {
        s_Started = true;
        s_StartFires = ioskit::DisplayLink::TotalFireCount();
    }
    replay.Advance(ioskit::RunLoop::Main().Now(), ioskit::DisplayLink::TotalFireCount() - s_StartFires,
                   ioskit::TouchScreen::Main());
}

// The window shows each newly presented frame.
void ShowPresentedFrame(ioskit::HostWindow& window)
{
    static uint64_t s_Shown = 0;
    const eagl::EAGLDrawable* layer = PresentingLayer();
    if (layer == nullptr || layer->PresentedFrameCount() == s_Shown)
        return;
    s_Shown = layer->PresentedFrameCount();
    const eagl::HostFrameImage& frame = layer->PresentedFrame();
    window.Blit(frame.width, frame.height, frame.rgba.data());
}

void PrintRunSummary()
{
    const PlayerRunSummary& summary = GetPlayerRunSummary();
    std::fprintf(stderr, "tavix-player: %llu frames ran, game time %.6f s, host clock %.6f s\n",
                 static_cast<unsigned long long>(summary.framesRun), summary.gameTime, ioskit::HostSeconds());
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
    PlayerWiringOptions wiring;
    std::unique_ptr<ioskit::TouchScriptReplay> touchScript;
    int windowChoice = -1;  // -1: a window when a display exists
    bool frameClock = false;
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
            frameClock = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
        {
            s_ScreenshotPath = argv[++i];
        }
        else if (i > 0 && std::strcmp(argv[i], "--touch-script") == 0 && i + 1 < argc)
        {
            std::vector<ioskit::TouchScriptStep> steps;
            std::string error;
            if (!ioskit::LoadTouchScript(argv[++i], steps, error))
            {
                std::fprintf(stderr, "tavix-player: bad --touch-script file \"%s\": %s\n", argv[i], error.c_str());
                return 2;
            }
            touchScript = std::make_unique<ioskit::TouchScriptReplay>(std::move(steps));
        }
        else if (i > 0 && std::strcmp(argv[i], "--input-trace") == 0)
        {
            wiring.inputTrace = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--window") == 0)
        {
            windowChoice = 1;
        }
        else if (i > 0 && std::strcmp(argv[i], "--headless") == 0)
        {
            windowChoice = 0;
        }
        else
        {
            engineArguments.push_back(argv[i]);
        }
    }
    ioskit::ConfigureHost(host);
    engineArguments.push_back(nullptr);
    // One clock: the engine's, the frame statistics' and the display link's all read the host's (virtual or
    // real) ticks, unless the game's clock steps by frames.
    if (!frameClock)
        InstallPlatformMonotonicClock();
    options.handleLifecycleSignals = true;
    InstallPlayerWiring(wiring);

    std::unique_ptr<ioskit::HostWindow> window;
    if (windowChoice == 1 || (windowChoice == -1 && ioskit::HostWindow::DisplayAvailable()))
    {
        ioskit::HostWindowDesc desc;
        desc.width = host.device.screenWidthPoints;
        desc.height = host.device.screenHeightPoints;
        window = ioskit::HostWindow::Open(desc);
        if (window == nullptr)
            std::fprintf(stderr, "tavix-player: no window could be opened, running headless\n");
        else
        {
            std::fprintf(stderr, "tavix-player: showing the screen in a %dx%d window\n", desc.width, desc.height);
            window->PumpOnRunLoop(ioskit::RunLoop::Main());
            ioskit::HostWindow* shown = window.get();
            ioskit::RunLoop::Main().AddTurnEndObserver([shown] { ShowPresentedFrame(*shown); });
        }
    }
    if (touchScript != nullptr)
    {
        ioskit::TouchScriptReplay* replay = touchScript.get();
        ioskit::RunLoop::Main().AddTurnEndObserver([replay] { ReplayTouchScript(*replay); });
    }
    ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                      [](const ioskit::Notification&) { PrintRunSummary(); });
    if (!s_ScreenshotPath.empty())
        ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                          [](const ioskit::Notification&) { WriteTerminationScreenshot(); });
    const int status = TavixMain(static_cast<int>(engineArguments.size()) - 1, engineArguments.data(), options);
    window.reset();
    return status;
}
