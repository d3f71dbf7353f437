// Tests of ScriptMessageQueue: delivery to a small scene of script components, the queue's storage, and bad input.
#include "platform_ios/ScriptMessageQueue.h"

#include "platform_ios/tests/script/ScriptMessageTestClasses.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using message_test::Receiver;

// One message of a case: a text, an integer, a float, no argument, or (viaSend) SendScriptMessageFromNative with
// the text pointer as it is, null included.
struct PlannedMessage
{
    const char* object;
    const char* method;
    int32_t kind = kScriptMessageArgumentText;
    const char* text = nullptr;
    int32_t integer = 0;
    float single = 0.0f;
    bool viaSend = false;
};

PlannedMessage Text(const char* object, const char* method, const char* text)
{
    return PlannedMessage{object, method, kScriptMessageArgumentText, text};
}

PlannedMessage Int(const char* object, const char* method, int32_t value)
{
    return PlannedMessage{object, method, kScriptMessageArgumentInteger, nullptr, value};
}

PlannedMessage Float(const char* object, const char* method, float value)
{
    return PlannedMessage{object, method, kScriptMessageArgumentFloat, nullptr, 0, value};
}

PlannedMessage Send(const char* object, const char* method, const char* text)
{
    return PlannedMessage{object, method, kScriptMessageArgumentText, text, 0, 0.0f, true};
}

void Queue(const PlannedMessage& planned)
{
    if (planned.viaSend)
    {
        SendScriptMessageFromNative(planned.object, planned.method, planned.text);
        return;
    }
    ScriptMessage message;
    message.objectName = MakeScriptMessageText(planned.object);
    message.methodName = MakeScriptMessageText(planned.method);
    message.argument.kind = planned.kind;
    message.argument.integerValue = planned.integer;
    message.argument.floatValue = planned.single;
    message.argument.text = MakeScriptMessageText(planned.text);
    AppendScriptMessages(GetScriptMessageQueue(), 1, &message);
    // The queue holds its own copy.
    DestroyScriptMessage(message);
}

struct DeliveryCase
{
    const char* name;
    std::vector<PlannedMessage> messages;
    std::vector<std::string> record;     // what the receivers saw, in order
    std::vector<std::string> lines;      // the console lines of the pass
};

class ScriptMessageQueueTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        Receiver::ClearRecord();
        // Hero: one receiver. Outer (a receiver) holds Inner (a receiver). Asleep is inactive. Plain has no
        // script. Pair has two receivers.
        receiverClass = ravlex::ClassOf<Receiver>();
        AddScript(MakeGameObject("Hero"), receiverClass);
        ::GameObject* outer = MakeGameObject("Outer");
        AddScript(outer, receiverClass);
        AddScript(MakeGameObject("Inner", outer->FindTransform()), receiverClass);
        AddScript(MakeGameObject("Asleep", nullptr, false), receiverClass);
        MakeGameObject("Plain");
        ::GameObject* pair = MakeGameObject("Pair");
        AddScript(pair, receiverClass);
        AddScript(pair, receiverClass);
    }

    // The pass's console lines; the record is emptied for the next pass.
    std::vector<std::string> DispatchCapturing()
    {
        LogCapture capture;
        DispatchScriptMessages(GetScriptMessageQueue());
        return capture.Texts();
    }

    ScriptingClassPtr receiverClass = nullptr;
};

