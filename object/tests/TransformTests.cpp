// Tests of the transform hierarchy: parenting, change masks and their propagation, path search and repairs.
#include "object/Transform.h"

#include <map>

#include "object/CloneObject.h"
#include "object/DestroyObject.h"
#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

// Builds hierarchies whose game objects carry probes, changes links or local values, and compares
// the exact list of messages the probes recorded. The probes write into the shared list
// gProbeEvents, which Events() hands over and empties, so each comparison covers only what
// happened since the last one. Setup that sends messages is therefore followed by a clear. Other
// tests write broken links directly with SetLinksFromStorage and check what loading, the
// consistency check or SetParent makes of them.
class TransformHierarchy : public GameObjectTest
{
protected:
    // A game object with a probe that records every transform message it gets.
    Transform* MakeNode(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // The probe's tag is the node's name, so every recorded event starts with the name of the
        // object that got it.
        AddProbe(gameObject, name);
        return gameObject->FindTransform();
    }
    std::vector<std::string> Events()
    {
        std::vector<std::string> events = gProbeEvents;
        gProbeEvents.clear();
        return events;
    }
    // The capture is passed in because each test creates its own, after the steps whose log output
    // it doesn't want.
    static std::vector<std::string> ErrorLines(const LogCapture& capture)
    {
        std::vector<std::string> lines;
        for (const std::string& text : capture.Texts())
            lines.push_back(text.substr(0, text.find('\n')));
        return lines;
    }
};

TEST_F(TransformHierarchy, SetParentRefusesCyclesAndAnnouncesTheMoves)
{
    Transform* a = MakeNode("a");
    Transform* b = MakeNode("b", a);
    Transform* c = MakeNode("c", b);
    gProbeEvents.clear();
    EXPECT_FALSE(a->SetParent(a, kSetParentKeepLocalValues));
    EXPECT_FALSE(a->SetParent(c, kSetParentKeepLocalValues));
    // A refused move must not announce anything, not even the message that comes before a change.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(c->CountParents(), 2u);
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_FALSE(a->IsChildOf(c));

    ASSERT_TRUE(b->SetParent(nullptr, kSetParentKeepLocalValues));
    // First the whole moved subtree hears that the father is about to change, then each transform
    // from the top down gets its change and its new father together, and the old father comes
    // last. The mask 43 is 1 position + 2 rotation + 8 scale + 32 parent; below the moved
    // transform 256 is added for a changed ancestor: 43 + 256 = 299.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "b OnBeforeTransformParentChanged", "c OnBeforeTransformParentChanged",
                            "b OnTransformChanged 43", "b OnTransformParentChanged", "c OnTransformChanged 299",
                            "c OnTransformParentChanged", "a OnTransformChildrenChanged"}));
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(b->GetParent(), nullptr);
}

TEST_F(TransformHierarchy, KeepingTheWorldPoseOrTheLocalValues)
{
    Transform* father = MakeNode("father");
    // Moved, turned a quarter circle and doubled, so keeping the world pose and keeping the local
    // values lead to clearly different results.
    father->SetLocalTRS({10, 0, 0}, EulerToQuaternion({0, 1.5707964f, 0}), {2, 2, 2});
    Transform* keepWorld = MakeNode("world");
    keepWorld->SetLocalPosition({1, 2, 3});
    Transform* keepLocal = MakeNode("local");
    keepLocal->SetLocalPosition({1, 2, 3});
    gProbeEvents.clear();

    ASSERT_TRUE(keepWorld->SetParent(father, kSetParentKeepWorldPose));
    ASSERT_TRUE(keepLocal->SetParent(father, kSetParentKeepLocalValues));
    const std::vector<std::string> events = Events();
    // With the world pose kept only the parent bit 32 is announced, although the local values are
    // rewritten. With the local values kept the pose in the world changes, hence 43.
    EXPECT_NE(std::find(events.begin(), events.end(), "world OnTransformChanged 32"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "local OnTransformChanged 43"), events.end());
    const Vector3f world = keepWorld->GetWorldPosition();
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.0f, 1e-4f);
    EXPECT_NEAR(world.z, 3.0f, 1e-4f);
    // A world scale of 1 under a father scaled by 2 needs a local scale of 1 / 2 = 0.5.
    EXPECT_NEAR(keepWorld->GetLocalScale().x, 0.5f, 1e-5f);
    EXPECT_EQ(keepLocal->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(keepLocal->GetLocalScale(), Vector3f(1, 1, 1));

    // The same father again moves the transform to the end.
    ASSERT_TRUE(keepWorld->SetParent(father, kSetParentKeepLocalValues));
    // The father's list was keepWorld, keepLocal; the moved transform has been taken out and added
    // again behind its sibling.
    EXPECT_EQ(father->GetChildAt(0), keepLocal);
    EXPECT_EQ(father->GetChildAt(1), keepWorld);
}

