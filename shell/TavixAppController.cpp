// TavixAppController: the application delegate: two-stage engine start, view hierarchy, lifecycle, frames.
#include "shell/TavixAppController.h"

#include "core/Log.h"
#include "kits/ios/Device.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/PropertyList.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Screen.h"
#include "shell/ActivityIndicator.h"
#include "shell/DisplayConnection.h"
#include "shell/DisplayManager.h"
#include "shell/EngineCalls.h"
#include "shell/GlesHelper.h"
#include "shell/KeyboardDelegate.h"
#include "shell/MetalHelper.h"
#include "shell/PublisherHooks.h"
#include "shell/RenderPluginDelegate.h"
#include "shell/RenderingAPISelection.h"
#include "shell/SplashScreen.h"
#include "shell/StatusBarAnswers.h"
#include "shell/TavixDisplaySurface.h"
#include "shell/TavixView.h"
#include "shell/TavixViewControllerBase.h"
#include "shell/DeviceInfo.h"
#include "kits/eagl/EAGLContext.h"
#include "player/Sensors.h"
#include "shell/MoviePlayerContext.h"

#include <cstdio>
#include <cstdlib>

// The names posted to the notification center by the delegate methods below, with the controller
// as sender. Observers may match the text itself, so changing a string cuts them off even if the
// constant keeps its name.
const char* const kTavixDidReceiveLocalNotification = "kTavixDidReceiveLocalNotification";
const char* const kTavixDidReceiveRemoteNotification = "kTavixDidReceiveRemoteNotification";
const char* const kTavixDidRegisterForRemoteNotificationsWithDeviceToken =
    "kTavixDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kTavixDidFailToRegisterForRemoteNotificationsWithError =
    "kTavixDidFailToRegisterForRemoteNotificationsWithError";
const char* const kTavixOnOpenURL = "kTavixOnOpenURL";

namespace
{
// Shared by the controller's methods, PresentAfterFrame and the functions in
// InstallAppControllerFacts. It lives outside the controller, so destroying a controller does not
// reset it; ResetAppControllerState does.
AppControllerState s_AppControllerState;
// Not owned: the constructor sets it and the destructor clears it.
TavixAppController* s_CurrentAppController = nullptr;

// Registers the class under its name during static initialisation; the same text is the default in
// AppControllerClassName, so the two must be changed together.
const ioskit::DelegateClassRegistration<TavixAppController> s_AppControllerRegistration("TavixAppController");

// Internal assertions report programming errors of subclasses and callers; the run goes on.
void AppControllerAssert(const char* message)
{
    ErrorString(message);
}

// Lifecycle lines go to standard output at once, so a watcher sees them as they happen.
void AppControllerPrint(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

const EngineCalls& AppControllerCalls()
{
    return GetEngineCalls();
}

bool AppControllerPlayerPaused()
{
    const EngineCalls& calls = AppControllerCalls();
    // Without the hook the player counts as running, so repaint goes on making frames.
    return calls.isPlayerPaused != nullptr && calls.isPlayerPaused();
}

void AppControllerSetFocus(bool focus)
{
    if (AppControllerCalls().setPlayerFocus != nullptr)
        AppControllerCalls().setPlayerFocus(focus);
}

void AppControllerSetPaused(bool paused)
{
    if (AppControllerCalls().setPlayerPaused != nullptr)
        AppControllerCalls().setPlayerPaused(paused);
}

// Engine numbering: 1 to 4 ask for one fixed orientation, 5 for auto-rotation, and 0, also the
// answer without the hook, means nothing has been asked.
int32_t AppControllerRequestedOrientation()
{
    const EngineCalls& calls = AppControllerCalls();
    return calls.getRequestedOrientation != nullptr ? calls.getRequestedOrientation() : 0;
}

// The platform mask of each engine orientation 1 to 4.
uint32_t AppControllerPlatformMask(int32_t orientation)
{
    // Orientation 1 gives 2 and orientation 4 gives 16; a value outside the range falls back to 2,
    // the same mask as orientation 1.
    return orientation >= 1 && orientation <= 4 ? 1u << orientation : 2u;
}
}

// The auto-rotating root controller: the orientations the screen manager allows.
class TavixDefaultViewController : public TavixViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override
    {
        // A fixed request answers with its one bit, so a request of 3 returns 8 and the system has
        // nothing else to turn to.
        const int32_t requested = AppControllerRequestedOrientation();
        if (requested != 5)
            return AppControllerPlatformMask(requested);
        const EngineCalls& calls = AppControllerCalls();
        uint32_t mask = 0;
        for (int32_t orientation = 1; orientation <= 4; ++orientation)
        {
            // The engine counts its mask from bit 0 and the platform from bit 1: for orientation 3
            // the hook is asked with 4, and 8 is added to the result.
            const int32_t engineMask = 1 << (orientation - 1);
            // Without the hook every orientation is allowed, which makes the mask 2 + 4 + 8 + 16 =
            // 30.
            if (calls.isAutorotationAllowed == nullptr || calls.isAutorotationAllowed(engineMask))
                mask |= AppControllerPlatformMask(orientation);
        }
        return mask;
    }
    bool ShouldAutorotate() const override { return true; }
    bool ShouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation interfaceOrientation) const override
    {
        int32_t engineMask = 1;
        // One call gives both forms needed below: the engine orientation for comparing with a
        // fixed request, and the engine mask for asking about auto-rotation.
        const int32_t orientation = InterfaceToScreenOrientation(static_cast<int32_t>(interfaceOrientation), &engineMask);
        const int32_t requested = AppControllerRequestedOrientation();
        if (requested == 5)
        {
            const EngineCalls& calls = AppControllerCalls();
            return calls.isAutorotationAllowed == nullptr || calls.isAutorotationAllowed(engineMask);
        }
        return orientation == requested;
    }
};

