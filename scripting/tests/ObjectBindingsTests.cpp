// Tests of TavixEngine.Object through its script-side methods and the engine's bindings file: equality that treats
// destroyed objects as null, queued and immediate destruction, finding live objects by type, copies, the text form
// and the level-load survivor hook.
#include "scripting/ApplicationScriptHooks.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include "core/RequiredHook.h"
#include "object/DelayedCallManager.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ObjectBindingsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
    }

    void TearDown() override
    {
        SetApplicationScriptHooks({});
        ScriptSceneTest::TearDown();
    }

    static TavixEngine::Object* Wrap(::Object* object)
    {
        return static_cast<TavixEngine::Object*>(GetOrCreateScriptingObject(object));
    }

    // Runs the destructions that Destroy queued.
    void RunQueuedDestructions() { delayedCalls->RunDueCalls(kRunDynamicFrameRate); }
};

// "Class|message" of the script exception the call raised, or "nothing".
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

std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "<null>" : ScriptingStringToUTF8(text);
}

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

TEST_F(ObjectBindingsTest, DestroyedObjectsEqualNullOnlyOnceTheQueuedDestroyHasRun)
{
    using TavixEngine::Object;
    ::GameObject* player = MakeGameObject("Player");
    ::GameObject* enemy = MakeGameObject("Enemy");
    Object* playerRef = Wrap(player);
    Object* enemyRef = Wrap(enemy);
    const int32_t playerID = player->GetInstanceID();
    Object* unbound = ravlex::New<TavixEngine::GameObject>();
    ravlex::String* word = ravlex::StringNew("Player");

    struct Case
    {
        const char* what;
        bool (*compare)(Object*, Object*);
        Object* a;
        Object* b;
        bool expected;
    };
    auto checkAll = [](std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(c.compare(c.a, c.b), c.expected) << c.what;
    };
    checkAll({
        {"live == null", &Object::EqualityOperator, playerRef, nullptr, false},
        {"null == live", &Object::EqualityOperator, nullptr, playerRef, false},
        {"null == null", &Object::EqualityOperator, nullptr, nullptr, true},
        {"live == itself", &Object::EqualityOperator, playerRef, playerRef, true},
        {"live == other live", &Object::EqualityOperator, playerRef, enemyRef, false},
        {"live != other live", &Object::InequalityOperator, playerRef, enemyRef, true},
        {"unbound == null", &Object::EqualityOperator, unbound, nullptr, true},
        {"CompareStatic", &Object::CompareStatic, playerRef, playerRef, true},
        {"CompareStaticAgain", &Object::CompareStaticAgain, playerRef, nullptr, false},
    });
    EXPECT_TRUE(Object::ExistsOperator(playerRef));
    EXPECT_FALSE(playerRef->EqualsObject(word));
    EXPECT_TRUE(playerRef->EqualsObject(playerRef));
    EXPECT_EQ(Utf8(playerRef->ToString()), "Player (TavixEngine.GameObject)");

    Object::Destroy(playerRef, 0);
    // Queued, not run: still alive and unequal to null.
    EXPECT_FALSE(Object::EqualityOperator(playerRef, nullptr));
    EXPECT_TRUE(Object::ExistsOperator(playerRef));
    RunQueuedDestructions();
    EXPECT_EQ(FindLoadedObject(playerID), nullptr);
    Object::DestroyImmediate(enemyRef, false);

    checkAll({
        {"destroyed == null", &Object::EqualityOperator, playerRef, nullptr, true},
        {"null == destroyed", &Object::EqualityOperator, nullptr, playerRef, true},
        {"destroyed == other destroyed", &Object::EqualityOperator, playerRef, enemyRef, true},
        {"destroyed != null", &Object::InequalityOperator, playerRef, nullptr, false},
    });
    EXPECT_FALSE(Object::ExistsOperator(playerRef));
    // With a value that is no engine object the answer is whether this object is dead.
    EXPECT_TRUE(playerRef->EqualsObject(word));
    EXPECT_TRUE(playerRef->EqualsObject(nullptr));
    // The ID field outlives the object.
    EXPECT_EQ(playerRef->GetInstanceIdValue(), playerID);
    EXPECT_EQ(playerRef->HashCodeValue(), playerID);
    EXPECT_EQ(unbound->GetInstanceIdValue(), 0);
    EXPECT_EQ(Utf8(playerRef->ToString()), "null");
}