TEST_F(ScriptMessageQueueTest, DeliversEachMessageOnceOrPrintsWhyNot)
{
    const std::string nobodyNotFound = "SendMessage: object Nobody not found!\n";
    const DeliveryCase cases[] = {
        {"an empty queue", {}, {}, {}},
        {"the middle message names no object",
         {Text("Hero", "Take", "one"), Text("Nobody", "Take", "two"), Text("Hero", "Take", "three")},
         {"Take Hero String 'one'", "Take Hero String 'three'"},
         {nobodyNotFound}},
        {"scripts without the method",
         {Text("Plain", "Take", "x"), Text("Hero", "Missing", "x")},
         {},
         {"SendMessage: object Plain does not have receiver for function Take!\n",
          "SendMessage: object Hero does not have receiver for function Missing!\n"}},
        {"two messages to one object keep their order",
         {Text("Hero", "Take", "first"), Int("Hero", "TakeInt", 7), Text("Hero", "Take", "second")},
         {"Take Hero String 'first'", "TakeInt Hero 7", "Take Hero String 'second'"},
         {}},
        {"a message appended by a receiver comes in the same pass, after those queued",
         {Text("Hero", "Echo", "hi"), Text("Hero", "Take", "after")},
         {"Echo Hero String 'hi'", "Take Hero String 'after'", "Take Hero String 'echo:hi'"},
         {}},
        {"a leading slash finds only roots",
         {Text("/Inner", "Take", "a"), Text("/Outer", "Take", "b"), Text("Outer/Inner", "Take", "c"),
          Text("Inner", "Take", "d")},
         {"Take Outer String 'b'", "Take Inner String 'c'", "Take Inner String 'd'"},
         {"SendMessage: object /Inner not found!\n"}},
        {"an inactive object is not found", {Text("Asleep", "Take", "z")}, {}, {"SendMessage: object Asleep not found!\n"}},
        {"an empty object name is not found", {Text("", "Take", "z")}, {}, {"SendMessage: object  not found!\n"}},
        {"a text beyond ASCII arrives as the same text",
         {Send("Hero", "Take", "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9D\x84\x9E")},
         {"Take Hero String 'h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9D\x84\x9E'"},
         {}},
        {"a null argument arrives as the empty string", {Send("Hero", "Take", nullptr)}, {"Take Hero String ''"}, {}},
        {"numbers arrive boxed as Int32 and Single",
         {Int("Hero", "TakeObject", -5), Float("Hero", "TakeObject", 2.5f)},
         {"TakeObject Hero Int32 -5", "TakeObject Hero Single 2.5"},
         {}},
        {"numbers reach a parameter of the other numeric type",
         {Int("Hero", "TakeSingle", 7), Float("Hero", "TakeInt", 3.75f)},
         {"TakeSingle Hero 7", "TakeInt Hero 3"},
         {}},
        {"a method without a parameter is called without one", {Text("Hero", "Ping", "ignored")}, {"Ping Hero -"}, {}},
        {"any other kind gives no argument, which a method with a parameter refuses",
         {PlannedMessage{"Hero", "TakeObject", 0, "unused"}, PlannedMessage{"Hero", "Ping", 9, "unused"}},
         {"Ping Hero -"},
         {"Failed to call function TakeObject of class Receiver\nCalling function TakeObject with no parameters but "
          "the function requires 1.\n \n(Filename: Runtime/Mono/MonoBehaviour Line: 893)\n\n"}},
    };
    for (const DeliveryCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Receiver::ClearRecord();
        for (const PlannedMessage& planned : c.messages)
            Queue(planned);
        EXPECT_EQ(GetScriptMessageQueueCount(GetScriptMessageQueue()), static_cast<int64_t>(c.messages.size()));
        EXPECT_EQ(DispatchCapturing(), c.lines);
        EXPECT_EQ(Receiver::Record(), c.record);
        EXPECT_EQ(GetScriptMessageQueueCount(GetScriptMessageQueue()), 0);
    }
}

TEST_F(ScriptMessageQueueTest, AThrowingMethodIsLoggedAndThePassGoesOn)
{
    Queue(Text("Hero", "Fail", "x"));
    Queue(Text("Hero", "Take", "next"));
    const std::vector<std::string> lines = DispatchCapturing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("InvalidOperationException: the receiver refuses"), std::string::npos) << lines[0];
    EXPECT_EQ(Receiver::Record(), (std::vector<std::string>{"Fail Hero String 'x'", "Take Hero String 'next'"}));
}

TEST_F(ScriptMessageQueueTest, AMethodThatDestroysItsObjectEndsOnlyThatMessage)
{
    // Pair has two receivers: the first one's call destroys the object, so the second is skipped, the message
    // counts as received, and the next message to Pair finds nothing.
    Queue(Text("Pair", "Vanish", "bye"));
    Queue(Text("Hero", "Take", "still here"));
    Queue(Text("Pair", "Take", "late"));
    EXPECT_EQ(DispatchCapturing(), (std::vector<std::string>{"SendMessage: object Pair not found!\n"}));
    EXPECT_EQ(Receiver::Record(),
              (std::vector<std::string>{"Vanish Pair String 'bye'", "Take Hero String 'still here'"}));
}

