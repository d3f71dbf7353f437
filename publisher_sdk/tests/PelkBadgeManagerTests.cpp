// Tests of the badges: definitions written from the server's list, task and badge completion by the statistics'
// rules, trackers and earned badges, and the progress of a submission's answer.
#include "publisher_sdk/PelkBadgeManager.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "publisher_sdk/PelkObjectStore.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUser.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using pelk::PelkBadgeManager;
using pelk::PelkObjectRef;
using pelk::PelkStatisticsManager;
using pelk::PelkUtils::Json;

class PelkBadgeManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::PelkUtils::resetObjectStoreForTesting();
        PelkStatisticsManager::resetForTesting();
        pelk::setDebug(true);
        OnWorkQueue([] {
            std::optional<pelk::PelkUser> user = pelk::PelkUser::create();
            user->setId(77);
            user->setUsername("ada");
            pelk::PelkUtils::saveManagedObjects();
            Json definitions = Json::array();
            definitions.push_back({{"id", 12}, {"name", "score"}, {"stat_type", "Max"}});
            definitions.push_back({{"id", 13}, {"name", "coins"}, {"stat_type", "Add"}});
            definitions.push_back({{"id", 14}, {"name", "fewest"}, {"stat_type", "min"}});
            definitions.push_back({{"id", 15}, {"name", "rank"}, {"stat_type", "Replace"}});
            Manager().update(definitions);
        });
        ClearLog();
    }
    void TearDown() override
    {
        PelkStatisticsManager::resetForTesting();
        pelk::PelkUtils::resetObjectStoreForTesting();
        SdkTestFixture::TearDown();
    }

    static PelkStatisticsManager& Manager() { return PelkStatisticsManager::sharedManager(); }
    static void OnWorkQueue(const std::function<void()>& task)
    {
        pelk::PelkUtils::runOnCoreDataThread(task);
        pelk::PelkUtils::waitForCoreDataThread();
    }
    static void Define(const char* badges)
    {
        OnWorkQueue([&] { PelkBadgeManager::update(Json::parse(badges), Manager()); });
    }
    static bool Progress(const char* progress, int64_t user = 77)
    {
        bool touched = false;
        OnWorkQueue([&] {
            touched = PelkBadgeManager::updateProgress(Json::parse(progress), user, Manager());
            pelk::PelkUtils::saveManagedObjects();
        });
        return touched;
    }
    static size_t Count(const char* entity)
    {
        size_t count = 0;
        OnWorkQueue([&] { count = pelk::PelkUtils::fetchObjects(entity, std::nullopt).value_or(std::vector<PelkObjectRef>()).size(); });
        return count;
    }
    static bool BadgeCompleted(int64_t badgeId, int64_t user = 77)
    {
        bool completed = false;
        OnWorkQueue([&] {
            completed = pelk::PelkBadge::isCompleted(pelk::PelkUtils::fetchObject(pelk::kBadgeEntity, badgeId), user);
        });
        return completed;
    }
    static std::string TaskIds(int64_t badgeId)
    {
        std::string ids;
        OnWorkQueue([&] {
            for (const PelkObjectRef& task : PelkBadgeManager::tasksOfBadge(badgeId))
                ids += std::to_string(task->integerValue(pelk::kIdAttribute).value_or(-1)) + "@" +
                       std::to_string(task->integerValue(pelk::kRecordStatisticIdAttribute).value_or(-1)) + " ";
        });
        return ids;
    }
    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
};

// Badge 7 "Champion": task 70 on score (Max, quota 10), task 71 on coins (Add, quota 5).
constexpr char kChampion[] = R"([{"id": 7, "name": "Champion", "description": "Win big", "level": "gold",
    "image_url": "https://img.invalid/7.png", "users_count": 3, "accomplishment_tasks": [
    {"id": 70, "statistic_id": 12, "name": "High score", "quota": 10},
    {"id": 71, "statistic_id": 13, "name": "Rich", "quota": 5}]}])";

