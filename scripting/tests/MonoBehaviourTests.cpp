// MonoBehaviour: lifecycle order, execution order, failing Awake, script binding reports, scriptable objects,
// registry messages, calls by name with argument conversion, and the stored header before the script's fields.
#include "scripting/MonoBehaviour.h"

#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptableObjectCreation.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/tests/ScriptTraceFixture.h"

#include "object/AddComponent.h"
#include "object/CloneObject.h"
#include "object/BuiltinMessages.h"
#include "object/DestroyObject.h"
#include "object/IntrusiveList.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mono_test::gTrace;

// Runs script components inside the engine and compares what they did: the script calls, the log
// texts and the native state. A test usually adds a component of a traced class, labels its
// instance ID with a readable name, advances frames and takes the trace, which also empties it for
// the next step. Receiver tests read the last call from a static string instead, and the storage
// test at the end compares bytes. Hooks, trace and that string are static, so tests clear them
// between steps.
class MonoBehaviourTest : public ScriptTraceTest
{
protected:
    // A script asset for the class, so its components take its execution order.
    MonoScript* MakeScript(ScriptingClassPtr klass, int32_t executionOrder = 0)
    {
        MonoScript* script = CreateMonoScriptForClass(klass);
        // The order belongs to the asset, not to a component, so tests call this before they add
        // components of the class.
        script->SetExecutionOrder(executionOrder);
        return script;
    }

    // Added as scripts add components; the trace names it by the label from now on.
    MonoBehaviour* AddTraced(::GameObject* gameObject, ScriptingClassPtr klass, const std::string& label)
    {
        std::string error;
        auto* component = static_cast<MonoBehaviour*>(::AddComponent(*gameObject, ClassIDs::MonoBehaviour, klass, &error));
        EXPECT_EQ(error, "");
        // Awake and OnEnable have already been recorded under the bare instance ID by now. That is
        // early enough, since names are put in when the trace is taken, not when a call is
        // recorded.
        if (component != nullptr)
            Label(*component, label);
        return component;
    }
};

using Trace = std::vector<std::string>;

// A report as the console prints it under the script runtime (which adds the empty script stack).
std::string Report(const std::string& text, const char* file, int32_t line)
{
    return text + "\n \n(Filename: " + file + " Line: " + std::to_string(line) + ")\n\n";
}
constexpr const char* kBehaviourFile = "Runtime/Mono/MonoBehaviour";

TEST_F(MonoBehaviourTest, LifecycleRunsInTheFrameOrderAndEndsWithDisableAndDestroy)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    ASSERT_NE(tracer, nullptr);
    // Adding the component is enough for Awake and OnEnable; Start waits for a frame.
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Awake", "hero.OnEnable"}));

    RunFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Start", "hero.FixedUpdate", "hero.Update", "hero.LateUpdate"}));
    RunFrame();
    // The second frame differs only by the missing Start, which runs once for a component.
    EXPECT_EQ(TakeTrace(), (Trace{"hero.FixedUpdate", "hero.Update", "hero.LateUpdate"}));

    // Takes effect before it returns, so both closing calls are in the trace without another
    // frame. The frame after it shows that no update list still calls the component.
    DestroyObjectWithChecks(tracer, false);
    EXPECT_EQ(TakeTrace(), (Trace{"hero.OnDisable", "hero.OnDestroy"}));
    RunFrame();
    EXPECT_EQ(TakeTrace(), Trace{});
}

TEST_F(MonoBehaviourTest, StartRunsInlineBeforeTheFirstUpdateAndOnlyOnce)
{
    ::GameObject* hero = MakeGameObject("Hero");
    AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    // Drops Awake and OnEnable, so that the comparison below begins with Start.
    TakeTrace();
    // The update list comes before the queued start call's point.
    BehaviourManager::Instance()->Update();
    // The queued start call finds Start already done by the first Update: the trace has one Start
    // and two Updates.
    delayedCalls->RunDueCalls(kRunStartupFrame);
    BehaviourManager::Instance()->Update();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Start", "hero.Update", "hero.Update"}));
}

TEST_F(MonoBehaviourTest, DisabledComponentGetsAwakeButNotOnEnableUntilEnabled)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // Built by hand instead of with AddTraced, because the component has to be disabled already
    // when it wakes up on its game object.
    auto* tracer = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    Label(*tracer, "hero");
    tracer->SetEnabledFromStorage(false);
    tracer->SetScriptFromClass(ravlex::ClassOf<mono_test::Tracer>());
    hero->AddComponentInternal(tracer);
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Awake"}));
    RunFrame();
    // A disabled component gets no Start either, not just no updates.
    EXPECT_EQ(TakeTrace(), Trace{});

    tracer->SetEnabled(true);
    EXPECT_EQ(TakeTrace(), (Trace{"hero.OnEnable"}));
    RunFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Start", "hero.FixedUpdate", "hero.Update", "hero.LateUpdate"}));
    // Both calls arrive at once, with no frame in between, and Awake does not come again.
    tracer->SetEnabled(false);
    tracer->SetEnabled(true);
    EXPECT_EQ(TakeTrace(), (Trace{"hero.OnDisable", "hero.OnEnable"}));
}

