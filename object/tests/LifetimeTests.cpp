// Tests of object lifetimes: callbacks that destroy what a walk still holds, links from files that would dangle
// after a destroy, references of the wrong class, and deep hierarchies on a small stack.
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "object/CloneObject.h"
#include "object/DestroyObject.h"
#include "object/PPtr.h"
#include "core/RequiredHook.h"
#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
std::vector<std::string> LifetimeErrorLines(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

bool LifetimeSaw(const std::string& event)
{
    return std::find(gProbeEvents.begin(), gProbeEvents.end(), event) != gProbeEvents.end();
}

// Runs the function on a thread with the given stack size; false when the thread could not be started.
bool RunOnSmallStack(size_t stackBytes, const std::function<void()>& function)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto* copy = new std::function<void()>(function);
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* body = static_cast<std::function<void()>*>(argument);
            (*body)();
            delete body;
            return nullptr;
        },
        copy);
    pthread_attr_destroy(&attributes);
    if (started != 0)
    {
        delete copy;
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}
} // namespace

// Objects the test destroys are dropped from the fixture's list before it deletes the rest: each created object
// is remembered with its ID while alive, and compared by pointer only, never followed.
class LifetimeTest : public GameObjectTest
{
protected:
    void Remember()
    {
        for (Object* object : created)
            if (m_IDs.count(object) == 0)
                m_IDs[object] = object->GetInstanceID();
    }
    void TearDown() override
    {
        gProbeOnMessage = nullptr;
        Remember();
        created.erase(std::remove_if(created.begin(), created.end(),
                                     [&](Object* object) { return FindLoadedObject(m_IDs[object]) != object; }),
                      created.end());
        GameObjectTest::TearDown();
    }
    static bool Gone(InstanceID instanceID) { return FindLoadedObject(instanceID) == nullptr; }

private:
    std::map<Object*, InstanceID> m_IDs;
};

// Awake steps run from a queue filled before the first of them: a step that destroys a still-queued object (the
// singleton idiom, destroying its own game object or a duplicate) must not reach that object's entry.
TEST_F(LifetimeTest, AwakeThatDestroysAQueuedObjectSkipsItsEntry)
{
    struct Case
    {
        const char* name;
        bool destroysSibling;  // else its own game object
    };
    for (const Case& row : {Case{"own game object", false}, Case{"sibling game object", true}})
    {
        SCOPED_TRACE(row.name);
        gProbeEvents.clear();
        GameObject* parent = MakeGameObject("Parent", nullptr, false);
        GameObject* first = MakeGameObject("First", parent->FindTransform());
        GameObject* second = MakeGameObject("Second", parent->FindTransform());
        ProbeComponent* firstA = AddProbe(first, "firstA");
        AddProbe(first, "firstB");
        AddProbe(second, "secondA");
        Remember();
        const InstanceID firstID = first->GetInstanceID();
        const InstanceID secondID = second->GetInstanceID();
        GameObject* victim = row.destroysSibling ? second : first;
        firstA->onAfterLoad = [victim] { DestroyObjectWithChecks(victim, false); };
        gProbeEvents.clear();

        parent->Activate();

        EXPECT_TRUE(LifetimeSaw("firstA awake 8"));
        EXPECT_EQ(Gone(firstID), !row.destroysSibling);
        EXPECT_EQ(Gone(secondID), row.destroysSibling);
        // The destroyed game object's other components were queued and are never woken.
        EXPECT_EQ(LifetimeSaw("firstB awake 8"), row.destroysSibling);
        EXPECT_EQ(LifetimeSaw("secondA awake 8"), !row.destroysSibling);
        EXPECT_EQ(parent->FindTransform()->GetChildCount(), 1);
        DestroyObjectWithChecks(parent, false);
    }
}

