// PelkActiveUser: loading, setting and clearing the active user, its data in the shared store, the session check
// and its answer, the tokens, the expired-session mark and the notification counters. What changes the user runs
// on the work queue; the fields are read from any thread under the object's lock.
#include "publisher_sdk/PelkActiveUser.h"

#include "publisher_sdk/PelkAnalyticsManager.h"
#include "publisher_sdk/PelkAnalyticsTexts.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkCookieManager.h"
#include "publisher_sdk/PelkStatisticsManager.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkHttpQueueManager.h"
#include "publisher_sdk/PelkHttpUtils.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkSharedDataStore.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLLoading.h"

#include <cmath>
#include <limits>
#include <memory>

namespace pelk
{
namespace
{
using PelkUtils::Json;

struct ActiveUserShared
{
    std::mutex mutex;
    std::unique_ptr<PelkActiveUser> instance;
    SessionSubmit submit;
};

ActiveUserShared& ActiveUsers()
{
    // Lives for the whole process: the work queue's tasks may reach it while statics are destroyed.
    static ActiveUserShared* state = new ActiveUserShared();
    return *state;
}

void ActiveUserTask(std::function<void()> task)
{
    PelkUtils::runOnCoreDataThreadHoldingClock(std::move(task));
}

void RaiseUserEvent(const char* event)
{
    if (PelladromeAPI* api = PelladromeAPI::instance())
        api->broadcastApiEvent(event);
}

// A number read from outside as a signed 64-bit integer: an integer within range, a boolean as 0 or 1, a finite
// fraction cut toward zero; anything else (a text, 2^70, none) is none.
std::optional<int64_t> OutsideIntegerValue(const Json& dictionary, const char* key)
{
    if (!dictionary.is_object())
        return std::nullopt;
    const auto found = dictionary.find(key);
    if (found == dictionary.end())
        return std::nullopt;
    const Json& value = *found;
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned())
    {
        const uint64_t number = value.get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return static_cast<int64_t>(number);
        return std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        // 2^63 is the first value past the range; both bounds are exact doubles.
        if (std::isfinite(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0)
            return static_cast<int64_t>(number);
    }
    return std::nullopt;
}

int64_t OutsideInteger(const Json& dictionary, const char* key, int64_t fallback)
{
    return OutsideIntegerValue(dictionary, key).value_or(fallback);
}

int32_t OutsideInt32(const Json& dictionary, const char* key, int32_t fallback)
{
    const int64_t number = OutsideInteger(dictionary, key, fallback);
    if (number > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

std::optional<std::string> OutsideText(const Json& dictionary, const char* key)
{
    if (!dictionary.is_object())
        return std::nullopt;
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// How a value shows in a line: a text as itself, none as "(null)", anything else as compact JSON.
std::string ShownValue(const Json& dictionary, const char* key)
{
    if (!dictionary.is_object() || !dictionary.contains(key) || dictionary[key].is_null())
        return kNullText;
    const Json& value = dictionary[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string UserDataItemName()
{
    return PelkSharedDataStore::userDataItemName();
}
}

PelkActiveUser::PelkActiveUser()
{
    readDefaults();
}

void PelkActiveUser::readDefaults()
{
    PelkUserDefaults& defaults = PelkUserDefaults::globalUserDefaults();
    characterToken = defaults.stringForKey(kCharacterTokenKey).value_or(std::string());
    unreadGuildMessages = defaults.boolForKey(kGuildNotificationsKey);
    const int64_t summary = defaults.integerForKey(kSummaryNotificationsKey);
    summaryCount = summary > std::numeric_limits<int32_t>::max() || summary < std::numeric_limits<int32_t>::min()
                       ? 0
                       : static_cast<int32_t>(summary);
}

PelkActiveUser& PelkActiveUser::sharedActive()
{
    ActiveUserShared& state = ActiveUsers();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.instance)
        state.instance.reset(new PelkActiveUser());
    return *state.instance;
}

void PelkActiveUser::setSessionSubmitter(SessionSubmit submit)
{
    ActiveUserShared& state = ActiveUsers();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.submit = std::move(submit);
}

void PelkActiveUser::joinHttpQueue()
{
    {
        ActiveUserShared& state = ActiveUsers();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.submit)
            state.submit = &PelkActiveUser::submitToHttpQueue;
    }
    PelkHttpUtils::setSessionEndedHandler([] { sharedActive().invalidateActiveUser(); });
}

void PelkActiveUser::submitToHttpQueue(const ioskit::URLRequest& request, SessionSuccess onSuccess,
                                       SessionFailure onFailure)
{
    PelkHttpQueueManager::sharedManager().submitUrlRequest(
        request, PelkHttpUtils::errorHandlerBlock(
                     [onSuccess = std::move(onSuccess)](const PelkHttpResultRef& result, const Json& answer) {
                         onSuccess(result->statusCode(), answer);
                     },
                     [onFailure = std::move(onFailure)](const PelkHttpResultRef&) { onFailure(); }));
}

bool PelkActiveUser::loadActiveUser()
{
    PelkHttpQueueManager::sharedManager().reloadCookies();
    bool readFailed = false;
    Json userData = sharedUserData(&readFailed);
    bool forceCheck = false;
    if (readFailed)
    {
        PELK_WARN(kLoadUserDataExceptionLog, (std::string("keychain read of ") + UserDataItemName() + " failed").c_str());
        if (!isGuest())
        {
            PELK_WARN("%s", kLoadUserDataKeepLog);
            getUserAndGameInfo(true);
            return false;
        }
        PELK_WARN("%s", kLoadUserDataGuestLog);
        userData = guestUserData();
        forceCheck = true;
    }
    const bool changed = setActiveUser(userData, std::nullopt);
    PELK_DEBUG(kActiveUserLoadedLog, ShownValue(userData, kUsernameAttribute).c_str(), ShownValue(userData, kIdAttribute).c_str());
    getUserAndGameInfo(forceCheck);
    return changed;
}

void PelkActiveUser::loginActiveUser(const Json& message)
{
    ActiveUserTask([message] {
        PelkActiveUser& self = sharedActive();
        self.clearExpiredSessionId();
        PelkCookieManager::copyCookiesToKeyStore();
        const Json data = PelkUtils::dictionaryValue(&message, kLoginDataKey, Json());
        const Json token = PelkUtils::stringValue(&message, kLoginTokenKey, Json());
        self.setActiveUser(data.is_object() ? std::optional<Json>(data) : std::nullopt,
                           token.is_string() ? std::optional<std::string>(token.get<std::string>()) : std::nullopt);
        self.getUserAndGameInfo(true);
        RaiseUserEvent(PELK_API_EVENT_LOGIN_COMPLETE);
    });
}

void PelkActiveUser::logoutActiveUser()
{
    clearActiveUser(false);
}

void PelkActiveUser::invalidateActiveUser()
{
    clearActiveUser(true);
}

void PelkActiveUser::clearActiveUser(bool expire)
{
    ActiveUserTask([expire] {
        PelkActiveUser& self = sharedActive();
        PELK_DEBUG("%s", kClearingSessionLog);
        PelkCookieManager::clearSessionCookies();
        PelkCookieManager::copyCookiesToKeyStore();
        if (expire)
            self.markExpiredSessionId();
        else
            self.clearExpiredSessionId();
        self.setActiveUser(std::nullopt, std::nullopt);
    });
}

bool PelkActiveUser::setActiveUser(const std::optional<Json>& userData, const std::optional<std::string>& authToken)
{
    PelkUtils::verifyWorkThread();
    const Json data = userData && userData->is_object() && userData->contains(kIdAttribute) ? *userData
                                                                                             : guestUserData();
    const int64_t id = OutsideInteger(data, kIdAttribute, 0);
    const std::string username = OutsideText(data, kUsernameAttribute).value_or(kGuestUsername);
    PELK_DEBUG(kSetActiveUserLog, username.c_str(), std::to_string(id).c_str());

    std::optional<PelkUser> user = PelkUser::fetchUser(id);
    if (!user)
        user = PelkUser::create();
    if (user)
    {
        user->setId(id);
        user->setUsername(username);
        // An empty token is no token: it never replaces the one the user has.
        if (authToken && !authToken->empty() && id != 0)
            user->setGameAuthToken(*authToken);
    }
    bool changed = false;
    int64_t previous = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = activeUserId;
        if (id != activeUserId)
        {
            registerGamePlay = registerGamePlay || id != 0;
            changed = true;
        }
        activeUserId = id;
    }
    updateUserData(data);
    PelkUtils::saveManagedObjects();
    // A guest who became an account keeps what the guest played, sent at once.
    if (previous == 0 && id != 0)
    {
        convertGuestStatisticsToUser(id);
        PelkStatisticsManager::sharedManager().scheduleImmediateFlush();
    }
    if (changed)
        RaiseUserEvent(PELK_API_EVENT_USER_CHANGED);
    PelkCookieManager::validateRememberMe();
    const std::optional<std::string> storedToken = user ? user->gameAuthToken() : std::nullopt;
    bool tokenChanged = false;
    if (storedToken)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (storedToken != gameAuthToken)
        {
            gameAuthToken = storedToken;
            tokenChanged = true;
        }
    }
    if (tokenChanged)
        RaiseUserEvent(PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED);
    PelladromeAPI::setCrashReportUserObject(username, kUsernameKey);
    return changed;
}

void PelkActiveUser::convertGuestStatisticsToUser(int64_t userId)
{
    PelkStatisticsManager& statistics = PelkStatisticsManager::sharedManager();
    const std::vector<PelkObjectRef> records = statistics.statisticRecords(0);
    if (records.empty())
        return;
    PELK_DEBUG(kConvertGuestStatsLog, static_cast<long long>(userId));
    for (const PelkObjectRef& record : records)
    {
        const std::optional<int64_t> value = record->integerValue(kRecordValueAttribute);
        const std::optional<std::string> name = record->textValue(kRecordStatisticNameAttribute);
        if (value && name)
            statistics.submit(*value, *name, userId, false, ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate);
        PelkUtils::deleteObject(record);
    }
    PelkUtils::saveManagedObjects();
}

void PelkActiveUser::updateUserData(const std::optional<Json>& userData)
{
    ActiveUserTask([userData] { sharedActive().publishUserData(userData); });
}

void PelkActiveUser::publishUserData(const std::optional<Json>& userData)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        activeUserData = userData && userData->is_object() ? *userData : Json::object();
    }
    if (!userData)
        return;
    setSharedUserData(*userData);
    if (userData->is_object())
        updateNotificationCount(OutsideInt32(*userData, kNotificationsCountKey, 0), kSummaryType, std::nullopt);
}

