// PelkAnalyticsManager: the life cycle (first run, start, visits and sessions, the upload cadence, retention, the
// Gregorian conversion, the server time, invalid states and filters).
#include "publisher_sdk/PelkAnalyticsManager.h"

#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkAttributionWrapper.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"

#include "kits/ios/HostDate.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace pelk
{
using PelkUtils::Json;
using namespace analytics;

namespace
{
constexpr double kSessionGapSeconds = 300.0;
constexpr double kUploadIntervalSeconds = 60.0;
constexpr double kSkewReportSeconds = 300.0;
constexpr double kSkewFilterSeconds = 3900.0;
// Days from 0001-01-01 (day 1 of the era) to 1970-01-01.
constexpr int64_t kDayOfEraAtUnixEpoch = 719163;

std::unique_ptr<PelkAnalyticsManager> s_Shared;
// Managers a test replaced: main-queue calls they posted may still run, so they live until the process ends.
std::vector<std::unique_ptr<PelkAnalyticsManager>> s_Retired;
std::once_flag s_SharedOnce;

PelkUserDefaults& ManagerStore()
{
    return PelkUserDefaults::analyticsDefaults();
}

std::vector<std::string> SplitAtComma(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    if (text.back() == ',')
        parts.emplace_back();
    return parts;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : ",") + parts[i];
    return text;
}

// Runs on the work queue; on virtual time the main loop's clock stands until it is done.
void OnWorkQueue(std::function<void()> task)
{
    if (PelkUtils::isOnCoreDataThread())
    {
        task();
        return;
    }
    ioskit::RunLoop::Main().BeginBackgroundWork();
    PelkUtils::runOnCoreDataThread([task = std::move(task)] {
        task();
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

bool RemoteFlag(const char* key)
{
    return PelkUserDefaults::remoteConfigDefaults().safeNumberForKey(key, ioskit::Value::Boolean(true)).BoolValue();
}
}

PelkAnalyticsManager& PelkAnalyticsManager::sharedManager()
{
    std::call_once(s_SharedOnce, [] { s_Shared = std::make_unique<PelkAnalyticsManager>(); });
    return *s_Shared;
}

void PelkAnalyticsManager::resetForTesting()
{
    PelkUtils::waitForCoreDataThread();
    sharedManager();
    if (s_Shared->m_UpdateTimer)
        ioskit::RunLoop::Main().InvalidateTimer(*s_Shared->m_UpdateTimer);
    s_Retired.push_back(std::move(s_Shared));
    PelkMessagingWrapper::resetClassState();
    packages::AttributionPackage::shared().reset();
    s_Shared = std::make_unique<PelkAnalyticsManager>();
}

int64_t PelkAnalyticsManager::dayOfEraOf(double unixSeconds)
{
    return static_cast<int64_t>(std::floor(unixSeconds / 86400.0)) + kDayOfEraAtUnixEpoch;
}

int64_t PelkAnalyticsManager::dayOfEra()
{
    return dayOfEraOf(PelkUtils::localDate());
}

int PelkAnalyticsManager::compareNumeric(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j])))
        {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string runA = a.substr(i, ei - i);
            std::string runB = b.substr(j, ej - j);
            runA.erase(0, std::min(runA.find_first_not_of('0'), runA.size()));
            runB.erase(0, std::min(runB.find_first_not_of('0'), runB.size()));
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB); order != 0)
                return order < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i == a.size() && j == b.size())
        return 0;
    return i == a.size() ? -1 : 1;
}

PelkAnalyticsManager::PelkAnalyticsManager()
    : m_MessagingWrapper(std::make_unique<PelkMessagingWrapper>()),
      m_AttributionWrapper(std::make_unique<PelkAttributionWrapper>()), m_EventsEnabled(RemoteFlag(events)),
      m_MessagingEnabled(RemoteFlag(messaging)),
      m_AttributionEnabled(RemoteFlag(attribution)),
      m_AutoEvents{"iap_attempts", "iap_fails", "iap_transactions", kInstalls, kInvalidStates, kSessionEnds,
                   kSessionStarts},
      m_PanelClosesEvent(kPanelCloses)
{
}