TEST_F(LifetimeTest, TransformChangedHandlerDestroyingItsOwnGameObjectEndsTheNotification)
{
    GameObject* doomed = MakeGameObject("Doomed");
    GameObject* child = MakeGameObject("Child", doomed->FindTransform());
    ProbeComponent* killer = AddProbe(doomed, "killer");
    AddProbe(doomed, "after");
    AddProbe(child, "child");
    Remember();
    const InstanceID ids[] = {doomed->GetInstanceID(), child->GetInstanceID(), killer->GetInstanceID()};
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe == killer && gProbeEvents.back().rfind("killer OnTransformChanged", 0) == 0)
        {
            gProbeOnMessage = nullptr;
            DestroyObjectWithChecks(doomed, false);
        }
    };
    gProbeEvents.clear();

    doomed->FindTransform()->SetLocalPosition(Vector3f(1, 2, 3));

    for (InstanceID instanceID : ids)
        EXPECT_TRUE(Gone(instanceID));
    EXPECT_TRUE(LifetimeSaw("killer OnTransformChanged 1"));
    // Neither the later sibling component nor the (destroyed) child hear of the change.
    for (const std::string& event : gProbeEvents)
    {
        EXPECT_EQ(event.find("after OnTransformChanged"), std::string::npos) << event;
        EXPECT_EQ(event.find("child OnTransformChanged"), std::string::npos) << event;
    }
}

TEST_F(LifetimeTest, HandlerDestroyingAnEarlierSiblingLeavesNoStaleWorldMatrix)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* first = MakeGameObject("First", root->FindTransform());
    GameObject* second = MakeGameObject("Second", root->FindTransform());
    GameObject* third = MakeGameObject("Third", root->FindTransform());
    ProbeComponent* killer = AddProbe(second, "killer");
    Remember();
    third->FindTransform()->SetLocalPosition(Vector3f(0, 1, 0));
    Transform* thirdTransform = third->FindTransform();
    // The cached matrix is filled before the move.
    EXPECT_EQ(thirdTransform->GetLocalToWorldMatrix().GetPosition(), Vector3f(0, 1, 0));
    ASSERT_TRUE(thirdTransform->IsCacheValid());
    const InstanceID firstID = first->GetInstanceID();
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe != killer)
            return;
        gProbeOnMessage = nullptr;
        DestroyObjectWithChecks(first, false);
    };

    root->FindTransform()->SetLocalPosition(Vector3f(5, 0, 0));

    EXPECT_TRUE(Gone(firstID));
    ASSERT_EQ(root->FindTransform()->GetChildCount(), 2);
    EXPECT_FALSE(thirdTransform->IsCacheValid());
    EXPECT_EQ(thirdTransform->GetLocalToWorldMatrix().GetPosition(), Vector3f(5, 1, 0));
}

// Leaves with nothing to hear lose their caches in place and a first child is walked without a trip through the
// pending list; neither may change who hears what, in which order, nor follow a sibling a handler destroyed.
TEST_F(LifetimeTest, ChangeWalkOverQuietLeavesAndADestroyingHandler)
{
    Transform* root = MakeGameObject("Root")->FindTransform();
    AddProbe(root->GetGameObjectPtr(), "root");
    Transform* leafA = MakeGameObject("LeafA", root)->FindTransform();
    Transform* leafB = MakeGameObject("LeafB", root)->FindTransform();
    GameObject* heardObject = MakeGameObject("Heard", root);
    AddProbe(heardObject, "heard");
    Transform* heard = heardObject->FindTransform();
    Transform* heardLeaf = MakeGameObject("HeardLeaf", heard)->FindTransform();
    GameObject* doomed = MakeGameObject("Doomed", root);  // a quiet leaf listed after a handler that destroys it
    Transform* middle = MakeGameObject("Middle", root)->FindTransform();
    Transform* middleLeaf = MakeGameObject("MiddleLeaf", middle)->FindTransform();
    GameObject* deepObject = MakeGameObject("Deep", middle);
    AddProbe(deepObject, "deep");
    Transform* trailingLeaf = MakeGameObject("TrailingLeaf", middle)->FindTransform();
    Remember();
    const std::vector<Transform*> kept{root,   leafA,      leafB, heard, heardLeaf, middle,
                                       middleLeaf, deepObject->FindTransform(), trailingLeaf};
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i]->SetLocalPosition(Vector3f(0.5f * static_cast<float>(i), 1, 0));
    for (Transform* transform : kept)
        ASSERT_EQ(transform->GetLocalToWorldMatrix().GetPosition(), transform->GetWorldPosition());
    doomed->FindTransform()->GetLocalToWorldMatrix();
    const InstanceID doomedID = doomed->GetInstanceID();
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe->tag == "heard" && !Gone(doomedID))
            DestroyObjectWithChecks(FindLoadedObject(doomedID), false);
    };
    gProbeEvents.clear();

    root->SetLocalPosition(Vector3f(10, 0, 0));

    EXPECT_TRUE(Gone(doomedID));
    EXPECT_EQ(gProbeEvents,
              (std::vector<std::string>{"root OnTransformChanged 1", "heard OnTransformChanged 257",
                                        "root OnTransformChildrenChanged", "deep OnTransformChanged 257"}));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(kept[i]->IsCacheValid());
        EXPECT_EQ(kept[i]->GetLocalToWorldMatrix().GetPosition(), kept[i]->GetWorldPosition());
    }
    EXPECT_EQ(root->GetChildCount(), 4);
}

