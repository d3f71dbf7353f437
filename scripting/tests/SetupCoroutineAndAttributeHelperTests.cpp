// The script library's attribute walks as the engine uses them when it adds script components, and calls by name
// that reach the script library's reflection helper.
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/MonoBehaviourTestClasses.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/Log.h"
#include "object/AddComponent.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LoggedEntry
{
    std::string text;
    InstanceID instanceID = 0;
};
// The log hook is a plain function with no room for a test pointer, so its entries go to a global.
// The global outlives each test and is cleared in SetUp.
std::vector<LoggedEntry> s_Logged;

// Matches the signature the log hook needs and keeps just the text and the object that the message
// was logged against.
void RecordLogged(const std::string& text, int32_t, const char*, int32_t, LogMode, InstanceID instanceID, int32_t)
{
    s_Logged.push_back({text, instanceID});
}

class AttributeHelperEngineTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        s_Logged.clear();
        // Installed after the scene is up and the list is empty, so messages from the base SetUp
        // are not recorded and a test can demand an empty log.
        SetLogAfterPrintHook(&RecordLogged);
    }
    void TearDown() override
    {
        // Removed before the scene is taken down, so that messages from the teardown no longer
        // reach the recorder.
        SetLogAfterPrintHook(nullptr);
        ScriptSceneTest::TearDown();
    }

    // Usable only after the base SetUp has run, because the manager pointer is used without a
    // check.
    const CommonScriptingClasses& Common() const { return GetScriptingManager()->GetCommonClasses(); }

    // The named helper method called as the engine calls it, with the class's type object.
    ScriptingObjectPtr CallWithType(const ScriptingMethod& method, ScriptingClassPtr klass)
    {
        // The method entry must not be empty. A null result is a proper answer here, as the helper
        // methods return null for "nothing found".
        ScriptingInvocation invocation(method);
        invocation.AddObject(ScriptingClassGetTypeObject(klass));
        return invocation.Invoke();
    }

    // "SetupCoroutine.InvokeMember"(behaviour, name, argument); the exception's text, or "" for none.
    std::string InvokeMember(MonoBehaviour* behaviour, const char* name, ScriptingObjectPtr argument)
    {
        ScriptingInvocation invocation(Common().setupCoroutine_InvokeMember);
        // Arguments are matched to parameters by position, so the order of these three calls has
        // to follow the method's parameter list.
        invocation.AddObject(behaviour->GetInstance());
        invocation.AddString(name);
        invocation.AddObject(argument);
        // The exceptions are expected by the tests. With logging off they come back through the
        // out parameter and do not add entries to s_Logged.
        invocation.logException = false;
        ScriptingExceptionPtr exception = nullptr;
        invocation.InvokeReportingException(&exception);
        return exception != nullptr ? ScriptingClassGetName(ScriptingObjectGetClass(exception)) : "";
    }
};

TEST_F(AttributeHelperEngineTest, TheHelperMethodsAreFoundInTheEngineLibrary)
{
    // The other tests call these entries without checking them, so a helper that can't be found
    // shows up here by name.
    EXPECT_FALSE(Common().getRequiredComponents.IsEmpty());
    EXPECT_FALSE(Common().getParentTypeDisallowingMultipleInclusion.IsEmpty());
    EXPECT_FALSE(Common().checkIsEditorScript.IsEmpty());
    EXPECT_FALSE(Common().setupCoroutine_InvokeMember.IsEmpty());
    EXPECT_FALSE(Common().setupCoroutine_InvokeStatic.IsEmpty());
    EXPECT_FALSE(Common().iDisposable_Dispose.IsEmpty());
}

