// NotificationServices: the device's notification services for scripts: scheduling, listing and cancelling local
// notifications, and what the device received (notifications, the push token, the registration error).
#pragma once

#include "scripting/script/LocalNotification.h"
#include "scripting/script/RemoteNotification.h"

#include "kits/ravlex/Array.h"

namespace TavixEngine {

struct NotificationServices : ravlex::Object {
    // Raises NullReferenceException "(null)" for null; nothing is scheduled then.
    static void ScheduleLocalNotification(LocalNotification* notification);
    static void CancelAllLocalNotifications();
    // Copies of the scheduled notifications, in the device's order; changing them changes nothing scheduled.
    static ravlex::ArrayOf<LocalNotification*>* get_scheduledLocalNotifications();

    // The received lists, oldest first. An index outside the list raises IndexOutOfRangeException.
    static int32_t get_localNotificationCount();
    static LocalNotification* GetLocalNotification(int32_t index);
    static ravlex::ArrayOf<LocalNotification*>* get_localNotifications();
    static void ClearLocalNotifications();
    static int32_t get_remoteNotificationCount();
    static RemoteNotification* GetRemoteNotification(int32_t index);
    static ravlex::ArrayOf<RemoteNotification*>* get_remoteNotifications();
    static void ClearRemoteNotifications();
    // The last device token, or null before a registration succeeded.
    static ravlex::ArrayOf<uint8_t>* get_deviceToken();
    // The last registration error's text; empty until one failed.
    static ravlex::String* get_registrationError();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::NotificationServices)
