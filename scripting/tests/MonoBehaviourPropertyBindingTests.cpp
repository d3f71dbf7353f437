// Tests of the animation binding of a script component's enabled state.
#include "scripting/MonoBehaviourPropertyBinding.h"

#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/tests/ScriptWrapperTestClasses.h"

#include <gtest/gtest.h>

namespace {

// Checks how an animation curve drives the enabled state of a script component, from the binding's
// registration through its path matching to values written and read back. The fixture creates the
// binding once the scene is up and destroys it before the scene goes, so a test body starts with
// it registered under type 24.
class MonoBehaviourPropertyBindingTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        CreateMonoBehaviourPropertyBinding();
    }
    void TearDown() override
    {
        DestroyMonoBehaviourPropertyBinding();
        ScriptSceneTest::TearDown();
    }
};

TEST_F(MonoBehaviourPropertyBindingTest, RegisteredForScriptComponentsUnderTypeTwentyFour)
{
    AnimationBindingCache& cache = GetAnimationBindingCache();
    EXPECT_EQ(cache.GetBinding(24), GetMonoBehaviourPropertyBinding());
    EXPECT_EQ(cache.GetBindingClassID(24), ClassIDs::MonoBehaviour);
    // Destroying has to clear both ways to the binding, the cache entry and the global getter.
    DestroyMonoBehaviourPropertyBinding();
    EXPECT_EQ(cache.GetBinding(24), nullptr);
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);
    // TearDown destroys the binding again, so the test leaves it created, as SetUp did.
    CreateMonoBehaviourPropertyBinding();
}

TEST_F(MonoBehaviourPropertyBindingTest, OnlyTheEnabledFloatCurveBinds)
{
    const IAnimationBinding& binding = *GetMonoBehaviourPropertyBinding();
    GenericBinding generic;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    // The same path is refused when the flag is true, and names match by case: m_enabled does not
    // bind.
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Speed", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_enabled", false, generic));

    MonoBehaviour* component = AddScript(MakeGameObject("Hero"), ravlex::ClassOf<wrapper_test::Runner>());
    BoundProperty bound;
    EXPECT_EQ(binding.BindValue(*component, generic, bound), 100001);
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), 0);
    EXPECT_EQ(binding.PropertyPathToAttributeName(nullptr, "m_Enabled"), "");
    EXPECT_EQ(binding.BoundIndexToPropertyPath(0), "");
}

TEST_F(MonoBehaviourPropertyBindingTest, CurveValueNearZeroDisables)
{
    MonoBehaviour* component = AddScript(MakeGameObject("Hero"), ravlex::ClassOf<wrapper_test::Runner>());
    const IAnimationBinding& binding = *GetMonoBehaviourPropertyBinding();
    BoundProperty bound;
    bound.customBinding = GetMonoBehaviourPropertyBinding();
    bound.target = component;
    struct ValueCase
    {
        float value;
        bool enabled;
    };
    // Distance from zero decides, not sign: -0.5 enables, while 0.0005 and -0.001 disable. The
    // results alternate, so each write from the second on must change the state the one before
    // left.
    const ValueCase cases[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {0.002f, true}, {-0.001f, false}};
    for (const ValueCase& c : cases)
    {
        binding.SetFloatValue(bound, c.value);
        EXPECT_EQ(component->GetEnabled(), c.enabled) << c.value;
        // Reads give the state as exactly 1 or 0, not the curve's value: after -0.5 the result is
        // 1.
        EXPECT_EQ(binding.GetFloatValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
}

} // namespace