TEST_F(AttributeHelperEngineTest, RequiredComponentsByPlaceInTheChain)
{
    struct RequiredCase
    {
        const char* name;
        ScriptingClassPtr klass;
        int32_t length; // -1: null
    };
    // The two marked classes give arrays of different shape. Right under MonoBehaviour, a single
    // attribute's three type slots are handed out as they are, so naming just Bystander gives
    // Bystander, null, null. One level further down, only named types are collected, giving length
    // 1. Code that walks the result must skip null elements and accept a null array.
    const RequiredCase cases[] = {
        {"one attribute right under MonoBehaviour: its three types", ravlex::ClassOf<mono_test::Needy>(), 3},
        {"one level further down: the named type only", ravlex::ClassOf<mono_test::DeepNeedy>(), 1},
        {"no attribute anywhere: null", ravlex::ClassOf<mono_test::Bystander>(), -1},
        {"MonoBehaviour itself is not examined", ravlex::ClassOf<TavixEngine::MonoBehaviour>(), -1},
    };
    ScriptingClassPtr bystander = ravlex::ClassOf<mono_test::Bystander>();
    for (const RequiredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto types = reinterpret_cast<ScriptingArrayPtr>(CallWithType(Common().getRequiredComponents, c.klass));
        if (c.length < 0)
        {
            EXPECT_EQ(types, nullptr);
            continue;
        }
        // Both checks must abort the test, since the elements are read by index afterwards.
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(ScriptingArrayLengthOrZero(types), c.length);
        EXPECT_EQ(GetScriptingClassFromSystemType(ScriptingArrayGetObjectElement(types, 0)), bystander);
        // Starts after the named type: for length 3 it checks that slots 1 and 2 are null, and for
        // length 1 it does not run.
        for (int32_t i = 1; i < c.length; ++i)
            EXPECT_EQ(ScriptingArrayGetObjectElement(types, i), nullptr);
    }
    // A null type gives null.
    ScriptingInvocation invocation(Common().getRequiredComponents);
    invocation.AddObject(nullptr);
    EXPECT_EQ(invocation.Invoke(), nullptr);
}

TEST_F(AttributeHelperEngineTest, SingleInstanceMarkerOnAClassAndItsBaseNamesTheBase)
{
    // Both classes carry the marker, and the answer is the base, not the class asked about. That
    // makes all classes below SingleBase one family, of which an object may hold a single member.
    EXPECT_EQ(GetScriptParentTypeDisallowingMultipleInclusion(ravlex::ClassOf<mono_test::SingleDerived>()),
              ravlex::ClassOf<mono_test::SingleBase>());
    EXPECT_EQ(GetScriptParentTypeDisallowingMultipleInclusion(ravlex::ClassOf<mono_test::SingleBase>()),
              ravlex::ClassOf<mono_test::SingleBase>());
    // A class with no marker in its chain gives null, meaning that several may be added.
    EXPECT_EQ(GetScriptParentTypeDisallowingMultipleInclusion(ravlex::ClassOf<mono_test::Bystander>()), nullptr);
}

TEST_F(AttributeHelperEngineTest, EditorScriptMarkerIsFoundOnTheClassOrABase)
{
    const std::pair<ScriptingClassPtr, bool> cases[] = {
        {ravlex::ClassOf<mono_test::EditorOnly>(), true},
        {ravlex::ClassOf<mono_test::BelowEditorOnly>(), true},
        {ravlex::ClassOf<mono_test::Bystander>(), false},
    };
    for (const auto& [klass, expected] : cases)
    {
        SCOPED_TRACE(ScriptingClassGetName(klass));
        ScriptingObjectPtr answer = CallWithType(Common().checkIsEditorScript, klass);
        // The answer is a boxed bool. It must be known to exist before it is unboxed, so a null
        // ends the test here.
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(ravlex::UnboxValue<bool>(answer), expected);
    }
}

TEST_F(AttributeHelperEngineTest, AddingAScriptAddsTheComponentItsAttributeRequires)
{
    // Both classes get a script asset, not just the one being added, because AddComponent is to
    // add Bystander by itself.
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::Bystander>());
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::DeepNeedy>());
    ::GameObject* hero = MakeGameObject("Hero");
    std::string error;
    ASSERT_NE(::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::DeepNeedy>(), &error), nullptr);
    EXPECT_EQ(error, "");
    ASSERT_EQ(hero->GetComponentCount(), 3); // transform, the required Bystander, then the DeepNeedy
    // Index 1 shows the order: the required component goes in before the script that asked for it.
    EXPECT_EQ(static_cast<MonoBehaviour*>(hero->GetComponentAtIndex(1))->GetScriptClass(),
              ravlex::ClassOf<mono_test::Bystander>());
    EXPECT_EQ(static_cast<MonoBehaviour*>(hero->GetComponentAtIndex(2))->GetScriptClass(),
              ravlex::ClassOf<mono_test::DeepNeedy>());
}

