// Application: the application object, its delegate made by class name, and the lifecycle the device drives.
#include "kits/ios/Application.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/DisplayLink.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/LocalNotificationSchedule.h"
#include "kits/ios/PushService.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/UserDefaults.h"
#include "kits/ios/Window.h"
#include "kits/ios/ViewController.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ioskit
{
const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

namespace
{
// Set by the constructor and null when no application exists. Calls that arrive through the run
// loop look the application up here instead of holding a pointer to it, and do nothing with it
// when it is null.
Application* s_SharedApplication = nullptr;

// The mutex and the map are function statics, built on first use, so RegisterDelegateClass also
// works from static initializers in other files, whatever order those run in.
std::mutex& DelegateRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, DelegateFactory>& DelegateRegistry()
{
    static std::map<std::string, DelegateFactory> registry;
    return registry;
}

// Termination signals reach the main run loop through a pipe: the handler only writes one byte, a watcher
// thread turns it into a main-queue call.
int s_TerminationPipe[2] = {-1, -1};

// The byte says which signal came: 1 termination, 2 background/foreground, 3 memory warning.
void ApplicationTerminationSignal(int signal)
{
    // The handler may interrupt any code, even code that holds a lock, so it does no more than
    // call write, which is allowed in a signal handler. Zero is not used for a signal because the
    // watch sends it to stop its own thread.
    const char byte = signal == SIGUSR1 ? 2 : signal == SIGUSR2 ? 3 : 1;
    [[maybe_unused]] const ssize_t written = write(s_TerminationPipe[1], &byte, 1);
}

void ApplicationMemoryWarning()
{
    if (Application* application = Application::Shared())
        application->ReceiveMemoryWarning();
}

void ApplicationResignAndQuit()
{
    // Resigning comes first so that the delegate hears of it before the loop ends and
    // ApplicationMain goes on to Terminate. In the background ResignActive is refused without
    // effect, and the quit still happens.
    if (Application* application = Application::Shared())
    {
        application->ResignActive();
        application->Quit();
    }
    else
        RunLoop::Main().Quit();
}

// Holds the signal handlers for as long as it lives and then puts the previous ones back. The pipe
// is shared by the whole process, so only one watch may exist at a time.
class TerminationSignalWatch
{
public:
    explicit TerminationSignalWatch(bool lifecycleSignals) : m_LifecycleSignals(lifecycleSignals)
    {
        // The pipe has to exist before a handler that writes to it is installed. If it cannot be
        // made, no handler is set and no thread starts, and the destructor sees from the thread
        // that there is nothing to undo.
        if (pipe(s_TerminationPipe) != 0)
            return;
        struct sigaction action{};
        action.sa_handler = &ApplicationTerminationSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_PreviousTerm);
        sigaction(SIGINT, &action, &m_PreviousInt);
        // Unless lifecycle signals were asked for, SIGUSR1 and SIGUSR2 keep whatever handling they
        // had before.
        if (m_LifecycleSignals)
        {
            sigaction(SIGUSR1, &action, &m_PreviousUsr1);
            sigaction(SIGUSR2, &action, &m_PreviousUsr2);
        }
        // This thread only waits and queues calls. The delegate's code runs on the main run loop,
        // as it does for other events.
        m_Watcher = std::thread([] {
            char byte = 0;
            // A zero byte is the watch ending; anything else is a signal. A signal handled on this thread
            // interrupts the read: that is no end, its byte is still to come.
            for (;;)
            {
                const ssize_t got = read(s_TerminationPipe[0], &byte, 1);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got != 1 || byte == 0)
                    break;
                if (byte == 2)
                    RunLoop::Main().DispatchAsync(&ToggleApplicationBackground);
                else if (byte == 3)
                    RunLoop::Main().DispatchAsync(&ApplicationMemoryWarning);
                else
                    RunLoop::Main().DispatchAsync(&ApplicationResignAndQuit);
            }
        });
    }

    ~TerminationSignalWatch()
    {
        if (!m_Watcher.joinable())
            return;
        // The order matters. The old handlers go back first, so that later signals no longer write
        // to the pipe. The zero byte then wakes the thread from its blocking read, and the join
        // makes sure that the thread is done with the descriptors before they are closed.
        sigaction(SIGTERM, &m_PreviousTerm, nullptr);
        sigaction(SIGINT, &m_PreviousInt, nullptr);
        if (m_LifecycleSignals)
        {
            sigaction(SIGUSR1, &m_PreviousUsr1, nullptr);
            sigaction(SIGUSR2, &m_PreviousUsr2, nullptr);
        }
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(s_TerminationPipe[1], &stop, 1);
        m_Watcher.join();
        close(s_TerminationPipe[0]);
        close(s_TerminationPipe[1]);
        s_TerminationPipe[0] = s_TerminationPipe[1] = -1;
    }

private:
    struct sigaction m_PreviousTerm{};
    struct sigaction m_PreviousInt{};
    struct sigaction m_PreviousUsr1{};
    struct sigaction m_PreviousUsr2{};
    std::thread m_Watcher;
    // Remembered so that the destructor restores only the handlers that the constructor replaced.
    bool m_LifecycleSignals = false;
};
}