TEST_F(ObjectBindingsTest, DestroyWithoutDelayStopsBehavioursOfTheObjectAndItsDirectChildrenOnly)
{
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* child = MakeGameObject("Child", root->FindTransform());
    ::GameObject* grandchild = MakeGameObject("Grandchild", child->FindTransform());
    MonoBehaviour* rootScript = AddScript(root, ravlex::ClassOf<wrapper_test::Runner>());
    MonoBehaviour* childScript = AddScript(child, ravlex::ClassOf<wrapper_test::Runner>());
    MonoBehaviour* grandchildScript = AddScript(grandchild, ravlex::ClassOf<wrapper_test::Runner>());
    ::GameObject* later = MakeGameObject("Later");
    MonoBehaviour* laterScript = AddScript(later, ravlex::ClassOf<wrapper_test::Runner>());

    TavixEngine::Object::DestroyWithoutDelay(Wrap(root));
    TavixEngine::Object::DestroyObject(Wrap(later), 5.0f);
    EXPECT_FALSE(rootScript->GetEnabled());
    EXPECT_FALSE(childScript->GetEnabled());
    EXPECT_TRUE(grandchildScript->GetEnabled());
    EXPECT_TRUE(laterScript->GetEnabled()); // a positive delay switches nothing off
    EXPECT_NE(FindLoadedObject(root->GetInstanceID()), nullptr);

    // A null object is accepted quietly by every destruction.
    LogCapture capture;
    TavixEngine::Object::Destroy(nullptr, 0);
    TavixEngine::Object::DestroyObjectWithoutDelay(nullptr);
    TavixEngine::Object::DestroyImmediateSceneOnly(nullptr);
    TavixEngine::Object::DontDestroyOnLoad(nullptr);
    EXPECT_EQ(capture.Lines().size(), 0u) << capture.All();
}

TEST_F(ObjectBindingsTest, FindObjectsOfTypeKeepsLiveSceneObjectsInInstanceIDOrder)
{
    ::GameObject* first = MakeGameObject("First");
    ::GameObject* inactive = MakeGameObject("Inactive", nullptr, false);
    ::GameObject* hidden = MakeGameObject("Hidden");
    ::GameObject* asset = MakeGameObject("Asset");
    ::GameObject* last = MakeGameObject("Last");
    hidden->SetHideFlags(4);
    asset->SetPersistent(true);
    MonoBehaviour* onInactive = AddScript(inactive, ravlex::ClassOf<wrapper_test::Runner>());
    MonoBehaviour* onFirst = AddScript(first, ravlex::ClassOf<wrapper_test::Runner>());

    ravlex::Array* gameObjects =
        TavixEngine::Object::FindObjectsOfType(TypeOf(ravlex::ClassOf<TavixEngine::GameObject>()));
    // Run-time IDs count down: the later object has the lower ID and comes first.
    EXPECT_EQ(Elements(gameObjects), (std::vector<ravlex::Object*>{Wrap(last), Wrap(first)}));
    EXPECT_EQ(Elements(TavixEngine::Object::FindObjectsOfType(TypeOf(ravlex::ClassOf<wrapper_test::Runner>()))),
              (std::vector<ravlex::Object*>{onFirst->GetScriptWrapper()}));
    EXPECT_EQ(TavixEngine::Object::FindFirstObjectOfType(TypeOf(ravlex::ClassOf<TavixEngine::GameObject>())),
              Wrap(last));
    EXPECT_EQ(TavixEngine::Object::FindFirstObjectOfType(TypeOf(ravlex::ClassOf<wrapper_test::Settings>())),
              nullptr);
    (void)onInactive;

    LogCapture capture;
    EXPECT_EQ(TavixEngine::Object::FindObjectsOfType(nullptr), nullptr);
    EXPECT_TRUE(capture.Contains("FindAllObjectsOfType: Invalid Type")) << capture.All();
    EXPECT_EQ(RaisedBy([] { TavixEngine::Object::FindFirstObjectOfType(nullptr); }),
              "System.NullReferenceException|Object reference not set to an instance of an object");
    asset->SetPersistent(false);
}

