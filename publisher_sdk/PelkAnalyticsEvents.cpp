// PelkAnalyticsManager: the event pipeline: game and automatic events, the game's common properties, the
// processing of one event, "player_info", the portal panel's event and the marketing operations of the facade.
#include "publisher_sdk/PelkAnalyticsManager.h"

#include "publisher_sdk/PelkActiveUser.h"
#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkAttributionWrapper.h"
#include "publisher_sdk/PelkDates.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"

#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Value.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

namespace pelk
{
using PelkUtils::Json;
using namespace analytics;

namespace
{
const char* const kTrackedPlayerFields[] = {"email",          "fb_email",      "fb_user_id",   "fb_username",
                                            "pelk_user_id",   "pelk_username", kPelkJoinDate, "pur_tier",
                                            kPurLinkDate,     "site_visitor_id", "twitter_id", "usd_spent_on_quorbs"};

PelkUserDefaults& PipelineStore()
{
    return PelkUserDefaults::analyticsDefaults();
}

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool MessagingOnly(const std::string& collection)
{
    return collection.rfind(kMessagingPrefix, 0) == 0 || collection == kPushPermissionEvent;
}

// The SDK's collections the attribution service hears of, under its own event names.
std::optional<std::string> AttributionEventName(const std::string& collection)
{
    static const std::map<std::string, std::string> names = {
        {kInstalls, kInstallTokenName}, {"iap_transactions", kSaleTokenName}, {kSessionStarts, kSessionTokenName}};
    const auto found = names.find(collection);
    return found != names.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

Json DateOrNull(const std::optional<double>& date)
{
    return date ? Json(PelkUtils::utcFormattedISODateFrom(*date)) : Json(nullptr);
}
}

void PelkAnalyticsManager::addEvent(const Json& fields, const std::string& collection)
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (!autoAnalyticsDisabled() && Listed(m_AutoEvents, collection) && !Listed(m_FilterProperties, collection))
    {
        PELK_WARN(kIgnoringAutoEventLog, collection.c_str());
        return;
    }
    lock.unlock();
    addEventInternal(fields, collection, std::nullopt);
}

void PelkAnalyticsManager::addEvent(const std::string& collection, const std::optional<std::string>& eventJson,
                                    const std::optional<std::string>& commonPropsJson)
{
    const Json fields = PelkAnalyticsUtils::parseAnalyticsMapFromJSON(eventJson);
    setCommonProperties(PelkAnalyticsUtils::parseAnalyticsMapFromJSON(commonPropsJson));
    addEvent(fields, collection);
}

void PelkAnalyticsManager::addAutoEvent(const Json& fields, const std::string& collection,
                                        const std::optional<std::string>& receipt)
{
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (Listed(m_FilterProperties, collection))
    {
        PELK_DEBUG(kSuppressingLog, collection.c_str());
        return;
    }
    lock.unlock();
    addEventInternal(fields, collection, receipt);
}

void PelkAnalyticsManager::addEventInternal(const Json& fields, const std::string& collection,
                                            const std::optional<std::string>& receipt)
{
    collectCommonProperties();
    const Json own = fields.is_object() ? fields : Json::object();
    // Work-queue state only: the event's processing reads the fields the queue owns.
    auto process = [this, own, collection, receipt] {
        if (m_MessagingEnabled.load() && MessagingOnly(collection))
        {
            m_MessagingWrapper->addEvent(collection, own);
            return;
        }
        if (!analyticsReady())
            return;
        PELK_DEBUG(kAddingEventLog, collection.c_str());
        m_EventAdded = true;
        Json outgoing = Json::object();
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            if (m_CommonProperties)
            {
                outgoing = *m_CommonProperties;
                if (m_DidGetCommonPropsTimeout.exchange(false))
                    outgoing[kPelkWarning] = kStaleCommonProps;
            }
        }
        for (const auto& [name, value] : own.items())
            outgoing[name] = value;
        const Json automatic = pelladromeProperties();
        for (const auto& [name, value] : automatic.items())
            outgoing[name] = value;
        const auto firstServer = outgoing.find(kFirstServerVersion);
        if (firstServer != outgoing.end() && firstServer->is_null())
        {
            const auto server = outgoing.find(kServerVersion);
            if (server != outgoing.end() && !server->is_null())
            {
                const Json scraped = *server;
                PELK_DEBUG(kScrapingLog, kFirstServerVersion, kServerVersion, scraped.dump().c_str());
                if (scraped.is_string())
                    PipelineStore().setObject(ioskit::Value(scraped.get<std::string>()), kFirstServerVersion);
                else
                    PipelineStore().setObject(ioskit::Value(scraped.dump()), kFirstServerVersion);
                PipelineStore().synchronize();
                outgoing[kFirstServerVersion] = scraped;
            }
        }
        if (collection == kPlayerInfo && !refreshPlayerInfoFields(outgoing))
        {
            PELK_DEBUG("%s", kPlayerInfoUnchangedLog);
            return;
        }
        if (m_AttributionEnabled)
        {
            if (const std::optional<std::string> event = AttributionEventName(collection))
            {
                // The receipt's bytes as the purchase brought them.
                const std::optional<PelkUtils::Bytes> receiptData =
                    receipt ? std::optional<PelkUtils::Bytes>(PelkUtils::Bytes(receipt->begin(), receipt->end()))
                            : std::nullopt;
                m_AttributionWrapper->sendEvent(*event, outgoing, receiptData);
            }
        }
        if (m_EventsEnabled && m_EventsClient)
        {
            try
            {
                m_EventsClient->addEvent(outgoing, collection);
            }
            catch (const EventsClientException& failure)
            {
                PELK_WARN(kEventsExceptionLog, failure.name.c_str(), failure.what());
            }
            catch (const std::exception& failure)
            {
                PELK_WARN(kEventsExceptionLog, "NSException", failure.what());
            }
        }
        if (m_MessagingEnabled.load())
            m_MessagingWrapper->addEvent(collection, outgoing);
    };
    if (PelkUtils::isOnCoreDataThread())
    {
        process();
        return;
    }
    ioskit::RunLoop::Main().BeginBackgroundWork();
    PelkUtils::runOnCoreDataThread([process = std::move(process)] {
        process();
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

Json PelkAnalyticsManager::commonProperties()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_CommonProperties ? *m_CommonProperties : Json::object();
}

void PelkAnalyticsManager::setCommonProperties(const std::optional<Json>& properties)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!properties || !properties->is_object() || properties->empty())
        m_CommonProperties.reset();
    else
    {
        // Only what JSON can carry survives, as the events that take them are JSON.
        Json parsed = PelkAnalyticsUtils::parseAnalyticsMapFromJSON(PelkUtils::toJSONString(*properties));
        if (parsed.empty())
            m_CommonProperties.reset();
        else
            m_CommonProperties = std::move(parsed);
    }
    m_CommonPropertiesBlock = nullptr;
}

