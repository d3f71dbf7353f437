// Application: the application object, its delegate made by class name, and the lifecycle the device drives.
#include "kits/ios/Application.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/UserDefaults.h"

#include <map>
#include <mutex>

namespace ioskit
{
const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

namespace
{
Application* s_SharedApplication = nullptr;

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
}

bool ApplicationDelegate::DidFinishLaunching(Application&, const Value&)
{
    return true;
}

void RegisterDelegateClass(const std::string& className, DelegateFactory factory)
{
    std::lock_guard<std::mutex> lock(DelegateRegistryMutex());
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
    return factory != nullptr ? factory() : nullptr;
}

Application* Application::Shared()
{
    return s_SharedApplication;
}

Application::Application(std::unique_ptr<ApplicationDelegate> delegate) : m_Delegate(std::move(delegate))
{
    s_SharedApplication = this;
}

Application::~Application()
{
    if (s_SharedApplication == this)
        s_SharedApplication = nullptr;
}

bool Application::FinishLaunching(const Value& launchOptions)
{
    if (m_Launched || m_State == ApplicationState::Terminated)
        return false;
    m_Launched = true;
    const bool result = m_Delegate == nullptr || m_Delegate->DidFinishLaunching(*this, launchOptions);
    PostLifecycle(kApplicationDidFinishLaunchingNotification);
    return result;
}

bool Application::BecomeActive()
{
    if (m_State != ApplicationState::Inactive)
        return false;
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
    m_State = ApplicationState::Inactive;
    return true;
}

bool Application::EnterBackground()
{
    // An active application resigns first, as the device always does.
    if (m_State == ApplicationState::Active)
        ResignActive();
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
    m_State = ApplicationState::Inactive;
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
    return m_Delegate != nullptr && m_Delegate->OpenURL(*this, url, sourceApplication, annotation);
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
    Application application(std::move(delegate));
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    application.SetArguments(std::move(arguments));

    RunLoop& loop = RunLoop::Main();
    application.FinishLaunching(options.launchOptions);
    // Activation arrives through the run loop, after launching returned.
    loop.PerformNextTurn([&application] { application.BecomeActive(); });
    if (options.maxTurns >= 0)
        loop.RunTurns(options.maxTurns);
    else
        loop.RunUntilQuit();
    application.Terminate();
    // Nothing queued may outlive the application it refers to.
    loop.Reset();
    return 0;
}
}
