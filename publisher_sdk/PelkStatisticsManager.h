// PelkStatisticsManager: the statistic definitions ("PelkStatistic", one per server id) and each user's records
// ("PelkStatisticRecord", one per user and statistic name) in the SDK's object store: a submitted value folded into
// its record by the statistic's rule (with the daily restart of an account's records), values of statistics not
// yet defined gathered under every rule, and the server's definitions that make such records known. Work queue
// only, as the object store is.
//
// The sync timer, the signed submission, the server's answer and the game manifest build on these records.
#pragma once

#include "publisher_sdk/PelkHttpResult.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkObjectStore.h"
#include "publisher_sdk/PelkStatistic.h"

#include "kits/ios/URLLoading.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
class DispatchQueue;
class DispatchTimer;
}

namespace pelk
{
// A JSON number as a signed 64-bit integer: none for no number; a real is cut toward zero and held within the
// 64-bit range, as are integers beyond it. The second reads an object's member.
std::optional<int64_t> StatisticJsonValue(const PelkUtils::Json& number);
std::optional<int64_t> StatisticJsonInteger(const PelkUtils::Json& entry, const char* key);

// The statistics facade the engine wrapper calls.
class PelkStatServices
{
public:
    // "Statistic submit: NAME=VALUE", then the whole 64-bit value submitted for the active user on the work queue,
    // the store saved.
    void submit(const std::string& name, int64_t value);
};

class PelkStatisticsManager
{
public:
    static PelkStatisticsManager& sharedManager();

    // The sync timer on the queue "PelkStatisticManager Queue": first 15 s after startup, then every 15 s, each
    // firing a sendDirtyStatsToServer. Set up once per process; the other four do nothing before it.
    void startup();
    void shutdown();
    // Suspend and resume the timer (asynchronously on its queue).
    void pauseScheduledTasks();
    void resumeScheduledTasks();
    void scheduleImmediateFlush();
    static constexpr double kSyncIntervalSeconds = 15.0;

    // When the network is reachable, on the work queue: the definitions asked for when unknown records call for
    // them; then, for an account, its dirty records in one signed submission, one at a time.
    void sendDirtyStatsToServer();
    // The game manifest's statistic and badge definitions.
    void downloadAndParseGameManifest();
    // Its answer: a JSON dictionary whose "success" is true hands the "manifest" member's "statistics" and "badges"
    // lists to updateStatistics on the work queue; anything else logs its line (the text cut after
    // kManifestLoggedBytes, with "...") and changes nothing.
    void handleManifestAnswer(const PelkHttpResultRef& result);
    static constexpr size_t kManifestLoggedBytes = 1024;
    // The session answer's or the manifest's lists; none leaves its part as it is. Work queue.
    void updateStatistics(const std::optional<PelkUtils::Json>& statistics,
                          const std::optional<PelkUtils::Json>& badges);

    // Every stored definition, loaded on first use and kept.
    const std::vector<PelkObjectRef>& allStatistics();
    // The first definition whose name matches without regard to case; none for none.
    PelkObjectRef statisticForName(const std::optional<std::string>& name);
    // The first loaded definition of the id, without loading.
    PelkObjectRef statistic(int64_t id) const;
    // The user's record of the name (the last stored), made for a stored user when there is none; null when the
    // user is not stored ("Couldn't find user N").
    PelkObjectRef fetchStatisticRecord(int64_t userId, const std::string& name, bool save);
    std::vector<PelkObjectRef> statisticRecords(int64_t userId);
    // The user's tracker of the task (the last stored), made for a stored user when there is none; null when the
    // user is not stored ("Couldn't find user N").
    PelkObjectRef fetchProgressTracker(int64_t userId, const PelkObjectRef& task);
    std::vector<PelkObjectRef> unknownStatisticsRecords();
    // What the value rules read of the record and its definition.
    PelkStatisticRecordState recordState(const PelkObjectRef& record) const;
    bool isDirty(const PelkObjectRef& record) const;

    // Folds the value into the user's record of the name; nowUnixSeconds is the submit's date.
    void submit(int64_t value, const std::string& name, int64_t userId, bool save, double nowUnixSeconds);
    // The server's definitions (dictionaries with "id", "name", "description", "stat_type", "display_in_table",
    // "display_name"; other entries skipped): stored, then every unknown record made known or deleted.
    void update(const PelkUtils::Json& definitions);

    // The user's dirty records, each marked as put into a submit (pending_value, sent_at), the store saved when any
    // was; none when the user is not stored ("User not found while looking for dirty statistics").
    std::vector<PelkObjectRef> dirtyStatisticRecords(int64_t userId, double nowUnixSeconds);
    // One member per record of a known statistic: the id as decimal text, the value as a number.
    std::string statsJSON(const std::vector<PelkObjectRef>& records) const;
    // The signed submission of the records: a POST of the form "user_id", "game_id", "stats", "s" (the statistics
    // signature over the first three) to the statistics path at the portal's scheme and host (https but for the
    // loopback stand-in: it carries the user, the signature and the portal's cookies); none without a signature.
    std::optional<ioskit::URLRequest> statisticsRequest(const std::vector<PelkObjectRef>& records, int64_t userId,
                                                        int64_t gameId) const;
    // The server's answer to a submission for the user: each record named in "stats" settled ("Add" loses the
    // server's amount, the others take a better server value). The progress in "stats.prgs" goes to the badges'
    // progress update; "PelkEventStatsSync" is posted when it touched a task.
    void processServerResponse(const std::optional<PelkUtils::Json>& answer, int64_t userId);
    // Whether the definitions are to be asked for now because unknown records remain: at most ten times a process,
    // the n-th repeat no sooner than n times 120 s after the one before; logs either way.
    bool checkForUnknownRecords(double nowSeconds);
    static constexpr double kUnknownRecordCooldownSeconds = 120.0;
    static constexpr int32_t kMaxUnknownRecordRequests = 10;

    // Forgets the loaded definitions, as a new process starts.
    static void resetForTesting();

private:
    PelkStatisticsManager() = default;
    void reloadStatistics();

    std::optional<std::vector<PelkObjectRef>> loadedStatistics;
    std::unique_ptr<ioskit::DispatchQueue> serverSyncQueue;
    std::unique_ptr<ioskit::DispatchTimer> serverSyncTimer;  // made on the queue, lives with it
    std::atomic<bool> started{false};     // the queue and the timer exist
    std::atomic<uint32_t> submitting{0};  // a submission in flight (testAndSet)
    bool serverSyncSuspended = false;     // on the queue only
    std::optional<double> lastUnknownRecordRequest;  // seconds on the caller's clock
    int32_t unknownRecordRequestCounter = 0;
};
}
