// Tests of TavixEngine.GameObject through its script-side methods and the engine's bindings file: creation,
// component queries over hierarchies, layers, activation, searches by path and by tag, messages and additions.
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GameObject.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/DestroyObject.h"
#include "object/TagManager.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TavixEngine::GameObject;

// Two types share the name GameObject here: the plain one is the script class, and ::GameObject is
// the engine's. Tests build scenes with engine objects, cross over with Wrap and call the
// script-side methods on the result.
class GameObjectBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        // Tags and layers are reset for each test, so the tag searches do not depend on what an
        // earlier test defined.
        ResetTagsAndLayers();
    }

    void TearDown() override
    {
        // The hook is static and would otherwise stay set for later tests, so it is cleared before
        // the scene is torn down.
        wrapper_test::Listener::s_OnHit = nullptr;
        ScriptSceneTest::TearDown();
    }

    // Looks up the existing script object or makes one, so repeated calls for one engine object
    // give the same pointer and tests can compare results by identity.
    static GameObject* Wrap(::GameObject* gameObject)
    {
        return static_cast<GameObject*>(GetOrCreateScriptingObject(gameObject));
    }
};

// Turns the outcome of a call into one string, "Full.ClassName|message", or "nothing" when it
// returns normally, so a single comparison checks both class and text. Other kinds of C++
// exception are not caught here.
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return raised.Get()->GetClass()->FullName() + "|" + ScriptingStringToUTF8(raised.Get()->m_message);
    }
    return "nothing";
}

// Copies the elements in array order, so comparing the vectors also checks the order of a query's
// results.
std::vector<ravlex::Object*> Elements(ravlex::Array* array)
{
    std::vector<ravlex::Object*> elements;
    for (int32_t index = 0; index < ScriptingArrayLengthOrZero(array); ++index)
        elements.push_back(ScriptingArrayGetObjectElement(array, index));
    return elements;
}

ravlex::Object* TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetTypeObject(klass);
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

TEST_F(GameObjectBindingsTest, CreationNamesAndBindsANewGameObjectWithATransform)
{
    GameObject* unnamed = GameObject::New(nullptr);
    GameObject* player = GameObject::New(Text("Player"));
    ASSERT_TRUE(TavixEngine::Object::ExistsOperator(unnamed));
    EXPECT_EQ(ScriptingStringToUTF8(unnamed->get_name()), "New Game Object");
    EXPECT_EQ(ScriptingStringToUTF8(player->get_name()), "Player");
    // Crosses from script to engine by instance ID; the check after the assertion goes back the
    // other way and must arrive at the same script object, not a second wrapper.
    auto* engineObject = static_cast<::GameObject*>(FindLoadedObject(player->GetInstanceIdValue()));
    ASSERT_NE(engineObject, nullptr);
    EXPECT_EQ(GetOrCreateScriptingObject(engineObject), player); // bound to the constructed script object
    EXPECT_EQ(player->get_transform(), GetOrCreateScriptingObject(engineObject->FindTransform()));
    EXPECT_TRUE(player->get_activeInHierarchy());
    EXPECT_EQ(player->GetSelf(), player);

    auto* types = ravlex::NewArray<ravlex::Object*>(1);
    (*types)[0] = TypeOf(ravlex::ClassOf<wrapper_test::Runner>());
    // Allocation and construction are separate steps here, so this constructor's body has to be
    // called explicitly on the new object.
    auto* withRunner = ravlex::New<GameObject>();
    withRunner->ConstructWithComponents(Text("Runner"), types);
    EXPECT_NE(withRunner->GetComponent(TypeOf(ravlex::ClassOf<wrapper_test::Runner>())), nullptr);
    // A null type array raises with the full standard text, unlike the calls on a destroyed object
    // below, whose message is empty.
    EXPECT_EQ(RaisedBy([] { ravlex::New<GameObject>()->ConstructWithComponents(Text("x"), nullptr); }),
              "System.NullReferenceException|Object reference not set to an instance of an object");

    // Every instance call on a destroyed game object raises with an empty message.
    DestroyObjectWithChecks(engineObject, false);
    EXPECT_EQ(RaisedBy([&] { player->get_layer(); }), "System.NullReferenceException|");
    EXPECT_EQ(RaisedBy([&] { player->SetActive(true); }), "System.NullReferenceException|");
    EXPECT_EQ(RaisedBy([&] { player->get_transform(); }), "System.NullReferenceException|");
    EXPECT_EQ(RaisedBy([&] { player->SendMessageByName(Text("Hit")); }), "System.NullReferenceException|");
}