TEST_F(MonoBehaviourTest, EnabledAndDisabledBeforeTheStartPointStartsAtTheNextEnable)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    // Comes before the frame that would have run Start, so the start planned at the first enable
    // must lapse.
    tracer->SetEnabled(false);
    RunFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Awake", "hero.OnEnable", "hero.OnDisable"}));
    // The flag stays false after the lapsed start, and this is what lets the next enable bring
    // Start after all.
    EXPECT_FALSE(tracer->IsStartCalled());

    tracer->SetEnabled(true);
    RunFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.OnEnable", "hero.Start", "hero.FixedUpdate", "hero.Update", "hero.LateUpdate"}));
}

TEST_F(MonoBehaviourTest, RenderObjectListHoldsEnabledComponentsThatDeclareTheCallback)
{
    // The list head is a local node linked to itself, which is how an empty circular list looks.
    // The other head is passed as null, since this test looks only at render object callbacks.
    BehaviourListNode renderObjects;
    InitListHead(renderObjects);
    SetMonoBehaviourListHeads({nullptr, &renderObjects});
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    AddScript(hero, ravlex::ClassOf<mono_test::Bystander>());
    TakeTrace();
    // Next and previous both lead to the tracer's node, so it is the only entry: Bystander
    // declares no OnRenderObject and was not linked.
    ASSERT_EQ(renderObjects.next, &tracer->GetRenderObjectNode());
    EXPECT_EQ(renderObjects.previous, &tracer->GetRenderObjectNode());

    // The camera's render loop: Start comes first when no start point has come yet.
    static_cast<MonoBehaviour*>(renderObjects.next->owner)->RunOnRenderObject();
    EXPECT_EQ(TakeTrace(), (Trace{"hero.Start", "hero.OnRenderObject"}));

    tracer->SetEnabled(false);
    // The head points at itself again, so disabling has unlinked the node.
    EXPECT_EQ(renderObjects.next, &renderObjects);
    // The heads must be reset before the local node goes out of scope, or the engine would keep a
    // pointer into a dead stack frame.
    SetMonoBehaviourListHeads({});
}

TEST_F(MonoBehaviourTest, EarlierExecutionOrderUpdatesFirst)
{
    MakeScript(ravlex::ClassOf<mono_test::Tracer>(), 0);
    // The later component gets the lower order, -100 against 0, so a trace that starts with
    // "early" comes from the execution order and not from the order of adding.
    MakeScript(ravlex::ClassOf<mono_test::EarlyTracer>(), -100);
    ::GameObject* hero = MakeGameObject("Hero");
    AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "plain");
    AddTraced(hero, ravlex::ClassOf<mono_test::EarlyTracer>(), "early");
    RunFrame();
    // The first frame also holds the Start calls; it is dropped to leave a plain frame to compare.
    TakeTrace();
    RunFrame();
    // The order applies within each phase: both FixedUpdate calls come before the first Update,
    // and both Update calls before the first LateUpdate.
    EXPECT_EQ(TakeTrace(), (Trace{"early.FixedUpdate", "plain.FixedUpdate", "early.Update", "plain.Update",
                                  "early.LateUpdate", "plain.LateUpdate"}));
}

TEST_F(MonoBehaviourTest, AwakeThatThrowsDisablesTheComponentAndTheOthersGoOn)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // Begins before the component is added, because the exception is logged while AddComponent
    // runs.
    LogCapture capture;
    MonoBehaviour* failing = AddTraced(hero, ravlex::ClassOf<mono_test::ThrowingTracer>(), "failing");
    AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "fine");
    ASSERT_EQ(capture.Texts().size(), 1u);
    // Searching backwards from position 0 makes this a prefix test, so what follows the first line
    // of the report is not compared.
    EXPECT_EQ(capture.Texts()[0].rfind("InvalidOperationException: awake failed\n", 0), 0u);
    EXPECT_FALSE(failing->GetEnabled());
    EXPECT_FALSE(failing->IsInManagers());
    RunFrame();
    // The failing component gets OnDisable although OnEnable never ran, and nothing after that.
    // The one added next to it goes through its whole first frame.
    EXPECT_EQ(TakeTrace(), (Trace{"failing.Awake", "failing.OnDisable", "fine.Awake", "fine.OnEnable", "fine.Start",
                                  "fine.FixedUpdate", "fine.Update", "fine.LateUpdate"}));
}

TEST_F(MonoBehaviourTest, UpdateThroughANullReferenceIsLoggedAndRunsAgainNextFrame)
{
    ::GameObject* hero = MakeGameObject("Hero");
    auto* updater = static_cast<MonoBehaviour*>(
        ::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::NullUpdater>(), nullptr));
    ASSERT_NE(updater, nullptr);
    auto* script = static_cast<mono_test::NullUpdater*>(updater->GetInstance());
    ASSERT_NE(script, nullptr);
    for (int32_t frame = 1; frame <= 2; ++frame) {
        // A new capture for each frame, so one text means one report per frame rather than one in
        // total.
        LogCapture capture;
        RunFrame();
        // The script counts before it uses the null reference, so a failed Update counts too: 1,
        // then 2, and 3 once the reference is set.
        EXPECT_EQ(script->m_Updates, frame);
        ASSERT_EQ(capture.Texts().size(), 1u);
        EXPECT_EQ(capture.Texts()[0], "NullReferenceException: Object reference not set to an instance of an object\n"
                                      "  at Game.NullUpdater.Update ()\n\n \n"
                                      "(Filename: currently not available on ravlex Line: -1)\n\n");
    }
    // With the reference set the same Update goes through.
    auto* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "target");
    // Points the reference at the script instance, not at the native component that owns it.
    script->m_Target = static_cast<mono_test::Tracer*>(tracer->GetInstance());
    TakeTrace();
    LogCapture capture;
    RunFrame();
    EXPECT_EQ(script->m_Updates, 3);
    EXPECT_EQ(capture.Texts().size(), 0u);
}