TEST_F(TransformHierarchy, SiblingOrderAndDetaching)
{
    Transform* father = MakeNode("father");
    Transform* first = MakeNode("first", father);
    Transform* second = MakeNode("second", father);
    Transform* root = MakeNode("root");
    gProbeEvents.clear();
    // A transform that is already first and a root without siblings in a father's list both have
    // nothing to change, so neither says anything.
    first->SetAsFirstSibling();
    root->SetAsFirstSibling();
    EXPECT_TRUE(Events().empty());

    second->SetAsFirstSibling();
    EXPECT_EQ(father->GetChildAt(0), second);
    // Reordering has its own bit, 128. The father hears nothing, there is no message before the
    // change, and the sibling that was pushed back isn't told.
    EXPECT_EQ(Events(), (std::vector<std::string>{"second OnTransformChanged 128", "second OnTransformParentChanged"}));

    second->DetachFromParent(true);
    EXPECT_EQ(father->GetChildCount(), 1);
    EXPECT_EQ(father->GetChildAt(0), first);
    // The mask is only 32, as in a move that keeps the world pose, and the father is told last
    // that its children changed.
    EXPECT_EQ(Events(), (std::vector<std::string>{"second OnBeforeTransformParentChanged",
                                                   "second OnTransformChanged 32", "second OnTransformParentChanged",
                                                   "father OnTransformChildrenChanged"}));
}

TEST_F(TransformHierarchy, DeferredChangesAreAnnouncedOnceWithoutTheAncestorBit)
{
    Transform* father = MakeNode("father");
    Transform* child = MakeNode("child", father);
    // Fills the father's cache, so that the check for a still valid cache below has something to
    // find.
    father->GetLocalToWorldMatrix();
    gProbeEvents.clear();
    father->SetLocalPositionDeferred({0, 0, 5});
    father->SetLocalScaleDeferred({2, 2, 2});
    // Position 1 and scale 8 are collected in one mask, 1 + 8 = 9, with no message and no
    // invalidated cache until the flush.
    EXPECT_EQ(father->GetPendingChangeMask(), 9);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(father->IsCacheValid());

    // A flush covers the transform it is called on and what hangs below; the father's pending
    // changes are not picked up from the child.
    child->FlushPendingChanges();
    EXPECT_TRUE(Events().empty());
    father->FlushPendingChanges();
    // Two deferred writes give one message per transform. The child gets the father's bits plus
    // 256: 9 + 256 = 265.
    EXPECT_EQ(Events(), (std::vector<std::string>{"father OnTransformChanged 9", "child OnTransformChanged 265"}));
    // The cache is dropped by the flush, not by the deferred writes, so code that reads the matrix
    // in between still sees the old pose.
    EXPECT_FALSE(father->IsCacheValid());

    // Pending bits join the next announcement, which then lacks bit 256 too.
    child->SetLocalRotationDeferred(EulerToQuaternion({1, 0, 0}));
    father->SetLocalPosition({1, 1, 1});
    // The child's pending rotation, 2, is joined with the position bit from the father, 1, into 3,
    // and its mask is then empty.
    EXPECT_EQ(Events(), (std::vector<std::string>{"father OnTransformChanged 1", "child OnTransformChanged 3"}));
    EXPECT_EQ(child->GetPendingChangeMask(), 0);
}

