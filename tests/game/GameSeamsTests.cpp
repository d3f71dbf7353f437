// The game folders' seams on the engine's game objects: the services' pause step reaching the fight's registered
// manager, the menu badge message, and the script API calls the game adds (the array form of the component search
// below a component).
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/FightPause.h"
#include "game/services/MenuBadge.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seam_test {

// The fight's manager as the pause step sees it: paused or not, and how often its menu opened.
struct FlowManager : TavixEngine::MonoBehaviour, game::FightPause {
    FlowManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FlowManager, TavixEngine::MonoBehaviour)
    bool paused = false;
    int32_t menusOpened = 0;
    bool IsPaused() override { return paused; }
    void OpenPauseMenu() override
    {
        ++menusOpened;
        paused = true;
    }
};

// The menu screen as the badge message reaches it.
struct Menu : TavixEngine::MonoBehaviour {
    Menu() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Menu, TavixEngine::MonoBehaviour)
    void ShowNotificationBadge(int32_t count) { Shown().push_back(count); }
    static std::vector<int32_t>& Shown()
    {
        static std::vector<int32_t> shown;
        return shown;
    }
};

// A component class to search for.
struct Marker : TavixEngine::MonoBehaviour {
    Marker() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Marker, TavixEngine::MonoBehaviour)
};

} // namespace seam_test

RAVLEX_DECLARE_CLASS(seam_test::FlowManager)
RAVLEX_DECLARE_CLASS(seam_test::Menu)
RAVLEX_DECLARE_CLASS(seam_test::Marker)

RAVLEX_DEFINE_CLASS(seam_test::FlowManager, "Assembly-CSharp.dll", "SeamTest", "FlowManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Interface<game::FightPause>();
    RAVLEX_FIELDS(paused, menusOpened);
    b.Method("IsPaused", &seam_test::FlowManager::IsPaused, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("OpenPauseMenu", &seam_test::FlowManager::OpenPauseMenu,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
}

RAVLEX_DEFINE_CLASS(seam_test::Menu, "Assembly-CSharp.dll", "SeamTest", "Menu")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("ShowNotificationBadge", &seam_test::Menu::ShowNotificationBadge);
}

RAVLEX_DEFINE_CLASS(seam_test::Marker, "Assembly-CSharp.dll", "SeamTest", "Marker")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

namespace {

using seam_test::FlowManager;

class GameSeamsTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        seam_test::Menu::Shown().clear();
    }
    void TearDown() override
    {
        game::UnregisterFightPause(registered);
        ScriptSceneTest::TearDown();
    }

    template <class T>
    T* ScriptOf(::GameObject* native)
    {
        return static_cast<T*>(GetOrCreateScriptingObject(AddScript(native, ravlex::ClassOf<T>())));
    }

    TavixEngine::MonoBehaviour* registered = nullptr;
};

TEST_F(GameSeamsTest, ThePauseStepOpensTheMenuOnlyOfARegisteredUnpausedManagerAliveOnTheFlowObject)
{
    EXPECT_FALSE(game::OpenFightPauseMenu()) << "nothing registered";

    // A manager on an object of another name is never reached.
    FlowManager* elsewhere = ScriptOf<FlowManager>(MakeGameObject("SomethingElse"));
    game::RegisterFightPause(registered = elsewhere);
    EXPECT_FALSE(game::OpenFightPauseMenu());
    EXPECT_EQ(elsewhere->menusOpened, 0);

    ::GameObject* flowObject = MakeGameObject(game::names::kGameFlowObjectName);
    FlowManager* manager = ScriptOf<FlowManager>(flowObject);
    EXPECT_FALSE(game::OpenFightPauseMenu()) << "the object's manager is not the registered one";
    game::RegisterFightPause(registered = manager);
    EXPECT_TRUE(game::OpenFightPauseMenu());
    EXPECT_EQ(manager->menusOpened, 1);
    EXPECT_FALSE(game::OpenFightPauseMenu()) << "a paused manager keeps its menu";
    manager->paused = false;
    EXPECT_TRUE(game::OpenFightPauseMenu());
    EXPECT_EQ(manager->menusOpened, 2);

    // Destroyed, the manager is no longer reached, though its script object is still registered.
    manager->paused = false;
    DestroyObjectWithChecks(flowObject, false);
    EXPECT_FALSE(game::OpenFightPauseMenu());
    EXPECT_EQ(manager->menusOpened, 2);

    // Gone from the registry, a live manager on the flow object is not reached either.
    ::GameObject* again = MakeGameObject(game::names::kGameFlowObjectName);
    FlowManager* next = ScriptOf<FlowManager>(again);
    game::RegisterFightPause(next);
    game::UnregisterFightPause(next);
    EXPECT_FALSE(game::OpenFightPauseMenu());
    EXPECT_EQ(next->menusOpened, 0);
}

