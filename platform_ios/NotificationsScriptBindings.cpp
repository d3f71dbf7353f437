// NotificationsScriptBindings: local notifications through their holders, the received lists as script objects,
// and the device services of the call table.
#include "platform_ios/NotificationsScriptBindings.h"

#include "platform_ios/iPhoneLocalNotification.h"
#include "platform_ios/iPhoneNotificationState.h"
#include "platform_ios/iPhoneRemoteNotification.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/NotificationsBindings.h"
#include "scripting/script/iPhoneBindings.h"

#include "core/RequiredHook.h"
#include "kits/ios/PlatformRecords.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
iPhoneDeviceServiceCalls s_DeviceServiceCalls;

// Both script classes keep their native pointer right after the runtime's 16-byte object header.
constexpr size_t kHandleOffset = 16;
// Ticks of 2001-01-01 00:00:00 UTC, the platform's reference date.
constexpr int64_t kReferenceDateTicks = 631139040000000000;
constexpr double kTicksPerSecond = 10000000.0;

template <class T>
T* ReadHandle(ravlex::Object* self)
{
    T* handle = nullptr;
    if (self != nullptr)
        std::memcpy(&handle, reinterpret_cast<const unsigned char*>(self) + kHandleOffset, sizeof(handle));
    return handle;
}

// The script object owns the handle from here on; its finalizer frees it.
template <class T>
void WriteHandle(ravlex::Object* self, T* handle)
{
    std::memcpy(reinterpret_cast<unsigned char*>(self) + kHandleOffset, &handle, sizeof(handle));
    ScriptingNoteBlockOwnedByScriptObject(handle);
}

// The class the script manager looked up at start, or by name when no manager runs (a test's own runtime).
ScriptingClassPtr NotificationScriptClass(ScriptingClassPtr CommonScriptingClasses::*member, const char* name)
{
    if (const ScriptingManager* manager = GetScriptingManagerIfExists())
    {
        if (ScriptingClassPtr klass = manager->GetCommonClasses().*member)
            return klass;
    }
    return ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", name);
}

// An object made without running its constructor, holding the handle; null (and the handle freed) without class.
template <class T>
ravlex::Object* NewHandleObject(ScriptingClassPtr klass, T* handle)
{
    ravlex::Object* object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (object == nullptr)
    {
        delete handle;
        return nullptr;
    }
    WriteHandle(object, handle);
    return object;
}

ScriptingClassPtr LocalNotificationClass()
{
    return NotificationScriptClass(&CommonScriptingClasses::localNotification, "LocalNotification");
}

ScriptingClassPtr RemoteNotificationClass()
{
    return NotificationScriptClass(&CommonScriptingClasses::remoteNotification, "RemoteNotification");
}

ravlex::Object* NewLocalNotificationObject(std::unique_ptr<iPhoneLocalNotification> handle)
{
    return NewHandleObject(LocalNotificationClass(), handle.release());
}

ravlex::Object* NewRemoteNotificationObject(const iPhoneRemoteNotification& record)
{
    return NewHandleObject(RemoteNotificationClass(), new iPhoneRemoteNotification(record));
}

// An array of the class with count elements, element i made by makeElement(i); null without class.
template <class MakeElement>
ravlex::Array* NewObjectArray(ScriptingClassPtr klass, size_t count, MakeElement makeElement)
{
    if (klass == nullptr)
        return nullptr;
    ravlex::Array* array = ravlex::ArrayNew(klass, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        ravlex::Object* element = makeElement(i);
        *static_cast<ravlex::Object**>(ravlex::ArrayElementAddress(array, static_cast<int32_t>(i), sizeof(element))) =
            element;
    }
    return array;
}

