// LocalNotificationSchedule and the application's scheduler: order, bound, refusals, the file across launches,
// firing on the run loop in each application state, and missed notifications in the launch options.
#include "kits/ios/LocalNotificationSchedule.h"

#include "kits/ios/tests/HostFixture.h"

#include "kits/ios/Application.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using ioskit::Application;
using ioskit::LocalNotification;
using ioskit::LocalNotificationSchedule;

namespace
{
// An empty fireDate is passed on as it is, and the tests expect the schedule to treat it as due at
// once, not as date zero. The body must be a real C string, because alertBody is built from the
// pointer.
LocalNotification Note(const char* body, std::optional<double> fireDate, int32_t badge = 0)
{
    LocalNotification notification;
    notification.alertBody = body;
    notification.fireDate = fireDate;
    notification.applicationIconBadgeNumber = badge;
    return notification;
}

// Reduces a list to its bodies in list order, so that one comparison checks both membership and
// order. A notification without a body shows up as "(none)" and does not drop out, which keeps the
// lengths comparable.
std::vector<std::string> Bodies(const std::vector<LocalNotification>& notifications)
{
    std::vector<std::string> bodies;
    for (const LocalNotification& notification : notifications)
        bodies.push_back(notification.alertBody.value_or("(none)"));
    return bodies;
}

// Records what the application hands to its delegate. The callbacks append and never overwrite, so
// a test can check how often and in what order they came as well as what they carried.
class NotificationDelegate : public ioskit::ApplicationDelegate
{
public:
    bool DidFinishLaunching(Application&, const ioskit::Value& options) override
    {
        // Kept because the test looks into the options only after FinishLaunching has returned.
        launchOptions = options;
        return true;
    }
    void DidReceiveLocalNotification(Application&, const LocalNotification& notification) override
    {
        received.push_back(notification.alertBody.value_or("(none)"));
    }
    void DidRegisterForRemoteNotifications(Application&, const ioskit::Value::Bytes& token) override
    {
        tokens.push_back(token);
    }
    void DidFailToRegisterForRemoteNotifications(Application&, const ioskit::Error& error) override
    {
        errors.push_back(error.localizedDescription.value_or("(none)"));
    }

    ioskit::Value launchOptions;
    std::vector<std::string> received;
    std::vector<ioskit::Value::Bytes> tokens;
    std::vector<std::string> errors;
};

// Pins the virtual clock's start to a known date, so the tests can write fire dates as offsets
// from kStartDate and compare exact readings.
class LocalNotificationScheduleTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last below, so the start date is
        // changed only within its lifetime.
        HostFixture::SetUp();
        ioskit::SetVirtualStartDate(kStartDate);
    }
    void TearDown() override
    {
        // The start date is set through a free function and belongs to no object of this test, so
        // without this reset it would carry over into later tests.
        ioskit::ResetVirtualStartDate();
        HostFixture::TearDown();
    }

    std::string SchedulePath() const { return homePath + "/Library/LocalNotifications.plist"; }

    // An application whose delegate the test reads; the schedule file is read on first use.
    std::unique_ptr<Application> MakeApplication()
    {
        auto delegate = std::make_unique<NotificationDelegate>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr null.
        recorder = delegate.get();
        return std::make_unique<Application>(std::move(delegate));
    }

    static constexpr double kStartDate = 1000.0;
    // Not owned: it points at the delegate of the application made last, so it may be read only
    // while that application lives. It is null until MakeApplication has run.
    NotificationDelegate* recorder = nullptr;
};