TEST_F(MonoBehaviourTest, ComponentThatDestroysItselfInAwakeGetsNoFurtherCalls)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // The hook is a plain function pointer, so the lambda captures nothing. It gets from the
    // script instance to the native component through m_CachedPtr.
    mono_test::Tracer::s_OnAwake = [](mono_test::Tracer* self) {
        DestroyObjectWithChecks(static_cast<Object*>(self->m_CachedPtr), false);
    };
    ::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::Tracer>(), nullptr);
    // The hook is shared by all tracers and would otherwise destroy the next one added as well.
    mono_test::Tracer::s_OnAwake = nullptr;
    RunFrame();
    // The component was gone before it could be labelled, so the raw trace is searched by method
    // name; its entries begin with an instance ID not known here.
    ASSERT_EQ(gTrace.size(), 3u);
    // OnDisable and OnDestroy come from the destroy inside Awake; OnEnable and the updates never run.
    EXPECT_NE(gTrace[0].find(".Awake"), std::string::npos);
    EXPECT_NE(gTrace[1].find(".OnDisable"), std::string::npos);
    EXPECT_NE(gTrace[2].find(".OnDestroy"), std::string::npos);
    // The component left is the one MakeGameObject puts there.
    EXPECT_EQ(hero->GetComponentCount(), 1);
}

// What a tracer destroys from its Awake or OnEnable, through the script API, and the ID of the one that did it.
struct SelfDestruction
{
    const char* name;
    // Selects which of the two static hooks is set; false means Awake.
    bool inOnEnable;
    bool gameObject;  // the tracer's game object, else the tracer itself
    bool immediate;   // DestroyImmediate, else Destroy
};
// The hook receives nothing but the tracer, so the plan goes in and the ID comes out through these
// two globals.
SelfDestruction gSelfDestruction{};
InstanceID gSelfDestroyerID = 0;

// Serves as either hook and carries out the current plan through the script API.
void DestroyAsPlanned(mono_test::Tracer* self)
{
    // Saved before the destruction, because an immediate destroy can take the tracer with it and
    // the test needs the ID afterwards.
    gSelfDestroyerID = self->m_InstanceID;
    TavixEngine::Object* target = self;
    if (gSelfDestruction.gameObject)
        target = self->GetGameObject();
    if (gSelfDestruction.immediate)
        TavixEngine::Object::DestroyImmediate(target, false);
    else
        TavixEngine::Object::Destroy(target, 0.0f);
}