Json PelkActiveUser::sharedUserData(bool* outReadFailed) const
{
    int status = 0;
    const std::optional<std::string> text = PelkSharedDataStore::getItem(UserDataItemName(), &status);
    if (status != 0 && outReadFailed != nullptr)
        *outReadFailed = true;
    std::optional<Json> parsed = PelkUtils::parseJSON(text);
    return parsed ? std::move(*parsed) : guestUserData();
}

void PelkActiveUser::setSharedUserData(const Json& userData)
{
    if (!OutsideIntegerValue(userData, kIdAttribute))
        return;
    PelkSharedDataStore::setItem(UserDataItemName(), PelkUtils::toJSONString(userData));
}

Json PelkActiveUser::guestUserData()
{
    Json data = Json::object();
    data[kUsernameAttribute] = kGuestUsername;
    data[kIdAttribute] = 0;
    data[kPointsKey] = 0;
    data[kPointsAwayKey] = 50;
    data[kAvatarUrlKey] = settingText(kGuestAvatarSetting);
    data[kChatAvatarUrlKey] = settingText(kGuestChatAvatarSetting);
    data[kLevelBadgeUrlKey] = settingText(kGuestLevelBadgeSetting);
    data[kBannedKey] = false;
    data[kPremiumKey] = false;
    return data;
}