// Returned by reference, so a caller can assign another delegate class name; the function-local
// static is built on first use, even when that happens during static initialisation.
std::string& AppControllerClassName()
{
    static std::string name = "TavixAppController";
    return name;
}

AppControllerState& GetAppControllerState()
{
    return s_AppControllerState;
}

// Puts the start flags back to their defaults, so the next activation schedules the engine start
// again. The current controller pointer is left alone.
void ResetAppControllerState()
{
    s_AppControllerState = AppControllerState{};
}

TavixAppController::TavixAppController()
{
    s_CurrentAppController = this;
}

TavixAppController::~TavixAppController()
{
    // The sensors and overlays are stopped first, while the views and the window they may use are
    // still held by the members.
    StopSensors();
    releaseViewHierarchy();
    // initTavixView handed the engine a raw pointer to the view, so it is withdrawn before the
    // member lets the view go.
    if (_tavixView != nullptr && GetEngineCalls().setTouchMainView != nullptr)
        GetEngineCalls().setTouchMainView(nullptr);
    // The link's callback captures this, so the link must stop firing before the object is gone.
    if (_displayLink != nullptr)
        _displayLink->Invalidate();
    // A newer controller may have taken the place already; destroying the older one must not clear
    // it.
    if (s_CurrentAppController == this)
        s_CurrentAppController = nullptr;
}

TavixAppController* TavixAppController::Current()
{
    return s_CurrentAppController;
}

// First stage of the start: the engine without graphics, the rendering API, the main display and
// the view hierarchy under the splash. The second stage, startTavix, waits for the first
// DidBecomeActive.
bool TavixAppController::DidFinishLaunching(ioskit::Application& application, const ioskit::Value& launchOptions)
{
    AppControllerPrint("-> applicationDidFinishLaunching()");
    const EngineCalls& calls = AppControllerCalls();
    // The options are a dictionary only when the launch had a reason to pass on; a notification
    // that launched the application takes the same engine hook as one that arrives while it runs.
    if (launchOptions.GetKind() == ioskit::Value::Kind::Dictionary)
    {
        if (const ioskit::Value* local = launchOptions.Find("UIApplicationLaunchOptionsLocalNotificationKey"))
        {
            if (calls.receivedLocalNotification != nullptr)
                calls.receivedLocalNotification(ioskit::LocalNotificationFromProperties(*local));
        }
        if (const ioskit::Value* remote = launchOptions.Find("UIApplicationLaunchOptionsRemoteNotificationKey"))
        {
            if (calls.receivedRemoteNotification != nullptr)
                calls.receivedRemoteNotification(*remote);
        }
    }
    ioskit::Device& device = ioskit::Device::Current();
    // Begin calls nest on iOS, so a second one would need a second end call to stop the device
    // notifications.
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    if (calls.initEngineNoGraphics != nullptr)
        calls.initEngineNoGraphics(ioskit::Bundle::Main().BundlePath().c_str());

    // The choice must be made before InitializeForAPI below, which is given the chosen API, and
    // before a display or view is created.
    selectRenderingAPI();
    if (SelectedRenderingAPI() == 0)
    {
        // Nothing can draw: say so and end, rather than go on without a device.
        std::fprintf(stderr, "No rendering API could be created, quitting player!\n");
        std::fflush(stderr);
        std::exit(1);
    }
    TavixRenderingView::InitializeForAPI(renderingAPI());
    StartPublisherServices();

    DisplayManager::Initialize();
    _mainDisplay = DisplayManager::Instance().mainDisplay();
    // The view is created before the window is read, and createViewHierarchy then refuses to go on
    // unless both _window and _tavixView are set.
    _mainDisplay->createView(true, false);
    _window = _mainDisplay->window();

    KeyboardDelegate::Initialize();
    createViewHierarchy();
    preStartTavix();
    (void)application;
    return true;
}

