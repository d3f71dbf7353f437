// GameObjectScriptHelpers tests: components added for scripts by name and by script type, and the logged refusals.
#include "scripting/GameObjectScriptHelpers.h"

#include "scripting/MonoScript.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "object/GameObject.h"

namespace {
using GameObjectScriptHelpersTest = ScriptSceneTest;
} // namespace

TEST_F(GameObjectScriptHelpersTest, AddsByNameAndLogsRefusals)
{
    ::GameObject* hero = MakeGameObject("Hero");
    LogCapture capture;
    EXPECT_EQ(AddComponentByNameForScript(hero, "Lantern"), nullptr);
    EXPECT_EQ(AddComponentByNameForScript(nullptr, "Light"), nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Texts()[0].rfind("Can't add component because class 'Lantern' doesn't exist!", 0), 0u)
        << capture.Texts()[0];
    EXPECT_EQ(hero->GetComponentCount(), 1);

    ScriptingObjectPtr light = AddComponentByNameForScript(hero, "Light");
    ASSERT_EQ(hero->GetComponentCount(), 2);
    EXPECT_NE(light, nullptr);
    EXPECT_EQ(light, hero->GetComponentAtIndex(1)->GetScriptWrapper());
}

TEST_F(GameObjectScriptHelpersTest, AddsByScriptTypeCreatingTheMissingScriptAsset)
{
    ::GameObject* hero = MakeGameObject("Hero");
    ScriptingClassPtr shooter = ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", "Shooter");
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(FindMonoScriptByClass(manager->GetScripts(), shooter), nullptr);
    LogCapture capture;
    ScriptingObjectPtr instance = AddComponentByScriptType(hero, ScriptingClassGetTypeObject(shooter));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(instance), shooter);
    EXPECT_NE(FindMonoScriptByClass(manager->GetScripts(), shooter), nullptr);
    EXPECT_EQ(AddComponentByScriptType(hero, nullptr), nullptr);
}
