// LifeCycleListener: an object that follows the application's lifecycle notifications.
#include "shell/LifeCycleListener.h"

#include "kits/ios/Application.h"

// Registers one notification observer for each lifecycle call the listener says it answers, by
// walking a table that pairs the notification name with the enum value and the method to run. Each
// observer locks its weak pointer when notified and calls the method through it. The caller gets
// the handles in table order, or none for a null listener.
std::vector<ioskit::ObserverHandle> AddLifeCycleListener(const std::shared_ptr<LifeCycleListener>& listener)
{
    std::vector<ioskit::ObserverHandle> handles;
    if (listener == nullptr)
        return handles;
    using Method = void (LifeCycleListener::*)(const ioskit::Notification&);
    struct Entry
    {
        const char* name;
        LifeCycleCall call;
        Method method;
    };
    static const Entry kEntries[] = {
        {ioskit::kApplicationDidFinishLaunchingNotification, LifeCycleCall::DidFinishLaunching, &LifeCycleListener::didFinishLaunching},
        {ioskit::kApplicationDidBecomeActiveNotification, LifeCycleCall::DidBecomeActive, &LifeCycleListener::didBecomeActive},
        {ioskit::kApplicationWillResignActiveNotification, LifeCycleCall::WillResignActive, &LifeCycleListener::willResignActive},
        {ioskit::kApplicationDidEnterBackgroundNotification, LifeCycleCall::DidEnterBackground, &LifeCycleListener::didEnterBackground},
        {ioskit::kApplicationWillEnterForegroundNotification, LifeCycleCall::WillEnterForeground, &LifeCycleListener::willEnterForeground},
        {ioskit::kApplicationWillTerminateNotification, LifeCycleCall::WillTerminate, &LifeCycleListener::willTerminate},
    };
    for (const Entry& entry : kEntries)
    {
        // The listener is asked once, here; a different answer later changes nothing about what is
        // observed.
        if (!listener->AnswersLifeCycle(entry.call))
            continue;
        std::weak_ptr<LifeCycleListener> weak = listener;
        const Method method = entry.method;
        handles.push_back(ioskit::NotificationCenter::Default().AddObserver(
            entry.name, nullptr, [weak, method](const ioskit::Notification& notification) {
                // The locked pointer keeps the listener alive until its method returns, even if
                // the last other owner lets go meanwhile.
                if (std::shared_ptr<LifeCycleListener> alive = weak.lock())
                    ((*alive).*method)(notification);
            }));
    }
    return handles;
}