bool ApplicationDelegate::DidFinishLaunching(Application&, const Value&)
{
    return true;
}

uint32_t ApplicationDelegate::SupportedInterfaceOrientationsForWindow(Application&, Window*)
{
    return InfoPlistSupportedOrientations();
}

uint32_t InfoPlistSupportedOrientations()
{
    // A missing entry, or one that is not an array, allows every orientation. An array allows the
    // union of the names in it: portrait and landscape left set those two bits, and a repeated
    // name changes nothing. Unknown names are skipped, so an array without a known name gives 0.
    const Value* list = Bundle::Main().ObjectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    if (list == nullptr || !list->IsArray())
        return kInterfaceOrientationMaskAll;
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"UIInterfaceOrientationPortrait", kInterfaceOrientationMaskPortrait},
        {"UIInterfaceOrientationPortraitUpsideDown", kInterfaceOrientationMaskPortraitUpsideDown},
        {"UIInterfaceOrientationLandscapeRight", kInterfaceOrientationMaskLandscapeRight},
        {"UIInterfaceOrientationLandscapeLeft", kInterfaceOrientationMaskLandscapeLeft},
    };
    uint32_t mask = 0;
    for (const Value& item : list->ArrayValue())
    {
        for (const auto& [name, bit] : kNames)
        {
            if (item.StringValue() == name)
                mask |= bit;
        }
    }
    return mask;
}

void RegisterDelegateClass(const std::string& className, DelegateFactory factory)
{
    std::lock_guard<std::mutex> lock(DelegateRegistryMutex());
    // Registering a name again replaces its earlier factory.
    DelegateRegistry()[className] = factory;
}

std::unique_ptr<ApplicationDelegate> CreateDelegateOfClass(const std::string& className)
{
    DelegateFactory factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(DelegateRegistryMutex());
        const auto found = DelegateRegistry().find(className);
        if (found != DelegateRegistry().end())
            factory = found->second;
    }
    // The factory is called after the lock is released, so it may itself register or create
    // delegate classes; with the lock held, that would deadlock on the mutex, which is not
    // recursive. An unregistered name gives null, which ApplicationMain reports.
    return factory != nullptr ? factory() : nullptr;
}

Application* Application::Shared()
{
    return s_SharedApplication;
}

Application::Application(std::unique_ptr<ApplicationDelegate> delegate) : m_Delegate(std::move(delegate))
{
    // The newest application becomes the shared one. The destructor clears the pointer only if it
    // still names the object being destroyed, so the end of an older application does not take
    // away a newer one.
    s_SharedApplication = this;
}

Application::~Application()
{
    if (m_NotificationTimerId != 0)
        RunLoop::Main().InvalidateTimer(TimerHandle{m_NotificationTimerId});
    if (s_SharedApplication == this)
        s_SharedApplication = nullptr;
}

bool Application::FinishLaunching(const Value& launchOptions)
{
    // Launching happens once: a second call, or one after termination, returns false and calls
    // nobody. m_Launched is set before the delegate runs, so a delegate that calls back into here
    // is refused as well.
    if (m_Launched || m_State == ApplicationState::Terminated)
        return false;
    m_Launched = true;
    Value options = launchOptions;
    if (RespondsToScheduledLocalNotifications())
    {
        // Notifications that came due while nothing was running are taken off the schedule here,
        // so the timer armed below covers only the ones that remain. They are logged, and just the
        // last one is handed on, through the launch options.
        const std::vector<LocalNotification> missed = Schedule().TakeDue(HostDateNow());
        for (const LocalNotification& notification : missed)
            PlatformLog("Showed the local notification \"%.120s\" while the application was not running",
                        notification.alertBody.value_or("").c_str());
        // The user opens the application from the latest of them.
        if (!missed.empty() && (options.IsNull() || options.IsDictionary()))
        {
            if (options.IsNull())
                options = Value::Dictionary();
            // emplace does not overwrite, so a notification that the caller already put under this
            // key wins. Launch options that are neither null nor a dictionary are passed on
            // unchanged.
            options.MutableDictionary().emplace("UIApplicationLaunchOptionsLocalNotificationKey",
                                                LocalNotificationProperties(missed.back()));
        }
        ArmLocalNotificationTimer();
    }
    // Without a delegate the launch counts as successful. The delegate runs before the observers
    // of the notification, here and in the other lifecycle steps.
    const bool result = m_Delegate == nullptr || m_Delegate->DidFinishLaunching(*this, options);
    PostLifecycle(kApplicationDidFinishLaunchingNotification);
    return result;
}

