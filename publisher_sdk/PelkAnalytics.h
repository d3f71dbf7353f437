// PelkAnalytics: the public face of the SDK's analytics: it holds no state and forwards every operation to the
// shared manager, turning JSON text arguments into dictionaries on the way.
#pragma once

#include "publisher_sdk/PelkAnalyticsManager.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pelk
{
class PelkAnalytics
{
public:
    void addEvent(const PelkUtils::Json& fields, const std::string& collection);
    void addEvent(const std::string& collection, const std::optional<std::string>& eventJson,
                  const std::optional<std::string>& commonPropsJson);
    void setCommonPropertiesJSON(const std::optional<std::string>& json);
    void setCommonProperties(const PelkUtils::Json& fields);
    void setCommonPropertiesBlock(CommonPropertiesBlock block);
    void setFilterType(const std::string& name);
    void addFilterType(const std::string& name);
    // On the work queue; returns at once.
    void start();
    std::string getAutoPropertiesJSON();
    int64_t getAutoLongLongProperty(const std::string& name);
    int32_t getAutoIntProperty(const std::string& name);
    double getAutoDoubleProperty(const std::string& name);
    bool getAutoBoolProperty(const std::string& name);
    std::optional<std::string> getAutoStringProperty(const std::string& name);
    std::optional<std::string> getAutoUTCProperty(const std::string& name);
    // Purchases: the JSON forms parse the fields first (text that is no JSON object is no fields).
    void trackPurchase(const std::string& productId);
    void trackPurchase(const std::string& productId, int32_t quantity);
    void trackPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& fields);
    void trackPurchaseJson(const std::string& productId, int32_t quantity, const std::optional<std::string>& json);
    void startPurchase(const std::string& productId, int32_t quantity, const PelkUtils::Json& fields);
    void startPurchaseJson(const std::string& productId, int32_t quantity, const std::optional<std::string>& json);
    void finishPurchase(const std::string& result, const std::string& transactionId, const PelkUtils::Json& fields);
    void finishPurchaseJson(const std::string& result, const std::string& transactionId,
                            const std::optional<std::string>& json);
    void finishPurchaseWithProductId(const std::string& result, const std::string& productId,
                                     const std::optional<std::string>& receipt, const PelkUtils::Json& fields);
    void finishPurchaseWithProductIdJson(const std::string& result, const std::string& productId,
                                         const std::optional<std::string>& receipt,
                                         const std::optional<std::string>& json);
    void gameUserUpdate(const PelkUtils::Json& fields);
    // The plain parser: text that is no JSON object updates nothing.
    void gameUserUpdateJSON(const std::optional<std::string>& json);
    std::optional<std::string> getResourceAsString(const std::string& resource, const std::string& attribute,
                                                   const std::optional<std::string>& defaultValue);
    float getResourceAsFloat(const std::string& resource, const std::string& attribute, float defaultValue);
    int32_t getResourceAsInt(const std::string& resource, const std::string& attribute, int32_t defaultValue);
    bool getResourceAsBool(const std::string& resource, const std::string& attribute, bool defaultValue);
    void setMessagingButtonCallback(std::function<void(const std::string&)> callback);

    static PelkAnalytics& shared();
};
}