void PelkActiveUser::getUserAndGameInfo(bool force)
{
    ActiveUserTask([force] {
        SessionSubmit submit;
        {
            ActiveUserShared& state = ActiveUsers();
            std::lock_guard<std::mutex> lock(state.mutex);
            submit = state.submit;
        }
        sharedActive().getUserAndGameInfo(force, submit);
    });
}

void PelkActiveUser::getUserAndGameInfo(bool force, const SessionSubmit& submit)
{
    getExpiredActiveUserId();
    const double now = ioskit::HostSeconds();
    bool registering = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const double elapsed = lastRequestSeconds ? now - *lastRequestSeconds : 0.0;
        if (!force && !registerGamePlay && lastRequestSeconds && elapsed < kSessionCheckIntervalSeconds)
        {
            PELK_DEBUG("%s", kTooSoonLog);
            return;
        }
        PELK_DEBUG("%s", kVerifySessionLog);
        registering = registerGamePlay;
        lastRequestSeconds = now;
        registerGamePlay = false;
    }
    const std::string address =
        PelkUtils::getGameResourceUrl(PelladromeAPI::gameId(), std::string(kSessionCheckPath),
                                      registering ? std::optional<std::string>(kRegisterGameplayQuery) : std::nullopt);
    const ioskit::URLRequest request = PelkUtils::mutableHTTPRequest(address, false);
    if (!submit)
    {
        PELK_WARN("%s", kNoSessionSubmitterLog);
        return;
    }
    // The handlers run on the queue's thread; they reach the active user as it is then.
    submit(
        request,
        [](long status, const Json& answer) {
            ActiveUserTask([status, answer] { sharedActive().handleSessionResponse(status, answer); });
        },
        [force, registering] { ActiveUserTask([force, registering] { sharedActive().sessionCheckFailed(force, registering); }); });
}