// The payment queue holds its observer weakly: it is told nothing once the manager has gone, and the queue (which
// may already be gone at the process's end) is not asked.
PelkAnalyticsManager::~PelkAnalyticsManager() = default;

double PelkAnalyticsManager::now() const
{
    return ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate;
}

bool PelkAnalyticsManager::isEventsEnabled()
{
    return RemoteFlag(events);
}

bool PelkAnalyticsManager::isMessagingEnabled()
{
    return RemoteFlag(messaging);
}

bool PelkAnalyticsManager::isAttributionEnabled()
{
    return RemoteFlag(attribution);
}

bool PelkAnalyticsManager::autoAnalyticsDisabled() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_AutoAnalyticsMode == std::optional<std::string>(kModeDisableAll);
}

bool PelkAnalyticsManager::autoAnalyticsExcludesServer() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_AutoAnalyticsMode == std::optional<std::string>(kModeCloud);
}

bool PelkAnalyticsManager::autoAnalyticsAllEnabled() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_AutoAnalyticsMode == std::optional<std::string>(kModeEnableAll);
}

bool PelkAnalyticsManager::analyticsReady() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Initialized.load() && m_AutoAnalyticsMode.has_value();
}

void PelkAnalyticsManager::setEventsClientForTesting(std::shared_ptr<EventsBackend> client)
{
    m_TestEventsClient = std::move(client);
}

void PelkAnalyticsManager::initialize(const Json& settings)
{
    if (!PelkUtils::verifyWorkThread())
        return;
    if (m_Initialized.load())
    {
        // A programming error of the caller; reported, and nothing changes, not even the settings kept.
        PELK_WARN(kRaisedExceptionLog, kAnalyticsException, kAlreadyInitializedReason);
        return;
    }
    m_ApiSettings = settings.is_object() ? settings : Json::object();
    PelkUserDefaults& store = ManagerStore();
    m_FirstRun = !store.stringForKey(kFirstPlayTime).has_value();
    if (m_FirstRun)
    {
        store.setInteger(dayOfEra(), analytics_adtrack_first_play_absolute_day);
        store.setObject(ioskit::Value(PelkUtils::utcFormattedISODate()), kFirstPlayTime);
        store.setObject(ioskit::Value::Double(PelkUtils::utcTimezoneOffset()), kFirstPlayTimeOffset);
        const Json clientVersion = getFieldValue("client_version");
        if (clientVersion.is_string())
            store.setObject(ioskit::Value(clientVersion.get<std::string>()), kFirstClientVersion);
        store.setObject(ioskit::Value(PelkUtils::generateUUID()), kPlayerId);
        store.setObject(ioskit::Value(kSdkVersion), kFirstSdkVersion);
    }
    else
        convertFirstPlayTimeToGregorianIfNeeded();
    if (!store.objectForKey(kFirstSdkVersion))
    {
        PELK_DEBUG("%s", kUpgradeMarkLog);
        store.setObject(ioskit::Value(kUnknownVersion), kFirstSdkVersion);
        store.setObject(ioskit::Value::Double(PelkUtils::utcTimezoneOffset()), kFirstPlayTimeOffset);
    }
    store.synchronize();
    initializePelkAutoProperties(m_ApiSettings);
    m_Deferred = PelkUtils::boolValue(&m_ApiSettings, kSettingDefer, false);
    PELK_DEBUG(kInitializedLog, m_Deferred ? 1 : 0);
    if (!m_Deferred)
        start();
}

void PelkAnalyticsManager::start()
{
    if (!PelkUtils::verifyWorkThread())
        return;
    if (!PelkUtils::testAndSet(m_Started))
    {
        PELK_WARN("%s", kDuplicateStartLog);
        return;
    }
    PELK_DEBUG("%s", kStartingLog);
    initializeEvents(m_ApiSettings);
    if (m_MessagingEnabled.load())
    {
        const std::string playerId = ManagerStore().stringForKey(kPlayerId).value_or(std::string());
        m_MessagingEnabled.store(m_MessagingWrapper->initializeWithSettings(m_ApiSettings, playerId));
    }
    if (m_AttributionEnabled)
        m_AttributionWrapper->initializeWithSettings(m_ApiSettings, &m_AttributionListener);
    else
        PELK_DEBUG("%s", kAttributionRemoteOffLog);
    m_Initialized.store(true);
    ioskit::StoreKit::Shared().AddTransactionObserver(m_PaymentQueueObserver);
    if (m_FirstRun && autoAnalyticsAllEnabled())
    {
        Json fields = Json::object();
        fields[kStubField] = 0;
        for (const char* name : {"utm_campaign", "utm_content", "utm_medium", "utm_source", "utm_term"})
            fields[name] = nullptr;
        addAutoEvent(fields, kInstalls);
    }
    if (PelkUtils::jailbroken())
        invalidStateEvent(kJailbroken, std::string(kJailbroken));
    trackForegroundVisit();
}

