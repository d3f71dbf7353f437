// Tests of TavixEngine.Component and TavixEngine.Behaviour through their script-side methods and the engine's
// bindings files: the game object and its components reached from a component, tags, and the enabled switch.
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "object/DestroyObject.h"
#include "object/TagManager.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TavixEngine::Behaviour;
using TavixEngine::Component;

// Fixture for components in a scene. It adds the engine's internal calls and a fresh tag table to
// the scene fixture, and the tests then hold a native object and its script wrapper side by side
// to check that both show the same state.
class ComponentBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        // A test below registers the tag Boss, and the tag table is no member of the fixture, so
        // each test starts by resetting it.
        ResetTagsAndLayers();
    }

    // The cast is unchecked: T must be the wrapper's class or a base of it. Component fits the
    // components here, and Behaviour is asked for only with a MonoBehaviour.
    template <class T = Component>
    static T* Wrap(Object* object)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(object));
    }
};

// Turns a raised script exception into one comparable string, the full class name, a bar and the
// message. An exception without a message therefore ends in the bar, and a call that raises
// nothing gives "nothing". Other C++ exceptions pass through and fail the test.
std::string RaisedBy(const std::function<void()>& call)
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

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::Object* TypeOf(ScriptingClassPtr klass)
{
    return ScriptingClassGetTypeObject(klass);
}

// Written in the form RaisedBy returns, so it can be compared with the result directly.
constexpr const char* kNotAttached = "TavixEngine.TavixException|The component is not attached to any game object!";

TEST_F(ComponentBindingsTest, AComponentWithoutAGameObjectHasNoGameObjectAndRaisesForEverythingElse)
{
    // Created directly instead of through MakeGameObject, which leaves the transform without an
    // owner.
    auto* loose = Create<Transform>(ClassIDs::Transform);
    loose->Reset();
    Component* component = Wrap(loose);
    ASSERT_NE(component, nullptr);
    // The getter is the exception among the calls: it answers null where the ones in the table
    // below raise.
    EXPECT_EQ(component->GetGameObject(), nullptr);
    ravlex::Object* runner = TypeOf(ravlex::ClassOf<wrapper_test::Runner>());
    // The calls are stored and run only in the loop, each inside RaisedBy, so one that raises does
    // not keep the next from being checked.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"GetTransform", [&] { component->GetTransform(); }},
        {"get_rigidbody", [&] { component->get_rigidbody(); }},
        {"get_camera", [&] { component->get_camera(); }},
        {"get_collider", [&] { component->get_collider(); }},
        {"GetComponent", [&] { component->GetComponent(runner); }},
        {"GetComponents", [&] { component->GetComponents(runner); }},
        {"GetComponentsIntoList",
         [&] { component->GetComponentsIntoList(runner, ravlex::New<ravlex::List<ravlex::Object*>>(1)); }},
        {"get_tag", [&] { component->get_tag(); }},
        {"set_tag", [&] { component->set_tag(Text("Player")); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(RaisedBy(call), kNotAttached) << name;
    // The script side reaches the game object first and goes through null.
    EXPECT_EQ(RaisedBy([&] { component->GetComponentInChildrenOfType(runner); }),
              "System.NullReferenceException|Object reference not set to an instance of an object");

    // A destroyed component raises with an empty message, the game object getter too.
    ::GameObject* hero = MakeGameObject("Hero");
    // The wrapper has to be fetched while the native transform exists; after the destruction there
    // is no native object left to ask for it.
    Component* transform = Wrap(hero->FindTransform());
    DestroyObjectWithChecks(hero, false);
    // Nothing follows the bar, which tells a destroyed component from the null reference above,
    // whose message is the standard text.
    EXPECT_EQ(RaisedBy([&] { transform->GetGameObject(); }), "System.NullReferenceException|");
    EXPECT_EQ(RaisedBy([&] { transform->get_tag(); }), "System.NullReferenceException|");
}

TEST_F(ComponentBindingsTest, QueriesRunOnTheComponentsGameObject)
{
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* child = MakeGameObject("Child", root->FindTransform());
    ScriptingClassPtr runnerClass = ravlex::ClassOf<wrapper_test::Runner>();
    // The order of adding matters: the checks below expect the first script from the single query
    // and both, in this order, from the array and list queries.
    MonoBehaviour* first = AddScript(root, runnerClass);
    MonoBehaviour* second = AddScript(root, runnerClass);
    MonoBehaviour* below = AddScript(child, runnerClass);
    ravlex::Object* runner = TypeOf(runnerClass);

    Component* self = Wrap(first);
    EXPECT_EQ(self->GetGameObject(), GetOrCreateScriptingObject(root));
    EXPECT_EQ(self->GetTransform(), GetOrCreateScriptingObject(root->FindTransform()));
    EXPECT_EQ(self->GetComponent(runner), first->GetScriptWrapper());
    ravlex::Array* all = self->GetComponents(runner);
    // Asserted rather than expected, because the next lines read elements 0 and 1.
    ASSERT_EQ(ScriptingArrayLengthOrZero(all), 2);
    EXPECT_EQ(ScriptingArrayGetObjectElement(all, 0), first->GetScriptWrapper());
    EXPECT_EQ(ScriptingArrayGetObjectElement(all, 1), second->GetScriptWrapper());
    // The array is typed as Component[] although Runner was asked for, so script code gets the
    // declared element type and not the queried one.
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(all)),
              ScriptingArrayClass(ravlex::ClassOf<Component>(), 1));

    // The list is made for one entry and receives two, so the query also has to make room. The
    // items are read through the list after the call, since growing may replace the array behind
    // it.
    auto* list = ravlex::New<ravlex::List<ravlex::Object*>>(1);
    self->GetComponentsIntoList(runner, list);
    ASSERT_EQ(list->_size, 2);
    EXPECT_EQ(list->_items->Elements()[1], second->GetScriptWrapper());

    // Down the hierarchy from the child's component finds the child's own.
    EXPECT_EQ(Wrap(below)->GetComponentInChildrenOfType(runner), below->GetScriptWrapper());
    // The child carries a Runner as well, but the search starts at the component's own game object
    // and takes the match there.
    EXPECT_EQ(self->GetComponentInChildrenOfType(runner), first->GetScriptWrapper());
    EXPECT_EQ(RaisedBy([&] { self->GetComponents(nullptr); }), "System.ArgumentException|Type cannot be null.");

    // By class: the exact-class and the derived-class shortcuts.
    ::Component* renderer = AddComponent(child, ClassIDs::MeshRenderer);
    ::Component* camera = AddComponent(child, ClassIDs::Camera);
    // The script on the child serves as the starting point; the shortcuts look at the game object
    // it sits on, not at the script itself.
    Component* fromChild = Wrap(below);
    EXPECT_EQ(fromChild->get_renderer(), GetOrCreateScriptingObject(renderer));
    EXPECT_EQ(fromChild->get_camera(), GetOrCreateScriptingObject(camera));
    // A missing component gives null and no exception.
    EXPECT_EQ(fromChild->get_light(), nullptr);
    // The renderer sits on the child, and the root does not see it: unlike
    // GetComponentInChildrenOfType, the shortcut does not go down the hierarchy.
    EXPECT_EQ(self->get_renderer(), nullptr);
}