void PelkActiveUser::sessionCheckFailed(bool force, bool registered)
{
    if (registered)
    {
        std::lock_guard<std::mutex> lock(mutex);
        registerGamePlay = true;
    }
    scheduleGetUserAndGameInfoRetry(force);
}

void PelkActiveUser::scheduleGetUserAndGameInfoRetry(bool force)
{
    if (!PelkUtils::connected())
    {
        PELK_DEBUG("%s", kRetryWaitsLog);
        return;
    }
    PELK_DEBUG("%s", kRetryScheduledLog);
    ioskit::DispatchMainAfter(kRetryDelaySeconds, [force] { sharedActive().getUserAndGameInfo(force); });
}

void PelkActiveUser::handleSessionResponse(long status, const Json& answer)
{
    PELK_DEBUG(kPlayRequestCompleteLog, status);
    const Json* answerObject = answer.is_object() ? &answer : nullptr;
    const Json infoValue = PelkUtils::dictionaryValue(answerObject, kUserInfoKey, Json());
    const bool hasInfo = infoValue.is_object();
    const Json info = hasInfo ? infoValue : Json::object();
    const int64_t serverId = OutsideInteger(info, kIdAttribute, getId());
    const std::string token = OutsideText(answerObject != nullptr ? answer : Json(), kAuthTokenKey).value_or(std::string());
    PelkAnalyticsManager::sharedManager().updateServerTime(OutsideText(answerObject != nullptr ? answer : Json(), analytics::kServerTimeKey),
                                                           OutsideText(answerObject != nullptr ? answer : Json(), analytics::kServerIpKey));
    const Json config = PelkUtils::dictionaryValue(answerObject, kConfigKey, Json());
    if (config.is_object())
        storeRemoteConfig(config);
    if (serverId != 0 || isGuest())
    {
        setGameAuthToken(token, serverId);
        // An answer without the user's data leaves the data the user has.
        if (hasInfo)
            updateUserData(info);
    }
    else
    {
        invalidateActiveUser();
    }
    const Json statistics = PelkUtils::arrayValue(answerObject, kManifestStatisticsKey, Json());
    const Json badges = PelkUtils::arrayValue(answerObject, kManifestBadgesKey, Json());
    PelkStatisticsManager::sharedManager().updateStatistics(
        statistics.is_array() ? std::optional<Json>(statistics) : std::nullopt,
        badges.is_array() ? std::optional<Json>(badges) : std::nullopt);
    PelkAnalyticsManager::sharedManager().playerInfoEvent(Json::object());
    PelladromeAPI::initializeWebViewManager();
    PelkWebViewManager::setLatestPanelFingerprint(OutsideText(answerObject != nullptr ? answer : Json(), "panel_fingerprint"));
}

