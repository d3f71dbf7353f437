// NotificationProbe: dates as ticks and fire dates as seconds in their round-trip form, so the test can work out
// the frame of each arrival.
#include "tests/e2e/scripts/NotificationProbe.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/NotificationServices.h"

#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

namespace e2e_scripts {

namespace {

using TavixEngine::LocalNotification;
using TavixEngine::NotificationServices;
using TavixEngine::RemoteNotification;

// Shared by the helpers below to turn a UTF-8 literal into a script string; every call makes a new
// string object.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The three Number overloads are chosen by argument type: int32_t for counts, badges and frames,
// int64_t for ticks, double for fire dates. A value of another type needs a cast or an overload of
// its own.
ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value, nullptr);
}

ravlex::String* Number(int64_t value)
{
    return ravlex::Int64ToString(value, nullptr);
}

// "R" asks for enough digits to parse back to the same double, so a logged fire date loses no
// fraction of a second.
ravlex::String* Number(double value)
{
    return ravlex::DoubleToString(value, Text("R"));
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Notifications: "), ravlex::StringConcat(parts)}));
}

// Quoting keeps a missing string apart from one with that text: null comes out as null, the text
// null as 'null'.
ravlex::String* Quoted(ravlex::String* text)
{
    return text == nullptr ? Text("null") : ravlex::StringConcat({Text("'"), text, Text("'")});
}

void LogSchedule(const char* when)
{
    ravlex::ArrayOf<LocalNotification*>* scheduled = NotificationServices::get_scheduledLocalNotifications();
    // A null array is logged as -1 and an empty one as 0; neither enters the loop, so Elements()
    // is not reached through null.
    const int32_t count = scheduled != nullptr ? scheduled->Length() : -1;
    Log({Text("scheduled "), Text(when), Text(" "), Number(count)});
    for (int32_t i = 0; i < count; ++i)
    {
        LocalNotification* notification = scheduled->Elements()[i];
        Log({Text("scheduled "), Quoted(notification->get_alertBody()), Text(" badge "),
             Number(notification->get_applicationIconBadgeNumber()), Text(" fire "), Number(notification->GetFireDate())});
    }
}

// Body, badge and fire date are filled in before the notification is handed over. Each call reads
// the clock itself, so the fire dates of several calls count from slightly different moments.
void Schedule(const char* body, double secondsFromNow, int32_t badge)
{
    LocalNotification* notification = ravlex::New<LocalNotification>();
    notification->set_alertBody(Text(body));
    notification->set_applicationIconBadgeNumber(badge);
    notification->SetFireDateTime(ravlex::DateTime::UtcNow().AddSeconds(secondsFromNow));
    NotificationServices::ScheduleLocalNotification(notification);
}

// Builds one "key=Class:value;" piece per entry, in the table's own enumeration order, so a test
// must not rely on the order of keys. The class name shows which type the value arrived as, which
// its text alone would hide.
ravlex::String* UserInfoText(ravlex::Hashtable* info)
{
    if (info == nullptr)
        return Text("null");
    ravlex::String* text = Text("");
    for (ravlex::DictionaryEntry entry : *info)
    {
        ravlex::Object* value = entry.get_Value();
        ravlex::String* kind = value != nullptr ? Text(value->runtimeClass->name.c_str()) : Text("null");
        // The key is cast without a check, so the table must have string keys. A null value gets
        // the kind null and is not passed to ObjectToString.
        text = ravlex::StringConcat({text, static_cast<ravlex::String*>(entry.get_Key()), Text("="), kind, Text(":"),
                                     value != nullptr ? ravlex::ObjectToString(value) : Text(""), Text(";")});
    }
    return text;
}

} // namespace

void NotificationProbe::Update()
{
    // Counts from 1, so the first update does the set-up and then still logs its own frame line
    // below.
    ++m_Frame;
    if (m_Frame == 1)
    {
        // A frame every 3 refreshes (0.05 s), so 60 frames span the first notification's 2 s.
        TavixEngine::Application::set_targetFrameRate(20);
        LogSchedule("at start");
        ravlex::ArrayOf<LocalNotification*>* scheduled = NotificationServices::get_scheduledLocalNotifications();
        // Only an existing, empty schedule is filled. Notifications left by an earlier run, or a
        // null array, skip this block, so a restarted player lists the old schedule without adding
        // to it.
        if (scheduled != nullptr && scheduled->Length() == 0)
        {
            // The escapes are UTF-8 bytes, which takes the body through the string conversion with
            // characters outside ASCII. A hex escape swallows every hex digit after it; here a t,
            // a space or the closing quote ends each one, so take care when changing the letters.
            Schedule("Energie voll \xE2\x80\x94 \xC3\xA9t\xC3\xA9 \xE2\x9C\x93", 2.0, 3);
            Schedule("hundred", 100.0, 0);
            Schedule("thousand", 1000.0, 7);
            LogSchedule("after scheduling");
        }
    }
    // Ticks are 100 ns units: at 20 frames a second, neighbouring frames lie about 500,000 ticks
    // apart.
    Log({Text("frame "), Number(m_Frame), Text(" utc "), Number(ravlex::DateTime::UtcNow().Ticks())});
    const int32_t localCount = NotificationServices::get_localNotificationCount();
    for (int32_t i = 0; i < localCount; ++i)
    {
        LocalNotification* notification = NotificationServices::GetLocalNotification(i);
        Log({Text("frame "), Number(m_Frame), Text(" received local "), Quoted(notification->get_alertBody()),
             Text(" badge "), Number(notification->get_applicationIconBadgeNumber()), Text(" fire "),
             Number(notification->GetFireDate())});
    }
    // Cleared only after the loop has read every entry, and in every frame, so a notification is
    // logged in the frame it arrived and not again in the next.
    NotificationServices::ClearLocalNotifications();
    const int32_t remoteCount = NotificationServices::get_remoteNotificationCount();
    for (int32_t i = 0; i < remoteCount; ++i)
    {
        RemoteNotification* notification = NotificationServices::GetRemoteNotification(i);
        Log({Text("frame "), Number(m_Frame), Text(" received remote "), Quoted(notification->get_alertBody()),
             Text(" action "), Text(notification->get_hasAction() ? "true" : "false"), Text(" badge "),
             Number(notification->get_applicationIconBadgeNumber()), Text(" sound "),
             Quoted(notification->get_soundName()), Text(" info "), UserInfoText(notification->get_userInfo())});
    }
    NotificationServices::ClearRemoteNotifications();
    // Runs once. At 0.05 s a frame, 59 intervals after frame 1 make about 2.95 s, which leaves
    // registration that long to answer. Only the token's length is logged, with -1 for no token.
    if (m_Frame == 60)
    {
        ravlex::ArrayOf<uint8_t>* token = NotificationServices::get_deviceToken();
        Log({Text("frame "), Number(m_Frame), Text(" token bytes "), Number(token != nullptr ? token->Length() : -1),
             Text(" registration error "), Quoted(NotificationServices::get_registrationError())});
    }
}

} // namespace e2e_scripts

// Binds the script names to the C++ members; "Update" is the name the method is known by on the
// script side, so it has to stay as spelled.
RAVLEX_DEFINE_CLASS(e2e_scripts::NotificationProbe, "Assembly-CSharp.dll", "E2E", "NotificationProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame);
    b.Method("Update", &e2e_scripts::NotificationProbe::Update);
}
