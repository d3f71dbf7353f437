// Tests of cloning and instantiation: shells, identity links, copied data, remapped references, names, awake.
#include "object/CloneObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "object/DestroyObject.h"
#include "object/tests/ManagerFixture.h"
#include "serialize/BlockMemoryCacheWriter.h"

namespace
{
// Names and poses travel through the stored forms of game objects and transforms.
bool CloneTestHasStoredForm(Object& object)
{
    BlockMemoryCacheWriter cacher(kMemTempAlloc);
    ByteStreamWriter writer(kTransferCloning, -2);
    // The stream is bound to the cacher before anything is written and completed before the length
    // is read, so the length covers all that SerializeWrite produced. An object that writes
    // nothing leaves it at zero, which is the answer "no stored form".
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    return cacher.GetFileLength() != 0;
}
} // namespace

// Fixture for cloning whole game objects and single assets. The member pointers stay null until a
// test calls BuildHierarchy itself; tests that make their own objects leave them alone, so the
// loaded objects they count are just those they made.
class CloneTest : public ManagerTest
{
protected:
    // root
    //   child A (probe "a" pointing at the grandchild, the outside object and the texture)
    //     grandchild (probe "g" pointing back at the root)
    //   child B
    void BuildHierarchy()
    {
        // Each game object gets its transform when it is made and its probe afterwards, so a probe
        // sits at component index 1. The tests read the copies' probes by that index, so adding
        // another component before the probe would break their casts.
        root = MakeGameObject("Root");
        childA = MakeGameObject("A", root->FindTransform());
        childB = MakeGameObject("B", root->FindTransform());
        grandchild = MakeGameObject("G", childA->FindTransform());
        outside = MakeGameObject("Outside");
        texture = Make(ClassIDs::Texture2D);
        probeA = AddProbe(childA, "a");
        probeA->m_Value = 7;
        probeA->m_Target = grandchild;
        // One entry for each way a reference can lie: a game object outside the hierarchy, an
        // asset, and the root. The first two are left alone by every clone in these tests, while
        // the root is remapped only when the root itself is copied. The order matters, as one test
        // reads the root back as m_Targets[2].
        probeA->m_Targets = {PPtr<Object>(outside), PPtr<Object>(texture), PPtr<Object>(root)};
        probeG = AddProbe(grandchild, "g");
        probeG->m_Target = root;
        probeRoot = AddProbe(root, "root");
    }

    GameObject* root = nullptr;
    GameObject* childA = nullptr;
    GameObject* childB = nullptr;
    GameObject* grandchild = nullptr;
    GameObject* outside = nullptr;
    Object* texture = nullptr;
    CloneProbe* probeA = nullptr;
    CloneProbe* probeG = nullptr;
    CloneProbe* probeRoot = nullptr;
};