void PelkActiveUser::storeRemoteConfig(const Json& config)
{
    PELK_DEBUG(kRemoteSettingsLog, config.dump().c_str());
    PelkUserDefaults& remote = PelkUserDefaults::remoteConfigDefaults();
    for (const char* flag : {events, messaging, kPersistentWebViewKey, attribution, adtrack})
        remote.setBool(PelkUtils::boolValue(&config, flag, true), flag);
    const int32_t delayMinutes = OutsideInt32(config, kPanelReloadDelayKey, kDefaultPanelReloadDelayMinutes);
    PelkWebViewManager::setReloadDelayMinutes(delayMinutes);
    remote.setInteger(delayMinutes, kPanelReloadDelayKey);
    remote.synchronize();
    PelkCookieManager::setApiCookie();
}

std::optional<PelkUser> PelkActiveUser::getUser()
{
    return PelkUser::fetchUser(getId());
}

int64_t PelkActiveUser::getId() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return activeUserId;
}

bool PelkActiveUser::isGuest() const
{
    return getId() == 0;
}

std::optional<std::string> PelkActiveUser::getUsername() const
{
    return getUserDataStringProperty(kUsernameAttribute);
}

std::optional<std::string> PelkActiveUser::getPurTier() const
{
    return getUserDataStringProperty(kPurTierKey);
}

std::optional<double> PelkActiveUser::getJoinDate() const
{
    const std::optional<std::string> text = getUserDataStringProperty(kJoinDateKey);
    return text ? PelkUtils::dateFromFormattedServerUTCTime(*text) : std::nullopt;
}

std::optional<double> PelkActiveUser::getPurLinkDate() const
{
    const std::optional<std::string> text = getUserDataStringProperty(kPurLinkDateKey);
    return text ? PelkUtils::dateFromFormattedServerUTCTime(*text) : std::nullopt;
}

std::optional<double> PelkActiveUser::getUSDSpentOnQuorbs() const
{
    Json data;
    {
        std::lock_guard<std::mutex> lock(mutex);
        data = activeUserData.value_or(Json::object());
    }
    const Json number = PelkUtils::parseNumber(&data, kSpentOnQuorbsKey, Json());
    if (!number.is_number() || number.is_boolean())
        return std::nullopt;
    return number.get<double>();
}

bool PelkActiveUser::hasPelkPlus() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return activeUserData && PelkUtils::boolValue(&*activeUserData, kPremiumKey, false);
}

std::optional<std::string> PelkActiveUser::getUserDataStringProperty(const std::string& key,
                                                                     const std::optional<std::string>& defaultValue) const
{
    const Json value = getUserDataProperty(key);
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : defaultValue;
}

Json PelkActiveUser::getUserDataProperty(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!activeUserData || !activeUserData->contains(key))
        return Json();
    return (*activeUserData)[key];
}

std::optional<std::string> PelkActiveUser::getGameAuthToken() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return gameAuthToken;
}

void PelkActiveUser::setGameAuthToken(const std::optional<std::string>& token, int64_t userId)
{
    const std::optional<std::string> taken = userId == 0 ? std::optional<std::string>(kGuestMarkerToken) : token;
    // An empty or missing token never replaces the one the user has.
    if (!taken || taken->empty() || taken == getGameAuthToken())
        return;
    ActiveUserTask([value = *taken, userId] {
        PelkActiveUser& self = sharedActive();
        std::optional<PelkUser> user = PelkUser::fetchUser(userId);
        if (!user)
            return;
        {
            std::lock_guard<std::mutex> lock(self.mutex);
            self.gameAuthToken = value;
        }
        user->setGameAuthToken(value);
        PelkUtils::saveManagedObjects();
        RaiseUserEvent(PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED);
    });
}

