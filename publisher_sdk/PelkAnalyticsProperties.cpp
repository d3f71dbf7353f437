// PelkAnalyticsManager: the automatic properties: their producers, the static ones, the list each event carries
// and the typed reads.
#include "publisher_sdk/PelkAnalyticsManager.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkDevice.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"

#include "kits/gamekit/GameServices.h"
#include "kits/ios/Bundle.h"
#include "kits/ios/Device.h"
#include "kits/ios/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pelk
{
using PelkUtils::Json;
using namespace analytics;

namespace
{
// The automatic property list, in the order every event carries it.
const char* const kPropertyList[] = {
    "ad_tracking", "bundle_id", "carrier", "client_os_type", "client_os_version", "client_version", "country_code",
    "days_retained", "dev_client_version", "device_event_id", "device_type", "data_connection_type",
    "external_ip_address", "event_time_offset", "filter_type", "first_client_version", "first_play_time",
    "first_play_time_offset", "first_sdk_version", "first_server_version", "gamecenter_alias", "gamecenter_id",
    "pkg_src", "pur_tier", "ip_address", "idfa", "idfv", "pelk_plus", "pelk_user_id", "pelk_username", "mac_address",
    "sdk_version", "session_id", "num_purchases", "num_sessions", "time_skew", "imei", "google_play_services_alias",
    "google_play_services_id", "google_ad_id", "android_id", "usd_spent_on_quorbs", "lang_code", "site_visitor_id"};
const char* const kStaticList[] = {"bundle_id", "carrier", "client_os_type", "client_os_version", "client_version",
                                   "country_code", "dev_client_version", "device_type", "first_sdk_version",
                                   "first_play_time", "first_play_time_offset", "idfa", "idfv", "lang_code",
                                   "pkg_src", "mac_address", "sdk_version"};

PelkUserDefaults& PropertyStore()
{
    return PelkUserDefaults::analyticsDefaults();
}

// A stored value as JSON: null for none and for kinds JSON has no form of.
Json FromValue(const std::optional<ioskit::Value>& value)
{
    if (!value)
        return nullptr;
    if (value->IsBoolean())
        return value->BoolValue();
    if (value->IsRealNumber())
        return value->DoubleValue();
    if (value->IsNumber())
        return value->LongLongValue();
    if (value->IsString())
        return value->StringValue();
    return nullptr;
}

Json StoreString(const char* key)
{
    const std::optional<std::string> text = PropertyStore().stringForKey(key);
    return text ? Json(*text) : Json(nullptr);
}

Json StoreObject(const char* key, const Json& absent)
{
    const std::optional<ioskit::Value> value = PropertyStore().objectForKey(key);
    return value ? FromValue(value) : absent;
}

Json InfoText(const char* key)
{
    const ioskit::Value* value = ioskit::Bundle::Main().ObjectForInfoDictionaryKey(key);
    return value != nullptr && value->IsString() ? Json(value->StringValue()) : Json(nullptr);
}

Json OptionalText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json EmptyAsNull(const std::string& text)
{
    return text.empty() ? Json(nullptr) : Json(text);
}

// The leading integer of a text, as the platform's numeric text reads it (0 when it begins with none).
std::optional<int64_t> LeadingInteger(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    int64_t number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error == std::errc::result_out_of_range)
        return text.find('-') != std::string::npos ? std::numeric_limits<int64_t>::min()
                                                   : std::numeric_limits<int64_t>::max();
    return error == std::errc() ? number : 0;
}

std::optional<double> LeadingDouble(const std::string& text)
{
    double number = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && std::isfinite(number) ? number : 0.0;
}

std::string Shown(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}
}

