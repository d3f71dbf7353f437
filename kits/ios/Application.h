// Application: the application object, its delegate made by class name, and the lifecycle the device drives.
//
// ApplicationMain: delegate of the named class -> finish launching -> (first turn) become active ->
// run loop until quit (or a turn limit) -> terminate. Each lifecycle step calls the delegate, then posts
// its notification on the default notification centre with the application as object.
#pragma once

#include "kits/ios/Geometry.h"
#include "kits/ios/Orientation.h"
#include "kits/ios/PlatformRecords.h"
#include "kits/ios/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ioskit
{
class Application;
class LocalNotificationSchedule;
class Window;

extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
// The launch options' entry holding the remote notification that launched the application.
extern const char* const kApplicationLaunchOptionsRemoteNotificationKey;

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool DidFinishLaunching(Application& application, const Value& launchOptions);
    virtual void DidBecomeActive(Application&) {}
    virtual void WillResignActive(Application&) {}
    virtual void DidEnterBackground(Application&) {}
    virtual void WillEnterForeground(Application&) {}
    virtual void DidReceiveMemoryWarning(Application&) {}
    virtual void WillTerminate(Application&) {}
    virtual void DidReceiveLocalNotification(Application&, const LocalNotification&) {}
    virtual void DidReceiveRemoteNotification(Application&, const Value& /*userInfo*/) {}
    virtual void DidRegisterForRemoteNotifications(Application&, const Value::Bytes& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(Application&, const Error&) {}
    // The orientations the application allows for a window; the default reads the Info.plist.
    virtual uint32_t SupportedInterfaceOrientationsForWindow(Application& application, Window* window);
    // annotation may be null; false when the delegate does not handle URLs.
    virtual bool OpenURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const Value& /*annotation*/)
    {
        return false;
    }
};

// Delegate classes are made by name, so an integration can substitute a subclass before start-up.
using DelegateFactory = std::unique_ptr<ApplicationDelegate> (*)();
void RegisterDelegateClass(const std::string& className, DelegateFactory factory);
// Null when no class of that name is registered.
std::unique_ptr<ApplicationDelegate> CreateDelegateOfClass(const std::string& className);

template <class DelegateClass>
struct DelegateClassRegistration
{
    explicit DelegateClassRegistration(const char* className)
    {
        RegisterDelegateClass(className, [] { return std::unique_ptr<ApplicationDelegate>(new DelegateClass()); });
    }
};

enum class ApplicationState
{
    Active,
    Inactive,
    Background,
    Terminated,
};

class Application
{
public:
    // The running application; null outside ApplicationMain (or a test's own Application).
    static Application* Shared();

    explicit Application(std::unique_ptr<ApplicationDelegate> delegate);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    ApplicationDelegate* Delegate() const { return m_Delegate.get(); }
    ApplicationState State() const { return m_State; }

    // Lifecycle steps; a step that does not fit the current state is ignored (false).
    bool FinishLaunching(const Value& launchOptions);
    bool BecomeActive();
    bool ResignActive();
    bool EnterBackground();
    bool EnterForeground();
    void ReceiveMemoryWarning();
    bool Terminate();

