// SceneLinks: the two fixed scene loads.
#include "game/menus/SceneLinks.h"

#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "scripting/script/Application.h"

namespace game {

// Gives each component a single method that loads a scene named by a constant, so callers pass
// nothing and neither component keeps state; only the button's method also plays the click.
void SceneLinkLoader::LoadLinkedScene()
{
    TavixEngine::Application::LoadLevelByName(panel_parts::Text(names::SettingsPauseAction));
}

void SceneLinkButton::Go()
{
    // The load is requested first, so a load that raises an error plays no click.
    TavixEngine::Application::LoadLevelByName(panel_parts::Text(names::LinkSceneName));
    panel_parts::PlayClick();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SceneLinkLoader, "Assembly-CSharp.dll", "TavixGame", "SceneLinkLoader")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, LoadLinkedScene);
}

RAVLEX_DEFINE_CLASS(game::SceneLinkButton, "Assembly-CSharp.dll", "TavixGame", "SceneLinkButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Go);
}
