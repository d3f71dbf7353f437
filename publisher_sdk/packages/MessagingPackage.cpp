// MessagingPackage: the marketing client's queue, journal, in-app controller and resources.
#include "publisher_sdk/packages/MessagingPackage.h"

#include <fstream>

namespace pelk::packages
{
nlohmann::ordered_json MessagingRewards::toJson() const
{
    nlohmann::ordered_json rewards = {{"items", nlohmann::ordered_json::array()},
                                      {"currencies", nlohmann::ordered_json::array()}};
    for (const auto& [name, quantity] : items)
        rewards["items"].push_back({{"name", name}, {"quantity", quantity}});
    for (const auto& [name, amount] : currencies)
        rewards["currencies"].push_back({{"name", name}, {"amount", amount}});
    return rewards;
}

MessagingClient::MessagingClient(int64_t appId, std::string apiKey, std::string userId, MessagingConfig config)
    : m_AppId(appId), m_ApiKey(std::move(apiKey)), m_UserId(std::move(userId)), m_Config(std::move(config))
{
}

void MessagingClient::enqueue(nlohmann::ordered_json entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(std::move(entry));
}

void MessagingClient::sendEvent(const std::string& name, const nlohmann::ordered_json& payload)
{
    enqueue({{"event", name}, {"payload", payload}});
    MessagingButtonCallback callback;
    std::vector<std::string> actions;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Config.inAppMessagesEnabled && m_Resources)
            actions = m_Resources->buttonActionsFor(name);
        callback = m_ButtonCallback;
    }
    // Called outside the lock: the callback may send events of its own.
    if (callback)
        for (const std::string& action : actions)
            callback(action);
}

void MessagingClient::recordUnvalidatedPurchase(const MessagingRewards& rewards, double localCost,
                                                const std::string& currency, const std::string& productId,
                                                int64_t quantity)
{
    enqueue({{"purchase", productId},
             {"validated", false},
             {"local_cost", localCost},
             {"local_currency", currency},
             {"quantity", quantity},
             {"rewards", rewards.toJson()}});
}

void MessagingClient::updateUserProperties(const nlohmann::ordered_json& properties)
{
    enqueue({{"user_update", properties}});
}

void MessagingClient::sendQueuedEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_JournalPath.empty() && !m_Queue.empty())
    {
        std::ofstream out(m_JournalPath, std::ios::binary | std::ios::app);
        for (const nlohmann::ordered_json& entry : m_Queue)
            out << entry.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace) << '\n';
    }
    for (nlohmann::ordered_json& entry : m_Queue)
        m_Journal.push_back(std::move(entry));
    m_Queue.clear();
}

void MessagingClient::setCustomButtonCallback(MessagingButtonCallback callback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ButtonCallback = std::move(callback);
}

void MessagingClient::handlePushNotification(const nlohmann::ordered_json& payload)
{
    enqueue({{"push", payload}});
}

bool MessagingClient::loadResources(std::string_view document)
{
    std::optional<MessagingResourceManager> manager = MessagingResourceManager::fromDocument(document);
    if (!manager)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Resources = std::make_shared<const MessagingResourceManager>(std::move(*manager));
    }
    if (m_Config.resourcesUpdated)
        m_Config.resourcesUpdated();
    return true;
}

std::shared_ptr<const MessagingResourceManager> MessagingClient::resourceManager() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Resources;
}

void MessagingClient::setJournalPath(std::string path)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_JournalPath = std::move(path);
}

std::vector<nlohmann::ordered_json> MessagingClient::journal() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Journal;
}

std::vector<nlohmann::ordered_json> MessagingClient::queue() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue;
}
}
