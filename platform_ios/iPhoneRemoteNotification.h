// iPhoneRemoteNotification: the record made from one remote-notification payload.
//
//   "aps" -> "alert"            text: the alert body; dictionary: its "body" (text) and "show-view" (number)
//   "aps" -> "badge"            number: the badge
//   "aps" -> "sound"            text: the sound name
//   every other top-level key   into the user info, with its value
// A value of another kind than the one expected leaves that field at its default.
#pragma once

#include "kits/ios/Value.h"

#include <cstdint>
#include <string>

struct iPhoneRemoteNotification
{
    std::string alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    std::string soundName;
    ioskit::Value userInfo;  // a dictionary once the payload has a key other than "aps"; null before

    static iPhoneRemoteNotification FromPayload(const ioskit::Value& payload);
};
