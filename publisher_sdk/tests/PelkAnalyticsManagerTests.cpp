// The analytics manager against a recording back end: the first run per mode, sessions on virtual time, the server
// time skew, filters, retention, the Gregorian conversion, the automatic properties and the event pipeline.
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAnalytics.h"
#include "publisher_sdk/PelkAnalyticsManager.h"
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/BackgroundTasks.h"
#include "kits/ios/Clock.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/UserDefaults.h"
#include "kits/ios/Value.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <atomic>
#include <chrono>

namespace
{
using pelk::PelkAnalyticsManager;
using pelk::PelkUserDefaults;
using pelk::PelkUtils::Json;

// 2030-01-01T00:00:00Z as seconds since the platform's reference date.
constexpr double kStartDate = 1893456000.0 - ioskit::kUnixSecondsAtReferenceDate;

// One accepted call of addEvent: the collection's name and the document as the back end received
// it, with the automatic fields already merged in.
struct Recorded
{
    std::string collection;
    Json event;
};

// Stands in for the event store and keeps what the manager hands over. Events arrive on the SDK's
// work queue while the test thread reads, so the mutex guards the list and throwNext. The upload
// members are used without it: a test sets or reads them when the work queue is idle, after
// waitForCoreDataThread.
class RecordingBackend : public pelk::EventsBackend
{
public:
    void addEvent(const Json& event, const std::string& collection) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (throwNext)
        {
            // The flag is cleared before the throw, so exactly one event fails and the following
            // one is stored. The failed event is not recorded, which lets a test tell "lost" from
            // "kept".
            throwNext = false;
            throw pelk::EventsClientException("StoreFullException", "no room");
        }
        events.push_back({collection, event});
    }
    void uploadWithCompletion(const std::function<void(bool)>& completion) override
    {
        // Held uploads count too. In the normal case the completion runs inside this very call, so
        // the manager sees a finished upload before uploadWithCompletion returns.
        ++uploads;
        if (holdUploads)
            held.push_back(completion);
        else if (completion)
            completion(true);
    }
    std::vector<std::string> Collections()
    {
        // The names come back in order of arrival, which tests use to check that one event went
        // out before another. The copy lets them look at it without the lock.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> names;
        for (const Recorded& r : events)
            names.push_back(r.collection);
        return names;
    }
    // Returns copies of the matching events, oldest first. A result therefore stays valid when
    // later events make the list grow or a test clears it.
    std::vector<Recorded> Of(const std::string& collection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Recorded> found;
        for (const Recorded& r : events)
            if (r.collection == collection)
                found.push_back(r);
        return found;
    }
    std::mutex mutex;
    std::vector<Recorded> events;
    bool throwNext = false;
    int uploads = 0;
    // Uploads that never finish: their completions wait here.
    bool holdUploads = false;
    // Keeping the completions here without calling them leaves their background tasks open, which
    // the expiry test needs.
    std::vector<std::function<void(bool)>> held;
};

// Runs the real manager on a virtual clock that starts at midnight UTC on 1 January 2030, with
// RecordingBackend in place of the event store. Launch imitates a new process: the manager is
// rebuilt while the persistent store and the back end stay, so a second launch in one test meets
// the traces of the first. Since the manager does its work on a queue, a test waits for that queue
// before it reads events or stored values.
class PelkAnalyticsManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        // The order matters. The base prepares the home, the defaults are dropped, the clock is
        // set, and then BeforeWorkQueue gets its turn. The manager's reset comes after these
        // because it can start the SDK's class set-up, which reads the defaults and would miss
        // anything written later.
        SdkTestFixture::SetUp();
        ioskit::UserDefaults::ResetStandard();
        ioskit::SetVirtualStartDate(kStartDate);
        BeforeWorkQueue();
        PelkAnalyticsManager::resetForTesting();
        // One back end serves the whole test, across its launches. Events pile up in it until a
        // test clears them.
        backend = std::make_shared<RecordingBackend>();
    }

    // The settings of this test's home just before the SDK's class set-up, which the manager's reset starts when
    // it is the process's first, reads them.
    virtual void BeforeWorkQueue() {}

    void TearDown() override
    {
        // The manager goes first, while its clock and the test's home are still in place; the base
        // cleans up last.
        PelkAnalyticsManager::resetForTesting();
        ioskit::ResetVirtualStartDate();
        SdkTestFixture::TearDown();
    }

    // These settings name the event store alone. They hold no keys for the marketing or
    // attribution packages, so tests that use them as they are run without those packages.
    static Json Settings(const std::string& mode = "ENABLE_ALL", const std::string& filter = "")
    {
        Json settings = Json::object();
        settings["auto_analytics_mode"] = mode;
        settings["auto_analytics_filter"] = filter;
        settings["events_product_id"] = "proj-1";
        settings["events_write_key"] = "key-1";
        return settings;
    }

    // Queues the task and then blocks until the queue has worked through it. This lets the tasks
    // capture locals by reference, and what they stored or sent can be checked on the next line.
    static void OnWork(const std::function<void()>& task)
    {
        pelk::PelkUtils::runOnCoreDataThread(task);
        pelk::PelkUtils::waitForCoreDataThread();
    }

    // A launch: a fresh manager (a new process) on the same store.
    PelkAnalyticsManager& Launch(const Json& settings)
    {
        // The reset drops the manager but leaves its store. The test client must be in place
        // before initialize, because initialize already sends the "installs" and "session_starts"
        // events.
        PelkAnalyticsManager::resetForTesting();
        PelkAnalyticsManager& manager = PelkAnalyticsManager::sharedManager();
        manager.setEventsClientForTesting(backend);
        OnWork([&] { manager.initialize(settings); });
        return manager;
    }

    // This store outlives the manager: ids, counters, the first play time and the purchase in
    // progress are kept here, and a test empties it to get a first run again.
    static PelkUserDefaults& Store() { return PelkUserDefaults::analyticsDefaults(); }

    // Looks for the text inside any line logged since the last ClearLog. It says nothing of how
    // often or in which order lines came, so tests clear the log before the step they check.
    bool Logged(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::shared_ptr<RecordingBackend> backend;
};

TEST_F(PelkAnalyticsManagerTest, TheFirstRunPerMode)
{
    // An unknown mode such as "SOMETHING" behaves like ENABLE_ALL here and reports the install.
    // CLOUD and DISABLE_ALL send no install event, though they still count as a first run and fill
    // the store.
    struct Case
    {
        const char* mode;
        bool installs;
    } cases[] = {{"ENABLE_ALL", true}, {"CLOUD", false}, {"DISABLE_ALL", false}, {"SOMETHING", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // An empty store is what makes the next launch a first run. Without it, the second round
        // would be a later launch and send no "installs".
        Store().clearAll();
        backend->events.clear();
        PelkAnalyticsManager& manager = Launch(Settings(c.mode));
        EXPECT_TRUE(manager.firstRun());
        const std::vector<std::string> names = backend->Collections();
        const auto installs = std::find(names.begin(), names.end(), "installs");
        EXPECT_EQ(installs != names.end(), c.installs);
        if (c.installs)
        {
            const Json fields = backend->Of("installs").front().event;
            EXPECT_EQ(fields["stub_field"], 0);
            for (const char* name : {"utm_campaign", "utm_content", "utm_medium", "utm_source", "utm_term"})
                EXPECT_TRUE(fields.at(name).is_null()) << name;
            // Before the session's start, and that start is the only one.
            ASSERT_EQ(names.size(), 2u);
            EXPECT_EQ(names[1], "session_starts");
        }
        // There is no earlier session in an empty store, so nothing may be reported as ended.
        EXPECT_EQ(backend->Of("session_ends").size(), 0u);
        const std::optional<std::string> player = Store().stringForKey("player_id");
        ASSERT_TRUE(player.has_value());
        // A UUID in its text form has 32 hexadecimal digits and 4 hyphens, 36 characters together.
        EXPECT_EQ(player->size(), 36u);
        EXPECT_EQ(Store().stringForKey("first_play_time"), "2030-01-01T00:00:00.000000+0000");
        // The day number counts from 1 January of year 1 as day 1. The Unix epoch is day 719163,
        // and 1893456000 / 86400 = 21915 days later gives 741078.
        EXPECT_EQ(Store().integerForKey("analytics_adtrack_first_play_absolute_day"), 741078);
        EXPECT_EQ(Store().stringForKey("first_sdk_version"), "1.3.0.0");
        EXPECT_DOUBLE_EQ(Store().objectForKey("first_play_time_offset")->DoubleValue(), 0.0);
    }
}

TEST_F(PelkAnalyticsManagerTest, AStoreWithoutTheFirstSdkVersionIsMarkedUnknown)
{
    // The first launch writes the version. Removing it afterwards leaves a store that has a first
    // play time but no first version, the state the second launch has to recognise.
    Launch(Settings());
    Store().removeObjectForKey("first_sdk_version");
    pelk::setDebug(true);
    ClearLog();
    Launch(Settings());
    EXPECT_EQ(Store().stringForKey("first_sdk_version"), "Unknown");
    EXPECT_TRUE(Logged("We are upgrading from a previous version that didn't track the following events. Mark "
                       "unkwnown."));
}

TEST_F(PelkAnalyticsManagerTest, ASecondInitializeAndASecondStartChangeNothing)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    const std::optional<std::string> player = Store().stringForKey("player_id");
    const size_t events = backend->events.size();
    ClearLog();
    // The second call brings another mode on purpose. Had it taken effect, the player id, the
    // stored settings or the mode query below would give it away.
    OnWork([&] { manager.initialize(Settings("CLOUD")); });
    EXPECT_TRUE(Logged("PelkAnalyticsManagerException: already initialized"));
    EXPECT_EQ(Store().stringForKey("player_id"), player);
    EXPECT_TRUE(manager.autoAnalyticsAllEnabled());
    EXPECT_EQ(manager.apiSettings()["auto_analytics_mode"], "ENABLE_ALL");
    OnWork([&] { manager.start(); });
    EXPECT_TRUE(Logged("Already starting AnalyticsServices, ignoring duplicate call"));
    // Neither duplicate call may add an event. A second "session_starts" would count one session
    // twice.
    EXPECT_EQ(backend->events.size(), events);
}

