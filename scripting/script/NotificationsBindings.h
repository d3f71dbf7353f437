// NotificationsBindings: the internal calls of the Notifications bindings file, shared by the script-side wrappers
// and the engine's registrars. The engine registers the unhandled-exception report itself; the device's
// notification services belong to the iOS layer above it, which registers the other tables.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// On the main thread it ends the process; on any other thread it returns.
#define TAVIX_NOTIFICATIONS_CALLS(X)                                                   \
    X(UnhandledExceptionHandler_NativeUnhandledExceptionHandler,                       \
      "TavixEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()", void())

// Local notifications and the device generation. A LocalNotification's handle is its first field; fire dates are
// seconds since 2001-01-01 00:00:00 UTC. The scheduled list is a LocalNotification[] of objects made without
// running their constructor.
#define TAVIX_NOTIFICATIONS_PLATFORM_CALLS(X)                                                                       \
    X(iPhoneSettings_get_generation, "TavixEngine.iPhoneSettings::get_generation()", int32_t())                    \
    X(LocalNotification_GetFireDate, "TavixEngine.LocalNotification::GetFireDate()", double(ravlex::Object*))      \
    X(LocalNotification_SetFireDate, "TavixEngine.LocalNotification::SetFireDate(System.Double)",                  \
      void(ravlex::Object*, double))                                                                                \
    X(LocalNotification_get_alertBody, "TavixEngine.LocalNotification::get_alertBody()",                           \
      ravlex::String*(ravlex::Object*))                                                                             \
    X(LocalNotification_set_alertBody, "TavixEngine.LocalNotification::set_alertBody(System.String)",              \
      void(ravlex::Object*, ravlex::String*))                                                                       \
    X(LocalNotification_set_hasAction, "TavixEngine.LocalNotification::set_hasAction(System.Boolean)",             \
      void(ravlex::Object*, bool))                                                                                  \
    X(LocalNotification_set_applicationIconBadgeNumber,                                                             \
      "TavixEngine.LocalNotification::set_applicationIconBadgeNumber(System.Int32)", void(ravlex::Object*, int32_t)) \
    X(LocalNotification_Destroy, "TavixEngine.LocalNotification::Destroy()", void(ravlex::Object*))                \
    X(LocalNotification_InitWrapper, "TavixEngine.LocalNotification::InitWrapper()", void(ravlex::Object*))        \
    X(NotificationServices_ScheduleLocalNotification,                                                               \
      "TavixEngine.NotificationServices::ScheduleLocalNotification(TavixEngine.LocalNotification)",                 \
      void(ravlex::Object*))                                                                                        \
    X(NotificationServices_CancelAllLocalNotifications, "TavixEngine.NotificationServices::CancelAllLocalNotifications()", \
      void())                                                                                                       \
    X(NotificationServices_get_scheduledLocalNotifications,                                                         \
      "TavixEngine.NotificationServices::get_scheduledLocalNotifications()", ravlex::Array*())

// A notification's badge number (0 without platform notification), and what the device handed the game: received local notifications (LocalNotification objects holding copies),
// received remote notifications (RemoteNotification objects), the device token (byte[] or null) and the last
// registration error (empty until one fails). An index outside a list gives null.
#define TAVIX_RECEIVED_NOTIFICATIONS_CALLS(X)                                                                       \
    X(LocalNotification_get_applicationIconBadgeNumber,                                                             \
      "TavixEngine.LocalNotification::get_applicationIconBadgeNumber()", int32_t(ravlex::Object*))                  \
    X(NotificationServices_get_localNotificationCount, "TavixEngine.NotificationServices::get_localNotificationCount()", \
      int32_t())                                                                                                    \
    X(NotificationServices_GetLocalNotification, "TavixEngine.NotificationServices::GetLocalNotification(System.Int32)", \
      ravlex::Object*(int32_t))                                                                                     \
    X(NotificationServices_get_localNotifications, "TavixEngine.NotificationServices::get_localNotifications()",   \
      ravlex::Array*())                                                                                             \
    X(NotificationServices_ClearLocalNotifications, "TavixEngine.NotificationServices::ClearLocalNotifications()", \
      void())                                                                                                       \
    X(NotificationServices_get_remoteNotificationCount,                                                             \
      "TavixEngine.NotificationServices::get_remoteNotificationCount()", int32_t())                                 \
    X(NotificationServices_GetRemoteNotification,                                                                   \
      "TavixEngine.NotificationServices::GetRemoteNotification(System.Int32)", ravlex::Object*(int32_t))            \
    X(NotificationServices_get_remoteNotifications, "TavixEngine.NotificationServices::get_remoteNotifications()", \
      ravlex::Array*())                                                                                             \
    X(NotificationServices_ClearRemoteNotifications, "TavixEngine.NotificationServices::ClearRemoteNotifications()", \
      void())                                                                                                       \
    X(NotificationServices_get_deviceToken, "TavixEngine.NotificationServices::get_deviceToken()", ravlex::Array*()) \
    X(NotificationServices_get_registrationError, "TavixEngine.NotificationServices::get_registrationError()",     \
      ravlex::String*())                                                                                            \
    X(RemoteNotification_get_alertBody, "TavixEngine.RemoteNotification::get_alertBody()",                         \
      ravlex::String*(ravlex::Object*))                                                                             \
    X(RemoteNotification_get_hasAction, "TavixEngine.RemoteNotification::get_hasAction()", bool(ravlex::Object*))  \
    X(RemoteNotification_get_applicationIconBadgeNumber,                                                            \
      "TavixEngine.RemoteNotification::get_applicationIconBadgeNumber()", int32_t(ravlex::Object*))                 \
    X(RemoteNotification_get_soundName, "TavixEngine.RemoteNotification::get_soundName()",                         \
      ravlex::String*(ravlex::Object*))                                                                             \
    X(RemoteNotification_get_userInfo, "TavixEngine.RemoteNotification::get_userInfo()",                           \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(RemoteNotification_Destroy, "TavixEngine.RemoteNotification::Destroy()", void(ravlex::Object*))