TEST(TempRemapTable, KeepsPairsSortedWithTheFirstCloneOfEachSource)
{
    using Pairs = std::vector<std::pair<InstanceID, InstanceID>>;
    // Appends the pairs in the given order, sorts, and reads the table back by iteration. What
    // comes out must be ascending by source with one pair per source, and for a repeated source
    // the pair appended first wins.
    const auto sortAndRead = [](const Pairs& appended) {
        TempRemapTable table;
        for (auto [source, clone] : appended)
            table.Append(source, clone);
        table.SortBySource();
        Pairs pairs;
        for (const TempRemapPair& pair : table)
            pairs.push_back({pair.source, pair.clone});
        return pairs;
    };
    struct Case
    {
        const char* name;
        Pairs appended;
        Pairs expected;
    };
    // In "descending with a repeat", 8 is appended with clone 1 and then 2, and 4 with clone 3;
    // the result is 4 to 3, then 8 to 1, and clone 2 is dropped. The extremes row catches a
    // comparison made by subtracting IDs: INT32_MAX - 1 minus INT32_MIN does not fit in 32 bits
    // and would sort the wrong way round.
    const Case cases[] = {
        {"empty", {}, {}},
        {"ascending", {{-6, 1}, {-4, 2}, {8, 3}}, {{-6, 1}, {-4, 2}, {8, 3}}},
        {"descending, as a hierarchy made in walk order", {{-12, 1}, {-14, 2}, {-16, 3}},
         {{-16, 3}, {-14, 2}, {-12, 1}}},
        {"descending with a repeat", {{8, 1}, {8, 2}, {4, 3}}, {{4, 3}, {8, 1}}},
        {"ascending with a repeat", {{4, 1}, {8, 2}, {8, 3}}, {{4, 1}, {8, 2}}},
        {"the extremes of the ID range", {{0, 1}, {INT32_MAX - 1, 2}, {INT32_MIN, 3}, {-2, 4}},
         {{INT32_MIN, 3}, {-2, 4}, {0, 1}, {INT32_MAX - 1, 2}}},
        {"mixed with repeats", {{-20, -120}, {4, 104}, {-40, -140}, {4, 999}, {0, 100}, {-2, -102}, {-40, 5}},
         {{-40, -140}, {-20, -120}, {-2, -102}, {0, 100}, {4, 104}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sortAndRead(c.appended), c.expected);
    }

    // Large shuffled tables with repeats, against the plain stable sort that keeps the first of each source: IDs
    // close together (a hierarchy's) and IDs spread far apart take different ways to their order.
    for (const InstanceID spacing : {2, 40})
    {
        SCOPED_TRACE(spacing);
        Pairs shuffled;
        // The seed depends only on the spacing (12347 for 2, 12385 for 40), so a failing table
        // comes out the same on the next run.
        uint32_t state = 12345u + static_cast<uint32_t>(spacing);
        for (int i = 0; i < 20000; ++i)
        {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the generator has no
            // overflow to guard against.
            state = state * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so the cast cannot turn negative and the remainder lies in
            // 0 to 29999. Spacing 2 gives even sources from -30000 to 29998, spacing 40 multiples
            // of 40 from -600000 to 599960. With 20000 draws from 30000 values many sources
            // repeat, and the clone, being the draw number, shows which repeat survived.
            shuffled.push_back({static_cast<InstanceID>(state >> 8) % 30000 * spacing - 15000 * spacing, i});
        }
        Pairs expected = shuffled;
        // The sort has to be stable: equal sources keep their append order, so std::unique, which
        // keeps the first of each run, leaves the pair with the lowest draw number.
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
        expected.erase(
            std::unique(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first == b.first; }),
            expected.end());
        EXPECT_EQ(sortAndRead(shuffled), expected);
    }

    // Index 6 is the "mixed with repeats" row, so a row added above it must move this index. It
    // appends 4 with clone 104 and later with 999; the lookup must find 104. Source 5 was not
    // appended, and FindClone answers 0 for it.
    TempRemapTable table;
    for (auto [source, clone] : cases[6].appended)
        table.Append(source, clone);
    table.SortBySource();
    EXPECT_EQ(table.FindClone(4), 104);
    EXPECT_EQ(table.FindClone(5), 0);

    // The functor differs from FindClone on a miss: it hands the ID back instead of 0. That keeps
    // references to objects outside the copy intact. -30 falls between the stored -40 and -20, so
    // it also shows that a near neighbour is not taken for a match.
    RemapFunctorTempRemapTable remap(table);
    EXPECT_EQ(remap.GenerateInstanceID(-20, 0), -120);
    EXPECT_EQ(remap.GenerateInstanceID(-30, 0), -30);   // not copied: unchanged
}

