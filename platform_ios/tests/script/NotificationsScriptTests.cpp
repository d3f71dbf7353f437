// Notifications through the script classes: remote payloads into records and script values, local notifications
// and their handles, the shared application's schedule, the received lists, the token and the registration error.
#include "platform_ios/NotificationsScriptBindings.h"
#include "platform_ios/iPhoneLocalNotification.h"
#include "platform_ios/iPhoneNotificationState.h"
#include "platform_ios/iPhoneRemoteNotification.h"

#include "scripting/script/LocalNotification.h"
#include "scripting/script/iPhone.h"
#include "scripting/script/NotificationServices.h"
#include "scripting/script/RemoteNotification.h"
#include "scripting/tests/RaisedText.h"
#include "scripting/tests/InternalCallNameFixture.h"
#include "scripting/tests/ScriptManagerFixture.h"
#include "tests/support/LogCapture.h"

#include "kits/ios/Application.h"
#include "kits/ios/Clock.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "scripting/ScriptingRuntime.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/InternalCall.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

using ioskit::Value;

namespace
{
// Ticks of 2001-01-01 00:00:00 and of 2030-01-01 00:00:00, and the seconds between them.
constexpr int64_t kReferenceTicks = 631139040000000000;
constexpr int64_t kTicks2030 = 640290528000000000;
constexpr double kSeconds2030 = 915148800.0;

std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "(null)" : ravlex::StringToUtf8(text);
}

struct PayloadCase
{
    const char* name;
    Value payload;
    std::string body;
    bool hasAction;
    int32_t badge;
    std::string sound;
    Value userInfo;
};

Value Dict(Value::DictionaryType entries)
{
    return Value::Dictionary(std::move(entries));
}

TEST(iPhoneRemoteNotification, FromPayloadReadsEachFieldOfTheKindItExpects)
{
    const PayloadCase cases[] = {
        {"text alert, badge, sound and a custom key",
         Dict({{"aps", Dict({{"alert", Value("You got a new message")}, {"badge", Value::Integer(3)},
                             {"sound", Value("bingbong.aiff")}})},
               {"acme1", Value::Integer(7)}}),
         "You got a new message", true, 3, "bingbong.aiff", Dict({{"acme1", Value::Integer(7)}})},
        {"alert dictionary with body and show-view false",
         Dict({{"aps", Dict({{"alert", Dict({{"body", Value("Bob wants to play")}, {"show-view", Value::Boolean(false)}})}})}}),
         "Bob wants to play", false, 0, "", Value()},
        {"only custom keys", Dict({{"b", Value("x")}, {"a", Value::Double(2.5)}}), "", true, 0, "",
         Dict({{"a", Value::Double(2.5)}, {"b", Value("x")}})},
        {"alert dictionary without body", Dict({{"aps", Dict({{"alert", Dict({{"show-view", Value::Integer(0)}})},
                                                              {"badge", Value::Integer(12)}})}}),
         "", false, 12, "", Value()},
        // The malformed shapes: each leaves its field at the default.
        {"aps that is no dictionary", Dict({{"aps", Value("alert")}, {"k", Value::Integer(1)}}), "", true, 0, "",
         Dict({{"k", Value::Integer(1)}})},
        {"body and show-view of the wrong kinds",
         Dict({{"aps", Dict({{"alert", Dict({{"body", Value::Integer(5)}, {"show-view", Value("no")}})}})}}), "", true,
         0, "", Value()},
        {"alert that is a number", Dict({{"aps", Dict({{"alert", Value::Integer(7)}})}}), "", true, 0, "", Value()},
        {"badge and sound of the wrong kinds",
         Dict({{"aps", Dict({{"badge", Value("3")}, {"sound", Value::Boolean(true)}})}}), "", true, 0, "", Value()},
        {"no dictionary at all", Value::Array({Value("aps")}), "", true, 0, "", Value()},
    };
    for (const PayloadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const iPhoneRemoteNotification record = iPhoneRemoteNotification::FromPayload(c.payload);
        EXPECT_EQ(record.alertBody, c.body);
        EXPECT_EQ(record.hasAction, c.hasAction);
        EXPECT_EQ(record.applicationIconBadgeNumber, c.badge);
        EXPECT_EQ(record.soundName, c.sound);
        EXPECT_EQ(record.userInfo, c.userInfo);
    }
}

