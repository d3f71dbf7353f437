// Tests of the game object's consistency repair: lost and foreign components, and the transform repair.
#include <algorithm>

#include "object/tests/GameObjectFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
using ConsistencyTest = GameObjectTest;

// Reduces each captured text to its first line; a text without a newline stays whole.
std::vector<std::string> ConsistencyMessages(const LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}
} // namespace

TEST_F(ConsistencyTest, MissingTransformIsAddedAtTheFront)
{
    // Create makes a bare game object, while MakeGameObject would already give it a transform.
    GameObject* hero = Create<GameObject>(ClassIDs::GameObject);
    LogCapture capture;
    hero->CheckConsistency();
    EXPECT_EQ(ConsistencyMessages(capture),
              (std::vector<std::string>{"Transform component could not be found on game object. Adding one!"}));
    ASSERT_EQ(hero->GetComponentCount(), 1);
    EXPECT_EQ(hero->GetComponentClassIDAtIndex(0), ClassIDs::Transform);
    // The repair made this transform, so the test has to hand it to the fixture for deletion.
    created.push_back(hero->GetComponentAtIndex(0));

    // A transform that stands third swaps places with the first entry.
    GameObject* other = Create<GameObject>(ClassIDs::GameObject);
    ProbeComponent* a = AddProbe(other, "a");
    ProbeComponent* b = AddProbe(other, "b");
    auto* transform = Create<Transform>(ClassIDs::Transform);
    // The silent attach puts the transform last, giving a, b, transform. The repair swaps the
    // first and third entries into transform, b, a; a rotation would have kept a before b.
    other->AttachComponentSilently(transform);
    other->CheckConsistency();
    EXPECT_EQ(other->GetComponentAtIndex(0), transform);
    EXPECT_EQ(other->GetComponentAtIndex(1), b);
    EXPECT_EQ(other->GetComponentAtIndex(2), a);
}

TEST_F(ConsistencyTest, LostForeignAndOwnerlessComponents)
{
    GameObject* hero = MakeGameObject("Hero");
    GameObject* other = MakeGameObject("Other");
    ProbeComponent* foreign = AddProbe(other, "f");
    auto* ownerless = Create<ProbeComponent>(ClassIDs::MeshFilter);
    // One entry for each case: a sound transform, an ID that no object has, a component owned by
    // another game object, and a component without an owner.
    std::vector<ComponentEntry> entries(4);
    entries[0].classID = ClassIDs::Transform;
    entries[0].component.SetObject(hero->FindTransform());
    entries[1].classID = ClassIDs::MeshFilter;
    entries[1].component.SetInstanceID(424242);   // nothing has this ID
    entries[2].classID = ClassIDs::MeshFilter;
    entries[2].component.SetObject(foreign);
    entries[3].classID = ClassIDs::MeshFilter;
    entries[3].component.SetObject(ownerless);
    // This replaces the whole component list, bypassing the usual attaching, so the entries can
    // contradict the components' own owner references.
    hero->SetComponentListFromStorage(entries.data(), 4);

    LogCapture capture;
    hero->CheckConsistency();
    // The messages follow the entry order. The lost and the foreign entry are removed, while the
    // ownerless component is kept and given hero as its owner.
    EXPECT_EQ(ConsistencyMessages(capture),
              (std::vector<std::string>{"Component MeshFilter could not be loaded when loading game object. Cleaning up!",
                                        "Failed to load component (MeshFilter)! Removing it!",
                                        "Component (MeshFilter) has a broken GameObject reference. Fixing!"}));
    ASSERT_EQ(hero->GetComponentCount(), 2);
    EXPECT_EQ(hero->GetComponentAtIndex(1), ownerless);
    EXPECT_EQ(ownerless->GetGameObjectPtr(), hero);
    EXPECT_EQ(foreign->GetHideFlags(), 13);
    // Only hero's entry for the foreign component goes. The component lives on with its real
    // owner, at index 1 behind that object's transform.
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);
    EXPECT_EQ(other->GetComponentIndex(foreign), 1);
}

