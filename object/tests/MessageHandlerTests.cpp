// Tests of message indexing, the (class, message) bits, handler inheritance and dispatch.
#include "object/MessageDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "object/BuiltinMessages.h"
#include "object/tests/ClassTableFixture.h"
#include "tests/support/LogCapture.h"

// Conflicting definitions, named to sort after every built-in message.
MessageIdentifier kzTestMessageA("zTestMessage", 0, kMessageParameterInt);
MessageIdentifier kzTestMessageB("zTestMessage", 0, kMessageParameterFloat);
MessageIdentifier kzTestOptionsA("zTestOptions", kSendToScripts, kMessageParameterNone);
MessageIdentifier kzTestOptionsB("zTestOptions", 0, kMessageParameterNone);

namespace
{
std::vector<std::string> gDispatched;

// The message texts without the file and line trailer of the log.
std::vector<std::string> MessageTestsFirstLines(const std::vector<std::string>& texts)
{
    std::vector<std::string> lines;
    for (const std::string& text : texts)
        lines.push_back(text.substr(0, text.find('\n')));
    std::sort(lines.begin(), lines.end());
    return lines;
}

void MessageTestsTransformHandler(Object* receiver, int32_t messageIndex, MessageData& data)
{
    gDispatched.push_back("transform " + std::to_string(receiver->GetClassID()) + " " +
                          GetMessageHandlerTable().GetMessageName(messageIndex) + " " + std::to_string(data.intValue));
}

void MessageTestsRectHandler(Object* receiver, int32_t messageIndex, MessageData&)
{
    gDispatched.push_back("rect " + std::to_string(receiver->GetClassID()) + " " +
                          GetMessageHandlerTable().GetMessageName(messageIndex));
}

void MessageTestsForwarder(Object*, int32_t messageIndex, MessageData&)
{
    gDispatched.push_back(std::string("forward ") + GetMessageHandlerTable().GetMessageName(messageIndex));
}

bool MessageTestsQuery(Object*, int32_t messageIndex, MessageData& data)
{
    gDispatched.push_back(std::string("query ") + GetMessageHandlerTable().GetMessageName(messageIndex) + " " +
                          std::to_string(data.kind));
    return true;
}
} // namespace

class MessageTableTest : public ClassTableTest
{
protected:
    void SetUp() override
    {
        ClassTableTest::SetUp();
        gDispatched.clear();
        LogCapture capture;
        CreateMessageHandlerTable();
        indexingLog = MessageTestsFirstLines(capture.Texts());
    }
    void TearDown() override
    {
        DestroyMessageHandlerTable();
        ClassTableTest::TearDown();
    }
    std::vector<std::string> indexingLog;
};

TEST_F(MessageTableTest, IndicesAreTheByteSortedNamePositions)
{
    MessageHandler& table = GetMessageHandlerTable();
    EXPECT_EQ(table.GetMessageCount(), 62);   // 60 built-in plus the two test names
    EXPECT_EQ(kForceRecreateColliderMessage.messageIndex, 0);
    EXPECT_EQ(kOnAnimatorIKMessage.messageIndex, 1);
    EXPECT_EQ(kShiftLightmapIndexMessage.messageIndex, 59);
    EXPECT_EQ(kOnDestroyedComponentMessage.messageIndex, -1);
    EXPECT_EQ(kzTestMessageB.messageIndex, 60);
    for (int32_t i = 1; i < table.GetMessageCount(); ++i)
        EXPECT_LT(std::string(table.GetMessageName(i - 1)), std::string(table.GetMessageName(i)));
    EXPECT_EQ(table.GetMessageIndex("OnTransformChanged"), kOnTransformChangedMessage.messageIndex);
    EXPECT_EQ(table.GetMessageParameterType(kOnDidAddComponentMessage.messageIndex), ClassIDs::Component);
    EXPECT_STREQ(table.GetMessageIdentifier(kOnPlayerConnectedMessage.messageIndex).scriptParameterClass,
                 "NetworkPlayer");
}

TEST_F(MessageTableTest, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    EXPECT_EQ(indexingLog, (std::vector<std::string>{
                               "There are conflicting definitions of the message: zTestMessage. The parameter of one "
                               "message has to be the same across all definitions of that message.",
                               "There are conflicting options of the message: zTestOptions"}));
    EXPECT_EQ(GetMessageHandlerTable().GetMessageParameterType(kzTestMessageB.messageIndex), kMessageParameterInt);
}