TEST_F(LifetimeTest, MessageHandlerRemovingAnEarlierComponentDoesNotSkipTheNext)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* a = AddProbe(hero, "a");
    ProbeComponent* b = AddProbe(hero, "b");
    AddProbe(hero, "c");
    Remember();
    const InstanceID aID = a->GetInstanceID();
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe != b)
            return;
        gProbeOnMessage = nullptr;
        DestroyObjectWithChecks(a, false);
    };
    gProbeEvents.clear();
    MessageData data;
    hero->DispatchMessageToComponents(kOnLayersChangedMessage, data);
    EXPECT_TRUE(Gone(aID));
    EXPECT_EQ(std::count(gProbeEvents.begin(), gProbeEvents.end(), "b OnLayersChanged"), 1);
    EXPECT_EQ(std::count(gProbeEvents.begin(), gProbeEvents.end(), "c OnLayersChanged"), 1);
}

// Links read from a file that only one side holds, or holds twice, are dropped on load with a message; the
// destroy that follows then leaves nothing behind that points at freed memory.
TEST_F(LifetimeTest, OneSidedAndDuplicateLoadedLinksAreRepairedBeforeADestroy)
{
    // A child listed twice by its father.
    {
        LogCapture capture;
        GameObject* father = MakeGameObject("Father");
        GameObject* child = MakeGameObject("Child", father->FindTransform());
        Remember();
        const InstanceID childID = child->FindTransform()->GetInstanceID();
        const InstanceID childIDs[] = {childID, childID};
        father->FindTransform()->SetLinksFromStorage(childIDs, 2, 0);
        capture.Clear();
        father->FindTransform()->OnAfterLoad(1);
        child->FindTransform()->OnAfterLoad(1);
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{"Transform 'Father' lists a child (instance ID " +
                                            std::to_string(childIDs[0]) +
                                            ") that is listed more than once; the link is dropped."}));
        EXPECT_EQ(father->FindTransform()->GetChildCount(), 1);
        const InstanceID ids[] = {father->GetInstanceID(), child->GetInstanceID(), childIDs[0]};
        DestroyObjectWithChecks(father, false);
        for (InstanceID instanceID : ids)
            EXPECT_TRUE(Gone(instanceID));
    }
    // A child listed again after more children than the short list holds, and once more right after that.
    {
        LogCapture capture;
        GameObject* father = MakeGameObject("Crowd");
        std::vector<InstanceID> childIDs;
        for (int32_t i = 0; i < 40; ++i)
            childIDs.push_back(MakeGameObject("Member", father->FindTransform())->FindTransform()->GetInstanceID());
        Remember();
        childIDs.push_back(childIDs[5]);
        childIDs.push_back(childIDs[39]);
        father->FindTransform()->SetLinksFromStorage(childIDs.data(), static_cast<int32_t>(childIDs.size()), 0);
        capture.Clear();
        father->FindTransform()->OnAfterLoad(1);
        const std::string tail = ") that is listed more than once; the link is dropped.";
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{
                      "Transform 'Crowd' lists a child (instance ID " + std::to_string(childIDs[5]) + tail,
                      "Transform 'Crowd' lists a child (instance ID " + std::to_string(childIDs[39]) + tail}));
        EXPECT_EQ(father->FindTransform()->GetChildCount(), 40);
        DestroyObjectWithChecks(father, false);
    }
    // A child whose father does not list it.
    {
        GameObject* father = MakeGameObject("Father");
        GameObject* child = MakeGameObject("Stray");
        Remember();
        child->FindTransform()->SetLinksFromStorage(nullptr, 0, father->FindTransform()->GetInstanceID());
        LogCapture capture;
        father->FindTransform()->OnAfterLoad(1);
        child->FindTransform()->OnAfterLoad(1);
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{"Transform 'Stray' names a parent that does not list it as a child; it "
                                            "is detached from that parent."}));
        DestroyObjectWithChecks(father, false);
        EXPECT_EQ(child->FindTransform()->GetParent(), nullptr);
        EXPECT_EQ(child->FindTransform()->CountParents(), 0u);
        child->FindTransform()->SetLocalPosition(Vector3f(1, 0, 0));
        EXPECT_EQ(child->FindTransform()->GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 0, 0));
    }
    // Children whose after-load steps come in another order than their father lists them, then one the father
    // stopped listing in between: each listed child is found wherever the previous search ended, the unlisted one
    // is detached.
    {
        GameObject* father = MakeGameObject("Father");
        std::vector<GameObject*> children;
        for (const char* name : {"First", "Second", "Third", "Fourth"})
            children.push_back(MakeGameObject(name, father->FindTransform()));
        Remember();
        LogCapture capture;
        for (int32_t index : {2, 3, 0, 1, 3})
            children[index]->FindTransform()->OnAfterLoad(1);
        EXPECT_TRUE(LifetimeErrorLines(capture).empty());
        EXPECT_EQ(father->FindTransform()->GetChildCount(), 4);
        std::vector<InstanceID> kept;
        for (int32_t index : {0, 1})
            kept.push_back(children[index]->FindTransform()->GetInstanceID());
        father->FindTransform()->SetLinksFromStorage(kept.data(), 2, 0);
        for (int32_t index : {3, 1, 2})
            children[index]->FindTransform()->OnAfterLoad(1);
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{"Transform 'Fourth' names a parent that does not list it as a child; it "
                                            "is detached from that parent.",
                                            "Transform 'Third' names a parent that does not list it as a child; it "
                                            "is detached from that parent."}));
        EXPECT_EQ(children[3]->FindTransform()->GetParent(), nullptr);
        EXPECT_EQ(children[2]->FindTransform()->GetParent(), nullptr);
        EXPECT_EQ(children[1]->FindTransform()->GetParent(), father->FindTransform());
        DestroyObjectWithChecks(father, false);
        DestroyObjectWithChecks(children[2], false);
        DestroyObjectWithChecks(children[3], false);
    }
    // A component listed by two game objects: it stays with the one it names.
    {
        GameObject* owner = MakeGameObject("Owner");
        GameObject* other = MakeGameObject("Other");
        ProbeComponent* shared = AddProbe(owner, "shared");
        Remember();
        const InstanceID sharedID = shared->GetInstanceID();
        const ComponentEntry entries[] = {
            {ClassIDs::Transform, 0, ImmediateObjectRef<Component>::FromObject(other->FindTransform())},
            {ClassIDs::MeshFilter, 0, ImmediateObjectRef<Component>::FromInstanceID(sharedID)}};
        other->SetComponentListFromStorage(entries, 2);
        LogCapture capture;
        owner->OnAfterLoad(1);
        other->OnAfterLoad(1);
        shared->OnAfterLoad(1);
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{"GameObject 'Other' lists a component (instance ID " +
                                            std::to_string(sharedID) +
                                            ") that belongs to another game object; the entry is dropped."}));
        DestroyObjectWithChecks(owner, false);
        EXPECT_TRUE(Gone(sharedID));
        ASSERT_EQ(other->GetComponentCount(), 1);
        EXPECT_EQ(other->GetComponentAtIndex(0), other->FindTransform());
        MessageData data;
        other->DispatchMessageToComponents(kOnLayersChangedMessage, data);
    }
    // A component naming an owner that does not list it.
    {
        GameObject* owner = MakeGameObject("Owner");
        auto* loose = Create<ProbeComponent>(ClassIDs::MeshFilter);
        Remember();
        loose->SetGameObjectInstanceIDInternal(owner->GetInstanceID());
        LogCapture capture;
        loose->OnAfterLoad(1);
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{"MeshFilter (instance ID " + std::to_string(loose->GetInstanceID()) +
                                            ") names game object 'Owner' as its owner, which does not list it; it "
                                            "is detached from it."}));
        DestroyObjectWithChecks(owner, false);
        EXPECT_EQ(loose->GetGameObjectPtr(), nullptr);
    }
}