TEST(iPhoneNotificationState, RegistrationKeepsTheLastTokenAndError)
{
    iPhoneSetRemoteNotificationDeviceToken({0xAB, 0xCD, 0xEF});
    iPhoneSetRemoteNotificationDeviceToken({0x01, 0x02});
    EXPECT_TRUE(HasRemoteNotificationDeviceToken());
    EXPECT_EQ(GetRemoteNotificationDeviceToken(), (Value::Bytes{0x01, 0x02}));
    ioskit::Error error;
    error.localizedDescription = "no connection";
    iPhoneSetRemoteNotificationRegistrationError(error);
    EXPECT_EQ(GetRemoteNotificationRegistrationError(), "no connection");
    error.localizedDescription = "offline";
    iPhoneSetRemoteNotificationRegistrationError(error);
    EXPECT_EQ(GetRemoteNotificationRegistrationError(), "offline");
    error.localizedDescription.reset();
    iPhoneSetRemoteNotificationRegistrationError(error);
    EXPECT_EQ(GetRemoteNotificationRegistrationError(), "unknown error");
}

class NotificationsScriptTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        RegisterNotificationsScriptBindings();
        char pattern[] = "/tmp/notifications-test-XXXXXX";
        root = mkdtemp(pattern);
        host.homePath = root + "/Home";
        host.bundlePath = root;
        ioskit::ConfigureHost(host);
        ioskit::UseVirtualTime(0.0);
        ioskit::SetVirtualStartDate(kSeconds2030);
        ioskit::RunLoop::Main().Reset();
        application = std::make_unique<ioskit::Application>(std::make_unique<ioskit::ApplicationDelegate>());
        ClearReceivedLocalNotifications();
        ClearReceivedRemoteNotifications();
        handlesAtStart = iPhoneLocalNotification::LiveHandleCount();
    }

    void TearDown() override
    {
        // The test's script objects go with their finalizers, as the player runs them every frame.
        ClearReceivedLocalNotifications();
        ClearReceivedRemoteNotifications();
        for (int pass = 0; pass < 10 && iPhoneLocalNotification::LiveHandleCount() > handlesAtStart; ++pass)
        {
            ScriptingGCCollect();
            ScriptingRunPendingFinalizers();
        }
        application.reset();
        ioskit::RunLoop::Main().Reset();
        ioskit::ResetVirtualStartDate();
        ioskit::UseRealTime();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
        ScriptManagerTest::TearDown();
    }

    static std::vector<std::string> ScheduledBodies()
    {
        std::vector<std::string> bodies;
        ravlex::ArrayOf<TavixEngine::LocalNotification*>* list =
            TavixEngine::NotificationServices::get_scheduledLocalNotifications();
        for (int32_t i = 0; list != nullptr && i < list->Length(); ++i)
            bodies.push_back(Utf8(list->Elements()[i]->get_alertBody()));
        return bodies;
    }

    std::string root;
    ioskit::HostConfig host;
    std::unique_ptr<ioskit::Application> application;
    int64_t handlesAtStart = 0;
};

TEST_F(NotificationsScriptTest, ANewNotificationHasNoDateAndNoBody)
{
    auto* notification = ravlex::New<TavixEngine::LocalNotification>();
    ASSERT_NE(notification->m_Ptr, nullptr);
    EXPECT_EQ(notification->GetFireDate(), 0.0);
    EXPECT_EQ(notification->get_alertBody(), nullptr);
    EXPECT_EQ(notification->GetFireDateTime().Ticks(), kReferenceTicks);
    EXPECT_EQ(notification->GetFireDateTime().Kind(), ravlex::DateTimeKind::Unspecified);
    notification->set_alertBody(ravlex::StringNew("h\xC3\xA9llo"));
    EXPECT_EQ(Utf8(notification->get_alertBody()), "h\xC3\xA9llo");
    notification->set_alertBody(ravlex::StringNew(""));
    EXPECT_EQ(Utf8(notification->get_alertBody()), "");
    notification->set_alertBody(nullptr);
    EXPECT_EQ(notification->get_alertBody(), nullptr);
    // Zero seconds is the reference date itself.
    notification->SetFireDate(0.0);
    EXPECT_EQ(notification->GetFireDateTime().Ticks(), kReferenceTicks);
    notification->SetFireDate(1.5);
    EXPECT_EQ(notification->GetFireDateTime().Ticks(), kReferenceTicks + 15000000);
}

