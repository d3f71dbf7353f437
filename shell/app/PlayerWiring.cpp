// PlayerWiring: how tavix-player joins the shell to the engine.
#include "shell/app/PlayerWiring.h"

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "core/PlatformTime.h"
#include "kits/ios/Clock.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Screen.h"
#include "kits/ios/ScriptMessageFile.h"
#include "kits/ios/Touch.h"
#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/SystemMath.h"
#include "kits/ios/Bundle.h"
#include "network/HardwareReport.h"
#include "platform_ios/GLESContextBridge.h"
#include "platform_ios/NotificationsScriptBindings.h"
#include "platform_ios/ScriptMessageQueue.h"
#include "platform_ios/TouchScreenKeyboardIPhone.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelladromeTavixWrapper.h"
#include "kits/ios/ClassLookup.h"
#include "player/PlayerPrefs.h"
#include "player/InputTrace.h"
#include "player/PlayerBridge.h"
#include "player/iPhoneUtilities.h"
#include "player/ScreenManagerIPhone.h"
#include "player/TouchInput.h"
#include "shell/BridgeDisplayCalls.h"
#include "shell/CameraCapture.h"
#include "shell/PublisherHooks.h"
#include "shell/CVTextureCache.h"
#include "audio/VideoCaptureCalls.h"
#include "audio/WebCamTexture.h"
#include "shell/DeviceInfo.h"
#include "shell/ShellMain.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/KeyboardDelegate.h"
#include "shell/RenderingAPISelection.h"
#include "shell/ShellHttp.h"
#include "shell/TavixAppController.h"
#include "player/PlayerModuleCalls.h"
#include "player/TimeManager.h"
#include "render/CameraRegistry.h"
#include "render/ImmediateDrawing.h"
#include "render/SystemBufferBlit.h"
#include "textures/LowerResBlitTexture.h"
#include "textures/SubstanceSystem.h"
#include "textures/Texture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool s_InputTrace = false;
bool s_FrameStats = false;
uint64_t s_PresentedFrames = 0;
int64_t s_MaxFrames = -1;
PlayerRunSummary s_RunSummary;
uint32_t s_TracedInputFrame = 0;
std::function<void()> s_FrameStartCall;
std::function<void()> s_FrameEndCall;

// The screens that have a display connection, in the platform's order.
void WiringUpdateDisplayList()
{
    std::vector<void*> connected;
    for (ioskit::Screen* screen : ioskit::Screen::Screens())
    {
        if (DisplayManager::Instance().displayAvailable(screen))
            connected.push_back(screen);
    }
    UpdateDisplayList(connected);
}

// The Display script API's screens; the placeholder display (null) answers as the main screen. A pointer the
// display manager has no connection for is answered as absent, never read.
const ioskit::Screen* WiringScreenOf(void* screen)
{
    return screen != nullptr ? static_cast<const ioskit::Screen*>(screen) : &ioskit::Screen::Main();
}

bool WiringGetDisplaySurfaceSize(void* screen, int32_t& outWidth, int32_t& outHeight)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!GetDisplaySystemSize(WiringScreenOf(screen), width, height))
        return false;
    outWidth = static_cast<int32_t>(width);
    outHeight = static_cast<int32_t>(height);
    return true;
}