TEST_F(PelkAnalyticsManagerTest, SessionsEndAfterABackgroundOfMoreThan300Seconds)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    ioskit::AdvanceVirtualSeconds(20.6);
    manager.trackBackgroundVisit();
    pelk::PelkUtils::waitForCoreDataThread();
    // The length is stored in whole seconds with the fraction cut off, so 20.6 becomes 20.
    EXPECT_EQ(Store().integerForKey("session_length_seconds"), 20);
    // Exactly 300 s continues the session.
    ioskit::AdvanceVirtualSeconds(300.0);
    OnWork([&] { manager.trackForegroundVisit(); });
    // Still one start: the limit is exclusive, and a return after exactly 300 s goes on with the
    // old session.
    EXPECT_EQ(backend->Of("session_starts").size(), 1u);
    ioskit::AdvanceVirtualSeconds(10.0);
    manager.trackBackgroundVisit();
    pelk::PelkUtils::waitForCoreDataThread();
    // The 300 s spent in the background do not count: 20.6 + 10 = 30.6 s in the foreground, stored
    // as 30.
    EXPECT_EQ(Store().integerForKey("session_length_seconds"), 30);
    // The id has to be read before the next foreground visit, which replaces it. The ended session
    // must still report this old one.
    const std::string session = *Store().stringForKey("session_id");
    ioskit::AdvanceVirtualSeconds(301.0);
    OnWork([&] { manager.trackForegroundVisit(); });
    const std::vector<Recorded> ends = backend->Of("session_ends");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].event["session_length_seconds"], 30);
    // The background began at 20.6 + 300 + 10 s after the start date.
    EXPECT_EQ(ends[0].event["session_end_time"], "2030-01-01T00:05:30.600000+0000");
    EXPECT_EQ(ends[0].event["did_crash"], 0);
    EXPECT_EQ(ends[0].event["session_id"], session);
    // The end event carries the old session's number, 1, while the new start below carries 2. So
    // the end is built before the counter and the id move on.
    EXPECT_EQ(ends[0].event["num_sessions"], 1);
    const std::vector<Recorded> starts = backend->Of("session_starts");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].event["is_from_background"], true);
    EXPECT_EQ(starts[1].event["num_sessions"], 2);
    EXPECT_NE(starts[1].event["session_id"], session);
    const std::vector<std::string> names = backend->Collections();
    // The end has to reach the back end before the new start, so the last two names are checked as
    // a pair.
    EXPECT_EQ(names.back(), "session_starts");
    EXPECT_EQ(names[names.size() - 2], "session_ends");
}

TEST_F(PelkAnalyticsManagerTest, TheBackgroundVisitAndEachUploadRunAsBackgroundTasksThatExpireAfter180Seconds)
{
    pelk::setDebug(true);
    PelkAnalyticsManager& manager = Launch(Settings());
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    // Gives the tasks opened by the launch time to finish. The count taken next is the base for
    // the later comparisons and must not include a task that is about to end.
    loop.RunUntil(loop.Now() + 0.5);
    const size_t before = ioskit::OpenBackgroundTaskCount();

    // An upload that never finishes keeps its task open until the platform's limit; the visit's own task ended
    // with its work.
    backend->holdUploads = true;
    const int uploads = backend->uploads;
    // The limit runs from the visit, so the later checks are placed relative to this moment and
    // not to the end of the previous wait.
    const double background = loop.Now();
    manager.trackBackgroundVisit();
    pelk::PelkUtils::waitForCoreDataThread();
    loop.RunUntil(background + 1.0);
    ASSERT_EQ(backend->uploads, uploads + 1);
    // One more than before: the held upload's task. The visit's own task has already closed,
    // otherwise the difference would be 2.
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before + 1);
    // The checks at 179 s and 181 s enclose the limit of 180 s, so an expiry that comes too early
    // fails as well as one that is missing.
    loop.RunUntil(background + 179.0);
    EXPECT_FALSE(Logged("event-analytics upload task expired"));
    loop.RunUntil(background + 181.0);
    EXPECT_TRUE(Logged("event-analytics upload task expired"));
    // Expiry itself closes the task, even though the upload's completion was never called.
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before);

    // A finished upload ends its task at once: nothing is left open and nothing expires.
    backend->holdUploads = false;
    // Without a foreground visit in between, the next background visit would not follow the usual
    // order of an app's life.
    OnWork([&] { manager.trackForegroundVisit(); });
    const double second = loop.Now();
    manager.trackBackgroundVisit();
    pelk::PelkUtils::waitForCoreDataThread();
    loop.RunUntil(second + 1.0);
    EXPECT_EQ(backend->uploads, uploads + 2);
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before);
    EXPECT_TRUE(Logged("event-analytics upload task finished"));
    // 200 s lies past the limit. A task that had been left open by mistake would have expired and
    // logged by now.
    loop.RunUntil(second + 200.0);
    EXPECT_FALSE(Logged("add event task expired"));
    EXPECT_EQ(ioskit::OpenBackgroundTaskCount(), before);
}

TEST_F(PelkAnalyticsManagerTest, ALaunchAfterARunThatEndedInTheForegroundReportsACrash)
{
    // No background visit follows this launch, so the store still says that the session is
    // running. That is the sign the next launch reads as a crash.
    Launch(Settings());
    ioskit::AdvanceVirtualSeconds(5.0);
    Launch(Settings());
    const std::vector<Recorded> ends = backend->Of("session_ends");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].event["did_crash"], 1);
    // The end and the length are recorded on entering the background, which never happened here.
    // They are reported as null rather than guessed from the time of the next launch.
    EXPECT_TRUE(ends[0].event["session_end_time"].is_null());
    EXPECT_TRUE(ends[0].event["session_length_seconds"].is_null());
    // The store survived, so the second launch is no first run and must not report another
    // install.
    EXPECT_EQ(backend->Of("installs").size(), 1u);
    EXPECT_EQ(backend->Of("session_starts").back().event["num_sessions"], 2);
}

TEST_F(PelkAnalyticsManagerTest, TheServerTimeSkew)
{
    // Device minus server seconds, and what each reports.
    struct Case
    {
        // A positive skew means that the device's clock is ahead. Up to 300 s either way is
        // tolerated, from 301 s a "bad_timestamp" event is sent, and the filter is added too once
        // the skew passes 3900 s: -3900 stays unfiltered, 3901 does not.
        double skew;
        bool reported;
        bool filtered;
    } cases[] = {{300, false, false}, {-300, false, false}, {301, true, false}, {-3900, true, false},
                 {3901, true, true},  {-4200, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skew);
        Store().clearAll();
        backend->events.clear();
        PelkAnalyticsManager& manager = Launch(Settings());
        // The platform counts seconds from its reference date, the formatter used next takes Unix
        // seconds. The constant is the distance between the two.
        const double nowUnix = ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate;
        // The server's time is made from the wanted skew: for 301 the text lies 301 s before the
        // device's time, and device minus server gives 301 again.
        const std::string server = pelk::PelkUtils::serverUTCFormattedDateFrom(nowUnix - c.skew);
        OnWork([&] { manager.updateServerTime(server, std::string("10.1.2.3")); });
        // The skew is stored even when it is small enough to go unreported.
        EXPECT_EQ(Store().integerForKey("time_skew"), static_cast<int64_t>(c.skew));
        EXPECT_EQ(Store().stringForKey("external_ip_address"), "10.1.2.3");
        const std::vector<Recorded> invalid = backend->Of("invalid_states");
        ASSERT_EQ(invalid.size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_EQ(invalid[0].event["reason"], "bad_timestamp");
            EXPECT_EQ(invalid[0].event["time_skew"], static_cast<int64_t>(c.skew));
        }
        EXPECT_EQ(Store().stringForKey("filter_type").has_value(), c.filtered);
    }
    // This is the manager of the last round, whose store holds a skew of -4200 and an address. The
    // next call therefore has something to remove.
    PelkAnalyticsManager& manager = PelkAnalyticsManager::sharedManager();
    OnWork([&] { manager.updateServerTime(std::string("yesterday"), std::nullopt); });
    // An unreadable time deletes the old skew instead of keeping it, and a missing address deletes
    // the old address. Later events then report nothing rather than outdated values.
    EXPECT_FALSE(Store().objectForKey("time_skew").has_value());
    EXPECT_FALSE(Store().objectForKey("external_ip_address").has_value());
}

TEST_F(PelkAnalyticsManagerTest, FilterTypesAreStoredOnceInOrder)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    pelk::setDebug(true);
    manager.addFilterType("time_skew");
    // The repeated name must leave no trace: the stored text is a set written as a list, not a log
    // of calls.
    manager.addFilterType("time_skew");
    EXPECT_EQ(Store().stringForKey("filter_type"), "time_skew");
    manager.addFilterType("b");
    manager.addFilterType("a");
    // The names are sorted, so the text does not depend on the order of the calls: "time_skew",
    // "b", "a" is stored as "a,b,time_skew".
    EXPECT_EQ(Store().stringForKey("filter_type"), "a,b,time_skew");
    ClearLog();
    manager.addFilterType("bad-name");
    // The wrong character stands at the very end of a name of 1 MiB, so the check has to read the
    // whole name and not just its beginning.
    manager.addFilterType(std::string(1024 * 1024, 'x') + "-");
    EXPECT_TRUE(Logged("filter must be alpha_numeric"));
    // A refused name leaves the names stored before it untouched.
    EXPECT_EQ(Store().stringForKey("filter_type"), "a,b,time_skew");
    // The facade adds too.
    Store().removeObjectForKey("filter_type");
    pelk::PelkAnalytics::shared().setFilterType("b");
    pelk::PelkAnalytics::shared().setFilterType("a");
    EXPECT_EQ(Store().stringForKey("filter_type"), "a,b");
}

TEST_F(PelkAnalyticsManagerTest, RetentionDaysNeverGoNegative)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    EXPECT_EQ(manager.retentionDay(), 0u);
    // Two days and five seconds after midnight is the third calendar day, which counts as day 2.
    // The launch day itself is day 0.
    ioskit::AdvanceVirtualSeconds(2 * 86400.0 + 5.0);
    EXPECT_EQ(manager.retentionDay(), 2u);
    EXPECT_EQ(manager.getFieldValue("days_retained"), 2);
    // Puts the first day three days into the future, as a clock that was set back would. The
    // difference is -3, and the answer has to be 0 and not a wrapped unsigned number.
    Store().setInteger(PelkAnalyticsManager::dayOfEra() + 3, "analytics_adtrack_first_play_absolute_day");
    EXPECT_EQ(manager.retentionDay(), 0u);
}

TEST_F(PelkAnalyticsManagerTest, TheGregorianConversion)
{
    const int64_t today = PelkAnalyticsManager::dayOfEra();
    struct Case
    {
        const char* firstSdk;
        bool converts;
    } cases[] = {{"1.1.0.3", false}, {"1.2", false}, {"Unknown", false}, {"1.1.0.2", true}, {"1.0", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstSdk);
        Store().clearAll();
        // Stored three days before the stored first day.
        Store().setObject(ioskit::Value(std::string("2029-12-29T08:00:00.000000+0000")), "first_play_time");
        // The day number says 741078 while the stored text, 29 December 2029, is day 741075. The
        // conversion trusts the number and moves the text by the 3 days between them, keeping
        // 08:00 as the time of day.
        Store().setInteger(today, "analytics_adtrack_first_play_absolute_day");
        Store().setObject(ioskit::Value(std::string(c.firstSdk)), "first_sdk_version");
        pelk::setDebug(true);
        ClearLog();
        PelkAnalyticsManager& manager = Launch(Settings());
        // The store already holds a first play time, so the launch is not a first run and does not
        // overwrite the values set above.
        EXPECT_FALSE(manager.firstRun());
        EXPECT_EQ(Store().stringForKey("first_play_time"),
                  c.converts ? "2030-01-01T08:00:00.000000+0000" : "2029-12-29T08:00:00.000000+0000");
        EXPECT_EQ(Logged("only need to perform conversion if first SDK version is 1.1.0.2 or below"), !c.converts);
        EXPECT_EQ(Logged("day of era mismatch. 741078 != 741075)"), c.converts);
    }
    struct Warning
    {
        const char* time;
        int64_t day;
        const char* line;
    } warnings[] = {{nullptr, 741078, "no first_play_time, unable to perform Gregorian conversion check."},
                    {"not a date", 741078, "unable to parse first_play_time, unable to perform Gregorian conversion check."},
                    {"2029-12-29T08:00:00.000000+0000", 0, "no first_play_day, unable to perform Gregorian conversion check."}};
    for (const Warning& w : warnings)
    {
        SCOPED_TRACE(w.line);
        // The check is called directly on the manager left by the loop above. A launch would first
        // fill an emptied store with fresh values, and the missing ones could no longer be seen.
        PelkAnalyticsManager& manager = PelkAnalyticsManager::sharedManager();
        Store().clearAll();
        if (w.time != nullptr)
            Store().setObject(ioskit::Value(std::string(w.time)), "first_play_time");
        // A day of 0 is what an absent integer reads as, so the last case counts as "no
        // first_play_day".
        Store().setInteger(w.day, "analytics_adtrack_first_play_absolute_day");
        // A version that needs the conversion, since a newer one would end the check before it
        // looks at the time or the day.
        Store().setObject(ioskit::Value(std::string("1.0")), "first_sdk_version");
        ClearLog();
        manager.convertFirstPlayTimeToGregorianIfNeeded();
        EXPECT_TRUE(Logged(w.line));
    }
}