TEST_F(CloneTest, CloningAGameObjectCopiesTheHierarchyWithReferencesRemappedInsideTheCopy)
{
    BuildHierarchy();
    // Events logged while the hierarchy was built are thrown away, so the list compared at the end
    // holds only what CloneObject caused.
    gManagerEvents.clear();
    Object* cloneObject = CloneObject(*root);
    auto* clone = CastObjectToGameObject(cloneObject);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, root);
    // The clone is made after the source and must have the smaller ID: objects created at run time
    // get descending IDs.
    EXPECT_LT(clone->GetInstanceID(), root->GetInstanceID());

    // Same tree, same component classes in the same order.
    Transform* cloneTransform = clone->FindTransform();
    ASSERT_NE(cloneTransform, nullptr);
    EXPECT_EQ(cloneTransform->GetParent(), nullptr);
    ASSERT_EQ(cloneTransform->GetChildCount(), 2);
    Transform* cloneA = cloneTransform->GetChildAt(0);
    Transform* cloneB = cloneTransform->GetChildAt(1);
    ASSERT_EQ(cloneA->GetChildCount(), 1);
    Transform* cloneG = cloneA->GetChildAt(0);
    EXPECT_EQ(cloneA->GetParent(), cloneTransform);
    EXPECT_EQ(cloneB->GetParent(), cloneTransform);
    EXPECT_EQ(cloneG->GetParent(), cloneA);
    EXPECT_EQ(cloneB->GetChildCount(), 0);
    // Pairs each source with its counterpart found by position in the tree. Besides equal classes
    // at equal indices, each copied component must point back at the copied game object and not at
    // the source, which a plain copy of the stored data would leave in place.
    for (auto [source, copy] : std::vector<std::pair<GameObject*, GameObject*>>{
             {root, clone}, {childA, cloneA->GetGameObjectPtr()}, {childB, cloneB->GetGameObjectPtr()},
             {grandchild, cloneG->GetGameObjectPtr()}})
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        ASSERT_EQ(copy->GetComponentCount(), source->GetComponentCount());
        for (int32_t i = 0; i < source->GetComponentCount(); ++i)
        {
            EXPECT_EQ(copy->GetComponentClassIDAtIndex(i), source->GetComponentClassIDAtIndex(i));
            EXPECT_EQ(copy->GetComponentAtIndex(i)->GetGameObjectPtr(), copy);
            EXPECT_NE(copy->GetComponentAtIndex(i), source->GetComponentAtIndex(i));
        }
    }
    // The source tree is untouched.
    EXPECT_EQ(root->FindTransform()->GetChildCount(), 2);
    EXPECT_EQ(childA->FindTransform()->GetParent(), root->FindTransform());

    auto* cloneProbeA = static_cast<CloneProbe*>(cloneA->GetGameObjectPtr()->GetComponentAtIndex(1));
    auto* cloneProbeG = static_cast<CloneProbe*>(cloneG->GetGameObjectPtr()->GetComponentAtIndex(1));
    EXPECT_EQ(cloneProbeA->m_Tag, "a");
    EXPECT_EQ(cloneProbeA->m_Value, 7);
    // The probe on A pointed at the grandchild, which was copied, so the reference now names the
    // copied grandchild. In the list below only the third entry changes, from root to clone; the
    // outside object and the texture were not copied and keep their IDs.
    EXPECT_EQ(cloneProbeA->m_Target.GetInstanceID(), cloneG->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(cloneProbeA->m_Targets,
              (std::vector<PPtr<Object>>{PPtr<Object>(outside), PPtr<Object>(texture), PPtr<Object>(clone)}));
    EXPECT_EQ(cloneProbeG->m_Target.GetInstanceID(), clone->GetInstanceID());
    // The sources keep their references.
    EXPECT_EQ(probeA->m_Target.GetInstanceID(), grandchild->GetInstanceID());

    // Every clone is awake, with hide flags 0; script components last, the rest in class-group order.
    std::vector<std::string> probeEvents;
    for (const std::string& event : gManagerEvents)
        probeEvents.push_back(event);
    // Sorting takes the wake order out of the comparison. What is checked is that each copied
    // probe woke exactly once, in mode 4 with hide flags 0, and that no source probe woke again.
    std::sort(probeEvents.begin(), probeEvents.end());
    EXPECT_EQ(probeEvents, (std::vector<std::string>{"a awake 4 hide 0", "g awake 4 hide 0", "root awake 4 hide 0"}));
}