// Once the engine is ready this resumes it after a resign; before that, it schedules the one
// graphics start.
void TavixAppController::DidBecomeActive(ioskit::Application& application)
{
    AppControllerPrint("-> applicationDidBecomeActive()");
    AppControllerState& state = s_AppControllerState;
    if (state.engineReady)
    {
        // The player is resumed only after a resign, which paused it; an activation without one
        // leaves a pause set elsewhere in place.
        if (state.didResignActive)
            AppControllerSetPaused(false);
        AppControllerSetFocus(true);
    }
    else if (!state.startScheduled)
    {
        // engineReady turns true much later, in showGameUI, so this flag keeps a second activation
        // in between from queueing another start.
        state.startScheduled = true;
        (void)application;
        // The start is put off to the next run loop turn, so this callback returns to the system
        // before the graphics and the first level load.
        ioskit::RunLoop::Main().PerformNextTurn([this] { startTavix(); });
    }
    // Cleared on both paths; while it is set, the display link skips its repaint and
    // PresentAfterFrame drops the frame.
    state.didResignActive = false;
}

// Second stage of the start. The order matters: graphics, displays, orientation, first level, game
// UI, and last the display link that drives the frames from then on.
void TavixAppController::startTavix()
{
    AppControllerState& state = s_AppControllerState;
    // showGameUI sets engineReady during the first run, so a repeated call is reported and changes
    // nothing.
    if (state.engineReady)
    {
        AppControllerAssert("[TavixAppController startTavix:] called after Tavix has been initialized");
        return;
    }
    const EngineCalls& calls = AppControllerCalls();
    if (calls.startEngineGraphics != nullptr)
        calls.startEngineGraphics();
    DisplayManager::Instance().updateDisplayListInTavix();
    // The splash controller is asked while it still exists, since showGameUI takes the splash
    // down; the first level then loads with the orientation the user is already looking at.
    if (SplashScreenController* splash = SplashScreenController::Instance())
        updateOrientationFromController(*splash);
    if (calls.loadFirstLevel != nullptr)
        calls.loadFirstLevel();
    showGameUI();
    // Created after showGameUI, so no frame from the link can come before the surface is rebuilt
    // and engineReady is set.
    createDisplayLink();
    AppControllerSetFocus(true);
}

// Takes focus, pauses, and runs one last frame. Before the engine is ready only the flag is set,
// and the next activation clears it.
void TavixAppController::WillResignActive(ioskit::Application&)
{
    AppControllerPrint("-> applicationWillResignActive()");
    AppControllerState& state = s_AppControllerState;
    if (state.engineReady)
    {
        AppControllerSetFocus(false);
        AppControllerSetPaused(true);
        // A movie over the game ends here; its end sets the engine running.
        StopCurrentMovie();
        // The pause reaches scripts and the screen before the application is suspended.
        RunFrame(true);
    }
    // Set after the last frame on purpose: PresentAfterFrame drops frames while the flag is true,
    // so setting it earlier would keep the paused picture off the screen.
    state.didResignActive = true;
}

void TavixAppController::DidEnterBackground(ioskit::Application&)
{
    AppControllerPrint("-> applicationDidEnterBackground()");
}

void TavixAppController::WillEnterForeground(ioskit::Application&)
{
    AppControllerPrint("-> applicationWillEnterForeground()");
    // Before the engine is ready there is nothing to renew here: showGameUI builds the surface
    // itself.
    if (s_AppControllerState.engineReady && _tavixView != nullptr)
        _tavixView->recreateGLESSurfaceIfNeeded();
}

void TavixAppController::DidReceiveMemoryWarning(ioskit::Application&)
{
    AppControllerPrint("WARNING -> applicationDidReceiveMemoryWarning()");
}

void TavixAppController::WillTerminate(ioskit::Application&)
{
    AppControllerPrint("-> applicationWillTerminate()");
    if (AppControllerCalls().cleanupEngine != nullptr)
        AppControllerCalls().cleanupEngine();
}

