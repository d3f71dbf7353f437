// Tests of game objects: component lookup and list changes, activation order, layers, tags, active lists, dispatch.
#include "object/GameObject.h"

#include <algorithm>
#include <functional>

#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

using GameObjectComponents = GameObjectTest;
using GameObjectActivation = GameObjectTest;
using GameObjectLayersAndTags = GameObjectTest;
using GameObjectDispatch = GameObjectTest;

namespace
{
// The message texts without the file and line trailer of the log.
std::vector<std::string> GameObjectTestsErrors(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    // A text without a newline is kept whole, since find then returns npos and substr takes the
    // rest.
    return lines;
}
} // namespace

// The list order is transform 0, probe 1, behaviour 2, because the fixture attaches the transform
// before anything else. The indexes and first matches below rest on that order.
TEST_F(GameObjectComponents, LookupByExactClassDerivationAndIndex)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    ProbeBehaviour* behaviour = AddBehaviour(hero, "b", 0);

    EXPECT_EQ(hero->FindTransform(), hero->GetComponentAtIndex(0));
    EXPECT_EQ(hero->FindComponentOfExactClass(ClassIDs::MeshFilter), probe);
    // The exact lookup does not climb the class hierarchy: the attached Camera derives from
    // Behaviour, yet asking for Behaviour itself finds nothing. The derived lookup on the next
    // line finds it.
    EXPECT_EQ(hero->FindComponentOfExactClass(ClassIDs::Behaviour), nullptr);
    EXPECT_EQ(hero->FindComponentDerivedFrom(ClassIDs::Behaviour), behaviour);
    // All three components derive from Component, so the derived lookup shows which match wins:
    // the first in list order, here the transform at index 0.
    EXPECT_EQ(hero->FindComponentDerivedFrom(ClassIDs::Component), hero->FindTransform());
    EXPECT_EQ(hero->CountComponentsDerivedFrom(ClassIDs::Component), 3);
    EXPECT_EQ(hero->CountComponentsDerivedFrom(ClassIDs::Behaviour), 1);
    EXPECT_EQ(hero->GetComponentIndex(behaviour), 2);
    // The stray has the same class as the attached probe but was never added, so -1 shows that the
    // index lookup compares objects and not class IDs.
    auto* stray = Create<ProbeComponent>(ClassIDs::MeshFilter);
    EXPECT_EQ(hero->GetComponentIndex(stray), -1);
    // A component's name is its owner's; without one, its class name.
    EXPECT_STREQ(probe->GetName(), "Hero");
    EXPECT_STREQ(stray->GetName(), "MeshFilter");
    // Naming an attached component renames its game object, the counterpart of reading the name
    // through the owner above.
    probe->SetName("Renamed");
    EXPECT_STREQ(hero->GetName(), "Renamed");
}

TEST_F(GameObjectComponents, AddingAwakesAnnouncesAndRemovingKeepsOrder)
{
    GameObject* hero = MakeGameObject("Hero");
    // The flags are set before the probes join, because the check below expects a component to
    // take over its game object's hide flags when it is added.
    hero->SetHideFlags(2);
    ProbeComponent* first = AddProbe(hero, "first");
    // Drops what adding the first probe recorded, so the exact comparison below sees the second
    // add alone.
    gProbeEvents.clear();
    ProbeComponent* second = AddProbe(hero, "second");
    // Awake with mode 8 on an active object, then "OnDidAddComponent" to every component that handles it.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"second awake 8", "first OnDidAddComponent",
                                                       "second OnDidAddComponent"}));
    EXPECT_EQ(second->GetHideFlags(), 2);
    EXPECT_EQ(second->GetGameObjectPtr(), hero);

    GameObject* asleep = MakeGameObject("Asleep", nullptr, false);
    gProbeEvents.clear();
    AddProbe(asleep, "late");
    // Only the first event is compared: an add to an inactive object still runs the awake step,
    // but with mode 0 instead of 8. What may follow it is left open.
    EXPECT_EQ(gProbeEvents.front(), "late awake 0");

    // Index 1 is the first probe, right after the transform. Removal clears its owner but does not
    // destroy it, so it can still be read below, and the second probe moves down from index 2 to
    // 1.
    hero->RemoveComponentAtIndex(1);
    EXPECT_EQ(first->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(hero->GetComponentCount(), 2);
    EXPECT_EQ(hero->GetComponentAtIndex(1), second);
}