bool WiringGetDisplaySurfaceBuffers(void* screen, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
{
    return GetDisplayRenderingBuffers(WiringScreenOf(screen), &outColor, &outDepth);
}

// A negative size from a script asks for nothing larger than 0.
void WiringRequestDisplayRenderingResolution(void* screen, int32_t width, int32_t height)
{
    SetDisplayRenderingResolution(WiringScreenOf(screen), static_cast<uint32_t>(width > 0 ? width : 0),
                                  static_cast<uint32_t>(height > 0 ? height : 0));
}

void WiringPrint(const std::string& text)
{
    if (text.empty())
        return;
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// The input of a frame is printed once it is taken (a paused player takes none), its time after the frame ran.
void WiringPrepareFrameInput()
{
    if (s_FrameStartCall)
        s_FrameStartCall();
    const uint32_t before = GetInputFrameCounter();
    PrepareFrameInput();
    const uint32_t frame = GetInputFrameCounter();
    if (!s_InputTrace || frame == before)
        return;
    s_TracedInputFrame = frame;
    WiringPrint(FormatFrameInputTrace(frame));
}

void WiringPrintFrameTime()
{
    if (const TimeManager* time = TimeManager::Instance())
    {
        ++s_RunSummary.framesRun;
        s_RunSummary.gameTime = time->GetFrameClock().curTime;
    }
    if (s_InputTrace && s_TracedInputFrame != 0)
    {
        WiringPrint(FormatFrameTimeTrace(s_TracedInputFrame));
        s_TracedInputFrame = 0;
    }
}

// Past the frame limit no more frames run, though the host may still be finishing the turn that reached it.
bool WiringFrameLimitReached()
{
    return s_MaxFrames >= 0 && s_RunSummary.framesRun >= static_cast<uint64_t>(s_MaxFrames);
}

void WiringRunPlayerFrame()
{
    if (WiringFrameLimitReached())
        return;
    RunPlayerFrame();
    WiringPrintFrameTime();
    if (s_FrameEndCall)
        s_FrameEndCall();
}

void WiringRunPlayerLoopOnce()
{
    if (WiringFrameLimitReached())
        return;
    RunPlayerLoopOnce();
    WiringPrintFrameTime();
}

void WiringHideOnScreenKeyboard()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    if (keyboard != nullptr && keyboard->Active())
        keyboard->Hide();
}

// A frame drawn below the screen's resolution on Metal: the off-screen target's texture, under the blit texture's ID
// on the Metal device, drawn over the drawable through the blit shader. Metal images run top down, so the blit
// texture's texel height is negated.
void BlitToSystemBufferMTL(const std::shared_ptr<mtlkit::MTLTexture>& texture, uint32_t targetWidth,
                           uint32_t targetHeight, uint32_t systemWidth, uint32_t systemHeight)
{
    GfxDeviceMetal* device = GetMetalGfxDevice();
    if (device == nullptr || texture == nullptr)
        return;
    const GpuTextureId id = GetLowerResBlitTexture().SetSize(targetWidth, targetHeight, true);
    device->SetNativeTexture(id, texture);
    BlitLowerResTextureToSystemBuffer(systemWidth, systemHeight);
}

void InstallBridgeEngineCalls()
{
    EngineCalls calls = GetEngineCalls();
    calls.initEngineCommandLine = &InitEngineCommandLine;
    calls.initEngineNoGraphics = &InitEngineNoGraphics;
    calls.startEngineGraphics = &StartEngineGraphics;
    calls.loadFirstLevel = &LoadFirstLevel;
    calls.runPlayerFrame = &WiringRunPlayerFrame;
    calls.runPlayerLoopOnce = &WiringRunPlayerLoopOnce;
    calls.prepareFrameInput = &WiringPrepareFrameInput;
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
    // The main view's touches, and the touch routing of overlay views.
    calls.touchesBegan = [](const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) {
        TouchesBegan(touches, event.AllTouches());
    };
    calls.touchesMoved = [](const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) {
        TouchesMoved(touches, event.AllTouches());
    };
    calls.touchesEnded = [](const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) {
        TouchesEnded(touches, event.AllTouches());
    };
    calls.touchesCancelled = [](const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) {
        TouchesCancelled(touches, event.AllTouches());
    };
    calls.setViewTouchProcessing = &SetViewTouchProcessing;
    calls.clearViewTouchProcessing = &ClearViewTouchProcessing;
    calls.setTouchMainView = &SetTouchMainView;
    calls.signalBannerWasClicked = &AdBannerActionFinished;
    calls.signalBannerWasLoaded = &AdBannerLoaded;
    calls.signalInterstitialWasLoaded = &InterstitialAdLoaded;
    calls.updateDisplayList = &WiringUpdateDisplayList;
    AddBridgeDisplayCalls(calls);
    AddBridgeMetalCalls(calls);
    calls.blitToSystemBufferMTL = &BlitToSystemBufferMTL;
    SetEngineCalls(calls);

    ShellCallbacks shell;
    shell.selectedRenderingAPI = &SelectedRenderingAPI;
    shell.notifyGfxInited = [] {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackGfxInited();
    };
    shell.notifyPresent = [](const TavixFrameStats& stats) {
        if (s_FrameStats && IsGfxDevicePresent())
        {
            const GfxDeviceStats& device = GetMainGfxDevice().GetFrameStats();
            std::printf("frame-stats: frame %llu draw calls %d batches %d triangles %d vertices %d skinned on the CPU "
                        "%d on the GPU %d\n",
                        static_cast<unsigned long long>(++s_PresentedFrames), device.drawCalls, device.batches,
                        device.triangles, device.vertices, device.cpuSkinnedMeshes, device.gpuSkinnedMeshes);
            std::fflush(stdout);
        }
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackPresent(stats);
    };
    shell.notifyFramerateChange = [](int32_t framesPerSecond) {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->callbackFramerateChange(framesPerSecond);
    };
    // The fatal stop after an uncaught script exception: at once, with a status of its own (70), no clean-up.
    shell.fatalStop = [] { std::_Exit(70); };
    shell.getDisplaySurfaceSize = &WiringGetDisplaySurfaceSize;
    shell.getDisplaySurfaceBuffers = &WiringGetDisplaySurfaceBuffers;
    shell.requestDisplayRenderingResolution = &WiringRequestDisplayRenderingResolution;
    SetShellCallbacks(shell);
}

// What the shell offers the engine's modules.
void InstallShellModuleCalls()
{
    SET_PLAYER_MODULE_CALL(hideOnScreenKeyboard, &WiringHideOnScreenKeyboard);
    // On virtual time a frame waits for the procedural-texture worker's requests of the frames before it, so a
    // run shows the same generated textures at the same frame on any machine.
    ioskit::RunLoop::Main().SetVirtualTimeHold([] {
        SubstanceSystem* system = SubstanceSystem::Get();
        return system != nullptr && system->WakeWhenWorkerBusy();
    });
    // And a frame uploads only what was generated for the frames before it, never what the worker happened to
    // finish of its own requests by then.
    SubstanceSystem::SetFrameLockstep(&ioskit::IsVirtualTime);
}

// The engine's web requests travel over the shell's HTTP connection.
void InstallShellHttp()
{
    SetShellHttpCalls(MakeShellHttpCalls());
    InstallShellHttpMemory();
}

// Cameras measure their pixel rectangles against the drawable size from the moment it is known, so scripts of the
// first frame already convert screen points against the real screen.
void WiringSetCameraWindowRect(float x, float y, float width, float height)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetWindowRect(Rectf(x, y, width, height));
}