TEST_F(ConsistencyTest, MixedTransformsMergeIntoTheKeptOne)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* child = MakeGameObject("Child");
    GameObject* hero = Create<GameObject>(ClassIDs::GameObject);
    auto* rect = Create<Transform>(ClassIDs::RectTransform);
    rect->Reset();
    auto* plain = Create<Transform>(ClassIDs::Transform);
    plain->Reset();
    // The rect transform is attached first and is the one that survives the merge.
    hero->AttachComponentSilently(rect);
    hero->AttachComponentSilently(plain);
    // Parent, child and local values are all put on the plain transform, so whatever the rect
    // transform shows afterwards must have been carried over.
    plain->SetParent(parent->FindTransform(), kSetParentKeepLocalValues);
    child->FindTransform()->SetParent(plain, kSetParentKeepLocalValues);
    plain->SetLocalTRS({1, 2, 3}, Quaternionf::Identity(), {2, 2, 2});
    // The ID is read and the pointer forgotten before the repair, because the repair deletes this
    // transform and the fixture must not delete it again.
    const InstanceID plainID = plain->GetInstanceID();
    created.erase(std::remove(created.begin(), created.end(), plain), created.end());

    hero->FixTransformComponent(false, false);
    EXPECT_EQ(FindLoadedObject(plainID), nullptr);
    ASSERT_EQ(hero->GetComponentCount(), 1);
    EXPECT_EQ(hero->FindTransform(), rect);
    EXPECT_EQ(rect->GetParent(), parent->FindTransform());
    // The parent's child list has to name the kept transform too, not just the kept transform its
    // parent.
    EXPECT_EQ(parent->FindTransform()->GetChildAt(0), rect);
    EXPECT_EQ(child->FindTransform()->GetParent(), rect);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(1, 2, 3));
    // The scale 2, 2, 2 is equal on all axes, so the scale kind must have been worked out again
    // for the new values.
    EXPECT_EQ(rect->GetScaleKind(), kScaleKindUniform);
    // Masking with 11 asks for the bits 1, 2 and 8 together and lets other pending bits pass.
    EXPECT_EQ(rect->GetPendingChangeMask() & 11, 11);

    // A persistent game object is left alone unless the repair is forced.
    GameObject* prefab = Create<GameObject>(ClassIDs::GameObject);
    auto* first = Create<Transform>(ClassIDs::Transform);
    auto* second = Create<Transform>(ClassIDs::Transform);
    prefab->AttachComponentSilently(first);
    prefab->AttachComponentSilently(second);
    prefab->SetPersistent(true);
    // The second argument is the force flag: with false both transforms stay, with true below the
    // later one is deleted.
    prefab->FixTransformComponent(false, false);
    EXPECT_EQ(prefab->GetComponentCount(), 2);
    // Forgotten only now, because the unforced call left the second transform alive and the forced
    // one deletes it.
    created.erase(std::remove(created.begin(), created.end(), second), created.end());
    prefab->FixTransformComponent(false, true);
    EXPECT_EQ(prefab->GetComponentCount(), 1);
    EXPECT_EQ(prefab->GetComponentAtIndex(0), first);
    prefab->SetPersistent(false);
}

TEST_F(ConsistencyTest, EntriesOfAListFromAFileTakeTheirComponentsClasses)
{
    // The list names the probe (a MeshFilter) as the transform, and the transform as a MeshFilter; the transform
    // lookup would otherwise hand out the probe as a transform.
    GameObject* hero = MakeGameObject("Hero");
    Transform* transform = hero->FindTransform();
    ProbeComponent* probe = AddProbe(hero, "p");
    std::vector<ComponentEntry> entries(2);
    entries[0].classID = ClassIDs::Transform;
    entries[0].component.SetObject(probe);
    entries[1].classID = ClassIDs::MeshFilter;
    entries[1].component.SetObject(transform);
    // The list is accepted although the classes are crossed; the mismatch is found only by the
    // check after loading.
    ASSERT_TRUE(hero->SetComponentListFromStorage(entries.data(), 2));

    LogCapture capture;
    // A component's after-load step may run before its owner's: it has the owner check the list first.
    probe->OnAfterLoad(1);
    // Each text gives the listed class as a number and the real one by name: 4 is the Transform
    // entry that holds the probe, 33 the MeshFilter entry that holds the transform.
    EXPECT_EQ(ConsistencyMessages(capture),
              (std::vector<std::string>{
                  "GameObject 'Hero' lists a component (instance ID " + std::to_string(probe->GetInstanceID()) +
                      ") as class 4, but it is a MeshFilter; the entry takes its class.",
                  "GameObject 'Hero' lists a component (instance ID " + std::to_string(transform->GetInstanceID()) +
                      ") as class 33, but it is a Transform; the entry takes its class."}));
    // The classes are corrected but the entries do not move, so the probe stays at index 0 and the
    // transform at index 1. Lookups by class now find the right objects.
    EXPECT_EQ(hero->GetComponentClassIDAtIndex(0), ClassIDs::MeshFilter);
    EXPECT_EQ(hero->GetComponentClassIDAtIndex(1), ClassIDs::Transform);
    EXPECT_EQ(hero->FindTransform(), transform);
    EXPECT_EQ(hero->FindComponentOfExactClass(ClassIDs::MeshFilter), probe);
    // Checked once per list read: the owner's own step and a later one leave it as it is.
    hero->OnAfterLoad(1);
    transform->OnAfterLoad(1);
    // Still the two messages from the first check, so neither later step reported anything again.
    EXPECT_EQ(capture.Count("the entry takes its class"), 2);
}