TEST_F(MonoBehaviourTest, ComponentThatDestroysItselfOrItsGameObjectInAwakeOrOnEnableIsNotTouchedAgain)
{
    // The hook calls the script side's Destroy and DestroyImmediate, so the internal calls are
    // registered first.
    RegisterAllInternalCalls();
    const SelfDestruction cases[] = {
        {"Destroy(this) in Awake", false, false, false},
        {"DestroyImmediate(this) in Awake", false, false, true},
        {"Destroy(gameObject) in Awake", false, true, false},
        {"DestroyImmediate(gameObject) in Awake", false, true, true},
        {"Destroy(this) in OnEnable", true, false, false},
        {"DestroyImmediate(this) in OnEnable", true, false, true},
        {"Destroy(gameObject) in OnEnable", true, true, false},
        {"DestroyImmediate(gameObject) in OnEnable", true, true, true},
    };
    for (const SelfDestruction& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::GameObject* bystanderObject = MakeGameObject("Bystander");
        // A tracer on another game object shows that a destruction in the middle of a callback
        // does not disturb the rest. Its first frame is run and dropped here to get its Start out
        // of the way.
        AddTraced(bystanderObject, ravlex::ClassOf<mono_test::Tracer>(), "bystander");
        RunFrame();
        TakeTrace();

        ::GameObject* hero = MakeGameObject("Hero");
        // Read now, because in some cases the game object is gone later and the pointer must not
        // be used.
        const InstanceID heroID = hero->GetInstanceID();
        gSelfDestruction = c;
        // Back to zero for each case, so the assertion below fails if the hook did not run.
        gSelfDestroyerID = 0;
        (c.inOnEnable ? mono_test::Tracer::s_OnEnable : mono_test::Tracer::s_OnAwake) = &DestroyAsPlanned;
        std::string error;
        Component* added = ::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::Tracer>(), &error);
        // Both hooks are cleared whichever was set, before a frame or the next case's bystander
        // can reach them.
        mono_test::Tracer::s_OnAwake = nullptr;
        mono_test::Tracer::s_OnEnable = nullptr;
        ASSERT_NE(gSelfDestroyerID, 0);
        // Labelled through the saved ID, since there may be no component left to pass to Label.
        // The trace has not been taken yet, so the name still reaches the calls already recorded.
        labels[std::to_string(gSelfDestroyerID)] = "hero";
        EXPECT_EQ(error, "");
        // Destroy leaves the component in place until the frame's queued destructions; DestroyImmediate takes it
        // at once, and the caller gets nothing back.
        EXPECT_EQ(added != nullptr, !c.immediate);
        if (added != nullptr)
        {
            EXPECT_EQ(added->GetInstanceID(), gSelfDestroyerID);
            // A component that waits for its destruction is already switched off and out of the
            // managers, and this is what keeps Start and the updates away from it.
            EXPECT_FALSE(static_cast<MonoBehaviour*>(added)->GetEnabled());
            EXPECT_FALSE(static_cast<MonoBehaviour*>(added)->IsInManagers());
        }
        // Built up from the case: Destroy in Awake gives Awake, OnDisable; DestroyImmediate in
        // OnEnable gives Awake, OnEnable, OnDisable, OnDestroy.
        Trace expected{"hero.Awake"};
        if (c.inOnEnable)
            expected.push_back("hero.OnEnable");
        expected.push_back("hero.OnDisable");
        if (c.immediate)
            expected.push_back("hero.OnDestroy");
        EXPECT_EQ(TakeTrace(), expected);

        // The frame runs the bystander on; the hero's component only leaves, and is never started or updated.
        RunFrame();
        // Split by label, so the check does not depend on how the two objects' calls interleave in
        // the frame.
        Trace heroCalls, bystanderCalls;
        for (const std::string& call : TakeTrace())
            (call.rfind("hero.", 0) == 0 ? heroCalls : bystanderCalls).push_back(call);
        // After Destroy the OnDestroy call belongs to this frame; after DestroyImmediate it was
        // already in the trace above.
        EXPECT_EQ(heroCalls, c.immediate ? Trace{} : Trace{"hero.OnDestroy"});
        EXPECT_EQ(bystanderCalls, (Trace{"bystander.FixedUpdate", "bystander.Update", "bystander.LateUpdate"}));
        EXPECT_EQ(FindLoadedObject(gSelfDestroyerID), nullptr);
        // The game object goes only when it was the target; destroying the component leaves it
        // loaded.
        EXPECT_EQ(FindLoadedObject(heroID) != nullptr, !c.gameObject);
        // The hero pointer may be used only in this branch, as in the other one its object is
        // gone.
        if (!c.gameObject)
        {
            EXPECT_EQ(hero->GetComponentCount(), 1);
        }
        // A second frame makes sure that nothing planned for the hero comes late.
        RunFrame();
        EXPECT_EQ(TakeTrace(), (Trace{"bystander.FixedUpdate", "bystander.Update", "bystander.LateUpdate"}));
        // Removed so that the next case runs with its own bystander alone; the closing calls this
        // causes are dropped with the trace.
        DestroyObjectWithChecks(bystanderObject, false);
        TakeTrace();
    }
}

TEST_F(MonoBehaviourTest, BindingReportsMissingAbstractAndUnrelatedClasses)
{
    struct BindingCase
    {
        const char* name;
        ScriptingClassPtr klass;
        std::vector<std::string> reports;
    };
    const BindingCase cases[] = {
        {"abstract", ravlex::ClassOf<wrapper_test::AbstractBehaviour>(),
         {Report("The class named 'Game.AbstractBehaviour' is abstract. The script class can't be abstract!",
                 kBehaviourFile, 1610)}},
        {"not a script class", ravlex::ClassOf<wrapper_test::Plain>(),
         {Report("The class named 'Game.Plain' is not derived from MonoBehaviour or ScriptableObject!",
                 kBehaviourFile, 1610)}},
        {"behaviour", ravlex::ClassOf<mono_test::Tracer>(), {}},
    };
    for (const BindingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::GameObject* owner = MakeGameObject("Owner");
        // Starts after the owner is made, so it holds only what binding the script logs.
        LogCapture capture;
        MonoBehaviour* component = AddScript(owner, c.klass);
        EXPECT_EQ(capture.Texts(), c.reports);
        // An instance exists exactly when nothing was reported. The native component is there in
        // both cases.
        EXPECT_EQ(component->GetInstance() != nullptr, c.reports.empty());
    }

    // A stored reference to a script asset that does not exist.
    auto* orphan = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    LogCapture capture;
    orphan->SetScript(424242);
    orphan->SetScript(424242);
    // First from binding a class that cannot be found, then from the check of an unchanged reference.
    const std::string missing = "The referenced script on this Behaviour is missing!";
    EXPECT_EQ(capture.Texts(),
              (std::vector<std::string>{Report(missing, kBehaviourFile, 1610), Report(missing, kBehaviourFile, 1771)}));
    EXPECT_EQ(orphan->GetInstance(), nullptr);
    // The component itself stays alive without an instance, and its cache kind keeps the reason.
    EXPECT_EQ(orphan->GetScriptCacheKind(), kScriptCacheClassNotFound);
}