bool Application::BecomeActive()
{
    if (m_State != ApplicationState::Inactive)
        return false;
    // Set before the callbacks, since they report something that has happened: the delegate and
    // the observers already find the application active.
    m_State = ApplicationState::Active;
    if (m_Delegate != nullptr)
        m_Delegate->DidBecomeActive(*this);
    PostLifecycle(kApplicationDidBecomeActiveNotification);
    return true;
}

bool Application::ResignActive()
{
    if (m_State != ApplicationState::Active)
        return false;
    if (m_Delegate != nullptr)
        m_Delegate->WillResignActive(*this);
    PostLifecycle(kApplicationWillResignActiveNotification);
    // Set after the callbacks, which announce a change still to come: during WillResignActive the
    // state still reads Active.
    m_State = ApplicationState::Inactive;
    return true;
}

bool Application::EnterBackground()
{
    // An active application resigns first, as the device always does.
    if (m_State == ApplicationState::Active)
        ResignActive();
    // After a successful resignation the state is Inactive and the step goes on. An application
    // already in the background or terminated is refused here, without callbacks.
    if (m_State != ApplicationState::Inactive)
        return false;
    m_State = ApplicationState::Background;
    if (m_Delegate != nullptr)
        m_Delegate->DidEnterBackground(*this);
    PostLifecycle(kApplicationDidEnterBackgroundNotification);
    return true;
}

bool Application::EnterForeground()
{
    if (m_State != ApplicationState::Background)
        return false;
    if (m_Delegate != nullptr)
        m_Delegate->WillEnterForeground(*this);
    PostLifecycle(kApplicationWillEnterForegroundNotification);
    // The callbacks above still see Background, and the notifications below are delivered in the
    // Inactive state. Becoming active is a separate step, which ReturnApplicationToForeground
    // takes next.
    m_State = ApplicationState::Inactive;
    // Moved into a local so that a delegate whose actions add to m_ShownInBackground cannot
    // disturb the loop. The clear() makes sure that the member is empty after the move.
    std::vector<LocalNotification> shown = std::move(m_ShownInBackground);
    m_ShownInBackground.clear();
    for (const LocalNotification& notification : shown)
        DeliverLocalNotification(notification);
    return true;
}

void Application::ReceiveMemoryWarning()
{
    if (m_Delegate != nullptr)
        m_Delegate->DidReceiveMemoryWarning(*this);
    PostLifecycle(kApplicationDidReceiveMemoryWarningNotification);
}

bool Application::Terminate()
{
    // Makes a second call harmless to the delegate, which hears WillTerminate once. An active
    // application is not resigned here; the path for termination signals does that before it quits
    // the loop.
    if (m_State == ApplicationState::Terminated)
        return false;
    if (m_Delegate != nullptr)
        m_Delegate->WillTerminate(*this);
    PostLifecycle(kApplicationWillTerminateNotification);
    m_State = ApplicationState::Terminated;
    // Defaults changed since the last flush are not lost at exit.
    UserDefaults::Standard().Synchronize();
    return true;
}

void Application::ReceiveLocalNotification(const LocalNotification& notification)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidReceiveLocalNotification(*this, notification);
}

void Application::ReceiveRemoteNotification(const Value& userInfo)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidReceiveRemoteNotification(*this, userInfo);
}

void Application::RegisterForRemoteNotificationsSucceeded(const Value::Bytes& deviceToken)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidRegisterForRemoteNotifications(*this, deviceToken);
}

void Application::RegisterForRemoteNotificationsFailed(const Error& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidFailToRegisterForRemoteNotifications(*this, error);
}

bool Application::OpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation)
{
    // Without a delegate the URL counts as not opened.
    return m_Delegate != nullptr && m_Delegate->OpenURL(*this, url, sourceApplication, annotation);
}

bool Application::RespondsToScheduledLocalNotifications() const
{
    return PlatformClassExists("UILocalNotification");
}

