// NotificationCenter: named notifications posted synchronously to the observers registered for them.
#pragma once

#include "kits/ios/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ioskit
{
struct Notification
{
    std::string name;
    const void* object = nullptr;  // the sender; borrowed for the duration of the post
    Value userInfo;                // a dictionary or null
};

struct ObserverHandle
{
    uint64_t id = 0;  // 0 is never handed out
    bool operator==(const ObserverHandle&) const = default;
};

class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& Default();

    // An empty name observes every notification; a null object accepts every sender.
    ObserverHandle AddObserver(const std::string& name, const void* object, Callback callback);
    void RemoveObserver(ObserverHandle observer);
    // Observers run on the posting thread, in the order they were added. Observers added during a post
    // see the next post; one removed during a post is not called after its removal.
    void Post(const Notification& notification);
    void Post(const std::string& name, const void* object = nullptr, Value userInfo = Value());
    size_t ObserverCount() const;
    void RemoveAllObservers();

private:
    struct Observer
    {
        uint64_t id = 0;
        std::string name;
        const void* object = nullptr;
        Callback callback;
    };

    bool IsObserverLive(uint64_t id) const;

    mutable std::mutex m_Mutex;
    std::vector<Observer> m_Observers;
    uint64_t m_NextId = 1;
};
}