TEST_F(GameObjectComponents, EventMaskIsTheOrOfComponentsAndAnnouncedOnlyWhenItChanges)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    // Writing the field tells the game object nothing; the new bits count only once the mask is
    // updated.
    probe->eventMask = 0x30;
    gProbeEvents.clear();
    hero->UpdateEventMask();
    // The transform adds 8: the probe's class handles "OnTransformChanged".
    EXPECT_EQ(hero->GetEventMask(), 0x38u);
    // The announcement carries the combined mask in decimal: 0x30 | 0x8 = 0x38 = 56, not the
    // probe's own 0x30.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"p mask 56"}));
    gProbeEvents.clear();
    hero->UpdateEventMask();
    EXPECT_TRUE(gProbeEvents.empty());

    // Once prepared for destruction, the object counts no component any more: the recount below
    // gives 0 although the probe's field still holds 0x30. The probe hears of the destruction but
    // gets no mask announcement.
    hero->PrepareForDestroy();
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"p begin destroy"}));
    hero->UpdateEventMask();
    EXPECT_EQ(hero->GetEventMask(), 0u);
}

// Each step's mask is what the components' masks OR to, whether the step counted one component or asked all.
TEST_F(GameObjectComponents, CountedMasksFollowAddsRemovesAndChangesAsAskingAllWould)
{
    GameObject* hero = MakeGameObject("Hero");
    // The watch adds no bits of its own. It is there because its class makes the transform's bit
    // count and because it records mask announcements, which the ProbeBehaviour objects do not.
    ProbeComponent* watch = AddProbe(hero, "watch");
    ProbeBehaviour* low = AddBehaviour(hero, "low", 0);
    ProbeBehaviour* wide = AddBehaviour(hero, "wide", 0);
    ProbeBehaviour* narrow = AddBehaviour(hero, "narrow", 0);
    hero->UpdateEventMask();
    ASSERT_EQ(hero->GetEventMask(), 8u);   // the transform's bit: the watch handles "OnTransformChanged"
    // Indexes are looked up when a step runs, since earlier removals shift the components behind
    // them.
    const auto indexOf = [&](Component* component) { return hero->GetComponentIndex(component); };
    // One change to the components, the mask expected afterwards, and whether that differs from
    // the mask before.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        uint32_t mask;
        bool announced;
    };
    // The steps build on each other and must keep their order. Starting at 0x8, the mask goes 0x9,
    // 0xF, 0xF, 0xB, 0x19, 0x18, 0x10, 0x58. When wide (0x6) leaves, for example, 0x8 | 0x1 | 0x2
    // = 0xB remains, because narrow still holds 0x2.
    const std::vector<Step> steps = {
        {"low grows to 0x1", [&] { low->eventMask = 0x1; hero->UpdateEventMaskForComponent(*low); }, 0x9, true},
        {"wide grows to 0x6", [&] { wide->eventMask = 0x6; hero->UpdateEventMaskForComponent(*wide); }, 0xF, true},
        {"narrow's 0x2 is already there", [&] { narrow->eventMask = 0x2; hero->UpdateEventMaskForComponent(*narrow); },
         0xF, false},
        {"wide leaves: 0x2 stays with narrow, 0x4 goes", [&] { hero->RemoveComponentAtIndex(indexOf(wide)); }, 0xB,
         true},
        {"narrow shrinks to 0x10: its 0x2 goes", [&] { narrow->eventMask = 0x10; hero->UpdateEventMaskForComponent(*narrow); },
         0x19, true},
        {"low leaves with 0x1", [&] { hero->RemoveComponentAtIndex(indexOf(low)); }, 0x18, true},
        {"the watch leaves: the transform's bit goes", [&] { hero->RemoveComponentAtIndex(indexOf(watch)); }, 0x10,
         true},
        {"a masked watch comes: the transform's bit and its own", [&] {
             // This probe joins with a mask of 0, so its 0x40 is set afterwards and counted by the
             // explicit call. Together with narrow's 0x10 and the transform's 0x8 that makes 0x58.
             ProbeComponent* again = AddProbe(hero, "again");
             again->eventMask = 0x40;
             hero->UpdateEventMaskForComponent(*again);
         }, 0x58, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Taken before the step runs, so the last check in the loop can confirm that the table's
        // announced column agrees with the real change.
        const uint32_t before = hero->GetEventMask();
        gProbeEvents.clear();
        step.run();
        EXPECT_EQ(hero->GetEventMask(), step.mask);
        // Told only when it changed, and then with the new mask.
        const bool told = std::find(gProbeEvents.begin(), gProbeEvents.end(),
                                    "watch mask " + std::to_string(step.mask)) != gProbeEvents.end();
        // The watch hears nothing once it has left the list. In the step that removes it the mask
        // changes from 0x18 to 0x10, yet no "watch mask 16" is expected.
        EXPECT_EQ(told, step.announced && hero->GetComponentIndex(watch) >= 0);
        EXPECT_EQ(step.announced, before != step.mask);
        // Asking every component again finds nothing else.
        hero->UpdateEventMask();
        // A full recount must match the mask reached by counting a single component; a difference
        // would mean that the counts per bit had drifted from the components.
        EXPECT_EQ(hero->GetEventMask(), step.mask);
    }
}