TEST_F(MonoBehaviourTest, RebindingKeepsAwakeAndStartAndRunsOnEnableOnTheNewInstance)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    // Brings Awake and Start behind the component, so the trace after rebinding can show whether
    // either is repeated.
    RunFrame();
    ScriptingObjectPtr first = tracer->GetInstance();
    TakeTrace();
    tracer->SetScriptFromClass(ravlex::ClassOf<mono_test::EarlyTracer>());
    EXPECT_NE(tracer->GetInstance(), first);
    // The old instance is cut off from the native component, so script code that still holds it
    // finds no object behind it.
    EXPECT_EQ(ScriptingObjectGetCachedPointer(first), nullptr);
    EXPECT_EQ(tracer->GetScriptClassName(), "EarlyTracer");
    RunFrame();
    // The old instance gets OnDisable but no OnDestroy, and the new one gets OnEnable but neither
    // Awake nor Start. Both show up as "hero" because the component, and with it the instance ID,
    // is the same.
    EXPECT_EQ(TakeTrace(), (Trace{"hero.OnDisable", "hero.OnEnable", "hero.FixedUpdate", "hero.Update",
                                  "hero.LateUpdate"}));
}

TEST_F(MonoBehaviourTest, ClonedComponentTakesTheSourceScriptAndFieldsAndWakesUp)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* tracer = AddTraced(hero, ravlex::ClassOf<mono_test::Tracer>(), "hero");
    MonoBehaviour* keeper = AddScript(hero, ravlex::ClassOf<mono_test::Bystander>());
    // Differs from the field's initial 0, so finding 41 in the clone proves that the value was
    // copied.
    static_cast<mono_test::Bystander*>(keeper->GetInstance())->m_Stored = 41;
    TakeTrace();

    auto* clone = static_cast<::GameObject*>(CloneObject(*hero));
    ASSERT_NE(clone, nullptr);
    // MakeGameObject's own component is at index 0, followed by the tracer and the keeper in the
    // order they were added.
    ASSERT_EQ(clone->GetComponentCount(), 3);
    auto* tracerClone = static_cast<MonoBehaviour*>(clone->GetComponentAtIndex(1));
    auto* keeperClone = static_cast<MonoBehaviour*>(clone->GetComponentAtIndex(2));
    Label(*tracerClone, "clone");
    EXPECT_EQ(tracerClone->GetScriptClass(), tracer->GetScriptClass());
    // Same class, but an instance of its own: the clone must not share script state with its
    // source.
    EXPECT_NE(tracerClone->GetInstance(), tracer->GetInstance());
    ASSERT_NE(keeperClone->GetInstance(), nullptr);
    EXPECT_EQ(static_cast<mono_test::Bystander*>(keeperClone->GetInstance())->m_Stored, 41);
    // Cloning makes no calls on the source, and the clone's Start waits for a frame like that of
    // an added component.
    EXPECT_EQ(TakeTrace(), (Trace{"clone.Awake", "clone.OnEnable"}));
}

TEST_F(MonoBehaviourTest, ScriptableObjectsGetAwakeAndOnEnableAtCreationAndTheirEndAtDestroy)
{
    // Creation by name looks for a script asset, so the second half of the test relies on this
    // one.
    MakeScript(ravlex::ClassOf<mono_test::TracedSettings>());
    ScriptingObjectPtr byType =
        CreateScriptableObjectFromType(ScriptingClassGetTypeObject(ravlex::ClassOf<mono_test::TracedSettings>()));
    ASSERT_NE(byType, nullptr);
    // The settings class records fixed names without an instance ID, so the raw trace can be
    // compared without labels.
    EXPECT_EQ(gTrace, (Trace{"settings.Awake", "settings.OnEnable"}));
    gTrace.clear();

    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPointer(byType));
    ASSERT_NE(native, nullptr);
    // Objects made at run time have negative IDs.
    EXPECT_LT(native->GetInstanceID(), 0);
    EXPECT_EQ(native->GetScriptCacheKind(), kScriptCacheScriptableObject);
    // A scriptable object has no game object and is not put on the update lists, although its
    // native side is a MonoBehaviour too.
    EXPECT_FALSE(native->IsInManagers());
    DestroyObjectWithChecks(native, false);
    EXPECT_EQ(gTrace, (Trace{"settings.OnDisable", "settings.OnDestroy"}));
    gTrace.clear();

    ScriptingObjectPtr byName = CreateScriptableObjectFromName("TracedSettings");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(gTrace, (Trace{"settings.Awake", "settings.OnEnable"}));
    EXPECT_EQ(ScriptingObjectGetClass(byName), ravlex::ClassOf<mono_test::TracedSettings>());
}

TEST_F(MonoBehaviourTest, ScriptableObjectCreationByNameRefusesWithItsReason)
{
    // With an asset for Tracer its name is found, so that case gets as far as the check of the
    // base class. No asset carries the name Nowhere, so that case stops at the lookup.
    MakeScript(ravlex::ClassOf<mono_test::Tracer>());
    struct RefusalCase
    {
        const char* className;
        std::string report;
    };
    const RefusalCase cases[] = {
        {"Nowhere", "Instance of Nowhere couldn't be created because there is no script with that name."},
        {"Tracer", "Instance of Tracer couldn't be created. The the script class needs to derive from "
                   "ScriptableObject."},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        LogCapture capture;
        EXPECT_EQ(CreateScriptableObjectFromName(c.className), nullptr);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{Report(c.report, "", 0)});
    }
}