    void ReceiveLocalNotification(const LocalNotification& notification);
    void ReceiveRemoteNotification(const Value& userInfo);
    void RegisterForRemoteNotificationsSucceeded(const Value::Bytes& deviceToken);
    void RegisterForRemoteNotificationsFailed(const Error& error);
    bool OpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation);

    // Local notifications, as the platform's scheduler keeps them (LocalNotificationSchedule, read on first use).
    // A due notification fires on the run loop at its date: it reaches the delegate while the application is
    // active or inactive; in the background it is shown (a platform log line) and reaches the delegate on the
    // return to the foreground. Those that came due while the program was not running are shown at launch, and
    // the latest of them goes into the launch options under "UIApplicationLaunchOptionsLocalNotificationKey".
    // Systems without the local-notification class answer none of these: nothing is scheduled or listed.
    bool RespondsToScheduledLocalNotifications() const;
    // False (nothing scheduled) when the system does not answer, or for a NaN or infinite fire date.
    bool ScheduleLocalNotification(const LocalNotification& notification);
    // Copies, by fire date and then in scheduling order.
    std::vector<LocalNotification> ScheduledLocalNotifications();
    void CancelAllLocalNotifications();
    // The push service answers on the next turn: the device token, or the configured error (PushService).
    void RegisterForRemoteNotifications();

    // Ends the main run loop; the application terminates when ApplicationMain regains control.
    void Quit();

    // The command line ApplicationMain was given.
    const std::vector<std::string>& Arguments() const { return m_Arguments; }
    void SetArguments(std::vector<std::string> arguments) { m_Arguments = std::move(arguments); }

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // The delegate's answer, or the Info.plist's when there is no delegate.
    uint32_t SupportedInterfaceOrientationsForWindow(Window* window);

    // Status bar. Hidden and style follow the key window's root controller; an explicit setting applies
    // while no window has a root controller. The frame is 20 points high along the top of the oriented
    // screen, and empty while hidden.
    InterfaceOrientation StatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(InterfaceOrientation orientation) { m_StatusBarOrientation = orientation; }
    bool IsStatusBarHidden() const;
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }
    int32_t StatusBarStyle() const;
    void SetStatusBarStyle(int32_t style) { m_StatusBarStyle = style; }
    Rect StatusBarFrame() const;

private:
    void PostLifecycle(const char* name);
    LocalNotificationSchedule& Schedule();
    void ArmLocalNotificationTimer();
    void FireDueLocalNotifications();
    void DeliverLocalNotification(const LocalNotification& notification);

    std::unique_ptr<ApplicationDelegate> m_Delegate;
    std::unique_ptr<LocalNotificationSchedule> m_Schedule;
    uint64_t m_NotificationTimerId = 0;                    // the run-loop timer of the soonest; 0: none
    std::vector<LocalNotification> m_ShownInBackground;    // delivered on the return to the foreground
    std::vector<std::string> m_Arguments;
    ApplicationState m_State = ApplicationState::Inactive;
    bool m_Launched = false;
    bool m_IdleTimerDisabled = false;
    InterfaceOrientation m_StatusBarOrientation = InterfaceOrientation::Portrait;
    bool m_StatusBarHidden = false;
    int32_t m_StatusBarStyle = 0;
};

// Whether the system has the named platform class: "UILocalNotification" from system version 4.0 on.
bool PlatformClassExists(const std::string& className);

// The mask of the Info.plist array "UISupportedInterfaceOrientations"; all four when the key is absent.
uint32_t InfoPlistSupportedOrientations();

struct ApplicationRunOptions
{
    Value launchOptions;   // a dictionary or null
    int maxTurns = -1;     // run-loop turns before terminating; -1 runs until quit
    int64_t maxFrames = -1;  // frames before terminating (see frameCount); -1: no limit
    // What maxFrames counts: the application's own frame counter (frames it ran, which may be more than the
    // display link's firings: a repaint on activation or rotation runs one too). Null counts display-link firings.
    uint64_t (*frameCount)() = nullptr;
    // SIGTERM and SIGINT make the application resign active and terminate (not when running under a
    // test that wants the signals for itself).
    bool handleTerminationSignals = true;
    // With the termination signals: SIGUSR1 sends the application to the background or brings it back,
    // SIGUSR2 is a memory warning (as the device's own events would).
    bool handleLifecycleSignals = false;
};

// The device's home button and return: into the background (resigning first), and back to the foreground and
// active; nothing when the state does not allow it. The toggle picks by the current state.
void SendApplicationToBackground();
void ReturnApplicationToForeground();
void ToggleApplicationBackground();

// Runs the application; 0 after it terminated, 1 when the delegate class is unknown.
// A termination signal (or closing the host window) resigns active, then quits the run loop, after which
// the application terminates as usual.
int ApplicationMain(int argc, char** argv, const std::string& delegateClassName, const ApplicationRunOptions& options = {});
}