// Adding and removing many components asks each of them a bounded number of times, not once per other component.
TEST_F(GameObjectComponents, ManyComponentsAreEachAskedForTheirMaskOnlyWhenTheyComeOrChange)
{
    GameObject* crowd = MakeGameObject("Crowd");
    constexpr int32_t kCount = 400;
    std::vector<ProbeBehaviour*> behaviours;
    for (int32_t i = 0; i < kCount; ++i)
    {
        // Created directly rather than through AddBehaviour, because the mask has to be set before
        // the component is added for the add itself to count it.
        ProbeBehaviour* behaviour = Create<ProbeBehaviour>(ClassIDs::Camera);
        // The bits cycle through 1, 2 and 4, so each is shared by at least 133 behaviours and a
        // removal must not clear a bit that others still hold.
        behaviour->eventMask = 1u << (i % 3);
        crowd->AddComponentInternal(behaviour);
        behaviours.push_back(behaviour);
    }
    // The transform's 0x8 is absent: no probe of the class that handles "OnTransformChanged" is
    // attached here.
    EXPECT_EQ(crowd->GetEventMask(), 0x7u);
    // One removal of a shared bit, then all but the last: each bit goes with its last bearer.
    for (int32_t i = 0; i < kCount - 1; ++i)
        crowd->RemoveComponentAtIndex(crowd->GetComponentIndex(behaviours[i]));
    // The last behaviour has i = 399, and 399 % 3 = 0, so the mask left is 1 << 0 = 1.
    EXPECT_EQ(crowd->GetEventMask(), 1u << ((kCount - 1) % 3));
    // Removed behaviours stay alive in the fixture's list, so their counters can still be read
    // here.
    int32_t questions = 0;
    for (ProbeBehaviour* behaviour : behaviours)
        questions += behaviour->maskQuestions;
    // At most one whole count (the first add's) and one question per add: far below kCount * kCount / 2.
    EXPECT_LE(questions, 3 * kCount);
}

TEST_F(GameObjectComponents, ConsistencyCheckReattachesAComponentMissingFromTheList)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    // Removal followed by setting the owner again builds a one-sided link: the probe names the
    // hero, but the hero's list holds just the transform.
    hero->RemoveComponentAtIndex(1);
    probe->SetGameObjectInternal(hero);
    gProbeEvents.clear();
    LogCapture capture;
    probe->CheckConsistency();
    EXPECT_EQ(GameObjectTestsErrors(capture),
              (std::vector<std::string>{"CheckConsistency: GameObject does not reference component MeshFilter. Fixing."}));
    EXPECT_EQ(hero->GetComponentIndex(probe), 1);
    // The repair runs the same awake step, with mode 8, as an ordinary add to an active object.
    EXPECT_EQ(gProbeEvents.front(), "p awake 8");
}

TEST_F(GameObjectActivation, DeactivationRunsDeepestFirstAndActivationAfterTheWalk)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root->FindTransform());
    GameObject* grandchild = MakeGameObject("Grandchild", child->FindTransform());
    AddProbe(root, "root");
    AddProbe(child, "child");
    ProbeComponent* deepest = AddProbe(grandchild, "grandchild");
    gProbeEvents.clear();

    root->Deactivate(kDeactivateNormal);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"grandchild deactivate 0", "child deactivate 0",
                                                       "root deactivate 0"}));
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());
    // Deactivating the root leaves the self flag of its descendants alone; only their state in the
    // hierarchy changes. That is how activating the root can bring them back.
    EXPECT_TRUE(grandchild->IsSelfActive());
    EXPECT_FALSE(root->IsInActiveList());

    // Every cache is already current when the first awake call runs.
    bool allActiveDuringAwake = false;
    // This probe sits on the grandchild, whose awake call is the first to run, so the hook sees
    // the earliest moment at which a cache could still be out of date.
    deepest->onAfterLoad = [&] {
        allActiveDuringAwake = root->IsActiveInHierarchy() && grandchild->IsInActiveList() && !root->IsActivating();
    };
    gProbeEvents.clear();
    root->Activate();
    // Only awake events are compared, so other messages recorded during the activation do not
    // matter here.
    std::vector<std::string> awakeCalls;
    for (const std::string& event : gProbeEvents)
        if (event.find(" awake ") != std::string::npos)
            awakeCalls.push_back(event);
    EXPECT_EQ(awakeCalls, (std::vector<std::string>{"grandchild awake 8", "child awake 8", "root awake 8"}));
    EXPECT_TRUE(allActiveDuringAwake);
}