void TavixAppController::DidReceiveLocalNotification(ioskit::Application&, const ioskit::LocalNotification& notification)
{
    // Observers in the notification center are told before the engine hook, and they are told even
    // if the hook is unset; the other notification callbacks keep the same order.
    ioskit::NotificationCenter::Default().Post(kTavixDidReceiveLocalNotification, this, notification.userInfo);
    if (AppControllerCalls().receivedLocalNotification != nullptr)
        AppControllerCalls().receivedLocalNotification(notification);
}

void TavixAppController::DidReceiveRemoteNotification(ioskit::Application&, const ioskit::Value& userInfo)
{
    ioskit::NotificationCenter::Default().Post(kTavixDidReceiveRemoteNotification, this, userInfo);
    if (AppControllerCalls().receivedRemoteNotification != nullptr)
        AppControllerCalls().receivedRemoteNotification(userInfo);
}

void TavixAppController::DidRegisterForRemoteNotifications(ioskit::Application&, const ioskit::Value::Bytes& deviceToken)
{
    // Observers get the token wrapped as a data value, while the engine hook gets the raw bytes.
    ioskit::NotificationCenter::Default().Post(kTavixDidRegisterForRemoteNotificationsWithDeviceToken, this,
                                               ioskit::Value::Data(deviceToken));
    if (AppControllerCalls().receivedDeviceToken != nullptr)
        AppControllerCalls().receivedDeviceToken(deviceToken);
}

void TavixAppController::DidFailToRegisterForRemoteNotifications(ioskit::Application&, const ioskit::Error& error)
{
    ioskit::Value::DictionaryType info;
    info["domain"] = ioskit::Value(error.domain);
    info["code"] = ioskit::Value::Integer(error.code);
    // The description is optional, so its key is left out when there is none; the domain and the
    // code are present in each post.
    if (error.localizedDescription.has_value())
        info["localizedDescription"] = ioskit::Value(*error.localizedDescription);
    ioskit::NotificationCenter::Default().Post(kTavixDidFailToRegisterForRemoteNotificationsWithError, this,
                                               ioskit::Value::Dictionary(std::move(info)));
    if (AppControllerCalls().failedToRegisterForRemoteNotifications != nullptr)
        AppControllerCalls().failedToRegisterForRemoteNotifications(error);
}

bool TavixAppController::OpenURL(ioskit::Application&, const std::string& url, const std::string& sourceApplication,
                                 const ioskit::Value& annotation)
{
    // Empty texts and a null annotation get no key, so observers must test for each one. The post
    // goes out even with an empty dictionary, and the answer is true whatever the URL.
    ioskit::Value::DictionaryType info;
    if (!url.empty())
        info["url"] = ioskit::Value(url);
    if (!sourceApplication.empty())
        info["sourceApplication"] = ioskit::Value(sourceApplication);
    if (annotation.GetKind() != ioskit::Value::Kind::Null)
        info["annotation"] = annotation;
    ioskit::NotificationCenter::Default().Post(kTavixOnOpenURL, this, ioskit::Value::Dictionary(std::move(info)));
    return true;
}

RenderPluginDelegate* TavixAppController::renderDelegate() const
{
    return GetRenderDelegate();
}

void TavixAppController::setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate)
{
    // The delegate is kept outside the controller, where callbackGfxInited and
    // updateOrientationFromController fetch it again through GetRenderDelegate.
    SetRenderDelegate(std::move(delegate));
}

bool TavixAppController::paused() const
{
    // The controller keeps no pause flag of its own; reading and setting both go through the
    // engine hooks.
    return AppControllerPlayerPaused();
}

void TavixAppController::setPaused(bool paused)
{
    AppControllerSetPaused(paused);
}

// --- View handling ---

std::shared_ptr<TavixView> TavixAppController::initTavixViewImpl()
{
    return TavixView::initFromMainScreen();
}

std::shared_ptr<ioskit::View> TavixAppController::initTavixView()
{
    // The member is set before anything else, because the controllers, the hierarchy and the touch
    // hook below take their pointer from it.
    _tavixView = initTavixViewImpl();
    _tavixView->SetContentScaleFactor(ioskit::Screen::Main().Scale());
    _tavixView->SetAutoresizingMask(18);
    // Overlay views whose touches count as the main view's (an ad banner) are measured in this view.
    if (GetEngineCalls().setTouchMainView != nullptr)
        GetEngineCalls().setTouchMainView(_tavixView.get());
    return _tavixView;
}