TEST_F(PelkAnalyticsManagerTest, ThePropertyListPerModeAndFilter)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    const std::vector<std::string>& list = manager.pelladromeCommonProperties();
    // The size and the positions below fix the order of the list. A property added to it changes
    // both and has to be entered here on purpose.
    ASSERT_EQ(list.size(), 46u);
    EXPECT_EQ(list.front(), "ad_tracking");
    EXPECT_EQ(list[11], "data_connection_type");
    EXPECT_EQ(list[12], "external_ip_address");
    EXPECT_EQ(list[43], "site_visitor_id");
    // The last two names are the ones that CLOUD mode leaves out, as the second half of this test
    // shows.
    EXPECT_EQ(list[44], "player_id");
    EXPECT_EQ(list[45], "total_spent_in_usd");
    const Json started = backend->Of("session_starts").front().event;
    // These properties have no value on this platform but still belong to the event. "at" throws
    // when the name is missing, so the field must be present and null.
    for (const char* absent : {"imei", "google_play_services_alias", "google_play_services_id", "google_ad_id",
                               "android_id", "carrier"})
        EXPECT_TRUE(started.at(absent).is_null()) << absent;
    EXPECT_EQ(started["client_os_version"], "8.2");
    EXPECT_EQ(started["device_type"], "iPhone7,2");
    EXPECT_EQ(started["sdk_version"], "1.3.0.0");
    EXPECT_EQ(started["client_os_type"], "ios");
    EXPECT_EQ(started["pkg_src"], "com.apple.appstore");
    EXPECT_EQ(started["lang_code"], "en");
    EXPECT_EQ(started["country_code"], "US");
    EXPECT_EQ(started["data_connection_type"], "none");
    EXPECT_EQ(started["num_sessions"], 1);
    EXPECT_EQ(started["days_retained"], 0);
    EXPECT_TRUE(started.contains("event_time"));

    Store().clearAll();
    backend->events.clear();
    // Two reasons to leave a property out are tested together: the mode drops "player_id" and
    // "total_spent_in_usd", the filter list drops "idfa" and "mac_address".
    Launch(Settings("CLOUD", "idfa,mac_address"));
    PelkAnalyticsManager& cloud = PelkAnalyticsManager::sharedManager();
    // An event of the game passes through the same merging as the automatic ones, so it is
    // included in the check below.
    cloud.addEvent(Json{{"score", 1}}, "fight_end");
    pelk::PelkUtils::waitForCoreDataThread();
    for (const Recorded& r : backend->events)
        for (const char* absent : {"player_id", "total_spent_in_usd", "idfa", "mac_address"})
            EXPECT_FALSE(r.event.contains(absent)) << r.collection << " " << absent;
    // The filter keeps the identifier out of events. A direct read by the game still answers with
    // it.
    const std::optional<std::string> idfa = cloud.getAutoStringProperty("idfa");
    ASSERT_TRUE(idfa.has_value());
    EXPECT_EQ(idfa->size(), 36u);
    EXPECT_FALSE(cloud.staticPelladromeCommonProperties().contains("player_id"));
}

TEST_F(PelkAnalyticsManagerTest, TypedReads)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    ClearLog();
    EXPECT_EQ(manager.getAutoIntProperty("sdk_version"), 1);
    EXPECT_EQ(manager.getAutoLongLongProperty("num_sessions"), 1);
    EXPECT_DOUBLE_EQ(manager.getAutoDoubleProperty("first_play_time_offset"), 0.0);
    // The conversion is not symmetrical: text may be read as a number, but a number is not turned
    // into text. The read answers nothing and logs the name with the value.
    EXPECT_FALSE(manager.getAutoStringProperty("num_sessions").has_value());
    EXPECT_TRUE(Logged("Common prop is not a string: num_sessions: 1"));
    EXPECT_EQ(manager.getAutoUTCProperty("first_play_time"), "2030-01-01T00:00:00.000000+0000");
    // A session id is text but no date, so the read checks the format and not just the type.
    EXPECT_FALSE(manager.getAutoUTCProperty("session_id").has_value());
    EXPECT_TRUE(Logged("Common prop is not a UTC formated string: session_id: "));
    // A null property is reported as "not found", unlike one whose text has the wrong form.
    EXPECT_FALSE(manager.getAutoUTCProperty("android_id").has_value());
    EXPECT_TRUE(Logged("Common UTC prop not found: android_id"));
    EXPECT_EQ(manager.getAutoIntProperty("android_id"), 0);
    EXPECT_TRUE(Logged("Common prop is not a int: android_id: null"));
    EXPECT_FALSE(manager.getAutoBoolProperty("imei"));
    EXPECT_TRUE(Logged("Common prop is not a bool: imei: null"));
    // No server time has arrived in this test, so the skew is null and the read falls back to 0.
    EXPECT_EQ(manager.getAutoLongLongProperty("time_skew"), 0);
    EXPECT_TRUE(Logged("Common prop is not a number: time_skew: null"));
    EXPECT_TRUE(manager.getFieldValue("android_id").is_null());
    // Two events of the same second differ in their device event id.
    EXPECT_NE(manager.getFieldValue("device_event_id"), manager.getFieldValue("device_event_id"));
    // The static values are computed once: a later store change does not reach them.
    Store().setObject(ioskit::Value(std::string("2001-01-01T00:00:00.000000+0000")), "first_play_time");
    EXPECT_EQ(manager.getFieldValue("first_play_time"), "2030-01-01T00:00:00.000000+0000");
    EXPECT_EQ(pelk::PelkAnalytics::shared().getAutoIntProperty("sdk_version"), 1);
    const Json automatic = Json::parse(pelk::PelkAnalytics::shared().getAutoPropertiesJSON());
    EXPECT_EQ(automatic["sdk_version"], "1.3.0.0");
}

TEST_F(PelkAnalyticsManagerTest, GameEventsAndTheAutomaticCollections)
{
    struct Case
    {
        // "installs" belongs to the SDK while it sends that event itself. Naming the collection in
        // the filter, or switching the automatic events off, frees the name for the game.
        const char* mode;
        const char* filter;
        bool accepted;
    } cases[] = {{"ENABLE_ALL", "", false}, {"ENABLE_ALL", "installs", true}, {"DISABLE_ALL", "", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + c.filter);
        Store().clearAll();
        backend->events.clear();
        PelkAnalyticsManager& manager = Launch(Settings(c.mode, c.filter));
        ClearLog();
        manager.addEvent(Json{{"mine", true}}, "installs");
        pelk::PelkUtils::waitForCoreDataThread();
        const std::vector<Recorded> installs = backend->Of("installs");
        // Each round ends with exactly one install event. In the refused case it is the SDK's own,
        // in the accepted cases the game's, which the "mine" field tells apart.
        ASSERT_EQ(installs.size(), 1u);
        EXPECT_EQ(installs.empty() ? false : installs.back().event.contains("mine"), c.accepted);
        EXPECT_EQ(Logged("ANALYTICS WARNING: Ignoring addEvent for installs since this is a pelk-automatic event"),
                  !c.accepted);
    }
}
}

namespace
{
TEST_F(PelkAnalyticsManagerTest, TheMergeOrderAndTheFirstServerVersion)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    // Common properties have the lowest rank. "score" is set here and again in the event, so the
    // result shows which of the two wins.
    manager.setCommonProperties(Json{{"level", 3}, {"score", 1}});
    // Three ranks meet in this event: its score of 120 beats the common 1, its own "session_id"
    // loses to the automatic one, and "level" comes through because nothing else sets it.
    manager.addEvent(Json{{"score", 120}, {"session_id", "mine"}, {"server_version", "s-7"}}, "fight_end");
    pelk::PelkUtils::waitForCoreDataThread();
    Json fight = backend->Of("fight_end").back().event;
    EXPECT_EQ(fight["level"], 3);
    EXPECT_EQ(fight["score"], 120);
    EXPECT_EQ(fight["session_id"], *Store().stringForKey("session_id"));
    // The first server version is taken from this event and already appears in it, not just in the
    // ones that follow.
    EXPECT_EQ(fight["first_server_version"], "s-7");
    EXPECT_EQ(Store().stringForKey("first_server_version"), "s-7");
    // Kept for later events and launches, never replaced by a later server version.
    Launch(Settings());
    PelkAnalyticsManager::sharedManager().addEvent(Json{{"server_version", "s-8"}}, "fight_end");
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(backend->Of("fight_end").back().event["first_server_version"], "s-7");
    // This start was sent during the second launch, before the event with "s-8". Its "s-7" can
    // only come from the store.
    EXPECT_EQ(backend->Of("session_starts").back().event["first_server_version"], "s-7");
    // A new launch starts without common properties.
    EXPECT_FALSE(backend->Of("fight_end").back().event.contains("level"));
}

TEST_F(PelkAnalyticsManagerTest, PlayerInfoIsSentOnlyWhenATrackedFieldChanged)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    // The first report goes out although it is empty, because nothing has been stored to compare
    // with. The second equals the stored one and is held back.
    OnWork([&] { manager.playerInfoEvent(Json::object()); });
    OnWork([&] { manager.playerInfoEvent(Json::object()); });
    std::vector<Recorded> sent = backend->Of("player_info");
    ASSERT_EQ(sent.size(), 1u);
    const char* tracked[] = {"email",        "fb_email",       "fb_user_id", "fb_username",
                             "pelk_user_id", "pelk_username",  "pelk_join_date", "pur_tier",
                             "pur_link_date", "site_visitor_id", "twitter_id", "usd_spent_on_quorbs"};
    // A tracked field without a value is still part of the event, so a reader can tell "not set"
    // from "not tracked".
    for (const char* field : tracked)
        EXPECT_TRUE(sent[0].event.contains(field)) << field;
    OnWork([&] { manager.playerInfoEvent(Json{{"email", "a@b.example"}}); });
    sent = backend->Of("player_info");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].event["email"], "a@b.example");
    // The same address again equals the stored information, and the count stays at 2.
    OnWork([&] { manager.playerInfoEvent(Json{{"email", "a@b.example"}}); });
    EXPECT_EQ(backend->Of("player_info").size(), 2u);
    // The user's join date alone changes the stored one, but sends nothing.
    OnWork([] { pelk::PelkActiveUser::sharedActive().updateUserData(Json{{"join_date", "2026/05/04 10:00:00 +0000"}}); });
    OnWork([&] { manager.playerInfoEvent(Json::object()); });
    EXPECT_EQ(backend->Of("player_info").size(), 2u);
    const Json stored = Json::parse(*Store().stringForKey("player_info"));
    // The service writes the date with slashes, the store keeps it in the SDK's own UTC form with
    // microseconds.
    EXPECT_EQ(stored["pelk_join_date"], "2026-05-04T10:00:00.000000+0000");
    // A number against the same text is a change.
    EXPECT_FALSE(PelkAnalyticsManager::fieldValueEqualsValue(Json(1), Json("1")));
    // Numbers compare by value, so 1 and 1.0 are equal. Two nulls must be equal as well, or each
    // unset field would look changed and the event would go out on every call.
    EXPECT_TRUE(PelkAnalyticsManager::fieldValueEqualsValue(Json(1), Json(1.0)));
    EXPECT_TRUE(PelkAnalyticsManager::fieldValueEqualsValue(Json(nullptr), Json(nullptr)));
}