// A father or child reference naming an object of another class reads as null with one message, on the
// main-thread read (mode 1) and on integration (mode 3) alike.
TEST_F(LifetimeTest, TransformLinksNamingAGameObjectReadAsNull)
{
    for (int32_t mode : {1, 3})
    {
        SCOPED_TRACE(mode);
        GameObject* impostor = MakeGameObject("Impostor");
        GameObject* node = MakeGameObject("Node");
        Remember();
        const InstanceID impostorID = impostor->GetInstanceID();
        Transform* transform = node->FindTransform();
        transform->SetLinksFromStorage(&impostorID, 1, impostorID);
        LogCapture capture;
        transform->OnAfterLoad(mode);
        EXPECT_EQ(transform->GetParent(), nullptr);
        EXPECT_EQ(transform->GetChildCount(), 0);
        EXPECT_EQ(transform->CountParents(), 0u);
        const std::string wrongClass = "A reference to a Transform names 'Impostor' (instance ID " +
                                       std::to_string(impostorID) +
                                       "), which is a GameObject; the reference reads as null.";
        EXPECT_EQ(LifetimeErrorLines(capture),
                  (std::vector<std::string>{wrongClass, "Transform 'Node' lists a child (instance ID " +
                                                            std::to_string(impostorID) +
                                                            ") that is not a transform; the link is dropped."}));
        // Typed references check the class on every path; the untyped one takes anything.
        EXPECT_EQ(PPtr<Transform>(impostorID).Resolve(), nullptr);
        EXPECT_EQ(PPtr<Transform>(impostorID).DerefFromAnyThread(), nullptr);
        EXPECT_EQ(PPtr<GameObject>(impostorID).Resolve(), impostor);
        EXPECT_EQ(PPtr<Object>(impostorID).Resolve(), impostor);
        EXPECT_EQ(PPtr<Component>(transform->GetInstanceID()).Resolve(), transform);
        EXPECT_EQ(capture.Count("the reference reads as null"), 1);
        EXPECT_EQ(impostor->GetComponentCount(), 1);
    }
}

