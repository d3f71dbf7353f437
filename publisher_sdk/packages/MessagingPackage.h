// MessagingPackage: the marketing-messages client: a configuration, one shared client made from app id, key, user
// and configuration, a queue of events, purchases and user updates that it writes to its journal when it sends the
// queue, an in-app controller that journals the push notifications it receives and calls the custom button
// callback for each message shown on its trigger event, and the resources of its document, fetched from the
// configuration's address when the client is made. The fetch and the button callbacks run on the client's own
// thread; on virtual time the main loop's clock stands while either is in flight.
#pragma once

#include "publisher_sdk/packages/MessagingResources.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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
    // Called on the thread that read a document: the client's own for its fetch.
    std::function<void()> resourcesUpdated;
    // The resources document's address; empty fetches nothing.
    std::string resourcesAddress;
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
    // Waits for the work its thread is running, drops what has not begun, then stops the thread.
    ~MessagingClient();
    MessagingClient(const MessagingClient&) = delete;
    MessagingClient& operator=(const MessagingClient&) = delete;

    int64_t appId() const { return m_AppId; }
    const std::string& userId() const { return m_UserId; }
    const MessagingConfig& config() const { return m_Config; }

    // Queued; an event that triggers in-app messages calls the button callback with each message's action, on the
    // client's thread, in the document's order.
    void sendEvent(const std::string& name, const nlohmann::ordered_json& payload);
    // A purchase the store's transaction vouches for: the package validates it by the transaction.
    void recordValidatedPurchase(const std::string& transactionId, const std::string& productId, double localCost,
                                 const std::string& currency, int64_t quantity, const MessagingRewards& rewards);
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
    // Returns once the client's thread has run everything handed to it so far (tests).
    void waitUntilIdle();

    // A document above this size is refused unread.
    static constexpr size_t kMaxDocumentBytes = 16u << 20;

private:
    void enqueue(nlohmann::ordered_json entry);
    void fetchResources();
    // Runs on the client's thread, in the order handed over.
    void post(std::function<void()> work);
    void workLoop();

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

    // The client's thread and its work, under m_WorkMutex.
    std::mutex m_WorkMutex;
    std::condition_variable m_WorkChanged;
    std::deque<std::function<void()>> m_Work;
    bool m_WorkRunning = false;
    bool m_Stopping = false;
    std::thread m_Worker;
};
}