// The default hierarchy uses the engine view itself as the root view. Whatever a replacement
// builds, createViewHierarchy requires both _rootView and _rootController to be set afterwards.
void TavixAppController::createViewHierarchyImpl()
{
    _rootView = _tavixView;
    _rootController = createRootViewController();
}

std::shared_ptr<ioskit::ViewController> TavixAppController::createAutorotatingTavixViewController()
{
    auto controller = std::make_shared<TavixDefaultViewController>();
    // The controller is given a plain pointer; the view itself is owned through _tavixView.
    controller->assignTavixView(_tavixView.get());
    return controller;
}

// Takes engine numbering, 1 to 4, and makes a controller for that one orientation.
std::shared_ptr<ioskit::ViewController> TavixAppController::createTavixViewControllerForOrientation(int32_t orientation)
{
    std::shared_ptr<TavixViewControllerBase> controller;
    switch (orientation)
    {
        case 1: controller = std::make_shared<TavixPortraitOnlyViewController>(); break;
        case 2: controller = std::make_shared<TavixPortraitUpsideDownOnlyViewController>(); break;
        case 3: controller = std::make_shared<TavixLandscapeLeftOnlyViewController>(); break;
        case 4: controller = std::make_shared<TavixLandscapeRightOnlyViewController>(); break;
        // The null result is harmless to transitionToViewController, which ignores it and keeps
        // the current controller; createViewHierarchy reports it.
        default: AppControllerAssert("bad ScreenOrientation provided"); return nullptr;
    }
    controller->assignTavixView(_tavixView.get());
    return controller;
}

std::shared_ptr<ioskit::ViewController> TavixAppController::createRootViewController()
{
    const int32_t requested = AppControllerRequestedOrientation();
    // Before system 8.0 the auto-rotating controller serves fixed requests as well: its answers
    // follow the request, so a request of 1 still allows just that orientation.
    const bool before8 = !ioskit::SystemVersionAtLeast("8.0");
    if (before8 || requested == 5)
        return createAutorotatingTavixViewController();
    // Nothing asked yet: the content's current orientation.
    return createTavixViewControllerForOrientation(requested >= 1 && requested <= 4 ? requested : GetContentOrientation());
}

// Builds the hierarchy and covers it with the splash, but does not yet put the root view in the
// window; showGameUI does that. A failed check reports and returns, leaving the window without a
// splash.
void TavixAppController::createViewHierarchy()
{
    if (_tavixView == nullptr)
    {
        AppControllerAssert("_tavixView should be inited at this point");
        return;
    }
    if (_window == nullptr)
    {
        AppControllerAssert("_window should be inited at this point");
        return;
    }
    createViewHierarchyImpl();
    if (_rootView == nullptr)
    {
        AppControllerAssert("createViewHierarchyImpl must assign _rootView");
        return;
    }
    if (_rootController == nullptr)
    {
        AppControllerAssert("createViewHierarchyImpl must assign _rootController");
        return;
    }
    // Repeats what initTavixView did for the engine view, because createViewHierarchyImpl may have
    // chosen another root view.
    _rootView->SetContentScaleFactor(ioskit::Screen::Main().Scale());
    _rootView->SetAutoresizingMask(18);
    _rootController->SetWantsFullScreenLayout(true);
    _rootController->SetView(_rootView);
    // A controller made by another createViewHierarchyImpl need not derive from
    // TavixViewControllerBase, so the engine view is assigned only where the cast succeeds.
    if (auto* base = dynamic_cast<TavixViewControllerBase*>(_rootController.get()))
        base->assignTavixView(_tavixView.get());

    _window->MakeKeyAndVisible();
    // Animations stay off from here until the end of showGameUI, so the change from splash to game
    // is not animated.
    ioskit::View::SetAnimationsEnabled(false);
    ShowSplashScreen(*_window);

    // -1 means no indicator. A missing key or one that is not a number keeps it, while a number 0
    // shows the indicator with style 0.
    int64_t style = -1;
    if (const ioskit::Value* key = ioskit::Bundle::Main().ObjectForInfoDictionaryKey("Tavix_LoadingActivityIndicatorStyle"))
        style = key->GetKind() == ioskit::Value::Kind::Number ? key->LongLongValue() : -1;
    if (style >= 0)
        ShowActivityIndicator(_window, static_cast<int32_t>(style));
}

// Takes down the overlays only; the root view, its controller and the window are released with the
// members that share them.
void TavixAppController::releaseViewHierarchy()
{
    HideActivityIndicator();
    HideSplashScreen();
}

