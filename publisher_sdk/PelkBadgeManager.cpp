// PelkBadgeManager: badge definitions, task and badge completion, trackers and earned badges.
#include "publisher_sdk/PelkBadgeManager.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkStatistic.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkUser.h"

#include "kits/ios/HostDate.h"

#include <charconv>
#include <cmath>

namespace pelk
{
namespace
{
using PelkUtils::Json;

PelkAttributeValue OptionalInteger(std::optional<int64_t> value)
{
    return value ? PelkAttributeValue(*value) : PelkAttributeValue();
}

PelkAttributeValue OptionalText(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? PelkAttributeValue(found->get<std::string>())
                                                      : PelkAttributeValue();
}

std::vector<PelkObjectRef> Fetch(const char* entity, const PelkPredicate& predicate)
{
    std::optional<std::vector<PelkObjectRef>> found = PelkUtils::fetchObjects(entity, predicate);
    return found ? std::move(*found) : std::vector<PelkObjectRef>();
}

PelkObjectRef LastOf(const char* entity, const char* firstAttribute, int64_t first, const char* secondAttribute,
                     PelkAttributeValue second)
{
    PelkPredicate predicate = PelkPredicate::equals(firstAttribute, first);
    predicate.conditions.push_back({secondAttribute, std::move(second)});
    std::vector<PelkObjectRef> found = Fetch(entity, predicate);
    return found.empty() ? nullptr : found.back();
}

// The statistic of a definition id, the definitions loaded first (a new process has not loaded them yet).
PelkObjectRef StatisticOf(std::optional<int64_t> id)
{
    if (!id)
        return nullptr;
    PelkStatisticsManager& manager = PelkStatisticsManager::sharedManager();
    manager.allStatistics();
    return manager.statistic(*id);
}

// A member name that is a whole decimal integer, nothing before or after it.
std::optional<int64_t> DecimalId(const std::string& name)
{
    int64_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end != name.data() + name.size() || name.empty())
        return std::nullopt;
    return id;
}

// Logs without a value of its own show the entry itself, cut so a huge entry cannot flood the log.
std::string Shown(const Json& entry)
{
    std::string text = entry.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t kShownLimit = 256;
    if (text.size() > kShownLimit)
        text = text.substr(0, kShownLimit) + "...";
    return text;
}

PelkObjectRef FetchProgressTracker(int64_t userId, const PelkObjectRef& task)
{
    return PelkStatisticsManager::sharedManager().fetchProgressTracker(userId, task);
}
}

std::vector<PelkObjectRef> PelkBadgeManager::tasksOfBadge(int64_t badgeId)
{
    return Fetch(kAccomplishmentTaskEntity, PelkPredicate::equals(kBadgeIdAttribute, badgeId));
}

std::vector<PelkObjectRef> PelkBadgeManager::tasksOfStatistic(int64_t statisticId)
{
    return Fetch(kAccomplishmentTaskEntity, PelkPredicate::equals(kRecordStatisticIdAttribute, statisticId));
}

