// Tests of the integration queue: order of reading, lookups by ID while the array grows and drops its front.
#include <gtest/gtest.h>

#include <vector>

#include "persistence/IntegrationQueue.h"

namespace
{
std::vector<InstanceID> QueuedInOrder(IntegrationQueue& queue)
{
    std::vector<InstanceID> ids;
    queue.ForEach([&ids](const IntegrationRecord& record) { ids.push_back(record.instanceID); });
    return ids;
}
} // namespace

// Thousands of records integrated from the front while more are appended: the array drops its integrated front,
// and every queued record is still found by its ID and by the sequence number it was given.
TEST(IntegrationQueue, RecordsKeepTheirPlaceWhileTheFrontIsIntegrated)
{
    IntegrationQueue queue;
    std::vector<IntegrationQueue::Sequence> sequences;
    for (InstanceID id = 2; id <= 6000; id += 2)
        sequences.push_back(queue.Append(id));
    for (int i = 0; i < 2500; ++i)
    {
        IntegrationRecord* front = queue.Front();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->instanceID, 2 + 2 * i);
        queue.PopFront();
    }
    // The next append drops the 2500 integrated records from the array.
    const IntegrationQueue::Sequence later = queue.Append(7000);
    EXPECT_EQ(later, sequences.back() + 1);
    EXPECT_EQ(queue.Size(), 501u);
    EXPECT_EQ(queue.At(sequences[2500]).instanceID, 5002);
    EXPECT_EQ(queue.At(later).instanceID, 7000);
    ASSERT_NE(queue.Find(5998), nullptr);
    EXPECT_EQ(queue.Find(5998)->instanceID, 5998);
    EXPECT_EQ(queue.Find(4998), nullptr);
    EXPECT_FALSE(queue.Contains(2));
}

