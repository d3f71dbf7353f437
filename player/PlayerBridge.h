// PlayerBridge: the plain functions through which the iOS shell drives the engine, and the shell functions
// the engine calls back. All run on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/RenderSurface.h"
#include "kits/ios/PlatformRecords.h"
#include "kits/ios/Value.h"
#include "kits/ios/View.h"

// Handed to the shell's present callback after every presented frame; durations in absolute-time units.
struct TavixFrameStats
{
    uint64_t fixedBehaviourManagerDuration = 0;
    uint64_t fixedPhysicsStepDuration = 0;
    uint64_t dynamicBehaviourManagerDuration = 0;   // Update and LateUpdate together
    uint64_t coroutineDuration = 0;                 // delayed calls
    uint64_t skinMeshUpdateDuration = 0;
    uint64_t animationUpdateDuration = 0;
    uint64_t renderDuration = 0;
    uint64_t deviceTicks0 = 0;                      // the device's two further tick counters
    uint64_t deviceRenderingTicks = 0;
    int32_t fixedUpdateCount = 0;
    uint64_t drawCallTime = 0;
    int32_t drawCallCount = 0;
    int32_t triCount = 0;
    int32_t vertCount = 0;
    uint64_t batchTime = 0;
    int32_t batchCount = 0;
    int32_t batchedTriCount = 0;
    int32_t batchedVertCount = 0;
};
static_assert(offsetof(TavixFrameStats, fixedUpdateCount) == 72);
static_assert(offsetof(TavixFrameStats, drawCallTime) == 80);
static_assert(offsetof(TavixFrameStats, batchTime) == 104);
static_assert(sizeof(TavixFrameStats) == 128);

// Rendering API codes shared by both sides.
enum TavixRenderingAPI : int32_t
{
    kRenderingAPINone = 0,
    kRenderingAPIGLES2 = 2,
    kRenderingAPIGLES3 = 3,
    kRenderingAPIMetal = 4,
};

// The shell's side, installed by the shell before start-up (the rendering API from its
// TavixSelectedRenderingAPI); an empty entry does nothing, and the API then reads 0.
struct ShellCallbacks
{
    int32_t (*selectedRenderingAPI)() = nullptr;
    void (*notifyGfxInited)() = nullptr;
    void (*notifyPresent)(const TavixFrameStats& stats) = nullptr;
    void (*notifyFramerateChange)(int32_t framesPerSecond) = nullptr;
    // Ends the process at once: nothing is shut down or saved. Does not return.
    void (*fatalStop)() = nullptr;
    // The screens behind the Display script API (a screen is the platform's screen object, null for the
    // placeholder display): the surface's size in pixels and its native buffers, false for a screen without a
    // display connection; and a rendering-resolution request in pixels.
    bool (*getDisplaySurfaceSize)(void* screen, int32_t& outWidth, int32_t& outHeight) = nullptr;
    bool (*getDisplaySurfaceBuffers)(void* screen, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth) = nullptr;
    void (*requestDisplayRenderingResolution)(void* screen, int32_t width, int32_t height) = nullptr;
};
void SetShellCallbacks(const ShellCallbacks& callbacks);
void NotifyGfxInited();
void NotifyPresent(const TavixFrameStats& stats);
void NotifyFramerateChange(int32_t framesPerSecond);
// The shell's fatal stop; returns only when the shell installed none.
void ShellFatalStop();
// The shell's display answers; an unset callback is reported and answers false or does nothing.
bool GetDisplaySurfaceSize(void* screen, int32_t& outWidth, int32_t& outHeight);
bool GetDisplaySurfaceBuffers(void* screen, void*& outColor, void*& outDepth);
void RequestDisplayRenderingResolution(void* screen, int32_t width, int32_t height);

// Start-up, frames and lifecycle. The three start-up functions end the process with status 1 on failure.
bool InitEngineCommandLine(int32_t argc, const char* const* argv);
void InitEngineNoGraphics(const char* bundlePath);
void StartEngineGraphics();
void LoadFirstLevel();
// Nothing while paused; after a quit request the engine is cleaned up and the process exits with status 0.
void RunPlayerFrame();
void RunPlayerLoopOnce();
void PrepareFrameInput();
void SetPlayerPaused(bool paused);
bool IsPlayerPaused();
void SetPlayerFocus(bool focus);
void CleanupEngine();
// 30 while unset or not positive, at most 60.
int32_t GetTargetFrameRate();
void WaitForGPU();
void SetAudioSessionActive(bool active);