// The probes' transform-change handler registered quiet, and the behaviours' (class Camera) as an ordinary one
// that may change the component list.
class QuietTransformNotices : public TransformHierarchy
{
protected:
    void RegisterTestMessageHandlers() override
    {
        // The two receivers differ in how they are registered, and that decides which way the
        // messages are sent. The classes must stay apart, since an entry belongs to a class and
        // not to a single object.
        RegisterQuietMessageHandler(ClassIDs::MeshFilter, kOnTransformChangedMessage, &ProbeRecordMessage, 0);
        RegisterMessageHandler(ClassIDs::Camera, kOnTransformChangedMessage, &BehaviourRecordMessage, 0);
    }
    static void BehaviourRecordMessage(Object* receiver, int32_t, MessageData& data)
    {
        auto* behaviour = static_cast<ProbeBehaviour*>(receiver);
        // The event is recorded before the hook runs, so the behaviour's own message is in the
        // list even when the hook changes the object.
        gProbeEvents.push_back(behaviour->tag + " OnTransformChanged " + std::to_string(data.intValue));
        if (onBehaviourMessage)
            onBehaviourMessage(behaviour);
    }
    void TearDown() override
    {
        // The hook is static and captures locals of the test by reference, so it must not survive
        // into the next test.
        onBehaviourMessage = nullptr;
        TransformHierarchy::TearDown();
    }
    // Static because the message handler is a plain function that gets no pointer to the fixture.
    static inline std::function<void(ProbeBehaviour*)> onBehaviourMessage;
};

TEST_F(QuietTransformNotices, QuietReceiversAreToldInOrderAndAnObjectWithAnotherReceiverTakesTheCheckedWalk)
{
    const MessageHandler& table = GetMessageHandlerTable();
    // If either registration were of the wrong kind, the event lists below could still match while
    // only one of the two walks was exercised.
    ASSERT_TRUE(table.IsQuietHandler(ClassIDs::MeshFilter, kOnTransformChangedMessage.messageIndex));
    ASSERT_FALSE(table.IsQuietHandler(ClassIDs::Camera, kOnTransformChangedMessage.messageIndex));

    // father: two quiet probes; mixed: a behaviour before its probe, which the behaviour takes off the object on
    // its first message; last: a quiet probe after the mixed one.
    Transform* father = MakeNode("father");
    AddProbe(father->GetGameObjectPtr(), "father2");
    GameObject* mixed = MakeGameObject("mixed", father);
    AddBehaviour(mixed, "watcher", 0);
    AddProbe(mixed, "mixedProbe");
    Transform* grandchild = MakeNode("grandchild", mixed->FindTransform());
    MakeNode("last", father);
    gProbeEvents.clear();

    // The transform that was written gets only its own bit, and everything below it gets the
    // ancestor bit as well.
    const int32_t own = kPositionChanged;
    const int32_t below = kPositionChanged | kAncestorChanged;
    father->SetLocalPosition({1, 2, 3});
    // Depth first, and on each object in component order. The mixed object keeps its place between
    // the quiet ones, so the two ways of sending must not be grouped by kind.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "father OnTransformChanged " + std::to_string(own),
                            "father2 OnTransformChanged " + std::to_string(own),
                            "watcher OnTransformChanged " + std::to_string(below),
                            "mixedProbe OnTransformChanged " + std::to_string(below),
                            "grandchild OnTransformChanged " + std::to_string(below),
                            "last OnTransformChanged " + std::to_string(below)}));

    // The behaviour removes the probe after it: the walk reads the list again and the probe hears nothing.
    onBehaviourMessage = [&](ProbeBehaviour*) {
        onBehaviourMessage = nullptr;
        // Index 0 is the transform, 1 the behaviour and 2 the probe, so the component removed is
        // the one the walk would come to next.
        mixed->RemoveComponentAtIndex(2);
    };
    father->SetLocalPosition({4, 5, 6});
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "father OnTransformChanged " + std::to_string(own),
                            "father2 OnTransformChanged " + std::to_string(own),
                            "watcher OnTransformChanged " + std::to_string(below),
                            "grandchild OnTransformChanged " + std::to_string(below),
                            "last OnTransformChanged " + std::to_string(below)}));
    EXPECT_EQ(mixed->GetComponentCount(), 2);
    // The other local values are identity, so the father's position arrives unchanged. It also
    // shows that the cache below the mixed object was dropped although its list changed during the
    // walk.
    const Vector3f moved = grandchild->GetWorldPosition();
    EXPECT_EQ(moved, Vector3f(4, 5, 6));
}