void PelkBadgeManager::update(const Json& badges, PelkStatisticsManager& statsMgr)
{
    if (!badges.is_array())
        return;
    statsMgr.allStatistics();
    for (const Json& entry : badges)
    {
        if (!entry.is_object())
        {
            PELK_WARN(kBadgeEntryNotDictionaryLog, Shown(entry).c_str());
            continue;
        }
        const std::optional<int64_t> id = StatisticJsonInteger(entry, kIdAttribute);
        if (!id)
        {
            PELK_WARN(kBadgeIdMissingLog, kNullText);
            continue;
        }
        const PelkObjectRef badge = PelkUtils::fetchObject(kBadgeEntity, *id);
        if (badge == nullptr)
            continue;
        badge->setValue(kStatisticNameAttribute, OptionalText(entry, kStatisticNameAttribute));
        badge->setValue(kStatisticDescAttribute, OptionalText(entry, kStatisticDescriptionKey));
        badge->setValue(kBadgeLevelAttribute, OptionalText(entry, kBadgeLevelAttribute));
        badge->setValue(kBadgeImageUrlAttribute, OptionalText(entry, kBadgeImageUrlAttribute));
        badge->setValue(kBadgeUsersCountAttribute, OptionalInteger(StatisticJsonInteger(entry, kBadgeUsersCountAttribute)));
        badge->setValue(kBadgeCreatedAtAttribute,
                        static_cast<int64_t>(std::floor(ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate)));

        const auto listed = entry.find(kBadgeTasksKey);
        const Json tasks = listed != entry.end() && listed->is_array() ? *listed : Json::array();
        for (const PelkObjectRef& task : tasksOfBadge(*id))
        {
            const std::optional<int64_t> taskId = task->integerValue(kIdAttribute);
            bool named = false;
            for (const Json& element : tasks)
                named = named || (element.is_object() && StatisticJsonInteger(element, kIdAttribute) == taskId &&
                                  taskId.has_value());
            if (named)
                continue;
            PELK_DEBUG(kRemovingOldTaskLog, task->textValue(kStatisticNameAttribute).value_or(kNullText).c_str());
            PelkUtils::deleteObject(task);
        }
        for (const Json& element : tasks)
        {
            if (!element.is_object())
            {
                PELK_DEBUG(kTaskEntryNotDictionaryLog, Shown(element).c_str());
                continue;
            }
            const std::optional<int64_t> taskId = StatisticJsonInteger(element, kIdAttribute);
            const std::optional<int64_t> statisticId = StatisticJsonInteger(element, kRecordStatisticIdAttribute);
            if (!taskId || !statisticId)
                continue;
            // Bound only to a known statistic; a later definitions update adds it once the statistic is known.
            const PelkObjectRef statistic = statsMgr.statistic(*statisticId);
            if (statistic == nullptr)
                continue;
            const PelkObjectRef task = PelkUtils::fetchObject(kAccomplishmentTaskEntity, *taskId);
            if (task == nullptr)
                continue;
            task->setValue(kBadgeIdAttribute, *id);
            task->setValue(kRecordStatisticIdAttribute, OptionalInteger(statistic->integerValue(kIdAttribute)));
            task->setValue(kStatisticNameAttribute, OptionalText(element, kStatisticNameAttribute));
            task->setValue(kStatisticDescAttribute, OptionalText(element, kStatisticDescriptionKey));
            task->setValue(kTaskOperatorAttribute, std::string(kTaskOperatorAnd));
            task->setValue(kTaskQuotaAttribute, OptionalInteger(StatisticJsonInteger(element, kTaskQuotaAttribute)));
        }
        PELK_DEBUG(kBadgeUpdatedLog, badge->textValue(kStatisticNameAttribute).value_or(kNullText).c_str());
    }
    PelkUtils::saveManagedObjects();
}

