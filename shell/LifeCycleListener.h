// LifeCycleListener: an object that follows the application's lifecycle notifications.
#pragma once

#include "kits/ios/NotificationCenter.h"

#include <memory>
#include <vector>

// An object that follows the application's lifecycle notifications (the render plug-ins do): it says which of
// the six calls it answers, and only those are observed.
enum class LifeCycleCall
{
    DidFinishLaunching,
    DidBecomeActive,
    WillResignActive,
    DidEnterBackground,
    WillEnterForeground,
    WillTerminate,
};

class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    // None by default.
    virtual bool AnswersLifeCycle(LifeCycleCall) const { return false; }
    virtual void didFinishLaunching(const ioskit::Notification&) {}
    virtual void didBecomeActive(const ioskit::Notification&) {}
    virtual void willResignActive(const ioskit::Notification&) {}
    virtual void didEnterBackground(const ioskit::Notification&) {}
    virtual void willEnterForeground(const ioskit::Notification&) {}
    virtual void willTerminate(const ioskit::Notification&) {}
};

// Observes each lifecycle notification the listener answers. The observers hold the listener weakly: once it
// is gone they do nothing. The handles of the observers made are returned (for RemoveObserver).
std::vector<ioskit::ObserverHandle> AddLifeCycleListener(const std::shared_ptr<LifeCycleListener>& listener);