TEST_F(LocalNotificationScheduleTest, ListsByFireDateThenSchedulingOrder)
{
    // The additions are deliberately out of order. An undated notification sorts before all dated
    // ones, and the two with date 10 must keep the order in which they were added, so sorting by
    // date alone would not be enough.
    LocalNotificationSchedule schedule(SchedulePath());
    EXPECT_TRUE(schedule.Schedule(Note("thirty", 30.0)));
    EXPECT_TRUE(schedule.Schedule(Note("ten first", 10.0)));
    EXPECT_TRUE(schedule.Schedule(Note("undated", std::nullopt)));
    EXPECT_TRUE(schedule.Schedule(Note("ten second", 10.0)));
    EXPECT_TRUE(schedule.Schedule(Note("twenty", 20.0)));
    const std::vector<std::string> expected = {"undated", "ten first", "ten second", "twenty", "thirty"};
    EXPECT_EQ(Bodies(schedule.Scheduled()), expected);
    // A later launch reads the same order back.
    LocalNotificationSchedule again(SchedulePath());
    // The first schedule is still alive here, so whatever this one reads was written by the
    // Schedule calls themselves and not by a destructor.
    EXPECT_EQ(Bodies(again.Scheduled()), expected);

    // Due at 15: the undated one and both tens, in list order; the rest stays, in the file too.
    EXPECT_EQ(Bodies(again.TakeDue(15.0)), (std::vector<std::string>{"undated", "ten first", "ten second"}));
    // A temporary schedule reads the file afresh, which shows that TakeDue removed the three from
    // the file and not just from memory.
    EXPECT_EQ(Bodies(LocalNotificationSchedule(SchedulePath()).Scheduled()),
              (std::vector<std::string>{"twenty", "thirty"}));
    again.CancelAll();
    EXPECT_TRUE(again.Scheduled().empty());
    // Cancelling a schedule that is already empty must do no harm.
    again.CancelAll();
    EXPECT_TRUE(LocalNotificationSchedule(SchedulePath()).Scheduled().empty());
}

TEST_F(LocalNotificationScheduleTest, KeepsThe64Soonest)
{
    // Dates 1000 down to 937 fill the 64 places. Adding 936 then drops 1000, adding 935 drops 999,
    // and so on until 1 to 64 remain, which is why index i must hold date i + 1. Schedule must
    // still return true when it had to push another one out.
    LocalNotificationSchedule schedule(SchedulePath());
    // Latest first, so every notification after the 64th pushes a later one out.
    for (int i = 1000; i >= 1; --i)
        ASSERT_TRUE(schedule.Schedule(Note(std::to_string(i).c_str(), static_cast<double>(i))));
    ASSERT_EQ(schedule.Scheduled().size(), ioskit::kMaxScheduledLocalNotifications);
    for (size_t i = 0; i < schedule.Scheduled().size(); ++i)
        EXPECT_EQ(schedule.Scheduled()[i].fireDate, static_cast<double>(i + 1));
    // A later one than all 64 is not kept.
    schedule.Schedule(Note("late", 5000.0));
    // The result of the call above is left unchecked; only the list is pinned. Date 5000 sorts
    // after 64, so it is the one that goes and the last entry stays the same.
    EXPECT_EQ(schedule.Scheduled().back().alertBody, "64");
}

