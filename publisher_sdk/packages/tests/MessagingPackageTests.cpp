// Tests of the marketing client: its queue written to the journal in order when sent, the in-app messages that call
// the button callback on their trigger, and resources that replace each other only when a document is read.
#include "publisher_sdk/packages/MessagingPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace
{
using pelk::packages::MessagingClient;
using pelk::packages::MessagingConfig;
using pelk::packages::MessagingRewards;
using Json = nlohmann::ordered_json;

TEST(MessagingPackage, TheQueueReachesTheJournalInOrderWhenSent)
{
    char pattern[] = "/tmp/messaging-journal-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/messaging.journal";
    // The default configuration has no resources address, so this client fetches nothing and the
    // test needs no network.
    MessagingClient client(7, "key", "player-1", MessagingConfig{});
    client.setJournalPath(path);
    client.handlePushNotification({{"aps", {{"alert", "hi"}}}});
    client.sendEvent("Pelladrome.heartbeat", Json::object());
    MessagingRewards rewards;
    rewards.addItem("gems_10", 1);
    rewards.addCurrency("soft_currency_change", 100);
    client.recordUnvalidatedPurchase(rewards, 0.99, "EUR", "gems_10", 1);
    client.updateUserProperties({{"pelk.num_sessions", 3}});
    // Before the send, the four entries are in the queue alone. The file does not exist yet
    // because sendQueuedEvents is what opens it.
    EXPECT_TRUE(client.journal().empty());
    EXPECT_EQ(client.queue().size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(path));

    client.sendQueuedEvents();
    EXPECT_TRUE(client.queue().empty());
    // The brace depth decides the JSON type: a list of pairs that start with a string becomes an
    // object, and one more pair of braces around it makes an array holding that object. This is
    // how "items" becomes an array of one.
    const std::vector<Json> expected = {
        {{"push", {{"aps", {{"alert", "hi"}}}}}},
        {{"event", "Pelladrome.heartbeat"}, {"payload", Json::object()}},
        {{"purchase", "gems_10"},
         {"validated", false},
         {"local_cost", 0.99},
         {"local_currency", "EUR"},
         {"quantity", 1},
         {"rewards",
          {{"items", {{{"name", "gems_10"}, {"quantity", 1}}}},
           {"currencies", {{{"name", "soft_currency_change"}, {"amount", 100}}}}}}},
        {{"user_update", {{"pelk.num_sessions", 3}}}},
    };
    // ordered_json compares keys in order, so this checks the order of fields within an entry as
    // well as the order of entries.
    EXPECT_EQ(client.journal(), expected);
    std::ifstream in(path);
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(Json::parse(line));
    EXPECT_EQ(lines, expected);
    // Sending an empty queue writes nothing more.
    client.sendQueuedEvents();
    EXPECT_EQ(client.journal().size(), 4u);
    std::filesystem::remove_all(folder);
}

TEST(MessagingPackage, MessagesOnTheirTriggerCallTheButtonCallback)
{
    // A plain int is enough: with no address to fetch from, loadResources runs on the test's own
    // thread, and so does this callback. It is declared before the client so that it outlives it.
    int updates = 0;
    MessagingConfig config;
    config.resourcesUpdated = [&updates] { ++updates; };
    MessagingClient client(7, "key", "player-1", config);
    std::vector<std::string> actions;
    // Runs on the client's thread, so the test reads actions only after waitUntilIdle, whose mutex
    // makes the writes visible.
    client.setCustomButtonCallback([&actions](const std::string& action) { actions.push_back(action); });
    client.sendEvent("fight_end", Json::object());
    client.waitUntilIdle();
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(client.resourceManager(), nullptr);

    // Cut-off JSON fails to parse, so neither the resources nor the update count changes.
    EXPECT_FALSE(client.loadResources("{cut"));
    EXPECT_EQ(updates, 0);
    ASSERT_TRUE(client.loadResources(
        R"({"in_app_messages": [{"trigger": "Pelladrome.RawData.fight_end", "button_action": "open_shop"}]})"));
    EXPECT_EQ(updates, 1);
    // No message has this trigger, so the single action expected below must come from the second
    // event.
    client.sendEvent("Pelladrome.RawData.level_up", Json::object());
    client.sendEvent("Pelladrome.RawData.fight_end", Json::object());
    client.waitUntilIdle();
    EXPECT_EQ(actions, std::vector<std::string>{"open_shop"});
    // A refused document keeps the resources there were.
    EXPECT_FALSE(client.loadResources("[]"));
    EXPECT_NE(client.resourceManager(), nullptr);
    EXPECT_EQ(updates, 1);
}
}

namespace
{
using pelk::packages::MessagingClient;
using pelk::packages::MessagingConfig;
using Json = nlohmann::ordered_json;

TEST(MessagingPackage, ButtonActionsOfAMegabyteFromEightThreadsArriveWholeOnTheClientsThread)
{
    const std::string action(1024 * 1024, 'a');
    MessagingClient client(7, "key", "player-1", MessagingConfig{});
    // Two messages share the trigger, the second action one byte longer than the first. Together
    // they take about 2 MiB, well under the 16 MiB document limit.
    ASSERT_TRUE(client.loadResources(
        Json{{"in_app_messages", {{{"trigger", "fight_end"}, {"button_action", action}},
                                  {{"trigger", "fight_end"}, {"button_action", "b" + action}}}}}
            .dump()));
    // Guards received and threads, so that the test could still report callbacks arriving on
    // several threads instead of racing on the containers.
    std::mutex mutex;
    std::vector<std::string> received;
    std::set<std::thread::id> threads;
    client.setCustomButtonCallback([&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(text);
        threads.insert(std::this_thread::get_id());
    });
    std::vector<std::thread> senders;
    std::set<std::thread::id> senderIds;
    for (int i = 0; i < 8; ++i)
        senders.emplace_back([&client] { client.sendEvent("fight_end", Json{{"n", 1}}); });
    for (std::thread& sender : senders)
    {
        // The id is taken before join, as a joined thread reports the id of no thread.
        senderIds.insert(sender.get_id());
        sender.join();
    }
    // Comes after the joins because it waits just for work already posted; a sender still running
    // could add more afterwards.
    client.waitUntilIdle();
    std::lock_guard<std::mutex> lock(mutex);
    // Eight events with two actions each make 16 calls.
    ASSERT_EQ(received.size(), 16u);
    // Each event's two actions in the document's order; every one on the client's single thread.
    size_t plain = 0;
    for (const std::string& text : received)
        plain += text == action ? 1 : 0;
    // Eight exact matches here and eight of the longer text below account for the 16 calls, so no
    // text arrived cut or mixed.
    EXPECT_EQ(plain, 8u);
    EXPECT_EQ(std::count(received.begin(), received.end(), "b" + action), 8);
    // Stops the test if the set is empty, before its first element is read.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(senderIds.count(*threads.begin()), 0u);
    // One entry per event: running a callback queues nothing by itself.
    EXPECT_EQ(client.queue().size(), 8u);
}

TEST(MessagingPackage, ADocumentOverTheLimitIsRefusedUnread)
{
    MessagingClient client(7, "key", "player-1", MessagingConfig{});
    // The padding alone equals the limit, so the surrounding text pushes the document over it. It
    // is otherwise well formed, with an unknown key the reader ignores, so size is the sole ground
    // for refusal.
    const std::string padded =
        R"({"resources": [], "pad": ")" + std::string(MessagingClient::kMaxDocumentBytes, ' ') + R"("})";
    EXPECT_FALSE(client.loadResources(padded));
    EXPECT_EQ(client.resourceManager(), nullptr);
}
}
