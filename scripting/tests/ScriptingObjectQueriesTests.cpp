// Tests of the object queries: all objects of a type, component searches, and calls by name.
#include "scripting/ScriptingObjectQueries.h"

#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/DestroyObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ScriptingObjectQueriesTest = ScriptSceneTest;

// Copies the elements in array order, so one vector comparison checks identity, order and length
// together.
std::vector<ScriptingObjectPtr> ArrayElements(ScriptingArrayPtr array)
{
    std::vector<ScriptingObjectPtr> elements;
    for (int32_t index = 0; index < ScriptingArrayLengthOrZero(array); ++index)
        elements.push_back(ScriptingArrayGetObjectElement(array, index));
    return elements;
}

// FindAllObjectsOfType and GetComponentByScriptingType take a type object, while the other
// searches take the class directly.
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetTypeObject(klass);
}

TEST_F(ScriptingObjectQueriesTest, FindAllObjectsOfTypeKeepsLiveSceneObjectsInIDOrder)
{
    ::GameObject* active = MakeGameObject("Active");
    ::GameObject* inactive = MakeGameObject("Inactive", nullptr, false);
    MonoBehaviour* onActive = AddScript(active, ravlex::ClassOf<wrapper_test::Runner>());
    // Its wrapper is not kept, because a component on an inactive game object must not appear in
    // the result.
    AddScript(inactive, ravlex::ClassOf<wrapper_test::Runner>());
    // Added without a game object; the search for Settings below must still find it.
    MonoBehaviour* settings = AddScript(nullptr, ravlex::ClassOf<wrapper_test::Settings>());
    MonoBehaviour* otherClass = AddScript(active, ravlex::ClassOf<wrapper_test::Foo>());
    MonoBehaviour* fromFile = AddScript(active, ravlex::ClassOf<wrapper_test::Runner>());
    // This component matches by class and sits on an active object, so the persistent flag alone
    // keeps it out of the result.
    fromFile->SetPersistent(true);
    // A derived class: it must be returned when Runner is asked for.
    MonoBehaviour* second = AddScript(active, ravlex::ClassOf<wrapper_test::FastRunner>());

    ScriptingArrayPtr runners = FindAllObjectsOfType(TypeOf(ravlex::ClassOf<wrapper_test::Runner>()), 1);
    // Run-time IDs count down, so the later component comes first.
    EXPECT_EQ(ArrayElements(runners),
              (std::vector<ScriptingObjectPtr>{second->GetScriptWrapper(), onActive->GetScriptWrapper()}));
    // The array is typed by the class asked for, Runner, even though one element is a FastRunner.
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(runners)),
              ScriptingArrayClass(ravlex::ClassOf<wrapper_test::Runner>(), 1));

    ScriptingArrayPtr scriptables = FindAllObjectsOfType(TypeOf(ravlex::ClassOf<wrapper_test::Settings>()), 1);
    EXPECT_EQ(ArrayElements(scriptables), (std::vector<ScriptingObjectPtr>{settings->GetScriptWrapper()}));

    ScriptingArrayPtr gameObjects = FindAllObjectsOfType(TypeOf(ravlex::ClassOf<wrapper_test::GameObject>()), 1);
    EXPECT_EQ(ArrayElements(gameObjects), (std::vector<ScriptingObjectPtr>{GetOrCreateScriptingObject(active)}));
    (void)otherClass;
    // Puts the flag back, so the component is an ordinary scene object again before the fixture
    // tears down.
    fromFile->SetPersistent(false);
}

TEST_F(ScriptingObjectQueriesTest, FindAllObjectsOfTypeRejectsBadTypes)
{
    LogCapture capture;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, 1), nullptr);
    // Plain has no engine parent. Like the null type, it gives a null result and one logged
    // message, which makes two texts in all.
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(ravlex::ClassOf<wrapper_test::Plain>()), 1), nullptr);
    const std::vector<std::string> texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 is a prefix test: whatever the log adds after the message is not
    // compared.
    EXPECT_EQ(texts[0].rfind("FindAllObjectsOfType: Invalid Type", 0), 0u);
    EXPECT_EQ(texts[1].rfind("FindAllObjectsOfType: The type has to be derived from TavixEngine.Object. Type is Plain.",
                             0),
              0u);
}