TEST_F(PelkAnalyticsManagerTest, EventsBeforeStartAreDroppedAndADeferredGameStartsThroughTheFacade)
{
    PelkAnalyticsManager& early = PelkAnalyticsManager::sharedManager();
    early.setEventsClientForTesting(backend);
    // The manager exists but has not been initialized. The event is dropped and not kept for
    // later: it does not appear in the final list.
    early.addEvent(Json{{"n", 1}}, "early");
    pelk::PelkUtils::waitForCoreDataThread();
    Json settings = Settings();
    settings["PELK_OPTION_DEFER_ANALYTICS"] = true;
    OnWork([&] { early.initialize(settings); });
    EXPECT_TRUE(early.deferred());
    // Initialized but deferred is still not started, so this event meets the same fate as the
    // early one.
    early.addEvent(Json{{"n", 2}}, "deferred");
    pelk::PelkUtils::waitForCoreDataThread();
    // Even the automatic first-run events wait for the start.
    EXPECT_TRUE(backend->events.empty());
    // The start that was put off now sends "installs" and "session_starts", in the same order as
    // an ordinary launch.
    pelk::PelkAnalytics::shared().start();
    pelk::PelkUtils::waitForCoreDataThread();
    early.addEvent(Json{{"n", 3}}, "later");
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(backend->Collections(), (std::vector<std::string>{"installs", "session_starts", "later"}));
}

TEST_F(PelkAnalyticsManagerTest, ABackEndExceptionIsCaughtAndTheNextEventGoesThrough)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    backend->throwNext = true;
    ClearLog();
    manager.addEvent(Json{{"n", 1}}, "lost");
    // Both events are queued before the single wait, so the second is handled right after the
    // exception on the same queue. It arrives only if the exception did not leave the worker.
    manager.addEvent(Json{{"n", 2}}, "kept");
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_TRUE(Logged("event-analytics exception: StoreFullException: no room"));
    EXPECT_EQ(backend->Of("lost").size(), 0u);
    EXPECT_EQ(backend->Of("kept").size(), 1u);
}

TEST_F(PelkAnalyticsManagerTest, CommonPropertiesFromJsonAndTheirCallback)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    pelk::PelkAnalytics& facade = pelk::PelkAnalytics::shared();
    facade.setCommonPropertiesJSON(std::string(R"({"level": 3})"));
    EXPECT_EQ(manager.commonProperties(), (Json{{"level", 3}}));
    // An array, broken text and a bare number are each valid arguments but no object. They empty
    // the common properties instead of leaving "level" in place.
    for (const char* bad : {"[1,2]", "garbage", "7"})
    {
        facade.setCommonPropertiesJSON(std::string(bad));
        EXPECT_EQ(manager.commonProperties(), Json::object()) << bad;
    }
    // A callback that answers in time is called once, and its result stays.
    int calls = 0;
    facade.setCommonPropertiesBlock([&calls] {
        ++calls;
        return Json{{"from_block", true}};
    });
    manager.addEvent(Json::object(), "one");
    manager.addEvent(Json::object(), "two");
    pelk::PelkUtils::waitForCoreDataThread();
    // Two events, one call: once the callback has answered in time, its result becomes the common
    // properties and it is not asked again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(backend->Of("two").back().event["from_block"], true);
    EXPECT_FALSE(backend->Of("two").back().event.contains("pelk_warning"));
}

TEST_F(PelkAnalyticsManagerTest, ASlowCommonPropertiesCallbackKeepsTheOldOnesAndMarksTheNextEvent)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    // These are the properties that have to survive the late answer.
    manager.setCommonProperties(Json{{"level", 3}});
    std::atomic<int> calls{0};
    manager.setCommonPropertiesBlock([&calls] {
        ++calls;
        // Slower than the limit on the clock the wait reads.
        ioskit::AdvanceVirtualSeconds(6.0);
        // The virtual clock has just passed the limit. This real pause gives the waiting thread
        // time to notice it before the answer arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Json{{"level", 9}};
    });
    // From a thread that is not the main one, as a game thread would.
    std::thread game([&] { manager.addEvent(Json::object(), "slow"); });
    // The main run loop has to keep turning, because the callback is run from it while the game
    // thread waits. Joining before the callback has started would stop the loop and leave both
    // threads waiting. Once the counter has moved, the join can no longer block the callback.
    while (game.joinable())
    {
        ioskit::RunLoop::Main().RunTurns(1);
        if (calls.load() > 0)
        {
            game.join();
            break;
        }
    }
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_TRUE(Logged("Timed out while attempting to get game common properties, using stale ones"));
    const std::vector<Recorded> slow = backend->Of("slow");
    ASSERT_EQ(slow.size(), 1u);
    // The answer of 9 came too late and is thrown away: the event goes out with the old level 3,
    // and the warning field marks it as such.
    EXPECT_EQ(slow[0].event["level"], 3);
    EXPECT_EQ(slow[0].event["pelk_warning"], "stale_common_props");
    EXPECT_EQ(manager.commonProperties(), (Json{{"level", 3}}));
    // The callback stays for the next event.
    EXPECT_TRUE(static_cast<bool>(manager.commonPropertiesBlock()));
}

TEST_F(PelkAnalyticsManagerTest, ThePanelTrackersOperators)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    // The operators work on one running record per field. "max" keeps 3 against the later 2, and
    // "add" sums 1.5 and 2 to 3.5.
    manager.updatePanelClosesEvent(Json{{"event", "depth"}, {"value", 3}, {"type", "max"}});
    manager.updatePanelClosesEvent(Json{{"event", "depth"}, {"value", 2}, {"type", "max"}});
    manager.updatePanelClosesEvent(Json{{"event", "time"}, {"value", 1.5}, {"type", "add"}});
    manager.updatePanelClosesEvent(Json{{"event", "time"}, {"value", 2}, {"type", "add"}});
    // An absent field counts as 0, so "min" keeps 0 against a positive number; "replace" then sets 4.
    manager.updatePanelClosesEvent(Json{{"event", "low"}, {"value", 4}, {"type", "min"}});
    // The field stands at 0 after the minimum of 0 and 4, and -1 is lower still.
    manager.updatePanelClosesEvent(Json{{"event", "low"}, {"value", -1}, {"type", "min"}});
    ClearLog();
    // Text cannot be added. The call is logged and refused, and "time" keeps its 3.5.
    manager.updatePanelClosesEvent(Json{{"event", "time"}, {"value", "lots"}, {"type", "add"}});
    EXPECT_TRUE(Logged("updatePanelClosesEvent: invalid operator (add) or value (lots)"));
    manager.updatePanelClosesEvent(std::nullopt);
    EXPECT_TRUE(Logged("updatePanelCloseEvent - empty payload"));
    // "replace" does not calculate, so it takes text as well as numbers.
    manager.updatePanelClosesEvent(Json{{"event", "page"}, {"value", "news"}, {"type", "replace"}});
    EXPECT_EQ(manager.panelClosesEvent().fields(),
              (Json{{"depth", 3}, {"time", 3.5}, {"low", -1}, {"page", "news"}}));
    manager.sendPanelClosesEvent();
    pelk::PelkUtils::waitForCoreDataThread();
    ASSERT_EQ(backend->Of("panel_closes").size(), 1u);
    EXPECT_EQ(backend->Of("panel_closes")[0].event["time"], 3.5);
    // Sending empties the record, and an empty record is not sent. The count therefore stays at 1.
    manager.sendPanelClosesEvent();
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(backend->Of("panel_closes").size(), 1u);
}

TEST_F(PelkAnalyticsManagerTest, HostileEventTexts)
{
    PelkAnalyticsManager& manager = Launch(Settings());
    // Correct JSON, but an array nested 10000 levels deep. It must neither exhaust the stack of
    // the parser nor be taken for an object.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // One correct object with a single, very long name. The text is 1048567 characters in all, 9
    // below 1 MiB.
    const std::string longName = R"({")" + std::string(1024 * 1024 - 16, 'n') + R"(": 1})";
    for (const std::string& text : {std::string("garbage"), std::string("[1]"), deep, longName,
                                    std::string(16u * 1024u * 1024u, '{')})
        manager.addEvent("hostile", text, text);
    pelk::PelkUtils::waitForCoreDataThread();
    const std::vector<Recorded> sent = backend->Of("hostile");
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].event["sdk_version"], "1.3.0.0");
    // The fourth text is the one object among them, so its event has one field more than that of
    // the first, which carries just the automatic ones.
    EXPECT_EQ(sent[3].event.size(), sent[0].event.size() + 1);
    // The same texts were also given as common properties. The last one is not readable, which
    // leaves them empty.
    EXPECT_EQ(manager.commonProperties(), Json::object());
    // Resource reads answer their default while no marketing back end exists.
    ClearLog();
    // Without a marketing back end each read answers the default passed in, here 7.
    EXPECT_EQ(pelk::PelkAnalytics::shared().getResourceAsInt("r", "a", 7), 7);
    EXPECT_EQ(pelk::PelkAnalytics::shared().getResourceAsString("r", "a", std::string("d")), "d");
    EXPECT_TRUE(Logged("The marketing-messages back end is missing or disabled"));
}
}

#include "publisher_sdk/PelkAttributionWrapper.h"
#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/packages/AttributionPackage.h"

#include <filesystem>
#include <fstream>

namespace
{
using pelk::PelkMessagingWrapper;

// Adds the marketing and attribution packages to the manager's tests. An event then takes up to
// three ways: to the recording back end, to the marketing client's queue and, if its kind has a
// token in the settings, to the attribution journal. The helpers reduce the queue to names that
// can be compared in order.
class PelkAnalyticsBackEndsTest : public PelkAnalyticsManagerTest
{
protected:
    // Extends the plain settings, so the mode stays ENABLE_ALL. An event without a token here,
    // such as "fight_end", does not appear in the attribution journal.
    static Json BackEndSettings()
    {
        Json settings = Settings();
        settings["messaging_app_id"] = 7;
        settings["messaging_api_key"] = "mkey";
        settings["attribution.app_token"] = "app-7";
        settings["attribution.environment"] = "sandbox";
        settings["attribution.install"] = "tok-install";
        settings["attribution.session"] = "tok-session";
        settings["attribution.sale"] = "tok-sale";
        return settings;
    }

    // Each queued or sent entry of the marketing client by its kind: the event's name, "push" or "user_update".
    static std::vector<std::string> Kinds(const std::vector<Json>& entries)
    {
        std::vector<std::string> kinds;
        // An entry that is no event is named by its first field, so the client has to write that
        // field first. The entry must not be empty, since begin() is read without a check.
        for (const Json& entry : entries)
            kinds.push_back(entry.contains("event") ? entry["event"].get<std::string>() : entry.begin().key());
        return kinds;
    }

