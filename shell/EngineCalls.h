// EngineCalls: the engine functions and app-controller facts the shell's units use, installed at start-up.
//
// The shell reaches the engine only through the bridge's plain functions. Those that the splash, keyboard,
// device and sensor code call are gathered here as one table of function pointers, so the bridge installs
// them once and tests install recorders. An entry left null is skipped (a query answers its default).
#pragma once

#include <cstdint>
#include <memory>

#include <vector>

namespace ioskit
{
class Event;
struct Error;
struct LocalNotification;
class Touch;
class Value;
class View;
class ViewController;
}
namespace mtlkit
{
class MTLCommandBuffer;
class MTLTexture;
}
struct DisplaySurfaceDesc;
struct RenderSurfaceBase;

struct EngineCalls
{
    // Start-up, frames and lifecycle (the bridge's start-up functions end the process on failure).
    bool (*initEngineCommandLine)(int32_t argc, const char* const* argv) = nullptr;
    void (*initEngineNoGraphics)(const char* bundlePath) = nullptr;
    void (*startEngineGraphics)() = nullptr;
    void (*loadFirstLevel)() = nullptr;
    void (*runPlayerFrame)() = nullptr;
    void (*runPlayerLoopOnce)() = nullptr;
    void (*prepareFrameInput)() = nullptr;
    void (*setPlayerPaused)(bool paused) = nullptr;
    void (*setPlayerFocus)(bool focus) = nullptr;
    void (*cleanupEngine)() = nullptr;
    // Engine console output to the platform log when standard output is not a file.
    bool (*routeConsoleToPlatformLogIfNeeded)() = nullptr;
    // 30 while unset or not positive, at most 60 (30 when null).
    int32_t (*getTargetFrameRate)() = nullptr;
    void (*waitForGPU)() = nullptr;
    // The orientation the scripts ask for (1 to 4, 5 auto-rotation; 0 when null: none asked).
    int32_t (*getRequestedOrientation)() = nullptr;
    // The screen manager allows auto-rotation into the orientation of that engine mask (1, 2, 4, 8).
    bool (*isAutorotationAllowed)(int32_t orientationMask) = nullptr;
    // System events handed on.
    void (*receivedLocalNotification)(const ioskit::LocalNotification& notification) = nullptr;
    void (*receivedRemoteNotification)(const ioskit::Value& userInfo) = nullptr;
    void (*receivedDeviceToken)(const std::vector<uint8_t>& token) = nullptr;
    void (*failedToRegisterForRemoteNotifications)(const ioskit::Error& error) = nullptr;

    // Player settings (0 when absent).
    int32_t (*getTargetResolutionSetting)() = nullptr;

    // Touch routing of overlay views: mode 0 keeps the view's touches from the engine.
    void (*setViewTouchProcessing)(ioskit::View* view, int32_t mode) = nullptr;
    // Back to the handling of any view.
    void (*clearViewTouchProcessing)(ioskit::View* view) = nullptr;
    // The main view, whose coordinates mode 1 measures in; null before it goes.
    void (*setTouchMainView)(ioskit::View* view) = nullptr;
    bool (*isPlayerPaused)() = nullptr;
    // The main view's touches: the changed touches and the event they came with.
    void (*touchesBegan)(const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) = nullptr;
    void (*touchesMoved)(const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) = nullptr;
    void (*touchesEnded)(const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) = nullptr;
    void (*touchesCancelled)(const std::vector<ioskit::Touch*>& touches, const ioskit::Event& event) = nullptr;

    // Player settings of the display buffers.
    bool (*getUse32BitDisplayBuffer)() = nullptr;
    bool (*getUse24BitDepthBuffer)() = nullptr;
    bool (*getUseOSAutorotation)() = nullptr;
    // The screen manager: a resolution request, and the wanted sizes a surface rebuild compares with.
    void (*requestResolution)(uint32_t width, uint32_t height) = nullptr;
    void (*getTargetResolution)(int32_t& outWidth, int32_t& outHeight) = nullptr;
    void (*getSystemResolution)(int32_t& outWidth, int32_t& outHeight) = nullptr;
    void (*onUpdateSurfaceSize)(int32_t width, int32_t height, int32_t orientation) = nullptr;
    int32_t (*getAntiAliasingSamples)(int32_t defaultSamples) = nullptr;
    // IsRenderingAPIAllowed: the player setting targetIOSGraphics admits the API (all, when null).
    bool (*isRenderingAPIAllowed)(int32_t api) = nullptr;
    void (*updateDisplayList)() = nullptr;
    void (*releaseDisplayBuffers)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
    void (*setBackBufferSurfaces)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
    bool (*isScreenshotPending)() = nullptr;
    // Ad events for scripts: each marks its event, delivered once at the next frame's pending-event step.
    void (*signalBannerWasClicked)() = nullptr;
    void (*signalBannerWasLoaded)() = nullptr;
    void (*signalInterstitialWasLoaded)() = nullptr;
    void (*captureScreenshot)() = nullptr;