TEST_F(GameSeamsTest, TheBadgeMessageReachesTheMenuObjectAndIsNothingWithoutOne)
{
    game::ShowMenuNotificationBadge(3);
    EXPECT_TRUE(seam_test::Menu::Shown().empty()) << "no menu object: nothing, and no error";

    // The object without a receiver of the message: nothing either.
    ::GameObject* menuObject = MakeGameObject(game::names::UiCameraName);
    game::ShowMenuNotificationBadge(4);
    EXPECT_TRUE(seam_test::Menu::Shown().empty());

    ScriptOf<seam_test::Menu>(menuObject);
    game::ShowMenuNotificationBadge(7);
    game::ShowMenuNotificationBadge(-2);
    EXPECT_EQ(seam_test::Menu::Shown(), (std::vector<int32_t>{7, -2}));
}

TEST_F(GameSeamsTest, TheArrayFormOfTheSearchBelowAComponentKeepsTheEnginesOrderAndRefusesOtherTypes)
{
    // root -> left -> leftLeaf, and root -> hidden (inactive) -> hiddenLeaf, and root -> right.
    ::GameObject* root = MakeGameObject("Root");
    ::GameObject* left = MakeGameObject("Left", root->FindTransform());
    ::GameObject* leftLeaf = MakeGameObject("LeftLeaf", left->FindTransform());
    ::GameObject* hidden = MakeGameObject("Hidden", root->FindTransform(), false);
    ::GameObject* hiddenLeaf = MakeGameObject("HiddenLeaf", hidden->FindTransform());
    ::GameObject* right = MakeGameObject("Right", root->FindTransform());
    auto* first = ScriptOf<seam_test::Marker>(root);
    auto* second = ScriptOf<seam_test::Marker>(root);
    auto* leftMarker = ScriptOf<seam_test::Marker>(left);
    auto* leafMarker = ScriptOf<seam_test::Marker>(leftLeaf);
    ScriptOf<seam_test::Marker>(hiddenLeaf);
    auto* rightMarker = ScriptOf<seam_test::Marker>(right);
    ravlex::Object* markerType = ravlex::ClassGetTypeObject(ravlex::ClassOf<seam_test::Marker>());

    // Asked from the left child's marker: only its own subtree.
    auto names = [](ravlex::Array* found) {
        std::vector<TavixEngine::Object*> objects;
        auto* array = static_cast<ravlex::ArrayOf<TavixEngine::Object*>*>(found);
        for (int32_t i = 0; i < array->Length(); ++i)
            objects.push_back((*array)[i]);
        return objects;
    };
    EXPECT_EQ(names(first->GetComponentsInChildrenOfType(markerType)),
              (std::vector<TavixEngine::Object*>{first, second, leftMarker, leafMarker, rightMarker}));
    EXPECT_EQ(names(leftMarker->GetComponentsInChildrenOfType(markerType)),
              (std::vector<TavixEngine::Object*>{leftMarker, leafMarker}));

    ravlex::Object* textType = ravlex::ClassGetTypeObject(ravlex::ClassOf<ravlex::String>());
    EXPECT_EQ(RaisedBy([&] { first->GetComponentsInChildrenOfType(textType); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { first->GetComponentsInChildrenOfType(nullptr); }), "System.ArgumentException");
}

} // namespace
