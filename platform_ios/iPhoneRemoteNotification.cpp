// iPhoneRemoteNotification: payload parsing that reads each value only when it has the kind it expects.
#include "platform_ios/iPhoneRemoteNotification.h"

// Builds a record in one pass over the payload's top-level keys, checking a value's kind before
// reading it into a typed field. A payload that is not a dictionary gives the default record, in
// which hasAction is true.
iPhoneRemoteNotification iPhoneRemoteNotification::FromPayload(const ioskit::Value& payload)
{
    iPhoneRemoteNotification record;
    if (!payload.IsDictionary())
        return record;
    for (const auto& [key, value] : payload.DictionaryValue())
    {
        if (key != "aps")
        {
            // Created at the first custom key: a payload with "aps" and "id" gives a user info
            // holding just "id".
            if (record.userInfo.IsNull())
                record.userInfo = ioskit::Value::Dictionary();
            record.userInfo.MutableDictionary()[key] = value;
            continue;
        }
        // An "aps" of another kind is dropped; it does not go into the user info.
        if (!value.IsDictionary())
            continue;
        if (const ioskit::Value* alert = value.Find("alert"))
        {
            if (alert->IsDictionary())
            {
                if (const ioskit::Value* body = alert->Find("body"); body != nullptr && body->IsString())
                    record.alertBody = body->StringValue();
                // Without a numeric "show-view", hasAction stays true.
                if (const ioskit::Value* showView = alert->Find("show-view"); showView != nullptr && showView->IsNumber())
                    record.hasAction = showView->BoolValue();
            }
            else if (alert->IsString())
                record.alertBody = alert->StringValue();
        }
        if (const ioskit::Value* badge = value.Find("badge"); badge != nullptr && badge->IsNumber())
            record.applicationIconBadgeNumber = badge->IntValue();
        if (const ioskit::Value* sound = value.Find("sound"); sound != nullptr && sound->IsString())
            record.soundName = sound->StringValue();
    }
    return record;
}