TEST_F(TransformHierarchy, FindByPath)
{
    // Root holds two children named "Arm", of which only the second has a "Hand", and that hand
    // has an "Arm" of its own. Plain names, repeated names and names at several depths can thus be
    // told apart.
    Transform* root = MakeNode("Root");
    Transform* arm = MakeNode("Arm", root);
    Transform* armTwo = MakeNode("Arm", root);
    Transform* hand = MakeNode("Hand", armTwo);
    Transform* leg = MakeNode("Legs", root);
    MakeNode("Arm", hand);

    // An empty path means the transform itself, and ".." above a root gives null.
    EXPECT_EQ(root->FindByPath(""), root);
    EXPECT_EQ(arm->FindByPath(".."), root);
    EXPECT_EQ(root->FindByPath(".."), nullptr);
    EXPECT_EQ(arm->FindByPath("../Legs"), leg);
    EXPECT_EQ(root->FindByPath("Arm"), arm);
    EXPECT_EQ(root->FindByPath("Arm/Hand"), hand);   // the first "Arm" has no "Hand"
    // Names must match in full: "Leg" doesn't find "Legs".
    EXPECT_EQ(root->FindByPath("Leg"), nullptr);
    EXPECT_EQ(root->FindByPath("Arm/Hand/Arm/Nothing"), nullptr);

    EXPECT_EQ(FindActiveTransformByPath("/Root"), root);
    // A leading slash ties the first name to a root. Without it, as in the next search, the path
    // may start at any depth.
    EXPECT_EQ(FindActiveTransformByPath("/Arm"), nullptr);   // not a root
    EXPECT_EQ(FindActiveTransformByPath("Arm/Hand"), hand);
    EXPECT_EQ(FindActiveTransformByPath("Roo"), nullptr);
    EXPECT_EQ(FindActiveTransformByPath("Root/Arm/Hand"), hand);
    // A leading slash also makes the member function start at the roots: Root has no child of its
    // own name, and yet the path is found.
    EXPECT_EQ(root->FindByPath("/Root/Legs"), leg);
    // The global search skips inactive objects, so the path that was found before now gives null.
    hand->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    EXPECT_EQ(FindActiveTransformByPath("Root/Arm/Hand"), nullptr);
}

