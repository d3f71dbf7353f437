// PelladromeAPI: initialisation, the typed settings, the start-up continuation, the lifecycle observers and the
// event channel. The event lists and the listener are touched only by tasks of the serial event queue.
#include "publisher_sdk/PelladromeAPI.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAnalyticsManager.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkCookieManager.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkHttpUtils.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/PelkServices.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkSharedDataStore.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"

#include "kits/ios/Application.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/ClassLookup.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/ReachabilityMonitor.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLCache.h"
#include "kits/ios/Value.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>

namespace pelk
{
namespace
{
using PelkUtils::Json;

// Payloads nest no deeper than the platform lets a notification; deeper parts become null.
constexpr int kMaxPayloadDepth = 64;

// A notification's payload as JSON: data and dates, which JSON has no form of, become null and seconds.
Json PayloadJson(const ioskit::Value& value, int depth = 0)
{
    if (depth > kMaxPayloadDepth)
        return nullptr;
    switch (value.GetKind())
    {
    case ioskit::Value::Kind::Number:
        if (value.IsBoolean())
            return value.BoolValue();
        if (value.IsRealNumber())
            return value.DoubleValue();
        if (value.IsUnsignedNumber())
            return value.UnsignedLongLongValue();
        return value.LongLongValue();
    case ioskit::Value::Kind::String:
        return value.StringValue();
    case ioskit::Value::Kind::Date:
        return value.DateValue();
    case ioskit::Value::Kind::Array:
    {
        Json items = Json::array();
        for (const ioskit::Value& item : value.ArrayValue())
            items.push_back(PayloadJson(item, depth + 1));
        return items;
    }
    case ioskit::Value::Kind::Dictionary:
    {
        Json entries = Json::object();
        for (const auto& [key, item] : value.DictionaryValue())
            entries[key] = PayloadJson(item, depth + 1);
        return entries;
    }
    default:
        return nullptr;
    }
}

// What initialisation writes once before the instance becomes visible, and only reads afterwards.
struct ClassSettings
{
    Json settings = Json::object();
    int64_t gameId = 0;
    std::string apiKey;
    bool enabled = true;
    bool manageSharedCache = true;
    bool crashReportUserKeys = false;
};

// Touched only by tasks of the event queue.
struct EventState
{
    std::vector<std::string> held;
    std::vector<std::string> preReady;
    ApiEventOperation listener;
};

// Initialisation runs on the main thread; the flag keeps a second call from changing anything.
std::atomic<bool> s_Initialized{false};
ClassSettings s_Settings;
std::unique_ptr<ioskit::DispatchQueue> s_EventQueue;
EventState s_Events;
std::atomic<uint32_t> s_ReadyWord{0};
std::atomic<PelladromeAPI*> s_Instance{nullptr};
std::vector<ioskit::ObserverHandle> s_Observers;

// The host of an address ("scheme://host[:port]/path" gives "host[:port]").
std::string HostOf(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = address.find('/', start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// An event-queue task; on virtual time the main loop's clock waits while one is in flight, so what it posts to
// the main thread arrives at the same moment on every run.
void OnEventQueue(std::function<void()> task)
{
    ioskit::RunLoop::Main().BeginBackgroundWork();
    s_EventQueue->Async([task = std::move(task)] {
        task();
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

bool ListenerSet()
{
    return static_cast<bool>(s_Events.listener);
}

void AddObserver(const char* name, void (*observer)())
{
    s_Observers.push_back(ioskit::NotificationCenter::Default().AddObserver(
        name, nullptr, [observer](const ioskit::Notification&) { observer(); }));
}

// The start-up continuation, on the work queue. The services of later start-up steps join here in their order.
void StartUp()
{
    PelladromeAPI::configurationCheck();
    AddObserver(ioskit::kApplicationWillEnterForegroundNotification,
                &PelladromeAPI::applicationWillEnterForegroundNotification);
    AddObserver(ioskit::kApplicationDidBecomeActiveNotification,
                &PelladromeAPI::applicationDidBecomeActiveNotification);
    AddObserver(ioskit::kApplicationDidEnterBackgroundNotification,
                &PelladromeAPI::applicationDidEnterBackgroundNotification);
    AddObserver(ioskit::kApplicationWillResignActiveNotification,
                &PelladromeAPI::applicationWillResignActiveNotification);
    AddObserver(ioskit::kApplicationDidReceiveMemoryWarningNotification,
                &PelladromeAPI::applicationDidReceiveMemoryWarning);
    AddObserver(ioskit::kReachabilityChangedNotification, &PelladromeAPI::reachabilityChangedNotification);
    PelkSharedDataStore::init();
    PelkCookieManager::copyCookiesFromKeyStore();
    PelkUser::guestUser();
    // The session checks wait on the request queue until it starts below, in the order they were made.
    PelkActiveUser::joinHttpQueue();
    PelkActiveUser& activeUser = PelkActiveUser::sharedActive();
    activeUser.loadActiveUser();
    if (const std::optional<PelkUser> user = activeUser.getUser())
    {
        const std::string username = user->username().value_or(kNullText);
        PELK_DEBUG(kActiveUserLog, username.c_str(), PelkCookieManager::siteVisitorUid().value_or(kNullText).c_str());
        PelladromeAPI::setCrashReportUserObject(username, kUsernameKey);
    }
    if (PelkUtils::boolValue(&s_Settings.settings, "cache_warmer_disabled", false))
        PelkWebViewManager::delay();
    PelkWebViewManager::setReloadDelayMinutes(static_cast<int32_t>(
        PelkUserDefaults::remoteConfigDefaults()
            .safeNumberForKey(kPanelReloadDelayKey, ioskit::Value::Integer(PelkActiveUser::kDefaultPanelReloadDelayMinutes))
            .LongLongValue()));
    ioskit::DispatchMainAfter(PelladromeAPI::kWebViewManagerStartDelaySeconds, [] {
        PELK_DEBUG("Performing delayed initialization of WebViewManager");
        PelladromeAPI::initializeWebViewManager();
    });
    // The start-up's own events (the loaded user's) have their tasks run before the flag is set, so they wait in
    // the pre-ready list and follow the ready event on every run instead of racing it.
    s_EventQueue->Sync([] {});
    PelkUtils::testAndSet(s_ReadyWord);
    if (PelladromeAPI* api = PelladromeAPI::instance())
        api->broadcastApiEvent(PELK_API_EVENT_READY);
    // Waits for the ready event's task, which re-sends the held events, before a request can raise an event of its
    // own: an early failure's event follows them on every run.
    s_EventQueue->Sync([] {});
    PelkHttpQueueManager::sharedManager().startOpQueue();
    PelkStatisticsManager::sharedManager().startup();
    PelkAnalyticsManager::sharedManager().initialize(s_Settings.settings);
}
}

void PelladromeAPI::initialize(int64_t gameId, const std::string& apiKey, const Json& settings)
{
    if (s_Initialized.exchange(true))
        return;
    {
        const Json* dictionary = settings.is_object() ? &settings : nullptr;
        const std::string domain =
            PelkUtils::stringValue(dictionary, kDomainKey, HostOf(settingText(kProductionHostSetting)))
                .get<std::string>();
        setDomain(domain);
        setDebug(PelkUtils::boolValue(dictionary, kDebugKey, true));
        setWebViewDebug(PelkUtils::boolValue(dictionary, PELK_OPTION_DEBUG_WEBVIEW, false));
        s_Settings.enabled = PelkUtils::boolValue(dictionary, kEnabledKey, true);
        s_Settings.manageSharedCache = PelkUtils::boolValue(dictionary, kManageSharedCacheKey, true);
        s_Settings.crashReportUserKeys = PelkUtils::boolValue(dictionary, PELK_OPTION_CRASH_REPORT_USER_KEYS, false);
        s_EventQueue = std::make_unique<ioskit::DispatchQueue>(kEventQueueLabel);
        s_Events = EventState{};
        if (!s_Settings.enabled)
        {
            PELK_WARN("%s", kApiDisabledLog);
            return;
        }
        PELK_DEBUG(kApiStartLog, kSdkVersion, static_cast<long long>(gameId), domain.c_str());
        s_Settings.gameId = gameId;
        s_Settings.settings = dictionary != nullptr ? settings : Json::object();
        s_Settings.apiKey = apiKey;
        std::transform(s_Settings.apiKey.begin(), s_Settings.apiKey.end(), s_Settings.apiKey.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        static PelladromeAPI s_Api;
        // The portal's open state the bridge and the lifecycle observers read is the window control's.
        PelkWindowControl::setWindowOpenSource([] { return PelkMobile::shared().isWindowOpenIfMade(); });
        // The release store is the barrier: every setting above is seen by whoever sees the instance.
        s_Instance.store(&s_Api, std::memory_order_seq_cst);
        setCrashReportUserObject(kSdkVersion, kSdkVersionKey);
        PelkCookieManager::setApiCookie();
        configureSharedCache();
        ioskit::RunLoop::Main().BeginBackgroundWork();
        PelkUtils::runOnCoreDataThread([] {
            StartUp();
            ioskit::RunLoop::Main().EndBackgroundWork();
        });
    }
}

void PelladromeAPI::initialize(int64_t gameId, const std::string& apiKey)
{
    initialize(gameId, apiKey, Json::object());
}

PelladromeAPI::~PelladromeAPI()
{
    PelkStatisticsManager::sharedManager().shutdown();
}

PelladromeAPI* PelladromeAPI::instance()
{
    return s_Instance.load(std::memory_order_seq_cst);
}

bool PelladromeAPI::ready()
{
    return (s_ReadyWord.load(std::memory_order_seq_cst) & 1u) != 0;
}

int64_t PelladromeAPI::gameId()
{
    return instance() != nullptr ? s_Settings.gameId : 0;
}

std::string PelladromeAPI::apiKey()
{
    return instance() != nullptr ? s_Settings.apiKey : std::string();
}

std::string PelladromeAPI::pelkDomain()
{
    return domain();
}

std::string PelladromeAPI::pelkURL()
{
    return pelk::pelkURL();
}

bool PelladromeAPI::debug()
{
    return isDebug();
}

bool PelladromeAPI::webViewDebug()
{
    return isWebViewDebug();
}

bool PelladromeAPI::manageSharedCache()
{
    return instance() != nullptr && s_Settings.manageSharedCache;
}

std::optional<std::string> PelladromeAPI::panelOrientationOverride()
{
    if (instance() == nullptr)
        return std::nullopt;
    const Json value = PelkUtils::stringValue(&s_Settings.settings, kPanelOrientationOverrideKey, Json());
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

const Json& PelladromeAPI::settings()
{
    static const Json s_None = Json::object();
    return instance() != nullptr ? s_Settings.settings : s_None;
}

void PelladromeAPI::initializeWebViewManager()
{
    if (instance() == nullptr)
    {
        PELK_DEBUG("Settings not available, not initializing WebViewManager (assuming in test environment)");
        return;
    }
    PelkWebViewManager::startup(isPersistentWebViewEnabled());
}

bool PelladromeAPI::isPersistentWebViewEnabled()
{
    if (!PelkUtils::boolValue(&settings(), PELK_OPTION_PERSISTENT_WEBVIEW, true))
        return false;
    return PelkUserDefaults::remoteConfigDefaults()
        .safeNumberForKey(kPersistentWebViewKey, ioskit::Value::Boolean(true))
        .BoolValue();
}

void PelladromeAPI::configurationCheck()
{
    const std::string identifier = ioskit::Bundle::Main().BundleIdentifier();
    if (identifier.rfind(kPublisherBundlePrefix, 0) != 0)
        PELK_DEBUG(kBundlePrefixMismatchLog, kPublisherBundlePrefix, identifier.c_str());
}

void PelladromeAPI::configureSharedCache()
{
    if (!manageSharedCache())
    {
        PELK_DEBUG("%s", kSharedCacheOffLog);
        return;
    }
    PELK_DEBUG("%s", kSharedCacheConfigLog);
    ioskit::URLCache& cache = ioskit::URLCache::Shared();
    // Only the platform's default is raised; a capacity the application chose is its own.
    if (cache.MemoryCapacity() == ioskit::URLCache::kDefaultMemoryCapacity)
    {
        PELK_DEBUG(kSharedCacheBumpLog, static_cast<unsigned long>(kSharedCacheMemoryCapacity));
        cache.SetMemoryCapacity(kSharedCacheMemoryCapacity);
    }
}

void PelladromeAPI::setCrashReportUserObject(const std::string& value, const std::string& key)
{
    if (s_Settings.crashReportUserKeys)
        PelkCrashReportHelper::setUserKeyObject(value, key);
}

void PelkCrashReportHelper::setUserKeyObject(const std::string& value, const std::string& key)
{
    const ioskit::ClassEntry* entry = ioskit::ClassFromString(kCrashReporterClassName);
    const auto* reporter = entry != nullptr && entry->make ? static_cast<const CrashReporterClass*>(entry->make())
                                                          : nullptr;
    if (reporter == nullptr || !reporter->setUserValueForKey)
    {
        PELK_DEBUG(kCrashReporterMissingLog, key.c_str());
        return;
    }
    PELK_DEBUG(kCrashReportKeySetLog, key.c_str());
    reporter->setUserValueForKey(value, key);
}

void PelladromeAPI::didFinishLaunchingWithOptions(const ioskit::Value* options)
{
    // A launch with options hands their remote notification, when there is one, to the marketing messages.
    if (options == nullptr || options->IsNull())
    {
        PELK_DEBUG("%s", kNoPushPayloadLog);
        return;
    }
    if (const ioskit::Value* payload = options->Find(ioskit::kApplicationLaunchOptionsRemoteNotificationKey))
        PelkMessagingWrapper::processPushNotification(PayloadJson(*payload));
}

void PelladromeAPI::didReceiveRemoteNotification(const ioskit::Value* payload)
{
    if (payload == nullptr || payload->IsNull())
    {
        PELK_DEBUG("%s", kNoPushPayloadLog);
        return;
    }
    const ioskit::Application* application = ioskit::Application::Shared();
    if (application != nullptr && application->State() == ioskit::ApplicationState::Active)
    {
        PELK_DEBUG("%s", kPushWhileActiveLog);
        return;
    }
    PelkMessagingWrapper::processPushNotification(PayloadJson(*payload));
}

void PelladromeAPI::applicationWillEnterForegroundNotification()
{
    PELK_DEBUG("%s", kForegroundLog);
    PelkCookieManager::setApiCookie();
    if (!ready())
        return;
    // The user-changed answer goes to the portal's application state, and the visit to the analytics, with them.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    PelkUtils::runOnCoreDataThread([] {
        const bool userChanged = PelkActiveUser::sharedActive().loadActiveUser();
        PelkAnalyticsManager::sharedManager().trackForegroundVisit();
        if (PelkWindowControl::isPelladromeWindowOpen())
            PelkAnalyticsManager::sharedManager().notifyPanelOpened();
        PelkWebViewManager::broadcastAppState("app-foreground", userChanged);
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
    PelkStatisticsManager::sharedManager().resumeScheduledTasks();
    PelkWebViewManager::resumeScheduledTasks();
}

void PelladromeAPI::applicationDidBecomeActiveNotification()
{
    if (!ready())
        PELK_DEBUG("%s", kActiveNotReadyLog);
}

void PelladromeAPI::applicationDidEnterBackgroundNotification()
{
    PELK_DEBUG("%s", kBackgroundLog);
    if (!ready())
        return;
    if (PelkWindowControl::isPelladromeWindowOpen())
        PelkAnalyticsManager::sharedManager().sendPanelClosesEvent();
    PelkAnalyticsManager::sharedManager().trackBackgroundVisit();
    PelkCookieManager::copyCookiesToKeyStore();
    PelkStatisticsManager::sharedManager().pauseScheduledTasks();
    PelkWebViewManager::pauseScheduledTasks();
    PelkWebViewManager::broadcastAppState("app-background", false);
}

void PelladromeAPI::applicationWillResignActiveNotification()
{
    PelkActiveUser& activeUser = PelkActiveUser::sharedActive();
    // A guest whose data a session check already replaced by an account's (a login made on the portal or in another
    // app of the group, loaded at the next foreground) is no guest to log out: that would end the account's login.
    const PelkUtils::Json accountId = activeUser.getUserDataProperty(kIdAttribute);
    const bool holdsAccount = accountId.is_number() && accountId != 0;
    if (ready() && activeUser.isGuest() && !holdsAccount)
        activeUser.logoutActiveUser();
}

void PelladromeAPI::applicationDidReceiveMemoryWarning()
{
    if (!manageSharedCache())
        return;
    ioskit::URLCache& cache = ioskit::URLCache::Shared();
    PELK_DEBUG(kLowMemoryLog, static_cast<unsigned long>(cache.CurrentMemoryUsage()),
               static_cast<unsigned long>(cache.MemoryCapacity()));
    cache.RemoveAllCachedResponses();
}

void PelladromeAPI::reachabilityChangedNotification()
{
    PELK_DEBUG("%s", ready() ? kReachabilityChangedLog : kReachabilityNotReadyLog);
    if (ready() && PelkUtils::connected())
        PelkActiveUser::sharedActive().getUserAndGameInfo(false);
}

PelkMobile& PelladromeAPI::mobile()
{
    return PelkMobile::shared();
}

PelkServices& PelladromeAPI::services()
{
    static PelkServices s_Services;
    return s_Services;
}

void PelladromeAPI::broadcastApiEvent(const std::string& event)
{
    OnEventQueue([this, event] {
        if (!ready())
        {
            PELK_DEBUG(kQueuingPreReadyLog, event.c_str());
            s_Events.preReady.push_back(event);
            return;
        }
        if (ListenerSet())
        {
            PELK_DEBUG(kBroadcastingLog, event.c_str());
            ioskit::RunLoop::Main().DispatchAsync([listener = s_Events.listener, event] { listener(event); });
        }
        else
        {
            PELK_DEBUG(kHoldingLog, event.c_str());
            s_Events.held.push_back(event);
        }
        std::vector<std::string> queued;
        queued.swap(s_Events.preReady);
        for (const std::string& early : queued)
        {
            PELK_DEBUG(kBroadcastingQueuedLog, early.c_str());
            broadcastApiEvent(early);
        }
    });
}

void PelladromeAPI::setApiEventListener(ApiEventOperation operation)
{
    OnEventQueue([this, operation = std::move(operation)]() mutable {
        PELK_DEBUG("%s", kSetListenerLog);
        s_Events.listener = std::move(operation);
        if (!ListenerSet())
            return;
        std::vector<std::string> held;
        held.swap(s_Events.held);
        for (const std::string& event : held)
        {
            PELK_DEBUG(kSendingSavedLog, event.c_str());
            broadcastApiEvent(event);
        }
    });
}

std::vector<std::string> PelladromeAPI::pollEvents()
{
    std::vector<std::string> taken;
    s_EventQueue->Sync([&taken] { taken.swap(s_Events.held); });
    return taken;
}

void PelladromeAPI::resetForTesting()
{
    // Tasks post further tasks a bounded number of times (a re-sent event, then its delivery).
    PelkUtils::waitForCoreDataThread();
    for (int round = 0; s_EventQueue && round < 4; ++round)
        s_EventQueue->Sync([] {});
    for (const ioskit::ObserverHandle& observer : s_Observers)
        ioskit::NotificationCenter::Default().RemoveObserver(observer);
    s_Observers.clear();
    s_Instance.store(nullptr);
    PelkUtils::testAndClear(s_ReadyWord);
    s_Events = EventState{};
    s_Settings = ClassSettings{};
    s_EventQueue.reset();
    PelkHttpQueueManager::resetForTesting();
    PelkSharedDataStore::resetForTesting();
    PelkActiveUser::resetForTesting();
    PelkAnalyticsManager::resetForTesting();
    PelkMobile::resetForTesting();
    PelkWebViewManager::resetForTesting();
    PelkWindowControl::setWindowOpenSource(nullptr);
    PelkHttpUtils::setSessionEndedHandler(nullptr);
    PelkUtils::resetObjectStoreForTesting();
    setDomain(std::string());
    setDebug(false);
    setWebViewDebug(false);
    s_Initialized.store(false);
}
}
