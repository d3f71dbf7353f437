// Tests of ScriptMessageQueue across threads: producers append while the main thread delivers.
#include "platform_ios/ScriptMessageQueue.h"

#include "platform_ios/tests/script/ScriptMessageTestClasses.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using message_test::Receiver;

class ScriptMessageThreadTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        Receiver::ClearRecord();
        AddScript(MakeGameObject("Counter"), ravlex::ClassOf<Receiver>());
    }
};

// A producer's message: "p<producer>:<sequence>".
std::string ProducerText(int producer, int sequence)
{
    return "p" + std::to_string(producer) + ":" + std::to_string(sequence);
}

TEST_F(ScriptMessageThreadTest, EveryMessageOfEveryThreadArrivesOnceInItsThreadsOrder)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 3000;
    ScriptMessageQueue* queue = GetScriptMessageQueue();
    DispatchScriptMessages(queue);
    Receiver::ClearRecord();

    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer)
    {
        producers.emplace_back([producer, &producersDone] {
            for (int sequence = 0; sequence < kPerProducer; ++sequence)
            {
                // Every hundredth message asks the receiver to append from inside the delivery.
                const std::string text = ProducerText(producer, sequence);
                SendScriptMessageFromNative("Counter", sequence % 100 == 0 ? "Echo" : "Take", text.c_str());
            }
            producersDone.fetch_add(1);
        });
    }

    // The record's entries of each pass, by pass number.
    std::vector<size_t> passEnds;
    while (true)
    {
        const bool finished = producersDone.load() == kProducers;
        DispatchScriptMessages(queue);
        passEnds.push_back(Receiver::Record().size());
        if (finished && GetScriptMessageQueueCount(queue) == 0)
            break;
    }
    for (std::thread& thread : producers)
        thread.join();

    // Each producer's messages in its order, each once; each echo in the pass of the message that caused it.
    std::vector<int> nextSequence(kProducers, 0);
    std::map<std::string, size_t> passOfEcho;
    std::map<std::string, size_t> passOfCause;
    size_t pass = 0;
    int echoes = 0;
    for (size_t index = 0; index < Receiver::Record().size(); ++index)
    {
        while (index >= passEnds[pass])
            ++pass;
        const std::string& entry = Receiver::Record()[index];
        const std::string echoPrefix = "Take Counter String 'echo:";
        if (entry.rfind(echoPrefix, 0) == 0)
        {
            passOfEcho[entry.substr(echoPrefix.size(), entry.size() - echoPrefix.size() - 1)] = pass;
            ++echoes;
            continue;
        }
        // "Take Counter String 'p1:17'" or "Echo Counter String 'p1:0'".
        const size_t open = entry.find('\'');
        const std::string text = entry.substr(open + 1, entry.size() - open - 2);
        const int producer = std::stoi(text.substr(1, text.find(':') - 1));
        const int sequence = std::stoi(text.substr(text.find(':') + 1));
        ASSERT_EQ(sequence, nextSequence[producer]) << entry;
        ++nextSequence[producer];
        if (sequence % 100 == 0)
            passOfCause[text] = pass;
    }
    for (int producer = 0; producer < kProducers; ++producer)
        EXPECT_EQ(nextSequence[producer], kPerProducer) << producer;
    EXPECT_EQ(echoes, kProducers * kPerProducer / 100);
    // The main thread's own append, made inside the pass, is delivered by that pass.
    for (const auto& [cause, causePass] : passOfCause)
        EXPECT_EQ(passOfEcho[cause], causePass) << cause;
}

TEST_F(ScriptMessageThreadTest, AnotherThreadsAppendDuringAPassLandsInALaterPass)
{
    ScriptMessageQueue* queue = GetScriptMessageQueue();
    DispatchScriptMessages(queue);
    Receiver::ClearRecord();

    // The receiving method starts a producer and lets it run up to its append while the pass still holds the lock;
    // the producer's message must wait for the next pass.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool aboutToAppend = false;
    std::thread producer;
    static std::function<void()> s_InsideDelivery;
    s_InsideDelivery = [&] {
        producer = std::thread([&] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                aboutToAppend = true;
            }
            changed.notify_all();
            SendScriptMessageFromNative("Counter", "Take", "from the other thread");
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return aboutToAppend; });
        started = true;
    };
    Receiver::SetOnPing([] { s_InsideDelivery(); });

    SendScriptMessageFromNative("Counter", "Ping", nullptr);
    SendScriptMessageFromNative("Counter", "Take", "queued before the pass");
    DispatchScriptMessages(queue);
    const std::vector<std::string> firstPass = Receiver::Record();
    producer.join();
    Receiver::SetOnPing(nullptr);
    EXPECT_TRUE(started);
    EXPECT_EQ(firstPass, (std::vector<std::string>{"Ping Counter -", "Take Counter String 'queued before the pass'"}));
    EXPECT_EQ(GetScriptMessageQueueCount(queue), 1);

    Receiver::ClearRecord();
    DispatchScriptMessages(queue);
    EXPECT_EQ(Receiver::Record(), std::vector<std::string>{"Take Counter String 'from the other thread'"});
}
} // namespace