TEST_F(MonoBehaviourTest, ScriptableObjectMadeWithNewIsBoundAfterTheWarning)
{
    // Makes only the script instance; the native object comes with the bind call below.
    ScriptingObjectPtr made = ScriptingObjectNew(ravlex::ClassOf<mono_test::TracedSettings>());
    LogCapture capture;
    BindScriptableObjectCreatedWithNew(made);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{Report("Game.TracedSettings must be instantiated using the "
                                                               "ScriptableObject.CreateInstance method instead of new "
                                                               "TracedSettings.",
                                                               "", 0)});
    auto* native = static_cast<MonoBehaviour*>(ScriptingObjectGetCachedPointer(made));
    ASSERT_NE(native, nullptr);
    // The link has to hold both ways: the instance leads to the native object, and that one names
    // the same instance.
    EXPECT_EQ(native->GetInstance(), made);
    EXPECT_EQ(ScriptingObjectGetInstanceID(made), native->GetInstanceID());
    // Binding runs the same two calls as regular creation does, in the same order.
    EXPECT_EQ(gTrace, (Trace{"settings.Awake", "settings.OnEnable"}));
    // Bound objects are left alone.
    BindScriptableObjectCreatedWithNew(made);
    // The count is still one, so the second call gave no further warning.
    EXPECT_EQ(capture.Texts().size(), 1u);
}

TEST_F(MonoBehaviourTest, RegistryMessagesReachOnlyClassesThatDeclareThem)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    MonoBehaviour* bystander = AddScript(hero, ravlex::ClassOf<mono_test::Bystander>());
    MessageData empty;
    // The answer depends on the methods the class declares, so the message data can be empty.
    EXPECT_TRUE(MonoBehaviour::CanHandleMessage(receiver, kOnApplicationPauseMessage.messageIndex, empty));
    EXPECT_FALSE(MonoBehaviour::CanHandleMessage(bystander, kOnApplicationPauseMessage.messageIndex, empty));

    MessageData paused = MessageData::FromBool(true);
    hero->DispatchMessageToComponents(kOnApplicationPauseMessage, paused);
    EXPECT_EQ(mono_test::Receiver::s_Last, "paused");

    // Disabled: messages the registry withholds from disabled behaviours do not arrive, others do.
    receiver->SetEnabled(false);
    MessageData resumed = MessageData::FromBool(false);
    hero->DispatchMessageToComponents(kOnApplicationPauseMessage, resumed);
    // The pause message arrives although the component is disabled; "resumed" then stays as the
    // marker for the next check.
    EXPECT_EQ(mono_test::Receiver::s_Last, "resumed");
    MonoBehaviour::HandleMessage(receiver, kOnWillRenderObjectMessage.messageIndex, empty);
    // Still the text of the pause message, so OnWillRenderObject was held back while the component
    // was disabled. Once it is enabled the same call goes through.
    EXPECT_EQ(mono_test::Receiver::s_Last, "resumed");
    receiver->SetEnabled(true);
    MonoBehaviour::HandleMessage(receiver, kOnWillRenderObjectMessage.messageIndex, empty);
    EXPECT_EQ(mono_test::Receiver::s_Last, "will render");
    // A single bit, although Receiver declares three registry messages, so the mask does not stand
    // for all that a class handles.
    EXPECT_EQ(receiver->GetImplementedMessageMask(), 0x10u);
    EXPECT_EQ(bystander->GetImplementedMessageMask(), 0u);
}

TEST_F(MonoBehaviourTest, ScriptObjectMessageArgumentMustFitTheParameter)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    MonoBehaviour* bystander = AddScript(hero, ravlex::ClassOf<mono_test::Bystander>());
    struct HitCase
    {
        const char* name;
        ScriptingObjectPtr argument;
        std::string received;
        std::vector<std::string> reports;
    };
    const HitCase cases[] = {
        {"fitting", bystander->GetInstance(), "hit", {}},
        {"null passes unchecked", nullptr, "null hit", {}},
        {"another class", receiver->GetInstance(), "",
         {Report("OnControllerColliderHit couldn't be called because the expected parameter Bystander doesn't match "
                 "Receiver.",
                 kBehaviourFile, 1282)}},
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so an empty string afterwards means that the method was not
        // called.
        mono_test::Receiver::s_Last.clear();
        MessageData data;
        data.kind = kMessageParameterControllerHit;
        // The argument travels as a script instance in the extra field, and the kind says how to
        // read it. For the third case the report names the parameter's class first and the
        // argument's class second.
        data.extra = c.argument;
        LogCapture capture;
        MonoBehaviour::HandleMessage(receiver, kOnControllerColliderHitMessage.messageIndex, data);
        EXPECT_EQ(mono_test::Receiver::s_Last, c.received);
        EXPECT_EQ(capture.Texts(), c.reports);
    }
}