void TavixAppController::transitionToViewController(std::shared_ptr<ioskit::ViewController> controller)
{
    if (controller == nullptr)
        return;
    // The old controller gives the view up before the new one takes it, since a view may belong to
    // one view controller at a time.
    if (_rootController != nullptr)
        _rootController->SetView(nullptr);
    controller->SetView(_rootView);
    // The argument is empty after the move, so the window below is given the member.
    _rootController = std::move(controller);
    if (_window != nullptr)
        _window->SetRootViewController(_rootController);
    // The same view now sits under another controller, so it is laid out at once and not left to a
    // later pass.
    if (_rootView != nullptr)
        _rootView->LayoutSubviews();
}

// Replaces the splash with the game and marks the engine ready. It runs under startTavix, after
// the first level has loaded.
void TavixAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // With the splash gone the root controller decides the orientation; this comes before the
    // surface is built, so the surface is made for the final one.
    if (_rootController != nullptr)
        updateOrientationFromController(*_rootController);
    _tavixView->recreateGLESSurface();
    _window->AddSubview(_rootView);
    _window->SetRootViewController(_rootController);
    _window->BringSubviewToFront(_rootView.get());

    AppControllerState& state = s_AppControllerState;
    // Set before the first frame; from here activation, resignation and orientTavix treat the
    // engine as running.
    state.engineReady = true;
    // The first frame is run but not presented; the repaint below makes the first one that reaches
    // the screen. The flag must be cleared before that repaint, or it would be dropped too.
    state.suppressPresent = true;
    if (!AppControllerPlayerPaused())
        RunFrame(false);
    state.suppressPresent = false;
    repaint();
    ioskit::View::SetAnimationsEnabled(true);
}

// Called at the start of each repaint, so an orientation asked for by a script takes effect with
// the next frame.
void TavixAppController::checkOrientationRequest()
{
    AppControllerState& state = s_AppControllerState;
    const int32_t requested = AppControllerRequestedOrientation();
    if (requested == 5)
    {
        // The controller is replaced only on the change to auto-rotation; without this flag every
        // frame would build a new one.
        if (!state.autoRotationActive)
        {
            transitionToViewController(createRootViewController());
            // The device may already be held another way, so the system is asked to turn now and
            // not at the next movement.
            ioskit::ViewController::AttemptRotationToDeviceOrientation();
        }
        state.autoRotationActive = true;
        return;
    }
    // A fixed request acts once, because afterwards the content orientation equals it; a request
    // of 0 passes through without turning anything.
    if (requested >= 1 && requested <= 4 && _tavixView != nullptr && requested != _tavixView->contentOrientation())
        orientTavix(requested);
    // Cleared so that a later return to auto-rotation gets its new controller.
    state.autoRotationActive = false;
}

// Turns the content to an orientation in engine numbering. The keyboard's start and finish calls
// must enclose the whole turn, the status bar included.
void TavixAppController::orientTavix(int32_t orientation)
{
    // Work already handed to the GPU may still use the surfaces the turn changes, so it is
    // finished first; before the engine is ready there is no such wait.
    if (s_AppControllerState.engineReady && AppControllerCalls().waitForGPU != nullptr)
        AppControllerCalls().waitForGPU();
    KeyboardDelegate::StartReorientation();
    onForcedOrientation(orientation);
    // The status bar takes interface numbering, so the engine orientation is converted first.
    if (ioskit::Application* application = ioskit::Application::Shared())
        application->SetStatusBarOrientation(static_cast<ioskit::InterfaceOrientation>(ScreenToInterfaceOrientation(orientation)));
    KeyboardDelegate::FinishReorientation();
}

void TavixAppController::onForcedOrientation(int32_t orientation)
{
    if (_tavixView == nullptr)
        return;
    // The view hears of the turn before the controllers change and again after, so willRotateTo
    // and didRotate stay paired around the transition. The new controller is picked by
    // createRootViewController, not from the argument.
    _tavixView->willRotateTo(ScreenToInterfaceOrientation(orientation));
    transitionToViewController(createRootViewController());
    _tavixView->didRotate();
}

// Reads the controller's interface orientation, converts it to engine numbering and turns the
// content to it, even if it is the current one.
void TavixAppController::updateOrientationFromController(ioskit::ViewController& controller)
{
    const int32_t orientation = InterfaceToScreenOrientation(static_cast<int32_t>(controller.GetInterfaceOrientation()));
    RenderPluginDelegate* delegate = GetRenderDelegate();
    // The plugin is told before the turn begins; RespondsTo is asked first because a delegate need
    // not implement the call.
    if (delegate != nullptr && delegate->RespondsTo(RenderDelegateCall::OnOrientationChange))
        delegate->onOrientationChange(orientation);
    orientTavix(orientation);
}