TEST_F(PelkBadgeManagerTest, DefinitionsWriteBadgesAndBindTasksOnlyToKnownStatistics)
{
    Define(R"([5, {"name": "no id"}, {"id": 8, "name": "Later", "accomplishment_tasks": [
        "not a task", {"id": 80, "statistic_id": 99, "quota": 1}, {"id": 81, "quota": 1},
        {"id": 82, "statistic_id": 14, "name": "Quick", "quota": 30}]}])");
    EXPECT_EQ(CountLines("PelkBadgeManager: expected entry not a dictionary: 5"), 1u);
    EXPECT_EQ(CountLines("PelkBadgeManager: unable to find badge id: "), 1u);
    EXPECT_EQ(CountLines("PelkBadgeManager: dictionary expected for task entry: \"not a task\""), 1u);
    EXPECT_EQ(CountLines("Added/Updated badge: Later"), 1u);
    EXPECT_EQ(Count(pelk::kBadgeEntity), 1u);
    // Task 80's statistic is not known yet, 81 names none.
    EXPECT_EQ(TaskIds(8), "82@14 ");
    OnWorkQueue([] {
        Manager().update(Json::parse(R"([{"id": 99, "name": "laps", "stat_type": "Add"}])"));
    });
    Define(R"([{"id": 8, "name": "Later", "accomplishment_tasks": [
        {"id": 80, "statistic_id": 99, "quota": 1}, {"id": 82, "statistic_id": 14, "name": "Quick", "quota": 30}]}])");
    EXPECT_EQ(TaskIds(8), "82@14 80@99 ");

    Define(kChampion);
    OnWorkQueue([] {
        const PelkObjectRef badge = pelk::PelkUtils::fetchObject(pelk::kBadgeEntity, 7);
        EXPECT_EQ(badge->textValue(pelk::kStatisticDescAttribute), "Win big");
        EXPECT_EQ(badge->textValue(pelk::kBadgeLevelAttribute), "gold");
        EXPECT_EQ(badge->integerValue(pelk::kBadgeUsersCountAttribute), 3);
        const PelkObjectRef task = pelk::PelkUtils::fetchObject(pelk::kAccomplishmentTaskEntity, 71);
        EXPECT_EQ(task->integerValue(pelk::kTaskQuotaAttribute), 5);
        EXPECT_EQ(task->integerValue(pelk::kBadgeIdAttribute), 7);
        EXPECT_EQ(task->textValue(pelk::kTaskOperatorAttribute), "AND");
        EXPECT_EQ(PelkBadgeManager::tasksOfStatistic(13).size(), 1u);
    });
    EXPECT_EQ(TaskIds(7), "70@12 71@13 ");
    // A list without badge 8 leaves it; badge 7 without task 71 loses it; an empty task list removes every task.
    Define(R"([{"id": 7, "name": "Champion", "accomplishment_tasks": [
        {"id": 70, "statistic_id": 12, "name": "High score", "quota": 10}]}])");
    EXPECT_EQ(TaskIds(7), "70@12 ");
    EXPECT_EQ(CountLines("Removing old task: Rich"), 1u);
    EXPECT_EQ(TaskIds(8), "82@14 80@99 ");
    Define(R"([{"id": 8, "name": "Later"}])");
    EXPECT_EQ(TaskIds(8), "");
    EXPECT_EQ(Count(pelk::kBadgeEntity), 2u);
}

TEST_F(PelkBadgeManagerTest, ABadgeCompletesOnceWhenEveryTrackedTaskReachesItsQuota)
{
    Define(kChampion);
    // Below the quota: nothing completes, but the task was touched.
    EXPECT_TRUE(Progress(R"({"12": 9})"));
    EXPECT_EQ(CountLines("Task High score value updated: 9, completed: 0, wasCompleted: 0"), 1u);
    EXPECT_EQ(Count(pelk::kUserBadgeEntity), 0u);
    // Task 71 has no tracker, so it does not hold the badge back.
    EXPECT_TRUE(Progress(R"({"12": 10})"));
    EXPECT_EQ(CountLines("Task High score value updated: 10, completed: 1, wasCompleted: 0"), 1u);
    EXPECT_EQ(CountLines("Badge Champion completed!"), 1u);
    EXPECT_EQ(Count(pelk::kUserBadgeEntity), 1u);
    EXPECT_EQ(Count(pelk::kProgressTrackerEntity), 1u);
    // Earned for good: later progress, even below the quota, neither completes it again nor takes it away.
    EXPECT_TRUE(Progress(R"({"12": 3, "13": 1})"));
    EXPECT_TRUE(Progress(R"({"12": 40, "13": 8})"));
    EXPECT_EQ(CountLines("Badge Champion completed!"), 1u);
    EXPECT_EQ(Count(pelk::kUserBadgeEntity), 1u);
    EXPECT_TRUE(BadgeCompleted(7));
    // A user that is not stored gets no tracker.
    ClearLog();
    EXPECT_TRUE(Progress(R"({"12": 50})", 5));
    EXPECT_EQ(CountLines("Couldn't find user 5"), 1u);
    EXPECT_EQ(Count(pelk::kProgressTrackerEntity), 2u);
    EXPECT_FALSE(BadgeCompleted(7, 5));
}

