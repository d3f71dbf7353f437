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
    // Without a game object nothing produced a text: an empty one is logged with ID 0.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Texts()[0].rfind("Can't add component because class 'Lantern' doesn't exist!", 0), 0u)
        << capture.Texts()[0];
    EXPECT_EQ(hero->GetComponentCount(), 1);

    ScriptingObjectPtr light = AddComponentByNameForScript(hero, "Light");
    ASSERT_EQ(hero->GetComponentCount(), 2);
    EXPECT_NE(light, nullptr);
    EXPECT_EQ(light, hero->GetComponentAtIndex(1)->GetScriptWrapper());
}

TEST_F(GameObjectScriptHelpersTest, AddsByScriptType)
{
    ::GameObject* hero = MakeGameObject("Hero");
    // An engine class's script type adds that engine class and answers its wrapper.
    ScriptingClassPtr cameraClass = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", "Camera");
    ASSERT_NE(cameraClass, nullptr);
    ScriptingObjectPtr camera = AddComponentByScriptType(hero, ScriptingClassGetTypeObject(cameraClass));
    ASSERT_EQ(hero->GetComponentCount(), 2);
    EXPECT_EQ(hero->GetComponentAtIndex(1)->GetClassID(), ClassIDs::Camera);
    EXPECT_NE(camera, nullptr);
    EXPECT_EQ(camera, hero->GetComponentAtIndex(1)->GetScriptWrapper());

    // A script component type gets its script asset first, then a script component on the game object.
    ScriptingClassPtr shooter = ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", "Shooter");
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(FindMonoScriptByClass(manager->GetScripts(), shooter), nullptr);
    AddComponentByScriptType(hero, ScriptingClassGetTypeObject(shooter));
    EXPECT_NE(FindMonoScriptByClass(manager->GetScripts(), shooter), nullptr);
    ASSERT_EQ(hero->GetComponentCount(), 3);
    EXPECT_EQ(hero->GetComponentAtIndex(2)->GetClassID(), ClassIDs::MonoBehaviour);

    // No type, or no game object: nothing is added.
    EXPECT_EQ(AddComponentByScriptType(hero, nullptr), nullptr);
    EXPECT_EQ(AddComponentByScriptType(nullptr, ScriptingClassGetTypeObject(cameraClass)), nullptr);
    EXPECT_EQ(hero->GetComponentCount(), 3);
}