// The screen manager reads the device's DPI and hands size changes to the cameras.
void InstallScreenServices()
{
    ScreenManagerIPhoneServices services;
    services.getDeviceDPI = &GetDeviceDPI;
    services.setCameraWindowRect = &WiringSetCameraWindowRect;
    SetScreenManagerIPhoneServices(std::move(services));
}

// The OpenGL ES devices reach the shell's context through the platform layer.
void InstallGraphicsDevices()
{
    GLESContextServices services;
    services.getMainGLESContext = &GetMainGLESContext;
    services.setupMainDisplayRendering = [](int& width, int& height) { SetupMainDisplayRendering(width, height); };
    services.fetchMainDisplayContext = &GetMainDisplayGLContext;
    services.setCameraWindowRect = &WiringSetCameraWindowRect;
    SetGLESContextServices(std::move(services));

    GLESContextCalls context;
    context.prepareContext = &GLESContextInit;
    context.makeMainContextCurrent = &GLESContextMakeCurrent;
    context.clearCurrentContext = &GLESContextClearCurrent;
    context.isContextValid = &GLESContextIsValid;
    context.queryContextRecreated = &GLESContextHandleInvalid;
    context.shutdownContext = &GLESContextDestroy;
    SetGLESContextCalls(context);
    // After a context loss the device has every texture send its pixels again; render textures keep their
    // surfaces, whose storage the device made again, and take their sampling settings.
    SetRecreateGpuObjectsHook([](uint32_t kinds) {
        if ((kinds & (kGfxGpuObjectTextures | kGfxGpuObjectRenderTextures)) != 0)
            Texture::RefreshAllOnDevice(false, true, true);
    });
    // The capability record estimates video memory and decides the full feature set from the system memory.
    SetPhysicalMemoryQuery(&QueryPhysicalMemoryMegabytes);
    RegisterGLESDevices();
}

