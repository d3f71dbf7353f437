// Tests of checked destruction: refusals with their texts, the order of calls, and the batch of a hierarchy.
#include <algorithm>

#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
using DestroyTest = GameObjectTest;

// Keeps each captured text up to its first newline, so the tests compare the message itself and
// not the lines after it. A text without a newline is kept whole, since find then returns npos.
std::vector<std::string> DestroyTestMessages(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// Forgets the objects that the test destroyed (their instance IDs no longer load), so the fixture does not delete
// them again. Pointers are compared, never followed.
void DestroyTestForget(std::vector<Object*>& created, const std::vector<std::pair<InstanceID, Object*>>& objects)
{
    for (const auto& [instanceID, object] : objects)
    {
        // The check goes by instance ID because the pointer may already dangle, and a destroyed
        // object must no longer be found under its ID.
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
        // Erase-remove drops each occurrence of the pointer and does nothing for an object that is
        // not in the list.
        created.erase(std::remove(created.begin(), created.end(), object), created.end());
    }
}

// Reads the ID through the pointer, so it must be called before the object is destroyed;
// DestroyTestForget uses the pair afterwards.
std::pair<InstanceID, Object*> DestroyTestEntry(Object* object)
{
    return {object->GetInstanceID(), object};
}
} // namespace

TEST_F(DestroyTest, HierarchyIsDeactivatedThenBatchedDescendantsFirst)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* first = MakeGameObject("First", root->FindTransform());
    GameObject* second = MakeGameObject("Second", root->FindTransform());
    for (GameObject* gameObject : {root, first, second})
    {
        // The probe names join the game object's name and a digit, such as First2, so each event
        // below tells whose component it came from.
        AddProbe(gameObject, std::string(gameObject->GetName()) + "1");
        AddProbe(gameObject, std::string(gameObject->GetName()) + "2");
    }
    std::vector<InstanceID> ids;
    // This is the expected batch order: both children before the root. Within a game object come
    // the components by index, then the game object itself.
    for (GameObject* gameObject : {first, second, root})
    {
        for (int32_t i = 0; i < 3; ++i)
            ids.push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
        ids.push_back(gameObject->GetInstanceID());
    }

    // The batch, collected as the destruction does it: nine objects, children first, each after its components.
    gProbeEvents.clear();
    root->Deactivate(kDeactivateDestroyGameObject);
    int32_t count = 0;
    // The count starts at zero and ends at 12: three game objects, each with a transform, two
    // probes and itself, so 3 * 4.
    PrepareHierarchyForDestroy(*root, count);
    EXPECT_EQ(count, 12);
    DestroyList list(kMemGarbageCollector);
    CollectHierarchyForDestroy(*root, list);   // starts without room: the list grows as it is filled
    // The comparison is by instance ID, in order, so a list with the right objects in another
    // order fails as well.
    std::vector<InstanceID> listed;
    for (Object* object : list)
        listed.push_back(object->GetInstanceID());
    EXPECT_EQ(listed, ids);
    // This test works only with the list and never has the objects deleted, so unlike the later
    // tests it needs no DestroyTestForget.
    list.FreeStorage();

    // Deactivation reaches the deepest components first, then every component learns of its end.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{
                                "First1 deactivate 3", "First2 deactivate 3", "Second1 deactivate 3",
                                "Second2 deactivate 3", "Root1 deactivate 3", "Root2 deactivate 3",
                                "Root1 begin destroy", "Root2 begin destroy", "First1 begin destroy",
                                "First2 begin destroy", "Second1 begin destroy", "Second2 begin destroy"}));
}

TEST_F(DestroyTest, DestroyingAGameObjectDeletesItsWholeHierarchy)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* parent = MakeGameObject("Parent", root->FindTransform());
    GameObject* child = MakeGameObject("Child", parent->FindTransform());
    AddProbe(child, "c");
    // These five entries are the whole subtree: both game objects, their transforms and the probe.
    // They are taken now because the IDs cannot be read once the objects are gone. The root is
    // left out because it survives.
    const std::vector<std::pair<InstanceID, Object*>> ids = {
        DestroyTestEntry(parent), DestroyTestEntry(child), DestroyTestEntry(child->GetComponentAtIndex(0)),
        DestroyTestEntry(child->GetComponentAtIndex(1)), DestroyTestEntry(parent->FindTransform())};
    gProbeEvents.clear();
    // With false as the second argument the dependency check stays on; RefusalsLeaveTheObjectAlive
    // shows the call with true.
    DestroyObjectWithChecks(parent, false);
    // The root had one child and must not keep an entry for the deleted transform.
    EXPECT_EQ(root->FindTransform()->GetChildCount(), 0);
    // The subtree hears of its detaching before it goes.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"c deactivate 3", "c begin destroy",
                                                      "c OnBeforeTransformParentChanged", "c OnTransformChanged 289",
                                                      "c OnTransformParentChanged"}));
    DestroyTestForget(created, ids);
}