TEST_F(CloneTest, GameObjectClonesCarryTheSourceNameWithTheSuffixAndTheStoredPose)
{
    BuildHierarchy();
    // The name and the position reach the copy through the stored form alone. Without one there is
    // nothing to compare, so the test is skipped instead of failing.
    if (!CloneTestHasStoredForm(*root))
        GTEST_SKIP() << "game objects have no stored form in this build";
    childA->FindTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    auto* clone = CastObjectToGameObject(CloneObject(*root));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Root(Clone)");
    Transform* cloneA = clone->FindTransform()->GetChildAt(0);
    // Only the root of the copy gets the suffix; the child keeps the plain name "A".
    EXPECT_STREQ(cloneA->GetGameObjectPtr()->GetName(), "A");
    EXPECT_FLOAT_EQ(cloneA->GetLocalPosition().y, 2.0f);
}

// Hidden sources give visible copies: every copied game object and component wakes with no hide flags, and the
// sources keep theirs.
TEST_F(CloneTest, CopiesWakeWithoutTheSourcesHideFlags)
{
    BuildHierarchy();
    // Three game objects, each with its transform and its probe. B is left out, and the checks
    // below skip its copy as well.
    const std::vector<Object*> sources = {root, root->FindTransform(), probeRoot, childA, childA->FindTransform(),
                                          probeA, grandchild, grandchild->FindTransform(), probeG};
    // The qualified call runs Object's own SetHideFlags even where a subclass overrides it, so
    // each listed object gets the value itself and nothing depends on an override passing it on.
    for (Object* source : sources)
        source->Object::SetHideFlags(5);
    auto* clone = CastObjectToGameObject(CloneObject(*root));
    ASSERT_NE(clone, nullptr);
    Transform* cloneA = clone->FindTransform()->GetChildAt(0);
    ASSERT_NE(cloneA, nullptr);
    ASSERT_EQ(cloneA->GetChildCount(), 1);
    GameObject* cloneG = cloneA->GetChildAt(0)->GetGameObjectPtr();
    for (GameObject* copy : {clone, cloneA->GetGameObjectPtr(), cloneG})
    {
        EXPECT_EQ(copy->GetHideFlags(), 0) << copy->GetName();
        for (int32_t i = 0; i < copy->GetComponentCount(); ++i)
            EXPECT_EQ(copy->GetComponentAtIndex(i)->GetHideFlags(), 0) << copy->GetName() << " " << i;
    }
    // Read back through the virtual getter after cloning: clearing the flags on the copies must
    // not have written to the sources.
    for (Object* source : sources)
        EXPECT_EQ(source->GetHideFlags(), 5);
}

TEST_F(CloneTest, CloningAComponentCopiesOnlyItsGameObjectAndDescendants)
{
    BuildHierarchy();
    std::vector<InstanceID> before;
    FindInstanceIDsOfClass(ClassIDs::GameObject, &before, false);

    // A component stands for its whole game object: A is copied with all its components and its
    // descendants, and the answer is the copy of the very component passed in, here the transform.
    // The source's parent is not copied, so the new transform has none although A hangs under the
    // root.
    Object* clone = CloneObject(*childA->FindTransform());
    auto* cloneTransform = static_cast<Transform*>(CastObjectToComponent(clone));
    ASSERT_NE(cloneTransform, nullptr);
    EXPECT_EQ(cloneTransform->GetClassID(), ClassIDs::Transform);
    EXPECT_EQ(cloneTransform->GetParent(), nullptr);
    ASSERT_EQ(cloneTransform->GetChildCount(), 1);

    std::vector<InstanceID> after;
    FindInstanceIDsOfClass(ClassIDs::GameObject, &after, false);
    // Two more game objects: the copies of A and of G. The root and B are not among them.
    EXPECT_EQ(after.size(), before.size() + 2);

    // References into the copied part are remapped; the root was not copied, so it stays.
    auto* cloneProbeA = static_cast<CloneProbe*>(cloneTransform->GetGameObjectPtr()->GetComponentAtIndex(1));
    auto* cloneProbeG =
        static_cast<CloneProbe*>(cloneTransform->GetChildAt(0)->GetGameObjectPtr()->GetComponentAtIndex(1));
    EXPECT_EQ(cloneProbeA->m_Target.GetInstanceID(), cloneTransform->GetChildAt(0)->GetGameObjectInstanceID());
    // The same entry that becomes the clone when the whole hierarchy is copied stays on the source
    // root here, because the table of copied objects has no pair for the root.
    EXPECT_EQ(cloneProbeA->m_Targets[2].GetInstanceID(), root->GetInstanceID());
    EXPECT_EQ(cloneProbeG->m_Target.GetInstanceID(), root->GetInstanceID());
}