    // Engine render surfaces over the OpenGL ES surfaces' objects. A create reuses the existing surface when
    // given one; glObject 0 makes a surface without a GL object.
    bool (*queryGLExtension)(const char* name) = nullptr;
    RenderSurfaceBase* (*createDisplayColorSurface)(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                                    const DisplaySurfaceDesc& desc) = nullptr;
    RenderSurfaceBase* (*createDisplayDepthSurface)(int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                                    const DisplaySurfaceDesc& desc) = nullptr;
    void (*destroyDisplayColorSurface)(int32_t api, RenderSurfaceBase* surface) = nullptr;
    void (*destroyDisplayDepthSurface)(int32_t api, RenderSurfaceBase* surface) = nullptr;
    void (*setDisplaySurfacesFramebuffer)(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                          uint32_t framebuffer) = nullptr;
    void (*setDisplayRenderTarget)(int32_t api, RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
    // Copies the offscreen colour texture over the whole system buffer, the current render target.
    void (*blitToSystemBufferGLES)(uint32_t texture, uint32_t targetWidth, uint32_t targetHeight,
                                   uint32_t systemWidth, uint32_t systemHeight) = nullptr;

    // The same over the Metal surfaces' textures. A colour surface may resolve into a second texture; a null
    // texture leaves the surface empty (its texture comes later).
    RenderSurfaceBase* (*setDisplayColorSurfaceMTL)(RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                                    const std::shared_ptr<mtlkit::MTLTexture>& texture,
                                                    const std::shared_ptr<mtlkit::MTLTexture>& resolveTexture) = nullptr;
    RenderSurfaceBase* (*setDisplayDepthSurfaceMTL)(RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                                    const std::shared_ptr<mtlkit::MTLTexture>& depth,
                                                    const std::shared_ptr<mtlkit::MTLTexture>& stencil) = nullptr;
    RenderSurfaceBase* (*createEmptyDisplaySurfaceMTL)(const DisplaySurfaceDesc& desc, bool color) = nullptr;
    void (*destroyDisplaySurfaceMTL)(RenderSurfaceBase* surface) = nullptr;
    void (*beginDisplayFrameMTL)(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameCounter) = nullptr;
    std::shared_ptr<mtlkit::MTLCommandBuffer> (*getCurrentCommandBufferMTL)() = nullptr;
    // Runs on the command buffer's completion thread.
    void (*frameCompletedMTL)(uint32_t frameCounter) = nullptr;
    void (*setCurrentDisplayBuffersMTL)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
    void (*setDisplayRenderTargetMTL)(RenderSurfaceBase* color, RenderSurfaceBase* depth) = nullptr;
    void (*blitToSystemBufferMTL)(const std::shared_ptr<mtlkit::MTLTexture>& texture, uint32_t targetWidth,
                                  uint32_t targetHeight, uint32_t systemWidth, uint32_t systemHeight) = nullptr;
};

// What the shell's units need of the application controller.
struct AppControllerFacts
{
    // The root view the keyboard's input is added to; null before the view hierarchy exists.
    std::shared_ptr<ioskit::View> (*rootView)() = nullptr;
    // The main view's content orientation in interface numbering (1 portrait, 2 upside down, 3 and 4 the
    // landscapes); portrait when null.
    int32_t (*contentOrientation)() = nullptr;
    // The application delegate's root view controller (the object of the main view's notifications).
    ioskit::ViewController* (*rootViewController)() = nullptr;
    // The application delegate's updateOrientationFromController: with that controller.
    void (*updateOrientationFromController)(ioskit::ViewController& controller) = nullptr;
    // initTavixView: the main screen's view; null makes a TavixView from the main screen.
    std::shared_ptr<ioskit::View> (*initTavixView)() = nullptr;
    // The game UI is shown (frames may run outside the display link).
    bool (*isEngineReady)() = nullptr;
    // Presents do nothing while set.
    void (*setSuppressPresent)(bool suppress) = nullptr;
    // RunFrame: one frame now, also while paused when asked.
    void (*runFrame)(bool runEvenWhenPaused) = nullptr;
};

void SetEngineCalls(const EngineCalls& calls);
const EngineCalls& GetEngineCalls();
void SetAppControllerFacts(const AppControllerFacts& facts);
const AppControllerFacts& GetAppControllerFacts();

// The two app-controller facts, with their defaults when not installed.
std::shared_ptr<ioskit::View> GetShellRootView();
int32_t GetContentOrientation();
// A shell service over the game sets the engine's pause state: 2 (paused by the application) or 0 (running). Says so
// in the log, naming the service, when the engine's pause call is not installed.
void SetEnginePausedForService(bool paused, const char* service);