TEST_F(ObjectBindingsTest, CopiesRefuseNullAndDestroyedSources)
{
    ::GameObject* player = MakeGameObject("Player");
    TavixEngine::Object* playerRef = Wrap(player);
    TavixEngine::Object* copy = TavixEngine::Object::InstantiateClone(playerRef);
    ASSERT_TRUE(TavixEngine::Object::ExistsOperator(copy));
    EXPECT_EQ(Utf8(copy->get_name()), "Player(Clone)");
    EXPECT_NE(copy->GetInstanceIdValue(), playerRef->GetInstanceIdValue());

    TavixEngine::Object::DestroyImmediate(playerRef, true);
    struct Case
    {
        const char* what;
        std::string (*call)(TavixEngine::Object*);
        TavixEngine::Object* source;
        const char* raised;
    };
    auto clone = [](TavixEngine::Object* s) { return RaisedBy([&] { TavixEngine::Object::InstantiateClone(s); }); };
    const Case cases[] = {
        {"clone of null", clone, nullptr, "System.ArgumentException|The thing you want to instantiate is null."},
        {"clone of destroyed", clone, playerRef, "System.NullReferenceException|"},
        {"placed copy of null",
         [](TavixEngine::Object* s) {
             return RaisedBy([&] { TavixEngine::Object::InstantiateAtValues(s, {}, {0, 0, 0, 1}); });
         },
         nullptr, "System.ArgumentException|The prefab you want to instantiate is null."},
        {"placed copy of destroyed",
         [](TavixEngine::Object* s) {
             return RaisedBy([&] { TavixEngine::Object::InstantiateAtValues(s, {}, {0, 0, 0, 1}); });
         },
         playerRef, "System.NullReferenceException|"},
        {"get_name of destroyed", [](TavixEngine::Object* s) { return RaisedBy([&] { s->get_name(); }); }, playerRef,
         "System.NullReferenceException|"},
        {"set_name of destroyed",
         [](TavixEngine::Object* s) { return RaisedBy([&] { s->set_name(ravlex::StringNew("x")); }); }, playerRef,
         "System.NullReferenceException|"},
        {"set_hideFlags of destroyed", [](TavixEngine::Object* s) { return RaisedBy([&] { s->set_hideFlags(4); }); },
         playerRef, "System.NullReferenceException|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(c.source), c.raised) << c.what;
}

TEST_F(ObjectBindingsTest, NameHideFlagsAndTheSurvivorHook)
{
    ::GameObject* keeper = MakeGameObject("Keeper");
    TavixEngine::Object* keeperRef = Wrap(keeper);
    keeperRef->set_name(ravlex::StringNew("Kept"));
    EXPECT_STREQ(keeper->GetName(), "Kept");
    keeperRef->set_name(nullptr);
    EXPECT_STREQ(keeper->GetName(), "");
    keeperRef->set_hideFlags(4);
    EXPECT_EQ(keeper->GetHideFlags(), 4);

    // Without the player's hook the call is reported, not dropped silently.
    {
        SetRequiredHookReporting(true);
        LogCapture capture;
        TavixEngine::Object::DontDestroyOnLoad(keeperRef);
        SetRequiredHookReporting(false);
        EXPECT_TRUE(capture.Contains("Required engine hook 'keepObjectOnLevelLoad' is not set")) << capture.All();
    }
    static std::vector<InstanceID> kept;
    kept.clear();
    ApplicationScriptHooks hooks;
    hooks.keepObjectOnLevelLoad = [](::Object* object) { kept.push_back(object->GetInstanceID()); };
    SetApplicationScriptHooks(hooks);
    TavixEngine::Object::DontDestroyOnLoad(keeperRef);
    TavixEngine::Object::DestroyImmediate(keeperRef, false);
    TavixEngine::Object::DontDestroyOnLoad(keeperRef); // dead: nothing recorded
    EXPECT_EQ(kept, std::vector<InstanceID>{keeperRef->GetInstanceIdValue()});
}

} // namespace
