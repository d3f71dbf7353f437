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
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    double fireDateSeconds = 0.0;            // seconds on the host clock; 0: immediately
    int32_t applicationIconBadgeNumber = 0;
    Value userInfo;                          // a dictionary or null
};

struct Error
{
    std::string domain;
    int64_t code = 0;
    std::optional<std::string> localizedDescription;  // none when the error has no description
};
}
