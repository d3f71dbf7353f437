// MessagingPackage: the marketing client's queue, journal, in-app controller, resources and its thread.
#include "publisher_sdk/packages/MessagingPackage.h"

#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"

#include <fstream>

namespace pelk::packages
{
// Both arrays exist before the loops run, so empty rewards still give {"items": [], "currencies":
// []}. Entries keep the order they were added, and a name added twice appears twice rather than
// being summed.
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

namespace
{
constexpr double kFetchTimeoutSeconds = 30.0;
}

MessagingClient::MessagingClient(int64_t appId, std::string apiKey, std::string userId, MessagingConfig config)
    : m_AppId(appId), m_ApiKey(std::move(apiKey)), m_UserId(std::move(userId)), m_Config(std::move(config))
{
    // Started in the body, once every member is built, because workLoop uses the mutex, the
    // condition variable and the deque at once.
    m_Worker = std::thread([this] { workLoop(); });
    // Posted rather than called, so the constructor does not wait for the network.
    // resourcesUpdated may therefore run before the caller has finished storing the new client.
    if (!m_Config.resourcesAddress.empty())
        post([this] { fetchResources(); });
}

MessagingClient::~MessagingClient()
{
    {
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        m_Stopping = true;
    }
    m_WorkChanged.notify_all();
    // A thread cannot join itself, so the client must not be destroyed from one of its own
    // callbacks.
    m_Worker.join();
}

void MessagingClient::post(std::function<void()> work)
{
    // The clock stands until the work has run, so what it sends arrives at the same moment on every run.
    ioskit::RunLoop::Main().BeginBackgroundWork();
    {
        // The push follows BeginBackgroundWork because the worker may finish the item as soon as
        // it is visible, and its EndBackgroundWork must not come before the matching begin.
        std::lock_guard<std::mutex> lock(m_WorkMutex);
        m_Work.push_back(std::move(work));
    }
    // Wakes every waiter: waitUntilIdle sleeps on the same condition variable, so a single wake-up
    // could go to it and leave the worker asleep.
    m_WorkChanged.notify_all();
}

void MessagingClient::workLoop()
{
    std::unique_lock<std::mutex> lock(m_WorkMutex);
    for (;;)
    {
        m_WorkChanged.wait(lock, [this] { return m_Stopping || !m_Work.empty(); });
        if (m_Stopping)
        {
            // A client going away starts nothing more; what waited for it no longer holds the clock.
            for (size_t i = 0; i < m_Work.size(); ++i)
                ioskit::RunLoop::Main().EndBackgroundWork();
            m_Work.clear();
            m_WorkChanged.notify_all();
            return;
        }
        std::function<void()> work = std::move(m_Work.front());
        m_Work.pop_front();
        // Set before the mutex is released; otherwise waitUntilIdle could see an empty deque and
        // return while the last item is still running.
        m_WorkRunning = true;
        // The work runs unlocked because a button callback may call sendEvent, which reaches post
        // and takes this non-recursive mutex again.
        lock.unlock();
        work();
        ioskit::RunLoop::Main().EndBackgroundWork();
        lock.lock();
        m_WorkRunning = false;
        m_WorkChanged.notify_all();
    }
}

// Also waits for work that running callbacks post meanwhile. Called from the client's own thread
// it would not return, since m_WorkRunning stays true until the calling work ends.
void MessagingClient::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_WorkMutex);
    m_WorkChanged.wait(lock, [this] { return m_Work.empty() && !m_WorkRunning; });
}

// A failed request, a status other than 200 or an oversized body leaves the resources as they
// were, and resourcesUpdated is not called. An empty body gets as far as loadResources, where it
// fails to parse.
void MessagingClient::fetchResources()
{
    ioskit::URLRequest request;
    request.url = m_Config.resourcesAddress;
    request.timeoutIntervalSeconds = kFetchTimeoutSeconds;
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    if (!ioskit::URLConnection::SendSynchronousRequest(request, response, body) || response.statusCode != 200 ||
        body.size() > kMaxDocumentBytes)
        return;
    loadResources(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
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
        // The actions and the callback are copied under one lock, so a later loadResources or
        // setCustomButtonCallback does not change what this event posts. With no callback set, the
        // actions are dropped, not kept for a later one.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Config.inAppMessagesEnabled && m_Resources)
            actions = m_Resources->buttonActionsFor(name);
        callback = m_ButtonCallback;
    }
    // On the client's thread, outside every lock: the callback may send events of its own.
    if (callback)
        for (std::string& action : actions)
            post([callback, action = std::move(action)] { callback(action); });
}

// The argument order differs from recordValidatedPurchase: here the currency comes directly before
// the product id. Both are strings, so swapping them still compiles.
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

void MessagingClient::recordValidatedPurchase(const std::string& transactionId, const std::string& productId,
                                              double localCost, const std::string& currency, int64_t quantity,
                                              const MessagingRewards& rewards)
{
    enqueue({{"purchase", productId},
             {"validated", true},
             {"transaction", transactionId},
             {"local_cost", localCost},
             {"local_currency", currency},
             {"quantity", quantity},
             {"rewards", rewards.toJson()}});
}

void MessagingClient::updateUserProperties(const nlohmann::ordered_json& properties)
{
    enqueue({{"user_update", properties}});
}

// The lock is held throughout, so the file and m_Journal get the same order, and an entry added
// meanwhile waits for the next send. Without a path the entries still move to m_Journal.
void MessagingClient::sendQueuedEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_JournalPath.empty() && !m_Queue.empty())
    {
        std::ofstream out(m_JournalPath, std::ios::binary | std::ios::app);
        // Bytes that are not UTF-8 are replaced, as dump would otherwise throw halfway through the
        // queue. Line breaks inside strings are escaped, which keeps one entry per line. The
        // entries are moved out only after this loop has read them.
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

// The document is parsed without the lock, which is taken just to swap the pointer. A caller still
// holding the previous manager keeps a valid one.
bool MessagingClient::loadResources(std::string_view document)
{
    if (document.size() > kMaxDocumentBytes)
        return false;
    std::optional<MessagingResourceManager> manager = MessagingResourceManager::fromDocument(document);
    if (!manager)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Resources = std::make_shared<const MessagingResourceManager>(std::move(*manager));
    }
    // Called after m_Mutex is released, so the callback can itself call resourceManager or
    // sendEvent.
    if (m_Config.resourcesUpdated)
        m_Config.resourcesUpdated();
    return true;
}

// Null until a first document has been accepted.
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