void PelkAnalyticsManager::initializeEvents(const Json& settings)
{
    const std::string project = PelkUtils::stringValue(&settings, events_product_id, "").get<std::string>();
    if (project.empty())
    {
        PELK_WARN("%s", kNoProjectLog);
        m_EventsEnabled = false;
        return;
    }
    const std::string writeKey = PelkUtils::stringValue(&settings, events_write_key, "").get<std::string>();
    if (writeKey.empty())
    {
        PELK_WARN("%s", kNoWriteKeyLog);
        m_EventsEnabled = false;
        return;
    }
    if (!m_EventsEnabled)
    {
        PELK_WARN("%s", kEventsRemoteOffLog);
        return;
    }
    PELK_DEBUG(kRegisteringProjectLog, project.c_str());
    if (m_TestEventsClient)
    {
        m_EventsClient = m_TestEventsClient;
        return;
    }
    auto client = std::make_shared<PelkEventsClient>(project, writeKey, PelkEventsClient::defaultDatabasePath(),
                                                     settingText(kEventsUploadSetting));
    client->setGeolocationEnabled(false);
    client->setLoggingEnabled(isDebug());
    m_EventsClient = std::move(client);
}

void PelkAnalyticsManager::trackForegroundVisit()
{
    ioskit::RunLoop::Main().DispatchAsync([this] {
        if (m_UpdateTimer && ioskit::RunLoop::Main().IsTimerValid(*m_UpdateTimer))
            return;
        PELK_DEBUG("%s", kStartingTimerLog);
        m_UpdateTimer =
            ioskit::RunLoop::Main().AddTimer(kUploadIntervalSeconds, true, [this] { handleAnalyticsTimer(); });
    });
    if (autoAnalyticsDisabled())
        return;
    OnWorkQueue([this] {
        if (!m_Initialized.load() || m_ToForegroundTime)
            return;
        m_IsFromBackground.store(m_EventAdded);
        const double visitStart = now();
        m_ToForegroundTime = visitStart;
        m_LastSessionLengthTimestamp = visitStart;
        PelkUserDefaults& store = ManagerStore();
        const std::optional<ioskit::Value> background = store.objectForKey(kBackgroundTime);
        store.removeObjectForKey(kBackgroundTime);
        const bool haveBackground = background && background->IsDate();
        const double backgroundUnix =
            haveBackground ? background->DateValue() + ioskit::kUnixSecondsAtReferenceDate : 0.0;
        if (!haveBackground || visitStart - backgroundUnix > kSessionGapSeconds)
        {
            if (store.stringForKey(kSessionId))
            {
                Json ends = Json::object();
                const std::optional<ioskit::Value> length = store.objectForKey(kSessionLengthSeconds);
                ends[kSessionLengthSeconds] =
                    length && length->IsNumber() ? Json(length->LongLongValue()) : Json(nullptr);
                ends[kSessionEndTime] =
                    haveBackground ? Json(PelkUtils::utcFormattedISODateFrom(backgroundUnix)) : Json(nullptr);
                ends[kDidCrash] = haveBackground ? 0 : 1;
                addAutoEvent(ends, kSessionEnds);
            }
            store.removeObjectForKey(kSessionLengthSeconds);
            store.setObject(ioskit::Value(PelkUtils::generateUUID()), kSessionId);
            store.incrementIntegerForKey(kNumSessions);
            store.synchronize();
            Json starts = Json::object();
            starts[kIsFromBackground] = m_IsFromBackground.load();
            addAutoEvent(starts, kSessionStarts);
        }
        if (m_MessagingEnabled.load())
            m_MessagingWrapper->pelkUserUpdate(pelladromeProperties());
    });
}