TEST_F(MessageTableTest, HandlersAreInheritedAndOwnHandlersWin)
{
    RegisterMessageHandler(ClassIDs::Transform, kOnTransformChangedMessage, MessageTestsTransformHandler,
                           kMessageParameterInt);
    RegisterMessageHandler(ClassIDs::Transform, kOnLayersChangedMessage, MessageTestsTransformHandler, 0);
    RegisterMessageHandler(ClassIDs::RectTransform, kOnLayersChangedMessage, MessageTestsRectHandler, 0);
    BuildMessageHandlerTable();

    MessageHandler& table = GetMessageHandlerTable();
    EXPECT_EQ(table.GetClassCount(), 236);
    EXPECT_TRUE(table.HasMessageCallback(ClassIDs::RectTransform, kOnTransformChangedMessage.messageIndex));
    EXPECT_FALSE(table.HasMessageCallback(ClassIDs::Component, kOnTransformChangedMessage.messageIndex));

    Object* rect = Object::CreateFromClassID(ClassIDs::RectTransform, 0, 40, kCreateObjectDefault);
    Object* camera = Object::CreateFromClassID(ClassIDs::Camera, 0, 40, kCreateObjectDefault);
    MessageData mask = MessageData::FromInt(8);
    DispatchMessageToObject(rect, kOnTransformChangedMessage, mask);
    MessageData none;
    DispatchMessageToObject(rect, kOnLayersChangedMessage, none);
    DispatchMessageToObject(camera, kOnTransformChangedMessage, mask);
    EXPECT_EQ(gDispatched, (std::vector<std::string>{"transform 224 OnTransformChanged 8", "rect 224 OnLayersChanged"}));
    UnloadObjectNow(rect);
    UnloadObjectNow(camera);
}

TEST_F(MessageTableTest, ForwarderHandlesOnlyScriptMessages)
{
    RegisterMessageForwarder(ClassIDs::MonoBehaviour, MessageTestsForwarder, MessageTestsQuery);
    BuildMessageHandlerTable();
    MessageHandler& table = GetMessageHandlerTable();
    EXPECT_TRUE(table.HasMessageCallback(ClassIDs::MonoBehaviour, kOnTriggerEnterMessage.messageIndex));
    EXPECT_FALSE(table.HasMessageCallback(ClassIDs::MonoBehaviour, kOnTransformChangedMessage.messageIndex));

    Object* script = Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, 40, kCreateObjectDefault);
    EXPECT_TRUE(table.WillHandle(script, ClassIDs::MonoBehaviour, kOnBecameVisibleMessage.messageIndex));
    EXPECT_FALSE(table.WillHandle(script, ClassIDs::MonoBehaviour, kOnDidModifyMeshMessage.messageIndex));
    MessageData data = MessageData::FromBool(true);
    DispatchMessageToObject(script, kOnApplicationPauseMessage, data);
    EXPECT_EQ(gDispatched, (std::vector<std::string>{"query OnBecameVisible 0", "forward OnApplicationPause"}));
    UnloadObjectNow(script);
}

TEST_F(MessageTableTest, MismatchedArgumentClassDisablesTheHandler)
{
    RegisterMessageHandler(ClassIDs::Light, kOnDidAddComponentMessage, MessageTestsTransformHandler,
                           ClassIDs::Component);
    RegisterMessageHandler(ClassIDs::Camera, kOnDidAddComponentMessage, MessageTestsTransformHandler,
                           ClassIDs::GameObject);
    LogCapture capture;
    BuildMessageHandlerTable();
    EXPECT_EQ(MessageTestsFirstLines(capture.Texts()), (std::vector<std::string>{
                                   "The message: OnDidAddComponent in the class with classID: 20 uses a parameter "
                                   "type that is different from the message's parameter type: 1 != 2."}));
    MessageHandler& table = GetMessageHandlerTable();
    EXPECT_TRUE(table.HasMessageCallback(ClassIDs::Light, kOnDidAddComponentMessage.messageIndex));
    EXPECT_FALSE(table.HasMessageCallback(ClassIDs::Camera, kOnDidAddComponentMessage.messageIndex));
}