TEST_F(NotificationsScriptTest, FireDateTimesAreUniversalInstants)
{
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    // Five and a half hours east of UTC: local 05:30 is 00:00 universal.
    setenv("TZ", "IST-5:30", 1);
    tzset();
    struct DateCase
    {
        const char* name;
        ravlex::DateTime date;
    };
    const DateCase cases[] = {
        {"universal", ravlex::DateTime::FromParts(2030, 1, 1, 0, 0, 0, 0, ravlex::DateTimeKind::Utc)},
        {"local", ravlex::DateTime::FromParts(2030, 1, 1, 5, 30, 0, 0, ravlex::DateTimeKind::Local)},
        {"unspecified, taken as local", ravlex::DateTime::FromParts(2030, 1, 1, 5, 30, 0, 0, ravlex::DateTimeKind::Unspecified)},
    };
    auto* notification = ravlex::New<TavixEngine::LocalNotification>();
    for (const DateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        notification->SetFireDate(0.0);
        notification->SetFireDateTime(c.date);
        EXPECT_EQ(notification->GetFireDate(), kSeconds2030);
        EXPECT_EQ(notification->GetFireDateTime().Ticks(), kTicks2030);
        EXPECT_EQ(notification->GetFireDateTime().Kind(), ravlex::DateTimeKind::Unspecified);
    }
    if (previous != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(NotificationsScriptTest, TheScheduledListHoldsCopiesInTheHostsOrder)
{
    using TavixEngine::LocalNotification;
    using TavixEngine::NotificationServices;
    const auto schedule = [](const char* body, double seconds) {
        auto* notification = ravlex::New<LocalNotification>();
        notification->set_alertBody(ravlex::StringNew(body));
        notification->SetFireDate(kSeconds2030 + seconds);
        NotificationServices::ScheduleLocalNotification(notification);
        return notification;
    };
    LocalNotification* later = schedule("later", 60.0);
    schedule("sooner", 30.0);
    // Changing a notification after scheduling changes nothing scheduled.
    later->set_alertBody(ravlex::StringNew("changed"));
    EXPECT_EQ(ScheduledBodies(), (std::vector<std::string>{"sooner", "later"}));

    // One new handle per element, none more: the elements were made without running the constructor.
    const int64_t handlesBefore = iPhoneLocalNotification::LiveHandleCount();
    ravlex::ArrayOf<LocalNotification*>* list = NotificationServices::get_scheduledLocalNotifications();
    ASSERT_EQ(list->Length(), 2);
    EXPECT_EQ(iPhoneLocalNotification::LiveHandleCount(), handlesBefore + 2);
    EXPECT_EQ(list->GetClass()->elementClass, ravlex::ClassOf<LocalNotification>());
    EXPECT_EQ(list->Elements()[1]->GetFireDate(), kSeconds2030 + 60.0);
    list->Elements()[0]->set_alertBody(ravlex::StringNew("edited copy"));
    EXPECT_EQ(ScheduledBodies(), (std::vector<std::string>{"sooner", "later"}));

    // Null raises and schedules nothing.
    EXPECT_EQ(RaisedText([] { NotificationServices::ScheduleLocalNotification(nullptr); }),
              "System.NullReferenceException: (null)");
    EXPECT_EQ(ScheduledBodies().size(), 2u);

    NotificationServices::CancelAllLocalNotifications();
    EXPECT_TRUE(ScheduledBodies().empty());
    NotificationServices::CancelAllLocalNotifications();
    EXPECT_EQ(NotificationServices::get_scheduledLocalNotifications()->Length(), 0);
}

TEST_F(NotificationsScriptTest, ASystemBelowFourLeavesEveryHandleEmpty)
{
    host.device.systemVersion = "3.1.3";
    ioskit::ConfigureHost(host);
    LogCapture log;
    std::vector<std::string> platformLines;
    static std::vector<std::string>* s_Lines = nullptr;
    s_Lines = &platformLines;
    ioskit::SetPlatformLogSink([](const std::string& line) { s_Lines->push_back(line); });
    auto* notification = ravlex::New<TavixEngine::LocalNotification>();
    ASSERT_NE(notification->m_Ptr, nullptr);
    EXPECT_TRUE(static_cast<iPhoneLocalNotification*>(notification->m_Ptr)->IsEmpty());
    notification->set_alertBody(ravlex::StringNew("ignored"));
    notification->SetFireDate(10.0);
    notification->set_applicationIconBadgeNumber(4);
    EXPECT_EQ(notification->get_alertBody(), nullptr);
    EXPECT_EQ(notification->GetFireDate(), 0.0);
    EXPECT_EQ(notification->get_applicationIconBadgeNumber(), 0);
    TavixEngine::NotificationServices::ScheduleLocalNotification(notification);
    TavixEngine::NotificationServices::CancelAllLocalNotifications();
    EXPECT_EQ(TavixEngine::NotificationServices::get_scheduledLocalNotifications()->Length(), 0);
    ioskit::SetPlatformLogSink(nullptr);
    EXPECT_TRUE(platformLines.empty());
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(NotificationsScriptTest, ObjectsMadeWithoutConstructorMakeNoHolder)
{
    // The vtable of objects the engine makes without constructor: reading it builds no notification.
    const int64_t handles = iPhoneLocalNotification::LiveHandleCount();
    EXPECT_NE(ravlex::detail::StampVtable<TavixEngine::LocalNotification>(), nullptr);
    ravlex::Object* bare = ScriptingObjectNew(ravlex::ClassOf<TavixEngine::LocalNotification>());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(static_cast<TavixEngine::LocalNotification*>(bare)->m_Ptr, nullptr);
    EXPECT_EQ(iPhoneLocalNotification::LiveHandleCount(), handles);
    // Without a holder every member is harmless and scheduling does nothing.
    auto* notification = static_cast<TavixEngine::LocalNotification*>(bare);
    EXPECT_EQ(notification->get_alertBody(), nullptr);
    TavixEngine::NotificationServices::ScheduleLocalNotification(notification);
    EXPECT_TRUE(ScheduledBodies().empty());
}

TEST_F(NotificationsScriptTest, TheFinalizerReleasesTheHandleOnce)
{
    const int64_t handles = iPhoneLocalNotification::LiveHandleCount();
    const int64_t held = iPhoneLocalNotification::HeldNotificationCount();
    auto* notification = ravlex::New<TavixEngine::LocalNotification>();
    EXPECT_EQ(iPhoneLocalNotification::LiveHandleCount(), handles + 1);
    EXPECT_EQ(iPhoneLocalNotification::HeldNotificationCount(), held + 1);
    notification->Finalize();
    EXPECT_EQ(notification->m_Ptr, nullptr);
    notification->Finalize();
    EXPECT_EQ(iPhoneLocalNotification::LiveHandleCount(), handles);
    EXPECT_EQ(iPhoneLocalNotification::HeldNotificationCount(), held);
}

TEST_F(NotificationsScriptTest, ReceivedNotificationsReachScriptsWithTheirValues)
{
    using TavixEngine::NotificationServices;
    ioskit::LocalNotification local;
    local.alertBody = "Energy full";
    local.fireDate = kSeconds2030 + 2.0;
    local.applicationIconBadgeNumber = 3;
    AddReceivedLocalNotification(local);
    local.alertBody = "changed after";
    const Value payload = Dict({
        {"aps", Dict({{"alert", Value("Hello")}, {"badge", Value::Integer(5)}, {"sound", Value("ding")}})},
        {"text", Value("t\xC3\xA9xt")},
        {"count", Value::Integer(-9000000000)},
        {"largest", Value::Unsigned(9223372036854775807u)},
        {"huge", Value::Unsigned(18446744073709551615u)},
        {"past", Value::Unsigned(9223372036854775808u)},
        {"ratio", Value::Double(0.25)},
        {"flag", Value::Boolean(true)},
        {"blob", Value::Data({0x00, 0xFF, 0x10})},
        {"when", Value::Date(kSeconds2030 + 0.5)},
        {"list", Value::Array({Value::Integer(1), Value("two")})},
        {"nested", Dict({{"inner", Value::Boolean(false)}})},
    });
    AddReceivedRemoteNotification(payload);

    ASSERT_EQ(NotificationServices::get_localNotificationCount(), 1);
    TavixEngine::LocalNotification* received = NotificationServices::GetLocalNotification(0);
    EXPECT_EQ(Utf8(received->get_alertBody()), "Energy full");
    EXPECT_EQ(received->get_applicationIconBadgeNumber(), 3);
    EXPECT_EQ(received->GetFireDateTime().Ticks(), kTicks2030 + 20000000);
    EXPECT_EQ(NotificationServices::get_localNotifications()->Length(), 1);
    EXPECT_EQ(RaisedText([] { NotificationServices::GetLocalNotification(1); }),
              "System.IndexOutOfRangeException: Index was outside the bounds of the array.");

    ASSERT_EQ(NotificationServices::get_remoteNotificationCount(), 1);
    TavixEngine::RemoteNotification* remote = NotificationServices::GetRemoteNotification(0);
    EXPECT_EQ(Utf8(remote->get_alertBody()), "Hello");
    EXPECT_TRUE(remote->get_hasAction());
    EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 5);
    EXPECT_EQ(Utf8(remote->get_soundName()), "ding");
    ravlex::Hashtable* info = remote->get_userInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Count(), 11);
    const auto item = [info](const char* key) { return info->get_Item(ravlex::StringNew(key)); };
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(item("text"))), "t\xC3\xA9xt");
    EXPECT_EQ(ravlex::UnboxValue<int64_t>(item("count")), -9000000000);
    // Unsigned integers within the signed range stay Int64; past it they are Doubles of their value (2^64 - 1 and
    // 2^63 round to 2^64 and 2^63), never the wrapped -1.
    EXPECT_EQ(ravlex::UnboxValue<int64_t>(item("largest")), INT64_MAX);
    EXPECT_EQ(ravlex::UnboxValue<double>(item("huge")), 18446744073709551616.0);
    EXPECT_EQ(ravlex::UnboxValue<double>(item("past")), 9223372036854775808.0);
    EXPECT_EQ(ravlex::UnboxValue<double>(item("ratio")), 0.25);
    EXPECT_TRUE(ravlex::UnboxValue<bool>(item("flag")));
    auto* blob = static_cast<ravlex::ArrayOf<uint8_t>*>(item("blob"));
    ASSERT_EQ(blob->Length(), 3);
    EXPECT_EQ(blob->Elements()[1], 0xFF);
    const ravlex::DateTime when = ravlex::UnboxValue<ravlex::DateTime>(item("when"));
    EXPECT_EQ(when.Ticks(), kTicks2030 + 5000000);
    EXPECT_EQ(when.Kind(), ravlex::DateTimeKind::Utc);
    auto* list = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(item("list"));
    ASSERT_EQ(list->Length(), 2);
    EXPECT_EQ(ravlex::UnboxValue<int64_t>(list->Elements()[0]), 1);
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(list->Elements()[1])), "two");
    auto* nested = static_cast<ravlex::Hashtable*>(item("nested"));
    EXPECT_FALSE(ravlex::UnboxValue<bool>(nested->get_Item(ravlex::StringNew("inner"))));

    NotificationServices::ClearLocalNotifications();
    NotificationServices::ClearRemoteNotifications();
    EXPECT_EQ(NotificationServices::get_localNotificationCount(), 0);
    EXPECT_EQ(NotificationServices::get_remoteNotificationCount(), 0);
    // The objects scripts hold keep their copies.
    EXPECT_EQ(Utf8(received->get_alertBody()), "Energy full");
    EXPECT_EQ(Utf8(remote->get_alertBody()), "Hello");
}