TEST_F(TransformHierarchy, ConsistencyCheckRepairsValuesAndLinks)
{
    Transform* father = MakeNode("father");
    Transform* child = MakeNode("child", father);
    Transform* stranger = MakeNode("stranger");
    // The list holds the real child twice, a transform whose father is a different one, and an ID
    // that belongs to no object. Each of the three faults has its own log message below.
    father->SetLinksFromStorage(std::vector<InstanceID>{child->GetInstanceID(), stranger->GetInstanceID(),
                                                        child->GetInstanceID(), 424242}
                                    .data(),
                                4, 0);
    // Puts the values in as if loaded, without the checks of the setters: a rotation of length 2
    // and components that aren't finite.
    child->SetLocalValuesFromStorage({0, 0, 0, 2}, {1.0f, std::nanf(""), INFINITY}, {1, 1, -INFINITY});
    LogCapture capture;
    child->CheckConsistency();
    father->CheckConsistency();
    EXPECT_EQ(ErrorLines(capture),
              (std::vector<std::string>{
                  "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                  "CheckConsistency: Transform child has another parent",
                  "CheckConsistency: Transform child can't be loaded"}));
    // Only one link to the real child is left of the four entries.
    EXPECT_EQ(father->GetChildCount(), 1);
    // Components that aren't finite become 0 one by one, and the finite ones beside them stay. The
    // rotation is normalised: 2 / 2 = 1.
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(child->GetLocalScale(), Vector3f(1, 1, 0));
    EXPECT_EQ(child->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
}

TEST_F(TransformHierarchy, LoadedLinksThatLoopOrRunTooDeepAreCut)
{
    Transform* a = Create<Transform>(ClassIDs::Transform);
    Transform* b = Create<Transform>(ClassIDs::Transform);
    // a and b name each other as father and child both ways.
    const InstanceID childOfA = b->GetInstanceID();
    const InstanceID childOfB = a->GetInstanceID();
    // Each transform is both father and child of the other, so a plain walk up the fathers would
    // never end.
    a->SetLinksFromStorage(&childOfA, 1, b->GetInstanceID());
    b->SetLinksFromStorage(&childOfB, 1, a->GetInstanceID());
    LogCapture capture;
    a->OnAfterLoad(1);
    b->OnAfterLoad(1);
    // One message for two loads: cutting the first transform from its father already breaks the
    // loop, and the second then finds an ordinary father.
    EXPECT_EQ(ErrorLines(capture),
              (std::vector<std::string>{
                  "Transform hierarchy of 'Transform' loops or is deeper than 2000 levels; it is detached from its parent."}));
    // The cut is made on both sides. a loses its father and b loses a from its children, while the
    // link from a down to b stays.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(a->CountParents(), 0u);

    // A chain deeper than the bound loses the link at the loaded transform. Each father lists its child.
    std::vector<Transform*> chain;
    // Two more than the bound: the last index is the bound + 1, which is also the number of
    // fathers above that transform.
    for (int i = 0; i < kTransformMaxLoadedDepth + 2; ++i)
        chain.push_back(Create<Transform>(ClassIDs::Transform));
    for (int i = 0; i < kTransformMaxLoadedDepth + 2; ++i)
    {
        // The end of the chain has no next entry, so the index is checked first and the child
        // count becomes 0.
        const InstanceID childID = i + 1 < kTransformMaxLoadedDepth + 2 ? chain[i + 1]->GetInstanceID() : 0;
        chain[i]->SetLinksFromStorage(&childID, childID != 0 ? 1 : 0, i > 0 ? chain[i - 1]->GetInstanceID() : 0);
    }
    capture.Clear();
    // This transform has exactly the bound's number of fathers, which is still accepted; the next
    // one has one more and is detached.
    chain[kTransformMaxLoadedDepth]->OnAfterLoad(1);
    EXPECT_TRUE(capture.Texts().empty());
    chain.back()->OnAfterLoad(1);
    EXPECT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(chain.back()->GetParent(), nullptr);
}

TEST_F(TransformHierarchy, FreeStandingTransformResetsAndLoadsWithoutMessages)
{
    Transform* loose = Create<Transform>(ClassIDs::Transform);
    // There is no game object to send messages through, so both calls must manage without one.
    loose->Reset();
    loose->OnAfterLoad(0);
    EXPECT_EQ(loose->GetLocalScale(), Vector3f(1, 1, 1));
    // The reset may not leave a change pending either, as nothing would be there to hear it later.
    EXPECT_EQ(loose->GetPendingChangeMask(), 0);
    EXPECT_TRUE(gProbeEvents.empty());
}

// A moved subtree's activation is refreshed once from its top: every game object below changes state once, in the
// same order as a plain activation walk, before any of them hears of the new parent.
TEST_F(TransformHierarchy, MovingASubtreeRefreshesItsActivationOnceDeepestFirst)
{
    Transform* sleeping = MakeNode("sleeping");
    // Switched off before the move, so its own deactivation event is dropped by the clear below
    // and only the moved subtree shows up.
    sleeping->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    Transform* a = MakeNode("a");
    Transform* b = MakeNode("b", a);
    Transform* c = MakeNode("c", b);
    // Keeps three kinds of event in the order they came. It takes them through Events(), so each
    // call also drops the rest and starts the next step with an empty list.
    const auto activationEvents = [this] {
        std::vector<std::string> kept;
        for (const std::string& event : Events())
            if (event.find(" deactivate ") != std::string::npos || event.find(" awake ") != std::string::npos ||
                event.find(" OnTransformParentChanged") != std::string::npos)
                kept.push_back(event);
        return kept;
    };
    gProbeEvents.clear();

    ASSERT_TRUE(a->SetParent(sleeping, kSetParentKeepWorldPose));
    // Activation runs from the deepest object up, while news of the new father runs from the top
    // down, and the second begins only after the first has ended.
    EXPECT_EQ(activationEvents(), (std::vector<std::string>{"c deactivate 0", "b deactivate 0", "a deactivate 0",
                                                            "a OnTransformParentChanged",
                                                            "b OnTransformParentChanged",
                                                            "c OnTransformParentChanged"}));
    // c was never switched off itself; it is inactive because of the father two levels above the
    // moved link's child.
    EXPECT_FALSE(c->GetGameObjectPtr()->IsActiveInHierarchy());

    // Back among the roots nothing inactive is left above, so the whole subtree wakes in the same
    // deepest-first order.
    ASSERT_TRUE(a->SetParent(nullptr, kSetParentKeepLocalValues));
    EXPECT_EQ(activationEvents(), (std::vector<std::string>{"c awake 8", "b awake 8", "a awake 8",
                                                            "a OnTransformParentChanged",
                                                            "b OnTransformParentChanged",
                                                            "c OnTransformParentChanged"}));
    EXPECT_TRUE(c->GetGameObjectPtr()->IsActiveInHierarchy());
    EXPECT_TRUE(c->GetGameObjectPtr()->IsInActiveList());
}

// Waking a copied hierarchy announces each copied transform once, from the copy's root down.
TEST_F(TransformHierarchy, ACloneAnnouncesEachCopiedTransformOnce)
{
    Transform* a = MakeNode("a");
    Transform* b = MakeNode("b", a);
    MakeNode("c", b);
    MakeNode("d", a);
    gProbeEvents.clear();

    // Cloning the game object copies everything below it, four transforms here: a, b, c and d.
    Object* clone = CloneObject(*a->GetGameObjectPtr());
    ASSERT_NE(clone, nullptr);
    const std::vector<std::string> events = Events();
    int announced = 0;
    for (const std::string& event : events)
        if (event.find(" OnTransformChanged ") != std::string::npos)
            ++announced;
    // Four messages for four copies. If each copy announced its own subtree as it woke, the lower
    // ones would be counted several times.
    EXPECT_EQ(announced, 4) << ::testing::PrintToString(events);
    Transform* copy = static_cast<GameObject*>(clone)->FindTransform();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 2);
    // The shape is checked too, since a copy with lost links could also reach the right count.
    ASSERT_EQ(copy->GetChildAt(0)->GetChildCount(), 1);
    EXPECT_STREQ(copy->GetChildAt(0)->GetChildAt(0)->GetName(), "c");
    // The copied hierarchy is destroyed by the test itself, once its links and names have been
    // read.
    DestroyObjectWithChecks(clone, false);
}

