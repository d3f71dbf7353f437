// PlayerBridge: the plain functions through which the iOS shell drives the engine, and the shell functions
// the engine calls back. All run on the main thread.
#include "player/PlayerBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "core/CommandLine.h"
#include "core/RequiredHook.h"
#include "core/IAudio.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ModuleInterfaces.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/ScreenshotCapture.h"
#include "kits/eagl/GLExtensions.h"
#include "kits/ios/PlatformLog.h"
#include "object/ManagerContext.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerPrefs.h"
#include "player/MouseEmulation.h"
#include "player/PlayerStartup.h"
#include "player/PlayerState.h"
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"
#include "player/SensorData.h"
#include "player/Sensors.h"
#include "player/TouchInput.h"
#include "player/iPhoneUtilities.h"
#include "platform_ios/iPhoneNotificationState.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"

namespace
{
// Calls from the iOS shell come in through the free functions below, which mostly forward to the
// player, input, sensor and graphics modules; calls back to the shell go out through this one
// table. The expected order is SetShellCallbacks, InitEngineCommandLine, InitEngineNoGraphics,
// StartEngineGraphics and LoadFirstLevel, after which each frame takes PrepareFrameInput and
// RunPlayerFrame. Entries may be null and are tested at each call: the notifications then do
// nothing, while the display requests report the unset entry.
ShellCallbacks gShellCallbacks;

// Start-up failures print this way and end the process.
[[noreturn]] void BridgeStartupFailed(const char* message)
{
    ConsolePrintf("   %s\n", message);
    std::exit(1);
}

int BridgeConsoleToPlatformLog(int32_t printType, const char* format, va_list args)
{
    (void)printType;
    ioskit::PlatformLogV(format, args);
    return 0; // handled: nothing more goes to standard output
}

void BridgeRunFrame()
{
    PlayerLoop();
}

// API 1 or 2: the OpenGL ES 2.0 device's form; any other: the 3.0 form.
const DisplaySurfaceFunctions* BridgeDisplaySurfaces(int32_t api)
{
    return GetDisplaySurfaceFunctions(api == 1 || api == 2 ? kGfxRendererGLES20 : kGfxRendererGLES30);
}

// "-logFile PATH": the engine's console output (the log) goes to that file, made anew, instead of standard output.
// A file that cannot be made is said on standard error, and the log stays on standard output.
void RedirectLogToFileIfAsked()
{
    if (!HasCommandLineOption("logFile"))
        return;
    const std::string path = GetCommandLineOptionValue("logFile");
    if (path.empty())
    {
        std::fprintf(stderr, "-logFile needs a file path; the log stays on standard output\n");
        return;
    }
    // Opened before standard output is touched, so a failure leaves the log where it was.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
    {
        std::fprintf(stderr, "Cannot write the log to \"%s\": %s; it stays on standard output\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    // Text still in the stdio buffer belongs to the old destination; without this flush it would
    // end up in the new file.
    std::fflush(stdout);
    // From here on the descriptor of standard output refers to the file. That duplicate keeps the
    // file open, so the first descriptor can be closed right after.
    dup2(file, fileno(stdout));
    close(file);
    // Standard output may have been a pipe routed to the platform log; it is a file now and keeps the log.
    if (GetConsolePrintHook() == &BridgeConsoleToPlatformLog)
        SetConsolePrintHook(nullptr);
}
} // namespace

void SetShellCallbacks(const ShellCallbacks& callbacks)
{
    gShellCallbacks = callbacks;
}

void NotifyGfxInited()
{
    if (gShellCallbacks.notifyGfxInited != nullptr)
        gShellCallbacks.notifyGfxInited();
}

void NotifyPresent(const TavixFrameStats& stats)
{
    if (gShellCallbacks.notifyPresent != nullptr)
        gShellCallbacks.notifyPresent(stats);
}

void NotifyFramerateChange(int32_t framesPerSecond)
{
    if (gShellCallbacks.notifyFramerateChange != nullptr)
        gShellCallbacks.notifyFramerateChange(framesPerSecond);
}

void ShellFatalStop()
{
    if (gShellCallbacks.fatalStop != nullptr)
        gShellCallbacks.fatalStop();
}

bool GetDisplaySurfaceSize(void* screen, int32_t& outWidth, int32_t& outHeight)
{
    if (gShellCallbacks.getDisplaySurfaceSize == nullptr)
    {
        ReportUnsetRequiredHook("getDisplaySurfaceSize");
        return false;
    }
    return gShellCallbacks.getDisplaySurfaceSize(screen, outWidth, outHeight);
}

bool GetDisplaySurfaceBuffers(void* screen, void*& outColor, void*& outDepth)
{
    if (gShellCallbacks.getDisplaySurfaceBuffers == nullptr)
    {
        ReportUnsetRequiredHook("getDisplaySurfaceBuffers");
        return false;
    }
    // The callback takes references to typed surface pointers, to which the void pointers of this
    // function cannot bind. The locals also keep the caller's outputs unwritten when the shell
    // answers false.
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (!gShellCallbacks.getDisplaySurfaceBuffers(screen, color, depth))
        return false;
    outColor = color;
    outDepth = depth;
    return true;
}

void RequestDisplayRenderingResolution(void* screen, int32_t width, int32_t height)
{
    if (gShellCallbacks.requestDisplayRenderingResolution == nullptr)
    {
        ReportUnsetRequiredHook("requestDisplayRenderingResolution");
        return;
    }
    gShellCallbacks.requestDisplayRenderingResolution(screen, width, height);
}


bool InitEngineCommandLine(int32_t argc, const char* const* argv)
{
    InitEngineMainThread();
    SetCommandLine(argc, argv);
    // Must follow SetCommandLine, as it looks up its option in the stored command line. A log file
    // that cannot be made does not count as a failure, so the result is true either way.
    RedirectLogToFileIfAsked();
    return true;
}

void InitEngineNoGraphics(const char* bundlePath)
{
    // A std::string must not be built from a null pointer, so a null path becomes an empty one.
    // For a bundle "/x/Game.app" the data folder is "/x/Game.app/Data" and the script folder
    // "/x/Game.app/Data/Managed".
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string dataFolder = bundle + "/Data";
    const std::string scriptFolder = dataFolder + "/Managed";
    const char* const arguments[] = {""};
    if (!InitializeScriptRuntime(scriptFolder.c_str(), scriptFolder.c_str(), 1, arguments))
        BridgeStartupFailed("Ravlex intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        BridgeStartupFailed("engine intialization failed");

    // Looked up only after the engine's own initialization succeeded. If either the screen manager
    // or the settings are missing, the orientation is left alone and start-up goes on.
    ScreenManager* screen = ScreenManager::Instance();
    const PlayerSettings* settings = FindPlayerSettings();
    if (screen != nullptr && settings != nullptr)
    {
        AutorotationSettings autorotation;
        autorotation.allowedAutorotateToPortrait = settings->allowedAutorotateToPortrait;
        autorotation.allowedAutorotateToPortraitUpsideDown = settings->allowedAutorotateToPortraitUpsideDown;
        autorotation.allowedAutorotateToLandscapeRight = settings->allowedAutorotateToLandscapeRight;
        autorotation.allowedAutorotateToLandscapeLeft = settings->allowedAutorotateToLandscapeLeft;
        // The allowed orientations are handed over before either request below, so they are
        // already in place when auto-rotation is asked for.
        screen->EnableOrientationsFromPlayerSettings(autorotation);
        // Setting 4 is auto-rotation; 0 to 3 name a fixed orientation.
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(5);
        else
            screen->RequestOrientationFromPlayerSettings(settings->defaultScreenOrientation);
    }
}

void StartEngineGraphics()
{
    // Installed before the device is created, so that even its first present can reach the shell.
    SetShellPresentCallback(&NotifyFramePresented);
    if (!SelectGfxDeviceAndCreate(GetSelectedRenderingAPI()))
        BridgeStartupFailed("gfx device intialization failed");
    // The shell hears of the device as soon as it exists, before the engine's graphics are
    // initialized; its callback must not count on the latter.
    NotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        BridgeStartupFailed("gfx intialization failed");
    // The rate comes from the player settings, which is one reason for InitEngineNoGraphics to run
    // first; without settings it is 0.
    StartSensors(GetAccelerometerFrequency());
    InitInputBridge();
    // Cleared before the hook goes in, so the first emulated frame compares against no earlier
    // touches.
    ResetMouseEmulation();
    SetTouchFrameHook(&EmulateMouseFromTouches);
}

void LoadFirstLevel()
{
    PlayerLoadFirstLevel();
    // Started only after the level load has returned, so the time spent loading lies before the
    // timer's start.
    if (IsGfxDevicePresent())
        GetMainGfxDevice().BeginFrameStatsTimer();
}

void RunPlayerFrame()
{
    // Any state other than running skips the whole frame, including the check for a quit request;
    // a request made while paused is acted on after the next frame that runs.
    if (PlayerGetPause() != kPlayerRunning)
        return;
    BridgeRunFrame();
    InputManager* input = InputManager::Instance();
    // Checked after the frame, so a quit requested by a script during it takes effect at once and
    // no further frame starts.
    if (input != nullptr && input->IsQuitRequested())
    {
        PlayerCleanup(true, false);
        // A screenshot still being written would be cut short by the exit below, so its writer is
        // waited for first.
        WaitForScreenshotWriter();
        // Run here, so the exit handler finds nothing left to do.
        ShutdownEngineCore();
        std::exit(0);
    }
}

void RunPlayerLoopOnce()
{
    // Unlike RunPlayerFrame, this runs a frame even while paused and does not act on a quit
    // request.
    BridgeRunFrame();
}

void PrepareFrameInput()
{
    // The same test as in RunPlayerFrame: a frame that will not run takes no input either.
    if (PlayerGetPause() != kPlayerRunning)
        return;
    SampleMotion();
    // BeginInputFrame polls the pads as its last step: a second poll here would show a pause press down and
    // up within one frame.
    BeginInputFrame();
}

void SetPlayerPaused(bool paused)
{
    PlayerSetPause(paused ? kPlayerPausedByApplication : kPlayerRunning);
    // Done on pausing as well as on resuming. iOS may end a suspended app without further notice,
    // so preferences have to be stored by then; coming after the pause call, this includes those
    // written during it.
    UserDefaultsPrefs::Synchronize();
}

bool IsPlayerPaused()
{
    // Narrower than the test in RunPlayerFrame, which skips the frame for every state but running:
    // this is true only for the state that SetPlayerPaused sets.
    return PlayerGetPause() == kPlayerPausedByApplication;
}

void SetPlayerFocus(bool focus)
{
    PlayerSetFocus(focus);
}

void CleanupEngine()
{
    // The same three steps as on a quit request, in the same order, but with a different second
    // argument, and the process is left running.
    PlayerCleanup(true, true);
    WaitForScreenshotWriter();
    ShutdownEngineCore();
}

int32_t GetTargetFrameRate()
{
    const int32_t target = PlayerGetTargetFrameRate();
    // A target of -1 or 0 gives 30, 45 stays 45, and 120 is cut to 60.
    if (target <= 0)
        return 30;
    return std::min(target, 60);
}

void WaitForGPU()
{
    // May be called before a device exists and then returns at once, which ReleaseDisplayBuffers
    // also relies on.
    if (IsGfxDevicePresent())
        GetMainGfxDevice().FinishRendering();
}

void SetAudioSessionActive(bool active)
{
    IAudio* audio = GetAudioInterface();
    if (audio == nullptr)
        return;
    // Audio is shut down and restarted as a whole here, not paused and resumed.
    if (active)
        audio->RestartAudioSystem();
    else
        audio->ShutdownAudioSystem();
}

bool IsRenderingAPIAllowed(int32_t api)
{
    const PlayerSettings* settings = FindPlayerSettings();
    const int32_t target = settings != nullptr ? settings->targetIOSGraphics : -1;
    // The setting works as the highest permitted API code, and -1, also used when there are no
    // settings, permits all. A setting of 3 accepts OpenGL ES 2 and 3 but refuses Metal, whose
    // code is 4.
    return target == -1 || target >= api;
}

int32_t GetSelectedRenderingAPI()
{
    return gShellCallbacks.selectedRenderingAPI != nullptr ? gShellCallbacks.selectedRenderingAPI()
                                                           : kRenderingAPINone;
}

// StartEngineGraphics installs this as the present callback. It merges the player's phase times
// with the device's counters into the shell's record, field by field, because the two sources have
// their own layouts while the shell's is pinned by the assertions in the header.
void NotifyFramePresented()
{
    const PlayerFrameStats& frame = GetPlayerFrameStats();
    TavixFrameStats stats;
    stats.fixedBehaviourManagerDuration = frame.fixedBehaviourTicks;
    stats.fixedPhysicsStepDuration = frame.physicsTicks;
    stats.dynamicBehaviourManagerDuration = frame.behaviourTicks;
    stats.coroutineDuration = frame.delayedCallTicks;
    stats.skinMeshUpdateDuration = frame.skinningTicks;
    stats.animationUpdateDuration = frame.animationTicks;
    stats.renderDuration = frame.renderingTicks;
    stats.fixedUpdateCount = frame.fixedStepCount;
    // Without a device the drawing counters keep their initial zeros, and the shell still gets the
    // player's times.
    if (IsGfxDevicePresent())
    {
        // A threaded client counts nothing itself: its record takes the worker's counts of the frame first.
        GetMainGfxDevice().SyncStats();
        const GfxDeviceStats& device = GetMainGfxDevice().GetFrameStats();
        stats.deviceTicks0 = device.extraTicks2;
        stats.deviceRenderingTicks = device.renderingTicks;
        stats.drawCallTime = device.drawTicks;
        stats.drawCallCount = device.drawCalls;
        stats.triCount = device.triangles;
        stats.vertCount = device.vertices;
        stats.batchTime = device.batchTicks;
        stats.batchCount = device.batchedDrawCalls;
        stats.batchedTriCount = device.batchedTriangles;
        stats.batchedVertCount = device.batchedVertices;
    }
    NotifyPresent(stats);
}

int32_t GetAntiAliasingSamples(int32_t defaultSamples)
{
    // The limits hold for the caller's default as well as for the quality setting: 8 becomes 4 and
    // a negative count becomes 0.
    return std::clamp(GetSurfaceAntiAliasing(defaultSamples), 0, 4);
}

bool GetUse32BitDisplayBuffer()
{
    // Settings that cannot be found read as false here and in the two yes-or-no queries that
    // follow, so callers need no check of their own.
    const PlayerSettings* settings = FindPlayerSettings();
    return settings != nullptr && settings->use32BitDisplayBuffer;
}

bool GetUse24BitDepthBuffer()
{
    const PlayerSettings* settings = FindPlayerSettings();
    return settings != nullptr && settings->use24BitDepthBuffer;
}

bool GetUseOSAutorotation()
{
    const PlayerSettings* settings = FindPlayerSettings();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t GetTargetResolutionSetting()
{
    // Here a missing settings object cannot be told from a stored 0.
    const PlayerSettings* settings = FindPlayerSettings();
    return settings != nullptr ? settings->targetResolution : 0;
}

int32_t GetAccelerometerFrequency()
{
    const PlayerSettings* settings = FindPlayerSettings();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

void OnUpdateSurfaceSize(int32_t width, int32_t height, int32_t contentOrientation)
{
    UpdateSystemSurfaceSize(width, height, contentOrientation);
}

bool QueryGLExtension(const char* name)
{
    return name != nullptr && eagl::HasGLExtension(name);
}

RenderSurfaceBase* CreateDisplayColorSurface(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc)
{
    const DisplaySurfaceFunctions* surfaces = BridgeDisplaySurfaces(api);
    return surfaces != nullptr ? surfaces->createColorSurface(existing, glObject, desc) : nullptr;
}

RenderSurfaceBase* CreateDisplayDepthSurface(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc)
{
    const DisplaySurfaceFunctions* surfaces = BridgeDisplaySurfaces(api);
    return surfaces != nullptr ? surfaces->createDepthSurface(existing, glObject, desc) : nullptr;
}

void DestroyDisplayColorSurface(int32_t api, RenderSurfaceBase* surface)
{
    if (const DisplaySurfaceFunctions* surfaces = BridgeDisplaySurfaces(api))
        surfaces->destroySurface(surface);
}

void DestroyDisplayDepthSurface(int32_t api, RenderSurfaceBase* surface)
{
    // The surface functions have a single destroy entry for both kinds, so depth surfaces take the
    // same path as colour ones.
    DestroyDisplayColorSurface(api, surface);
}

void SetDisplaySurfacesFramebuffer(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (const DisplaySurfaceFunctions* surfaces = BridgeDisplaySurfaces(api))
        surfaces->registerFramebuffer(color, depth, framebuffer);
}

void SetDisplayRenderTarget(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    (void)api; // the one device is of the selected API
    // The device takes an array of colour surfaces; the address of the parameter serves as an
    // array of one and is valid only during this call.
    if (IsGfxDevicePresent())
        GetMainGfxDevice().SetRenderTargets(1, &color, depth, 0, -1);
}

void BlitToSystemBufferGLES(uint32_t texture, uint32_t targetWidth, uint32_t targetHeight, uint32_t systemWidth,
                            uint32_t systemHeight)
{
    // The blit comes from the table of module calls and is looked up on each call, so it may be
    // installed at any time before the first use. While it is unset, the call is reported and
    // nothing is copied.
    const auto blit = GetPlayerModuleCalls().blitToSystemBufferGLES;
    if (blit == nullptr)
    {
        ReportUnsetRequiredHook("blitToSystemBufferGLES");
        return;
    }
    blit(texture, targetWidth, targetHeight, systemWidth, systemHeight);
}

void ReleaseDisplayBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // No camera outlives its target here: the camera registry comes with the rendering subsystems.
    (void)color;
    (void)depth;
    WaitForGPU();
}

void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // No API code is passed in, so the surface functions are chosen by the shell's current
    // selection; that has to be the API with which the surfaces were created.
    const int32_t renderer = RenderingAPIToRenderer(GetSelectedRenderingAPI());
    if (const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(renderer))
        surfaces->setBackBuffer(color, depth);
    // A null colour surface still reaches the device as its back buffer, but it has no size to
    // read, so the recorded screen size stays as it was.
    if (color != nullptr)
        SetCurrentSize(color->width, color->height);
}

void CaptureScreenshot()
{
    CapturePendingScreenshot();
}

void ActivateSecondaryDisplay(int32_t displayIndex, int32_t width, int32_t height)
{
    // A single-screen platform: cameras aimed at another display draw into the main window.
    (void)displayIndex;
    (void)width;
    (void)height;
}

void* GetSecondaryDisplaySurface(int32_t displayIndex)
{
    (void)displayIndex;
    return nullptr;
}

bool IsAutorotationAllowed(int32_t orientationMask)
{
    ScreenManager* screen = ScreenManager::Instance();
    // Without a screen manager no orientation is allowed.
    return screen != nullptr && screen->IsAutorotationAllowed(orientationMask);
}

const char* GetLaunchStoryboardName()
{
    return ReadLaunchStoryboardName();
}

void ReceivedLocalNotification(const ioskit::LocalNotification& notification)
{
    AddReceivedLocalNotification(notification);
}

void ReceivedRemoteNotification(const ioskit::Value& userInfo)
{
    AddReceivedRemoteNotification(userInfo);
}

void ReceivedDeviceToken(const std::vector<uint8_t>& token)
{
    iPhoneSetRemoteNotificationDeviceToken(token);
}

void FailedToRegisterForRemoteNotifications(const ioskit::Error& error)
{
    iPhoneSetRemoteNotificationRegistrationError(error);
}

void AdBannerActionFinished()
{
    MarkPlatformEventPending(kPendingBannerClicked);
}

void AdBannerLoaded()
{
    MarkPlatformEventPending(kPendingBannerLoaded);
}

void InterstitialAdLoaded()
{
    MarkPlatformEventPending(kPendingInterstitialLoaded);
}

void UpdateDisplayList(const std::vector<void*>& connectedScreens)
{
    // Marked before the early returns below, so the change is noted even when the script side
    // cannot rebuild its list.
    MarkPlatformEventPending(kPendingDisplaysUpdated);
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    if (scripting == nullptr)
        return;
    const ScriptingMethod& recreate = scripting->GetCommonClasses().display_RecreateDisplayList;
    // The screens travel as IntPtr values, which lets scripts hold the native pointers and hand
    // them back without knowing what they point to.
    ScriptingClassPtr pointerClass = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "IntPtr");
    if (recreate.IsEmpty() || pointerClass == nullptr)
        return;
    // The array keeps the order of the given screens. With none connected it is empty and the
    // script method is still called, so the old list does not linger.
    const int32_t count = static_cast<int32_t>(connectedScreens.size());
    ScriptingArrayPtr screens = ScriptingArrayNew(pointerClass, count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetPointerElement(screens, i, connectedScreens[i]);
    ScriptingInvocation invocation(recreate);
    invocation.AddArray(screens);
    invocation.Invoke();
}

void TouchesBegan(const ioskit::TouchSet& changed, const ioskit::TouchSet& all)
{
    // The four touch entry points do the same thing. The kind of event is not passed on, so the
    // processing has only the two touch sets to tell a begun touch from an ended one.
    ProcessTouchEvents(changed, all);
}

void TouchesMoved(const ioskit::TouchSet& changed, const ioskit::TouchSet& all)
{
    ProcessTouchEvents(changed, all);
}

void TouchesEnded(const ioskit::TouchSet& changed, const ioskit::TouchSet& all)
{
    ProcessTouchEvents(changed, all);
}

void TouchesCancelled(const ioskit::TouchSet& changed, const ioskit::TouchSet& all)
{
    ProcessTouchEvents(changed, all);
}

void SetViewTouchProcessing(ioskit::View* view, int32_t mode)
{
    SetViewTouchMode(view, mode);
}

void ClearViewTouchProcessing(ioskit::View* view)
{
    ClearViewTouchMode(view);
}

void QueueAcceleration(float x, float y, float z, double timestamp)
{
    PushAccelerationEvent(x, y, z, timestamp);
}

void SetGyroRotationRate(float x, float y, float z)
{
    // The raw rate and the unbiased one go to separate stores, so setting one through its function
    // does not replace the other.
    StoreGyroRotationRate(x, y, z);
}

void SetGyroRotationRateUnbiased(float x, float y, float z)
{
    StoreUnbiasedRotationRate(x, y, z);
}

void SetGyroGravity(float x, float y, float z)
{
    StoreGravity(x, y, z);
}

void SetGyroUserAcceleration(float x, float y, float z)
{
    StoreUserAcceleration(x, y, z);
}

void SetGyroAttitude(float x, float y, float z, float w)
{
    StoreAttitude(x, y, z, w);
}

void SetJoystickAxisValue(int32_t joystick, int32_t axis, float value)
{
    SetPadAxis(joystick, axis, value);
}

void SetJoystickButtonState(int32_t keyCode, bool pressed)
{
    // The button is given by key code alone, without the joystick number that the axis function
    // takes, so the code itself has to identify the pad.
    SetPadButton(keyCode, pressed);
}

bool RouteConsoleToPlatformLogIfNeeded()
{
    // A terminal or pipe has no position: only a redirected file keeps the engine's console output.
    std::fputc('\n', stdout);
    // The newline has to leave the stdio buffer before the probe, which looks at the descriptor's
    // own position.
    std::fflush(stdout);
    // A seek by 0 moves nothing and only tests for a position. In a fresh file the newline above
    // puts it at 1, so the output stays there and the result is false; a pipe gives -1 and goes on
    // to the routing.
    if (lseek(fileno(stdout), 0, SEEK_CUR) >= 0)
        return false;
    // Works in either order with "-logFile". If the redirection came first, the probe finds a file
    // and this line is not reached; if it comes later, RedirectLogToFileIfAsked removes this hook
    // again.
    SetConsolePrintHook(&BridgeConsoleToPlatformLog);
    return true;
}