ravlex::Array* NewByteArray(const ioskit::Value::Bytes& bytes)
{
    ravlex::ArrayOf<uint8_t>* array = ravlex::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

ravlex::String* NewText(const std::string& utf8)
{
    return ravlex::StringNewWithLength(utf8.data(), utf8.size());
}

ravlex::Object* UserInfoValue(const ioskit::Value& value);

ravlex::Hashtable* UserInfoTable(const ioskit::Value& dictionary)
{
    ravlex::Hashtable* table = ravlex::New<ravlex::Hashtable>();
    for (const auto& [key, entry] : dictionary.DictionaryValue())
        table->set_Item(NewText(key), UserInfoValue(entry));
    return table;
}

// The payload's value as the script value of its kind (an integer as Int64, a real number as Double); a date as
// universal time with whole ticks.
ravlex::Object* UserInfoValue(const ioskit::Value& value)
{
    switch (value.GetKind())
    {
    case ioskit::Value::Kind::String:
        return NewText(value.StringValue());
    case ioskit::Value::Kind::Number:
        if (value.IsBoolean())
            return ravlex::BoxValue<bool>(value.BoolValue());
        // An unsigned integer past the signed 64-bit range has no Int64 of its value: it goes as the nearest
        // double, as a real number does.
        if (value.IsRealNumber() ||
            (value.IsUnsignedNumber() && value.UnsignedLongLongValue() > static_cast<uint64_t>(INT64_MAX)))
            return ravlex::BoxValue<double>(value.DoubleValue());
        return ravlex::BoxValue<int64_t>(value.LongLongValue());
    case ioskit::Value::Kind::Data:
        return NewByteArray(value.DataValue());
    case ioskit::Value::Kind::Date:
    {
        // Offset and sum in integers: ticks of this era are past what a double holds exactly. Dates outside the
        // calendar's years are held at its ends, and one that is no number is the reference date.
        constexpr double kLowestSeconds = -static_cast<double>(kReferenceDateTicks) / kTicksPerSecond;
        constexpr double kHighestSeconds =
            static_cast<double>(ravlex::DateTime::kMaxTicks - kReferenceDateTicks) / kTicksPerSecond;
        const double date = std::isfinite(value.DateValue()) ? value.DateValue() : 0.0;
        const double seconds = std::clamp(date, kLowestSeconds, kHighestSeconds);
        const int64_t ticks = std::clamp<int64_t>(kReferenceDateTicks + std::llround(seconds * kTicksPerSecond), 0,
                                                  ravlex::DateTime::kMaxTicks);
        return ravlex::BoxValue<ravlex::DateTime>(ravlex::DateTime::FromTicks(ticks, ravlex::DateTimeKind::Utc));
    }
    case ioskit::Value::Kind::Array:
    {
        const ioskit::Value::ArrayType& items = value.ArrayValue();
        ravlex::ArrayOf<ravlex::Object*>* array = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            array->Elements()[i] = UserInfoValue(items[i]);
        return array;
    }
    case ioskit::Value::Kind::Dictionary:
        return UserInfoTable(value);
    case ioskit::Value::Kind::Null:
        break;
    }
    return nullptr;
}
} // namespace

void SetIPhoneDeviceServiceCalls(const iPhoneDeviceServiceCalls& calls)
{
    s_DeviceServiceCalls = calls;
}

const iPhoneDeviceServiceCalls& GetIPhoneDeviceServiceCalls()
{
    return s_DeviceServiceCalls;
}

namespace NotificationsPlatformBindings {

int32_t iPhoneSettings_get_generation()
{
    if (s_DeviceServiceCalls.getDeviceGeneration == nullptr)
    {
        ReportUnsetRequiredHook("getDeviceGeneration");
        return 0;
    }
    return s_DeviceServiceCalls.getDeviceGeneration();
}

double LocalNotification_GetFireDate(ravlex::Object* self)
{
    const iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self);
    return handle != nullptr ? handle->GetFireDate() : 0.0;
}

void LocalNotification_SetFireDate(ravlex::Object* self, double secondsSinceReferenceDate)
{
    if (iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self))
        handle->SetFireDate(secondsSinceReferenceDate);
}

ravlex::String* LocalNotification_get_alertBody(ravlex::Object* self)
{
    const iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self);
    const ioskit::LocalNotification* notification = handle != nullptr ? handle->Get() : nullptr;
    if (notification == nullptr || !notification->alertBody.has_value())
        return nullptr;
    return NewText(*notification->alertBody);
}

void LocalNotification_set_alertBody(ravlex::Object* self, ravlex::String* text)
{
    iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self);
    if (handle == nullptr)
        return;
    if (text == nullptr)
        handle->SetAlertBody(nullptr);
    else
        handle->SetAlertBody(ravlex::StringToUtf8(text).c_str());
}

void LocalNotification_set_hasAction(ravlex::Object* self, bool hasAction)
{
    if (iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self))
        handle->SetHasAction(hasAction);
}

void LocalNotification_set_applicationIconBadgeNumber(ravlex::Object* self, int32_t number)
{
    if (iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self))
        handle->SetApplicationIconBadgeNumber(number);
}

void LocalNotification_Destroy(ravlex::Object* self)
{
    iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self);
    if (handle == nullptr)
        return;
    // Cleared before the free, so a second Destroy finds nothing to free.
    WriteHandle<iPhoneLocalNotification>(self, nullptr);
    handle->Release();
    delete handle;
}

void LocalNotification_InitWrapper(ravlex::Object* self)
{
    if (self == nullptr)
        RaiseNullReferenceException("(null)");
    LocalNotification_Destroy(self);
    WriteHandle(self, iPhoneLocalNotification::Create().release());
}

void NotificationServices_ScheduleLocalNotification(ravlex::Object* notification)
{
    if (notification == nullptr)
        RaiseNullReferenceException("(null)");
    if (const iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(notification))
        iPhoneScheduleLocalNotification(*handle);
}

void NotificationServices_CancelAllLocalNotifications()
{
    iPhoneCancelAllLocalNotifications();
}

ravlex::Array* NotificationServices_get_scheduledLocalNotifications()
{
    std::vector<std::unique_ptr<iPhoneLocalNotification>> handles = iPhoneGetScheduledLocalNotifications();
    return NewObjectArray(LocalNotificationClass(), handles.size(),
                          [&handles](size_t i) { return NewLocalNotificationObject(std::move(handles[i])); });
}

} // namespace NotificationsPlatformBindings

