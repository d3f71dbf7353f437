// iPhoneLocalNotification: the engine's handle on one platform local notification, and scheduling, cancelling and
// listing them through the shared application.
//
// A handle holds its own platform notification, or none on a system without the local-notification class; an
// empty handle is legal everywhere: getters give 0 or null, setters and scheduling do nothing. Fire dates are
// seconds since the reference date 2001-01-01 00:00:00 UTC and pass through unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
struct LocalNotification;
}

class iPhoneLocalNotification
{
public:
    iPhoneLocalNotification();
    ~iPhoneLocalNotification();
    iPhoneLocalNotification(const iPhoneLocalNotification&) = delete;
    iPhoneLocalNotification& operator=(const iPhoneLocalNotification&) = delete;

    // A new, unscheduled notification when the platform has the class "UILocalNotification"; otherwise empty.
    static std::unique_ptr<iPhoneLocalNotification> Create();
    // Takes over the given (already copied) notification.
    static std::unique_ptr<iPhoneLocalNotification> Wrap(const ioskit::LocalNotification& notification);
    // Lets the platform notification go; the handle is empty afterwards.
    void Release();

    bool IsEmpty() const { return m_Notification == nullptr; }
    const ioskit::LocalNotification* Get() const { return m_Notification.get(); }

    double GetFireDate() const;
    void SetFireDate(double secondsSinceReferenceDate);
    // Null without body (or for an empty handle); the text lives as long as the handle and its body.
    const char* GetAlertBody() const;
    void SetAlertBody(const char* utf8OrNull);
    void SetHasAction(bool hasAction);
    void SetApplicationIconBadgeNumber(int32_t number);

    // Handles that exist now, and the platform notifications they hold.
    static int64_t LiveHandleCount();
    static int64_t HeldNotificationCount();

private:
    std::unique_ptr<ioskit::LocalNotification> m_Notification;
};

// The shared application schedules a copy of the handle's notification; nothing for an empty handle or without
// an application.
void iPhoneScheduleLocalNotification(const iPhoneLocalNotification& notification);
void iPhoneCancelAllLocalNotifications();
// One new handle per scheduled notification, each holding a copy, in the platform's order; empty when the
// application does not answer the scheduled-notifications query.
std::vector<std::unique_ptr<iPhoneLocalNotification>> iPhoneGetScheduledLocalNotifications();
