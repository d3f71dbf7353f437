// Tests of the script method cache: keys and sharing, kinds, message slots and their signature reports.
#include "scripting/MonoScriptCache.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "core/Log.h"
#include "core/MurmurHash.h"
#include "object/BuiltinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct RecordedEntry
{
    std::string text;
    std::string file;
    int32_t line = 0;
    uint32_t mode = 0;
    int32_t instanceID = 0;
    int32_t identifier = 0;
};

std::vector<RecordedEntry> gRecordedEntries;

// Keeps every log entry with its file, line, mode and IDs while it lives; the console lines are swallowed.
class EntryRecorder
{
public:
    EntryRecorder()
    {
        gRecordedEntries.clear();
        SetLogAfterPrintHook([](const std::string& text, int32_t, const char* file, int32_t line, LogMode mode,
                                InstanceID instanceID, int32_t identifier) {
            // The console form ends the message with a line break of its own.
            std::string message = text;
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
            gRecordedEntries.push_back({message, file != nullptr ? file : "", line, mode, instanceID, identifier});
        });
    }
    ~EntryRecorder() { SetLogAfterPrintHook(nullptr); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const RecordedEntry& entry : gRecordedEntries)
            texts.push_back(entry.text);
        return texts;
    }

private:
    LogCapture capture;
};

class MonoScriptCacheTest : public ScriptSceneTest
{
protected:
    // Acquired as a holder does.
    MonoScriptCache* Hold(ScriptingClassPtr klass, Object* context = nullptr)
    {
        return AcquireMonoScriptCache(klass, context);
    }
    int32_t MessageSlot(const MessageIdentifier& message)
    {
        return kScriptSlotBuiltinCount + GetMessageHandlerTable().GetMessageIndex(message.name);
    }
    const char* SlotMethodName(const MonoScriptCache& cache, int32_t slot)
    {
        const ScriptingMethod& method = cache.GetMethod(slot);
        return method.IsEmpty() ? "" : ScriptingMethodGetName(method.method);
    }
};

TEST_F(MonoScriptCacheTest, KeyIsImageNamespaceAndClassHashedWithTheFixedSeed)
{
    ScriptingClassPtr foo = ravlex::ClassOf<wrapper_test::Foo>();
    ScriptingClassPtr runner = ravlex::ClassOf<wrapper_test::Runner>();
    EXPECT_EQ(GetScriptClassKey(foo), "Assembly-CSharp::Foo");
    EXPECT_EQ(GetScriptClassKey(runner), "Assembly-CSharp:Game:Runner");
    EXPECT_EQ(GetScriptClassKeyHash(runner), MurmurHash2A("Assembly-CSharp:Game:Runner", 27, 0xd00dd00d));
    EXPECT_EQ(GetScriptClassKeyHash(nullptr), MurmurHash2A("ClassNotFound", 13, 0xd00dd00d));
    EXPECT_NE(GetScriptClassKeyHash(foo), GetScriptClassKeyHash(ravlex::ClassOf<other_test::Foo>()));

    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(runner);
    EXPECT_EQ(cache->keyHash, GetScriptClassKeyHash(runner));
    EXPECT_EQ(manager->FindSharedScriptCache(cache->keyHash), cache);
    cache->Release();
}

TEST_F(MonoScriptCacheTest, HoldersOfOneClassShareOneCountedRecord)
{
    EntryRecorder recorder;
    ScriptingClassPtr runner = ravlex::ClassOf<wrapper_test::Runner>();
    MonoScriptCache* first = Hold(runner);
    EXPECT_EQ(first->referenceCount.load(), 2); // the registry and the holder
    const size_t reportsOfFirstBuild = gRecordedEntries.size();
    MonoScriptCache* second = Hold(runner);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->referenceCount.load(), 3);
    EXPECT_EQ(gRecordedEntries.size(), reportsOfFirstBuild); // found, not rebuilt: no second report

    const uint32_t hash = first->keyHash;
    first->Release();
    EXPECT_EQ(manager->FindSharedScriptCache(hash), second); // one holder left keeps it
    EXPECT_EQ(second->referenceCount.load(), 2);
    second->Release();
    EXPECT_EQ(manager->FindSharedScriptCache(hash), nullptr); // the registry let go of its own reference
}

TEST_F(MonoScriptCacheTest, ClasslessHoldersShareTheClassNotFoundRecord)
{
    MonoScriptCache* component = Hold(nullptr);
    MonoScriptCache* script = Hold(nullptr);
    EXPECT_EQ(component, script);
    EXPECT_EQ(component->kind, kScriptCacheClassNotFound);
    EXPECT_EQ(component->methods.Size(), 0u);
    EXPECT_EQ(component->scriptClass, nullptr);
    component->Release();
    script->Release();
}