TEST_F(GameObjectBindingsTest, LayersOutsideZeroToThirtyOneAreRefusedAndKept)
{
    GameObject* hero = Wrap(MakeGameObject("Hero"));
    // A layer other than 0 lets the loop tell a refused value that keeps the old layer from one
    // that resets it.
    hero->set_layer(5);
    EXPECT_EQ(hero->get_layer(), 5);
    for (int32_t refused : {32, -1, 1000})
    {
        // A new capture for each value makes the expected count of one message apply to that value
        // alone.
        LogCapture capture;
        hero->set_layer(refused);
        EXPECT_EQ(hero->get_layer(), 5) << refused;
        EXPECT_EQ(capture.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"),
                  1)
            << refused << capture.All();
    }
    // The upper end of the range is accepted, and the earlier refusals do not block a later valid
    // change.
    hero->set_layer(31);
    EXPECT_EQ(hero->get_layer(), 31);
}

TEST_F(GameObjectBindingsTest, ActivationUnderAnInactiveParentSetsOnlyTheOwnFlag)
{
    ::GameObject* parent = MakeGameObject("Parent", nullptr, false);
    ::GameObject* child = MakeGameObject("Child", parent->FindTransform(), false);
    GameObject* childRef = Wrap(child);
    // The child's own flag becomes true, but its parent is still inactive, so it is not active in
    // the hierarchy.
    childRef->SetActive(true);
    EXPECT_TRUE(childRef->get_activeSelf());
    EXPECT_FALSE(childRef->get_activeInHierarchy());

    GameObject* parentRef = Wrap(parent);
    // Activating the parent is enough to make the child active in the hierarchy, since the child's
    // own flag is already set.
    parentRef->set_active(true);
    EXPECT_TRUE(childRef->get_activeInHierarchy());
    // The recursive form writes the own flag of each object below as well. With SetActive on the
    // parent alone, the child's activeSelf would have stayed true.
    parentRef->SetActiveRecursively(false);
    EXPECT_FALSE(childRef->get_activeSelf());
    EXPECT_FALSE(parentRef->get_activeSelf());
    parentRef->SetActiveRecursively(true);
    EXPECT_TRUE(childRef->get_activeSelf());
    EXPECT_TRUE(childRef->get_activeInHierarchy());
}

TEST_F(GameObjectBindingsTest, FindByPathAndByTagReturnOnlyActiveGameObjects)
{
    ::GameObject* a = MakeGameObject("a");
    ::GameObject* deep = MakeGameObject("deep", MakeGameObject("mid", a->FindTransform())->FindTransform());
    ::GameObject* hidden = MakeGameObject("hidden", nullptr, false);

    struct Case
    {
        const char* name;
        ::GameObject* expected;
    };
    // A bare name matches at any depth, so "deep" is found below a and mid. A leading slash ties
    // the path to a root object, so "/a" is found and "/deep" is not. Inactive objects, the empty
    // name and unknown names give null.
    const Case cases[] = {
        {"a", a},            {"/a", a},      {"deep", deep}, {"a/mid/deep", deep}, {"/deep", nullptr},
        {"hidden", nullptr}, {"", nullptr},  {"nope", nullptr},
    };
    // An expected null goes through the same conversion, so the missing cases rely on a null
    // engine object giving a null script object.
    for (const Case& c : cases)
        EXPECT_EQ(GameObject::Find(Text(c.name)), GetOrCreateScriptingObject(c.expected)) << c.name;
    EXPECT_EQ(GameObject::Find(nullptr), nullptr);

    const int32_t player = StringToTag("Player");
    ::GameObject* first = MakeGameObject("First");
    ::GameObject* second = MakeGameObject("Second");
    first->SetTag(static_cast<uint16_t>(player));
    second->SetTag(static_cast<uint16_t>(player));
    // The inactive object gets the tag too, so its absence from the results can only come from its
    // being inactive.
    hidden->SetTag(static_cast<uint16_t>(player));
    // Both active tagged objects, in the active list's order, whose head the single search answers; never the
    // inactive one.
    ravlex::Array* tagged = GameObject::FindGameObjectsWithTag(Text("Player"));
    std::vector<ravlex::Object*> found = Elements(tagged);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE((found == std::vector<ravlex::Object*>{Wrap(first), Wrap(second)}) ||
                (found == std::vector<ravlex::Object*>{Wrap(second), Wrap(first)}));
    EXPECT_EQ(GameObject::FindGameObjectWithTag(Text("Player")), found[0]);
    EXPECT_EQ(GameObject::FindWithTag(Text("Player")), found[0]);
    // The result must be a real array of GameObject, not an array of a more general element class.
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(tagged)),
              ScriptingArrayClass(ravlex::ClassOf<GameObject>(), 1));
    // A defined tag that no object carries gives an empty array or null; a tag that was never
    // defined raises, as the last checks show.
    EXPECT_EQ(Elements(GameObject::FindGameObjectsWithTag(Text("Respawn"))), std::vector<ravlex::Object*>{});
    EXPECT_EQ(GameObject::FindGameObjectWithTag(Text("Respawn")), nullptr);

    EXPECT_EQ(RaisedBy([] { GameObject::FindGameObjectsWithTag(Text("Nope")); }),
              "TavixEngine.TavixException|Tag: Nope is not defined!");
    EXPECT_EQ(RaisedBy([] { GameObject::FindGameObjectWithTag(Text("Nope")); }),
              "TavixEngine.TavixException|Tag: Nope is not defined!");
}

