// GameObjectScriptHelpers tests: components added for scripts by name and by script type, and the logged refusals.
#include "scripting/GameObjectScriptHelpers.h"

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