TEST_F(AttributeHelperEngineTest, ASecondComponentOfASingleInstanceFamilyIsRefused)
{
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::SingleBase>());
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::SingleDerived>());
    ::GameObject* hero = MakeGameObject("Hero");
    std::string error;
    // The first member of the family is accepted and leaves the error text empty; the same call
    // made again must then fail.
    ASSERT_NE(::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::SingleDerived>(), &error),
              nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(::AddComponent(*hero, ClassIDs::MonoBehaviour, ravlex::ClassOf<mono_test::SingleDerived>(), &error),
              nullptr);
    // The message names three things: the class being added, the class already present and the
    // marked base that sets the limit. The first two are the same here, and the third differs
    // because the marker is resolved to SingleBase.
    EXPECT_EQ(error, "Can't add 'SingleDerived' to Hero because a 'SingleDerived' is already added to the game "
                     "object!\nA GameObject can only contain one 'SingleBase' component");
    // The transform and the first script: the refused add leaves no component behind.
    EXPECT_EQ(hero->GetComponentCount(), 2);
}

TEST_F(AttributeHelperEngineTest, CallByNameGoesThroughReflectionWhenTheParameterCannotTakeTheArgument)
{
    ::GameObject* hero = MakeGameObject("Hero");
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::Bystander>());
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    ASSERT_NE(receiver, nullptr);

    // int 5 to SetScore(long): the direct call cannot widen it, reflection's binder does.
    mono_test::Receiver::s_Last.clear();
    EXPECT_TRUE(CallMethodOnScriptComponents(*hero, "SetScore", ravlex::BoxValue<int32_t>(5)));
    EXPECT_EQ(mono_test::Receiver::s_Last, "score 5");
    // Falling back to reflection is an ordinary path, so it must succeed without logging anything.
    EXPECT_TRUE(s_Logged.empty());

    // A string to an int parameter: no method of reflection takes it; logged against the behaviour.
    mono_test::Receiver::s_Last.clear();
    CallMethodOnScriptComponents(*hero, "TakeInt", reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("3")));
    EXPECT_EQ(mono_test::Receiver::s_Last, "");
    ASSERT_EQ(s_Logged.size(), 1u);
    // Searching backwards from position 0 makes this a test of the beginning alone; whatever
    // follows the sentence in the logged text is left open.
    EXPECT_EQ(s_Logged[0].text.rfind("MissingMethodException: Method 'Game.Receiver.TakeInt' not found.", 0), 0u)
        << s_Logged[0].text;
    EXPECT_EQ(s_Logged[0].instanceID, receiver->GetInstanceID());
}

TEST_F(AttributeHelperEngineTest, InvokeMemberWithANullArgumentMatchesOnlyAParameterlessMethod)
{
    ::GameObject* hero = MakeGameObject("Hero");
    CreateMonoScriptForClass(ravlex::ClassOf<mono_test::Bystander>());
    MonoBehaviour* receiver = AddScript(hero, ravlex::ClassOf<mono_test::Receiver>());
    ASSERT_NE(receiver, nullptr);
    struct NullCase
    {
        const char* method;
        std::string received;
        std::string exception;
    };
    // A null argument is passed on as no arguments at all, not as one null argument. TakeNothing
    // therefore matches, while each one-parameter method is reported as missing, with the same
    // exception as a name that does not exist.
    const NullCase cases[] = {
        {"TakeNothing", "nothing", ""},
        {"TakeText", "", "MissingMethodException"}, // a reference parameter could take null, but gets no array
        {"TakeInt", "", "MissingMethodException"},
        {"Missing", "", "MissingMethodException"},
    };
    for (const NullCase& c : cases)
    {
        SCOPED_TRACE(c.method);
        mono_test::Receiver::s_Last.clear();
        EXPECT_EQ(InvokeMember(receiver, c.method, nullptr), c.exception);
        // For the failing rows this stays empty, which shows that no receiver method ran before
        // the exception.
        EXPECT_EQ(mono_test::Receiver::s_Last, c.received);
    }
    // A boxed int reaches a float parameter through the binder's widening.
    mono_test::Receiver::s_Last.clear();
    EXPECT_EQ(InvokeMember(receiver, "TakeFloat", ravlex::BoxValue<int32_t>(2)), "");
    EXPECT_EQ(mono_test::Receiver::s_Last, "float 2.000000");
}

} // namespace