bool PelkBadgeManager::updateProgress(const Json& progress, int64_t userId, PelkStatisticsManager& statsMgr)
{
    if (!progress.is_object())
        return false;
    statsMgr.allStatistics();
    bool touched = false;
    for (const auto& [name, member] : progress.items())
    {
        const std::optional<int64_t> statisticId = DecimalId(name);
        if (!statisticId || statsMgr.statistic(*statisticId) == nullptr)
            continue;
        const std::optional<int64_t> value = StatisticJsonValue(member);
        const std::vector<PelkObjectRef> tasks = tasksOfStatistic(*statisticId);
        for (const PelkObjectRef& task : tasks)
        {
            const std::optional<std::vector<PelkObjectRef>> badges =
                PelkUtils::fetchObjects(kBadgeEntity, PelkPredicate::equals(
                                                          kIdAttribute, OptionalInteger(task->integerValue(kBadgeIdAttribute))));
            const PelkObjectRef badge = badges && !badges->empty() ? badges->back() : nullptr;
            const PelkObjectRef tracker = FetchProgressTracker(userId, task);
            const bool taskWasComplete = PelkProgressTracker::isCompleted(tracker);
            const bool badgeWasComplete = badge != nullptr && PelkBadge::isCompleted(badge, userId);
            if (tracker != nullptr)
                tracker->setValue(kRecordValueAttribute, OptionalInteger(value));
            const bool taskComplete = PelkProgressTracker::isCompleted(tracker);
            PELK_DEBUG(kTaskProgressLog, task->textValue(kStatisticNameAttribute).value_or(kNullText).c_str(),
                       value ? std::to_string(*value).c_str() : kNullText, taskComplete ? 1 : 0,
                       taskWasComplete ? 1 : 0);
            if (!taskWasComplete && !badgeWasComplete && taskComplete && badge != nullptr &&
                PelkBadge::isCompleted(badge, userId))
            {
                PELK_DEBUG(kBadgeCompletedLog, badge->textValue(kStatisticNameAttribute).value_or(kNullText).c_str());
                PelkUserBadge::fetch(userId, badge);
            }
        }
        touched = touched || !tasks.empty();
    }
    return touched;
}

bool PelkBadge::isCompleted(const PelkObjectRef& badge, int64_t userId)
{
    if (badge == nullptr || !PelkUser::fetchUser(userId))
        return false;
    const std::optional<int64_t> badgeId = badge->integerValue(kIdAttribute);
    if (LastOf(kUserBadgeEntity, kRecordUserIdAttribute, userId, kBadgeIdAttribute, OptionalInteger(badgeId)))
        return true;
    if (!badgeId)
        return true;
    for (const PelkObjectRef& task : PelkBadgeManager::tasksOfBadge(*badgeId))
    {
        PelkPredicate predicate = PelkPredicate::equals(kRecordUserIdAttribute, userId);
        predicate.conditions.push_back({kTrackerTaskIdAttribute, OptionalInteger(task->integerValue(kIdAttribute))});
        for (const PelkObjectRef& tracker : Fetch(kProgressTrackerEntity, predicate))
            if (!PelkProgressTracker::isCompleted(tracker))
                return false;
    }
    return true;
}

bool PelkProgressTracker::isCompleted(const PelkObjectRef& tracker)
{
    if (tracker == nullptr)
        return false;
    const std::optional<int64_t> value = tracker->integerValue(kRecordValueAttribute);
    if (!value)
        return false;
    // A tracker whose task was deleted by a later definitions update counts for nothing.
    const std::optional<int64_t> taskId = tracker->integerValue(kTrackerTaskIdAttribute);
    const std::vector<PelkObjectRef> tasks =
        Fetch(kAccomplishmentTaskEntity, PelkPredicate::equals(kIdAttribute, OptionalInteger(taskId)));
    if (tasks.empty())
        return false;
    const PelkObjectRef& task = tasks.back();
    const PelkObjectRef statistic = StatisticOf(task->integerValue(kRecordStatisticIdAttribute));
    const std::optional<std::string> type =
        statistic ? statistic->textValue(kStatTypeAttribute) : std::optional<std::string>();
    return !PelkStatistic::betterThan(value, task->integerValue(kTaskQuotaAttribute), type);
}

PelkObjectRef PelkUserBadge::fetch(int64_t userId, const PelkObjectRef& badge)
{
    const std::optional<int64_t> badgeId = badge->integerValue(kIdAttribute);
    if (PelkObjectRef earned =
            LastOf(kUserBadgeEntity, kRecordUserIdAttribute, userId, kBadgeIdAttribute, OptionalInteger(badgeId)))
        return earned;
    PelkObjectRef earned = PelkUtils::createObject(kUserBadgeEntity);
    if (earned == nullptr)
        return nullptr;
    earned->setValue(kBadgeIdAttribute, OptionalInteger(badgeId));
    earned->setValue(kRecordUserIdAttribute, userId);
    return earned;
}
}
