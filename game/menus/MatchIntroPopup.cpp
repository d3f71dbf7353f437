// MatchIntroPopup: the opponent's two texts and the close that starts the loadout's intro.
#include "game/menus/MatchIntroPopup.h"

#include "game/menus/LoadoutScreen.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/services/ObjectHelpers.h"

#include "scripting/script/GameObject.h"

namespace game {

// Each text object is looked up by name among this popup's own parts at the time of the call, so
// no reference is kept between calls.
void MatchIntroPopup::SetTexts(ravlex::String* name, ravlex::String* level)
{
    panel_parts::SetMeshText(RequireAlive(FindOwnPart(this, names::PlayerNameTextName)), name);
    panel_parts::SetMeshText(RequireAlive(FindOwnPart(this, names::PlayerLevelTextName)), level);
}

void MatchIntroPopup::Close()
{
    auto* camera = RequireAlive(TavixEngine::GameObject::Find(panel_parts::Text(names::UiCameraName)));
    // The loadout screen is a component of the UI camera object, so the popup reaches it without
    // holding a reference.
    panel_parts::ComponentOf<LoadoutScreen>(camera)->PlayIntroAnimation();
    // Hiding comes last and only deactivates the object; it is not destroyed.
    RequireAlive(static_cast<TavixEngine::GameObject*>(GetGameObject()))->SetActive(false);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MatchIntroPopup, "Assembly-CSharp.dll", "TavixGame", "MatchIntroPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update, SetTexts, Close);
}