TEST_F(ScriptingObjectQueriesTest, ComponentSearchesByNativeAndScriptClass)
{
    ::GameObject* hero = MakeGameObject("Hero", nullptr, false);
    Component* camera = AddComponent(hero, ClassIDs::Camera);
    Component* collider = AddComponent(hero, ClassIDs::BoxCollider);
    // Asked for below through its base class Runner, just as the BoxCollider is found through
    // Collider.
    MonoBehaviour* runner = AddScript(hero, ravlex::ClassOf<wrapper_test::FastRunner>());

    // The single search includes inactive objects; the array search without them finds nothing.
    EXPECT_EQ(GetComponentByScriptingType(*hero, TypeOf(ravlex::ClassOf<wrapper_test::Collider>())),
              GetOrCreateScriptingObject(collider));
    EXPECT_EQ(GetComponentByScriptingClass(*hero, ravlex::ClassOf<wrapper_test::Runner>()), runner->GetScriptWrapper());
    EXPECT_EQ(GetComponentByScriptingClass(*hero, ravlex::ClassOf<wrapper_test::Camera>()),
              GetOrCreateScriptingObject(camera));
    EXPECT_EQ(GetComponentByScriptingClass(*hero, ravlex::ClassOf<wrapper_test::Foo>()), nullptr);
    EXPECT_EQ(ScriptingArrayLengthOrZero(GetComponentsIntoArray(*hero, ravlex::ClassOf<wrapper_test::Collider>(), true,
                                                                false, false, false)),
              0);
    // Once the object is active, the array search reaches the same components that it left out
    // before.
    hero->Activate();
    ScriptingArrayPtr components =
        GetComponentsIntoArray(*hero, ravlex::ClassOf<TavixEngine::Component>(), false, false, false, false);
    EXPECT_EQ(ArrayElements(components).size(), 4u); // transform, camera, collider, script
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(components)),
              ScriptingArrayClass(ravlex::ClassOf<TavixEngine::Component>(), 1));

    // A null type raises a script exception here, unlike in FindAllObjectsOfType, which logs and
    // returns null.
    bool raised = false;
    try
    {
        GetComponentByScriptingType(*hero, nullptr);
    }
    catch (const ravlex::ScriptException& exception)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}

TEST_F(ScriptingObjectQueriesTest, RecursiveSearchWalksChildrenDepthFirstOrParentsUpward)
{
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* a = MakeGameObject("A", root->FindTransform());
    ::GameObject* a1 = MakeGameObject("A1", a->FindTransform());
    ::GameObject* b = MakeGameObject("B", root->FindTransform());
    ScriptingClassPtr runner = ravlex::ClassOf<wrapper_test::Runner>();
    ScriptingObjectPtr onRoot = AddScript(root, runner)->GetScriptWrapper();
    ScriptingObjectPtr onA = AddScript(a, runner)->GetScriptWrapper();
    ScriptingObjectPtr onA1 = AddScript(a1, runner)->GetScriptWrapper();
    ScriptingObjectPtr onB = AddScript(b, runner)->GetScriptWrapper();

    // The second flag turns on the walk through the hierarchy. A1 comes before B because A's whole
    // subtree is finished before its sibling starts.
    EXPECT_EQ(ArrayElements(GetComponentsIntoArray(*root, runner, true, true, false, false)),
              (std::vector<ScriptingObjectPtr>{onRoot, onA, onA1, onB}));
    // With the last flag set the walk goes up instead: A1, A, Root. B is not an ancestor of A1, so
    // it is absent.
    EXPECT_EQ(ArrayElements(GetComponentsIntoArray(*a1, runner, true, true, false, true)),
              (std::vector<ScriptingObjectPtr>{onA1, onA, onRoot}));
    // Without the walk only A's own component is returned, although its parent and its child both
    // carry a Runner.
    EXPECT_EQ(ArrayElements(GetComponentsIntoArray(*a, runner, true, false, false, false)),
              (std::vector<ScriptingObjectPtr>{onA}));
}