void PelkAnalyticsManager::trackBackgroundVisit()
{
    if (!m_Initialized.load())
        return;
    ioskit::RunLoop::Main().DispatchAsync([this] {
        if (m_UpdateTimer && ioskit::RunLoop::Main().IsTimerValid(*m_UpdateTimer))
        {
            PELK_DEBUG("%s", kPausingTimerLog);
            ioskit::RunLoop::Main().InvalidateTimer(*m_UpdateTimer);
        }
        m_UpdateTimer.reset();
    });
    if (autoAnalyticsDisabled())
    {
        registerRetentionAndUpload(true);
        return;
    }
    // The visit's state belongs to the work queue; the clock stands while the task is in flight, so the time it
    // reads is the moment of the move to the background.
    OnWorkQueue([this] {
        updateSessionLength();
        m_ToForegroundTime.reset();
        m_LastSessionLengthTimestamp.reset();
        ManagerStore().setObject(ioskit::Value::Date(now() - ioskit::kUnixSecondsAtReferenceDate), kBackgroundTime);
        ManagerStore().synchronize();
        // The hand-over to the back ends may outlast the move to the background.
        const PelkUtils::MainBackgroundTask task = PelkUtils::beginMainBackgroundTask(kTaskExpiredLog);
        if (m_MessagingEnabled.load())
            m_MessagingWrapper->pelkUserUpdate(pelladromeProperties());
        registerRetentionAndUpload(true);
        PelkUtils::endMainBackgroundTask(task);
    });
}

void PelkAnalyticsManager::updateSessionLength()
{
    OnWorkQueue([this] {
        if (!m_Initialized.load() || !m_LastSessionLengthTimestamp)
            return;
        const double moment = now();
        const auto elapsed = static_cast<int64_t>(moment - *m_LastSessionLengthTimestamp);
        PelkUserDefaults& store = ManagerStore();
        store.setInteger(store.integerForKey(kSessionLengthSeconds) + std::max<int64_t>(elapsed, 0),
                         kSessionLengthSeconds);
        m_LastSessionLengthTimestamp = moment;
        store.synchronize();
    });
}

void PelkAnalyticsManager::handleAnalyticsTimer()
{
    if (m_MessagingEnabled.load())
        m_MessagingWrapper->addEvent(messaging_heartbeat, Json::object());
    registerRetentionAndUpload(false);
    updateSessionLength();
}

void PelkAnalyticsManager::registerRetentionAndUpload(bool flush)
{
    uploadEvents(flush);
}

void PelkAnalyticsManager::uploadEvents(bool flush)
{
    PELK_DEBUG("%s", kSyncingLog);
    if (flush && m_MessagingEnabled.load())
        m_MessagingWrapper->uploadToServer();
    OnWorkQueue([this] {
        if (!m_EventsEnabled || !analyticsReady() || !m_EventsClient)
            return;
        // The upload runs as the application's background work, so it may finish after the move to the background.
        const PelkUtils::MainBackgroundTask task = PelkUtils::beginMainBackgroundTask(kEventsTaskExpiredLog);
        m_EventsClient->uploadWithCompletion([task](bool) {
            PELK_DEBUG("%s", kEventsTaskDoneLog);
            PelkUtils::endMainBackgroundTask(task);
        });
    });
}

uint64_t PelkAnalyticsManager::retentionDay() const
{
    const int64_t days = dayOfEra() - ManagerStore().integerForKey(analytics_adtrack_first_play_absolute_day);
    return days < 0 ? 0 : static_cast<uint64_t>(days);
}