TEST_F(LifetimeTest, DestroyingByInstanceIDTakesHierarchiesInAnyListedOrder)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* left = MakeGameObject("Left", root->FindTransform());
    GameObject* leaf = MakeGameObject("Leaf", left->FindTransform());
    GameObject* right = MakeGameObject("Right", root->FindTransform());
    GameObject* loner = MakeGameObject("Loner");
    Remember();
    // Children listed before their roots, as an ID-sorted list of loaded objects may have them.
    const std::vector<InstanceID> listed = {leaf->GetInstanceID(), left->GetInstanceID(), root->GetInstanceID(),
                                            right->GetInstanceID(), loner->GetInstanceID()};
    std::vector<InstanceID> everything = listed;
    for (GameObject* gameObject : {root, left, leaf, right, loner})
        everything.push_back(gameObject->FindTransform()->GetInstanceID());
    DestroyGameObjectsByInstanceID(listed);
    for (InstanceID instanceID : everything)
        EXPECT_TRUE(Gone(instanceID));
    DestroyGameObjectsByInstanceID(listed);   // all gone already: nothing to do
}

// A valid chain deeper than the thread's stack could recurse through: loading it (the after-load steps) and
// announcing a change at its root walk it without recursion.
TEST_F(LifetimeTest, DeepChainLoadsAndNotifiesOnASmallStack)
{
    constexpr int kDepth = 3000;
    std::vector<Transform*> chain;
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(Create<Transform>(ClassIDs::Transform));
    for (int i = 0; i < kDepth; ++i)
    {
        const InstanceID childID = i + 1 < kDepth ? chain[i + 1]->GetInstanceID() : 0;
        chain[i]->SetLinksFromStorage(&childID, childID != 0 ? 1 : 0, i > 0 ? chain[i - 1]->GetInstanceID() : 0);
    }
    LogCapture capture;
    const bool ran = RunOnSmallStack(512 * 1024, [&] {
        for (Transform* transform : chain)
            transform->OnAfterLoad(3);
        chain.front()->NotifyChanged(kPositionChanged);
        chain.front()->InvalidateCachesRecursive();
    });
    ASSERT_TRUE(ran);
    // Deeper than the loaded-depth bound: the link past it is cut, once; the rest of the chain stays.
    EXPECT_EQ(capture.Count("loops or is deeper than"), 1);
    EXPECT_EQ(chain[kTransformMaxLoadedDepth]->GetParent(), chain[kTransformMaxLoadedDepth - 1]);
    EXPECT_EQ(chain[kTransformMaxLoadedDepth + 1]->GetParent(), nullptr);
    EXPECT_EQ(chain.back()->CountParents(), static_cast<uint32_t>(kDepth - kTransformMaxLoadedDepth - 2));
}

