// The reminder scheduler over the device's local notifications in a home of the test's own, at a fixed instant in a
// time zone three hours east of UTC, with the random draws the test answers: the reminder's fire date two local
// days ahead at minute 11, the earlier notifications cancelled with the badge cleared, and its log lines.
#include "tests/services/ServicesFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ReminderScheduler.h"
#include "scripting/script/LocalNotification.h"
#include "scripting/script/NotificationServices.h"

#include "tests/support/LogCapture.h"

#include "kits/ios/Application.h"
#include "kits/ios/Host.h"
#include "kits/ios/LocalNotificationSchedule.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using TavixEngine::LocalNotification;
using TavixEngine::NotificationServices;
namespace names = game::names;

// 2030-01-01 22:30:00 UTC: already the 2nd in the test's time zone.
const int64_t kNowTicks = ravlex::DateTime::FromParts(2030, 1, 1, 22, 30, 0).Ticks();
// Has to agree with the zone set in SetUp; UtcTicksOfLocal subtracts it to get the expected fire
// times.
constexpr int64_t kZoneOffsetHours = 3;

// The answers for the coming draws, taken from the front, so a test lists them in the order the
// scheduler asks.
std::deque<int32_t> g_draws;
std::vector<std::pair<int32_t, int32_t>> g_ranges;
using DrawFunction = int32_t(int32_t, int32_t);
constexpr const char* kDrawSignature = "TavixEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
// The engine's own draw, which answers once the test's are used up: a script slot, once filled, keeps the
// function it found for the whole process.
DrawFunction* g_engineDraw = nullptr;

// Answers from the test's queue and notes the requested range. With the queue empty it passes the
// draw on to the engine, or returns min if no engine draw was found; such draws are not noted.
int32_t ScriptedDraw(int32_t min, int32_t max)
{
    if (g_draws.empty())
        return g_engineDraw != nullptr ? g_engineDraw(min, max) : min;
    g_ranges.emplace_back(min, max);
    const int32_t value = g_draws.front();
    g_draws.pop_front();
    return value;
}

int64_t FixedNow()
{
    return kNowTicks;
}

// Fixes what the reminder's date depends on: the time zone, the clock and the random draws.
// Notifications go to a temporary home that is removed afterwards.
class ReminderTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The old zone is kept as an optional because an unset variable and an empty one are
        // different, and TearDown has to restore either.
        const char* zone = std::getenv("TZ");
        savedZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "Etc/GMT-3", 1);  // the sign is POSIX's: three hours east
        // The C library keeps the zone it read earlier; this makes it take up the new value.
        tzset();
        ravlex::SetUtcNowTicksSource(&FixedNow);
        const void* found = ravlex::ScriptRuntimeResolveInternalCall(kDrawSignature,
                                                                     ravlex::InternalCallTypeTag<DrawFunction>());
        // The replacement is not taken back in TearDown, so from the second test on the lookup can
        // find ScriptedDraw itself. Storing that as the engine's draw would make it call itself
        // without end once the queue is empty.
        if (found != nullptr && found != reinterpret_cast<const void*>(&ScriptedDraw))
            g_engineDraw = reinterpret_cast<DrawFunction*>(const_cast<void*>(found));
        ravlex::RegisterInternalCall<DrawFunction>(kDrawSignature, &ScriptedDraw);
        g_draws.clear();
        g_ranges.clear();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/reminder-test-XXXXXX";
        root = mkdtemp(pattern);
        host.homePath = root + "/Home";
        host.bundlePath = root;
        ioskit::ConfigureHost(host);
        // Created after the host is configured, so it runs with the temporary home.
        application = std::make_unique<ioskit::Application>(std::make_unique<ioskit::ApplicationDelegate>());
    }
    void TearDown() override
    {
        // The application goes first, while its host settings and home directory still exist.
        application.reset();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
        ravlex::SetUtcNowTicksSource(nullptr);
        if (savedZone)
            setenv("TZ", savedZone->c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after either branch, or the C library would keep the test's zone for later tests.
        tzset();
        ServicesTest::TearDown();
    }

    // Calls Start directly, so no frame is needed. Each call makes a new object with a new
    // scheduler, and what two calls share is the device's list of notifications.
    void StartScheduler() { AddScriptOf<game::ReminderScheduler>(ScriptObject("Reminders"))->Start(); }

    static ravlex::ArrayOf<LocalNotification*>* Scheduled()
    {
        return NotificationServices::get_scheduledLocalNotifications();
    }
    // The fire instant of a local time of the test's zone.
    static int64_t UtcTicksOfLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                   int32_t second)
    {
        // For example, 18:11:37 on the 4th in the test's zone becomes 15:11:37 UTC.
        return ravlex::DateTime::FromParts(year, month, day, hour, minute, second).Ticks() -
               kZoneOffsetHours * ravlex::TimeSpan::kTicksPerHour;
    }
    // Schedules the notifications one hour apart, the first an hour after the fixed instant, so
    // they all lie in the future.
    static void ScheduleEarlier(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            LocalNotification* earlier = ravlex::New<LocalNotification>();
            earlier->SetFireDateTime(ravlex::DateTime::FromTicks(kNowTicks + (i + 1) * ravlex::TimeSpan::kTicksPerHour,
                                                                 ravlex::DateTimeKind::Utc));
            earlier->set_alertBody(ravlex::StringNew(("earlier " + std::to_string(i)).c_str()));
            NotificationServices::ScheduleLocalNotification(earlier);
        }
    }

    std::optional<std::string> savedZone;
    std::string root;
    ioskit::HostConfig host;
    std::unique_ptr<ioskit::Application> application;
};