TEST_F(NotificationsScriptTest, SetNoBackupFlagMarksAFileAndIgnoresAMissingPath)
{
    iPhoneDeviceServiceCalls calls;
    calls.setPathNoBackupAttribute = [](const char* path) {
        const uint8_t one = 1;
        ioskit::SetExtendedAttribute(path, "com.apple.MobileBackup", &one, sizeof(one));
    };
    SetIPhoneDeviceServiceCalls(calls);
    const std::string file = root + "/save.dat";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    LogCapture log;
    TavixEngine::iPhone::SetNoBackupFlag(ravlex::StringNew(file.c_str()));
    std::string value;
    ASSERT_TRUE(ioskit::GetExtendedAttribute(file, "com.apple.MobileBackup", value));
    EXPECT_EQ(value, std::string(1, '\x01'));
    TavixEngine::iPhone::SetNoBackupFlag(ravlex::StringNew((root + "/missing.dat").c_str()));
    TavixEngine::iPhone::SetNoBackupFlag(nullptr);
    EXPECT_FALSE(std::filesystem::exists(root + "/missing.dat"));
    EXPECT_TRUE(log.Texts().empty());
    SetIPhoneDeviceServiceCalls({});
}

TEST_F(NotificationsScriptTest, TheTokenAndErrorAsScriptsReadThem)
{
    iPhoneSetRemoteNotificationDeviceToken({0x0A, 0x0B});
    ravlex::ArrayOf<uint8_t>* token = TavixEngine::NotificationServices::get_deviceToken();
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(token->Length(), 2);
    EXPECT_EQ(token->Elements()[1], 0x0B);
    ioskit::Error error;
    error.localizedDescription = "denied";
    iPhoneSetRemoteNotificationRegistrationError(error);
    EXPECT_EQ(Utf8(TavixEngine::NotificationServices::get_registrationError()), "denied");
}

