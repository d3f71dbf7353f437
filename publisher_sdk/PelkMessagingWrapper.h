// PelkMessagingWrapper: the SDK's one contact with the marketing-messages package: its start from the settings,
// events (the SDK's own under the package's prefix, every other one as raw data), purchases with their rewards,
// user properties, the in-app button callback, push notifications queued until the client exists, the flush and
// the remote resources. The shared client and the pending pushes are the class's, under one lock.
#pragma once

#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/packages/MessagingPackage.h"

#include "kits/ios/StoreKit.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk
{
class PelkMessagingWrapper
{
public:
    // False (and the client stays unset) unless the app id is positive and the key is not empty.
    bool initializeWithSettings(const PelkUtils::Json& settings, const std::string& userId);
    packages::MessagingConfig messagingConfigFromSettings(const PelkUtils::Json& settings) const;

    void addEvent(const std::string& event, const PelkUtils::Json& fields);
    void addRawEvent(const std::string& event, const PelkUtils::Json& fields);
    // With the store's transaction the purchase is recorded as validated; without one it is not recorded.
    void iapEvent(const std::optional<ioskit::PaymentTransaction>& transaction, const ioskit::StoreProduct& product,
                  const PelkUtils::Json& fields);
    void iapEventWithRawParameters(const std::string& productId, double localCost, const std::string& localCurrency,
                                   const std::optional<std::string>& receipt, const PelkUtils::Json& fields);
    void pelkUserUpdate(const PelkUtils::Json& properties);
    void gameUserUpdate(const PelkUtils::Json& fields);
    void setMessagingButtonCallback(packages::MessagingButtonCallback callback);
    void processPendingPushNotifications();
    void uploadToServer();
    bool initialized() const { return m_MessagingClient != nullptr; }
    // A copy, so no reader holds the package's resources across their replacement.
    std::optional<packages::MessagingResource> getMessagingResource(const std::string& resourceId) const;

    std::shared_ptr<packages::MessagingClient> messagingClient() const { return m_MessagingClient; }
    void setMessagingClient(std::shared_ptr<packages::MessagingClient> client)
    {
        m_MessagingClient = std::move(client);
    }

    static std::shared_ptr<packages::MessagingClient> sharedMessagingClient();
    static void setSharedMessagingClient(std::shared_ptr<packages::MessagingClient> client);
    static std::vector<PelkUtils::Json> pendingPushNotifications();
    static void processPushNotification(const PelkUtils::Json& payload);
    static packages::MessagingRewards rewardsFromProductId(const std::string& productId,
                                                           const PelkUtils::Json& fields);
    static const std::set<std::string>& userPropertyNames();
    static const std::vector<std::string>& rewardCurrencyFields();
    // The class's client and pending list cleared (tests).
    static void resetClassState();

private:
    std::shared_ptr<packages::MessagingClient> m_MessagingClient;
};
}
