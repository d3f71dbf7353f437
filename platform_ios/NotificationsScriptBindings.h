// NotificationsScriptBindings: the iOS layer's natives behind the script classes iPhone, iPhoneSettings,
// LocalNotification, NotificationServices and RemoteNotification.
#pragma once

#include <cstdint>

// What the natives need from the layers above: the device generation and the no-backup attribute. The player
// fills it once, before scripts run; an unset entry is reported when first used.
struct iPhoneDeviceServiceCalls
{
    int32_t (*getDeviceGeneration)() = nullptr;
    void (*setPathNoBackupAttribute)(const char* utf8Path) = nullptr;
};
void SetIPhoneDeviceServiceCalls(const iPhoneDeviceServiceCalls& calls);
const iPhoneDeviceServiceCalls& GetIPhoneDeviceServiceCalls();

// Registers every native of these classes by name; the player runs it before the runtime resolves names.
void RegisterNotificationsScriptBindings();