TEST_F(PelkBadgeManagerTest, TaskCompletionFollowsTheStatisticsRule)
{
    struct Case
    {
        int64_t statistic;
        const char* quota;  // JSON text, "null" for none
        int64_t value;
        bool completed;
    };
    const Case cases[] = {
        {14, "12", 10, true},   // "min": at most the quota
        {14, "12", 13, false},
        {14, "12", 12, true},
        {12, "10", 11, true},   // "Max": at least the quota
        {12, "10", 9, false},
        {13, "5", 5, true},     // "Add" as "Max"
        {15, "4", 4, true},     // "Replace": exactly the quota
        {15, "4", 5, false},
        {15, "4", 3, false},
        {12, "null", -3, true}, // no quota: complete with any value
    };
    int64_t badgeId = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.statistic) + " quota " + c.quota + " value " + std::to_string(c.value));
        ++badgeId;
        const std::string id = std::to_string(badgeId);
        const std::string badges = "[{\"id\": " + id + ", \"name\": \"B" + id + "\", \"accomplishment_tasks\": [" +
                                   "{\"id\": " + id + "0, \"statistic_id\": " + std::to_string(c.statistic) +
                                   ", \"quota\": " + c.quota + "}]}]";
        // One badge on the statistic at a time, so progress touches only it.
        Define(badges.c_str());
        const std::string progress = "{\"" + std::to_string(c.statistic) + "\": " + std::to_string(c.value) + "}";
        ClearLog();
        Progress(progress.c_str());
        EXPECT_EQ(CountLines("Badge B" + id + " completed!"), c.completed ? 1u : 0u);
        EXPECT_EQ(BadgeCompleted(badgeId), c.completed);
        OnWorkQueue([&] {
            for (const PelkObjectRef& task : PelkBadgeManager::tasksOfBadge(badgeId))
                pelk::PelkUtils::deleteObject(task);
        });
    }
}

TEST_F(PelkBadgeManagerTest, ADeletedTasksTrackerNoLongerCountsForItsBadge)
{
    Define(R"([{"id": 9, "name": "Pair", "accomplishment_tasks": [
        {"id": 90, "statistic_id": 12, "name": "A", "quota": 10},
        {"id": 91, "statistic_id": 14, "name": "B", "quota": 5}]}])");
    Progress(R"({"14": 8})");  // B not reached: the badge waits
    EXPECT_FALSE(BadgeCompleted(9));
    Define(R"([{"id": 9, "name": "Pair", "accomplishment_tasks": [
        {"id": 90, "statistic_id": 12, "name": "A", "quota": 10}]}])");
    EXPECT_EQ(Count(pelk::kProgressTrackerEntity), 1u);  // the tracker stays
    EXPECT_TRUE(BadgeCompleted(9));
    // Progress on a statistic without tasks touches none.
    EXPECT_FALSE(Progress(R"({"14": 1})"));
    // The badge was never earned: A's tracker, made by its first progress and still without a value, holds it back
    // until the value is set, so it completes now, once.
    EXPECT_TRUE(Progress(R"({"12": 10})"));
    EXPECT_TRUE(Progress(R"({"12": 11})"));
    EXPECT_EQ(CountLines("Badge Pair completed!"), 1u);
    EXPECT_EQ(Count(pelk::kUserBadgeEntity), 1u);
}

TEST_F(PelkBadgeManagerTest, TheAnswersProgressMemberFeedsTheBadgesAndPostsTheSyncEvent)
{
    OnWorkQueue([] { Manager().updateStatistics(std::nullopt, Json::parse(kChampion)); });
    EXPECT_EQ(TaskIds(7), "70@12 71@13 ");
    int posted = 0;
    const ioskit::ObserverHandle handle = pelk::PelkUtils::listenForNotification(
        pelk::kStatsSyncEvent, [&](const ioskit::Notification&) { ++posted; });
    struct Case
    {
        const char* answer;
        int posted;
        size_t trackers;
    };
    const Case cases[] = {
        // A path into "stats" is no progress.
        {R"({"stats": {"12": 4, "stats.prgs": {"12": 4}, "prgs": {"12": 4}}})", 0, 0},
        {R"({"stats": {}, "stats.prgs": {"14": 4, "x12": 5, "12x": 5, "": 1, "99": 3}})", 0, 0},
        {R"({"stats": {}, "stats.prgs": [1, 2]})", 0, 0},
        {R"({"stats": {}, "stats.prgs": {"12": "ten", "13": null}})", 1, 2},
        {R"({"stats": {}, "stats.prgs": {"12": 1180591620717411303424, "13": 2.5}})", 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        posted = 0;
        ClearLog();
        OnWorkQueue([&] { Manager().processServerResponse(Json::parse(c.answer), 77); });
        ioskit::RunLoop::Main().RunTurns(1);  // the notification comes from the main queue, later
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(Count(pelk::kProgressTrackerEntity), c.trackers);
    }
    // 2^70 is held at the largest value: score's task complete; coins' 2.5 cut to 2 is below 5, so no badge.
    EXPECT_EQ(CountLines("Task High score value updated: 9223372036854775807, completed: 1"), 1u);
    EXPECT_EQ(CountLines("Task Rich value updated: 2, completed: 0"), 1u);
    EXPECT_FALSE(BadgeCompleted(7));
    ioskit::NotificationCenter::Default().RemoveObserver(handle);
}

TEST_F(PelkBadgeManagerTest, LongBadgeListsAreWrittenWhole)
{
    Json badges = Json::array();
    for (int i = 0; i < 10000; ++i)
        badges.push_back(i % 2 == 0 ? Json{{"id", 1000 + i}, {"name", "b"}} : Json(i));
    OnWorkQueue([&] { PelkBadgeManager::update(badges, Manager()); });
    EXPECT_EQ(Count(pelk::kBadgeEntity), 5000u);
    EXPECT_EQ(CountLines("PelkBadgeManager: expected entry not a dictionary: "), 5000u);
}
}