CommonPropertiesBlock PelkAnalyticsManager::commonPropertiesBlock()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_CommonPropertiesBlock;
}

void PelkAnalyticsManager::setCommonPropertiesBlock(CommonPropertiesBlock block)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_CommonPropertiesBlock = std::move(block);
}

void PelkAnalyticsManager::collectCommonProperties()
{
    const CommonPropertiesBlock block = commonPropertiesBlock();
    if (!block)
        return;
    // Shared with a call that misses the limit and runs later.
    auto result = std::make_shared<Json>();
    const bool inTime = PelkUtils::runSyncOnMainThreadWithTimeout(commonPropertiesTimeout(),
                                                                  [block, result] { *result = block(); });
    if (inTime)
    {
        setCommonProperties(result->is_object() ? std::optional<Json>(*result) : std::nullopt);
        return;
    }
    PELK_WARN("%s", kCommonPropsTimeoutLog);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_CommonProperties)
        m_DidGetCommonPropsTimeout.store(true);
}

void PelkAnalyticsManager::playerInfoEvent(const Json& fields)
{
    if (autoAnalyticsDisabled())
        return;
    addAutoEvent(fields, kPlayerInfo);
}

bool PelkAnalyticsManager::refreshPlayerInfoFields(Json& fields)
{
    Json stored = Json::object();
    if (const std::optional<std::string> text = PipelineStore().stringForKey(kPlayerInfo))
    {
        Json parsed = Json::parse(*text, nullptr, false);
        if (parsed.is_object())
            stored = std::move(parsed);
    }
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    stored[kPelkJoinDate] = DateOrNull(user.getJoinDate());
    stored[kPurLinkDate] = DateOrNull(user.getPurLinkDate());
    bool changed = false;
    for (const char* field : kTrackedPlayerFields)
    {
        const auto given = fields.find(field);
        if (given != fields.end())
        {
            const auto known = stored.find(field);
            const Json old = known != stored.end() ? *known : Json(nullptr);
            if (!fieldValueEqualsValue(*given, old))
            {
                stored[field] = *given;
                changed = true;
            }
        }
        else if (!stored.contains(field))
            stored[field] = nullptr;
    }
    // The stored values keep the tracked order, so the event and the store read the same every time.
    Json ordered = Json::object();
    for (const char* field : kTrackedPlayerFields)
        ordered[field] = stored[field];
    for (const auto& [name, value] : ordered.items())
        fields[name] = value;
    PipelineStore().setObject(ioskit::Value(ordered.dump()), kPlayerInfo);
    PipelineStore().synchronize();
    return changed;
}

