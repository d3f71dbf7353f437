// Tests of the game object utilities: tag searches, the main camera, hierarchy searches and broadcasts.
#include <algorithm>

#include "object/DestroyObject.h"
#include "object/GameObjectUtility.h"
#include "object/ScriptComponentHooks.h"
#include "object/TagManager.h"
#include "object/tests/GameObjectFixture.h"

namespace
{
using UtilityTest = GameObjectTest;
// The exception hook in the test captures nothing, so it reaches the test's local string through
// this pointer.
std::string* gUtilityRaised = nullptr;
} // namespace

TEST_F(UtilityTest, TagsAndTheMainCamera)
{
    GameObject* untagged = MakeGameObject("Untagged");
    // Tag 0 never matches, even though an active object without a tag exists.
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
    (void)untagged;

    GameObject* off = MakeGameObject("Off");
    GameObject* on = MakeGameObject("On");
    GameObject* idle = MakeGameObject("Idle", nullptr, false);
    // All three share the tag, so what separates them is state: "off" has a disabled behaviour,
    // "on" an enabled one, and "idle" is inactive itself.
    for (GameObject* gameObject : {off, on, idle})
        gameObject->SetTag(5);
    ProbeBehaviour* disabled = AddBehaviour(off, "off", 0, false);
    ProbeBehaviour* enabled = AddBehaviour(on, "on", 0, true);
    AddBehaviour(idle, "idle", 0, true);
    (void)disabled;

    std::vector<GameObject*> found;
    FindGameObjectsWithTag(5, found);
    EXPECT_EQ(found.size(), 2u);   // the inactive one is never found
    EXPECT_EQ(FindGameObjectWithTag(5), found[0]);
    // The disabled camera and the one on the inactive object are both passed over, although their
    // owners carry the same tag.
    EXPECT_EQ(FindMainCamera(), enabled);

    // Puts the tag names in a known state before names are looked up.
    ResetTagsAndLayers();
    std::string raised;
    gUtilityRaised = &raised;
    ScriptComponentHooks hooks;
    hooks.raiseException = [](const char* message) { *gUtilityRaised = message; };
    SetScriptComponentHooks(hooks);
    EXPECT_EQ(TagNameToTagOrRaise("Player"), 6);
    // A known name must not raise; an unknown one both raises and returns -1.
    EXPECT_EQ(raised, "");
    EXPECT_EQ(TagNameToTagOrRaise("Boss"), -1);
    EXPECT_EQ(raised, "Tag: Boss is not defined!");
    // Clears the hooks, since the one set above writes to a string that ends with this test.
    SetScriptComponentHooks({});
}

TEST_F(UtilityTest, HierarchySearches)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* middle = MakeGameObject("Middle", root->FindTransform(), false);
    GameObject* leaf = MakeGameObject("Leaf", middle->FindTransform());
    ProbeComponent* rootProbe = AddProbe(root, "r");
    ProbeComponent* leafProbe = AddProbe(leaf, "l");
    // Added after the leaf's probe on purpose for the order checks: results follow the hierarchy,
    // not the order of creation.
    ProbeComponent* middleProbe = AddProbe(middle, "m");

    // The search starts at the object itself, so its own probe wins over those of its ancestors.
    EXPECT_EQ(leaf->FindComponentInAncestors(ClassIDs::MeshFilter), leafProbe);
    EXPECT_EQ(middle->FindComponentInAncestors(ClassIDs::MeshFilter), middleProbe);
    EXPECT_EQ(leaf->FindComponentInAncestors(ClassIDs::Light), nullptr);

    std::vector<Component*> components;
    root->GetComponentsInChildren(false, ClassIDs::MeshFilter, components);
    // The leaf's own flag is on, but its parent is inactive, so its probe is left out together
    // with the middle one's.
    EXPECT_EQ(components, (std::vector<Component*>{rootProbe}));
    components.clear();
    root->GetComponentsInChildren(true, ClassIDs::Component, components);
    // Three objects with a transform and a probe each make 6. Parents come first, so index 3 is
    // the middle object's probe, after the root's pair and the middle transform.
    EXPECT_EQ(components.size(), 6u);
    EXPECT_EQ(components[3], middleProbe);
    components.clear();
    root->CollectComponentsOfExactClass(ClassIDs::MeshFilter, components);
    EXPECT_EQ(components, (std::vector<Component*>{rootProbe, middleProbe, leafProbe}));
}

TEST_F(UtilityTest, BroadcastSkipsObjectsDestroyedOnTheWay)
{
    // Run-time instance IDs count down, so the later game object comes first in the broadcast's order.
    GameObject* later = MakeGameObject("Later");
    GameObject* earlier = MakeGameObject("Earlier");
    GameObject* idle = MakeGameObject("Idle", nullptr, false);
    AddProbe(later, "later");
    ProbeComponent* earlierProbe = AddProbe(earlier, "earlier");
    AddProbe(idle, "idle");
    // The test depends on this order: were "later" reached first, it would get the message before
    // being destroyed.
    ASSERT_LT(earlier->GetInstanceID(), later->GetInstanceID());
    // Collected while the object is alive, because its components cannot be asked for after the
    // broadcast.
    std::vector<Object*> laterObjects = {later, later->GetComponentAtIndex(0), later->GetComponentAtIndex(1)};
    // The first receiver destroys the other game object before its turn.
    gProbeOnMessage = [&](ProbeComponent* probe) {
        if (probe == earlierProbe)
            DestroyObjectWithChecks(later, false);
    };
    gProbeEvents.clear();
    MessageData data;
    BroadcastMessageToActiveGameObjects(kOnLayersChangedMessage, data);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"earlier OnLayersChanged", "later deactivate 3",
                                                      "later begin destroy"}));
    // The pointers are compared but not followed. Without this, the fixture's teardown would
    // delete the destroyed objects a second time.
    for (Object* object : laterObjects)
        created.erase(std::remove(created.begin(), created.end(), object), created.end());
}