    // The result is null when the marketing back end is off. Tests that go on to use the client
    // launch with BackEndSettings.
    static std::shared_ptr<pelk::packages::MessagingClient> Client(PelkAnalyticsManager& manager)
    {
        return manager.messagingWrapper().messagingClient();
    }
};

TEST_F(PelkAnalyticsBackEndsTest, StartHandsEveryEventToBothWrappersAndTheBackgroundFlushes)
{
    pelk::setDebug(true);
    // A push of the launch, before analytics starts.
    PelkAnalyticsManager::resetForTesting();
    // The push arrives when there is no client yet and has to be kept until one is made. Launch is
    // not used in this test because its reset would fall between the push and initialize.
    PelkMessagingWrapper::processPushNotification({{"id", "launch"}});
    PelkAnalyticsManager& manager = PelkAnalyticsManager::sharedManager();
    manager.setEventsClientForTesting(backend);
    OnWork([&] { manager.initialize(BackEndSettings()); });
    ASSERT_TRUE(manager.messagingEnabled());
    ASSERT_NE(Client(manager), nullptr);
    // The marketing service knows the player by the same id that the event store receives.
    EXPECT_EQ(Client(manager)->userId(), *Store().stringForKey("player_id"));
    EXPECT_TRUE(manager.attributionWrapper().initialized());
    // The push waited for the client; the first run's events follow, then the visit's user properties.
    EXPECT_EQ(Kinds(Client(manager)->queue()),
              (std::vector<std::string>{"push", "Pelladrome.RawData.installs", "Pelladrome.RawData.session_starts",
                                        "user_update"}));
    // The entry after the push and the two events. It holds what changes with a visit, such as the
    // session's id and number; the player's id and the SDK's version are left out of it.
    const Json visit = Client(manager)->queue()[3]["user_update"];
    EXPECT_EQ(visit["pelk.session_id"], *Store().stringForKey("session_id"));
    EXPECT_EQ(visit["pelk.num_sessions"], 1);
    EXPECT_FALSE(visit.contains("pelk.player_id"));
    EXPECT_FALSE(visit.contains("pelk.sdk_version"));

    manager.addEvent(Json{{"score", 12}}, "fight_end");
    // Two forms of marketing-only names: the lower-case prefix is replaced, giving
    // "Pelladrome.rate", while the capitalised one passes through unchanged.
    manager.addEvent(Json{{"stars", 5}}, "messaging.rate");
    manager.addEvent(Json{{"granted", true}}, "Messaging.push_notification_permission");
    pelk::PelkUtils::waitForCoreDataThread();
    std::vector<Json> queue = Client(manager)->queue();
    // Four entries from the start and three from the calls above.
    ASSERT_EQ(queue.size(), 7u);
    // The payload carries the event as JSON text inside JSON, so it has to be parsed a second time
    // before its fields can be read.
    const Json fight = Json::parse(queue[4]["payload"]["data"].get<std::string>());
    EXPECT_EQ(queue[4]["event"], "Pelladrome.RawData.fight_end");
    EXPECT_EQ(fight["score"], 12);
    EXPECT_EQ(fight["event_name"], "fight_end");
    EXPECT_EQ(fight["session_id"], visit["pelk.session_id"]);
    // The marketing-only names keep the game's own fields and reach neither the event store nor attribution.
    EXPECT_EQ(queue[5], (Json{{"event", "Pelladrome.rate"}, {"payload", {{"stars", 5}}}}));
    EXPECT_EQ(queue[6],
              (Json{{"event", "Messaging.push_notification_permission"}, {"payload", {{"granted", true}}}}));
    EXPECT_EQ(backend->Collections(), (std::vector<std::string>{"installs", "session_starts", "fight_end"}));

    const std::vector<pelk::packages::PackageJson> attribution =
        pelk::packages::AttributionPackage::shared().journal();
    // Install and session have tokens. "fight_end" has none and the two marketing-only events
    // never get here, so the journal stays at two.
    ASSERT_EQ(attribution.size(), 2u);
    EXPECT_EQ(attribution[0]["token"], "tok-install");
    EXPECT_EQ(attribution[1]["token"], "tok-session");
    const Json props = Json::parse(attribution[1]["callback_parameters"]["pelk_props"].get<std::string>());
    const Json starts = backend->Of("session_starts")[0].event;
    // The comparison works in both directions: a field listed in customParamKeys must be passed
    // on, and one that is not listed must be absent.
    for (const auto& [name, value] : starts.items())
        EXPECT_EQ(props.contains(name), pelk::PelkAttributionWrapper::customParamKeys().count(name) == 1) << name;
    EXPECT_EQ(props["session_id"], starts["session_id"]);

    // The timer's heartbeat goes to the marketing package alone.
    manager.handleAnalyticsTimer();
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(Client(manager)->queue().back(), (Json{{"event", "Pelladrome.heartbeat"}, {"payload", Json::object()}}));
    EXPECT_EQ(backend->Collections().size(), 3u);

    // The background: the user properties, then the flush writes the queue to the journal in the Library.
    ioskit::AdvanceVirtualSeconds(12.0);
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    // Taken before the visit, because the 40 s of the flush's task are measured from there.
    const double background = loop.Now();
    manager.trackBackgroundVisit();
    pelk::PelkUtils::waitForCoreDataThread();
    loop.RunUntil(loop.Now() + 1.0);
    EXPECT_TRUE(Client(manager)->queue().empty());
    const std::vector<Json> journal = Client(manager)->journal();
    // Nine entries: four from the start, three events, the heartbeat and the closing user update.
    // The flush moves them from the queue to the journal without losing the order.
    ASSERT_EQ(journal.size(), 9u);
    EXPECT_EQ(Kinds(journal).back(), "user_update");
    EXPECT_EQ(journal.back()["user_update"]["pelk.session_id"], visit["pelk.session_id"]);
    std::ifstream file(root + "/Home/Library/PelkMessaging.journal");
    size_t lines = 0;
    // The file holds one JSON document per line in the journal's order. The counter is both the
    // index into the journal and, after the loop, the number of lines, so a file that is too short
    // fails as well.
    for (std::string line; std::getline(file, line);)
        EXPECT_EQ(Json::parse(line), journal[lines++]);
    EXPECT_EQ(lines, journal.size());
    // The flush's background task ends 40 s later.
    loop.RunUntil(background + 39.0);
    // One second on either side of the limit, at 39 s and 41 s, shows that the task ends on time
    // and not early.
    EXPECT_FALSE(Logged("the marketing update should be done"));
    loop.RunUntil(background + 41.0);
    EXPECT_TRUE(Logged("the marketing update should be done"));
}

TEST_F(PelkAnalyticsBackEndsTest, AMarketingBackEndWithoutAppIdIsOffForTheRun)
{
    Json settings = BackEndSettings();
    // An id of 0 counts as not configured, even though the key beside it is present.
    settings["messaging_app_id"] = 0;
    PelkAnalyticsManager& manager = Launch(settings);
    EXPECT_FALSE(manager.messagingEnabled());
    EXPECT_EQ(Client(manager), nullptr);
    // The shared accessor has to agree with the wrapper, or a caller going through it would reach
    // a client that was meant to be off.
    EXPECT_EQ(PelkMessagingWrapper::sharedMessagingClient(), nullptr);
    // Attribution runs on its own.
    EXPECT_EQ(pelk::packages::AttributionPackage::shared().journal().size(), 2u);
    ClearLog();
    EXPECT_FALSE(pelk::PelkAnalytics::shared().getResourceAsBool("auto_account", "auto_account", false));
    EXPECT_TRUE(Logged("The marketing-messages back end is missing or disabled"));
}

TEST_F(PelkAnalyticsBackEndsTest, ResourceReadsGameUserUpdatesAndTheButtonReachThePackage)
{
    pelk::setDebug(true);
    PelkAnalyticsManager& manager = Launch(BackEndSettings());
    pelk::PelkAnalytics& facade = pelk::PelkAnalytics::shared();
    ClearLog();
    // The back end exists but has no resources yet. The read answers its default, true, and logs
    // that the resource was not found, which differs from the message for a missing back end.
    EXPECT_TRUE(facade.getResourceAsBool("auto_account", "auto_account", true));
    EXPECT_TRUE(Logged("getResource: resource not found: auto_account"));

    // The service's form: typed entries; one whose value is not of its type answers the default.
    ASSERT_TRUE(Client(manager)->loadResources(
        R"({"success": true, "resources": [{"id": "offer", "attributes": [
              {"name": "title", "type": "text", "value": "Welcome"},
              {"name": "enabled", "type": "bool", "value": true},
              {"name": "rate", "type": "number", "value": 0.25},
              {"name": "discount", "type": "integer", "value": 20},
              {"name": "wrong", "type": "integer", "value": "20"},
              {"name": "huge", "type": "integer", "value": 5000000000}]}],
            "in_app_messages": [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]})"));
    // Two waits in this order: the package finishes on its own thread first and then passes the
    // news to the work queue.
    Client(manager)->waitUntilIdle();
    pelk::PelkUtils::waitForCoreDataThread();
    EXPECT_TRUE(Logged("the marketing resources were updated"));
    EXPECT_EQ(facade.getResourceAsString("offer", "title", std::string("none")), "Welcome");
    EXPECT_TRUE(facade.getResourceAsBool("offer", "enabled", false));
    EXPECT_FLOAT_EQ(facade.getResourceAsFloat("offer", "rate", 1.0f), 0.25f);
    EXPECT_EQ(facade.getResourceAsInt("offer", "discount", 3), 20);
    // The entry is declared an integer but holds the text "20". It is not converted, and the
    // default 3 comes back.
    EXPECT_EQ(facade.getResourceAsInt("offer", "wrong", 3), 3);
    // 5000000000 is above 2147483647, the largest 32-bit integer. The default is returned instead
    // of a number with its upper bits cut off.
    EXPECT_EQ(facade.getResourceAsInt("offer", "huge", 3), 3);
    EXPECT_EQ(facade.getResourceAsString("offer", "missing", std::string("d")), "d");
    EXPECT_EQ(facade.getResourceAsString("offer", "missing", std::nullopt), std::nullopt);
    // The attribute exists but is text. A read of another type counts as a miss and gives the
    // default.
    EXPECT_FALSE(facade.getResourceAsBool("offer", "title", false));
    EXPECT_FLOAT_EQ(facade.getResourceAsFloat("other", "rate", 1.5f), 1.5f);

    facade.gameUserUpdateJSON(std::string(R"({"session_id": "mine", "guild": "owls"})"));
    pelk::PelkUtils::waitForCoreDataThread();
    // The update needs turns of the main loop besides the work queue before it reaches the
    // client's queue.
    ioskit::RunLoop::Main().RunTurns(5);
    // Only the game's own field: the SDK's user-property names are not the game's to set.
    const std::vector<Json> queued = Client(manager)->queue();
    // Counts entries equal to the whole document, so an update that still carried "session_id"
    // would not match and the result would be 0.
    EXPECT_EQ(std::count(queued.begin(), queued.end(), Json{{"user_update", {{"guild", "owls"}}}}), 1);

    // The action comes on the package's own thread.
    std::mutex mutex;
    // The second value of each pair tells whether the callback ran away from the main thread. The
    // mutex is needed because the callback writes from the package's thread while the test reads
    // here.
    std::vector<std::pair<std::string, bool>> actions;
    const std::thread::id main = std::this_thread::get_id();
    facade.setMessagingButtonCallback([&](const std::string& action) {
        std::lock_guard<std::mutex> lock(mutex);
        actions.emplace_back(action, std::this_thread::get_id() != main);
    });
    // Registering goes through the work queue. The event below must not be sent before the
    // callback is in place, or its action would have no receiver.
    pelk::PelkUtils::waitForCoreDataThread();
    // In the marketing package the event is called "Pelladrome.RawData.fight_end", the trigger of
    // the message loaded above.
    manager.addEvent(Json::object(), "fight_end");
    pelk::PelkUtils::waitForCoreDataThread();
    Client(manager)->waitUntilIdle();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, bool>>{{"open_shop", true}}));
}
}