// The Metal device reaches the shell's Metal objects and frame, and clears drawn targets with the render layer's
// quad.
void InstallMetalDevice()
{
    MetalShellServices services;
    services.setupMainDisplayRendering = [](int32_t& width, int32_t& height) { SetupMainDisplayRendering(width, height); };
    services.metalDevice = &GetMetalDevice;
    services.metalBundle = &GetMetalBundle;
    services.commandQueue = &GetMetalCommandQueue;
    services.startFrameRendering = &StartFrameRenderingOnAllDisplays;
    services.setCameraWindowRect = &WiringSetCameraWindowRect;
    SetMetalShellServices(services);
    SetMetalQuadClear(&ClearWithQuad);
    SetMetalOSVersionQuery([] { return GetOSVersionFlags().ios81; });
    RegisterMetalDevice();
}

// --gfx-threaded: start-up puts the threaded client with its worker in front of the device. The worker holds the
// GL context; the shell's display-surface calls, which use it on the main thread, take it over for their length.
// The display calls reach the real device's surfaces and framebuffers: with a worker they run holding the
// context, so they are neither made without one nor beside the worker's use of the same records.
void TakeDeviceContext()
{
    if (GetGfxThreadingMode() == kGfxThreadingThreaded && IsGfxDevicePresent())
        GetMainGfxDevice().AcquireContext();
}

void GiveDeviceContext()
{
    if (GetGfxThreadingMode() == kGfxThreadingThreaded && IsGfxDevicePresent())
        GetMainGfxDevice().ReleaseContext();
}

struct DisplayCallsWithContext
{
    static inline EngineCalls original;
    static RenderSurfaceBase* CreateColor(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                          const DisplaySurfaceDesc& desc)
    {
        TakeDeviceContext();
        RenderSurfaceBase* surface = original.createDisplayColorSurface(api, existing, glObject, desc);
        GiveDeviceContext();
        return surface;
    }
    static RenderSurfaceBase* CreateDepth(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                          const DisplaySurfaceDesc& desc)
    {
        TakeDeviceContext();
        RenderSurfaceBase* surface = original.createDisplayDepthSurface(api, existing, glObject, desc);
        GiveDeviceContext();
        return surface;
    }
    static void DestroyColor(int32_t api, RenderSurfaceBase* surface)
    {
        TakeDeviceContext();
        original.destroyDisplayColorSurface(api, surface);
        GiveDeviceContext();
    }
    static void DestroyDepth(int32_t api, RenderSurfaceBase* surface)
    {
        TakeDeviceContext();
        original.destroyDisplayDepthSurface(api, surface);
        GiveDeviceContext();
    }
    static void SetFramebuffer(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
    {
        TakeDeviceContext();
        original.setDisplaySurfacesFramebuffer(api, color, depth, framebuffer);
        GiveDeviceContext();
    }
    static void SetBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        TakeDeviceContext();
        original.setBackBufferSurfaces(color, depth);
        GiveDeviceContext();
    }
};

void InstallThreadedDevice(bool threaded)
{
    if (threaded)
    {
        EngineCalls calls = GetEngineCalls();
        DisplayCallsWithContext::original = calls;
        if (calls.createDisplayColorSurface != nullptr)
            calls.createDisplayColorSurface = &DisplayCallsWithContext::CreateColor;
        if (calls.createDisplayDepthSurface != nullptr)
            calls.createDisplayDepthSurface = &DisplayCallsWithContext::CreateDepth;
        if (calls.destroyDisplayColorSurface != nullptr)
            calls.destroyDisplayColorSurface = &DisplayCallsWithContext::DestroyColor;
        if (calls.destroyDisplayDepthSurface != nullptr)
            calls.destroyDisplayDepthSurface = &DisplayCallsWithContext::DestroyDepth;
        if (calls.setDisplaySurfacesFramebuffer != nullptr)
            calls.setDisplaySurfacesFramebuffer = &DisplayCallsWithContext::SetFramebuffer;
        if (calls.setBackBufferSurfaces != nullptr)
            calls.setBackBufferSurfaces = &DisplayCallsWithContext::SetBackBuffer;
        SetEngineCalls(calls);
    }
    // The shell's present reads the application's state of the main thread (a suppressed first frame).
    RequestThreadedGfxDevice(threaded, true);
    ContextHandOverHooks hooks;
    if (threaded)
    {
        // Only while the main device is the threaded client; the acquisition nests.
        hooks.take = &TakeDeviceContext;
        hooks.give = &GiveDeviceContext;
    }
    SetContextHandOverHooks(hooks);
}