TEST_F(DestroyTest, ComponentIsDeactivatedToldRemovedAndDeleted)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeComponent* probe = AddProbe(hero, "p");
    const auto probeID = DestroyTestEntry(probe);
    gProbeEvents.clear();
    DestroyObjectWithChecks(probe, false);
    // A component destroyed alone is deactivated with 2, where the tests above see 3 when its game
    // object goes.
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"p deactivate 2", "p begin destroy"}));
    // Only the transform is left, so the probe was taken out of the component list as well as
    // deleted.
    EXPECT_EQ(hero->GetComponentCount(), 1);
    DestroyTestForget(created, {probeID});

    // On an inactive game object there is no deactivation.
    GameObject* idle = MakeGameObject("Idle", nullptr, false);
    ProbeComponent* idleProbe = AddProbe(idle, "i");
    const auto idleID = DestroyTestEntry(idleProbe);
    gProbeEvents.clear();
    DestroyObjectWithChecks(idleProbe, false);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"i begin destroy"}));
    DestroyTestForget(created, {idleID});

    // A component whose deactivation destroys it ends the sequence quietly.
    ProbeComponent* selfish = AddProbe(hero, "s");
    const auto selfishID = DestroyTestEntry(selfish);
    bool destroyedItself = false;
    // The hook runs inside the outer destruction and destroys the same component again. The flag
    // is set before the inner call, so a second deactivation returns at once instead of recursing
    // without end. The inner call comes last because the component is gone after it.
    selfish->onDeactivate = [selfish, &destroyedItself]() {
        if (destroyedItself)
            return;
        destroyedItself = true;
        DestroyObjectWithChecks(selfish, false);
    };
    LogCapture capture;
    gProbeEvents.clear();
    DestroyObjectWithChecks(selfish, false);
    // The outer call has to notice that its component vanished during deactivation and stop
    // without logging a complaint.
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(hero->GetComponentCount(), 1);
    DestroyTestForget(created, {selfishID});
}

TEST_F(DestroyTest, RefusalsLeaveTheObjectAlive)
{
    GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // Adding the hinge joint also brings in a Rigidbody, which the next line looks up. Neither
    // comes from a fixture helper, so both are put into created by hand.
    Component* hinge = AddComponent(*hero, ClassIDs::HingeJoint, nullptr, &error);
    Component* rigidbody = hero->FindComponentOfExactClass(ClassIDs::Rigidbody);
    created.push_back(rigidbody);
    created.push_back(hinge);
    ProbeComponent* probe = AddProbe(hero, "p");

    LogCapture capture;
    // Four refusals follow in the order of the expected texts: the transform, a component another
    // one depends on, then a component and a game object while immediate destruction is forbidden.
    DestroyObjectWithChecks(hero->FindTransform(), false);
    DestroyObjectWithChecks(rigidbody, false);
    SetImmediateDestroyForbidden(true);
    DestroyObjectWithChecks(probe, false);
    DestroyObjectWithChecks(hero, false);
    // The switch outlives the single calls, so it must be off again before the destructions
    // further down, which have to succeed.
    SetImmediateDestroyForbidden(false);
    EXPECT_EQ(DestroyTestMessages(capture),
              (std::vector<std::string>{
                  "Can't destroy Transform component of 'Hero'. If you want to destroy the game object, please call "
                  "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                  "Can't remove Rigidbody because HingeJoint depends on it",
                  "Destroying components immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead.",
                  "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead."}));
    // Nothing was removed: the transform, the Rigidbody, the HingeJoint and the probe are still
    // attached.
    EXPECT_EQ(hero->GetComponentCount(), 4);

    // Skipping the dependency check removes the rigidbody anyway.
    const auto rigidbodyID = DestroyTestEntry(rigidbody);
    DestroyObjectWithChecks(rigidbody, true);
    DestroyTestForget(created, {rigidbodyID});

    // Destroying the game object again from one of its components' destroy callbacks is refused.
    capture.Clear();
    // The probe's callback runs while the hero is already being destroyed, so its call is the
    // second one for the same object.
    probe->onBeginDestroy = [hero]() { DestroyObjectWithChecks(hero, false); };
    // The rigidbody is missing here because it was destroyed and forgotten above.
    const std::vector<std::pair<InstanceID, Object*>> ids = {DestroyTestEntry(hero),
                                                             DestroyTestEntry(hero->FindTransform()),
                                                             DestroyTestEntry(hinge), DestroyTestEntry(probe)};
    DestroyObjectWithChecks(hero, false);
    // Only the nested call is refused and logged; the outer one carries on, and DestroyTestForget
    // confirms that all four objects are gone.
    EXPECT_EQ(DestroyTestMessages(capture),
              (std::vector<std::string>{"Destroying object multiple times. Don't use DestroyImmediate on the same "
                                        "object in OnDisable or OnDestroy."}));
    DestroyTestForget(created, ids);
}

TEST_F(DestroyTest, ObjectsByInstanceIDSkipsWhatIsNotLoaded)
{
    auto* loose = Create<Component>(ClassIDs::Component);
    const auto entry = DestroyTestEntry(loose);
    // No object has the ID 123456. The call must pass over it and still destroy the loaded
    // component, which belongs to no game object.
    const InstanceID ids[] = {entry.first, 123456};
    DestroyObjectsByInstanceID(ids, 2);
    DestroyTestForget(created, {entry});
}