// A chain of game objects far deeper than a small thread stack could recurse through: activating it, moving parts
// of it (before-move messages, change announcements, activation refreshes, poses kept through the whole father
// chain), sending it messages, copying it and destroying it all walk it without recursion, in the usual order.
TEST_F(LifetimeTest, HundredThousandDeepChainIsActivatedNotifiedCopiedAndDestroyedOnASmallStack)
{
    constexpr int kDepth = 100000;
    std::vector<GameObject*> chain;
    std::vector<InstanceID> chainIDs;
    GameObject* sleeping = nullptr;
    InstanceID copyRootID = 0;
    size_t copyDepth = 0;
    std::vector<Component*> probesFound;
    Vector3f lowerHalfWorld;
    Vector3f lowerHalfWorldAfterMoves;
    // Per step, the probe events that contain each word, in order.
    std::map<std::string, std::vector<std::string>> seen;
    const auto takeEvents = [&seen](const std::string& step, std::initializer_list<const char*> words) {
        for (const char* word : words)
            for (const std::string& event : gProbeEvents)
                if (event.find(word) != std::string::npos)
                    seen[step + ":" + word].push_back(event);
        gProbeEvents.clear();
    };
    LogCapture capture;
    const bool ran = RunOnSmallStack(256 * 1024, [&] {
        chain.reserve(kDepth);
        // Inactive at the top, so each link is made and activated without waking the chain above it.
        chain.push_back(MakeGameObject("top", nullptr, false));
        for (int i = 1; i < kDepth; ++i)
        {
            chain.push_back(MakeGameObject("link", chain.back()->FindTransform()));
            // Halves add up exactly, so the kept world pose is compared exactly.
            chain.back()->FindTransform()->SetLocalPosition({0.0f, 0.5f, 0.0f});
        }
        for (GameObject* gameObject : chain)
            chainIDs.push_back(gameObject->GetInstanceID());
        AddProbe(chain.front(), "top");
        AddProbe(chain[kDepth / 2], "middle");
        AddProbe(chain.back(), "deepest");
        Transform* top = chain.front()->FindTransform();
        Transform* lowerHalf = chain[kDepth / 2]->FindTransform();
        Transform* deepest = chain.back()->FindTransform();
        gProbeEvents.clear();

        chain.front()->Activate();
        takeEvents("activate", {" awake "});

        // The lower half moves under the top and back under its old father, keeping its world pose.
        lowerHalfWorld = lowerHalf->GetWorldPosition();
        EXPECT_TRUE(lowerHalf->SetParent(top, kSetParentKeepWorldPose));
        EXPECT_TRUE(lowerHalf->SetParent(chain[kDepth / 2 - 1]->FindTransform(), kSetParentKeepWorldPose));
        lowerHalfWorldAfterMoves = lowerHalf->GetWorldPosition();
        takeEvents("move", {"OnBeforeTransformParentChanged", "OnTransformParentChanged"});
        // A move that would make a loop is refused, from either end of the chain.
        EXPECT_FALSE(top->SetParent(deepest, kSetParentKeepLocalValues));
        EXPECT_FALSE(lowerHalf->SetParent(deepest, kSetParentKeepLocalValues));

        // The whole chain under an inactive father and out again: put to sleep and woken.
        sleeping = MakeGameObject("sleeping", nullptr, false);
        EXPECT_TRUE(top->SetParent(sleeping->FindTransform(), kSetParentKeepLocalValues));
        EXPECT_FALSE(chain.back()->IsActiveInHierarchy());
        takeEvents("sleep", {" deactivate ", "OnBeforeTransformParentChanged"});
        EXPECT_TRUE(top->SetParent(nullptr, kSetParentKeepLocalValues));
        EXPECT_TRUE(chain.back()->IsActiveInHierarchy());
        takeEvents("wake", {" awake "});

        MessageData data;
        top->DispatchMessageToHierarchy(kOnLayersChangedMessage, data);
        takeEvents("dispatch", {"OnLayersChanged"});
        deepest->SetLocalPositionDeferred({1.0f, 0.0f, 0.0f});
        top->FlushPendingChanges();
        takeEvents("flush", {"OnTransformChanged"});
        chain.front()->GetComponentsInChildren(false, ClassIDs::MeshFilter, probesFound);

        // Everything the fixture made is remembered before any of it is destroyed.
        Remember();
        Object* copy = CloneObject(*chain.front());
        if (copy != nullptr)
        {
            copyRootID = copy->GetInstanceID();
            for (Transform* t = static_cast<GameObject*>(copy)->FindTransform(); t != nullptr;
                 t = t->GetChildCount() > 0 ? t->GetChildAt(0) : nullptr)
                ++copyDepth;
            DestroyObjectWithChecks(copy, false);
        }
        gProbeEvents.clear();
        DestroyObjectWithChecks(chain.front(), false);
        takeEvents("destroy", {" deactivate ", "begin destroy"});
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(capture.Texts().empty()) << ::testing::PrintToString(capture.Texts());

    using Events = std::vector<std::string>;
    EXPECT_EQ(seen["activate: awake "], (Events{"deepest awake 8", "middle awake 8", "top awake 8"}));
    EXPECT_EQ(seen["move:OnBeforeTransformParentChanged"],
              (Events{"middle OnBeforeTransformParentChanged", "deepest OnBeforeTransformParentChanged",
                      "middle OnBeforeTransformParentChanged", "deepest OnBeforeTransformParentChanged"}));
    EXPECT_EQ(seen["move:OnTransformParentChanged"],
              (Events{"middle OnTransformParentChanged", "deepest OnTransformParentChanged",
                      "middle OnTransformParentChanged", "deepest OnTransformParentChanged"}));
    EXPECT_EQ(seen["sleep: deactivate "], (Events{"deepest deactivate 0", "middle deactivate 0", "top deactivate 0"}));
    EXPECT_EQ(seen["sleep:OnBeforeTransformParentChanged"],
              (Events{"top OnBeforeTransformParentChanged", "middle OnBeforeTransformParentChanged",
                      "deepest OnBeforeTransformParentChanged"}));
    EXPECT_EQ(seen["wake: awake "], (Events{"deepest awake 8", "middle awake 8", "top awake 8"}));
    EXPECT_EQ(seen["dispatch:OnLayersChanged"],
              (Events{"top OnLayersChanged", "middle OnLayersChanged", "deepest OnLayersChanged"}));
    EXPECT_EQ(seen["flush:OnTransformChanged"], (Events{"deepest OnTransformChanged 1"}));
    EXPECT_EQ(seen["destroy: deactivate "], (Events{"deepest deactivate 3", "middle deactivate 3", "top deactivate 3"}));
    EXPECT_EQ(seen["destroy:begin destroy"],
              (Events{"top begin destroy", "middle begin destroy", "deepest begin destroy"}));

    EXPECT_EQ(probesFound.size(), 3u);
    EXPECT_EQ(lowerHalfWorld.y, 0.5f * (kDepth / 2));
    EXPECT_EQ(lowerHalfWorldAfterMoves.y, lowerHalfWorld.y);
    EXPECT_EQ(copyDepth, static_cast<size_t>(kDepth));
    EXPECT_NE(copyRootID, 0);
    EXPECT_TRUE(Gone(copyRootID));
    for (InstanceID instanceID : chainIDs)
        if (!Gone(instanceID))
            ADD_FAILURE() << "instance " << instanceID << " outlived its hierarchy's destruction";
    EXPECT_FALSE(Gone(sleeping->GetInstanceID()));
}

TEST_F(LifetimeTest, UnsetRequiredHooksAreReportedOnceEachOnlyWhileReportingIsOn)
{
    LogCapture capture;
    ASSERT_FALSE(IsRequiredHookReportingOn());
    // The test runs without a persistent manager: a file object's ID finds no loader.
    EXPECT_EQ(ResolveObjectRef(1000002), nullptr);
    EXPECT_TRUE(capture.Texts().empty());

    SetRequiredHookReporting(true);
    EXPECT_EQ(ResolveObjectRef(1000002), nullptr);
    EXPECT_EQ(ResolveObjectRef(1000004), nullptr);
    EXPECT_FALSE(IsObjectAvailable(1000004));
    SetRequiredHookReporting(false);
    EXPECT_EQ(LifetimeErrorLines(capture),
              (std::vector<std::string>{
                  "Required engine hook 'persistent object loader: loadObject' is not set; the call it serves does "
                  "nothing.",
                  "Required engine hook 'persistent object loader: isObjectAvailable' is not set; the call it serves "
                  "does nothing."}));
}

// Test binaries run on the player's label allocators (tests/support/EngineMemory.cpp), so a destroyed engine
// object is freed memory and a read of it is caught, as it would be in the game. Only AddressSanitizer can tell;
// the read happens in the death test's own process.
TEST_F(LifetimeTest, ReadingADestroyedGameObjectIsAHeapUseAfterFree)
{
#if !defined(TAVIX_ADDRESS_SANITIZER)
    GTEST_SKIP() << "only an AddressSanitizer build sees the read";
#else
    EXPECT_DEATH(
        {
            GameObject* gameObject = MakeGameObject("Gone");
            const InstanceID id = gameObject->GetInstanceID();
            DestroyObjectWithChecks(gameObject, true);
            if (FindLoadedObject(id) != nullptr)
                std::abort();
            const volatile int32_t* stale = reinterpret_cast<const volatile int32_t*>(gameObject);
            std::printf("%d\n", stale[2]);
        },
        "heap-use-after-free");
#endif
}