void PelkAnalyticsManager::buildPropertyLogicBlocks()
{
    std::map<std::string, PropertyProducer>& p = m_PropertyLogicBlocks;
    p["ad_tracking"] = [] {
        ioskit::Device& device = ioskit::Device::Current();
        return device.AdvertisingIdentifier() ? Json(device.AdvertisingTrackingEnabled()) : Json(nullptr);
    };
    p["bundle_id"] = [] { return InfoText("CFBundleIdentifier"); };
    // The stand-in device has no cellular provider.
    p["carrier"] = [] { return Json(nullptr); };
    p["client_os_type"] = [] { return Json("ios"); };
    p["client_os_version"] = [] { return Json(ioskit::Device::Current().SystemVersion()); };
    p["client_version"] = [] { return InfoText("CFBundleVersion"); };
    p["country_code"] = [] { return EmptyAsNull(ioskit::Device::Current().LocaleCountryCode()); };
    p["dev_client_version"] = [] { return InfoText("CFBundleShortVersionString"); };
    p["data_connection_type"] = [] { return Json(PelkUtils::connected() ? "wifi" : "none"); };
    p["days_retained"] = [this] { return Json(retentionDay()); };
    p["device_event_id"] = [] { return Json(PelkUtils::generateUUID()); };
    p["device_type"] = [] { return Json(ioskit::Device::Current().Machine()); };
    p["event_time"] = [] { return Json(PelkUtils::utcFormattedISODate()); };
    p["event_time_offset"] = [] { return Json(PelkUtils::utcTimezoneOffset()); };
    for (const char* key : {kExternalIpAddress, kFilterType, kFirstClientVersion, kFirstPlayTime, kFirstSdkVersion,
                            kFirstServerVersion, kPlayerId, kSessionId})
        p[key] = [key] { return StoreString(key); };
    p["first_play_time_offset"] = [] { return StoreObject(kFirstPlayTimeOffset, 0.0); };
    p["gamecenter_id"] = [] { return EmptyAsNull(gamekit::GameServices::Shared().LocalPlayer().playerID); };
    p["gamecenter_alias"] = [] { return EmptyAsNull(gamekit::GameServices::Shared().LocalPlayer().alias); };
    p["idfa"] = [] { return OptionalText(ioskit::Device::Current().AdvertisingIdentifier()); };
    p["idfv"] = [] { return Json(ioskit::Device::Current().IdentifierForVendor()); };
    p["ip_address"] = [] { return Json(PelkUtils::ipAddress()); };
    p["is_from_background"] = [this] { return Json(m_IsFromBackground.load()); };
    p["pelk_plus"] = [] { return Json(PelkActiveUser::sharedActive().hasPelkPlus()); };
    p["pelk_username"] = [] { return OptionalText(PelkActiveUser::sharedActive().getUsername()); };
    p["pelk_user_id"] = [] { return Json(PelkActiveUser::sharedActive().getId()); };
    p["lang_code"] = [] { return EmptyAsNull(ioskit::Device::Current().PreferredLanguage()); };
    p["mac_address"] = [] { return Json(PelkUtils::macAddress()); };
    p["num_purchases"] = [] { return StoreObject(kNumPurchases, 0); };
    p["num_sessions"] = [] { return Json(PropertyStore().integerForKey(kNumSessions)); };
    p["time_skew"] = [] { return StoreObject(kTimeSkew, nullptr); };
    p["sdk_version"] = [] { return Json(kSdkVersion); };
    p["total_spent_in_usd"] = [] { return StoreObject(kTotalSpentInUsd, 0); };
    p["pkg_src"] = [] { return Json("com.apple.appstore"); };
    p["pur_tier"] = [] { return OptionalText(PelkActiveUser::sharedActive().getPurTier()); };
    p["usd_spent_on_quorbs"] = [] {
        const std::optional<double> spent = PelkActiveUser::sharedActive().getUSDSpentOnQuorbs();
        return spent ? Json(*spent) : Json(nullptr);
    };
    p["site_visitor_id"] = [this] {
        std::function<std::optional<std::string>()> source;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            source = m_SiteVisitorIdSource;
        }
        return source ? OptionalText(source()) : Json(nullptr);
    };
}

void PelkAnalyticsManager::setSiteVisitorIdSource(std::function<std::optional<std::string>()> source)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_SiteVisitorIdSource = std::move(source);
}

void PelkAnalyticsManager::initializePelkAutoProperties(const Json& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const std::string filter = PelkUtils::stringValue(&settings, kSettingFilter, "").get<std::string>();
    m_FilterProperties.clear();
    {
        for (size_t start = 0; !filter.empty() && start <= filter.size();)
        {
            const size_t comma = std::min(filter.find(',', start), filter.size());
            m_FilterProperties.push_back(filter.substr(start, comma - start));
            start = comma + 1;
        }
    }
    PELK_DEBUG(kFilteringLog, filter.c_str());
    const std::string mode = PelkUtils::stringValue(&settings, kSettingMode, kModeEnableAll).get<std::string>();
    if (mode == kModeDisableAll)
        PELK_DEBUG("%s", kDisabledLog);
    else if (mode == kModeCloud)
        PELK_DEBUG("%s", kCloudLog);
    else
        PELK_DEBUG("%s", kEnabledLog);
    m_AutoAnalyticsMode = mode == kModeDisableAll || mode == kModeCloud ? mode : std::string(kModeEnableAll);
    m_PelladromeCommonProperties.clear();
    if (!autoAnalyticsDisabled())
    {
        m_PelladromeCommonProperties.assign(std::begin(kPropertyList), std::end(kPropertyList));
        if (!autoAnalyticsExcludesServer())
        {
            m_PelladromeCommonProperties.emplace_back(kPlayerId);
            m_PelladromeCommonProperties.emplace_back(kTotalSpentInUsd);
        }
        std::erase_if(m_PelladromeCommonProperties, [this](const std::string& name) {
            return std::find(m_FilterProperties.begin(), m_FilterProperties.end(), name) != m_FilterProperties.end();
        });
    }
    initStaticCommonFieldsCache();
}