// --- Rendering ---

void TavixAppController::selectRenderingAPI()
{
    SelectRenderingAPI();
}

int32_t TavixAppController::renderingAPI() const
{
    return RenderingAPI();
}

// Display refreshes per frame at the start, counted on 60 a second and rounded down: 30 gives 2,
// 25 gives 2.4 and so 2, 45 gives 1. Zero or a negative rate counts as 30.
int32_t DisplayLinkIntervalForStart(int32_t targetFrameRate)
{
    int32_t fps = targetFrameRate <= 0 ? 30 : targetFrameRate;
    // Without the cap a rate of 120 would give 0.5, cut down to an interval of 0.
    if (fps > 60)
        fps = 60;
    return static_cast<int32_t>(60.0f / static_cast<float>(fps));
}

int32_t DisplayLinkIntervalForChange(int32_t framesPerSecond)
{
    // Here a rate below 1 means every refresh, while DisplayLinkIntervalForStart reads it as 30
    // frames a second.
    if (framesPerSecond < 1)
        return 1;
    const int32_t interval = static_cast<int32_t>(60.0f / static_cast<float>(framesPerSecond));
    // Rates above 60 are not capped first, so 120 arrives here as 0 and is raised to 1.
    return interval < 1 ? 1 : interval;
}

void TavixAppController::createDisplayLink()
{
    const EngineCalls& calls = AppControllerCalls();
    // With no hook the rate is 30, which is one frame every second refresh.
    const int32_t interval = DisplayLinkIntervalForStart(calls.getTargetFrameRate != nullptr ? calls.getTargetFrameRate() : 30);
    if (interval < 1)
        AppControllerAssert("animationFrameInterval >= 1");
    _displayLink = std::make_unique<ioskit::DisplayLink>([this](ioskit::DisplayLink&) { repaintDisplayLink(); });
    _displayLink->SetFrameInterval(interval);
    _displayLink->AddToRunLoop(ioskit::RunLoop::Main());
}

void TavixAppController::repaintDisplayLink()
{
    // One frame in flight: the link waits while the frame is queued.
    _displayLink->SetPaused(true);
    // The frame runs from the main queue and not inside the link's callback, so other main-thread
    // work can get its turn between frames.
    ioskit::RunLoop::Main().DispatchAsync([this] {
        // The application may resign between the tick and this block. The frame is then skipped,
        // but the link is still released below, or it would never tick again.
        if (!s_AppControllerState.didResignActive)
            repaint();
        // The frame itself can run arbitrary engine code, so the link is tested again before it is
        // used.
        if (_displayLink != nullptr)
            _displayLink->SetPaused(false);
    });
}

// The order matters: an orientation request can make the surface out of date, so it is handled
// first, then the surface, then the frame. While the player is paused the first two still happen.
void TavixAppController::repaint()
{
    checkOrientationRequest();
    if (_tavixView != nullptr)
        _tavixView->recreateGLESSurfaceIfNeeded();
    if (!AppControllerPlayerPaused())
        RunFrame(false);
}

// Called when the engine's graphics device exists. The plugin delegate gets the main display
// before the view's surface is rebuilt.
void TavixAppController::callbackGfxInited()
{
    // API 4 is the Metal path; the others go to the GLES setup, which is given the API number.
    if (renderingAPI() == 4)
        InitRenderingMTL();
    else
        InitRenderingGLES(renderingAPI());
    GetRenderingCapabilities().renderingInitialized = true;
    // Gives a plugin the chance to attach its delegate, so it must come before GetRenderDelegate
    // on the next line.
    shouldAttachRenderDelegate();
    RenderPluginDelegate* delegate = GetRenderDelegate();
    if (delegate != nullptr && delegate->RespondsTo(RenderDelegateCall::MainDisplayInited))
        delegate->mainDisplayInited(_mainDisplay != nullptr ? _mainDisplay->surface() : nullptr);
    if (_tavixView != nullptr)
        _tavixView->recreateGLESSurface();
    if (_mainDisplay != nullptr && _mainDisplay->surface() != nullptr)
        _mainDisplay->surface()->allowScreenshot = 1;
}

void TavixAppController::callbackPresent(const TavixFrameStats&)
{
    PresentAfterFrame();
}

// Shows the finished frame on the displays, unless showGameUI or another caller suppresses it or
// the application has resigned active.
void PresentAfterFrame()
{
    const AppControllerState& state = s_AppControllerState;
    if (state.suppressPresent || state.didResignActive)
        return;
    DisplayManager::Instance().present();
}

