// PelkAnalytics: the forwarding rows.
#include "publisher_sdk/PelkAnalytics.h"

#include "publisher_sdk/PelkAnalyticsTexts.h"
#include "publisher_sdk/PelkAnalyticsUtils.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkThreads.h"

#include "kits/ios/RunLoop.h"

namespace pelk
{
namespace
{
// Gives callers one object for analytics and passes each call on to the shared analytics manager,
// which does the work. Around that forwarding it adds three things: debug lines for some calls,
// shorter overloads that fill in defaults, and variants that turn JSON text into fields before
// joining the ordinary path. Start-up is the exception in timing, since it is queued on the core
// data thread rather than run in the caller. The object itself holds no analytics state here, so
// results and ordering depend on the manager.
PelkAnalyticsManager& Manager()
{
    return PelkAnalyticsManager::sharedManager();
}
}

PelkAnalytics& PelkAnalytics::shared()
{
    // Built on the first call and kept for the rest of the process; the language makes this
    // initialization happen once even when several threads arrive together.
    static PelkAnalytics s_Analytics;
    return s_Analytics;
}

void PelkAnalytics::addEvent(const PelkUtils::Json& fields, const std::string& collection)
{
    Manager().addEvent(fields, collection);
}

void PelkAnalytics::addEvent(const std::string& collection, const std::optional<std::string>& eventJson,
                             const std::optional<std::string>& commonPropsJson)
{
    // Both JSON texts go on unparsed, unlike in the other JSON variants, so absent or malformed
    // text is the manager's to handle.
    Manager().addEvent(collection, eventJson, commonPropsJson);
}

void PelkAnalytics::setCommonPropertiesJSON(const std::optional<std::string>& json)
{
    // The log format needs a C string, so an absent text goes through OrNull as a null pointer
    // instead of being dereferenced. The line is written before parsing and therefore shows the
    // text as it was received.
    PELK_DEBUG(analytics::kSetCommonJsonLog, OrNull(json ? json->c_str() : nullptr));
    Manager().setCommonProperties(PelkAnalyticsUtils::parseAnalyticsMapFromJSON(json));
}

void PelkAnalytics::setCommonProperties(const PelkUtils::Json& fields)
{
    Manager().setCommonProperties(fields);
}

void PelkAnalytics::setCommonPropertiesBlock(CommonPropertiesBlock block)
{
    // The text is passed as an argument to "%s", so a percent sign in it would not be read as a
    // format.
    PELK_DEBUG("%s", analytics::kAddingCommonBlockLog);
    // The block arrived by value, so it can be moved on without copying what it captured; it must
    // not be used here after this line.
    Manager().setCommonPropertiesBlock(std::move(block));
}

void PelkAnalytics::setFilterType(const std::string& name)
{
    Manager().addFilterType(name);
}

void PelkAnalytics::addFilterType(const std::string& name)
{
    Manager().addFilterType(name);
}

void PelkAnalytics::start()
{
    // Background work begins on the calling thread, before the task is queued, so the span also
    // covers the time the task waits for its turn. Beginning it inside the task would leave that
    // wait uncovered.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    PelkUtils::runOnCoreDataThread([] {
        // Runs on the core data thread, so a caller of start() must not take its return as a sign
        // that the manager has started.
        Manager().start();
        // Closes the span opened by the caller, once the manager's start has returned. The two
        // calls must stay paired: an early return added above this line would leave the background
        // work open.
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}

std::string PelkAnalytics::getAutoPropertiesJSON()
{
    return Manager().getAutoPropertiesJSON();
}

int64_t PelkAnalytics::getAutoLongLongProperty(const std::string& name)
{
    return Manager().getAutoLongLongProperty(name);
}

int32_t PelkAnalytics::getAutoIntProperty(const std::string& name)
{
    return Manager().getAutoIntProperty(name);
}

double PelkAnalytics::getAutoDoubleProperty(const std::string& name)
{
    return Manager().getAutoDoubleProperty(name);
}

bool PelkAnalytics::getAutoBoolProperty(const std::string& name)
{
    return Manager().getAutoBoolProperty(name);
}

std::optional<std::string> PelkAnalytics::getAutoStringProperty(const std::string& name)
{
    return Manager().getAutoStringProperty(name);
}

std::optional<std::string> PelkAnalytics::getAutoUTCProperty(const std::string& name)
{
    return Manager().getAutoUTCProperty(name);
}

void PelkAnalytics::trackPurchase(const std::string& productId)
{
    // The short overloads chain: a product id alone becomes quantity 1, then gains an empty object
    // as its fields, and reaches the three-argument form. Only that last one logs and forwards, so
    // a purchase is logged once whichever overload was called.
    trackPurchase(productId, 1);
}

void PelkAnalytics::trackPurchase(const std::string& productId, int32_t quantity)
{
    // An explicit empty object, because a default-constructed Json would be null rather than a
    // dictionary without entries.
    trackPurchase(productId, quantity, PelkUtils::Json::object());
}

void PelkAnalytics::trackPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& fields)
{
    PELK_DEBUG(analytics::kTrackingPurchaseFacadeLog, productId.c_str(), quantity);
    Manager().trackPurchase(productId, quantity, fields);
}

