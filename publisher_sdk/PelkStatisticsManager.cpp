// PelkStatisticsManager: the statistic definitions and records, a submit, and the server's definitions.
#include "publisher_sdk/PelkStatisticsManager.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkBadgeManager.h"
#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkHttpUtils.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkUser.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/HostDate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace pelk
{
namespace
{
using PelkUtils::Json;

PelkStatisticsManager* s_StatisticsManager = nullptr;

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

PelkAttributeValue OptionalInteger(std::optional<int64_t> value)
{
    return value ? PelkAttributeValue(*value) : PelkAttributeValue();
}

PelkAttributeValue OptionalText(std::optional<std::string> text)
{
    return text ? PelkAttributeValue(std::move(*text)) : PelkAttributeValue();
}

std::optional<std::string> DefinitionText(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::string ValueText(std::optional<int64_t> value)
{
    return value ? std::to_string(*value) : std::string(kNullText);
}

// The gathered column of a rule, or null for a type of no rule.
const char* GatheredColumn(const std::optional<std::string>& type)
{
    if (PelkStatistic::isType(type, kStatAddType))
        return kRecordAddValueAttribute;
    if (PelkStatistic::isType(type, kStatMaxType))
        return kRecordMaxValueAttribute;
    if (PelkStatistic::isType(type, kStatMinType))
        return kRecordMinValueAttribute;
    if (PelkStatistic::isType(type, kStatReplaceType))
        return kRecordReplaceValueAttribute;
    return nullptr;
}

double NowUnixSeconds()
{
    return ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate;
}
}

std::optional<int64_t> StatisticJsonValue(const Json& number)
{
    if (!number.is_number() || number.is_boolean())
        return std::nullopt;
    if (number.is_number_integer())
        return number.get<int64_t>();
    if (number.is_number_unsigned())
        return static_cast<int64_t>(std::min<uint64_t>(number.get<uint64_t>(), std::numeric_limits<int64_t>::max()));
    const double real = number.get<double>();
    if (!std::isfinite(real))
        return std::nullopt;
    if (real >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (real <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(real);
}

std::optional<int64_t> StatisticJsonInteger(const Json& entry, const char* key)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto found = entry.find(key);
    return found == entry.end() ? std::nullopt : StatisticJsonValue(*found);
}

void PelkStatServices::submit(const std::string& name, int64_t value)
{
    PELK_DEBUG(kStatSubmitLog, name.c_str(), static_cast<long long>(value));
    PelkUtils::runOnCoreDataThreadHoldingClock([name, value] {
        PelkStatisticsManager::sharedManager().submit(value, name, PelkActiveUser::sharedActive().getId(), true,
                                                      NowUnixSeconds());
    });
}

PelkStatisticsManager& PelkStatisticsManager::sharedManager()
{
    static const bool s_Made = [] {
        s_StatisticsManager = new PelkStatisticsManager();
        return true;
    }();
    (void)s_Made;
    return *s_StatisticsManager;
}

const std::vector<PelkObjectRef>& PelkStatisticsManager::allStatistics()
{
    if (!loadedStatistics)
        reloadStatistics();
    return *loadedStatistics;
}

void PelkStatisticsManager::reloadStatistics()
{
    std::optional<std::vector<PelkObjectRef>> found = PelkUtils::fetchObjects(kStatisticEntity, std::nullopt);
    loadedStatistics = found ? std::move(*found) : std::vector<PelkObjectRef>();
}

PelkObjectRef PelkStatisticsManager::statisticForName(const std::optional<std::string>& name)
{
    if (!name)
        return nullptr;
    for (const PelkObjectRef& statistic : allStatistics())
    {
        const std::optional<std::string> statisticName = statistic->textValue(kStatisticNameAttribute);
        if (statisticName && SameNameIgnoringCase(*statisticName, *name))
            return statistic;
    }
    return nullptr;
}

PelkObjectRef PelkStatisticsManager::statistic(int64_t id) const
{
    if (!loadedStatistics)
        return nullptr;
    for (const PelkObjectRef& statistic : *loadedStatistics)
        if (statistic->integerValue(kIdAttribute) == id)
            return statistic;
    return nullptr;
}

PelkObjectRef PelkStatisticsManager::fetchStatisticRecord(int64_t userId, const std::string& name, bool save)
{
    PelkPredicate predicate = PelkPredicate::equals(kRecordUserIdAttribute, userId);
    predicate.conditions.push_back({kRecordStatisticNameAttribute, name});
    const std::optional<std::vector<PelkObjectRef>> found = PelkUtils::fetchObjects(kStatisticRecordEntity, predicate);
    if (found && !found->empty())
        return found->back();
    if (!PelkUser::fetchUser(userId))
    {
        PELK_DEBUG(kStatUserMissingLog, static_cast<long long>(userId));
        return nullptr;
    }
    PelkObjectRef record = PelkUtils::createObject(kStatisticRecordEntity);
    if (record == nullptr)
        return nullptr;
    record->setValue(kRecordUserIdAttribute, userId);
    record->setValue(kRecordStatisticNameAttribute, name);
    if (const PelkObjectRef definition = statisticForName(name))
        record->setValue(kRecordStatisticIdAttribute, OptionalInteger(definition->integerValue(kIdAttribute)));
    if (save)
        PelkUtils::saveManagedObjects();
    return record;
}

std::vector<PelkObjectRef> PelkStatisticsManager::statisticRecords(int64_t userId)
{
    std::optional<std::vector<PelkObjectRef>> found =
        PelkUtils::fetchObjects(kStatisticRecordEntity, PelkPredicate::equals(kRecordUserIdAttribute, userId));
    return found ? std::move(*found) : std::vector<PelkObjectRef>();
}

std::vector<PelkObjectRef> PelkStatisticsManager::unknownStatisticsRecords()
{
    std::optional<std::vector<PelkObjectRef>> found = PelkUtils::fetchObjects(
        kStatisticRecordEntity, PelkPredicate::equals(kRecordStatisticIdAttribute, PelkAttributeValue()));
    return found ? std::move(*found) : std::vector<PelkObjectRef>();
}

PelkStatisticRecordState PelkStatisticsManager::recordState(const PelkObjectRef& record) const
{
    PelkStatisticRecordState state;
    state.statisticId = record->integerValue(kRecordStatisticIdAttribute);
    state.value = record->integerValue(kRecordValueAttribute);
    state.serverValue = record->integerValue(kRecordServerValueAttribute);
    if (state.statisticId)
    {
        if (const PelkObjectRef definition = statistic(*state.statisticId))
        {
            state.definitionFound = true;
            state.statType = definition->textValue(kStatTypeAttribute);
        }
    }
    return state;
}

bool PelkStatisticsManager::isDirty(const PelkObjectRef& record) const
{
    return PelkStatistic::isDirty(recordState(record));
}

void PelkStatisticsManager::submit(int64_t value, const std::string& name, int64_t userId, bool save,
                                   double nowUnixSeconds)
{
    const PelkObjectRef definition = statisticForName(name);
    const PelkObjectRef record = fetchStatisticRecord(userId, name, save);
    if (record == nullptr)
    {
        PELK_DEBUG(kStatRecordMissingLog, name.c_str(), static_cast<long long>(userId));
        return;
    }
    if (definition == nullptr)
    {
        for (const char* rule : {kStatAddType, kStatMaxType, kStatMinType, kStatReplaceType})
        {
            const char* column = GatheredColumn(std::string(rule));
            record->setValue(column, OptionalInteger(PelkStatistic::update(record->integerValue(column), value,
                                                                           std::string(rule))));
        }
        if (save)
            PelkUtils::saveManagedObjects();
        PELK_DEBUG(kUndefinedStatUpdatedLog, name.c_str(), std::to_string(value).c_str());
        return;
    }
    const std::optional<std::string> type = definition->textValue(kStatTypeAttribute);
    // The daily restart of an account's records; an "Add" amount the server has not accepted yet stays, so the
    // increments made before midnight are still sent.
    const std::optional<int64_t> sentAt = record->integerValue(kRecordSentAtAttribute);
    if (userId != 0 && (!sentAt || !PelkUtils::sameDayPST(static_cast<double>(*sentAt), nowUnixSeconds)))
    {
        if (!PelkStatistic::isType(type, kStatAddType))
            record->setValue(kRecordValueAttribute, PelkAttributeValue());
        record->setValue(kRecordServerValueAttribute, PelkAttributeValue());
        record->setValue(kRecordSentAtAttribute, static_cast<int64_t>(std::floor(nowUnixSeconds)));
    }
    const std::optional<int64_t> current = record->integerValue(kRecordValueAttribute);
    const std::optional<int64_t> result = PelkStatistic::update(current, value, type);
    if (current && result == current)
        return;
    record->setValue(kRecordValueAttribute, OptionalInteger(result));
    if (save)
        PelkUtils::saveManagedObjects();
    PELK_DEBUG(kStatUpdatedLog, name.c_str(), ValueText(result).c_str(), isDirty(record) ? 1 : 0);
}

void PelkStatisticsManager::update(const Json& definitions)
{
    if (definitions.is_array())
    {
        for (const Json& entry : definitions)
        {
            if (!entry.is_object())
                continue;
            const PelkObjectRef statistic =
                PelkUtils::fetchObject(kStatisticEntity, StatisticJsonInteger(entry, kIdAttribute).value_or(0));
            if (statistic == nullptr)
                continue;
            statistic->setValue(kStatisticNameAttribute, OptionalText(DefinitionText(entry, kStatisticNameAttribute)));
            statistic->setValue(kStatisticDescAttribute, OptionalText(DefinitionText(entry, kStatisticDescriptionKey)));
            statistic->setValue(kStatTypeAttribute, OptionalText(DefinitionText(entry, kStatTypeAttribute)));
            statistic->setValue(kDisplayInTableAttribute,
                                OptionalInteger(StatisticJsonInteger(entry, kDisplayInTableAttribute)));
            statistic->setValue(kDisplayNameAttribute, OptionalText(DefinitionText(entry, kDisplayNameAttribute)));
        }
    }
    reloadStatistics();
    for (const PelkObjectRef& record : unknownStatisticsRecords())
    {
        const std::optional<std::string> name = record->textValue(kRecordStatisticNameAttribute);
        const PelkObjectRef definition = statisticForName(name);
        if (definition == nullptr)
        {
            PELK_DEBUG(kRemovingUndefinedStatLog, name.value_or(kNullText).c_str());
            PelkUtils::deleteObject(record);
            continue;
        }
        record->setValue(kRecordStatisticIdAttribute, OptionalInteger(definition->integerValue(kIdAttribute)));
        if (const char* column = GatheredColumn(definition->textValue(kStatTypeAttribute)))
            record->setValue(kRecordValueAttribute, OptionalInteger(record->integerValue(column)));
        for (const char* rule : {kStatAddType, kStatMaxType, kStatMinType, kStatReplaceType})
            record->setValue(GatheredColumn(std::string(rule)), PelkAttributeValue());
        PELK_DEBUG(kStatRecordUpdatedLog, definition->textValue(kStatisticNameAttribute).value_or(kNullText).c_str(),
                   ValueText(record->integerValue(kRecordValueAttribute)).c_str());
    }
    PelkUtils::saveManagedObjects();
}

std::vector<PelkObjectRef> PelkStatisticsManager::dirtyStatisticRecords(int64_t userId, double nowUnixSeconds)
{
    std::vector<PelkObjectRef> dirty;
    if (!PelkUser::fetchUser(userId))
    {
        PELK_DEBUG("%s", kDirtyUserMissingLog);
        return dirty;
    }
    for (const PelkObjectRef& record : statisticRecords(userId))
    {
        if (!isDirty(record))
            continue;
        record->setValue(kRecordPendingValueAttribute, OptionalInteger(record->integerValue(kRecordValueAttribute)));
        record->setValue(kRecordSentAtAttribute, static_cast<int64_t>(std::floor(nowUnixSeconds)));
        dirty.push_back(record);
    }
    if (!dirty.empty())
        PelkUtils::saveManagedObjects();
    return dirty;
}

std::string PelkStatisticsManager::statsJSON(const std::vector<PelkObjectRef>& records) const
{
    Json stats = Json::object();
    for (const PelkObjectRef& record : records)
    {
        const std::optional<int64_t> id = record->integerValue(kRecordStatisticIdAttribute);
        if (!id)
            continue;
        const std::optional<int64_t> value = record->integerValue(kRecordValueAttribute);
        stats[std::to_string(*id)] = value ? Json(*value) : Json();
    }
    return stats.dump();
}

std::optional<ioskit::URLRequest> PelkStatisticsManager::statisticsRequest(const std::vector<PelkObjectRef>& records,
                                                                          int64_t userId, int64_t gameId) const
{
    Json params = Json::object();
    params["user_id"] = std::to_string(userId);
    params["game_id"] = std::to_string(gameId);
    params["stats"] = statsJSON(records);
    const std::optional<std::string> signature = PelkUtils::statisticSignature(params);
    if (!signature)
        return std::nullopt;
    params["s"] = *signature;
    ioskit::URLRequest request = PelkUtils::mutableHTTPRequest(pelkURL() + kStatisticSubmitPath, false);
    request.httpMethod = "POST";
    request.SetValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.httpBody = PelkUtils::httpBodyFromParams(params);
    return request;
}

void PelkStatisticsManager::processServerResponse(const std::optional<Json>& answer, int64_t userId)
{
    if (!answer || !answer->is_object())
    {
        PELK_DEBUG("%s", kStatNoResponseLog);
        return;
    }
    const auto stats = answer->find(kStatsAnswerKey);
    if (stats == answer->end() || !stats->is_object())
    {
        PELK_DEBUG("%s", kStatNoStatsLog);
        return;
    }
    PELK_DEBUG("%s", kStatProcessLog);
    for (const PelkObjectRef& record : statisticRecords(userId))
    {
        const std::optional<int64_t> id = record->integerValue(kRecordStatisticIdAttribute);
        if (!id)
            continue;
        const std::optional<int64_t> server = StatisticJsonInteger(*stats, std::to_string(*id).c_str());
        if (!server)
            continue;
        const PelkStatisticRecordState state = recordState(record);
        std::optional<int64_t> value = state.value;
        if (PelkStatistic::isType(state.statType, kStatAddType))
        {
            int64_t left = 0;
            if (value && !__builtin_sub_overflow(*value, *server, &left))
                value = left;
            else if (value)
                value = *server > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        else if (PelkStatistic::betterThan(value, server, state.statType))
            value = server;
        record->setValue(kRecordValueAttribute, OptionalInteger(value));
        record->setValue(kRecordServerValueAttribute, *server);
        record->setValue(kRecordPendingValueAttribute, PelkAttributeValue());
        PELK_DEBUG(kStatServerValueLog, record->textValue(kRecordStatisticNameAttribute).value_or(kNullText).c_str(),
                   std::to_string(*server).c_str(), ValueText(value).c_str());
    }
    // "stats.prgs" is one member whose name holds a dot, not a path into "stats".
    const auto progress = answer->find(kStatsProgressKey);
    const bool touched =
        progress != answer->end() && PelkBadgeManager::updateProgress(*progress, userId, *this);
    PelkUtils::saveManagedObjects();
    if (touched)
        PelkUtils::createNotification(kStatsSyncEvent, nullptr);
}

PelkObjectRef PelkStatisticsManager::fetchProgressTracker(int64_t userId, const PelkObjectRef& task)
{
    const std::optional<int64_t> taskId = task->integerValue(kIdAttribute);
    PelkPredicate predicate = PelkPredicate::equals(kRecordUserIdAttribute, userId);
    predicate.conditions.push_back({kTrackerTaskIdAttribute, OptionalInteger(taskId)});
    const std::optional<std::vector<PelkObjectRef>> found = PelkUtils::fetchObjects(kProgressTrackerEntity, predicate);
    if (found && !found->empty())
        return found->back();
    if (!PelkUser::fetchUser(userId))
    {
        PELK_DEBUG(kStatUserMissingLog, static_cast<long long>(userId));
        return nullptr;
    }
    PelkObjectRef tracker = PelkUtils::createObject(kProgressTrackerEntity);
    if (tracker == nullptr)
        return nullptr;
    tracker->setValue(kRecordUserIdAttribute, userId);
    tracker->setValue(kTrackerTaskIdAttribute, OptionalInteger(taskId));
    return tracker;
}

bool PelkStatisticsManager::checkForUnknownRecords(double nowSeconds)
{
    if (unknownStatisticsRecords().empty())
    {
        lastUnknownRecordRequest.reset();
        return false;
    }
    const double elapsed = lastUnknownRecordRequest ? nowSeconds - *lastUnknownRecordRequest : 0.0;
    const double cooldown = unknownRecordRequestCounter * kUnknownRecordCooldownSeconds;
    if (unknownRecordRequestCounter < kMaxUnknownRecordRequests && (!lastUnknownRecordRequest || elapsed >= cooldown))
    {
        lastUnknownRecordRequest = nowSeconds;
        ++unknownRecordRequestCounter;
        PELK_DEBUG(kUnknownStatsRequestLog, unknownRecordRequestCounter);
        return true;
    }
    PELK_DEBUG(kUnknownStatsTooSoonLog, cooldown, elapsed, unknownRecordRequestCounter);
    return false;
}

void PelkStatisticsManager::startup()
{
    static ioskit::DispatchOnceFlag s_Once;
    s_Once.Run([this] {
        PELK_DEBUG("%s", kStatsStartupLog);
        serverSyncQueue = std::make_unique<ioskit::DispatchQueue>(kStatsQueueLabel);
        serverSyncTimer = std::make_unique<ioskit::DispatchTimer>(serverSyncQueue.get());
        serverSyncTimer->SetEventHandler([this] { sendDirtyStatsToServer(); });
        serverSyncTimer->SetTimer(kSyncIntervalSeconds, kSyncIntervalSeconds, kSyncIntervalSeconds);
        serverSyncTimer->Resume();
        // Published last: the main thread's calls below touch the queue and the timer only once both exist.
        started.store(true, std::memory_order_release);
    });
}

void PelkStatisticsManager::shutdown()
{
    PELK_DEBUG("%s", kStatsShutdownLog);
    if (started.load(std::memory_order_acquire))
        serverSyncTimer->Cancel();
}

void PelkStatisticsManager::pauseScheduledTasks()
{
    if (!started.load(std::memory_order_acquire))
        return;
    serverSyncQueue->Async([this] {
        if (!serverSyncTimer || serverSyncSuspended || serverSyncTimer->IsCancelled())
            return;
        serverSyncTimer->Suspend();
        serverSyncSuspended = true;
        PELK_DEBUG("%s", kStatsPauseLog);
    });
}

void PelkStatisticsManager::resumeScheduledTasks()
{
    if (!started.load(std::memory_order_acquire))
        return;
    serverSyncQueue->Async([this] {
        if (!serverSyncTimer || !serverSyncSuspended || serverSyncTimer->IsCancelled())
            return;
        serverSyncTimer->Resume();
        serverSyncSuspended = false;
        PELK_DEBUG("%s", kStatsResumeLog);
    });
}

void PelkStatisticsManager::scheduleImmediateFlush()
{
    if (!started.load(std::memory_order_acquire))
        return;
    PELK_DEBUG("%s", kStatsFlushLog);
    serverSyncQueue->Async([this] { sendDirtyStatsToServer(); });
}

void PelkStatisticsManager::sendDirtyStatsToServer()
{
    if (!PelkUtils::connected())
        return;
    PelkUtils::runOnCoreDataThreadHoldingClock([this] {
        if (checkForUnknownRecords(ioskit::HostSeconds()))
            downloadAndParseGameManifest();
        PelkActiveUser& activeUser = PelkActiveUser::sharedActive();
        // The guest's statistics stay here until the guest logs in.
        if (activeUser.isGuest())
            return;
        const int64_t userId = activeUser.getId();
        const std::vector<PelkObjectRef> records = dirtyStatisticRecords(userId, NowUnixSeconds());
        if (records.empty())
            return;
        if (!PelkUtils::testAndSet(submitting))
        {
            PELK_DEBUG("%s", kStatsAlreadySubmittingLog);
            return;
        }
        PELK_DEBUG("%s", kStatsFlushingLog);
        const std::optional<ioskit::URLRequest> request = statisticsRequest(records, userId, PelladromeAPI::gameId());
        if (!request)
        {
            PelkUtils::testAndClear(submitting);
            return;
        }
        const PelkHttpCompletion standard = PelkHttpUtils::errorHandlerBlock(
            [this, userId](const PelkHttpResultRef& result, const Json& answer) {
                PELK_DEBUG(kStatSubmitCompleteLog, static_cast<long>(result->statusCode()));
                PelkUtils::runOnCoreDataThreadHoldingClock([this, answer, userId] { processServerResponse(answer, userId); });
            },
            [](const PelkHttpResultRef& result) {
                PELK_DEBUG(kStatSubmitFailedLog, static_cast<long>(result->statusCode()));
            });
        // Cleared after every outcome, the ended session's too (which calls neither handler).
        PelkHttpQueueManager::sharedManager().submitUrlRequest(
            *request, [this, standard](const PelkHttpResultRef& result) {
                standard(result);
                PelkUtils::testAndClear(submitting);
            });
    });
}

void PelkStatisticsManager::downloadAndParseGameManifest()
{
    const std::string url = pelkURL() + kManifestPath + "?game_id=" + std::to_string(PelladromeAPI::gameId());
    PelkHttpQueueManager::sharedManager().submitUrlRequest(
        PelkUtils::mutableHTTPRequest(url, false),
        [this](const PelkHttpResultRef& result) { handleManifestAnswer(result); });
}

void PelkStatisticsManager::handleManifestAnswer(const PelkHttpResultRef& result)
{
    if (result == nullptr || !result->succeeded() || result->error())
    {
        PELK_DEBUG("%s", kManifestFailedLog);
        return;
    }
    const std::optional<Json> body = result->bodyAsJson();
    if (!PelkUtils::boolValue(body ? &*body : nullptr, kSuccessKey, false))
    {
        // The server's text, cut short: a broken answer of megabytes is no log line.
        std::string shown = result->bodyAsString().value_or(kNullText);
        if (shown.size() > kManifestLoggedBytes)
            shown = shown.substr(0, kManifestLoggedBytes) + "...";
        PELK_DEBUG(kManifestJsonErrorLog, shown.c_str());
        return;
    }
    PELK_DEBUG("%s", kManifestRetrievedLog);
    const Json manifest = PelkUtils::dictionaryValue(&*body, kManifestKey, Json());
    if (!manifest.is_object())
        return;
    const Json statistics = PelkUtils::arrayValue(&manifest, kManifestStatisticsKey, Json());
    const Json badges = PelkUtils::arrayValue(&manifest, kManifestBadgesKey, Json());
    PelkUtils::runOnCoreDataThreadHoldingClock([this, statistics, badges] {
        updateStatistics(statistics.is_array() ? std::optional<Json>(statistics) : std::nullopt,
                         badges.is_array() ? std::optional<Json>(badges) : std::nullopt);
    });
}

void PelkStatisticsManager::updateStatistics(const std::optional<Json>& statistics, const std::optional<Json>& badges)
{
    if (statistics)
        update(*statistics);
    // After the statistics, so the tasks bind to the statistics of the same answer.
    if (badges)
        PelkBadgeManager::update(*badges, *this);
}

void PelkStatisticsManager::resetForTesting()
{
    PelkStatisticsManager& manager = sharedManager();
    manager.loadedStatistics.reset();
    manager.lastUnknownRecordRequest.reset();
    manager.unknownRecordRequestCounter = 0;
}
}