// Waking copies announces every copied transform once, from each top copy (one whose father is no copy): also when
// the copies' IDs lie far apart, and when a father that is no copy has an ID among the copies' IDs.
TEST_F(TransformHierarchy, WakingCopiesAnnouncesFromEveryTopCopyOnce)
{
    // The fillers are created between the father and the orphan, so one round has the IDs close
    // together and the other has them far apart.
    for (const int32_t fillerBetween : {0, 200})
    {
        SCOPED_TRACE(fillerBetween);
        Transform* first = MakeNode("first");
        Transform* firstChild = MakeNode("firstChild", first);
        Transform* father = MakeNode("father");
        for (int32_t i = 0; i < fillerBetween; ++i)
            MakeGameObject("filler");
        Transform* orphan = MakeNode("orphan", father);
        // The objects stand for their own copies: first and its child, and orphan without its father.
        TempRemapTable table;
        // The father is left out of the table on purpose: orphan must count as a top copy although
        // it has a father.
        for (Transform* copied : {first, firstChild, orphan})
        {
            table.Append(*copied->GetGameObjectPtr(), *copied->GetGameObjectPtr());
            table.Append(*copied, *copied);
        }
        table.SortBySource();
        gProbeEvents.clear();

        AwakeClonedObjects(table);
        std::map<std::string, int> announced;
        for (const std::string& event : Events())
            if (event.find(" OnTransformChanged ") != std::string::npos)
                ++announced[event.substr(0, event.find(' '))];
        // An entry for "father" would show that the walk had started at an object that is no copy,
        // and a count of 2 that firstChild was announced both by itself and from first.
        EXPECT_EQ(announced, (std::map<std::string, int>{{"first", 1}, {"firstChild", 1}, {"orphan", 1}}));
    }
}