TEST_F(ComponentBindingsTest, TagsReadAndWriteThroughTheGameObject)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // A transform is enough for the tag calls, since the tag belongs to the game object and any of
    // its components can reach it.
    Component* transform = Wrap(hero->FindTransform());
    EXPECT_EQ(ScriptingStringToUTF8(transform->get_tag()), "Untagged");

    transform->set_tag(Text("Player"));
    // Checked on the native object too, so a wrapper that only remembered the text would not pass.
    EXPECT_EQ(hero->GetTag(), StringToTag("Player"));
    EXPECT_EQ(ScriptingStringToUTF8(transform->get_tag()), "Player");

    EXPECT_EQ(RaisedBy([&] { transform->set_tag(Text("Nope")); }),
              "TavixEngine.TavixException|Tag: Nope is not defined!");
    // The name is resolved before anything is written, so a failed set leaves the former tag in
    // place.
    EXPECT_EQ(hero->GetTag(), StringToTag("Player"));

    // A tag number no name stands for.
    hero->SetTagFromStorage(static_cast<uint16_t>(kLastUserTag - 1));
    EXPECT_EQ(RaisedBy([&] { transform->get_tag(); }), "TavixEngine.TavixException|GameObject has undefined tag!");

    // A tag registered now is found by the tag search as soon as it is set.
    RegisterTag(kFirstUserTag, "Boss");
    // Registering a name does not make the search raise or find something: the tag is known, but
    // no game object carries it yet.
    EXPECT_EQ(TavixEngine::GameObject::FindGameObjectWithTag(Text("Boss")), nullptr);
    transform->set_tag(Text("Boss"));
    EXPECT_EQ(TavixEngine::GameObject::FindGameObjectWithTag(Text("Boss")), GetOrCreateScriptingObject(hero));
    transform->set_tag(Text("Untagged"));
    // Leaving the tag has to take the object out of the search again, or a stale entry would be
    // found.
    EXPECT_EQ(TavixEngine::GameObject::FindGameObjectWithTag(Text("Boss")), nullptr);
}

TEST_F(ComponentBindingsTest, EnabledSwitchJoinsTheUpdatesOnlyOnAnActiveGameObject)
{
    ::GameObject* idle = MakeGameObject("Idle", nullptr, false);
    MonoBehaviour* native = AddScript(idle, ravlex::ClassOf<wrapper_test::Runner>());
    auto* behaviour = Wrap<Behaviour>(native);
    // The two properties differ on an inactive game object: enabled is the component's own switch,
    // while isActiveAndEnabled also needs the game object to be active.
    EXPECT_TRUE(behaviour->get_enabled());
    EXPECT_FALSE(behaviour->get_isActiveAndEnabled());

    idle->Activate();
    EXPECT_TRUE(behaviour->get_isActiveAndEnabled());
    // Activating the game object is what joins the managers; the enabled switch was already on and
    // has not been touched.
    EXPECT_TRUE(native->IsInManagers());

    behaviour->set_enabled(false);
    EXPECT_FALSE(behaviour->get_enabled());
    EXPECT_FALSE(behaviour->get_isActiveAndEnabled());
    // Switching off leaves the managers at once, with the game object still active.
    EXPECT_FALSE(native->IsInManagers());
    behaviour->set_enabled(false); // the current value changes nothing
    EXPECT_FALSE(native->IsInManagers());
    behaviour->set_enabled(true);
    EXPECT_TRUE(behaviour->get_isActiveAndEnabled());

    DestroyObjectWithChecks(native, false);
    // The script wrapper outlives its native behaviour. Both the getter and the setter must notice
    // that and raise instead of reaching for the destroyed object.
    EXPECT_EQ(RaisedBy([&] { behaviour->get_enabled(); }), "System.NullReferenceException|");
    EXPECT_EQ(RaisedBy([&] { behaviour->set_enabled(true); }), "System.NullReferenceException|");
}

} // namespace