TEST_F(MonoScriptCacheTest, KindFollowsTheClassAndOnlyValidKindsGetATable)
{
    struct KindCase
    {
        ScriptingClassPtr klass;
        int32_t kind;
        const char* message;
    };
    const KindCase cases[] = {
        {ravlex::ClassOf<wrapper_test::Foo>(), kScriptCacheBehaviour, ""},
        {ravlex::ClassOf<wrapper_test::Settings>(), kScriptCacheScriptableObject, ""},
        {ravlex::ClassOf<wrapper_test::AbstractBehaviour>(), kScriptCacheAbstractClass,
         "The class named 'Game.AbstractBehaviour' is abstract. The script class can't be abstract!"},
        {ravlex::ClassOf<wrapper_test::Plain>(), kScriptCacheNotDerived,
         "The class named 'Game.Plain' is not derived from MonoBehaviour or ScriptableObject!"},
        {nullptr, kScriptCacheClassNotFound, "The referenced script on this Behaviour is missing!"},
    };
    EntryRecorder recorder;
    for (const KindCase& c : cases)
    {
        MonoScriptCache* cache = Hold(c.klass);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(cache->kind, c.kind);
        EXPECT_EQ(IsValidScriptCacheKind(cache->kind), c.kind >= 0);
        EXPECT_EQ(cache->methods.Size() != 0, c.kind >= 0);
        const std::string fullName = c.klass == nullptr ? std::string()
                                     : std::string(ScriptingClassGetNamespace(c.klass)).empty()
                                         ? std::string(ScriptingClassGetName(c.klass))
                                         : std::string(ScriptingClassGetNamespace(c.klass)) + "." +
                                               ScriptingClassGetName(c.klass);
        EXPECT_EQ(GetScriptCacheKindMessage(cache->kind, fullName), c.message);
        cache->Release();
    }
    EXPECT_EQ(GetScriptCacheKindMessage(kScriptCacheGenericClass, ""),
              "The class named 'Unknown' is generic. Generic MonoBehaviours are not supported!");
    EXPECT_EQ(GetScriptCacheKindMessage(3, "Game.X"), "");
}

TEST_F(MonoScriptCacheTest, UpdateWithAParameterIsReportedOnceAndNeverGetsTheSlot)
{
    auto* context = Create<Object>(ClassIDs::MonoScript);
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::Foo>(), context);
    ASSERT_EQ(gRecordedEntries.size(), 1u);
    const RecordedEntry& entry = gRecordedEntries[0];
    EXPECT_EQ(entry.text, "Script error (Foo): Update() can not take parameters.");
    EXPECT_EQ(entry.file, "Runtime/Mono/MonoScriptCache");
    EXPECT_EQ(entry.line, 391);
    EXPECT_EQ(entry.mode, 0x804u);
    EXPECT_EQ(entry.instanceID, context->GetInstanceID());
    EXPECT_EQ(entry.identifier, manager->GetInstanceID());
    EXPECT_TRUE(cache->GetMethod(kScriptSlotUpdate).IsEmpty());
    // The method is still known by name; only the message slot refuses it.
    EXPECT_FALSE(cache->FindMethodByName("Update").IsEmpty());

    // A second holder finds the record: nothing is reported again.
    MonoScriptCache* again = Hold(ravlex::ClassOf<wrapper_test::Foo>());
    EXPECT_EQ(gRecordedEntries.size(), 1u);
    again->Release();
    cache->Release();
}

