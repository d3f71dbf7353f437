// PelkMessagingWrapper: the marketing package's start, options, events, purchases, user properties, pushes and
// resources.
#include "publisher_sdk/PelkMessagingWrapper.h"

#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/RunLoop.h"

#include <mutex>

namespace pelk
{
namespace
{
// How long the flush's background task keeps the application running for the package's sending.
constexpr double kUploadTaskSeconds = 40.0;

// Recursive: processing the pending list hands each entry on under the same lock.
std::recursive_mutex& ClassLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Returns the slot itself, not a copy, so callers hold ClassLock while they use it. The same lock
// guards PendingPushes: whether a push is forwarded or queued is decided in one step with the
// client's presence.
std::shared_ptr<packages::MessagingClient>& SharedClient()
{
    static std::shared_ptr<packages::MessagingClient> client;
    return client;
}

std::vector<PelkUtils::Json>& PendingPushes()
{
    static std::vector<PelkUtils::Json> pending;
    return pending;
}

std::string TextOf(const PelkUtils::Json& value)
{
    // Bytes that are not UTF-8 are replaced, because the strict writer would throw, and this text
    // is mostly made for log lines.
    return value.dump(-1, ' ', false, PelkUtils::Json::error_handler_t::replace);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// Every occurrence of the SDK's marketing prefix becomes the package's.
std::string PackageEventName(std::string name)
{
    const std::string from = messaging_;
    const std::string to = kMessagingEventPrefix;
    // The search resumes behind the inserted text. Starting again at the same place could match
    // inside the replacement and loop without end.
    for (size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
    return name;
}

// The platform's booleans are numbers: either kind gives a truth value.
std::optional<bool> BooleanOf(const PelkUtils::Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    return std::nullopt;
}

// All or nothing: one entry that is not a text makes the whole list none. An empty array is valid
// and gives an empty set; duplicates collapse.
std::optional<std::set<std::string>> TextSetOf(const PelkUtils::Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::set<std::string> texts;
    for (const PelkUtils::Json& entry : value)
    {
        if (!entry.is_string())
            return std::nullopt;
        texts.insert(entry.get<std::string>());
    }
    return texts;
}
}

bool PelkMessagingWrapper::initializeWithSettings(const PelkUtils::Json& settings, const std::string& userId)
{
    const PelkUtils::Json appIdValue = PelkUtils::numberValue(&settings, messaging_app_id, 0);
    // numberValue lets booleans through, so true would otherwise count as id 1; here it becomes 0
    // and is refused below. A real is truncated.
    const int64_t appId = appIdValue.is_boolean() ? 0 : static_cast<int64_t>(appIdValue.get<double>());
    const std::string apiKey = PelkUtils::stringValue(&settings, messaging_api_key, "").get<std::string>();
    // Refused before anything is built: no client is made, and queued pushes stay queued.
    if (appId <= 0 || apiKey.empty())
    {
        PELK_DEBUG("%s", kMessagingMissingIdLog);
        return false;
    }
    PELK_DEBUG("%s", kMessagingInitializingLog);
    packages::MessagingConfig config = messagingConfigFromSettings(settings);
    // The address comes from settingText, not from the settings passed in.
    config.resourcesAddress = settingText(kMessagingResourcesSetting);
    config.resourcesUpdated = [] {
        // The clock stands until the event is on its way to the main queue.
        ioskit::RunLoop::Main().BeginBackgroundWork();
        PelkUtils::runOnCoreDataThread([] {
            PELK_DEBUG("%s", kMessagingResourcesUpdatedLog);
            if (PelladromeAPI* api = PelladromeAPI::instance())
                api->broadcastApiEvent(PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED);
            // Pairs with BeginBackgroundWork above. It stands outside the instance check so that
            // the clock is released even when there is no API object to tell.
            ioskit::RunLoop::Main().EndBackgroundWork();
        });
    };
    const std::string journal = libraryFilePath(kMessagingJournalName);
    // The call waits for the block, which is why capturing locals by reference and moving the
    // config out are sound here.
    PelkUtils::runSyncOnMainThread([&] {
        auto client = std::make_shared<packages::MessagingClient>(appId, apiKey, userId, std::move(config));
        // The journal path is set before the client is shared, so it is in place when the first
        // push reaches it.
        client->setJournalPath(journal);
        m_MessagingClient = client;
        setSharedMessagingClient(client);
        // Must come after the client is shared: processPushNotification looks it up there and
        // would put each push back on the list if it found none.
        processPendingPushNotifications();
    });
    return true;
}

packages::MessagingConfig PelkMessagingWrapper::messagingConfigFromSettings(const PelkUtils::Json& settings) const
{
    packages::MessagingConfig config;
    // Push is on unless the setting turns it off. With no such key, or an unusable value such as a
    // text, boolValue gives true; for the latter the loop below also warns and leaves it on. A
    // false is applied by the loop.
    if (PelkUtils::boolValue(&settings, messaging_push_enabled, true))
        config.pushEnabled = true;
    if (!settings.is_object())
        return config;
    for (const auto& [key, value] : settings.items())
    {
        // Settings outside the marketing prefix belong to others and are passed over without a log
        // line.
        if (!StartsWith(key, messaging_))
            continue;
        PELK_DEBUG(kMessagingOptionLog, key.c_str(), TextOf(value).c_str());
        bool valid = true;
        if (key == messaging_collect_device_token || key == messaging_push_enabled ||
            key == messaging_in_app_messages_enabled)
        {
            const std::optional<bool> flag = BooleanOf(value);
            valid = flag.has_value();
            if (valid && key == messaging_collect_device_token)
                config.collectDeviceToken = *flag;
            else if (valid && key == messaging_push_enabled)
                config.pushEnabled = *flag;
            else if (valid)
                config.inAppMessagesEnabled = *flag;
        }
        else if (key == messaging_max_concurrent_downloads)
        {
            valid = value.is_number() && !value.is_boolean();
            if (valid)
                config.maxConcurrentDownloads = static_cast<int64_t>(value.get<double>());
        }
        else if (key == messaging_push_events)
        {
            // Moved into the config only when the whole list is valid, so a partly wrong list
            // changes nothing.
            std::optional<std::set<std::string>> events = TextSetOf(value);
            valid = events.has_value();
            if (valid)
                config.pushEvents = std::move(*events);
        }
        else if (key == messaging_app_version || key == messaging_language)
        {
            valid = value.is_string();
            // The conditional picks the field to assign to, not a value.
            if (valid)
                (key == messaging_app_version ? config.appVersion : config.language) = value.get<std::string>();
        }
        else
        {
            PELK_WARN(kMessagingUnknownOptionLog, key.c_str());
            continue;
        }
        // A bad value costs only its own option: the field keeps what it had, and the loop goes on
        // to the next key.
        if (!valid)
            PELK_WARN(kMessagingInvalidValueLog, key.c_str(), TextOf(value).c_str());
    }
    return config;
}

// Chooses between two routes. Marketing events and the push permission event go out under the
// package's name with their fields as they are; any other event goes to addRawEvent, which packs
// the fields into one JSON text. Before the start, events are dropped, not queued.
void PelkMessagingWrapper::addEvent(const std::string& event, const PelkUtils::Json& fields)
{
    if (!initialized())
        return;
    if (StartsWith(event, messaging_) || event == Messaging_push_notification_permission)
    {
        const std::string name = PackageEventName(event);
        std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
        PelkUtils::runSyncOnMainThread([&] {
            PELK_DEBUG(kMessagingEventLog, name.c_str());
            // Fields that are not a dictionary are sent as an empty one, so the event itself is
            // not lost.
            client->sendEvent(name, fields.is_object() ? fields : PelkUtils::Json::object());
        });
        return;
    }
    addRawEvent(event, fields);
}

void PelkMessagingWrapper::addRawEvent(const std::string& event, const PelkUtils::Json& fields)
{
    PelkUtils::Json copy = fields.is_object() ? fields : PelkUtils::Json::object();
    // Written into a copy, so the caller's fields stay as they were; a field already under this
    // key is overwritten.
    copy[event_name] = event;
    std::string json;
    try
    {
        // The JSON writer would turn NaN or infinity into null without complaint. Throwing here
        // sends such an event down the same path as a text that is not UTF-8, on which dump()
        // throws: it is logged and dropped whole.
        if (!PelkUtils::holdsOnlyFiniteNumbers(copy))
            throw std::invalid_argument(kWrapperNotFiniteError);
        json = copy.dump();
    }
    catch (const std::exception& error)
    {
        PELK_DEBUG(kMessagingJsonErrorLog, event.c_str(), error.what());
        return;
    }
    // The client is checked here too, because this method does not ask initialized() as addEvent
    // does.
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    if (!client)
        return;
    const std::string name = std::string(kMessagingRawEventPrefix) + event;
    PelkUtils::runSyncOnMainThread([&] {
        PELK_DEBUG(kMessagingRawEventLog, name.c_str());
        // The package receives a single field holding the whole event as text, including the name
        // added above.
        client->sendEvent(name, PelkUtils::Json{{kMessagingPayloadData, json}});
    });
}

// Builds what both purchase paths record as received: one unit of the product, the currency
// amounts found in the fields, and an optional extra item.
packages::MessagingRewards PelkMessagingWrapper::rewardsFromProductId(const std::string& productId,
                                                                      const PelkUtils::Json& fields)
{
    packages::MessagingRewards rewards;
    rewards.addItem(productId, 1);
    for (const std::string& currency : rewardCurrencyFields())
    {
        // Null marks a currency that is absent or not a number, and it is then left out instead of
        // being added as 0. A real amount is truncated: 3.9 adds 3.
        const PelkUtils::Json amount = PelkUtils::numberValue(&fields, currency, nullptr);
        if (amount.is_number())
            rewards.addCurrency(currency, static_cast<int64_t>(amount.get<double>()));
        else if (amount.is_boolean())
            rewards.addCurrency(currency, amount.get<bool>() ? 1 : 0);
    }
    // Looked up first because reading a missing key from a constant dictionary is undefined in the
    // library.
    if (fields.is_object() && fields.contains(kMessagingRewardTypeKey))
    {
        const PelkUtils::Json& type = fields[kMessagingRewardTypeKey];
        // A type that is not a text is named by its JSON form: the number 5 gives the item "5".
        rewards.addItem(type.is_string() ? type.get<std::string>() : TextOf(type), 1);
    }
    return rewards;
}

void PelkMessagingWrapper::iapEvent(const std::optional<ioskit::PaymentTransaction>& transaction,
                                    const ioskit::StoreProduct& product, const PelkUtils::Json& fields)
{
    if (!initialized())
        return;
    PELK_DEBUG(kMessagingValidatedPurchaseLog, product.identifier.c_str());
    // Without a transaction there is nothing to record as validated, so the purchase is only
    // warned about.
    if (!transaction)
    {
        PELK_WARN(kMessagingNoTransactionLog, product.identifier.c_str());
        return;
    }
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    const packages::MessagingRewards rewards = rewardsFromProductId(product.identifier, fields);
    // A transaction without an identifier is still recorded, with an empty one.
    const std::string transactionId = transaction->identifier.value_or(std::string());
    PelkUtils::runSyncOnMainThread([&] {
        client->recordValidatedPurchase(transactionId, product.identifier, product.price, product.currencyCode,
                                        transaction->quantity, rewards);
    });
}

void PelkMessagingWrapper::iapEventWithRawParameters(const std::string& productId, double localCost,
                                                     const std::string& localCurrency,
                                                     const std::optional<std::string>& receipt,
                                                     const PelkUtils::Json& fields)
{
    if (!initialized())
        return;
    PELK_DEBUG(kMessagingRawPurchaseLog, productId.c_str());
    // A missing, empty or undecodable receipt only causes a warning. The purchase is recorded
    // either way, as unvalidated and with quantity 1, and the receipt is not passed on.
    if (!receipt || receipt->empty() || PelkUtils::base64Decode(*receipt).empty())
        PELK_WARN("%s", kMessagingNoReceiptLog);
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    const packages::MessagingRewards rewards = rewardsFromProductId(productId, fields);
    PelkUtils::runSyncOnMainThread(
        [&] { client->recordUnvalidatedPurchase(rewards, localCost, localCurrency, productId, 1); });
}

// Takes just the names in userPropertyNames and adds the prefix: "session_id" is sent with it,
// "level" is left out. gameUserUpdate does the reverse, so a name goes through one of the two, not
// both.
void PelkMessagingWrapper::pelkUserUpdate(const PelkUtils::Json& properties)
{
    PelkUtils::Json update = PelkUtils::Json::object();
    if (properties.is_object())
        for (const auto& [name, value] : properties.items())
            if (userPropertyNames().count(name) != 0)
                update[std::string(kMessagingUserPropertyPrefix) + name] = value;
    PELK_DEBUG(kMessagingUserUpdateLog, TextOf(update).c_str());
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    PelkUtils::runSyncOnMainThread([&] {
        // There is no initialized() check in this method, so a missing client must be caught here.
        if (client)
            client->updateUserProperties(update);
    });
}

void PelkMessagingWrapper::gameUserUpdate(const PelkUtils::Json& fields)
{
    if (!initialized())
    {
        PELK_DEBUG(kMessagingNotInitializedLog, "gameUserUpdate");
        return;
    }
    PELK_DEBUG(kMessagingGameUserUpdateLog, TextOf(fields).c_str());
    PelkUtils::Json update = PelkUtils::Json::object();
    if (fields.is_object())
        for (const auto& [name, value] : fields.items())
            if (userPropertyNames().count(name) == 0)
                update[name] = value;
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    // This call may return before the block runs, so the client and the update are captured by
    // value; references to these locals could dangle.
    PelkUtils::runOnMainThread([client, update] { client->updateUserProperties(update); });
}

void PelkMessagingWrapper::setMessagingButtonCallback(packages::MessagingButtonCallback callback)
{
    // A callback set before the start is dropped, not kept for later; the caller has to set it
    // again.
    if (!initialized())
    {
        PELK_DEBUG(kMessagingNotInitializedLog, "setMessagingButtonCallback");
        return;
    }
    PELK_DEBUG("%s", kMessagingButtonCallbackSetLog);
    m_MessagingClient->setCustomButtonCallback(std::move(callback));
}

void PelkMessagingWrapper::processPendingPushNotifications()
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    std::vector<PelkUtils::Json>& pending = PendingPushes();
    if (pending.empty())
        return;
    PELK_DEBUG(kMessagingPendingPushLog, static_cast<int>(pending.size()));
    // The list is taken out before the loop because processPushNotification may append to it when
    // there is no client, which would break iteration over the same vector. The clear() after the
    // move guarantees an empty list.
    const std::vector<PelkUtils::Json> waiting = std::move(pending);
    pending.clear();
    for (const PelkUtils::Json& payload : waiting)
        processPushNotification(payload);
}

void PelkMessagingWrapper::uploadToServer()
{
    if (!initialized())
        return;
    PELK_DEBUG("%s", kMessagingUploadLog);
    std::shared_ptr<packages::MessagingClient> client = m_MessagingClient;
    PelkUtils::runOnMainThread([client] {
        client->sendQueuedEvents();
        const PelkUtils::MainBackgroundTask task = PelkUtils::beginMainBackgroundTask(kMessagingUploadExpiredLog);
        // The background task ends after a fixed 40 seconds; nothing here waits for the sending to
        // finish.
        ioskit::RunLoop::Main().PerformAfterDelay(kUploadTaskSeconds, [task] {
            PELK_DEBUG("%s", kMessagingUploadDoneLog);
            PelkUtils::endMainBackgroundTask(task);
        });
    });
}

std::optional<packages::MessagingResource> PelkMessagingWrapper::getMessagingResource(
    const std::string& resourceId) const
{
    if (!initialized())
    {
        PELK_WARN(kMessagingNotInitializedLog, resourceId.c_str());
        return std::nullopt;
    }
    const std::shared_ptr<const packages::MessagingResourceManager> manager = m_MessagingClient->resourceManager();
    if (!manager)
    {
        PELK_WARN(kMessagingNoResourceLog, resourceId.c_str());
        return std::nullopt;
    }
    // Returned as a copy, so it does not depend on the manager's lifetime. An unknown id gives
    // none silently, while a missing client or manager warns.
    if (const packages::MessagingResource* resource = manager->resource(resourceId))
        return *resource;
    return std::nullopt;
}

std::shared_ptr<packages::MessagingClient> PelkMessagingWrapper::sharedMessagingClient()
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    // The caller gets its own reference, which keeps the client alive even if the shared one is
    // replaced after the lock is released.
    return SharedClient();
}

void PelkMessagingWrapper::setSharedMessagingClient(std::shared_ptr<packages::MessagingClient> client)
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    SharedClient() = std::move(client);
}