TEST_F(MonoBehaviourTest, CallByNameConvertsTheArgumentToTheParameter)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    struct CallCase
    {
        const char* method;
        ScriptingObjectPtr argument;
        std::string received;
        std::string report;
    };
    // Numbers convert as in a C++ cast, cut toward zero: 2.9 becomes 2 and -2.9 becomes -2. A
    // method without parameters is called and the argument dropped. A null argument counts as no
    // argument, so TakeInt, which needs one, is reported and not called, as is TakeTwo with one of
    // its two.
    const CallCase cases[] = {
        {"TakeFloat", ravlex::BoxValue<int32_t>(3), "float 3.000000", ""},
        {"TakeDouble", ravlex::BoxValue<int32_t>(3), "double 3.000000", ""},
        {"TakeDouble", ravlex::BoxValue<float>(1.5f), "double 1.500000", ""},
        {"TakeFloat", ravlex::BoxValue<double>(2.25), "float 2.250000", ""},
        {"TakeInt", ravlex::BoxValue<float>(2.9f), "int 2", ""},
        {"TakeInt", ravlex::BoxValue<double>(-2.9), "int -2", ""},
        {"TakeInt", ravlex::BoxValue<int32_t>(7), "int 7", ""},
        {"TakeText", reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("hi")), "text", ""},
        {"TakeNothing", ravlex::BoxValue<int32_t>(1), "nothing", ""},
        // Not passed directly: the engine library's reflection helper binds it (a string to an int it refuses,
        // which SetupCoroutineAndAttributeHelperTests shows with the log entry).
        {"SetScore", ravlex::BoxValue<int32_t>(5), "score 5", ""},
        {"TakeInt", nullptr, "",
         "Failed to call function TakeInt of class Receiver\nCalling function TakeInt with no parameters but the "
         "function requires 1.\n \n(Filename: Runtime/Mono/MonoBehaviour Line: 893)\n\n"},
        {"TakeTwo", ravlex::BoxValue<int32_t>(1), "",
         "Failed to call function TakeTwo of class Receiver\nCalling function TakeTwo with 1 parameter but the "
         "function requires 2.\n \n(Filename: Runtime/Mono/MonoBehaviour Line: 899)\n\n"},
    };
    for (const CallCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.received);
        mono_test::Receiver::s_Last.clear();
        LogCapture capture;
        // Lookup and call are separate steps: the method is found by name alone, and the argument
        // is matched to its parameters only when it is invoked.
        receiver->InvokeEntry(receiver->FindMethodByName(c.method), c.argument);
        EXPECT_EQ(mono_test::Receiver::s_Last, c.received);
        // An empty report stands for no log text at all, not for an empty one.
        EXPECT_EQ(capture.Texts(), c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
}

TEST_F(MonoBehaviourTest, SendMessageCallsEveryComponentThatHasTheMethodWithTheConvertedValue)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // Comes first and lacks the methods, which shows that such a component does not stop the walk.
    AddScript(hero, ravlex::ClassOf<mono_test::Bystander>());
    AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    EXPECT_TRUE(CallMethodOnScriptComponents(*hero, "TakeFloat", ravlex::BoxValue<int32_t>(3)));
    // Each Receiver overwrites the string, so this cannot tell one call from two. Ping appends
    // instead, and "ping ping " proves that both were reached.
    EXPECT_EQ(mono_test::Receiver::s_Last, "float 3.000000");
    mono_test::Receiver::s_Last.clear();
    EXPECT_TRUE(CallMethodOnScriptComponents(*hero, "Ping", nullptr));
    EXPECT_EQ(mono_test::Receiver::s_Last, "ping ping ");
    // False when no component has the method, and that is no error.
    EXPECT_FALSE(CallMethodOnScriptComponents(*hero, "Fire", nullptr));
}

TEST_F(MonoBehaviourTest, AddingAComponentAddsTheComponentsItsScriptRequires)
{
    MakeScript(ravlex::ClassOf<mono_test::Receiver>());
    MakeScript(ravlex::ClassOf<mono_test::Bystander>());
    ::GameObject* hero = MakeGameObject("Hero");
    std::string error;
    ASSERT_NE(::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::Receiver>(), &error), nullptr);
    EXPECT_EQ(error, "");
    // Three are MakeGameObject's own component, the required Bystander and the Receiver. Bystander
    // sits at index 1, before the Receiver that asked for it.
    ASSERT_EQ(hero->GetComponentCount(), 3);
    EXPECT_EQ(static_cast<MonoBehaviour*>(hero->GetComponentAtIndex(1))->GetScriptClass(),
              ravlex::ClassOf<mono_test::Bystander>());
    EXPECT_EQ(static_cast<MonoBehaviour*>(hero->GetComponentAtIndex(2))->GetScriptClass(),
              ravlex::ClassOf<mono_test::Receiver>());
    // Bystander requires nothing in turn, so the adding ends with it.
    EXPECT_EQ(ScriptingArrayLengthOrZero(GetScriptRequiredComponents(ravlex::ClassOf<mono_test::Bystander>())), 0);
}

TEST_F(MonoBehaviourTest, CallMethodByNameFindsParameterlessMethodsOnly)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    EXPECT_TRUE(receiver->CallMethodByName("TakeNothing"));
    EXPECT_EQ(mono_test::Receiver::s_Last, "nothing");
    mono_test::Receiver::s_Last.clear();
    // The method exists but takes a parameter, so the result is the same as for a name that is not
    // there.
    EXPECT_FALSE(receiver->CallMethodByName("TakeInt"));
    EXPECT_FALSE(receiver->CallMethodByName("Missing"));
    // Still empty, so neither refused call ran anything.
    EXPECT_EQ(mono_test::Receiver::s_Last, "");
}