TEST_F(CloneTest, CloningAnAssetCopiesItAloneAndEachCloneAddsTheSuffix)
{
    auto* material = static_cast<CloneAsset*>(Make(ClassIDs::Material));
    material->m_Name = "Stone";
    material->m_Shininess = 0.25f;
    // This is the only Texture2D the test makes. Calling BuildHierarchy here would load a second
    // one and break the count of one below, which shows that the referenced texture was shared and
    // not copied.
    Object* texture = Make(ClassIDs::Texture2D);
    material->m_Texture = texture;

    auto* clone = static_cast<CloneAsset*>(CloneObject(*material));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassID(), ClassIDs::Material);
    EXPECT_EQ(clone->m_Name, "Stone(Clone)");
    EXPECT_EQ(clone->m_Shininess, 0.25f);
    EXPECT_EQ(clone->m_Texture.GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(FindObjectsOfClass(ClassIDs::Texture2D, nullptr, false), 1);

    // The suffix is added to whatever name the source has, without looking for an earlier suffix,
    // so the name grows with every generation.
    auto* cloneOfClone = static_cast<CloneAsset*>(CloneObject(*clone));
    EXPECT_EQ(cloneOfClone->m_Name, "Stone(Clone)(Clone)");
    EXPECT_EQ(material->m_Name, "Stone");
}

