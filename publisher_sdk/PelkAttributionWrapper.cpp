// PelkAttributionWrapper: its refusals at initialisation, the sale's revenue and receipt, and the filtered fields.
#include "publisher_sdk/PelkAttributionWrapper.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/packages/AttributionPackage.h"

namespace pelk
{
namespace
{
std::string TextSetting(const PelkUtils::Json& settings, const char* key)
{
    return PelkUtils::stringValue(&settings, key, "").get<std::string>();
}

// The platform's booleans are numbers too.
double NumberOf(const PelkUtils::Json& number)
{
    return number.is_boolean() ? (number.get<bool>() ? 1.0 : 0.0) : number.get<double>();
}
}

void PelkAttributionWrapper::initializeWithSettings(const PelkUtils::Json& settings,
                                                    packages::AttributionDelegate* delegate)
{
    PELK_DEBUG("%s", kAttributionInitializingLog);
    PelkUtils::Json tokens = PelkUtils::Json::object();
    tokens[kSaleTokenName] = TextSetting(settings, attribution_sale);
    tokens[kSessionTokenName] = TextSetting(settings, attribution_session);
    tokens[kInstallTokenName] = TextSetting(settings, attribution_install);
    for (const auto& [event, token] : tokens.items())
    {
        if (token.get<std::string>().empty())
        {
            PELK_WARN(kAttributionMissingTokenLog, event.c_str());
            return;
        }
    }
    const std::string appToken = TextSetting(settings, attribution_app_token);
    if (appToken.empty())
    {
        PELK_WARN("%s", kAttributionMissingAppTokenLog);
        return;
    }
    const std::string environment = TextSetting(settings, attribution_environment);
    if (environment != kAttributionSandbox && environment != kAttributionProduction)
    {
        PELK_WARN(kAttributionBadEnvironmentLog, environment.c_str());
        return;
    }
    m_EventTokenMap = std::move(tokens);
    packages::AttributionConfig config(appToken, environment);
    if (environment == kAttributionSandbox)
        config.logLevel = packages::kAttributionLogVerbose;
    if (delegate != nullptr)
        config.delegate = delegate;
    packages::AttributionPackage::shared().setJournalPath(libraryFilePath(kAttributionJournalName));
    packages::AttributionPackage::shared().start(config);
}

void PelkAttributionWrapper::sendEvent(const std::string& event, const PelkUtils::Json& fields,
                                       const std::optional<PelkUtils::Bytes>& receipt)
{
    if (!initialized())
    {
        PELK_WARN(kAttributionNotInitializedLog, event.c_str());
        return;
    }
    const std::string token = PelkUtils::stringValue(&*m_EventTokenMap, event, "").get<std::string>();
    if (token.empty())
    {
        PELK_WARN(kAttributionNoTokenLog, event.c_str());
        return;
    }
    PELK_DEBUG(kAttributionSendingLog, event.c_str(), token.c_str());
    packages::AttributionEvent packageEvent(token);
    if (event == kSaleTokenName)
    {
        const double revenue = NumberOf(PelkUtils::numberValue(&fields, usd_cost, 0));
        packageEvent.setRevenue(revenue, kAttributionCurrency);
        PELK_DEBUG(kAttributionRevenueLog, revenue);
        const PelkUtils::Json transactionId = PelkUtils::stringValue(&fields, receipt_id, nullptr);
        if (receipt && transactionId.is_string())
        {
            PELK_DEBUG(kAttributionReceiptLog, transactionId.get<std::string>().c_str());
            packageEvent.setReceipt(*receipt, transactionId.get<std::string>());
        }
        else if (transactionId.is_string())
        {
            PELK_DEBUG(kAttributionTransactionLog, transactionId.get<std::string>().c_str());
            packageEvent.setTransactionId(transactionId.get<std::string>());
        }
        else
        {
            PELK_DEBUG("%s", kAttributionNoReceiptLog);
        }
    }
    packageEvent.addCallbackParameter(pelk_props, toCustomData(fields));
    trackEvent(packageEvent);
}

void PelkAttributionWrapper::trackEvent(const packages::AttributionEvent& event)
{
    packages::AttributionPackage::shared().trackEvent(event);
}

std::string PelkAttributionWrapper::toCustomData(const PelkUtils::Json& fields) const
{
    PelkUtils::Json data = PelkUtils::Json::object();
    if (fields.is_object())
    {
        const std::set<std::string>& keys = customParamKeys();
        for (const auto& [name, value] : fields.items())
            if (keys.count(name) != 0)
                data[name] = value;
    }
    return PelkUtils::toJSONString(data).value_or("{}");
}

const std::set<std::string>& PelkAttributionWrapper::customParamKeys()
{
    static const std::set<std::string> keys = {
        "device_event_id", "player_id", "site_visitor_id", "total_spent_in_usd", "num_purchases",
        "event_time_offset", "event_time", "first_play_time_offset", "first_play_time", "num_sessions",
        "days_retained", "device_type", "client_os_type", "client_os_version", "country_code", "lang_code",
        "data_connection_type", "ip_address", "external_ip_address", "pelk_user_id", "pelk_username", "pelk_plus",
        "usd_spent_on_quorbs", "pur_tier", "gamecenter_id", "gamecenter_alias", "session_id", "mac_address",
        "carrier", "idfa", "idfv", "imei", "android_id", "google_ad_id", "ad_tracking", "client_version",
        "dev_client_version", "first_client_version", "first_sdk_version", "sdk_version", "pkg_src", "time_skew",
        "bundle_id", "is_from_background", "iap_id", "local_currency_type", "local_currency_cost", "usd_cost",
        "product_id", "receipt_id", "utm_source", "utm_medium", "utm_term", "utm_content", "utm_campaign",
        "hard_currency_balance", "hard_currency_bought", "hard_currency_spent", "hard_currency_earned",
        "soft_currency_balance", "soft_currency_bought", "soft_currency_spent", "soft_currency_earned",
        "soft_currency_2_balance", "soft_currency_2_bought", "soft_currency_2_spent", "soft_currency_2_earned",
        "ab_test", "player_level", "tutorial_completed", "server_player_id", "filter_type", "game_username",
        "google_play_services_id", "google_play_services_alias", "legacy_user", "hard_currency_change",
        "soft_currency_change", "type", "discount_percent", "context_of_offer"};
    return keys;
}
}
