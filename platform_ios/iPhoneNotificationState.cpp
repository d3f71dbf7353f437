// iPhoneNotificationState: the received lists, the kept device token and the last registration error.
#include "platform_ios/iPhoneNotificationState.h"

#include "platform_ios/iPhoneLocalNotification.h"
#include "platform_ios/iPhoneRemoteNotification.h"

#include "kits/ios/PlatformRecords.h"

namespace
{
// Held for the process; function statics so nothing runs before the first notification arrives.
struct NotificationState
{
    // Keeps everything received about notifications in one static structure, which the Add and Set
    // functions write and the getters expose. The list, token and error getters return references
    // into it, so later arrivals show through a reference already held. Adding to or clearing a
    // list can invalidate references to its elements. Nothing here locks.
    std::vector<std::unique_ptr<iPhoneLocalNotification>> receivedLocal;
    std::vector<iPhoneRemoteNotification> receivedRemote;
    // Kept apart from the bytes, so that a token counts as present whatever its length.
    bool hasDeviceToken = false;
    ioskit::Value::Bytes deviceToken;
    std::string registrationError;
};

NotificationState& State()
{
    static NotificationState state;
    return state;
}
}

void AddReceivedLocalNotification(const ioskit::LocalNotification& notification)
{
    State().receivedLocal.push_back(iPhoneLocalNotification::Wrap(notification));
}

void AddReceivedRemoteNotification(const ioskit::Value& payload)
{
    State().receivedRemote.push_back(iPhoneRemoteNotification::FromPayload(payload));
}

void iPhoneSetRemoteNotificationDeviceToken(const ioskit::Value::Bytes& deviceToken)
{
    State().deviceToken = deviceToken;
    State().hasDeviceToken = true;
}

void iPhoneSetRemoteNotificationRegistrationError(const ioskit::Error& error)
{
    // The newest error replaces the one before; storing a token leaves this text as it is.
    State().registrationError = error.localizedDescription.value_or("unknown error");
}

const std::vector<std::unique_ptr<iPhoneLocalNotification>>& GetReceivedLocalNotifications()
{
    return State().receivedLocal;
}

const std::vector<iPhoneRemoteNotification>& GetReceivedRemoteNotifications()
{
    return State().receivedRemote;
}

void ClearReceivedLocalNotifications()
{
    // Destroys the handles too, which frees their notifications and lowers the handle counts.
    // Pointers taken from the list end here.
    State().receivedLocal.clear();
}

void ClearReceivedRemoteNotifications()
{
    State().receivedRemote.clear();
}

bool HasRemoteNotificationDeviceToken()
{
    return State().hasDeviceToken;
}

const ioskit::Value::Bytes& GetRemoteNotificationDeviceToken()
{
    return State().deviceToken;
}

const std::string& GetRemoteNotificationRegistrationError()
{
    return State().registrationError;
}
