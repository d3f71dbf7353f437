// NotificationCenter: named notifications posted synchronously to the observers registered for them.
#include "kits/ios/NotificationCenter.h"

#include <algorithm>

namespace ioskit
{
// Keeps a list of observers under a mutex and calls the matching ones on the thread that posts. A
// post copies the matches while locked and runs them unlocked, so callbacks may add or remove
// observers or post again without deadlocking on the non-recursive mutex. Ids are never reused,
// which lets a post check whether a copied observer is still registered.
NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: objects with static lifetime remove their observers while the process exits.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

ObserverHandle NotificationCenter::AddObserver(const std::string& name, const void* object, Callback callback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Observers.push_back(Observer{m_NextId++, name, object, std::move(callback)});
    return ObserverHandle{m_Observers.back().id};
}

void NotificationCenter::RemoveObserver(ObserverHandle observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An id that is zero or already removed matches nothing, so removing twice is harmless.
    std::erase_if(m_Observers, [&](const Observer& o) { return o.id == observer.id; });
}

void NotificationCenter::Post(const Notification& notification)
{
    // Copies also keep a callback alive while it runs, even if it removes itself.
    std::vector<Observer> matching;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const Observer& observer : m_Observers)
        {
            const bool nameMatches = observer.name.empty() || observer.name == notification.name;
            const bool objectMatches = observer.object == nullptr || observer.object == notification.object;
            if (nameMatches && objectMatches)
                matching.push_back(observer);
        }
    }
    for (const Observer& observer : matching)
    {
        // Checked just before each call: if the first observer removes the second, the second is
        // skipped although it was copied.
        if (IsObserverLive(observer.id))
            observer.callback(notification);
    }
}

void NotificationCenter::Post(const std::string& name, const void* object, Value userInfo)
{
    Post(Notification{name, object, std::move(userInfo)});
}

size_t NotificationCenter::ObserverCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Observers.size();
}

void NotificationCenter::RemoveAllObservers()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Observers.clear();
}

bool NotificationCenter::IsObserverLive(uint64_t id) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::any_of(m_Observers.begin(), m_Observers.end(), [&](const Observer& o) { return o.id == id; });
}
}