bool Application::ScheduleLocalNotification(const LocalNotification& notification)
{
    // The class check comes first, so on a system without local notifications the schedule object
    // is not even created.
    if (!RespondsToScheduledLocalNotifications() || !Schedule().Schedule(notification))
        return false;
    // Armed again because the new notification may be due before the one that the present timer
    // waits for.
    ArmLocalNotificationTimer();
    return true;
}

std::vector<LocalNotification> Application::ScheduledLocalNotifications()
{
    if (!RespondsToScheduledLocalNotifications())
        return {};
    // The caller gets its own copy, so it may schedule or cancel while walking through the list.
    return Schedule().Scheduled();
}

void Application::CancelAllLocalNotifications()
{
    if (!RespondsToScheduledLocalNotifications())
        return;
    Schedule().CancelAll();
    // With nothing left in the schedule, this stops the pending timer and sets no other.
    ArmLocalNotificationTimer();
}

void Application::RegisterForRemoteNotifications()
{
    // The answer comes on a later turn, not inside this call, so the delegate is not called back
    // while it is still registering. Just one of the two callbacks runs: failure if the
    // configuration holds an error, success otherwise.
    RunLoop::Main().PerformNextTurn([] {
        Application* application = Application::Shared();
        if (application == nullptr)
            return;
        const PushServiceConfig& push = GetPushServiceConfig();
        if (push.registrationError.has_value())
            application->RegisterForRemoteNotificationsFailed(*push.registrationError);
        else
            application->RegisterForRemoteNotificationsSucceeded(DeviceToken());
    });
}

LocalNotificationSchedule& Application::Schedule()
{
    // Made at first use, so an application that never touches local notifications does not
    // construct a schedule.
    if (m_Schedule == nullptr)
        m_Schedule = std::make_unique<LocalNotificationSchedule>(LocalNotificationSchedule::StandardFilePath());
    return *m_Schedule;
}

void Application::ArmLocalNotificationTimer()
{
    RunLoop& loop = RunLoop::Main();
    // At most one timer is pending, and it stands for the first entry of the schedule; an id of 0
    // means none. Whatever changes the schedule calls this function again, and without the
    // cancellation here the old timer would fire as well.
    if (m_NotificationTimerId != 0)
        loop.InvalidateTimer(TimerHandle{m_NotificationTimerId});
    m_NotificationTimerId = 0;
    const std::vector<LocalNotification>& scheduled = Schedule().Scheduled();
    if (scheduled.empty())
        return;
    const std::optional<double>& fireDate = scheduled.front().fireDate;
    // A date already past is clamped: one that lies 5 seconds back gives a delay of 0, not -5. An
    // entry without a date also fires without delay.
    const double delay = fireDate.has_value() ? std::max(0.0, *fireDate - HostDateNow()) : 0.0;
    // The timer finds the application again: it may fire after this one is gone.
    m_NotificationTimerId = loop.PerformAfterDelay(delay, [] {
        if (Application* application = Application::Shared())
            application->FireDueLocalNotifications();
    }).id;
}

void Application::FireDueLocalNotifications()
{
    // The timer that led here has already fired, so its id is dropped before
    // ArmLocalNotificationTimer would try to cancel it.
    m_NotificationTimerId = 0;
    // Taken off the schedule and the timer set for the next before any delegate runs, which may schedule anew.
    const std::vector<LocalNotification> due = Schedule().TakeDue(HostDateNow());
    ArmLocalNotificationTimer();
    for (const LocalNotification& notification : due)
    {
        // The state is read again for each notification because the delegate may change it while
        // handling the one before. What comes due in the background waits in m_ShownInBackground
        // until EnterForeground delivers it.
        if (m_State == ApplicationState::Background)
        {
            PlatformLog("Showed the local notification \"%.120s\" while the application was in the background",
                        notification.alertBody.value_or("").c_str());
            m_ShownInBackground.push_back(notification);
        }
        else
            DeliverLocalNotification(notification);
    }
}

void Application::DeliverLocalNotification(const LocalNotification& notification)
{
    // A delegate may terminate the application while several notifications are being delivered;
    // the rest are then dropped.
    if (m_State != ApplicationState::Terminated)
        ReceiveLocalNotification(notification);
}

bool PlatformClassExists(const std::string& className)
{
    // The local notification methods above depend on this answer. Before system version 4.0 they
    // schedule nothing and return false or an empty list.
    if (className == "UILocalNotification")
        return SystemVersionAtLeast("4.0");
    return false;
}

uint32_t Application::SupportedInterfaceOrientationsForWindow(Window* window)
{
    return m_Delegate != nullptr ? m_Delegate->SupportedInterfaceOrientationsForWindow(*this, window)
                                 : InfoPlistSupportedOrientations();
}