TEST_F(ScriptMessageQueueTest, ArraysBecomeObjectArraysOfTheSameValues)
{
    // [1, "two", [0.5], nothing]
    ScriptMessageArgument inner[1];
    inner[0].kind = kScriptMessageArgumentFloat;
    inner[0].floatValue = 0.5f;
    ScriptMessageArgument elements[4];
    elements[0].kind = kScriptMessageArgumentInteger;
    elements[0].integerValue = 1;
    elements[1].kind = kScriptMessageArgumentText;
    elements[1].text = MakeScriptMessageText("two");
    elements[2].kind = kScriptMessageArgumentArray;
    elements[2].elementCount = 1;
    elements[2].elements = inner;
    ScriptMessage message;
    message.objectName = MakeScriptMessageText("Hero");
    message.methodName = MakeScriptMessageText("TakeObject");
    message.argument.kind = kScriptMessageArgumentArray;
    message.argument.elementCount = 4;
    message.argument.elements = elements;
    AppendScriptMessages(GetScriptMessageQueue(), 1, &message);
    DestroyScriptMessageText(elements[1].text);
    DestroyScriptMessageText(message.objectName);
    DestroyScriptMessageText(message.methodName);

    EXPECT_EQ(DispatchCapturing(), std::vector<std::string>{});
    EXPECT_EQ(Receiver::Record(),
              std::vector<std::string>{"TakeObject Hero Object[] [Int32 1, String 'two', Object[] [Single 0.5], null]"});
}

TEST_F(ScriptMessageQueueTest, ArraysNestedPastTenLevelsYieldNoArgumentThere)
{
    // 50 arrays, each holding the next; the innermost holds the integer 1.
    constexpr int kDepth = 50;
    std::vector<ScriptMessageArgument> levels(kDepth + 1);
    levels[kDepth].kind = kScriptMessageArgumentInteger;
    levels[kDepth].integerValue = 1;
    for (int depth = kDepth - 1; depth >= 0; --depth)
    {
        levels[depth].kind = kScriptMessageArgumentArray;
        levels[depth].elementCount = 1;
        levels[depth].elements = &levels[depth + 1];
    }
    ScriptMessage message;
    message.objectName = MakeScriptMessageText("Hero");
    message.methodName = MakeScriptMessageText("TakeObject");
    message.argument = levels[0];
    AppendScriptMessages(GetScriptMessageQueue(), 1, &message);
    DestroyScriptMessageText(message.objectName);
    DestroyScriptMessageText(message.methodName);
    DispatchCapturing();

    // Ten conversions nest: ten arrays, and the eleventh level is no argument.
    std::string expected = "TakeObject Hero ";
    for (int depth = 0; depth < 10; ++depth)
        expected += "Object[] [";
    expected += "null";
    for (int depth = 0; depth < 10; ++depth)
        expected += "]";
    EXPECT_EQ(Receiver::Record(), std::vector<std::string>{expected});
}

TEST_F(ScriptMessageQueueTest, CopiesAreDeepAndDestroyLeavesTheEmptyRecord)
{
    ScriptMessageArgument element;
    element.kind = kScriptMessageArgumentText;
    element.text = MakeScriptMessageText("inside");
    ScriptMessage original;
    original.objectName = MakeScriptMessageText("Hero");
    original.methodName = MakeScriptMessageText("Take");
    original.argument.kind = kScriptMessageArgumentArray;
    original.argument.elementCount = 1;
    original.argument.elements = &element;

    ScriptMessage copy = CopyScriptMessage(original);
    EXPECT_NE(copy.objectName.bytes, original.objectName.bytes);
    EXPECT_EQ(std::string(copy.objectName.bytes, copy.objectName.length), "Hero");
    ASSERT_EQ(copy.argument.elementCount, 1);
    EXPECT_NE(copy.argument.elements, original.argument.elements);
    EXPECT_NE(copy.argument.elements[0].text.bytes, element.text.bytes);
    DestroyScriptMessageText(element.text);
    EXPECT_STREQ(copy.argument.elements[0].text.bytes, "inside");

    DestroyScriptMessage(copy);
    EXPECT_EQ(copy.objectName.bytes, nullptr);
    EXPECT_EQ(copy.argument.elements, nullptr);
    EXPECT_EQ(copy.argument.kind, 0);
    DestroyScriptMessageText(original.objectName);
    DestroyScriptMessageText(original.methodName);

    // The empty text has no buffer, whether made from null or from nothing.
    EXPECT_EQ(MakeScriptMessageText(nullptr).bytes, nullptr);
    EXPECT_EQ(MakeScriptMessageText("").bytes, nullptr);
    EXPECT_EQ(MakeScriptMessageText("").length, 0);
}