namespace
{
using ioskit::PaymentTransaction;
using ioskit::PaymentTransactionState;

// Purchase reports against the store stand-in: its products, its queue, its receipt.
class PelkAnalyticsPurchasesTest : public PelkAnalyticsBackEndsTest
{
protected:
    // The queue holds one transaction for each state a finish can meet: bought, cancelled, still
    // running, restored, failed with code 0, and bought for a product that is not on sale. The
    // tests refer to them by id. Prices in euros and pounds keep the store's price apart from the
    // tier's dollars.
    void SetUp() override
    {
        PelkAnalyticsBackEndsTest::SetUp();
        pelk::setDebug(true);
        ioskit::StoreConfiguration store;
        store.products = {{"com.game.t5_gems", 5.49, "EUR"}, {"com.game.t12", 12.99, "GBP"}};
        store.transactions = {
            Transaction("tx-1", "com.game.t5_gems", 2, PaymentTransactionState::Purchased),
            Transaction("tx-2", "com.game.t12", 1, PaymentTransactionState::Failed, 2),
            Transaction("tx-3", "com.game.t12", 1, PaymentTransactionState::Purchasing),
            Transaction("tx-4", "com.game.t12", 1, PaymentTransactionState::Restored),
            Transaction("tx-5", "com.game.t12", 1, PaymentTransactionState::Failed, 0),
            Transaction("tx-6", "com.game.t99", 1, PaymentTransactionState::Purchased),
        };
        // Index 1 is "tx-2", which is the one transaction with a stated reason for a rejected
        // receipt.
        store.transactions[1].receiptFailureReason = "bad_signature";
        ioskit::StoreKit::Shared().Configure(store);
    }

    void TearDown() override
    {
        // Lookups that are still open get their answer while the store is configured and the
        // manager alive. Resetting the store first would leave them to run into the next test.
        Settle();
        ioskit::StoreKit::Shared().Reset();
        PelkAnalyticsBackEndsTest::TearDown();
    }

    // A null id leaves the identifier unset, and a missing code leaves the transaction without an
    // error object. That differs from code 0, which is an error of the store's domain.
    static PaymentTransaction Transaction(const char* id, const char* product, int64_t quantity,
                                          PaymentTransactionState state, std::optional<long> code = std::nullopt)
    {
        PaymentTransaction transaction;
        if (id != nullptr)
            transaction.identifier = id;
        transaction.productIdentifier = product;
        transaction.quantity = quantity;
        transaction.state = state;
        if (code)
            transaction.error = ioskit::StoreError{ioskit::kStoreKitErrorDomain, *code};
        return transaction;
    }

    // Lets the product lookups answer and their events be processed: the clock stands meanwhile.
    static void Settle()
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        // One round lets the main loop deliver a lookup's answer and then the work queue handle
        // it. That work can ask the main loop for something more, so the round is repeated. The
        // steps of a millisecond hardly move the clock.
        for (int i = 0; i < 3; ++i)
        {
            loop.RunUntil(loop.Now() + 0.001);
            pelk::PelkUtils::waitForCoreDataThread();
        }
    }

    // A launch whose payment-queue observer has heard of the queue, before any attempt.
    PelkAnalyticsManager& Start(const Json& settings)
    {
        PelkAnalyticsManager& manager = Launch(settings);
        Settle();
        return manager;
    }

    // A key that was never written reads as 0, so a test can compare the sum before the first
    // purchase.
    static double Spent()
    {
        const std::optional<ioskit::Value> stored = Store().objectForKey("total_spent_in_usd");
        return stored ? stored->DoubleValue() : 0.0;
    }

    // Each event has an id of its own; the rest of one unit's event is the same as the next one's.
    static Json WithoutEventId(Json event)
    {
        // The event is taken by value. Removing the id here leaves the recorded one as it was.
        event.erase("device_event_id");
        return event;
    }

    // The id exists from startPurchase until a finish that was accepted and reported. Tests use
    // its absence as the sign that an attempt is closed.
    static std::optional<std::string> Attempt() { return Store().stringForKey("iap_id"); }

    // The attribution package's sales, in order.
    static std::vector<pelk::packages::PackageJson> Sales()
    {
        // The journal also holds the install and session entries of the launch, so the sales are
        // picked out by their token.
        std::vector<pelk::packages::PackageJson> sales;
        for (const pelk::packages::PackageJson& entry : pelk::packages::AttributionPackage::shared().journal())
            if (entry["token"] == "tok-sale")
                sales.push_back(entry);
        return sales;
    }

    // Counts purchases and not units: buying two of a product at once raises it by 1.
    static int64_t Purchases() { return Store().integerForKey("num_purchases"); }

    size_t CountOf(const char* collection) { return backend->Of(collection).size(); }
};

TEST_F(PelkAnalyticsPurchasesTest, AnAttemptStoresANewIdAndCarriesTheTierAndTheStoresPrice)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    manager.startPurchase("com.game.t5_gems", 2, Json{{"shop", "main"}});
    Settle();
    const std::optional<std::string> first = Attempt();
    ASSERT_TRUE(first);
    std::vector<Recorded> attempts = backend->Of("iap_attempts");
    // A quantity of 2 gives two events with the same content, apart from the id that each event
    // has of its own.
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(WithoutEventId(attempts[0].event), WithoutEventId(attempts[1].event));
    // This refers into the list, which is filled anew further down. It must not be used after that
    // assignment.
    const Json& event = attempts[0].event;
    // The dollar price follows from the tier in the product id: "t5" costs 4.99 and "t12" 11.99.
    // The 5.49 EUR below come from the store and are independent of it.
    EXPECT_DOUBLE_EQ(event["usd_cost"].get<double>(), 4.99);
    EXPECT_EQ(event["product_id"], "com.game.t5_gems");
    EXPECT_EQ(event["iap_id"], *first);
    EXPECT_TRUE(event["receipt_id"].is_null());
    EXPECT_DOUBLE_EQ(event["local_currency_cost"].get<double>(), 5.49);
    EXPECT_EQ(event["local_currency_type"], "EUR");
    EXPECT_EQ(event["shop"], "main");
    EXPECT_TRUE(Logged("starting purchase for sku: com.game.t5_gems qty:2"));
    EXPECT_FALSE(Logged("startPurchase: invoked before active transaction finished"));

    // A second start without a finish warns and replaces the id; its event carries the new one.
    manager.startPurchase("com.game.t12", 1, Json::object());
    Settle();
    const std::optional<std::string> second = Attempt();
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_TRUE(Logged("startPurchase: invoked before active transaction finished. iap_ids may mismatch."));
    attempts = backend->Of("iap_attempts");
    // The two units of the first attempt and one of the second. The earlier events keep the id
    // they were sent with.
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[2].event["iap_id"], *second);
    EXPECT_DOUBLE_EQ(attempts[2].event["usd_cost"].get<double>(), 11.99);
    EXPECT_EQ(attempts[2].event["local_currency_type"], "GBP");
}

TEST_F(PelkAnalyticsPurchasesTest, NoAttemptInDisableAllOrBeforeStart)
{
    // After this reset the manager has not been initialized, which is the "before start" half of
    // the test.
    PelkAnalyticsManager::resetForTesting();
    PelkAnalyticsManager& early = PelkAnalyticsManager::sharedManager();
    early.setEventsClientForTesting(backend);
    early.startPurchase("com.game.t12", 1, Json::object());
    Settle();
    EXPECT_FALSE(Attempt());
    PelkAnalyticsManager& disabled = Start(Settings("DISABLE_ALL"));
    disabled.startPurchase("com.game.t12", 1, Json::object());
    Settle();
    EXPECT_FALSE(Attempt());
    EXPECT_EQ(CountOf("iap_attempts"), 0u);
}

TEST_F(PelkAnalyticsPurchasesTest, FinishByTransaction)
{
    // The result named by the game has to fit the state of the transaction in the queue. If it
    // does not, a warning is logged and nothing is sent; if it does, one fail event follows.
    // RECEIPT_FAIL is accepted even for a bought or unknown transaction, since the receipt and not
    // the payment was rejected. No case here is a success, so "transactions" stays at 0.
    struct Case
    {
        const char* result;
        const char* transaction;
        size_t transactions;
        size_t fails;
        const char* warning;
        const char* reason;
    } cases[] = {
        {"SUCCESS", "tx-2", 0, 0,
         "finishPurchase: invoked with PELK_PURCHASE_SUCCESS for an unpurchased transaction. transactionId: tx-2 "
         "transactionState: 2", nullptr},
        {"FAIL", "tx-1", 0, 0,
         "finishPurchase: invoked with PELK_PURCHASE_FAIL for transaction that did not fail. transactionId: tx-1 "
         "transactionState: 1", nullptr},
        {"SUCCESS", "tx-3", 0, 0,
         "finishPurchase: transaction tx-3 still in purchasing state. Only invoke finishPurchase after the transaction "
         "is complete", nullptr},
        {"FAIL", "tx-4", 0, 0,
         "finishPurchase: transaction tx-4 is being restored. No IAP events tracked for restored transactions.",
         nullptr},
        {"SUCCESS", "tx-9", 0, 0,
         "finishPurchase: transaction tx-9 not found in queue. Be sure to invoke finishPurchase before finishing the "
         "transaction", nullptr},
        {"REFUND", "tx-1", 0, 0, "finishPurchase: unrecognized purchaseCode REFUND for transaction tx-1", nullptr},
        {"FAIL", "tx-2", 0, 1, nullptr, "SKErrorPaymentCancelled"},
        // An error code 0 while offline (the stand-in's network is never reachable here).
        {"FAIL", "tx-5", 0, 1, nullptr, "no_connection"},
        {"RECEIPT_FAIL", "tx-2", 0, 1, nullptr, "bad_signature"},
        {"RECEIPT_FAIL", "tx-1", 0, 1, nullptr, nullptr},
        {"RECEIPT_FAIL", "tx-9", 0, 1, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.result) + " " + c.transaction);
        Store().clearAll();
        backend->events.clear();
        PelkAnalyticsManager& manager = Start(BackEndSettings());
        manager.startPurchase("com.game.t12", 1, Json::object());
        Settle();
        const std::optional<std::string> attempt = Attempt();
        ASSERT_TRUE(attempt);
        // The start of the purchase logs too. Clearing here makes sure that the warning searched
        // below comes from the finish.
        ClearLog();
        manager.finishPurchase(c.result, c.transaction, Json{{"shop", "side"}});
        Settle();
        EXPECT_EQ(CountOf("iap_transactions"), c.transactions);
        ASSERT_EQ(CountOf("iap_fails"), c.fails);
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(Logged(c.warning));
            // A refused report leaves the attempt open, so the game can still finish it correctly
            // under the same id.
            EXPECT_EQ(Attempt(), attempt);
        }
        if (c.fails == 1)
        {
            const Json fail = backend->Of("iap_fails")[0].event;
            // "tx-2" gives two reasons: its error's name for FAIL, and the receipt's own reason
            // for RECEIPT_FAIL. Where no receipt reason is known, the field is present and null.
            EXPECT_EQ(fail["fail_reason"], c.reason != nullptr ? Json(c.reason) : Json(nullptr));
            EXPECT_EQ(fail["receipt_id"], c.transaction);
            EXPECT_EQ(fail["iap_id"], *attempt);
            EXPECT_EQ(fail["shop"], "side");
            EXPECT_FALSE(Attempt());
        }
    }
}

