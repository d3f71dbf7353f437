// PelkBadgeManager: the badges the publisher defines per game, each with tasks that ask a statistic to reach a
// quota ("PelkBadge", "PelkAccomplishmentTask"), the user's progress per task ("PelkProgressTracker") and the badges
// the user has earned ("PelkUserBadge"), in the SDK's object store. The entities join by their ids. Work queue only,
// as the object store is.
#pragma once

#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkObjectStore.h"

#include <cstdint>
#include <vector>

namespace pelk
{
class PelkStatisticsManager;

class PelkBadgeManager
{
public:
    // The server's badge list (the session answer's or the manifest's) written as definitions: a badge's tasks
    // the list no longer names are deleted, tasks on statistics the manager does not know yet are skipped until a
    // later update; badges the list no longer names stay. The store is saved.
    static void update(const PelkUtils::Json& badges, PelkStatisticsManager& statsMgr);
    // The progress object of a submission's answer (members named by statistic id, each the user's progress for
    // every task of that statistic) applied to the user's trackers; a badge completed by it is recorded once.
    // Whether any task was touched. The caller saves.
    static bool updateProgress(const PelkUtils::Json& progress, int64_t userId, PelkStatisticsManager& statsMgr);

    // The tasks of a badge, and those measuring a statistic.
    static std::vector<PelkObjectRef> tasksOfBadge(int64_t badgeId);
    static std::vector<PelkObjectRef> tasksOfStatistic(int64_t statisticId);
};

namespace PelkBadge
{
// Whether the user earned the badge before or every tracker the user has for its tasks is complete; a task without
// a tracker does not hold it back. False for a user that is not stored.
bool isCompleted(const PelkObjectRef& badge, int64_t userId);
}

namespace PelkProgressTracker
{
// Whether the tracker's value reaches its task's quota by the task's statistic rule; false without a value.
bool isCompleted(const PelkObjectRef& tracker);
}

namespace PelkUserBadge
{
// The user's earned-badge object for the badge, made when missing.
PelkObjectRef fetch(int64_t userId, const PelkObjectRef& badge);
}
}