TEST_F(ScriptingObjectQueriesTest, ListKeepsItsItemArrayWhenLongEnough)
{
    ::GameObject* hero = MakeGameObject("Hero");
    ScriptingClassPtr runner = ravlex::ClassOf<wrapper_test::Runner>();
    std::vector<ScriptingObjectPtr> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(AddScript(hero, runner)->GetScriptWrapper());

    auto* list = ravlex::New<ravlex::List<ravlex::Object*>>(8);
    auto* items = list->_items;
    // Added before the version is read, so that the increase of one checked below belongs to the
    // search alone.
    list->Add(list); // a stale entry that must be cleared
    const int32_t version = list->_version;
    GetComponentsIntoList(*hero, runner, runner, false, false, false, list);
    // Three results fit in the eight slots, so the same item array must be reused, not replaced.
    EXPECT_EQ(list->_items, items);
    EXPECT_EQ(list->_size, 3);
    EXPECT_EQ(list->_version, version + 1);
    // Checks the whole capacity, not just the size: slots 0 to 2 hold the components, with the
    // stale entry in slot 0 overwritten, and slots 3 to 7 must be null.
    for (int32_t index = 0; index < 8; ++index)
        EXPECT_EQ(items->Elements()[index], index < 3 ? expected[static_cast<size_t>(index)] : nullptr) << index;

    // One slot cannot hold three results, so the item array is replaced by one of exactly three.
    auto* small = ravlex::New<ravlex::List<ravlex::Object*>>(1);
    GetComponentsIntoList(*hero, runner, runner, false, false, false, small);
    EXPECT_EQ(small->_size, 3);
    EXPECT_EQ(small->_items->Length(), 3);
}

TEST_F(ScriptingObjectQueriesTest, CallByNameStopsWhenTheGameObjectIsDestroyed)
{
    ::GameObject* target = MakeGameObject("Target");
    ScriptingClassPtr listener = ravlex::ClassOf<wrapper_test::Listener>();
    AddScript(target, listener);
    AddScript(target, listener);
    // The counter and the hook are static and may hold values from an earlier test, so both are
    // set before the first call.
    wrapper_test::Listener::s_Calls = 0;
    wrapper_test::Listener::s_OnHit = nullptr;
    ScriptingObjectPtr shot = reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("shot"));
    EXPECT_TRUE(CallMethodOnScriptComponents(*target, "Hit", shot));
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 2);
    {
        // A method that needs its argument is refused without one, on each component that has it.
        LogCapture capture;
        // The result is true although both calls were refused: it tells that a component has the
        // method, not that the method ran. The call count therefore stays at 2.
        EXPECT_TRUE(CallMethodOnScriptComponents(*target, "Hit", nullptr));
        const std::string refusal =
            "Failed to call function Hit of class Listener\nCalling function Hit with no parameters but the function "
            "requires 1.\n \n(Filename: Runtime/Mono/MonoBehaviour Line: 893)\n\n";
        EXPECT_EQ(capture.Texts(), (std::vector<std::string>{refusal, refusal}));
        EXPECT_EQ(wrapper_test::Listener::s_Calls, 2);
    }
    // A method without the parameter gets the call without the argument.
    EXPECT_TRUE(CallMethodOnScriptComponents(*target, "Heal", shot));
    // Two Listeners ran Heal, which takes the count from 2 to 4.
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 4);
    EXPECT_FALSE(CallMethodOnScriptComponents(*target, "Missing", nullptr));

    // Static because s_OnHit is a plain function pointer: the lambda cannot capture, but it can
    // name a static local.
    static ::GameObject* sDoomed = nullptr;
    sDoomed = target;
    wrapper_test::Listener::s_Calls = 0;
    // Hit counts itself before it runs the hook, so the first Listener brings the count to 1 and
    // then destroys its own game object. The second Listener must not be called any more, yet the
    // send still reports true.
    wrapper_test::Listener::s_OnHit = [] { DestroyObjectWithChecks(sDoomed, false); };
    EXPECT_TRUE(CallMethodOnScriptComponents(*target, "Hit", shot));
    EXPECT_EQ(wrapper_test::Listener::s_Calls, 1);
    // The hook must not outlive this test, since sDoomed now points at a destroyed object.
    wrapper_test::Listener::s_OnHit = nullptr;

    ::GameObject* asleep = MakeGameObject("Asleep", nullptr, false);
    // Heal needs no argument and would be accepted, so the false result comes from the object
    // being inactive.
    AddScript(asleep, listener);
    EXPECT_FALSE(CallMethodOnScriptComponents(*asleep, "Heal", nullptr));
}

} // namespace