TEST_F(LocalNotificationScheduleTest, RefusesFireDatesThatAreNoNumber)
{
    // NaN compares false with every number, so it has no place in a list sorted by date, and
    // positive infinity would never come due. The schedule turns such dates away with false and
    // keeps nothing.
    LocalNotificationSchedule schedule(SchedulePath());
    for (double date : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(schedule.Schedule(Note("bad", date)));
    EXPECT_TRUE(schedule.Scheduled().empty());
    // One log line for each refusal. This is an assertion because the next line indexes the log;
    // entry 1 belongs to positive infinity, the second date in the list.
    ASSERT_EQ(ioskit_test::CapturedPlatformLog().size(), 3u);
    EXPECT_EQ(ioskit_test::CapturedPlatformLog()[1], "Refusing to schedule a local notification whose fire date is inf");
}

TEST_F(LocalNotificationScheduleTest, AMegabyteBodyAndAFractionalDateSurviveTheFile)
{
    std::string body(1u << 20, 'a');
    // The first and last bytes differ from the filler, so a body cut short or shifted at either
    // end would not compare equal.
    body[0] = 'B';
    body[body.size() - 1] = 'Z';
    // Puts eight bytes in place of seven, which leaves the body one byte over a megabyte. They
    // hold two-byte UTF-8 letters and the characters < and &, which have to be escaped in XML.
    body.replace(1000, 7, "\xC3\xA9t\xC3\xA9 <&");
    {
        LocalNotificationSchedule schedule(SchedulePath());
        // The fraction is one sixteenth, which a double holds exactly, so the date can be compared
        // for equality after its trip through text.
        LocalNotification notification = Note(body.c_str(), 12345.0625, 9);
        notification.userInfo = ioskit::Value::Dictionary({{"level", ioskit::Value::Integer(3)}});
        notification.hasAction = false;
        ASSERT_TRUE(schedule.Schedule(notification));
    }
    LocalNotificationSchedule again(SchedulePath());
    ASSERT_EQ(again.Scheduled().size(), 1u);
    const LocalNotification& read = again.Scheduled()[0];
    EXPECT_EQ(read.alertBody, body);
    EXPECT_EQ(read.fireDate, 12345.0625);
    EXPECT_EQ(read.applicationIconBadgeNumber, 9);
    EXPECT_FALSE(read.hasAction);
    EXPECT_EQ(read.userInfo, ioskit::Value::Dictionary({{"level", ioskit::Value::Integer(3)}}));
    // A later launch fires it, body intact, at its date.
    std::unique_ptr<Application> application = MakeApplication();
    // The clock stands at 1000 at launch, so the notification is not due yet and stays scheduled.
    // The single turn that follows then jumps 11345.0625 seconds to its date.
    application->FinishLaunching(ioskit::Value());
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_DOUBLE_EQ(ioskit::HostDateNow(), 12345.0625);
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_EQ(recorder->received[0], body);
}

TEST_F(LocalNotificationScheduleTest, ACorruptFileIsMovedAsideAndTheScheduleStartsEmpty)
{
    // Nothing has been scheduled yet, so the test makes the folder itself before it can plant a
    // file there.
    std::filesystem::create_directories(homePath + "/Library");
    ioskit_test::WriteTextFile(SchedulePath(), "<plist><array><dict>");
    LocalNotificationSchedule schedule(SchedulePath());
    EXPECT_TRUE(schedule.Scheduled().empty());
    // The bad content must survive unchanged under the new name, so that a later write to the
    // original path does not destroy it.
    EXPECT_EQ(ioskit_test::ReadTextFile(SchedulePath() + ".unreadable"), "<plist><array><dict>");
    ASSERT_EQ(ioskit_test::CapturedPlatformLog().size(), 1u);
    EXPECT_NE(ioskit_test::CapturedPlatformLog()[0].find("Ignoring unreadable notification schedule " + SchedulePath()),
              std::string::npos);
    // The schedule goes on in a new file.
    EXPECT_TRUE(schedule.Schedule(Note("after", 5.0)));
    // Reading through a fresh schedule shows that the file now at the original path is well formed
    // again.
    EXPECT_EQ(Bodies(LocalNotificationSchedule(SchedulePath()).Scheduled()), (std::vector<std::string>{"after"}));
}

TEST_F(LocalNotificationScheduleTest, ADueNotificationFiresOnTheRunLoopAtItsDate)
{
    std::unique_ptr<Application> application = MakeApplication();
    application->ScheduleLocalNotification(Note("five", kStartDate + 5.0));
    // The sooner one is scheduled second, so the first turn has to stop at 1003 and not at 1005.
    application->ScheduleLocalNotification(Note("three", kStartDate + 3.0));
    EXPECT_EQ(Bodies(application->ScheduledLocalNotifications()), (std::vector<std::string>{"three", "five"}));
    // Virtual time jumps to the next timer: the first turn is three seconds on.
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_DOUBLE_EQ(ioskit::HostDateNow(), kStartDate + 3.0);
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"three"}));
    EXPECT_EQ(Bodies(application->ScheduledLocalNotifications()), (std::vector<std::string>{"five"}));
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"three", "five"}));
    EXPECT_TRUE(application->ScheduledLocalNotifications().empty());
    // Without a fire date: the next turn.
    application->ScheduleLocalNotification(Note("now", std::nullopt));
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(recorder->received.back(), "now");
    // Cancelled ones never fire.
    application->ScheduleLocalNotification(Note("cancelled", kStartDate + 60.0));
    application->CancelAllLocalNotifications();
    // Cancelling has to clear the timers as well as the list. A count of zero also shows that the
    // three notifications that fired left no timer behind.
    EXPECT_EQ(ioskit::RunLoop::Main().PendingTimerCount(), 0u);
}

TEST_F(LocalNotificationScheduleTest, InTheBackgroundANotificationIsShownAndDeliveredOnReturn)
{
    std::unique_ptr<Application> application = MakeApplication();
    // Made active first, so that going to the background below is a change from the active state.
    application->BecomeActive();
    application->ScheduleLocalNotification(Note("while away", kStartDate + 2.0));
    application->EnterBackground();
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_TRUE(recorder->received.empty());
    // The notification leaves the schedule when it fires, even though the delegate has not seen it
    // yet. From here until the return it is waiting for delivery and is no longer listed as
    // scheduled.
    EXPECT_TRUE(application->ScheduledLocalNotifications().empty());
    ASSERT_EQ(ioskit_test::CapturedPlatformLog().size(), 1u);
    EXPECT_EQ(ioskit_test::CapturedPlatformLog()[0],
              "Showed the local notification \"while away\" while the application was in the background");
    ioskit::ReturnApplicationToForeground();
    // Exactly one delivery: coming back must hand it over, and must not do so twice.
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"while away"}));
}