// Records taken out of the middle (the main thread asking for a queued object) are skipped by the front and the
// walk; the queue empties completely once the last one goes.
TEST(IntegrationQueue, RecordsTakenFromTheMiddleAreSkipped)
{
    const struct
    {
        const char* name;
        std::vector<InstanceID> removed;
        std::vector<InstanceID> expected;
    } cases[] = {
        {"none", {}, {2, 4, 6, 8}},
        {"middle", {4, 6}, {2, 8}},
        {"front", {2}, {4, 6, 8}},
        {"all", {8, 2, 6, 4}, {}},
        {"not queued", {10}, {2, 4, 6, 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntegrationQueue queue;
        for (InstanceID id : {2, 4, 6, 8})
            queue.Append(id);
        for (InstanceID id : c.removed)
            queue.Remove(id);
        EXPECT_EQ(QueuedInOrder(queue), c.expected);
        EXPECT_EQ(queue.Size(), c.expected.size());
        EXPECT_EQ(queue.Empty(), c.expected.empty());
        if (c.expected.empty())
        {
            EXPECT_EQ(queue.Front(), nullptr);
        }
        else
        {
            EXPECT_EQ(queue.Front()->instanceID, c.expected.front());
        }
        // A record can be queued again once it left.
        for (InstanceID id : c.removed)
        {
            if (id != 10)
            {
                EXPECT_FALSE(queue.Contains(id));
            }
        }
    }
}

TEST(IntegrationQueue, CompletionIsSeenThroughTheFlag)
{
    IntegrationQueue queue;
    const IntegrationQueue::Sequence sequence = queue.Append(12);
    EXPECT_FALSE(queue.At(sequence).IsCompleted());
    IntegrationQueue::CompleteRecord(queue.At(sequence));
    EXPECT_TRUE(queue.Find(12)->IsCompleted());
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Find(12), nullptr);
    // Sequence numbers go on after a clear, so an old number never names a new record.
    EXPECT_GT(queue.Append(12), sequence);
}

// Single reads append IDs in any order; each is found, and an ID already queued is not appended twice, before
// and after the queue falls back from bisection to its hashed index.
TEST(IntegrationQueue, IDsInAnyOrderAreFoundAndNeverQueuedTwice)
{
    const struct
    {
        const char* name;
        std::vector<InstanceID> appended;
    } cases[] = {
        {"ascending", {2, 4, 10, 12}},
        {"descending", {12, 10, 4, 2}},
        {"mixed", {10, 2, 12, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntegrationQueue queue;
        for (InstanceID id : c.appended)
        {
            IntegrationQueue::Sequence sequence = 0;
            EXPECT_TRUE(queue.AppendIfAbsent(id, sequence));
        }
        for (InstanceID id : c.appended)
        {
            IntegrationQueue::Sequence sequence = 0;
            EXPECT_FALSE(queue.AppendIfAbsent(id, sequence));
            ASSERT_NE(queue.Find(id), nullptr);
            EXPECT_EQ(queue.Find(id)->instanceID, id);
        }
        EXPECT_EQ(queue.Find(6), nullptr);
        EXPECT_EQ(QueuedInOrder(queue), c.appended);
        queue.Remove(c.appended[1]);
        EXPECT_EQ(queue.Find(c.appended[1]), nullptr);
        EXPECT_EQ(queue.Size(), 3u);
    }
}

// A bulk read's batch goes in whole only when it ascends above everything queued (and holds no 0); any other batch
// leaves the queue as it was, for the caller's one-by-one appends. Batches appended after the integrated front
// was dropped still get consecutive sequences that address their records.
TEST(IntegrationQueue, AscendingRunsAreAppendedWholeOrNotAtAll)
{
    const struct
    {
        const char* name;
        std::vector<InstanceID> queued;
        std::vector<InstanceID> run;
        bool appended;
    } cases[] = {
        {"into an empty queue", {}, {2, 4, 6}, true},
        {"above the last", {2, 4}, {6, 8}, true},
        {"equal to the last", {2, 4}, {4, 6}, false},
        {"below the last", {2, 8}, {4, 10}, false},
        {"not ascending", {}, {2, 6, 4}, false},
        {"repeated", {}, {2, 2}, false},
        {"holding 0", {}, {0, 2}, false},
        {"empty", {2}, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntegrationQueue queue;
        for (InstanceID id : c.queued)
            queue.Append(id);
        std::vector<IntegrationQueue::Sequence> sequences(c.run.size(), 0);
        EXPECT_EQ(queue.AppendAscendingRun(c.run.data(), static_cast<int32_t>(c.run.size()), sequences.data()),
                  c.appended);
        std::vector<InstanceID> expected = c.queued;
        if (c.appended)
        {
            expected.insert(expected.end(), c.run.begin(), c.run.end());
            for (size_t i = 0; i < c.run.size(); ++i)
            {
                EXPECT_EQ(queue.At(sequences[i]).instanceID, c.run[i]);
                EXPECT_FALSE(queue.At(sequences[i]).IsCompleted());
                EXPECT_EQ(queue.At(sequences[i]).object, nullptr);
                EXPECT_TRUE(queue.Contains(c.run[i]));
            }
        }
        EXPECT_EQ(QueuedInOrder(queue), expected);
        EXPECT_EQ(queue.Size(), expected.size());
    }

    // Runs after the integrated front: the array drops it, sequences keep counting.
    IntegrationQueue queue;
    std::vector<InstanceID> ids;
    for (InstanceID id = 2; id <= 4000; id += 2)
        ids.push_back(id);
    std::vector<IntegrationQueue::Sequence> first(ids.size());
    ASSERT_TRUE(queue.AppendAscendingRun(ids.data(), static_cast<int32_t>(ids.size()), first.data()));
    for (size_t i = 0; i < 1500; ++i)
        queue.PopFront();
    const InstanceID more[] = {5000, 5002};
    IntegrationQueue::Sequence later[2] = {};
    ASSERT_TRUE(queue.AppendAscendingRun(more, 2, later));
    EXPECT_EQ(later[0], first.back() + 1);
    EXPECT_EQ(later[1], first.back() + 2);
    EXPECT_EQ(queue.At(later[1]).instanceID, 5002);
    EXPECT_EQ(queue.At(first[1999]).instanceID, 4000);
    EXPECT_EQ(queue.Size(), 502u);
    ASSERT_NE(queue.Find(3002), nullptr);
    EXPECT_EQ(queue.Find(2998), nullptr);
}