TEST_F(CloneTest, ALargeCopyIsCarvedFromAnArenaAndItsObjectsGoOneByOne)
{
    // Past a few hundred game objects the copies share big blocks; each is still destroyed on its own, in any
    // order, the source's objects and a small copy's objects are allocated alone.
    constexpr int32_t kChildren = 700;
    GameObject* source = MakeGameObject("Crowd");
    std::vector<GameObject*> children;
    for (int32_t i = 0; i < kChildren; ++i)
    {
        children.push_back(MakeGameObject(("c" + std::to_string(i)).c_str(), source->FindTransform()));
        // Most of these values, such as 0.1f * i and 1.0f / (i + 1), have no exact short form in
        // binary. A copy that went through text or recomputed the pose would lose bits, and the
        // memcmp below would see it.
        children.back()->FindTransform()->SetLocalPosition(Vector3f(0.1f * i, 1.0f / (i + 1), -3.0f));
    }
    // The references cross the crowd in both directions, from child 650 back to 3 and on to 699
    // and the root, so remapping must work across all the copies whichever block they lie in.
    CloneProbe* farProbe = AddProbe(children[650], "far");
    farProbe->m_Target = children[3];
    farProbe->m_Targets = {PPtr<Object>(source), PPtr<Object>(children[699])};

    auto* clone = CastObjectToGameObject(CloneObject(*source));
    ASSERT_NE(clone, nullptr);
    Transform* cloneRoot = clone->FindTransform();
    ASSERT_EQ(cloneRoot->GetChildCount(), kChildren);
    std::vector<GameObject*> cloneChildren;
    int32_t arenaObjects = 0;
    for (int32_t i = 0; i < kChildren; ++i)
    {
        Transform* copy = cloneRoot->GetChildAt(i);
        GameObject* copyGameObject = copy->GetGameObjectPtr();
        cloneChildren.push_back(copyGameObject);
        EXPECT_STREQ(copyGameObject->GetName(), children[i]->GetName());
        const Vector3f& expected = children[i]->FindTransform()->GetLocalPosition();
        EXPECT_EQ(memcmp(&copy->GetLocalPosition(), &expected, sizeof(Vector3f)), 0) << i;
        // Each flag adds 0 or 1, so the sum can reach 1400 for 700 children. Only more than zero
        // is asked for, which leaves the share placed in blocks open.
        arenaObjects += copyGameObject->IsArenaAllocated() + copy->IsArenaAllocated();
        EXPECT_FALSE(children[i]->IsArenaAllocated());
    }
    // The root of the copy is allocated alone even when its children come from blocks.
    EXPECT_FALSE(clone->IsArenaAllocated());
    EXPECT_GT(arenaObjects, 0);
    auto* cloneProbe = static_cast<CloneProbe*>(cloneChildren[650]->GetComponentAtIndex(1));
    EXPECT_TRUE(cloneProbe->IsArenaAllocated());
    EXPECT_EQ(cloneProbe->m_Target.GetInstanceID(), cloneChildren[3]->GetInstanceID());
    EXPECT_EQ(cloneProbe->m_Targets, (std::vector<PPtr<Object>>{PPtr<Object>(clone), PPtr<Object>(cloneChildren[699])}));

    // Every other copy first, then the source, then the rest of the copy with its root.
    std::vector<InstanceID> goneIDs;
    // Destroys the copies with even indices, 0 to 698, which is 350 of 700. IDs are noted before
    // each destroy because the pointers are dead afterwards. The holes left among living
    // neighbours are the point: freeing one object must not disturb the others in its block.
    for (int32_t i = 0; i < kChildren; i += 2)
    {
        goneIDs.push_back(cloneChildren[i]->GetInstanceID());
        DestroyObjectWithChecks(cloneChildren[i], true);
    }
    // The source goes while half of the copy is still alive, so the copy must not lean on the
    // source's memory. The 350 odd children remain, and the first of them is cloneChildren[1].
    DestroyObjectWithChecks(source, true);
    EXPECT_EQ(cloneRoot->GetChildCount(), kChildren / 2);
    EXPECT_EQ(cloneRoot->GetChildAt(0)->GetGameObjectPtr(), cloneChildren[1]);
    goneIDs.push_back(cloneChildren[1]->GetInstanceID());
    goneIDs.push_back(clone->GetInstanceID());
    DestroyObjectWithChecks(clone, true);
    for (InstanceID instanceID : goneIDs)
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);

    // The counterpart to the crowd: a copy of two game objects stays below the threshold, and
    // neither the root nor the child may come from a block.
    GameObject* few = MakeGameObject("Few");
    MakeGameObject("one", few->FindTransform());
    auto* fewClone = CastObjectToGameObject(CloneObject(*few));
    ASSERT_NE(fewClone, nullptr);
    EXPECT_FALSE(fewClone->IsArenaAllocated());
    EXPECT_FALSE(fewClone->FindTransform()->GetChildAt(0)->IsArenaAllocated());
}

TEST_F(CloneTest, DataLargerThanOneBlockIsCopiedWhole)
{
    GameObject* holder = MakeGameObject("Holder");
    CloneProbe* probe = AddProbe(holder, "big");
    // The values run from -3 to 6990 and no two are equal, so a block lost, repeated or shifted
    // where the data crosses from one block to the next changes the comparison.
    for (int32_t i = 0; i < 1000; ++i)
        probe->m_Payload.push_back(i * 7 - 3);
    probe->m_Tag = std::string(300, 'x');

    auto* clone = static_cast<CloneProbe*>(CloneObject(*probe));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, probe);
    EXPECT_EQ(clone->m_Payload, probe->m_Payload);
    EXPECT_EQ(clone->m_Tag, probe->m_Tag);
    // Cloning the probe also made a new game object to hold it; the clone is not added to the
    // source's holder.
    EXPECT_NE(clone->GetGameObjectPtr(), holder);
}

