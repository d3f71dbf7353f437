// iPhoneNotificationState: what the platform handed the engine about notifications: the received local and remote
// notifications, the device token and the registration error text. Main thread only.
//
// The shell's bridge adds to it as things arrive (the launch options' first, before the engine starts); script
// code reads the lists and may clear them.
#pragma once

#include "kits/ios/Value.h"

#include <memory>
#include <string>
#include <vector>

class iPhoneLocalNotification;
struct iPhoneRemoteNotification;

namespace ioskit
{
struct Error;
struct LocalNotification;
}

// A handle on a copy of the received notification.
void AddReceivedLocalNotification(const ioskit::LocalNotification& notification);
// The record FromPayload makes of a copy of the payload.
void AddReceivedRemoteNotification(const ioskit::Value& payload);
// Replaces the kept token with a copy of this one.
void iPhoneSetRemoteNotificationDeviceToken(const ioskit::Value::Bytes& deviceToken);
// Keeps the error's localized description, or "unknown error" when it has none.
void iPhoneSetRemoteNotificationRegistrationError(const ioskit::Error& error);

const std::vector<std::unique_ptr<iPhoneLocalNotification>>& GetReceivedLocalNotifications();
const std::vector<iPhoneRemoteNotification>& GetReceivedRemoteNotifications();
void ClearReceivedLocalNotifications();
void ClearReceivedRemoteNotifications();
// Empty before any registration succeeded.
bool HasRemoteNotificationDeviceToken();
const ioskit::Value::Bytes& GetRemoteNotificationDeviceToken();
// Empty until a registration fails.
const std::string& GetRemoteNotificationRegistrationError();