std::string PelkActiveUser::getCharacterToken() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return characterToken;
}

void PelkActiveUser::setCharacterToken(const std::optional<std::string>& token)
{
    ActiveUserTask([value = token.value_or(std::string())] {
        PelkActiveUser& self = sharedActive();
        {
            std::lock_guard<std::mutex> lock(self.mutex);
            self.characterToken = value;
        }
        PelkUserDefaults& defaults = PelkUserDefaults::globalUserDefaults();
        defaults.setObject(ioskit::Value(value), kCharacterTokenKey);
        PelkWebViewManager::broadcastCharacterToken();
        defaults.synchronize();
    });
}

void PelkActiveUser::invalidateCharacterToken(const std::optional<std::string>& invalidToken)
{
    ActiveUserTask([invalidToken] {
        PelkActiveUser& self = sharedActive();
        if (invalidToken && !invalidToken->empty())
        {
            if (self.getCharacterToken() != *invalidToken)
            {
                PELK_DEBUG("%s", kCharacterTokenIgnoredLog);
                return;
            }
            PELK_DEBUG("%s", kCharacterTokenInvalidLog);
            self.setCharacterToken(std::string());
        }
        else
        {
            PELK_DEBUG("%s", kCharacterTokenInitialLog);
        }
        RaiseUserEvent(PELK_API_EVENT_CHARACTER_TOKEN_REQUEST);
    });
}

void PelkActiveUser::updateNotificationCount(int32_t count, const std::string& type,
                                             const std::optional<std::string>& category)
{
    bool changed = false;
    bool guild = false;
    int32_t summary = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (type == kSummaryType && count != summaryCount)
        {
            summaryCount = count;
            changed = true;
        }
        else if (type == kChatType && category == kGuildCategory && (count > 0) != unreadGuildMessages)
        {
            unreadGuildMessages = count > 0;
            changed = true;
        }
        guild = unreadGuildMessages;
        summary = summaryCount;
    }
    if (changed)
        RaiseUserEvent(PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED);
    PelkUserDefaults& defaults = PelkUserDefaults::globalUserDefaults();
    defaults.setBool(guild, kGuildNotificationsKey);
    defaults.setInteger(summary, kSummaryNotificationsKey);
    defaults.synchronize();
}

int32_t PelkActiveUser::summaryNotificationCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return summaryCount;
}

bool PelkActiveUser::hasUnreadGuildMessages() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return unreadGuildMessages;
}

int64_t PelkActiveUser::getExpiredActiveUserId()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (expiredSessionId != -1)
            return expiredSessionId;
    }
    const std::optional<Json> mark = PelkUtils::parseJSON(PelkSharedDataStore::getItem(kSessionExpiredItem));
    const int64_t id = mark ? OutsideInteger(*mark, kExpiredUserIdKey, 0) : 0;
    std::lock_guard<std::mutex> lock(mutex);
    expiredSessionId = id;
    return expiredSessionId;
}

bool PelkActiveUser::isExpiredSession()
{
    return getExpiredActiveUserId() > 0;
}

void PelkActiveUser::markExpiredSessionId()
{
    if (isGuest())
    {
        clearExpiredSessionId();
        return;
    }
    Json mark = Json::object();
    {
        std::lock_guard<std::mutex> lock(mutex);
        expiredSessionId = activeUserId;
        mark[kExpiredUserIdKey] = activeUserId;
    }
    mark[kExpiredKey] = kExpiredTrue;
    PelkSharedDataStore::setItem(kSessionExpiredItem, PelkUtils::toJSONString(mark));
}

void PelkActiveUser::clearExpiredSessionId()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        expiredSessionId = 0;
    }
    PelkSharedDataStore::setItem(kSessionExpiredItem, std::string());
}

void PelkActiveUser::resetForTesting()
{
    ActiveUserShared& state = ActiveUsers();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.instance.reset();
}
}