TEST_F(PelkAnalyticsPurchasesTest, ASuccessfulTransactionGrowsTheTotalsAndAddsAnEventPerUnit)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    // Starting from values other than 0 shows that the totals are added to and not overwritten.
    Store().setObject(ioskit::Value::Double(1.5), "total_spent_in_usd");
    Store().setInteger(3, "num_purchases");
    manager.startPurchase("com.game.t5_gems", 2, Json::object());
    Settle();
    const std::optional<std::string> attempt = Attempt();
    ASSERT_TRUE(attempt);
    manager.finishPurchase("SUCCESS", "tx-1", Json{{"shop", "main"}});
    Settle();
    // 1.5 + 2 * 4.99 = 11.48. The spending counts units, while the number of purchases below goes
    // from 3 to 4.
    EXPECT_DOUBLE_EQ(Spent(), 1.5 + 2 * 4.99);
    EXPECT_EQ(Purchases(), 4);
    EXPECT_FALSE(Attempt());
    const std::vector<Recorded> transactions = backend->Of("iap_transactions");
    // "tx-1" has a quantity of 2 in the queue, and this gives two events.
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(WithoutEventId(transactions[0].event), WithoutEventId(transactions[1].event));
    EXPECT_EQ(transactions[0].event["receipt_id"], "tx-1");
    EXPECT_EQ(transactions[0].event["iap_id"], *attempt);
    EXPECT_EQ(transactions[0].event["product_id"], "com.game.t5_gems");
    EXPECT_EQ(transactions[0].event["shop"], "main");
    // The events that follow carry the new totals as automatic properties.
    manager.addEvent(Json::object(), "fight_end");
    Settle();
    const Json after = backend->Of("fight_end").at(0).event;
    // The automatic properties are read from the store at each event, so the event after the
    // purchase shows the new sum without another launch.
    EXPECT_DOUBLE_EQ(after["total_spent_in_usd"].get<double>(), 1.5 + 2 * 4.99);
    EXPECT_EQ(after["num_purchases"], 4);
    EXPECT_TRUE(Logged("IAP FLOW Step: completed: iap_transactions"));
}

TEST_F(PelkAnalyticsPurchasesTest, AFailWithoutIdReportsWhatTheObserverRecordedOrTheQueuesLastFailure)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    // Before an attempt the observer records nothing.
    manager.paymentQueueUpdatedTransactions({Transaction("tx-8", "com.game.t12", 1, PaymentTransactionState::Failed, 3)});
    // Failures are recorded during an attempt and ignored otherwise. This one belongs to no
    // purchase and would later be reported as the reason for a wrong one.
    EXPECT_FALSE(Store().stringForKey("fail_reason"));
    manager.startPurchase("com.game.t12", 1, Json::object());
    // Both transactions arrive in one update. The bought one is passed over, and the failed one
    // leaves its reason and id in the store.
    manager.paymentQueueUpdatedTransactions(
        {Transaction("tx-1", "com.game.t5_gems", 2, PaymentTransactionState::Purchased),
         Transaction("tx-7", "com.game.t12", 1, PaymentTransactionState::Failed, 2)});
    EXPECT_EQ(Store().stringForKey("fail_reason"), "SKErrorPaymentCancelled");
    EXPECT_EQ(Store().stringForKey("receipt_id"), "tx-7");
    // An empty id means that the game does not know the transaction, so the recorded failure is
    // used.
    manager.finishPurchase("FAIL", "", Json::object());
    Settle();
    std::vector<Recorded> fails = backend->Of("iap_fails");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].event["fail_reason"], "SKErrorPaymentCancelled");
    EXPECT_EQ(fails[0].event["receipt_id"], "tx-7");
    // The record is removed with the report. Left in place, it would be sent again for the next
    // failure without an id.
    EXPECT_FALSE(Store().stringForKey("fail_reason"));
    EXPECT_FALSE(Store().stringForKey("receipt_id"));

    // With nothing recorded, the queue's last failed transaction: tx-5, offline with code 0.
    manager.startPurchase("com.game.t12", 1, Json::object());
    // The observer has recorded nothing for this attempt, so the queue itself is searched. It
    // holds two failures, "tx-2" and "tx-5", and the later one is taken.
    manager.finishPurchase("FAIL", "", Json::object());
    Settle();
    fails = backend->Of("iap_fails");
    ASSERT_EQ(fails.size(), 2u);
    EXPECT_EQ(fails[1].event["fail_reason"], "no_connection");
    EXPECT_EQ(fails[1].event["receipt_id"], "tx-5");
    EXPECT_TRUE(Logged("finishPurchase: iap cheked payment queue for failed id: tx-5 reason: no_connection"));

    // A failed queue transaction without an identifier leaves no id: a warning instead of a report.
    ioskit::StoreConfiguration anonymous;
    anonymous.transactions = {Transaction(nullptr, "com.game.t12", 1, PaymentTransactionState::Failed, 1)};
    ioskit::StoreKit::Shared().Configure(anonymous);
    manager.finishPurchase("FAIL", "", Json::object());
    Settle();
    // The count has not moved: without an id there is nothing to report the failure under.
    EXPECT_EQ(CountOf("iap_fails"), 2u);
    EXPECT_TRUE(Logged("finishPurchase: no failed transaction found. Be sure to not finishTransaction before calling "
                       "finishPurchase"));
}

TEST_F(PelkAnalyticsPurchasesTest, FinishByProduct)
{
    // With a product id there is no transaction to check against, so any of the three known
    // results is accepted as the game states it. An unknown one is refused and leaves the attempt
    // open.
    struct Case
    {
        const char* result;
        size_t transactions;
        size_t fails;
        const char* warning;
    } cases[] = {
        {"SUCCESS", 1, 0, nullptr},
        {"FAIL", 0, 1, nullptr},
        {"RECEIPT_FAIL", 0, 1, nullptr},
        {"BOGUS", 0, 0,
         "finishPurchase: unrecognized purchaseCode BOGUS for product com.game.t12: finishPurchaseResult should be "
         "one of SUCCESS, FAIL, or RECEIPT_FAIL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        Store().clearAll();
        backend->events.clear();
        PelkAnalyticsManager& manager = Start(BackEndSettings());
        // The quantity of 3 belongs to the attempt alone. Finishing by product counts one unit,
        // which is why one event and 11.99 are expected below.
        manager.startPurchase("com.game.t12", 3, Json::object());
        Settle();
        const std::optional<std::string> attempt = Attempt();
        ClearLog();
        manager.finishPurchaseWithProductId(c.result, "com.game.t12", std::string("UkVDRUlQVA=="), Json::object());
        Settle();
        ASSERT_EQ(CountOf("iap_transactions"), c.transactions);
        ASSERT_EQ(CountOf("iap_fails"), c.fails);
        if (c.transactions == 1)
        {
            const Json event = backend->Of("iap_transactions")[0].event;
            // No transaction is known, so the receipt id is null. The attempt's id still links
            // this event to its start.
            EXPECT_TRUE(event["receipt_id"].is_null());
            EXPECT_EQ(event["iap_id"], *attempt);
            EXPECT_DOUBLE_EQ(event["usd_cost"].get<double>(), 11.99);
            EXPECT_DOUBLE_EQ(Spent(), 11.99);
        }
        if (c.fails == 1)
        {
            const Json event = backend->Of("iap_fails")[0].event;
            EXPECT_TRUE(event["fail_reason"].is_null());
            EXPECT_TRUE(event["receipt_id"].is_null());
        }
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(Logged(c.warning));
            EXPECT_EQ(Attempt(), attempt);
        }
    }
}

TEST_F(PelkAnalyticsPurchasesTest, TheOlderReportNeedsGameFieldsAndCloudCountsWithoutSpending)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    pelk::PelkAnalytics& facade = pelk::PelkAnalytics::shared();
    facade.trackPurchase("com.game.t12");
    // The older calls without game fields warn and stop before they count or send anything,
    // whatever the quantity is.
    facade.trackPurchase("com.game.t12", 2);
    Settle();
    EXPECT_EQ(CountOf("iap_transactions"), 0u);
    EXPECT_EQ(Purchases(), 0);
    EXPECT_TRUE(Logged("Tracking purchase: com.game.t12 [quantity: 2]"));
    EXPECT_TRUE(Logged("trackPurchase has been deprecated. Please use finishPurchase in instead."));
    EXPECT_TRUE(Logged("trackPurchase: no game fields were given"));
    facade.trackPurchaseJson("com.game.t12", 2, std::string(R"({"shop": "old"})"));
    Settle();
    EXPECT_EQ(CountOf("iap_transactions"), 2u);
    // The call with fields counts as one purchase with two units: two events, and 2 * 11.99 =
    // 23.98 spent.
    EXPECT_EQ(Purchases(), 1);
    EXPECT_DOUBLE_EQ(Spent(), 2 * 11.99);
    (void)manager;

    Store().clearAll();
    backend->events.clear();
    PelkAnalyticsManager& cloud = Start(Settings("CLOUD"));
    cloud.trackPurchase("com.game.t12", 1, Json{{"shop", "old"}});
    Settle();
    EXPECT_EQ(Purchases(), 1);
    // CLOUD mode sends the event and raises the number of purchases but does not keep the sum, in
    // line with the property missing from that mode's events.
    EXPECT_DOUBLE_EQ(Spent(), 0.0);
    EXPECT_EQ(CountOf("iap_transactions"), 1u);
}