TEST_F(LocalNotificationScheduleTest, NotificationsDueWhileNotRunningGoIntoTheLaunchOptions)
{
    {
        LocalNotificationSchedule earlier(SchedulePath());
        // At launch the clock reads 1000, so the dates 900 and 990 are past and 1050 is still to
        // come. The later one is added between the two, so due notifications cannot be picked by
        // their place in scheduling order.
        earlier.Schedule(Note("older", kStartDate - 100.0));
        earlier.Schedule(Note("later", kStartDate + 50.0, 4));
        earlier.Schedule(Note("recent", kStartDate - 10.0, 2));
    }
    std::unique_ptr<Application> application = MakeApplication();
    application->FinishLaunching(ioskit::Value());
    // Only one notification fits under this key. Of the two that are due it is the one with the
    // latest date, 990; the older one appears only in the log.
    const ioskit::Value* local = recorder->launchOptions.Find("UIApplicationLaunchOptionsLocalNotificationKey");
    ASSERT_NE(local, nullptr);
    const LocalNotification opened = ioskit::LocalNotificationFromProperties(*local);
    EXPECT_EQ(opened.alertBody, "recent");
    EXPECT_EQ(opened.fireDate, kStartDate - 10.0);
    EXPECT_EQ(opened.applicationIconBadgeNumber, 2);
    EXPECT_EQ(ioskit_test::CapturedPlatformLog(),
              (std::vector<std::string>{
                  "Showed the local notification \"older\" while the application was not running",
                  "Showed the local notification \"recent\" while the application was not running"}));
    EXPECT_EQ(Bodies(application->ScheduledLocalNotifications()), (std::vector<std::string>{"later"}));
    // What went into the launch options is not delivered through the callback as well, so a
    // delegate does not handle it twice.
    EXPECT_TRUE(recorder->received.empty());
}

TEST_F(LocalNotificationScheduleTest, ASystemWithoutTheClassSchedulesNothing)
{
    // UILocalNotification arrived with iOS 4.0, so a 3.2 device must behave as if the class did
    // not exist. Reconfigure applies the changed setting.
    config.device.systemVersion = "3.2";
    Reconfigure();
    std::unique_ptr<Application> application = MakeApplication();
    EXPECT_FALSE(ioskit::PlatformClassExists("UILocalNotification"));
    EXPECT_FALSE(application->RespondsToScheduledLocalNotifications());
    EXPECT_FALSE(application->ScheduleLocalNotification(Note("never", kStartDate + 1.0)));
    EXPECT_TRUE(application->ScheduledLocalNotifications().empty());
    // The refusal comes before any file is touched, and unlike a bad fire date it leaves no line
    // in the log.
    EXPECT_FALSE(std::filesystem::exists(SchedulePath()));
    EXPECT_TRUE(ioskit_test::CapturedPlatformLog().empty());
    // 4.0 is the first version that has the class, so this checks the boundary from the other
    // side.
    config.device.systemVersion = "4.0";
    Reconfigure();
    EXPECT_TRUE(ioskit::PlatformClassExists("UILocalNotification"));
}

TEST_F(LocalNotificationScheduleTest, TheHostDateIsTheStartDatePlusVirtualSeconds)
{
    EXPECT_DOUBLE_EQ(ioskit::HostDateNow(), kStartDate);
    ioskit::AdvanceVirtualSeconds(2.5);
    EXPECT_DOUBLE_EQ(ioskit::HostDateNow(), kStartDate + 2.5);
    ioskit::UseRealTime();
    // std::time counts from 1970 while host dates count from 2001, hence the subtraction.
    const double system = static_cast<double>(std::time(nullptr)) - ioskit::kUnixSecondsAtReferenceDate;
    // std::time gives whole seconds and the two clocks are read at different moments, so the
    // readings can differ by a little over a second.
    EXPECT_NEAR(ioskit::HostDateNow(), system, 2.0);
}
}
