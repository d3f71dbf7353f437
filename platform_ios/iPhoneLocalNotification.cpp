// iPhoneLocalNotification: handles on platform local notifications and the shared application's schedule.
#include "platform_ios/iPhoneLocalNotification.h"

#include "kits/ios/Application.h"
#include "kits/ios/PlatformRecords.h"

#include <atomic>

namespace
{
// Wraps platform local notifications in handles that own their own copy, and keeps two
// process-wide counts: handles alive and notifications held. Create and Wrap fill a handle and
// raise the held count, and Release lowers it again. The free functions carry notifications
// between handles and the shared application, and do nothing when there is no application. Each
// counter is atomic by itself, but reading both does not give one joint snapshot.
std::atomic<int64_t> s_LiveHandles{0};
std::atomic<int64_t> s_HeldNotifications{0};
}

iPhoneLocalNotification::iPhoneLocalNotification()
{
    ++s_LiveHandles;
}

iPhoneLocalNotification::~iPhoneLocalNotification()
{
    // Needed although the unique_ptr would free the notification anyway: only Release lowers the
    // held count.
    Release();
    --s_LiveHandles;
}

std::unique_ptr<iPhoneLocalNotification> iPhoneLocalNotification::Create()
{
    auto handle = std::make_unique<iPhoneLocalNotification>();
    if (ioskit::PlatformClassExists("UILocalNotification"))
    {
        // Counted only after the allocation succeeded; if it throws, the handle is still empty and
        // the count still right.
        handle->m_Notification = std::make_unique<ioskit::LocalNotification>();
        ++s_HeldNotifications;
    }
    return handle;
}

std::unique_ptr<iPhoneLocalNotification> iPhoneLocalNotification::Wrap(const ioskit::LocalNotification& notification)
{
    auto handle = std::make_unique<iPhoneLocalNotification>();
    handle->m_Notification = std::make_unique<ioskit::LocalNotification>(notification);
    ++s_HeldNotifications;
    return handle;
}

void iPhoneLocalNotification::Release()
{
    // Keeps the count right when Release runs twice: an explicit call takes it from 1 to 0, and
    // the destructor's call then changes nothing.
    if (m_Notification == nullptr)
        return;
    m_Notification.reset();
    --s_HeldNotifications;
}

double iPhoneLocalNotification::GetFireDate() const
{
    // An answer of 0.0 can mean an empty handle, no fire date, or a date exactly at the reference
    // date.
    return m_Notification != nullptr ? m_Notification->fireDate.value_or(0.0) : 0.0;
}

void iPhoneLocalNotification::SetFireDate(double secondsSinceReferenceDate)
{
    if (m_Notification != nullptr)
        m_Notification->fireDate = secondsSinceReferenceDate;
}

const char* iPhoneLocalNotification::GetAlertBody() const
{
    if (m_Notification == nullptr || !m_Notification->alertBody.has_value())
        return nullptr;
    return m_Notification->alertBody->c_str();
}

void iPhoneLocalNotification::SetAlertBody(const char* utf8OrNull)
{
    if (m_Notification == nullptr)
        return;
    // Null removes the body, while "" stores an empty one, which GetAlertBody returns as a
    // non-null pointer.
    if (utf8OrNull == nullptr)
        m_Notification->alertBody.reset();
    else
        m_Notification->alertBody = utf8OrNull;
}

void iPhoneLocalNotification::SetHasAction(bool hasAction)
{
    if (m_Notification != nullptr)
        m_Notification->hasAction = hasAction;
}

void iPhoneLocalNotification::SetApplicationIconBadgeNumber(int32_t number)
{
    if (m_Notification != nullptr)
        m_Notification->applicationIconBadgeNumber = number;
}

int64_t iPhoneLocalNotification::LiveHandleCount()
{
    return s_LiveHandles.load();
}

int64_t iPhoneLocalNotification::HeldNotificationCount()
{
    return s_HeldNotifications.load();
}

void iPhoneScheduleLocalNotification(const iPhoneLocalNotification& notification)
{
    ioskit::Application* application = ioskit::Application::Shared();
    if (notification.IsEmpty() || application == nullptr)
        return;
    application->ScheduleLocalNotification(*notification.Get());
}

void iPhoneCancelAllLocalNotifications()
{
    ioskit::Application* application = ioskit::Application::Shared();
    // Cancelling depends on the same query as listing, so an application that does not answer it
    // is left alone.
    if (application != nullptr && application->RespondsToScheduledLocalNotifications())
        application->CancelAllLocalNotifications();
}

std::vector<std::unique_ptr<iPhoneLocalNotification>> iPhoneGetScheduledLocalNotifications()
{
    std::vector<std::unique_ptr<iPhoneLocalNotification>> handles;
    ioskit::Application* application = ioskit::Application::Shared();
    if (application == nullptr || !application->RespondsToScheduledLocalNotifications())
        return handles;
    const std::vector<ioskit::LocalNotification> scheduled = application->ScheduledLocalNotifications();
    handles.reserve(scheduled.size());
    // Each Wrap makes its own copy, so the handles outlive the local list. Three scheduled
    // notifications give three handles and raise both counters by 3.
    for (const ioskit::LocalNotification& notification : scheduled)
        handles.push_back(iPhoneLocalNotification::Wrap(notification));
    return handles;
}