TEST_F(MessageTableTest, QuietHandlersAreInheritedWithTheirHandlerAndAnOwnHandlerIsNotQuiet)
{
    // Transform's handler is quiet, RectTransform's own is not; Camera registers nothing of this message.
    RegisterQuietMessageHandler(ClassIDs::Transform, kOnTransformChangedMessage, MessageTestsTransformHandler,
                                kMessageParameterInt);
    RegisterQuietMessageHandler(ClassIDs::Transform, kOnLayersChangedMessage, MessageTestsTransformHandler, 0);
    RegisterMessageHandler(ClassIDs::RectTransform, kOnLayersChangedMessage, MessageTestsRectHandler, 0);
    RegisterMessageForwarder(ClassIDs::MonoBehaviour, MessageTestsForwarder, MessageTestsQuery);
    BuildMessageHandlerTable();

    const MessageHandler& table = GetMessageHandlerTable();
    const struct
    {
        int32_t classID;
        const MessageIdentifier* message;
        bool quiet;
    } cases[] = {
        {ClassIDs::Transform, &kOnTransformChangedMessage, true},
        {ClassIDs::RectTransform, &kOnTransformChangedMessage, true},   // inherited with the handler
        {ClassIDs::Transform, &kOnLayersChangedMessage, true},
        {ClassIDs::RectTransform, &kOnLayersChangedMessage, false},     // its own handler
        {ClassIDs::Camera, &kOnTransformChangedMessage, false},
        {ClassIDs::MonoBehaviour, &kOnBecameVisibleMessage, false},     // the forwarder is never quiet
        {-1, &kOnTransformChangedMessage, false},
        {table.GetClassCount(), &kOnTransformChangedMessage, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.IsQuietHandler(c.classID, c.message->messageIndex), c.quiet)
            << c.classID << " " << c.message->name;
    EXPECT_FALSE(table.IsQuietHandler(ClassIDs::Transform, table.GetMessageCount() + 3));
    // Only messages with a quiet handler somewhere are searched for quiet receivers.
    EXPECT_TRUE(table.HasQuietHandlers(kOnTransformChangedMessage.messageIndex));
    EXPECT_TRUE(table.HasQuietHandlers(kOnLayersChangedMessage.messageIndex));
    EXPECT_FALSE(table.HasQuietHandlers(kOnBecameVisibleMessage.messageIndex));
    EXPECT_FALSE(table.HasQuietHandlers(-1));
}

TEST(ClassMessageHandlers, InheritFillsOnlyEmptySlotsAndNotTheQuery)
{
    MessageHandlerFunction own = MessageTestsRectHandler;
    MessageHandlerFunction inherited = MessageTestsTransformHandler;
    ClassMessageHandlers base;
    base.SetHandler(1, inherited, 7);
    base.SetHandler(4, inherited, 9);
    base.SetForwarder(MessageTestsForwarder, MessageTestsQuery);
    ClassMessageHandlers derived;
    derived.SetHandler(1, own, 0);
    derived.InheritFrom(base);
    ASSERT_EQ(derived.handlers.size(), 5u);
    EXPECT_EQ(derived.handlers[1], own);
    EXPECT_EQ(derived.argumentClasses[1], 0);
    EXPECT_EQ(derived.handlers[4], inherited);
    EXPECT_EQ(derived.argumentClasses[4], 9);
    EXPECT_EQ(derived.forwarder, MessageTestsForwarder);
    EXPECT_EQ(derived.willHandleQuery, nullptr);
    derived.Clear();
    EXPECT_TRUE(derived.handlers.empty());
    EXPECT_EQ(derived.forwarder, nullptr);
}

TEST(BuiltinMessages, RegisterInDefinitionOrder)
{
    MessageIdentifierNode* head = GetRegisteredMessageIdentifiers();
    ASSERT_NE(head, nullptr);
    std::vector<std::string> names;
    for (MessageIdentifierNode* node = head->next; node != head; node = node->next)
        names.push_back(node->identifier->name);
    // The built-ins form one run, first to last, wherever other units' identifiers registered.
    const auto first = std::find(names.begin(), names.end(), "OnTriggerEnter");
    const auto last = std::find(names.begin(), names.end(), "OnCanvasHierarchyChanged");
    ASSERT_NE(first, names.end());
    ASSERT_NE(last, names.end());
    EXPECT_EQ(last - first, 60);
    EXPECT_EQ(*(first + 3), "OnCollisionEnter");
    EXPECT_EQ(*(last - 3), "OnRectTransformRemoved");
    EXPECT_EQ(CollectMessageIdentifiers(true).size(), 1u);
    EXPECT_EQ(CollectMessageIdentifiers(true).begin()->first, "OnDestroyedComponent");
}