// Bytes of one stored component: the Behaviour part, m_Script, m_Name, then the script's fields.
std::vector<uint8_t> MonoBehaviourWrite(MonoBehaviour& behaviour)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    behaviour.SerializeWrite(writer);
    // The stream is completed first; only then are the length and the blocks of the cache read.
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    // The written data lies in blocks of the cache's size. The reader over them copies everything
    // into one continuous vector, which can be compared directly.
    MemoryCacherReadBlocks blocks(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    blocks.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

// The way back from MonoBehaviourWrite: fills the component from plain bytes, presented to the
// reader as a cache of a single block.
void MonoBehaviourRead(MonoBehaviour& behaviour, const std::vector<uint8_t>& bytes)
{
    // The block is 16 bytes longer than the data and filled with 0xEE, so a read beyond the end
    // would give an odd value rather than a believable zero.
    std::vector<uint8_t> block(bytes.size() + 16, 0xEE);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[] = {block.data()};
    // The data length and the block size are passed separately. With the block larger than the
    // data, everything lies in the first block.
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size());
    behaviour.SerializeRead(reader);
}

TEST_F(MonoBehaviourTest, StoredFormIsTheHeaderThenTheScriptFieldsAndReadingBindsBeforeFilling)
{
    MonoScript* script = MakeScript(ravlex::ClassOf<mono_test::Bystander>());
    auto* stored = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    // Binds the class and makes the instance, which the cast below needs.
    stored->SetScript(script->GetInstanceID());
    stored->SetName("Hello");
    // Four different bytes, so the stored order is visible: 4, 3, 2, 1, lowest byte first.
    static_cast<mono_test::Bystander*>(stored->GetInstance())->m_Stored = 0x01020304;

    // In-memory transfers (no file references) store a reference's instance ID in its first word.
    const auto id = static_cast<uint32_t>(script->GetInstanceID());
    // Picks one byte of the ID, the lowest at shift 0; for 0xABCD a shift of 8 gives 0xAB.
    const auto idByte = [id](int shift) { return static_cast<uint8_t>(id >> shift); };
    // By offset: game object at 0, enabled flag at 8, script reference at 12, name length at 20,
    // letters from 24 to 28, padding to 32, then the script's field, 36 bytes in all. The game
    // object reference is zero because the component was never added to one.
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0, 0, 0, 0, 0,                                 // m_GameObject: file ID, path ID
        1, 0, 0, 0,                                             // m_Enabled, padding
        idByte(0), idByte(8), idByte(16), idByte(24), 0, 0, 0, 0, // m_Script
        5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o',                    // m_Name
        0, 0, 0,                                                // padding to four
        4, 3, 2, 1,                                             // m_Stored of the script
    };
    EXPECT_EQ(MonoBehaviourWrite(*stored), expected);

    // Without a script only the header is stored; an empty name is a zero length without padding.
    auto* bare = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    // The first 12 bytes equal those of the scripted component. Twelve zeros follow, eight for the
    // null script reference and four for the name length, so the bare form ends at 24 bytes.
    std::vector<uint8_t> bareExpected(expected.begin(), expected.begin() + 12);
    bareExpected.insert(bareExpected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(MonoBehaviourWrite(*bare), bareExpected);

    // The first read binds the script, which makes the instance, and then fills its fields.
    auto* loaded = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
    MonoBehaviourRead(*loaded, expected);
    ASSERT_NE(loaded->GetInstance(), nullptr);
    EXPECT_EQ(static_cast<mono_test::Bystander*>(loaded->GetInstance())->m_Stored, 0x01020304);
    EXPECT_EQ(loaded->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_STREQ(loaded->GetName(), "Hello");
    // A later read with the same script refills the same instance.
    ScriptingObjectPtr instance = loaded->GetInstance();
    // A different value than the stored one, so the check below can tell a refill from an instance
    // left as it was.
    static_cast<mono_test::Bystander*>(instance)->m_Stored = 9;
    MonoBehaviourRead(*loaded, expected);
    EXPECT_EQ(loaded->GetInstance(), instance);
    EXPECT_EQ(static_cast<mono_test::Bystander*>(instance)->m_Stored, 0x01020304);

    // A reference that resolves to nothing leaves the component without instance and its fields unread.
    std::vector<uint8_t> orphaned = expected;
    // Overwrites the script reference's first word at offset 12. Read lowest byte first, 77 77 07
    // 00 is 0x00077777, or 489335, an ID no object here has.
    orphaned[12] = 0x77;
    orphaned[13] = 0x77;
    orphaned[14] = 0x07;
    orphaned[15] = 0x00;
    LogCapture capture;
    MonoBehaviourRead(*loaded, orphaned);
    EXPECT_EQ(capture.Texts(),
              std::vector<std::string>{Report("The referenced script on this Behaviour is missing!", kBehaviourFile, 1610)});
    EXPECT_EQ(loaded->GetInstance(), nullptr);
    // The instance from the earlier reads is released as well: it no longer leads to the native
    // component.
    EXPECT_EQ(ScriptingObjectGetCachedPointer(instance), nullptr);
}

} // namespace