// The loop check of a move finds a descendant however the two walks it runs in step meet it: up from the new
// father, or down through the moved subtree, also past child links to objects not loaded.
TEST_F(TransformHierarchy, MovesUnderADescendantAreRefusedWhateverTheShape)
{
    Transform* a = MakeNode("a");
    std::vector<Transform*> fan;
    // The chain hangs below the last of 40 children. From its end the moved transform is six steps
    // up, while a walk down has 39 siblings to pass first.
    for (int i = 0; i < 40; ++i)
        fan.push_back(MakeNode("fan", a));
    Transform* deep = fan.back();
    for (int i = 0; i < 5; ++i)
        deep = MakeNode("deep", deep);
    Transform* farRoot = MakeNode("far");
    Transform* farLeaf = farRoot;
    for (int i = 0; i < 10; ++i)
        farLeaf = MakeNode("far", farLeaf);

    // Transforms without game objects: x lists a child that is not loaded before y; y's child is z.
    auto* x = Create<Transform>(ClassIDs::Transform);
    auto* y = Create<Transform>(ClassIDs::Transform);
    auto* z = Create<Transform>(ClassIDs::Transform);
    const InstanceID notLoadedID = -1000000;
    // The ID without an object stands before the real child, so a downward walk that stopped there
    // would never reach y and z.
    const InstanceID xChildren[] = {notLoadedID, y->GetInstanceID()};
    const InstanceID yChildren[] = {z->GetInstanceID()};
    x->SetLinksFromStorage(xChildren, 2, 0);
    y->SetLinksFromStorage(yChildren, 1, x->GetInstanceID());
    z->SetLinksFromStorage(nullptr, 0, y->GetInstanceID());

    struct Case
    {
        const char* name;
        Transform* moved;
        Transform* newFather;
        bool accepted;
    };
    // The cases run in this order on the same hierarchy, and an accepted move stays in place for
    // those after it. Once a hangs below the far chain, that chain's root can't go under deep,
    // which is now its descendant.
    const Case cases[] = {
        {"under itself", a, a, false},
        {"under a child", a, fan.front(), false},
        {"under the deepest below the last of a wide fan", a, deep, false},
        {"under a descendant past a child not loaded", x, z, false},
        {"under an unrelated chain's leaf", a, farLeaf, true},
        {"the unrelated chain under what now hangs below it", farRoot, deep, false},
        {"past a child not loaded, under an unrelated transform", x, a, true},
        {"a fan member under its sibling's descendant", fan.front(), deep, true},
    };
    LogCapture capture;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.moved->SetParent(c.newFather, kSetParentKeepLocalValues), c.accepted);
        // A refused move must leave the father as it was, so the result and the link are checked
        // together.
        EXPECT_EQ(c.moved->GetParent() == c.newFather, c.accepted);
    }
    // Neither a refusal nor a child that isn't loaded is worth a log message in these moves.
    EXPECT_TRUE(capture.Texts().empty()) << ::testing::PrintToString(capture.Texts());
    // z is reached through y, x and a, so the accepted moves have joined all the separate pieces
    // into one tree.
    EXPECT_TRUE(z->IsChildOf(farRoot));
    // From the bottom: 5 steps to the fan member, 1 to a, 1 to the far leaf and 10 more to its
    // root give 17.
    EXPECT_EQ(deep->CountParents(), 17u);
}