TEST_F(ScriptMessageQueueTest, TheArrayGrowsByDoublingAndKeepsItsCapacity)
{
    ScriptMessageQueue* queue = GetScriptMessageQueue();
    EXPECT_EQ(GetScriptMessageQueue(), queue);
    DispatchCapturing();
    // Other tests of this program may have grown it already: one more message than it holds doubles it.
    const int64_t before = GetScriptMessageQueueCapacity(queue);
    const int64_t fill = before + 1;
    for (int64_t index = 0; index < fill; ++index)
        Queue(Text("Hero", "Ping", "x"));
    const int64_t grown = GetScriptMessageQueueCapacity(queue);
    EXPECT_EQ(grown, before == 0 ? 1 : before * 2);
    DispatchCapturing();
    EXPECT_EQ(GetScriptMessageQueueCount(queue), 0);
    EXPECT_EQ(GetScriptMessageQueueCapacity(queue), grown);
    EXPECT_EQ(Receiver::Record().size(), static_cast<size_t>(fill));
}

TEST_F(ScriptMessageQueueTest, AnAppendThatMovesTheArrayDuringThePassLosesNothing)
{
    // The queue full to its capacity, an echo first: the echo's append grows the array while the echo's own call
    // runs, so a delivery that kept a reference into the old array would read freed memory (the address
    // sanitizer's build reports it) or lose the message.
    ScriptMessageQueue* queue = GetScriptMessageQueue();
    DispatchCapturing();
    const int64_t capacity = std::max<int64_t>(GetScriptMessageQueueCapacity(queue), 2);
    Queue(Text("Hero", "Echo", "grow"));
    for (int64_t index = 1; index < capacity; ++index)
        Queue(Int("Hero", "TakeInt", static_cast<int32_t>(index)));
    ASSERT_EQ(GetScriptMessageQueueCapacity(queue), capacity);
    EXPECT_EQ(DispatchCapturing(), std::vector<std::string>{});
    ASSERT_EQ(Receiver::Record().size(), static_cast<size_t>(capacity + 1));
    EXPECT_EQ(Receiver::Record().front(), "Echo Hero String 'grow'");
    EXPECT_EQ(Receiver::Record()[1], "TakeInt Hero 1");
    EXPECT_EQ(Receiver::Record()[static_cast<size_t>(capacity - 1)], "TakeInt Hero " + std::to_string(capacity - 1));
    EXPECT_EQ(Receiver::Record().back(), "Take Hero String 'echo:grow'");
    EXPECT_EQ(GetScriptMessageQueueCapacity(queue), capacity * 2);
}

TEST_F(ScriptMessageQueueTest, BadInputIsDeliveredOrDroppedWithoutHarm)
{
    // A text of 1 MB arrives whole.
    const std::string big(1 << 20, 'm');
    Queue(Text("Hero", "Take", big.c_str()));
    // Invalid UTF-8 becomes replacement characters, one per byte that starts no valid sequence: a lone
    // continuation byte, and each byte of a cut-off sequence.
    Queue(Text("Hero", "Take", "a\x80" "b\xE2\x9C"));
    DispatchCapturing();
    ASSERT_EQ(Receiver::Record().size(), 2u);
    EXPECT_TRUE(Receiver::Record()[0] == "Take Hero String '" + big + "'") << Receiver::Record()[0].size();
    EXPECT_EQ(Receiver::Record()[1], "Take Hero String 'a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD'");

    // 100,000 messages in one frame: every one delivered, in order, by one pass.
    Receiver::ClearRecord();
    constexpr int kMany = 100000;
    for (int index = 0; index < kMany; ++index)
        Queue(Int("Hero", "TakeInt", index));
    DispatchCapturing();
    ASSERT_EQ(Receiver::Record().size(), static_cast<size_t>(kMany));
    EXPECT_EQ(Receiver::Record().front(), "TakeInt Hero 0");
    EXPECT_EQ(Receiver::Record()[kMany / 2], "TakeInt Hero " + std::to_string(kMany / 2));
    EXPECT_EQ(Receiver::Record().back(), "TakeInt Hero " + std::to_string(kMany - 1));

    // A 1 MB object name that names nothing: one not-found line carrying it.
    const std::vector<std::string> lines = [&] {
        Queue(Text(big.c_str(), "Take", "x"));
        return DispatchCapturing();
    }();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("SendMessage: object mmmm", 0), 0u);

    // Counts and pointers that describe nothing append nothing.
    AppendScriptMessages(GetScriptMessageQueue(), 0, nullptr);
    AppendScriptMessages(GetScriptMessageQueue(), -3, nullptr);
    AppendScriptMessages(nullptr, 1, nullptr);
    EXPECT_EQ(GetScriptMessageQueueCount(GetScriptMessageQueue()), 0);
}
} // namespace