TEST_F(GameObjectBindingsTest, ComponentQueriesOverAHierarchy)
{
    // root (active) > a (inactive) > a1 ; root > b ; each with one Runner.
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* a = MakeGameObject("A", root->FindTransform(), false);
    ::GameObject* a1 = MakeGameObject("A1", a->FindTransform());
    ::GameObject* b = MakeGameObject("B", root->FindTransform());
    ScriptingClassPtr runnerClass = ravlex::ClassOf<wrapper_test::Runner>();
    // The wrapper of each added component is kept so that the table can name the exact components
    // expected, in order.
    ravlex::Object* onRoot = AddScript(root, runnerClass)->GetScriptWrapper();
    ravlex::Object* onA = AddScript(a, runnerClass)->GetScriptWrapper();
    ravlex::Object* onA1 = AddScript(a1, runnerClass)->GetScriptWrapper();
    ravlex::Object* onB = AddScript(b, runnerClass)->GetScriptWrapper();
    ravlex::Object* runner = TypeOf(runnerClass);

    struct Case
    {
        const char* what;
        ::GameObject* from;
        // Without recursive only the object itself is asked. With it the walk goes down through
        // the children, or up through the parents when upward is set.
        bool recursive, includeInactive, upward;
        std::vector<ravlex::Object*> expected;
    };
    // The downward walk takes an object before its children and finishes one branch before the
    // next: Root, A, A1, B. An inactive object hides its whole branch, so the active-only walk
    // drops A1 along with A. Upward from A1 the active-only result is Root alone, because A1 and A
    // are both inactive in the hierarchy.
    const Case cases[] = {
        {"own only", root, false, false, false, {onRoot}},
        {"own of an inactive object, inactive excluded", a, false, false, false, {}},
        {"own of an inactive object, inactive included", a, false, true, false, {onA}},
        {"down, active only", root, true, false, false, {onRoot, onB}},
        {"down, with inactive", root, true, true, false, {onRoot, onA, onA1, onB}},
        {"up from a leaf under an inactive parent, active only", a1, true, false, true, {onRoot}},
        {"up from a leaf, with inactive", a1, true, true, true, {onA1, onA, onRoot}},
        {"up from b", b, true, false, true, {onB, onRoot}},
    };
    for (const Case& c : cases)
    {
        // The second argument decides the element class of the array: true gives an array of the
        // requested class, here Runner, and false an array of Component, for the same search.
        ravlex::Array* typed =
            Wrap(c.from)->GetComponentsInternal(runner, true, c.recursive, c.includeInactive, c.upward);
        EXPECT_EQ(Elements(typed), c.expected) << c.what;
        EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(typed)),
                  ScriptingArrayClass(runnerClass, 1))
            << c.what;
        ravlex::Array* untyped =
            Wrap(c.from)->GetComponentsInternal(runner, false, c.recursive, c.includeInactive, c.upward);
        EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(untyped)),
                  ScriptingArrayClass(ravlex::ClassOf<TavixEngine::Component>(), 1))
            << c.what;
    }
    // The script-side shortcuts: own components with inactive ones, the first active match below.
    EXPECT_EQ(Elements(Wrap(a)->GetComponentsOfType(runner)), (std::vector<ravlex::Object*>{onA}));
    EXPECT_EQ(Wrap(a)->GetComponent(runner), onA);
    // GetComponent answers for an inactive object, while the search in children skips A itself
    // and, with it, A1 below.
    EXPECT_EQ(Wrap(a)->GetComponentInChildrenOfType(runner), nullptr);
    EXPECT_EQ(Wrap(root)->GetComponentInChildrenOfType(runner), onRoot);
    // Index 1 is the Runner, as the transform holds index 0. With it gone the search has to pass
    // Root and the inactive A and reach B.
    DestroyObjectWithChecks(root->GetComponentAtIndex(1), false);
    EXPECT_EQ(Wrap(root)->GetComponentInChildrenOfType(runner), onB);

    EXPECT_EQ(RaisedBy([&] { Wrap(root)->GetComponent(nullptr); }), "System.ArgumentException|Type cannot be null.");
    EXPECT_EQ(RaisedBy([&] { Wrap(root)->GetComponentsForListInternal(runner, runner, true, true, false, nullptr); }),
              "System.ArgumentException|The results list cannot be null");
}