TEST_F(PelkAnalyticsPurchasesTest, TransactionsReachTheMarketingAndAttributionPackages)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    manager.startPurchase("com.game.t5_gems", 2, Json::object());
    manager.finishPurchase("SUCCESS", "tx-1", Json{{"gems", 40}, {"type", "bundle"}});
    // Without a queue transaction: a raw purchase with the store's price.
    manager.finishPurchaseWithProductId("SUCCESS", "com.game.t12", std::string("UkVDRUlQVA=="), Json::object());
    // A product the store does not sell: null local fields, nothing for the marketing package.
    manager.finishPurchase("SUCCESS", "tx-6", Json::object());
    Settle();
    Client(manager)->waitUntilIdle();
    // The client's queue also holds events and user updates. Purchases are the entries with a
    // "purchase" field.
    std::vector<Json> purchases;
    for (const Json& entry : Client(manager)->queue())
        if (entry.contains("purchase"))
            purchases.push_back(entry);
    // Three purchases were finished, but the store does not sell "com.game.t99". Without a local
    // price there is nothing to give the marketing package.
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0]["purchase"], "com.game.t5_gems");
    // A purchase found in the payment queue goes as validated, one reported by product id as not
    // validated.
    EXPECT_EQ(purchases[0]["validated"], true);
    EXPECT_EQ(purchases[0]["transaction"], "tx-1");
    EXPECT_EQ(purchases[0]["quantity"], 2);
    EXPECT_EQ(purchases[0]["local_currency"], "EUR");
    // The expected rewards come from the same function that the wrapper offers, with the fields
    // passed to finishPurchase. This checks that they are handed on, not how they are worked out.
    EXPECT_EQ(purchases[0]["rewards"],
              pelk::PelkMessagingWrapper::rewardsFromProductId("com.game.t5_gems", Json{{"gems", 40}, {"type", "bundle"}})
                  .toJson());
    EXPECT_EQ(purchases[1]["purchase"], "com.game.t12");
    EXPECT_EQ(purchases[1]["validated"], false);
    EXPECT_DOUBLE_EQ(purchases[1]["local_cost"].get<double>(), 12.99);
    EXPECT_EQ(purchases[1]["local_currency"], "GBP");

    const std::vector<Recorded> transactions = backend->Of("iap_transactions");
    // Two units, one and one. The event store gets the unknown product too, with null local fields
    // and a price of 0.
    ASSERT_EQ(transactions.size(), 4u);
    EXPECT_TRUE(transactions[3].event["local_currency_cost"].is_null());
    EXPECT_TRUE(transactions[3].event["local_currency_type"].is_null());
    EXPECT_DOUBLE_EQ(transactions[3].event["usd_cost"].get<double>(), 0.0);
    EXPECT_TRUE(Logged("addIAPEvent: product not found: com.game.t99"));

    const std::vector<pelk::packages::PackageJson> sales = Sales();
    // The attribution package gets one sale per unit, so the two units of "tx-1" appear as two
    // sales of 4.99 and not as one of 9.98.
    ASSERT_EQ(sales.size(), 4u);
    const double revenues[] = {4.99, 4.99, 11.99, 0.0};
    const Json ids[] = {"tx-1", "tx-1", nullptr, "tx-6"};
    for (size_t i = 0; i < sales.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(sales[i]["revenue"].get<double>(), revenues[i]) << i;
        EXPECT_EQ(sales[i]["currency"], "USD") << i;
        // The sale without a transaction lacks the field altogether. It is read as null here so
        // that one comparison serves both cases.
        EXPECT_EQ(sales[i].contains("transaction_id") ? Json(sales[i]["transaction_id"]) : Json(nullptr), ids[i]) << i;
    }
}

TEST_F(PelkAnalyticsPurchasesTest, TheStoreReceiptIsSentWithTransactionsUpToItsLimit)
{
    const std::string receiptPath = root + "/receipt.bin";
    {
        std::ofstream(receiptPath, std::ios::binary) << "RCPT";
    }
    // This replaces the store from SetUp completely, so products and transactions have to be
    // listed again beside the receipt's path.
    ioskit::StoreConfiguration store;
    store.products = {{"com.game.t12", 12.99, "GBP"}};
    store.transactions = {Transaction("tx-r", "com.game.t12", 1, PaymentTransactionState::Purchased)};
    store.receiptPath = receiptPath;
    ioskit::StoreKit::Shared().Configure(store);
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    manager.finishPurchase("SUCCESS", "tx-r", Json::object());
    Settle();
    // 64 MB: the read stops at the limit and no receipt is sent.
    {
        std::ofstream file(receiptPath, std::ios::binary);
        // A block of 1 MiB written 64 times, against a limit of 1048576 bytes. The inner scope
        // closes the file, so the whole content is on disk before the purchase reads it.
        const std::string block(1 << 20, 'r');
        for (int i = 0; i < 64; ++i)
            file << block;
    }
    ClearLog();
    // The same transaction is reported a second time, which is accepted and adds another event.
    // The two sales differ in the receipt alone.
    manager.finishPurchase("SUCCESS", "tx-r", Json::object());
    Settle();
    EXPECT_TRUE(Logged("addIAPEvent: the store receipt is larger than 1048576 bytes and is not sent"));
    const std::vector<pelk::packages::PackageJson> sales = Sales();
    ASSERT_EQ(sales.size(), 2u);
    // The receipt goes as hexadecimal text: the bytes of "RCPT" are 52, 43, 50 and 54.
    EXPECT_EQ(sales[0]["receipt"], "52435054");
    EXPECT_EQ(sales[0]["transaction_id"], "tx-r");
    // A receipt above the limit is left out, not cut short. The sale itself is still sent.
    EXPECT_FALSE(sales[1].contains("receipt"));
    EXPECT_EQ(sales[1]["transaction_id"], "tx-r");
    EXPECT_EQ(CountOf("iap_transactions"), 2u);
    std::filesystem::remove(receiptPath);
}

TEST_F(PelkAnalyticsPurchasesTest, HostileProductIdsQuantitiesAndFields)
{
    Start(BackEndSettings());
    pelk::PelkAnalytics& facade = pelk::PelkAnalytics::shared();
    const std::string huge(1u << 20, 'x');
    // None of these ids has a usable tier: a very long name, an empty one, a "t" without a number
    // and a number too large for a signed 64-bit integer. Each is still reported, with a price of
    // 0, and the unreadable game fields are ignored.
    for (const std::string& product : {huge, std::string(), std::string("t"), std::string("t9999999999999999999")})
        facade.startPurchaseJson(product, 1, std::string("garbage{"));
    Settle();
    const std::vector<Recorded> attempts = backend->Of("iap_attempts");
    ASSERT_EQ(attempts.size(), 4u);
    for (const Recorded& attempt : attempts)
    {
        EXPECT_DOUBLE_EQ(attempt.event["usd_cost"].get<double>(), 0.0);
        EXPECT_TRUE(attempt.event["local_currency_cost"].is_null());
    }
    // The name reaches the event in full length; it is not shortened on the way.
    EXPECT_EQ(attempts[0].event["product_id"].get<std::string>().size(), huge.size());

    // Quantities: none below 1 (nor any spending), the limit above it with a warning.
    backend->events.clear();
    // The attempts above spent nothing, but the later comparison is made against the stored value
    // and not against an assumed 0.
    const double before = Spent();
    facade.trackPurchaseJson("com.game.t12", 0, std::string(R"({"a": 1})"));
    facade.trackPurchaseJson("com.game.t12", -1, std::string("[1, 2]"));
    facade.trackPurchase("com.game.t12", -1, Json{{"a", 1}});
    EXPECT_DOUBLE_EQ(Spent(), before);
    facade.trackPurchase("com.game.t12", INT32_MAX, Json{{"a", 1}});
    Settle();
    // The cap limits the number of events, not the money: the sum below is still 2147483647 *
    // 11.99. Without it, one call could queue more than two thousand million events.
    EXPECT_EQ(CountOf("iap_transactions"), static_cast<size_t>(PelkAnalyticsManager::kMaxEventsPerPurchase));
    EXPECT_DOUBLE_EQ(Spent(), before + static_cast<double>(INT32_MAX) * 11.99);
    EXPECT_TRUE(Logged("addIAPEvent: quantity 2147483647 of com.game.t12 is above 100: 100 events are added"));
}
}

namespace
{
// Online: the reachability host listens on loopback, so a failure of code 0 is the store's own unknown error rather
// than a lost connection. The monitor is made once a process, with the host of its first use: this suite runs in a
// process of its own.
class PelkAnalyticsPurchasesOnlineTest : public PelkAnalyticsPurchasesTest
{
protected:
    // Called from the base class's SetUp before the manager's reset. The address must be in the
    // defaults by then, since the reachability monitor is made once and keeps the host it finds.
    // The port is filled in by the listening call.
    void BeforeWorkQueue() override
    {
        int port = 0;
        listener = pelk_test::ListenOnLoopback(0, port);
        ioskit::UserDefaults::Standard().SetString("sdk.reachability_host", "http://127.0.0.1:" + std::to_string(port));
    }

    void SetUp() override
    {
        PelkAnalyticsPurchasesTest::SetUp();
        // Checked here and not in BeforeWorkQueue, because a fatal assertion there would leave
        // just that function and let the set-up run on.
        ASSERT_GE(listener, 0);
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        // The connection is noticed while the main loop runs. The wait ends as soon as the state
        // changes and lasts 1 s at most; the assertion then stops a test that would otherwise see
        // the offline reasons.
        loop.RunUntil(loop.Now() + 1.0, [] { return pelk::PelkUtils::connected(); });
        ASSERT_TRUE(pelk::PelkUtils::connected());
    }

    void TearDown() override
    {
        // The manager and the store are taken down while the host still listens, so the state does
        // not change to offline in the middle of the clean-up.
        PelkAnalyticsPurchasesTest::TearDown();
        if (listener >= 0)
            close(listener);
    }

    // -1 means that no socket is open, so TearDown closes nothing when listening failed.
    int listener = -1;
};

TEST_F(PelkAnalyticsPurchasesOnlineTest, AFailureGivesTheStoresErrorNameWhileTheNetworkIsReachable)
{
    PelkAnalyticsManager& manager = Start(BackEndSettings());
    // No products are listed: the reason for a failure comes from the transaction, not from the
    // price lookup.
    ioskit::StoreConfiguration store;
    store.transactions = {
        Transaction("tx-0", "com.game.t12", 1, PaymentTransactionState::Failed, 0),
        Transaction("tx-2", "com.game.t12", 1, PaymentTransactionState::Failed, 2),
        Transaction("tx-n", "com.game.t12", 1, PaymentTransactionState::Failed),
        Transaction("tx-d", "com.game.t12", 1, PaymentTransactionState::Failed, 5),
    };
    // Index 3 is "tx-d". Its code 5 must not be looked up among the store's names, because a code
    // has a meaning only within its own domain.
    store.transactions[3].error->domain = "NSURLErrorDomain";
    ioskit::StoreKit::Shared().Configure(store);
    const struct
    {
        const char* transaction;
        const char* reason;
    } cases[] = {
        // Code 0 of the store's domain: its unknown error, not "no_connection" as offline.
        {"tx-0", "SKErrorUnknown"},
        {"tx-2", "SKErrorPaymentCancelled"},
        // No error at all, and an error of another domain, have no store name.
        {"tx-n", "Unknown"},
        {"tx-d", "Unknown"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.transaction);
        backend->events.clear();
        manager.startPurchase("com.game.t12", 1, Json::object());
        // Both calls come before the wait. The attempt's id is in the store as soon as
        // startPurchase returns, so the finish finds it.
        manager.finishPurchase("FAIL", c.transaction, Json::object());
        Settle();
        const std::vector<Recorded> fails = backend->Of("iap_fails");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0].event["fail_reason"], c.reason);
        EXPECT_EQ(fails[0].event["receipt_id"], c.transaction);
    }

    // The observer's record of a failure during an attempt takes the same name: code 0 online is the unknown error.
    manager.startPurchase("com.game.t12", 1, Json::object());
    // The observer is called directly with a transaction that is not in the configured queue,
    // which shows that it names the error from what it is handed.
    manager.paymentQueueUpdatedTransactions(
        {Transaction("tx-7", "com.game.t12", 1, PaymentTransactionState::Failed, 0)});
    EXPECT_EQ(Store().stringForKey("fail_reason"), "SKErrorUnknown");
    EXPECT_EQ(Store().stringForKey("receipt_id"), "tx-7");
}
}