TEST_F(ReminderTest, WithNothingScheduledOnlyTheReminderIsScheduledTwoLocalDaysAheadAtMinuteEleven)
{
    struct DrawCase {
        std::vector<int32_t> draws;  // text, hour, second
        int32_t text;
        int32_t hour;
        int32_t second;
    };
    // Besides an ordinary draw, the cases use the lowest hour and second, 16 and 0, and the last
    // values below the upper bounds, 20 and 58. The three texts are each used once.
    const DrawCase cases[] = {
        {{2, 18, 37}, 2, 18, 37},
        {{0, 16, 0}, 0, 16, 0},
        {{1, 20, 58}, 1, 20, 58},
    };
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.hour);
        // Removes the reminder of the previous case; otherwise the scheduler would find something
        // to cancel and add the badge-clearing notification.
        NotificationServices::CancelAllLocalNotifications();
        g_draws.assign(c.draws.begin(), c.draws.end());
        g_ranges.clear();
        LogCapture log;
        StartScheduler();
        // Exactly three draws in this order: text, hour, second. The minute is not drawn.
        EXPECT_EQ(g_ranges, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {16, 21}, {0, 59}}));
        ravlex::ArrayOf<LocalNotification*>* scheduled = Scheduled();
        ASSERT_EQ(scheduled->Length(), 1);
        LocalNotification* reminder = scheduled->Elements()[0];
        EXPECT_EQ(ravlex::StringToUtf8(reminder->get_alertBody()), names::kReminderTexts[c.text]);
        EXPECT_EQ(reminder->get_applicationIconBadgeNumber(), 1);
        // The start day is the 2nd locally, so the reminder falls on the 4th.
        EXPECT_EQ(reminder->GetFireDateTime().Ticks(), UtcTicksOfLocal(2030, 1, 4, c.hour, 11, c.second));
        EXPECT_EQ(log.Count(names::kLogRemindersCleared), 0);
        // The log shows the local time, while the notification's own ticks are UTC, so this value
        // is built without the zone's offset.
        const ravlex::DateTime local =
            ravlex::DateTime::FromParts(2030, 1, 4, c.hour, 11, c.second);
        EXPECT_EQ(log.Count(std::string(names::kLogReminderScheduledPrefix) +
                            ravlex::StringToUtf8(local.ToString()) + names::kLogReminderScheduledMiddle +
                            names::kReminderTexts[c.text]),
                  1)
            << log.All();
        EXPECT_EQ(log.Count(std::string(names::kLogScheduledCountPrefix) + "1"), 1);
    }
}

TEST_F(ReminderTest, EarlierNotificationsAreAllCancelledAndABadgeClearingOneFiresNowBeforeTheReminder)
{
    // A thousand asked for; the device keeps its most.
    ScheduleEarlier(1000);
    // Shows that the list is full before the scheduler starts, so the later length of 2 means the
    // earlier ones were really cancelled.
    ASSERT_EQ(Scheduled()->Length(), static_cast<int32_t>(ioskit::kMaxScheduledLocalNotifications));
    g_draws = {1, 19, 5};
    LogCapture log;
    StartScheduler();
    ravlex::ArrayOf<LocalNotification*>* scheduled = Scheduled();
    ASSERT_EQ(scheduled->Length(), 2);
    LocalNotification* clearing = scheduled->Elements()[0];
    // The negative badge number is what marks the clearing notification; the reminder carries 1.
    EXPECT_EQ(clearing->get_applicationIconBadgeNumber(), -1);
    // Due at the fixed instant itself, days before the reminder, and without a text.
    EXPECT_EQ(clearing->GetFireDateTime().Ticks(), kNowTicks);
    EXPECT_EQ(clearing->get_alertBody(), nullptr);
    LocalNotification* reminder = scheduled->Elements()[1];
    EXPECT_EQ(ravlex::StringToUtf8(reminder->get_alertBody()), names::kReminderTexts[1]);
    EXPECT_EQ(reminder->GetFireDateTime().Ticks(), UtcTicksOfLocal(2030, 1, 4, 19, 11, 5));
    EXPECT_EQ(log.Count(names::kLogRemindersCleared), 1);
    // The logged count includes the clearing notification: 1 + 1 = 2.
    EXPECT_EQ(log.Count(std::string(names::kLogScheduledCountPrefix) + "2"), 1);
}

TEST_F(ReminderTest, StartingTwiceLeavesTheBadgeClearingNotificationAndOneReminder)
{
    // Three draws for each start: text 0 at 17 hours and 3 seconds, then text 2 at 20 hours and 44
    // seconds.
    g_draws = {0, 17, 3, 2, 20, 44};
    StartScheduler();
    // The first start found nothing to cancel and left one reminder. This one finds it, cancels
    // it, and schedules the clearing notification and a new reminder.
    StartScheduler();
    ravlex::ArrayOf<LocalNotification*>* scheduled = Scheduled();
    ASSERT_EQ(scheduled->Length(), 2);
    EXPECT_EQ(scheduled->Elements()[0]->get_applicationIconBadgeNumber(), -1);
    // Text 2 comes from the second set of draws, so the reminder left is the new one and not the
    // first.
    EXPECT_EQ(ravlex::StringToUtf8(scheduled->Elements()[1]->get_alertBody()), names::kReminderTexts[2]);
    EXPECT_EQ(scheduled->Elements()[1]->GetFireDateTime().Ticks(), UtcTicksOfLocal(2030, 1, 4, 20, 11, 44));
}

} // namespace