TEST_F(GameObjectBindingsTest, ListResultsReuseALongEnoughItemArray)
{
    ::GameObject* hero = MakeGameObject("Hero");
    ScriptingClassPtr runnerClass = ravlex::ClassOf<wrapper_test::Runner>();
    std::vector<ravlex::Object*> expected;
    for (int i = 0; i < 2; ++i)
        expected.push_back(AddScript(hero, runnerClass)->GetScriptWrapper());
    ravlex::Object* runner = TypeOf(runnerClass);

    // Five slots are more than the two results need, so the fill must keep this item array; the
    // pointer is saved to prove it.
    auto* list = ravlex::New<ravlex::List<ravlex::Object*>>(5);
    auto* items = list->_items;
    // Any object would do as filler, and the list itself is at hand. Four entries are more than
    // the two results, so slots 2 and 3 hold old references that the fill must clear.
    for (int i = 0; i < 4; ++i)
        list->Add(list); // stale entries past the new count must be cleared
    // Read after the Add calls, so the expected difference of 1 belongs to the fill alone: one
    // change, however many components are written.
    const int32_t version = list->_version;
    Wrap(hero)->GetComponentsForListInternal(runner, runner, false, false, false, list);
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 2);
    EXPECT_EQ(list->_version, version + 1);
    // Reads the raw storage past _size, up to the capacity of 5: slots 0 and 1 hold the two
    // runners, and 2 to 4 must be null.
    for (int32_t index = 0; index < 5; ++index)
        EXPECT_EQ(items->Elements()[index], index < 2 ? expected[static_cast<size_t>(index)] : nullptr) << index;

    // One slot cannot hold two results, so here the item array must be replaced by one of exactly
    // the needed length, 2.
    auto* shorter = ravlex::New<ravlex::List<ravlex::Object*>>(1);
    Wrap(hero)->GetComponentsForListInternal(runner, runner, false, false, false, shorter);
    EXPECT_EQ(shorter->_size, 2);
    EXPECT_EQ(shorter->_items->Length(), 2);
}

TEST_F(GameObjectBindingsTest, EngineComponentShortcutsAndExactClassRules)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // The renderer and collider shortcuts below ask for a general kind, while the object holds
    // only these specific ones.
    Component* meshRenderer = AddComponent(hero, ClassIDs::MeshRenderer);
    Component* boxCollider = AddComponent(hero, ClassIDs::BoxCollider);
    Component* camera = AddComponent(hero, ClassIDs::Camera);
    GameObject* heroRef = Wrap(hero);
    EXPECT_EQ(heroRef->get_renderer(), GetOrCreateScriptingObject(meshRenderer)); // derived kinds count
    EXPECT_EQ(heroRef->get_collider(), GetOrCreateScriptingObject(boxCollider));
    // A kind the object lacks gives null and does not raise.
    EXPECT_EQ(heroRef->get_light(), nullptr);
    EXPECT_EQ(heroRef->get_animation(), nullptr);
    EXPECT_EQ(heroRef->get_rigidbody(), nullptr);
    EXPECT_EQ(heroRef->get_audio(), nullptr);
    EXPECT_EQ(heroRef->get_guiText(), nullptr);
    EXPECT_EQ(heroRef->get_guiTexture(), nullptr);
    heroRef->set_isStatic(true);
    ravlex::Object* cameraType = TypeOf(ravlex::ClassOf<TavixEngine::Camera>());
    // The query returns the camera alone and leaves out the object's other components.
    EXPECT_EQ(Elements(heroRef->GetComponentsOfType(cameraType)),
              (std::vector<ravlex::Object*>{GetOrCreateScriptingObject(camera)}));
}