// Script dates come from the device's date, so scripts and the notification scheduler agree and a virtual-time
// run sees the same dates every time.
int64_t WiringHostUtcNowTicks()
{
    constexpr int64_t kReferenceDateTicks = 631139040000000000;  // 2001-01-01 00:00:00 UTC
    return kReferenceDateTicks + std::llround(ioskit::HostDateNow() * 1e7);
}

// File and cache times, in whole seconds since 1970, on the same device date.
int64_t WiringHostUnixSeconds()
{
    return static_cast<int64_t>(std::floor(ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate));
}

// Stopwatch timestamps (100 ns units) on the host's monotonic clock, virtual or real.
int64_t WiringHostStopwatchTimestamp()
{
    return static_cast<int64_t>(ioskit::AbsoluteTicks() / 100);
}

// The notification natives' device services, and the one date and clock that script dates, stopwatches and the
// engine's file times read.
void InstallNotificationServices()
{
    iPhoneDeviceServiceCalls calls;
    calls.getDeviceGeneration = &GetDeviceGeneration;
    calls.setPathNoBackupAttribute = &SetPathNoBackupAttribute;
    SetIPhoneDeviceServiceCalls(calls);
    ravlex::SetUtcNowTicksSource(&WiringHostUtcNowTicks);
    ravlex::SetStopwatchClock(&WiringHostStopwatchTimestamp);
    SetWallClockSource(&WiringHostUnixSeconds);
}

// Web-cam textures reach the host's cameras through the shell's capture; its frames go to the web-cam texture.
void InstallVideoCapture()
{
    VideoCaptureCalls calls;
    calls.listDevices = &TavixCameraCaptureListDevices;
    calls.create = &TavixCameraCaptureCreate;
    calls.start = &TavixCameraCaptureStart;
    calls.pause = &TavixCameraCapturePause;
    calls.destroy = &TavixCameraCaptureDestroy;
    calls.frameSize = &TavixCameraCaptureFrameSize;
    calls.readToMemory = &TavixCameraCaptureReadToMemory;
    calls.rotationDeg = &TavixCameraCaptureVideoRotationDeg;
    calls.isFlipped = &TavixCameraCaptureIsFlipped;
    calls.selectedRenderingAPI = &SelectedRenderingAPI;
    calls.isTextureCacheSupported = &IsCVTextureCacheSupported;
    calls.createPlaceholderTexture = &MetalCreatePlaceholderTexture;
    SetVideoCaptureCalls(calls);
    SetCameraCaptureFrameCallback(&WebCamTexture::OnCaptureFrame);
}
}

// The one-time hardware report: the host's device facts and screen, and the endpoint and salt a build sets in its
// Info.plist (no endpoint: no report).
void WiringReportScreenSize(uint32_t& outWidth, uint32_t& outHeight)
{
    const ScreenManager* screen = ScreenManager::Instance();
    outWidth = screen != nullptr ? static_cast<uint32_t>(screen->GetWidth()) : 0u;
    outHeight = screen != nullptr ? static_cast<uint32_t>(screen->GetHeight()) : 0u;
}

void InstallHardwareReport()
{
    HardwareReportDeviceFacts facts;
    facts.operatingSystem = &GetOperatingSystemString;
    facts.processorType = &GetProcessorTypeString;
    facts.physicalMemoryMB = &QueryPhysicalMemoryMegabytes;
    facts.deviceIdentifier = &GetDeviceUniqueIdentifier;
    facts.deviceModel = &GetDeviceModel;
    facts.screenSize = &WiringReportScreenSize;
    SetHardwareReportDeviceFacts(facts);
    StatsEndpointSetting setting;
    ioskit::Bundle& bundle = ioskit::Bundle::Main();
    if (const ioskit::Value* endpoint = bundle.ObjectForInfoDictionaryKey(kStatsEndpointInfoKey))
        setting.endpoint = endpoint->StringValue();
    if (const ioskit::Value* salt = bundle.ObjectForInfoDictionaryKey(kStatsSaltInfoKey))
        if (!salt->StringValue().empty())
            setting.salt = salt->StringValue();
    SetStatsEndpointSetting(setting);
    SET_PLAYER_MODULE_CALL(sendHardwareReport, &SendHardwareReport);
    SET_PLAYER_MODULE_CALL(deleteHardwareReport, &ReleaseHardwareReport);
}