TEST_F(NotificationsScriptTest, ANotificationDueOnTheRunLoopJoinsTheReceivedList)
{
    // The bridge's part, as the shell's delegate plays it.
    class BridgeDelegate : public ioskit::ApplicationDelegate
    {
        void DidReceiveLocalNotification(ioskit::Application&, const ioskit::LocalNotification& notification) override
        {
            AddReceivedLocalNotification(notification);
        }
    };
    application = std::make_unique<ioskit::Application>(std::make_unique<BridgeDelegate>());
    auto* notification = ravlex::New<TavixEngine::LocalNotification>();
    notification->set_alertBody(ravlex::StringNew("due"));
    notification->SetFireDateTime(ravlex::DateTime::FromTicks(kTicks2030 + 30000000, ravlex::DateTimeKind::Utc));
    TavixEngine::NotificationServices::ScheduleLocalNotification(notification);
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(ioskit::HostDateNow(), kSeconds2030 + 3.0);
    ASSERT_EQ(TavixEngine::NotificationServices::get_localNotificationCount(), 1);
    EXPECT_EQ(Utf8(TavixEngine::NotificationServices::GetLocalNotification(0)->get_alertBody()), "due");
    EXPECT_TRUE(ScheduledBodies().empty());
}
}

namespace
{
// The iOS layer registers the Notifications file's engine names but the unhandled-exception report (the engine's
// own), the iPhone row of the TouchScreenKeyboard file, and its own names of the received side, each once.
TEST(NotificationsScriptBindingsRegistration, RegistersItsEngineNamesAndItsOwnOnce)
{
    ravlex::InternalCallRegistrationLog log;
    RegisterNotificationsScriptBindings();
    const std::set<std::string> registered(log.Names().begin(), log.Names().end());
    EXPECT_EQ(registered.size(), log.Names().size()) << "a name registered twice";
    std::set<std::string> engineNames;
    std::set<std::string> expected;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
    {
        engineNames.insert(entry.name);
        const std::string file = entry.file;
        const std::string name = entry.name;
        if ((file == "TavixEngineNotifications" && name.rfind("TavixEngine.UnhandledExceptionHandler::", 0) != 0) ||
            name == "TavixEngine.iPhone::SetNoBackupFlag")
            expected.insert(name);
    }
    // get_generation, eight LocalNotification rows, three NotificationServices rows, and the iPhone row.
    EXPECT_EQ(expected.size(), 13u);
    std::set<std::string> own;
    for (const std::string& name : registered)
    {
        if (engineNames.count(name) == 0)
            own.insert(name);
        else
            EXPECT_EQ(expected.count(name), 1u) << name;
    }
    for (const std::string& name : expected)
        EXPECT_EQ(registered.count(name), 1u) << name;
    const std::set<std::string> ownNames = {
        "TavixEngine.LocalNotification::get_applicationIconBadgeNumber",
        "TavixEngine.NotificationServices::get_localNotificationCount",
        "TavixEngine.NotificationServices::GetLocalNotification",
        "TavixEngine.NotificationServices::get_localNotifications",
        "TavixEngine.NotificationServices::ClearLocalNotifications",
        "TavixEngine.NotificationServices::get_remoteNotificationCount",
        "TavixEngine.NotificationServices::GetRemoteNotification",
        "TavixEngine.NotificationServices::get_remoteNotifications",
        "TavixEngine.NotificationServices::ClearRemoteNotifications",
        "TavixEngine.NotificationServices::get_deviceToken",
        "TavixEngine.NotificationServices::get_registrationError",
        "TavixEngine.RemoteNotification::get_alertBody",
        "TavixEngine.RemoteNotification::get_hasAction",
        "TavixEngine.RemoteNotification::get_applicationIconBadgeNumber",
        "TavixEngine.RemoteNotification::get_soundName",
        "TavixEngine.RemoteNotification::get_userInfo",
        "TavixEngine.RemoteNotification::Destroy",
    };
    EXPECT_EQ(own, ownNames);
}
}