void PelkAnalytics::trackPurchaseJson(const std::string& productId, int32_t quantity,
                                      const std::optional<std::string>& json)
{
    // Goes through this class's own overload rather than straight to the manager, so the JSON
    // variant writes the same debug line.
    trackPurchase(productId, quantity, PelkAnalyticsUtils::parseAnalyticsMapFromJSON(json));
}

void PelkAnalytics::startPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& fields)
{
    PELK_DEBUG(analytics::kStartingPurchaseFacadeLog, productId.c_str(), quantity);
    Manager().startPurchase(productId, quantity, fields);
}

void PelkAnalytics::startPurchaseJson(const std::string& productId, int32_t quantity,
                                      const std::optional<std::string>& json)
{
    // As with tracking, the parsed fields take the ordinary start path and its debug line.
    startPurchase(productId, quantity, PelkAnalyticsUtils::parseAnalyticsMapFromJSON(json));
}

void PelkAnalytics::finishPurchase(const std::string& result, const std::string& transactionId,
                                   const PelkUtils::Json& fields)
{
    Manager().finishPurchase(result, transactionId, fields);
}

void PelkAnalytics::finishPurchaseJson(const std::string& result, const std::string& transactionId,
                                       const std::optional<std::string>& json)
{
    finishPurchase(result, transactionId, PelkAnalyticsUtils::parseAnalyticsMapFromJSON(json));
}

void PelkAnalytics::finishPurchaseWithProductId(const std::string& result, const std::string& productId,
                                                const std::optional<std::string>& receipt,
                                                const PelkUtils::Json& fields)
{
    Manager().finishPurchaseWithProductId(result, productId, receipt, fields);
}

void PelkAnalytics::finishPurchaseWithProductIdJson(const std::string& result, const std::string& productId,
                                                    const std::optional<std::string>& receipt,
                                                    const std::optional<std::string>& json)
{
    // The receipt is handed on untouched, and absent stays absent; only the fields are parsed from
    // JSON.
    finishPurchaseWithProductId(result, productId, receipt, PelkAnalyticsUtils::parseAnalyticsMapFromJSON(json));
}

void PelkAnalytics::gameUserUpdate(const PelkUtils::Json& fields)
{
    Manager().gameUserUpdate(fields);
}

void PelkAnalytics::gameUserUpdateJSON(const std::optional<std::string>& json)
{
    // This uses the general parser, whose result may be empty, instead of the analytics map parser
    // used by the purchase variants. When it yields nothing, no update is sent at all, rather than
    // one with empty fields.
    const std::optional<PelkUtils::Json> fields = PelkUtils::parseJSON(json);
    if (fields)
        gameUserUpdate(*fields);
}

std::optional<std::string> PelkAnalytics::getResourceAsString(const std::string& resource,
                                                              const std::string& attribute,
                                                              const std::optional<std::string>& defaultValue)
{
    // The default travels with the request, so the choice between it and a stored value is made in
    // the manager, as in the typed getters below.
    return Manager().getResourceAsString(resource, attribute, defaultValue);
}

float PelkAnalytics::getResourceAsFloat(const std::string& resource, const std::string& attribute, float defaultValue)
{
    return Manager().getResourceAsFloat(resource, attribute, defaultValue);
}

int32_t PelkAnalytics::getResourceAsInt(const std::string& resource, const std::string& attribute,
                                        int32_t defaultValue)
{
    return Manager().getResourceAsInt(resource, attribute, defaultValue);
}

bool PelkAnalytics::getResourceAsBool(const std::string& resource, const std::string& attribute, bool defaultValue)
{
    return Manager().getResourceAsBool(resource, attribute, defaultValue);
}

void PelkAnalytics::setMessagingButtonCallback(std::function<void(const std::string&)> callback)
{
    // The callback is moved into the manager's call, and this object keeps no copy of it.
    Manager().setMessagingButtonCallback(std::move(callback));
}
}
