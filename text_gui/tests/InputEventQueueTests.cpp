// Tests of GUIEventRecord and InputEventQueue: the empty record, owned command names, front and back removal,
// popping an empty queue, and the queue's start-up registration.
#include "text_gui/gui/InputEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/InitCleanupRegistrar.h"

namespace
{
// Passes small event records through a queue and compares what comes out. Numbered gives a
// pointer-down record a button number that serves as its identity, and Buttons reads those numbers
// back without removing anything, so the order can be checked between steps. The earlier queue
// tests work on a local queue. The last one goes through free functions to a shared queue, and
// destroys it at the end only if none existed at the start.
GUIEventRecord Numbered(int32_t button)
{
    GUIEventRecord record;
    record.type = kGUIEventPointerDown;
    record.button = button;
    return record;
}

std::vector<int32_t> Buttons(InputEventQueue& queue)
{
    std::vector<int32_t> buttons;
    for (int32_t i = 0; i < queue.Count(); ++i)
        buttons.push_back(queue.Get(i).button);
    return buttons;
}

TEST(GUIEventRecord, ANewRecordIsTheEmptyEvent)
{
    const GUIEventRecord record;
    EXPECT_EQ(record.type, kGUIEventIgnored);
    EXPECT_EQ(record.mousePosition, Vector2f());
    EXPECT_EQ(record.delta, Vector2f());
    // The OR of the five integers is 0 only when each one is 0, so one check covers them all.
    EXPECT_EQ(record.button | record.modifiers | record.clickCount | record.character | record.keyCode, 0);
    EXPECT_EQ(record.pressure, 0.0f);
    EXPECT_EQ(record.commandName, nullptr);
}

TEST(GUIEventRecord, CopiesOwnSeparateCommandNames)
{
    // Lives on the heap so that it can be deleted while both copies are still in use; the text
    // checks after the delete need names of their own.
    auto* original = new GUIEventRecord();
    original->type = kGUIEventCommandRun;
    original->keyCode = 13;
    original->SetCommandName("Paste");
    const GUIEventRecord copy(*original);
    GUIEventRecord assigned;
    // Gives the target a name first, so the assignment has to replace an owned string and not just
    // fill a null pointer.
    assigned.SetCommandName("Old");
    assigned = *original;
    EXPECT_NE(copy.commandName, original->commandName);
    EXPECT_NE(assigned.commandName, original->commandName);
    delete original;
    EXPECT_STREQ(copy.commandName, "Paste");
    EXPECT_STREQ(assigned.commandName, "Paste");
    EXPECT_EQ(assigned.keyCode, 13);
    // Self-assignment must keep the name: releasing the old string before copying from the source
    // would destroy the text being copied.
    assigned = assigned;
    EXPECT_STREQ(assigned.commandName, "Paste");
    assigned = GUIEventRecord();
    EXPECT_EQ(assigned.commandName, nullptr);
}

TEST(InputEventQueue, AnEmptyRecordIsNotQueued)
{
    InputEventQueue queue;
    queue.Add(GUIEventRecord());
    EXPECT_EQ(queue.Count(), 0);
    GUIEventRecord used;
    // A consumed event still counts as an entry, so the total below is 2: this record and button
    // 0.
    used.type = kGUIEventConsumed;
    queue.Add(used);
    queue.Add(Numbered(0));
    EXPECT_EQ(queue.Count(), 2);
}

TEST(InputEventQueue, RemovalAtTheFrontTheBackAndBetweenKeepsTheOrder)
{
    InputEventQueue queue;
    for (int32_t i = 0; i < 6; ++i)
        queue.Add(Numbered(i));
    queue.RemoveAt(0);
    EXPECT_EQ(Buttons(queue), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    queue.RemoveAt(queue.Count() - 1);
    EXPECT_EQ(Buttons(queue), (std::vector<int32_t>{1, 2, 3, 4}));
    // Index 1 of {1, 2, 3, 4} has one record before it and two after; the next removal, from {1,
    // 3, 4}, has one on either side.
    queue.RemoveAt(1);
    EXPECT_EQ(Buttons(queue), (std::vector<int32_t>{1, 3, 4}));
    queue.RemoveAt(1);
    EXPECT_EQ(Buttons(queue), (std::vector<int32_t>{1, 4}));
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
}

TEST(InputEventQueue, PopFrontTakesTheOldestAndAnEmptyQueueLeavesTheArgumentAlone)
{
    InputEventQueue queue;
    GUIEventRecord named = Numbered(4);
    named.SetCommandName("Copy");
    queue.Add(named);
    queue.Add(Numbered(9));

    GUIEventRecord out;
    // The output record already owns a name. The first pop must replace it with "Copy", and the
    // second must reset it to null because record 9 has none.
    out.SetCommandName("Before");
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(out.button, 4);
    EXPECT_STREQ(out.commandName, "Copy");
    ASSERT_TRUE(queue.PopFront(out));
    EXPECT_EQ(out.button, 9);
    EXPECT_EQ(out.commandName, nullptr);

    GUIEventRecord untouched = Numbered(7);
    untouched.mousePosition = Vector2f(3, 8);
    untouched.SetCommandName("Keep");
    // Keeps the pointer itself, since a failed pop must leave the same string in place and not an
    // equal copy.
    const char* name = untouched.commandName;
    EXPECT_FALSE(queue.PopFront(untouched));
    EXPECT_EQ(untouched.button, 7);
    EXPECT_EQ(untouched.mousePosition, Vector2f(3, 8));
    EXPECT_EQ(untouched.commandName, name);
    EXPECT_STREQ(untouched.commandName, "Keep");
}

TEST(InputEventQueue, TheStartUpRegistryMakesAndFreesTheQueue)
{
    const InitCleanupRegistry& registry = GetInitCleanupRegistry();
    bool found = false;
    for (int32_t i = 0; i < registry.count; ++i)
        if (registry.entries[i].initialize == &CreateInputEventQueue)
        {
            found = true;
            EXPECT_EQ(registry.entries[i].cleanup, &DestroyInputEventQueue);
            EXPECT_EQ(registry.entries[i].order, 0);
        }
    EXPECT_TRUE(found);

    // Read before the create call, because afterwards a queue exists either way.
    const bool existed = GetInputEventQueue() != nullptr;
    CreateInputEventQueue();
    ASSERT_NE(GetInputEventQueue(), nullptr);
    AddKeyEventToInputQueue(kGUICharacterBackTab, kGUIModifierReverseTab);
    ASSERT_EQ(GetInputEventQueue()->Count(), 1);
    EXPECT_EQ(GetInputEventQueue()->Get(0).Type(), kGUIEventKeyPress);
    EXPECT_EQ(GetInputEventQueue()->Get(0).character, kGUICharacterBackTab);
    EXPECT_EQ(GetInputEventQueue()->Get(0).modifiers, 1);
    ClearInputEventQueue();
    EXPECT_EQ(GetInputEventQueue()->Count(), 0);
    if (!existed)
    {
        DestroyInputEventQueue();
        EXPECT_EQ(GetInputEventQueue(), nullptr);
    }
}
}