bool PelkAnalyticsManager::fieldValueEqualsValue(const Json& a, const Json& b)
{
    if (a.is_null() && b.is_null())
        return true;  // the one null value is the same object
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>();
    if (a.is_boolean() && b.is_boolean())
        return a.get<bool>() == b.get<bool>();
    if (a.is_string() && b.is_string())
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    return false;
}

void PelkAnalyticsManager::notifyPanelOpened()
{
    m_PanelClosesEvent.setValueForFieldIfEmtpy("panel_opened_time_local", Json(PelkUtils::utcFormattedISODate()));
}

void PelkAnalyticsManager::updatePanelClosesEvent(const std::optional<Json>& payload)
{
    if (!payload || !payload->is_object())
    {
        ioskit::PlatformLog("%s", kPanelEmptyPayloadLog);
        return;
    }
    const Json field = payload->value("event", Json());
    const Json value = payload->value("value", Json());
    const Json op = payload->value("type", Json());
    const std::string fieldName = field.is_string() ? field.get<std::string>() : field.dump();
    if (op == "replace")
    {
        m_PanelClosesEvent.replaceValueForField(fieldName, value.is_null() ? std::nullopt : std::optional<Json>(value));
        return;
    }
    if (value.is_number())
    {
        m_PanelClosesEvent.updateValueForField(fieldName, value.get<double>(),
                                               op.is_string() ? op.get<std::string>() : op.dump());
        return;
    }
    const std::string opText = op.is_string() ? op.get<std::string>() : op.dump();
    const std::string valueText = value.is_string() ? value.get<std::string>() : value.dump();
    ioskit::PlatformLog(kPanelInvalidLog, opText.c_str(), valueText.c_str());
}

void PelkAnalyticsManager::sendPanelClosesEvent()
{
    const Json fields = m_PanelClosesEvent.pop();
    if (!fields.empty())
        addAutoEvent(fields, m_PanelClosesEvent.eventName());
}

void PelkAnalyticsManager::gameUserUpdate(const Json& fields)
{
    PelkUtils::runOnCoreDataThreadHoldingClock([this, fields] { m_MessagingWrapper->gameUserUpdate(fields); });
}

void PelkAnalyticsManager::setMessagingButtonCallback(std::function<void(const std::string&)> callback)
{
    PelkUtils::runOnCoreDataThreadHoldingClock(
        [this, callback = std::move(callback)] { m_MessagingWrapper->setMessagingButtonCallback(callback); });
}

std::optional<packages::MessagingResource> PelkAnalyticsManager::messagingResource(const std::string& resource)
{
    if (!m_MessagingWrapper || !m_MessagingEnabled.load())
    {
        PELK_WARN("%s", kNoMessagingLog);
        return std::nullopt;
    }
    std::optional<packages::MessagingResource> found = m_MessagingWrapper->getMessagingResource(resource);
    if (!found)
        PELK_WARN(kResourceNotFoundLog, resource.c_str());
    return found;
}

std::optional<std::string> PelkAnalyticsManager::getResourceAsString(const std::string& resource,
                                                                     const std::string& attribute,
                                                                     const std::optional<std::string>& defaultValue)
{
    const std::optional<packages::MessagingResource> found = messagingResource(resource);
    if (!found)
        return defaultValue;
    // A missing attribute with no default stays none, as the package's read answers its default.
    const std::string text = found->attributeAsString(attribute, defaultValue.value_or(std::string()));
    return !defaultValue && text.empty() ? std::nullopt : std::optional<std::string>(text);
}

bool PelkAnalyticsManager::getResourceAsBool(const std::string& resource, const std::string& attribute,
                                             bool defaultValue)
{
    const std::optional<packages::MessagingResource> found = messagingResource(resource);
    return found ? found->attributeAsBool(attribute, defaultValue) : defaultValue;
}

float PelkAnalyticsManager::getResourceAsFloat(const std::string& resource, const std::string& attribute,
                                               float defaultValue)
{
    const std::optional<packages::MessagingResource> found = messagingResource(resource);
    return found ? static_cast<float>(found->attributeAsFloat(attribute, defaultValue)) : defaultValue;
}

int32_t PelkAnalyticsManager::getResourceAsInt(const std::string& resource, const std::string& attribute,
                                               int32_t defaultValue)
{
    const std::optional<packages::MessagingResource> found = messagingResource(resource);
    if (!found)
        return defaultValue;
    const int64_t number = found->attributeAsInteger(attribute, defaultValue);
    // A number the game's integer cannot hold answers the default rather than a wrapped one.
    return number < INT32_MIN || number > INT32_MAX ? defaultValue : static_cast<int32_t>(number);
}
}