void SetPlayerFrameStartCall(std::function<void()> call)
{
    s_FrameStartCall = std::move(call);
}

void SetPlayerFrameEndCall(std::function<void()> call)
{
    s_FrameEndCall = std::move(call);
}

const PlayerRunSummary& GetPlayerRunSummary()
{
    return s_RunSummary;
}

// Scripts' keyboards and text fields reach the shell's keyboard delegate; their hide is the one level loading
// calls.
void InstallOnScreenKeyboard()
{
    OnScreenKeyboardShellCalls calls;
    calls.show = &KeyboardShow;
    calls.hide = &WiringHideOnScreenKeyboard;
    calls.setText = &KeyboardSetText;
    calls.getText = &KeyboardGetText;
    calls.isActive = &KeyboardIsActive;
    calls.isDone = &KeyboardIsDone;
    calls.wasCanceled = &KeyboardWasCanceled;
    calls.setInputHidden = &KeyboardSetInputHidden;
    SetOnScreenKeyboardShellCalls(calls);
}

namespace
{
// The game project's engine utilities the SDK's wrapper finds by name: the player pause (with the preferences
// written out, as a paused game may be ended) and the audio switch.
const pelk::TavixUtilsClass& TavixUtilsClassObject()
{
    static const pelk::TavixUtilsClass s_Utils{[](bool paused) {
                                                   SetPlayerPaused(paused);
                                                   UserDefaultsPrefs::Synchronize();
                                               },
                                               [](bool active) { SetAudioSessionActive(active); }};
    return s_Utils;
}

// The launch hands the SDK its log echo (the crash reporter's log), the engine's script message queue for the
// wrapper's events, and the engine utilities class, before the application starts.
void InstallPublisherSdkHooks()
{
    PublisherHooks hooks = GetPublisherHooks();
    hooks.setLogEcho = &pelk::setLogEcho;
    SetPublisherHooks(hooks);
    pelk::setScriptMessageSender(&SendScriptMessageFromNative);
    ioskit::RegisterClass({pelk::kTavixUtilsClassName, "", {}, [] {
                               return const_cast<void*>(static_cast<const void*>(&TavixUtilsClassObject()));
                           }});
}
}

void InstallPlayerWiring(const PlayerWiringOptions& options)
{
    s_RunSummary = PlayerRunSummary{};
    s_InputTrace = options.inputTrace;
    s_FrameStats = options.frameStats;
    s_PresentedFrames = 0;
    s_MaxFrames = options.maxFrames;
    s_TracedInputFrame = 0;
    InstallBridgeEngineCalls();
    InstallShellModuleCalls();
    InstallScreenServices();
    InstallGraphicsDevices();
    InstallMetalDevice();
    InstallNotificationServices();
    InstallShellHttp();
    InstallHardwareReport();
    InstallVideoCapture();
    InstallThreadedDevice(options.gfxThreaded);
    InstallOnScreenKeyboard();
    InstallPublisherSdkHooks();
}

void AppendScriptMessageLine(const ioskit::ScriptMessageLine& line)
{
    if (line.kind == ioskit::ScriptMessageValueKind::None)
    {
        SendScriptMessageFromNative(line.objectPath.c_str(), line.methodName.c_str(), nullptr);
        return;
    }
    // Texts go with their length: a file's text may hold a NUL byte.
    ScriptMessage message;
    message.objectName = MakeScriptMessageText(line.objectPath.data(), static_cast<int64_t>(line.objectPath.size()));
    message.methodName = MakeScriptMessageText(line.methodName.data(), static_cast<int64_t>(line.methodName.size()));
    switch (line.kind)
    {
    case ioskit::ScriptMessageValueKind::Int:
        message.argument.kind = kScriptMessageArgumentInteger;
        message.argument.integerValue = line.intValue;
        break;
    case ioskit::ScriptMessageValueKind::Float:
        message.argument.kind = kScriptMessageArgumentFloat;
        message.argument.floatValue = line.floatValue;
        break;
    default:
        message.argument.kind = kScriptMessageArgumentText;
        message.argument.text = MakeScriptMessageText(line.text.data(), static_cast<int64_t>(line.text.size()));
        break;
    }
    AppendScriptMessages(GetScriptMessageQueue(), 1, &message);
    DestroyScriptMessage(message);
}