void PelkAnalyticsManager::initStaticCommonFieldsCache()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_StaticProperties = Json::object();
    Json statics = Json::object();
    for (const char* name : kStaticList)
        statics[name] = getFieldValue(name);
    if (!autoAnalyticsExcludesServer())
        statics[kPlayerId] = getFieldValue(kPlayerId);
    m_StaticProperties = std::move(statics);
}

Json PelkAnalyticsManager::getFieldValue(const std::string& name)
{
    std::call_once(m_ProducersOnce, [this] { buildPropertyLogicBlocks(); });
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (const auto found = m_StaticProperties.find(name); found != m_StaticProperties.end())
        return *found;
    const auto producer = m_PropertyLogicBlocks.find(name);
    return producer != m_PropertyLogicBlocks.end() ? producer->second() : Json(nullptr);
}

Json PelkAnalyticsManager::pelladromeProperties()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    Json properties = Json::object();
    if (autoAnalyticsDisabled())
        return properties;
    for (const std::string& name : m_PelladromeCommonProperties)
        properties[name] = getFieldValue(name);
    properties[kEventTime] = getFieldValue(kEventTime);
    return properties;
}

std::string PelkAnalyticsManager::getAutoPropertiesJSON()
{
    return PelkUtils::toJSONString(pelladromeProperties()).value_or(std::string());
}

int64_t PelkAnalyticsManager::getAutoLongLongProperty(const std::string& name)
{
    const Json value = getFieldValue(name);
    if (value.is_number_integer() || value.is_boolean())
        return value.is_boolean() ? value.get<bool>() : value.get<int64_t>();
    if (value.is_number_float())
        return static_cast<int64_t>(value.get<double>());
    if (value.is_string())
        return *LeadingInteger(value.get<std::string>());
    PELK_WARN(kNotNumberLog, name.c_str(), Shown(value).c_str());
    return 0;
}

int32_t PelkAnalyticsManager::getAutoIntProperty(const std::string& name)
{
    const Json value = getFieldValue(name);
    if (value.is_number_integer() || value.is_boolean())
        return static_cast<int32_t>(value.is_boolean() ? value.get<bool>() : value.get<int64_t>());
    if (value.is_number_float())
        return static_cast<int32_t>(value.get<double>());
    if (value.is_string())
        return static_cast<int32_t>(*LeadingInteger(value.get<std::string>()));
    PELK_WARN(kNotIntLog, name.c_str(), Shown(value).c_str());
    return 0;
}

double PelkAnalyticsManager::getAutoDoubleProperty(const std::string& name)
{
    const Json value = getFieldValue(name);
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string())
        return *LeadingDouble(value.get<std::string>());
    PELK_WARN(kNotDoubleLog, name.c_str(), Shown(value).c_str());
    return 0.0;
}

bool PelkAnalyticsManager::getAutoBoolProperty(const std::string& name)
{
    const Json value = getFieldValue(name);
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string())
    {
        // The platform's text truth: a leading Y, y, T, t or a digit 1 to 9 after optional zeros and signs.
        const std::string& text = value.get_ref<const std::string&>();
        for (const char c : text)
        {
            if (c == ' ' || c == '+' || c == '-' || c == '0')
                continue;
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        return false;
    }
    PELK_WARN(kNotBoolLog, name.c_str(), Shown(value).c_str());
    return false;
}

std::optional<std::string> PelkAnalyticsManager::getAutoStringProperty(const std::string& name)
{
    const Json value = getFieldValue(name);
    if (value.is_string())
        return value.get<std::string>();
    PELK_WARN(kNotStringLog, name.c_str(), Shown(value).c_str());
    return std::nullopt;
}

std::optional<std::string> PelkAnalyticsManager::getAutoUTCProperty(const std::string& name)
{
    const std::optional<std::string> text = getAutoStringProperty(name);
    if (!text)
    {
        PELK_WARN(kUtcNotFoundLog, name.c_str());
        return std::nullopt;
    }
    if (!PelkUtils::dateFromFormattedISO(*text))
    {
        PELK_WARN(kNotUtcLog, name.c_str(), text->c_str());
        return std::nullopt;
    }
    return text;
}
}