void TavixAppController::callbackFramerateChange(int32_t framesPerSecond)
{
    // A change that comes before the link exists is not lost: createDisplayLink asks the engine
    // for the target rate itself.
    if (_displayLink != nullptr)
        _displayLink->SetFrameInterval(DisplayLinkIntervalForChange(framesPerSecond));
}

// Runs one engine frame between the display manager's prepare and teardown calls, which are made
// even when the engine hook is unset.
void RunFrame(bool runEvenWhenPaused)
{
    const EngineCalls& calls = AppControllerCalls();
    if (calls.prepareFrameInput != nullptr)
        calls.prepareFrameInput();
    DisplayManager::Instance().prepareFrameRendering();
    // WillResignActive passes true right after pausing the player, so the loop still runs once;
    // the regular frames from repaint pass false.
    if (runEvenWhenPaused)
    {
        if (calls.runPlayerLoopOnce != nullptr)
            calls.runPlayerLoopOnce();
    }
    else if (calls.runPlayerFrame != nullptr)
    {
        calls.runPlayerFrame();
    }
    DisplayManager::Instance().teardownRendering();
}

// Fills in the default resolution, asks the engine for the same size and then prepares the main
// display, so the display is set up after the request has been made.
void SetupMainDisplayRendering(int32_t& outWidth, int32_t& outHeight)
{
    GetDefaultRenderingResolution(outWidth, outHeight);
    if (AppControllerCalls().requestResolution != nullptr)
        AppControllerCalls().requestResolution(static_cast<uint32_t>(outWidth), static_cast<uint32_t>(outHeight));
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main != nullptr)
        main->initRendering();
    // Metal has no EAGL context. For GLES the main one is made current last, so the engine goes on
    // with it whatever initRendering used.
    if (SelectedRenderingAPI() != 4)
    {
        SetCurrentEAGLContext(GetMainGLESContext());
    }
}

// Gives the rest of the shell access to the controller through functions. They look up Current()
// at each call, so they follow a replaced controller and still have an answer when there is none.
void InstallAppControllerFacts()
{
    AppControllerFacts facts;
    facts.rootView = [] {
        TavixAppController* controller = TavixAppController::Current();
        // The caller gets shared ownership, so the view stays alive while it is in use even if the
        // controller goes.
        return controller != nullptr && controller->rootView() != nullptr
                   ? controller->rootView()->shared_from_this()
                   : std::shared_ptr<ioskit::View>();
    };
    facts.contentOrientation = [] {
        TavixAppController* controller = TavixAppController::Current();
        // Without a controller or view the answer is 1, the first orientation in engine numbering.
        return controller != nullptr && controller->tavixView() != nullptr ? controller->tavixView()->contentOrientation() : 1;
    };
    facts.rootViewController = [] {
        TavixAppController* controller = TavixAppController::Current();
        return controller != nullptr ? controller->rootViewController() : nullptr;
    };
    facts.updateOrientationFromController = [](ioskit::ViewController& rootController) {
        if (TavixAppController* controller = TavixAppController::Current())
            controller->updateOrientationFromController(rootController);
    };
    facts.initTavixView = [] {
        TavixAppController* controller = TavixAppController::Current();
        // The fallback view belongs to the caller alone: it is neither stored as the main view nor
        // given to the engine for touches.
        return controller != nullptr ? controller->initTavixView() : std::shared_ptr<ioskit::View>(TavixView::initFromMainScreen());
    };
    // These two lambdas and RunFrame use the file's state and no controller, so they work before
    // one is created.
    facts.isEngineReady = [] { return s_AppControllerState.engineReady; };
    facts.setSuppressPresent = [](bool suppress) { s_AppControllerState.suppressPresent = suppress; };
    facts.runFrame = &RunFrame;
    SetAppControllerFacts(facts);
}

// The list ends with nullptr and carries no count, so a new folder must go before it. The array is
// static, which keeps the returned pointer valid for the whole run.
const char* const* GetSystemFontFolders()
{
    static const char* const folders[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts",
                                          "/System/Library/Fonts/Core", "/System/Library/Fonts/Extra", nullptr};
    return folders;
}

// Ends with nullptr like the folder list, and a caller must stop there.
const char* const* GetFallbackFontNames()
{
    static const char* const names[] = {"Hiragino Kaku Gothic ProN", ".Hiragino Kaku Gothic Interface", "Heiti TC",
                                        ".Sukhumvit Set UI", "AppleGothic", ".LastResort", nullptr};
    return names;
}
