// TavixAppController: the application delegate. It starts the engine in two stages (without graphics while
// launching, with graphics on the first activation), builds the window's view hierarchy, turns lifecycle
// callbacks into the engine's pause and focus states and paces frames with a display link.
#pragma once

#include "kits/ios/Application.h"
#include "kits/ios/DisplayLink.h"
#include "shell/LifeCycleListener.h"
#include "kits/ios/View.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class DisplayConnection;
class RenderPluginDelegate;
class TavixView;
struct TavixFrameStats;

extern const char* const kTavixDidReceiveLocalNotification;
extern const char* const kTavixDidReceiveRemoteNotification;
extern const char* const kTavixDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kTavixDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kTavixOnOpenURL;

// The delegate class handed to the application; an integration may name its subclass here before start-up.
std::string& AppControllerClassName();

class TavixAppController : public ioskit::ApplicationDelegate
{
public:
    TavixAppController();
    ~TavixAppController() override;

    // The controller of the running application (null when the delegate is something else).
    static TavixAppController* Current();

    bool DidFinishLaunching(ioskit::Application& application, const ioskit::Value& launchOptions) override;
    void DidBecomeActive(ioskit::Application& application) override;
    void WillResignActive(ioskit::Application& application) override;
    void DidEnterBackground(ioskit::Application& application) override;
    void WillEnterForeground(ioskit::Application& application) override;
    void DidReceiveMemoryWarning(ioskit::Application& application) override;
    void WillTerminate(ioskit::Application& application) override;
    void DidReceiveLocalNotification(ioskit::Application& application, const ioskit::LocalNotification& notification) override;
    void DidReceiveRemoteNotification(ioskit::Application& application, const ioskit::Value& userInfo) override;
    void DidRegisterForRemoteNotifications(ioskit::Application& application, const ioskit::Value::Bytes& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(ioskit::Application& application, const ioskit::Error& error) override;
    uint32_t SupportedInterfaceOrientationsForWindow(ioskit::Application&, ioskit::Window*) override { return 30; }
    bool OpenURL(ioskit::Application& application, const std::string& url, const std::string& sourceApplication,
                 const ioskit::Value& annotation) override;

    // The deferred engine start and the subclass hooks.
    virtual void startTavix();
    virtual void preStartTavix() {}
    virtual void shouldAttachRenderDelegate() {}

    TavixView* tavixView() const { return _tavixView.get(); }
    ioskit::Window* window() const { return _window; }
    ioskit::View* rootView() const { return _rootView.get(); }
    ioskit::ViewController* rootViewController() const { return _rootController.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    // The shell's one render-plugin delegate.
    RenderPluginDelegate* renderDelegate() const;
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate);
    ioskit::DisplayLink* displayLink() const { return _displayLink.get(); }

    bool paused() const;
    void setPaused(bool paused);

    // View handling, overridable.
    virtual void createViewHierarchyImpl();
    virtual std::shared_ptr<TavixView> initTavixViewImpl();
    virtual std::shared_ptr<ioskit::ViewController> createAutorotatingTavixViewController();
    virtual std::shared_ptr<ioskit::ViewController> createTavixViewControllerForOrientation(int32_t orientation);
    void createViewHierarchy();
    void releaseViewHierarchy();
    std::shared_ptr<ioskit::View> initTavixView();
    std::shared_ptr<ioskit::ViewController> createRootViewController();
    void showGameUI();
    void orientTavix(int32_t orientation);
    void updateOrientationFromController(ioskit::ViewController& controller);
    void transitionToViewController(std::shared_ptr<ioskit::ViewController> controller);
    void checkOrientationRequest();
    void onForcedOrientation(int32_t orientation);

    // Rendering: the API choice, the display link and the frame.
    void selectRenderingAPI();
    int32_t renderingAPI() const;
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited();
    void callbackPresent(const TavixFrameStats& stats);
    void callbackFramerateChange(int32_t framesPerSecond);

protected:
    std::shared_ptr<TavixView> _tavixView;
    std::unique_ptr<ioskit::DisplayLink> _displayLink;
    ioskit::Window* _window = nullptr;
    std::shared_ptr<ioskit::View> _rootView;
    std::shared_ptr<ioskit::ViewController> _rootController;
    DisplayConnection* _mainDisplay = nullptr;
};

// Shell state shared by the lifecycle and the frame code.
struct AppControllerState
{
    bool engineReady = false;
    bool didResignActive = false;
    bool startScheduled = false;
    bool suppressPresent = false;
    bool autoRotationActive = false;
};
AppControllerState& GetAppControllerState();
// A new launch on the host: flags cleared.
void ResetAppControllerState();

// Display-link frame intervals: at start (a non-positive target counts as 30, at most 60) and on a change
// while running (below 1 fps: every refresh).
int32_t DisplayLinkIntervalForStart(int32_t targetFrameRate);
int32_t DisplayLinkIntervalForChange(int32_t framesPerSecond);

// One frame: input, display preparation, the engine's frame (also while paused when asked), teardown.
void RunFrame(bool runEvenWhenPaused);
// What the present callback does with a frame: every display presents, unless presenting is suppressed or the
// application resigned active (the statistics are not read).
void PresentAfterFrame();
// The engine's graphics device asks for the main display's size while it is made.
void SetupMainDisplayRendering(int32_t& outWidth, int32_t& outHeight);
// Installs the controller's answers into the shell's app-controller facts.
void InstallAppControllerFacts();

// The system font folders and fallback font names, each null-terminated.
const char* const* GetSystemFontFolders();
const char* const* GetFallbackFontNames();