std::vector<PelkUtils::Json> PelkMessagingWrapper::pendingPushNotifications()
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    // A snapshot: changing it does not touch the queue.
    return PendingPushes();
}

void PelkMessagingWrapper::processPushNotification(const PelkUtils::Json& payload)
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    if (const std::shared_ptr<packages::MessagingClient>& client = SharedClient())
    {
        PELK_DEBUG(kMessagingForwardingPushLog, TextOf(payload).c_str());
        // Called with the lock still held, so other threads' pushes wait until this one is
        // handled.
        client->handlePushNotification(payload);
        return;
    }
    PELK_DEBUG(kMessagingQueuingPushLog, TextOf(payload).c_str());
    PendingPushes().push_back(payload);
}

// This set is the dividing line between the two user updates. Adding a name here moves it from
// gameUserUpdate to pelkUserUpdate, where it is sent with the prefix.
const std::set<std::string>& PelkMessagingWrapper::userPropertyNames()
{
    static const std::set<std::string> names = {
        "total_spent_in_usd", "event_time",      "first_play_time", "num_sessions", "days_retained",
        "device_type",        "client_os_type",  "client_os_version", "country_code", "pelk_username",
        "session_id",         "idfa",            "idfv",            "client_version"};
    return names;
}

// Each entry serves both as the key looked up in a purchase's fields and as the currency's name in
// the rewards.
const std::vector<std::string>& PelkMessagingWrapper::rewardCurrencyFields()
{
    static const std::vector<std::string> fields = {soft_currency_change, hard_currency_change};
    return fields;
}

// Clears the state shared by the class. A wrapper object's own m_MessagingClient is not touched
// and still keeps its client alive.
void PelkMessagingWrapper::resetClassState()
{
    std::lock_guard<std::recursive_mutex> lock(ClassLock());
    SharedClient().reset();
    PendingPushes().clear();
}
}
