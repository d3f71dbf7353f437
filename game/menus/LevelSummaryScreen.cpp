// LevelSummaryScreen: the summary's start-up and its button.
#include "game/menus/LevelSummaryScreen.h"

#include "game/fight/LevelProgress.h"
#include "game/fight/SharedOverlays.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/services/AnalyticsEvents.h"
#include "scripting/script/Application.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Transform.h"

namespace game {

namespace summary_ui {

TavixEngine::GameObject* ChildObject(TavixEngine::Component* owner, const char* name)
{
    auto* transform = AsClass<TavixEngine::Transform>(owner->GetTransform());
    TavixEngine::Transform* child = RequireAlive(RequireAlive(transform)->Find(panel_parts::Text(name)));
    return AsClass<TavixEngine::GameObject>(child->GetGameObject());
}

} // namespace summary_ui

void LevelSummaryScreen::Start()
{
    panel_parts::Services()->GetOrCreateManager<LoadingOverlay>()->Hide();
    TavixEngine::GameObject* holder = TavixEngine::GameObject::Find(panel_parts::Text(names::LevelProgressObjectName));
    // A scene without the level progress stops here at the null-reference error, its texts left as they are.
    levelProgress = panel_parts::ComponentOf<LevelProgress>(holder);
    const int32_t level = TavixEngine::PlayerPrefs::GetIntOrZero(panel_parts::Text(names::LevelNumberKey));
    panel_parts::SetMeshText(summary_ui::ChildObject(this, names::LevelNumberTextChild), ravlex::Int32ToString(level));
    // Nothing else in this scene loads the progress, so its count of configured levels comes from this load. The
    // number is read before it, as stored (a first load stores level 1); the summary only shows, it does not advance.
    levelProgress->Load(false);
    panel_parts::SetMeshText(summary_ui::ChildObject(this, names::LevelCountTextChild),
                             ravlex::Int32ToString(levelProgress->levelCount));
    auto* analytics = panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, panel_parts::Text(names::AnalyticsActionKey),
                           panel_parts::Text(names::LevelSummaryValue));
}

void LevelSummaryScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(panel_parts::Text(names::MenuSceneName));
    panel_parts::PlayClick();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LevelSummaryScreen, "Assembly-CSharp.dll", "TavixGame", "LevelSummaryScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(levelProgress);
    RAVLEX_METHODS(Start, GoToMenu);
}