bool Application::IsStatusBarHidden() const
{
    // The root view controller of the key window decides whenever there is one. The application's
    // own m_StatusBarHidden counts only without it, and StatusBarStyle follows the same rule.
    const Window* key = Window::KeyWindow();
    if (key != nullptr && key->RootViewController() != nullptr)
        return key->RootViewController()->PrefersStatusBarHidden();
    return m_StatusBarHidden;
}

int32_t Application::StatusBarStyle() const
{
    const Window* key = Window::KeyWindow();
    if (key != nullptr && key->RootViewController() != nullptr)
        return key->RootViewController()->PreferredStatusBarStyle();
    return m_StatusBarStyle;
}

Rect Application::StatusBarFrame() const
{
    // A hidden bar gives an empty rectangle, so a layout that subtracts its height loses nothing.
    // A visible bar is 20 points high and as wide as the key window, or 0 wide without one.
    if (IsStatusBarHidden())
        return Rect{};
    const Window* key = Window::KeyWindow();
    const double width = key != nullptr ? key->Bounds().size.width : 0.0;
    return MakeRect(0.0, 0.0, width, 20.0);
}

void SendApplicationToBackground()
{
    if (Application* application = Application::Shared())
        application->EnterBackground();
}

void ReturnApplicationToForeground()
{
    Application* application = Application::Shared();
    // Becoming active depends on the first step having succeeded. Otherwise a foreground event
    // would also activate an application that was merely inactive.
    if (application == nullptr || !application->EnterForeground())
        return;
    application->BecomeActive();
}

void ToggleApplicationBackground()
{
    Application* application = Application::Shared();
    if (application == nullptr)
        return;
    // Any state other than Background counts as being in front, so an inactive application is sent
    // to the background too.
    if (application->State() == ApplicationState::Background)
        ReturnApplicationToForeground();
    else
        SendApplicationToBackground();
}

void Application::Quit()
{
    RunLoop::Main().Quit();
}

void Application::PostLifecycle(const char* name)
{
    NotificationCenter::Default().Post(name, this);
}

int ApplicationMain(int argc, char** argv, const std::string& delegateClassName, const ApplicationRunOptions& options)
{
    std::unique_ptr<ApplicationDelegate> delegate = CreateDelegateOfClass(delegateClassName);
    if (delegate == nullptr)
    {
        PlatformLog("Unable to instantiate the application delegate: no class named %s is registered",
                    delegateClassName.c_str());
        return 1;
    }
    // Lives on this function's stack, so whatever refers to it has to be finished or dropped
    // before the return. The steps at the end see to that.
    Application application(std::move(delegate));
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    application.SetArguments(std::move(arguments));

    std::unique_ptr<TerminationSignalWatch> signalWatch;
    if (options.handleTerminationSignals)
        signalWatch = std::make_unique<TerminationSignalWatch>(options.handleLifecycleSignals);

    RunLoop& loop = RunLoop::Main();
    application.FinishLaunching(options.launchOptions);
    // Activation arrives through the run loop, after launching returned.
    loop.PerformNextTurn([&application] { application.BecomeActive(); });
    if (options.maxFrames >= 0)
    {
        // Whole turns, so the frame a firing starts (on the main queue) completes before the stop.
        uint64_t (*const count)() = options.frameCount != nullptr ? options.frameCount : &DisplayLink::TotalFireCount;
        // Frames are counted from here, so those fired earlier do not use up the limit: with a
        // count of 100 now and maxFrames at 3, the loop stops once the count reaches 103. A limit
        // of 0 runs no turn.
        const uint64_t firstFrame = count();
        int turns = 0;
        // A turn may fire no frame, so maxTurns, when not negative, also bounds the wait for
        // frames that do not come. The loop ends as well when RunTurns reports that it did not run
        // the turn.
        while (count() - firstFrame < static_cast<uint64_t>(options.maxFrames) &&
               (options.maxTurns < 0 || turns < options.maxTurns) && loop.RunTurns(1) == 1)
            ++turns;
    }
    else if (options.maxTurns >= 0)
        loop.RunTurns(options.maxTurns);
    else
        loop.RunUntilQuit();
    // The delegate's last callback runs while the signal watch and the loop are still in place.
    // The watch goes next, and its join means that no further signal call can be queued. Resetting
    // the loop before that would let a late signal leave a call behind in it.
    application.Terminate();
    signalWatch.reset();
    // Nothing queued may outlive the application it refers to.
    loop.Reset();
    return 0;
}
}