TEST_F(CloneTest, InstantiatePlacesTheRootCloneAtTheWorldPoseWithoutParent)
{
    BuildHierarchy();
    childA->FindTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    root->FindTransform()->SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));

    const Vector3f position(4.0f, -5.0f, 6.0f);
    // A quarter turn about the y axis: sine and cosine of the half angle, 45 degrees, are both
    // 0.70710678.
    const Quaternionf rotation(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    // The object passed in is a probe, yet the pose goes to the transform of its game object, and
    // the answer is the cloned probe.
    Object* clone = InstantiateObject(*probeA, position, rotation);
    auto* cloneProbe = static_cast<CloneProbe*>(CastObjectToComponent(clone));
    ASSERT_NE(cloneProbe, nullptr);
    EXPECT_EQ(cloneProbe->m_Tag, "a");
    Transform* placed = cloneProbe->GetGameObjectPtr()->FindTransform();
    EXPECT_EQ(placed->GetParent(), nullptr);
    // With no parent the local and the world position must agree. If the copy had kept A's parent,
    // which stands at x = 10, the two would differ by 10.
    for (const Vector3f& value : {placed->GetWorldPosition(), placed->GetLocalPosition()})
    {
        EXPECT_FLOAT_EQ(value.x, 4.0f);
        EXPECT_FLOAT_EQ(value.y, -5.0f);
        EXPECT_FLOAT_EQ(value.z, 6.0f);
    }
    // A small tolerance, since normalizing the rotation may change its last digits.
    EXPECT_NEAR(placed->GetLocalRotation().y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(placed->GetLocalRotation().w, 0.70710678f, 1e-6f);
    // The source stays where it was.
    EXPECT_FLOAT_EQ(childA->FindTransform()->GetWorldPosition().x, 11.0f);
}

TEST_F(CloneTest, InstantiatingAnAssetPlacesNothing)
{
    auto* material = static_cast<CloneAsset*>(Make(ClassIDs::Material));
    material->m_Name = "Glass";
    TempRemapTable table;
    // The unawakened form fills the caller's table and leaves the waking to AwakeClonedObjects,
    // which needs that same table. An asset has no transform to place, so position and rotation
    // have no effect, and the table holds the single pair from source to clone.
    Object* clone = InstantiateObjectUnawakened(*material, Vector3f(1.0f, 1.0f, 1.0f), Quaternionf(), table);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Glass(Clone)");
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.FindClone(material->GetInstanceID()), clone->GetInstanceID());
    AwakeClonedObjects(table);
}

TEST_F(CloneTest, AwakeThatDestroysTheCloneSkipsItsQueuedComponentsAndInstantiateAnswersNull)
{
    // The singleton idiom: the clone's first component to wake finds it is not wanted and destroys its own game
    // object while the other component still waits in the awake queue.
    GameObject* source = MakeGameObject("Singleton");
    AddProbe(source, "first");
    AddProbe(source, "second");
    std::vector<InstanceID> destroyedClone;
    // Runs when a probe wakes. Mode 4 is the one clones wake in, and the check for an empty list
    // lets the hook act only once. The IDs are collected before the destroy because neither the
    // game object nor its components can be read afterwards.
    gCloneProbeOnAwake = [&](CloneProbe* probe, int32_t mode) {
        if (mode != 4 || !destroyedClone.empty())
            return;
        GameObject* clone = probe->GetGameObjectPtr();
        for (int32_t i = 0; i < clone->GetComponentCount(); ++i)
            destroyedClone.push_back(clone->GetComponentInstanceIDAtIndex(i));
        destroyedClone.push_back(clone->GetInstanceID());
        DestroyObjectWithChecks(clone, false);
    };
    gManagerEvents.clear();
    // The clone was already gone when waking ended, so the answer must be null and not a pointer
    // to the destroyed object.
    EXPECT_EQ(InstantiateObject(*source, Vector3f(0, 0, 0), Quaternionf::Identity()), nullptr);
    // The hook is global and captures destroyedClone by reference, so it has to be cleared before
    // this test returns; a later wake would otherwise write to a dead local.
    gCloneProbeOnAwake = nullptr;

    // The transform, the two probes and the game object itself. The assertion also proves that the
    // hook ran, without which the loop below would check nothing.
    ASSERT_EQ(destroyedClone.size(), 4u);
    for (InstanceID instanceID : destroyedClone)
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
    // Whichever component wakes first destroys the clone; the other is never woken.
    EXPECT_EQ(std::count(gManagerEvents.begin(), gManagerEvents.end(), "first awake 4 hide 0") +
                  std::count(gManagerEvents.begin(), gManagerEvents.end(), "second awake 4 hide 0"),
              1);
    EXPECT_EQ(source->GetComponentCount(), 3);
}
