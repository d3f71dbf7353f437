// PlatformRecords: the plain records the device hands to the application: local notifications and errors.
#pragma once

#include "kits/ios/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ioskit
{
struct LocalNotification
{
    std::optional<std::string> alertBody;    // none: the notification has no body
    std::string alertAction;
    std::string soundName;
    std::optional<double> fireDate;          // seconds since the reference date; none: fires once scheduled
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    Value userInfo;                          // a dictionary or null
};

// The dictionary form of a notification, as launch options and the schedule file hold it: "alertBody",
// "alertAction", "soundName", "fireDate" (a real, seconds since the reference date), "hasAction",
// "applicationIconBadgeNumber" and "userInfo", each only when set.
Value LocalNotificationProperties(const LocalNotification& notification);
// Keys of the wrong kind are left at the record's defaults; a date value is taken for "fireDate" too.
LocalNotification LocalNotificationFromProperties(const Value& properties);

struct Error
{
    std::string domain;
    int64_t code = 0;
    std::optional<std::string> localizedDescription;  // none when the error has no description
};
}
