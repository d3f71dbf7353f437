// PlatformRecords: the dictionary form of a local notification, read back with each key checked for its kind.
#include "kits/ios/PlatformRecords.h"

#include <cmath>

namespace ioskit
{
// Turns a notification record into a dictionary value and back. Unset or empty texts, an unset
// date and user info that is no dictionary are left out when writing, while hasAction and the
// badge number are written every time. Reading starts from a default record and overwrites a field
// only where its key holds the right kind, so an omitted key comes back as the default it stood
// for.
Value LocalNotificationProperties(const LocalNotification& notification)
{
    Value::DictionaryType properties;
    if (notification.alertBody.has_value())
        properties["alertBody"] = Value(*notification.alertBody);
    if (!notification.alertAction.empty())
        properties["alertAction"] = Value(notification.alertAction);
    if (!notification.soundName.empty())
        properties["soundName"] = Value(notification.soundName);
    if (notification.fireDate.has_value())
        properties["fireDate"] = Value::Double(*notification.fireDate);
    properties["hasAction"] = Value::Boolean(notification.hasAction);
    properties["applicationIconBadgeNumber"] = Value::Integer(notification.applicationIconBadgeNumber);
    if (notification.userInfo.IsDictionary())
        properties["userInfo"] = notification.userInfo;
    return Value::Dictionary(std::move(properties));
}

LocalNotification LocalNotificationFromProperties(const Value& properties)
{
    LocalNotification notification;
    if (!properties.IsDictionary())
        return notification;
    if (const Value* text = properties.Find("alertBody"); text != nullptr && text->IsString())
        notification.alertBody = text->StringValue();
    if (const Value* text = properties.Find("alertAction"); text != nullptr && text->IsString())
        notification.alertAction = text->StringValue();
    if (const Value* text = properties.Find("soundName"); text != nullptr && text->IsString())
        notification.soundName = text->StringValue();
    // The number is fetched before its kind is known, but stored only for a date or number that is
    // finite. NaN or infinity leaves the notification without a fire date.
    if (const Value* date = properties.Find("fireDate"); date != nullptr)
    {
        const double seconds = date->IsDate() ? date->DateValue() : date->DoubleValue();
        if ((date->IsDate() || date->IsNumber()) && std::isfinite(seconds))
            notification.fireDate = seconds;
    }
    // Booleans are held as numbers, so IsNumber is the test that admits them.
    if (const Value* flag = properties.Find("hasAction"); flag != nullptr && flag->IsNumber())
        notification.hasAction = flag->BoolValue();
    if (const Value* badge = properties.Find("applicationIconBadgeNumber"); badge != nullptr && badge->IsNumber())
        notification.applicationIconBadgeNumber = badge->IntValue();
    if (const Value* info = properties.Find("userInfo"); info != nullptr && info->IsDictionary())
        notification.userInfo = *info;
    return notification;
}
}