TEST_F(GameObjectBindingsTest, AddComponentByNameAndByType)
{
    ::GameObject* hero = MakeGameObject("Hero");
    GameObject* heroRef = Wrap(hero);
    // The name may carry its namespace or stand alone: "TavixEngine.Light" here and "Light" below
    // add the same engine class.
    TavixEngine::Component* light = heroRef->AddComponent(Text("TavixEngine.Light"));
    ASSERT_NE(light, nullptr);
    // The transform is at index 0, so the first added component is at index 1.
    EXPECT_EQ(hero->GetComponentAtIndex(1)->GetClassID(), ClassIDs::Light);
    ::GameObject* other = MakeGameObject("Other");
    ASSERT_NE(Wrap(other)->AddComponent(Text("Light")), nullptr);
    EXPECT_EQ(other->GetComponentAtIndex(1)->GetClassID(), ClassIDs::Light);
    // The component returned by the addition and the one the shortcut finds must be the same
    // script object.
    EXPECT_EQ(heroRef->get_light(), light);

    // Capturing starts after the successful additions, so the single line expected comes from the
    // unknown class.
    LogCapture capture;
    EXPECT_EQ(heroRef->AddComponent(Text("Nope")), nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u) << capture.All();
    EXPECT_EQ(capture.Texts()[0].rfind("Can't add component because class 'Nope' doesn't exist!", 0), 0u)
        << capture.Texts()[0];
    // The failed addition left nothing behind: the count is still the transform and the light.
    EXPECT_EQ(hero->GetComponentCount(), 2);

    EXPECT_NE(heroRef->AddComponentOfType(TypeOf(ravlex::ClassOf<wrapper_test::Runner>())), nullptr);
    // On the engine side a script class is held by a MonoBehaviour, so that is the class ID found,
    // not one for Runner.
    EXPECT_EQ(hero->GetComponentClassIDAtIndex(2), ClassIDs::MonoBehaviour);
}

TEST_F(GameObjectBindingsTest, SendMessageSkipsInactiveObjectsAndStopsWhenTheReceiverDestroysTheObject)
{
    ::GameObject* target = MakeGameObject("Target");
    ScriptingClassPtr listener = ravlex::ClassOf<wrapper_test::Listener>();
    // Two listeners on one object make each delivered message count twice, which lets the last
    // part tell a stopped delivery from a complete one.
    AddScript(target, listener);
    AddScript(target, listener);
    GameObject* targetRef = Wrap(target);
    wrapper_test::Listener::s_Calls = 0;
    targetRef->SendMessage(Text("Hit"), Text("shot"), 0);
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 2);
    targetRef->SendMessageWithOptions(Text("NoSuchMethod"), 1); // no receiver: not reported
    // The listeners stay attached, so the count of 0 below comes from the object being inactive;
    // it is activated again for the last part.
    targetRef->SetActive(false);
    wrapper_test::Listener::s_Calls = 0;
    targetRef->SendMessageByName(Text("Heal"));
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 0);
    targetRef->SetActive(true);

    // The hook's lambda captures nothing, and a static local can still be used inside it. An ID is
    // kept instead of a pointer, so the object can be looked up after its destruction without
    // touching freed memory.
    static InstanceID s_TargetID;
    s_TargetID = target->GetInstanceID();
    wrapper_test::Listener::s_OnHit = [] { DestroyObjectWithChecks(FindLoadedObject(s_TargetID), false); };
    wrapper_test::Listener::s_Calls = 0;
    targetRef->SendMessage(Text("Hit"), Text("shot"), 0);
    // The first listener destroys the object, so the second must not be called: the count is 1,
    // not the 2 seen before. Going on would use components that no longer exist.
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 1);
    EXPECT_EQ(FindLoadedObject(s_TargetID), nullptr);
}

} // namespace