void PelkAnalyticsManager::convertFirstPlayTimeToGregorianIfNeeded()
{
    PelkUserDefaults& store = ManagerStore();
    const std::optional<std::string> firstSdk = store.stringForKey(kFirstSdkVersion);
    if (firstSdk && compareNumeric(*firstSdk, "1.1.0.2") > 0)
    {
        PELK_DEBUG("%s", kGregorianSkipLog);
        return;
    }
    const std::optional<std::string> stored = store.stringForKey(kFirstPlayTime);
    if (!stored)
    {
        PELK_WARN("%s", kGregorianNoTimeLog);
        return;
    }
    const std::optional<double> date = PelkUtils::dateFromFormattedISO(*stored);
    if (!date)
    {
        PELK_WARN("%s", kGregorianBadTimeLog);
        return;
    }
    const int64_t storedDay = store.integerForKey(analytics_adtrack_first_play_absolute_day);
    if (storedDay == 0)
    {
        PELK_WARN("%s", kGregorianNoDayLog);
        return;
    }
    const int64_t computedDay = dayOfEraOf(*date + PelkUtils::utcTimezoneOffset() * 3600.0);
    if (computedDay == storedDay)
        return;
    PELK_DEBUG(kGregorianMismatchLog, static_cast<long>(storedDay), static_cast<long>(computedDay), stored->c_str());
    const double moved = *date + static_cast<double>(storedDay - computedDay) * 86400.0;
    store.setObject(ioskit::Value(PelkUtils::utcFormattedISODateFrom(moved)), kFirstPlayTime);
    store.synchronize();
}

void PelkAnalyticsManager::updateServerTime(const std::optional<std::string>& time,
                                            const std::optional<std::string>& ip)
{
    if (!time)
        PELK_DEBUG("%s", kServerTimeNilLog);
    std::optional<int64_t> skew;
    if (time)
    {
        if (const std::optional<double> server = PelkUtils::dateFromFormattedServerUTCTime(*time))
            skew = static_cast<int64_t>(now() - *server);
        else
            PELK_DEBUG(kServerTimeParseLog, time->c_str());
    }
    PelkUserDefaults& store = ManagerStore();
    if (skew)
        store.setInteger(*skew, kTimeSkew);
    else
        store.removeObjectForKey(kTimeSkew);
    if (ip)
        store.setObject(ioskit::Value(*ip), kExternalIpAddress);
    else
        store.removeObjectForKey(kExternalIpAddress);
    store.synchronize();
    if (skew && std::llabs(*skew) > kSkewReportSeconds)
        invalidStateEvent(kBadTimestamp, std::llabs(*skew) > kSkewFilterSeconds ? std::optional<std::string>(kTimeSkew)
                                                                                  : std::nullopt);
}

void PelkAnalyticsManager::invalidStateEvent(const std::string& reason, const std::optional<std::string>& filter)
{
    if (autoAnalyticsDisabled())
        return;
    if (filter)
        addFilterType(*filter);
    Json fields = Json::object();
    fields[kReason] = reason;
    addAutoEvent(fields, kInvalidStates);
}

void PelkAnalyticsManager::addFilterType(const std::string& name)
{
    // "^[a-zA-Z0-9_]+$" over the whole name, checked by hand: a library pattern matcher recurses per character.
    const bool wellFormed = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_';
    });
    if (!wellFormed)
    {
        PELK_DEBUG("%s", kFilterAlphaLog);
        return;
    }
    PelkUserDefaults& store = ManagerStore();
    std::vector<std::string> filters = SplitAtComma(store.stringForKey(kFilterType).value_or(std::string()));
    if (std::find(filters.begin(), filters.end(), name) == filters.end())
    {
        filters.push_back(name);
        std::sort(filters.begin(), filters.end());
    }
    store.setObject(ioskit::Value(Joined(filters)), kFilterType);
    store.synchronize();
}

void PelkAnalyticsManager::AttributionListener::attributionChanged(const packages::PackageJson& attribution)
{
    const auto part = [&attribution](const char* key) -> std::optional<std::string> {
        const auto found = attribution.find(key);
        if (found == attribution.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    };
    const bool have = attribution.is_object();
    manager.attributionChanged(have ? part("network") : std::nullopt, have ? part("campaign") : std::nullopt, have);
}

void PelkAnalyticsManager::attributionChanged(const std::optional<std::string>& network,
                                              const std::optional<std::string>& campaign, bool haveAttribution)
{
    PELK_DEBUG(kAttributionChangedLog, haveAttribution && network ? network->c_str() : kNullText,
               haveAttribution && campaign ? campaign->c_str() : kNullText);
}
}