TEST_F(GameObjectActivation, ChangingStateFromInsideTheWalkIsRefusedButFromAwakeIsNot)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root->FindTransform());
    ProbeComponent* probe = AddProbe(root, "root");
    // The hook runs inside the deactivation walk, so this call arrives while the root's state is
    // still changing. It is refused with one message and the root ends up inactive.
    probe->onDeactivate = [&] { root->Activate(); };
    LogCapture capture;
    root->Deactivate(kDeactivateNormal);
    EXPECT_EQ(GameObjectTestsErrors(capture),
              (std::vector<std::string>{"GameObject is already being activated or deactivated."}));
    EXPECT_FALSE(root->IsActiveInHierarchy());
    // Removed so that a later deactivation of this probe does not try to activate the root again.
    probe->onDeactivate = nullptr;

    // The awake step runs after the walk, so it may deactivate the child.
    probe->onAfterLoad = [&] { child->Deactivate(kDeactivateNormal); };
    // Drops the refusal logged above; otherwise the check for an empty log would fail on it.
    capture.Clear();
    root->Activate();
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(root->IsActiveInHierarchy());
}

TEST_F(GameObjectActivation, PersistentObjectsAndObjectsUnderInactiveParentsAreInactive)
{
    GameObject* prefab = MakeGameObject("Prefab", nullptr, false);
    prefab->SetPersistent(true);
    // The stored flag says active, but a persistent object stays inactive in the hierarchy
    // whatever its flag holds.
    prefab->SetActiveFlagFromStorage(true);
    EXPECT_FALSE(prefab->IsActiveInHierarchy());

    GameObject* root = MakeGameObject("Root", nullptr, false);
    GameObject* child = MakeGameObject("Child", root->FindTransform(), false);
    // Sets the child's own flag although its parent is inactive. The flag is kept and takes effect
    // once the parent becomes active.
    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActiveInHierarchy());

    // Flags only, then one walk from the top.
    root->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsInActiveList());
}

TEST_F(GameObjectActivation, ReparentingUnderAnInactiveFatherDeactivates)
{
    GameObject* sleeping = MakeGameObject("Sleeping", nullptr, false);
    GameObject* hero = MakeGameObject("Hero");
    AddProbe(hero, "hero");
    gProbeEvents.clear();
    hero->FindTransform()->SetParent(sleeping->FindTransform(), kSetParentKeepLocalValues);
    EXPECT_FALSE(hero->IsActiveInHierarchy());
    // Searched for rather than compared as a whole, since a change of parent can record other
    // events too. The 0 is the same operation value as in a plain deactivation.
    EXPECT_NE(std::find(gProbeEvents.begin(), gProbeEvents.end(), "hero deactivate 0"), gProbeEvents.end());
}

TEST_F(GameObjectLayersAndTags, LayerRangeAndTheLayersChangedMessage)
{
    GameObject* hero = MakeGameObject("Hero");
    AddProbe(hero, "p");
    gProbeEvents.clear();
    hero->SetLayer(31);
    EXPECT_EQ(hero->GetLayer(), 31u);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"p OnLayersChanged"}));

    gProbeEvents.clear();
    LogCapture capture;
    // 32 is the first value past the range. The call logs, keeps layer 31 and sends no message,
    // unlike a bad layer from storage, which falls back to 0.
    hero->SetLayer(32);
    EXPECT_EQ(GameObjectTestsErrors(capture),
              (std::vector<std::string>{
                  "A game object can only be in one layer. The layer needs to be in the range [0...31]"}));
    EXPECT_EQ(hero->GetLayer(), 31u);
    EXPECT_TRUE(gProbeEvents.empty());
}