TEST_F(MonoScriptCacheTest, CoroutinesKeepOnlyTheSlotsThatAllowThem)
{
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::Runner>());
    EXPECT_EQ(cache->methods.Size(), static_cast<uint64_t>(kScriptSlotBuiltinCount) +
                                         static_cast<uint64_t>(GetMessageHandlerTable().GetMessageCount()));
    const char* expectedSlots[kScriptSlotBuiltinCount] = {
        "Update", "", "", "",      // Awake is a coroutine: refused
        "",                        // Start is a coroutine: left out silently
        "Main", "", "", "", "",
        "Start", "Main",           // the slots that may be coroutines
        "",                        // OnRenderImage with one parameter
        "", "", "",
        "OnSerializeNetworkView",  // one BitStream is enough
        "OnNetworkInstantiate",    // System.Object fits any parameter
        "", "", ""};
    for (int32_t slot = 0; slot < kScriptSlotBuiltinCount; ++slot)
        EXPECT_STREQ(SlotMethodName(*cache, slot), expectedSlots[slot]) << "slot " << slot;
    const std::vector<std::string> texts = recorder.Texts();
    ASSERT_GE(texts.size(), 2u);
    const std::vector<std::string> builtinReports(texts.begin(), texts.begin() + 2);
    EXPECT_EQ(builtinReports, (std::vector<std::string>{
                                  "Script error (Runner): Awake() can not be a coroutine.",
                                  "Script error (Runner): OnRenderImage.\nThe function must have exactly 2 "
                                  "parameters.\nThe function will be ignored.",
                              }));
    EXPECT_EQ(gRecordedEntries[0].line, 401);
    EXPECT_EQ(gRecordedEntries[1].line, 133);
    cache->Release();
}

TEST_F(MonoScriptCacheTest, FixedSignatureNamesEveryExpectedType)
{
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::Relay>());
    EXPECT_TRUE(cache->GetMethod(kScriptSlotOnSerializeNetworkView).IsEmpty());
    ASSERT_EQ(gRecordedEntries.size(), 1u);
    EXPECT_EQ(gRecordedEntries[0].text, "Script error(Relay): OnSerializeNetworkView.\nThe function parameters have to "
                                        "be of type: BitStream and NetworkMessageInfo.\nThe function will be ignored.");
    EXPECT_EQ(gRecordedEntries[0].line, 161);
    cache->Release();
}

TEST_F(MonoScriptCacheTest, RegistryMessagesAreCheckedAgainstWhatTheyCarry)
{
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::Runner>());
    struct MessageCase
    {
        const MessageIdentifier* message;
        bool accepted;
    };
    const MessageCase cases[] = {
        {&kOnCollisionEnterMessage, false},        // Collider where a Collision comes
        {&kOnTriggerEnterMessage, true},           // a Collider is a Component
        {&kOnTriggerExitMessage, false},           // two parameters
        {&kOnBecameVisibleMessage, false},         // the message carries nothing
        {&kOnJointBreakMessage, true},             // Single for a float
        {&kOnControllerColliderHitMessage, true},  // System.Object
        {&kOnCollisionEnter2DMessage, false},      // not declared at all
    };
    for (const MessageCase& c : cases)
        EXPECT_EQ(!cache->GetMethod(MessageSlot(*c.message)).IsEmpty(), c.accepted) << c.message->name;

    std::vector<std::string> messageReports;
    for (const RecordedEntry& entry : gRecordedEntries)
        if (entry.text.rfind("Script error: ", 0) == 0)
            messageReports.push_back(entry.text + " @" + std::to_string(entry.line));
    std::sort(messageReports.begin(), messageReports.end());
    EXPECT_EQ(messageReports,
              (std::vector<std::string>{
                  "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be "
                  "ignored. @215",
                  "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message "
                  "will be ignored. @284",
                  "Script error: OnTriggerExit\nThe message must have 0 or 1 parameters.\nThe message will be "
                  "ignored. @202",
              }));
    cache->Release();
}

TEST_F(MonoScriptCacheTest, DerivedDeclarationWinsTheNameMap)
{
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::FastRunner>());
    const ScriptingMethod& update = cache->GetMethod(kScriptSlotUpdate);
    ASSERT_FALSE(update.IsEmpty());
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(update.method), ravlex::ClassOf<wrapper_test::FastRunner>());
    // Inherited messages stay: the base's Main is found through the chain.
    EXPECT_STREQ(SlotMethodName(*cache, kScriptSlotMain), "Main");
    // Calling the slot runs the derived method.
    auto* instance = static_cast<wrapper_test::FastRunner*>(ScriptingObjectNew(cache->scriptClass));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvoke(update.method, 0, instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(instance->m_Updates, 1);
    cache->Release();
}

TEST_F(MonoScriptCacheTest, RemoteCallHookSeesRpcMethodsInNameOrder)
{
    static std::vector<std::string> registered;
    registered.clear();
    SetRemoteCallRegistrationHook([](const char* name) { registered.push_back(name); });
    EntryRecorder recorder;
    MonoScriptCache* cache = Hold(ravlex::ClassOf<wrapper_test::Runner>());
    SetRemoteCallRegistrationHook(nullptr);
    EXPECT_EQ(registered, (std::vector<std::string>{"Fire", "Fly"}));
    cache->Release();
}

} // namespace
