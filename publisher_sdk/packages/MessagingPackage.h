// MessagingPackage: the marketing-messages client: a configuration, one shared client made from app id, key, user
// and configuration, a queue of events, purchases and user updates that it writes to its journal when it sends the
// queue, an in-app controller that journals the push notifications it receives and calls the custom button
// callback for each message shown on its trigger event, and the resources of its document.
#pragma once

#include "publisher_sdk/packages/MessagingResources.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelk::packages
{
struct MessagingConfig
{
    bool pushEnabled = false;
    bool collectDeviceToken = false;
    std::set<std::string> pushEvents;
    bool inAppMessagesEnabled = true;
    int64_t maxConcurrentDownloads = 2;
    std::string appVersion;
    std::string language;
    std::function<void()> resourcesUpdated;
};

struct MessagingRewards
{
    void addItem(std::string name, int64_t quantity) { items.emplace_back(std::move(name), quantity); }
    void addCurrency(std::string name, int64_t amount) { currencies.emplace_back(std::move(name), amount); }
    nlohmann::ordered_json toJson() const;

    std::vector<std::pair<std::string, int64_t>> items;
    std::vector<std::pair<std::string, int64_t>> currencies;
};

using MessagingButtonCallback = std::function<void(const std::string& action)>;

class MessagingClient
{
public:
    MessagingClient(int64_t appId, std::string apiKey, std::string userId, MessagingConfig config);

    int64_t appId() const { return m_AppId; }
    const std::string& userId() const { return m_UserId; }
    const MessagingConfig& config() const { return m_Config; }

    // Queued; an event that triggers in-app messages calls the button callback with each message's action.
    void sendEvent(const std::string& name, const nlohmann::ordered_json& payload);
    void recordUnvalidatedPurchase(const MessagingRewards& rewards, double localCost, const std::string& currency,
                                   const std::string& productId, int64_t quantity);
    void updateUserProperties(const nlohmann::ordered_json& properties);
    // Appends the queue to the journal (when a path is set) and empties it.
    void sendQueuedEvents();

    // The in-app message controller's side.
    void setCustomButtonCallback(MessagingButtonCallback callback);
    void handlePushNotification(const nlohmann::ordered_json& payload);

    // A refused document keeps the resources there were and does not call the callback.
    bool loadResources(std::string_view document);
    std::shared_ptr<const MessagingResourceManager> resourceManager() const;

    void setJournalPath(std::string path);
    // Every entry sent so far, in order, and the ones still queued.
    std::vector<nlohmann::ordered_json> journal() const;
    std::vector<nlohmann::ordered_json> queue() const;

private:
    void enqueue(nlohmann::ordered_json entry);

    const int64_t m_AppId;
    const std::string m_ApiKey;
    const std::string m_UserId;
    const MessagingConfig m_Config;
    mutable std::mutex m_Mutex;
    std::vector<nlohmann::ordered_json> m_Queue;
    std::vector<nlohmann::ordered_json> m_Journal;
    std::string m_JournalPath;
    MessagingButtonCallback m_ButtonCallback;
    std::shared_ptr<const MessagingResourceManager> m_Resources;
};
}
