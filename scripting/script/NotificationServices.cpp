// NotificationServices: static members forwarding to the engine through the bindings tables.
#include "scripting/script/NotificationsBindings.h"
#include "scripting/script/NotificationServices.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
// Gives scripts static access to local and remote notifications, with each member calling a
// wrapper expanded from one of two bindings tables. No state is kept here, so counts, lists, token
// and error are asked for anew on each call. Fetching a single notification first checks the index
// against the current count; the other members forward directly and at most cast the result. The
// unnamed namespace keeps the expanded names local, so other sources can expand the same tables.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_NOTIFICATIONS_PLATFORM_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_RECEIVED_NOTIFICATIONS_CALLS)

void CheckReceivedIndex(int32_t index, int32_t count)
{
    // Valid indexes run from 0 to count - 1: with a count of 3, index 2 passes while 3 and -1
    // raise. With an empty list even 0 raises.
    if (index < 0 || index >= count)
        ravlex::Raise<ravlex::IndexOutOfRangeException>("Index was outside the bounds of the array.");
}
} // namespace

void NotificationServices::ScheduleLocalNotification(LocalNotification* notification)
{
    NotificationServices_ScheduleLocalNotification(notification);
}

void NotificationServices::CancelAllLocalNotifications()
{
    NotificationServices_CancelAllLocalNotifications();
}

ravlex::ArrayOf<LocalNotification*>* NotificationServices::get_scheduledLocalNotifications()
{
    // The table returns an untyped Array*, and this cast is unchecked, so the element type rests
    // on the engine building a LocalNotification[].
    return static_cast<ravlex::ArrayOf<LocalNotification*>*>(NotificationServices_get_scheduledLocalNotifications());
}

int32_t NotificationServices::get_localNotificationCount()
{
    return NotificationServices_get_localNotificationCount();
}

LocalNotification* NotificationServices::GetLocalNotification(int32_t index)
{
    // The engine call answers a bad index with null, so without this check a script would get null
    // instead of an exception. The count is read right before the fetch rather than kept from an
    // earlier call, since the list can be cleared in between.
    CheckReceivedIndex(index, get_localNotificationCount());
    return static_cast<LocalNotification*>(NotificationServices_GetLocalNotification(index));
}

ravlex::ArrayOf<LocalNotification*>* NotificationServices::get_localNotifications()
{
    return static_cast<ravlex::ArrayOf<LocalNotification*>*>(NotificationServices_get_localNotifications());
}

void NotificationServices::ClearLocalNotifications()
{
    NotificationServices_ClearLocalNotifications();
}

int32_t NotificationServices::get_remoteNotificationCount()
{
    return NotificationServices_get_remoteNotificationCount();
}

RemoteNotification* NotificationServices::GetRemoteNotification(int32_t index)
{
    // Remote notifications are a list of their own and must be checked against their own count:
    // with one local and three remote received, index 2 is valid here but raises in
    // GetLocalNotification.
    CheckReceivedIndex(index, get_remoteNotificationCount());
    return static_cast<RemoteNotification*>(NotificationServices_GetRemoteNotification(index));
}

ravlex::ArrayOf<RemoteNotification*>* NotificationServices::get_remoteNotifications()
{
    return static_cast<ravlex::ArrayOf<RemoteNotification*>*>(NotificationServices_get_remoteNotifications());
}

void NotificationServices::ClearRemoteNotifications()
{
    NotificationServices_ClearRemoteNotifications();
}

ravlex::ArrayOf<uint8_t>* NotificationServices::get_deviceToken()
{
    // A null token stays null through the cast, so callers must test for it before reading bytes.
    return static_cast<ravlex::ArrayOf<uint8_t>*>(NotificationServices_get_deviceToken());
}

ravlex::String* NotificationServices::get_registrationError()
{
    return NotificationServices_get_registrationError();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::NotificationServices, "TavixEngine.dll", "TavixEngine", "NotificationServices")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // A new static member becomes known to the runtime only once it is named in this list;
    // declaring it in the header is not enough.
    RAVLEX_METHODS(ScheduleLocalNotification, CancelAllLocalNotifications, get_scheduledLocalNotifications,
                   get_localNotificationCount, GetLocalNotification, get_localNotifications, ClearLocalNotifications,
                   get_remoteNotificationCount, GetRemoteNotification, get_remoteNotifications,
                   ClearRemoteNotifications, get_deviceToken, get_registrationError);
}