namespace ReceivedNotificationsBindings {

int32_t LocalNotification_get_applicationIconBadgeNumber(ravlex::Object* self)
{
    const iPhoneLocalNotification* handle = ReadHandle<iPhoneLocalNotification>(self);
    const ioskit::LocalNotification* notification = handle != nullptr ? handle->Get() : nullptr;
    return notification != nullptr ? notification->applicationIconBadgeNumber : 0;
}

int32_t NotificationServices_get_localNotificationCount()
{
    return static_cast<int32_t>(GetReceivedLocalNotifications().size());
}

ravlex::Object* NotificationServices_GetLocalNotification(int32_t index)
{
    const auto& received = GetReceivedLocalNotifications();
    if (index < 0 || static_cast<size_t>(index) >= received.size() || received[index]->IsEmpty())
        return nullptr;
    return NewLocalNotificationObject(iPhoneLocalNotification::Wrap(*received[index]->Get()));
}

ravlex::Array* NotificationServices_get_localNotifications()
{
    return NewObjectArray(LocalNotificationClass(), GetReceivedLocalNotifications().size(), [](size_t i) {
        return NotificationServices_GetLocalNotification(static_cast<int32_t>(i));
    });
}

void NotificationServices_ClearLocalNotifications()
{
    ClearReceivedLocalNotifications();
}

int32_t NotificationServices_get_remoteNotificationCount()
{
    return static_cast<int32_t>(GetReceivedRemoteNotifications().size());
}

ravlex::Object* NotificationServices_GetRemoteNotification(int32_t index)
{
    const auto& received = GetReceivedRemoteNotifications();
    if (index < 0 || static_cast<size_t>(index) >= received.size())
        return nullptr;
    return NewRemoteNotificationObject(received[index]);
}

ravlex::Array* NotificationServices_get_remoteNotifications()
{
    return NewObjectArray(RemoteNotificationClass(), GetReceivedRemoteNotifications().size(), [](size_t i) {
        return NotificationServices_GetRemoteNotification(static_cast<int32_t>(i));
    });
}

void NotificationServices_ClearRemoteNotifications()
{
    ClearReceivedRemoteNotifications();
}

ravlex::Array* NotificationServices_get_deviceToken()
{
    return HasRemoteNotificationDeviceToken() ? NewByteArray(GetRemoteNotificationDeviceToken()) : nullptr;
}

ravlex::String* NotificationServices_get_registrationError()
{
    return NewText(GetRemoteNotificationRegistrationError());
}

ravlex::String* RemoteNotification_get_alertBody(ravlex::Object* self)
{
    const iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    return record != nullptr ? NewText(record->alertBody) : nullptr;
}

bool RemoteNotification_get_hasAction(ravlex::Object* self)
{
    const iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    return record == nullptr || record->hasAction;
}

int32_t RemoteNotification_get_applicationIconBadgeNumber(ravlex::Object* self)
{
    const iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    return record != nullptr ? record->applicationIconBadgeNumber : 0;
}

ravlex::String* RemoteNotification_get_soundName(ravlex::Object* self)
{
    const iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    return record != nullptr ? NewText(record->soundName) : nullptr;
}

ravlex::Object* RemoteNotification_get_userInfo(ravlex::Object* self)
{
    const iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    if (record == nullptr || !record->userInfo.IsDictionary())
        return nullptr;
    return UserInfoTable(record->userInfo);
}

void RemoteNotification_Destroy(ravlex::Object* self)
{
    iPhoneRemoteNotification* record = ReadHandle<iPhoneRemoteNotification>(self);
    if (record == nullptr)
        return;
    WriteHandle<iPhoneRemoteNotification>(self, nullptr);
    delete record;
}

} // namespace ReceivedNotificationsBindings

namespace IPhoneBindings {

void iPhone_SetNoBackupFlag(ravlex::String* path)
{
    if (s_DeviceServiceCalls.setPathNoBackupAttribute == nullptr)
    {
        ReportUnsetRequiredHook("setPathNoBackupAttribute");
        return;
    }
    // A null path names no file: nothing to mark.
    if (path != nullptr)
        s_DeviceServiceCalls.setPathNoBackupAttribute(ravlex::StringToUtf8(path).c_str());
}

} // namespace IPhoneBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_NOTIFICATIONS_PLATFORM_CALLS, NotificationsPlatformBindings,
                                RegisterNotificationsPlatformCalls)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_RECEIVED_NOTIFICATIONS_CALLS, ReceivedNotificationsBindings,
                                RegisterReceivedNotificationsCalls)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_IPHONE_CALLS, IPhoneBindings, RegisterIPhoneCalls)

void RegisterNotificationsScriptBindings()
{
    RegisterNotificationsPlatformCalls();
    RegisterReceivedNotificationsCalls();
    RegisterIPhoneCalls();
}