// Rendering API and presenting.
bool IsRenderingAPIAllowed(int32_t api);
// The shell's chosen rendering API, 0 before the choice.
int32_t GetSelectedRenderingAPI();
// Builds the frame's statistics record and hands it to the shell.
void NotifyFramePresented();
// The current quality level's anti-aliasing samples, or the default without quality settings; 0 to 4.
int32_t GetAntiAliasingSamples(int32_t defaultSamples);
bool GetUse32BitDisplayBuffer();
bool GetUse24BitDepthBuffer();
bool GetUseOSAutorotation();
int32_t GetTargetResolutionSetting();
int32_t GetAccelerometerFrequency();
void OnUpdateSurfaceSize(int32_t width, int32_t height, int32_t contentOrientation);
// Whether the current context's GL extension string holds the name.
bool QueryGLExtension(const char* name);
// Engine render surfaces over the shell's display objects, through the device form of the API (1 or 2: the
// OpenGL ES 2.0 form, else the 3.0 form); null or nothing when no device of that form exists.
RenderSurfaceBase* CreateDisplayColorSurface(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc);
RenderSurfaceBase* CreateDisplayDepthSurface(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                             const DisplaySurfaceDesc& desc);
void DestroyDisplayColorSurface(int32_t api, RenderSurfaceBase* surface);
void DestroyDisplayDepthSurface(int32_t api, RenderSurfaceBase* surface);
void SetDisplaySurfacesFramebuffer(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The pair becomes the device's active render target.
void SetDisplayRenderTarget(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Waits for the GPU before the shell rebuilds the surfaces.
void ReleaseDisplayBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Copies the offscreen colour texture (a GL texture name) over the whole system buffer, the current target,
// with the built-in blit program; the viewport is the system size for the copy.
void BlitToSystemBufferGLES(uint32_t texture, uint32_t targetWidth, uint32_t targetHeight, uint32_t systemWidth,
                            uint32_t systemHeight);
// The device of the selected API takes the pair as its back buffer; the screen manager records its size.
void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Writes the pending screenshot from the finished frame (IsScreenshotPending says whether one is asked for).
void CaptureScreenshot();
void ActivateSecondaryDisplay(int32_t displayIndex, int32_t width, int32_t height);
void* GetSecondaryDisplaySurface(int32_t displayIndex);

// Orientation and system events.
bool IsAutorotationAllowed(int32_t orientationMask);
const char* GetLaunchStoryboardName();
void ReceivedLocalNotification(const ioskit::LocalNotification& notification);
void ReceivedRemoteNotification(const ioskit::Value& userInfo);
void ReceivedDeviceToken(const std::vector<uint8_t>& token);
void FailedToRegisterForRemoteNotifications(const ioskit::Error& error);
void AdBannerActionFinished();
void AdBannerLoaded();
void InterstitialAdLoaded();
// The screens that have a display connection, in the platform's order: rebuilds the script-side list.
void UpdateDisplayList(const std::vector<void*>& connectedScreens);

// Input.
void TouchesBegan(const ioskit::TouchSet& changed, const ioskit::TouchSet& all);
void TouchesMoved(const ioskit::TouchSet& changed, const ioskit::TouchSet& all);
void TouchesEnded(const ioskit::TouchSet& changed, const ioskit::TouchSet& all);
void TouchesCancelled(const ioskit::TouchSet& changed, const ioskit::TouchSet& all);
void SetViewTouchProcessing(ioskit::View* view, int32_t mode);
void ClearViewTouchProcessing(ioskit::View* view);
void QueueAcceleration(float x, float y, float z, double timestamp);
void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);
void SetJoystickAxisValue(int32_t joystick, int32_t axis, float value);
void SetJoystickButtonState(int32_t keyCode, bool pressed);

// Engine console output through the platform log when standard output is not a file (true when routed).
bool RouteConsoleToPlatformLogIfNeeded();