TEST_F(GameObjectLayersAndTags, TagMovesActiveObjectsBetweenTheTwoLists)
{
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* inactive = MakeGameObject("Inactive", nullptr, false);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    // A newly activated object goes to the front, so the second comes before the first.
    EXPECT_EQ(lists->untagged.next->owner, second);
    // The list is circular: a head whose next is itself means that the list is empty.
    EXPECT_EQ(lists->tagged.next, &lists->tagged);

    first->SetTag(5);
    second->SetTag(20000);
    // Tagging an inactive object stores the tag without listing it, so the tagged list holds just
    // the other two.
    inactive->SetTag(5);
    EXPECT_EQ(lists->tagged.next->owner, second);
    EXPECT_EQ(lists->tagged.next->next->owner, first);
    EXPECT_EQ(lists->untagged.next, &lists->untagged);
    EXPECT_FALSE(inactive->IsInActiveList());

    // Destroying the lists unlinks every node.
    DestroyActiveGameObjectLists();
    EXPECT_FALSE(first->IsInActiveList());
    // Recreated so that the objects still alive are torn down with the lists in place.
    CreateActiveGameObjectLists();
}

TEST_F(GameObjectDispatch, HandlersMayAddAndRemoveComponentsWhileDispatching)
{
    GameObject* hero = MakeGameObject("Hero");
    AddProbe(hero, "a");
    AddProbe(hero, "b");
    AddProbe(hero, "c");
    // No component class here has a handler for this message, while the probes' class has one for
    // the other.
    EXPECT_FALSE(hero->WillHandleMessage(kOnCollisionEnterMessage));
    EXPECT_TRUE(hero->WillHandleMessage(kOnLayersChangedMessage));

    // "a" removes "b" and adds "d": "b" is skipped, "d" is reached because the count is read again.
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe->tag != "a")
            return;
        gProbeOnMessage = nullptr;
        hero->RemoveComponentAtIndex(2);
        auto* added = Create<ProbeComponent>(ClassIDs::MeshFilter);
        added->tag = "d";
        // Attached silently, so neither an awake event nor "OnDidAddComponent" mixes into the
        // dispatch events compared below.
        hero->AttachComponentSilently(added);
    };
    gProbeEvents.clear();
    MessageData data;
    hero->DispatchMessageToComponents(kOnLayersChangedMessage, data);
    // The list starts as transform, a, b, c. Removing index 2 moves "c" from 3 to 2, which is the
    // next index after "a", and "d" lands at 3.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"a OnLayersChanged", "c OnLayersChanged", "d OnLayersChanged"}));
}

TEST_F(GameObjectComponents, StoredClassIDsAndLayersAreCheckedBeforeUse)
{
    GameObject* loaded = MakeGameObject("Loaded", nullptr, false);
    const ComponentEntry entries[] = {
        {ClassIDs::Transform, 0, ImmediateObjectRef<Component>::FromInstanceID(40)},
        {-7, 0, ImmediateObjectRef<Component>::FromInstanceID(42)},
        {kClassIDBound + 100, 0, ImmediateObjectRef<Component>::FromInstanceID(44)},
        {ClassIDs::Texture2D, 0, ImmediateObjectRef<Component>::FromInstanceID(46)},   // not a component
        {ClassIDs::MeshFilter, 0, ImmediateObjectRef<Component>::FromInstanceID(48)},
    };
    LogCapture capture;
    // False means that something was dropped, not that the list was refused: the two valid entries
    // are kept and close up, so MeshFilter ends at index 1.
    EXPECT_FALSE(loaded->SetComponentListFromStorage(entries, 5));
    // The value has only the top bit set and must be treated as unsigned, which is why the message
    // prints 2147483648 and not a negative number.
    EXPECT_FALSE(loaded->SetLayerFromStorage(0x80000000u));
    EXPECT_EQ(GameObjectTestsErrors(capture),
              (std::vector<std::string>{
                  "GameObject 'Loaded' lists a component of unknown class -7; the entry is dropped.",
                  "GameObject 'Loaded' lists a component of unknown class 336; the entry is dropped.",
                  "GameObject 'Loaded' lists a component of unknown class 28; the entry is dropped.",
                  "GameObject 'Loaded' has layer 2147483648; the layer needs to be in the range [0...31] and is set to 0."}));
    ASSERT_EQ(loaded->GetComponentCount(), 2);
    EXPECT_EQ(loaded->GetComponentClassIDAtIndex(1), ClassIDs::MeshFilter);
    EXPECT_EQ(loaded->CountComponentsDerivedFrom(ClassIDs::Component), 2);
    EXPECT_EQ(loaded->GetLayer(), 0u);
    EXPECT_TRUE(loaded->SetLayerFromStorage(31));
}
