// UpdateLinkButton: the tap hands over to the content updater, which stores the visit and opens the page.
#include "game/menus/UpdateLinkButton.h"

#include "game/services/ContentUpdater.h"
#include "game/services/GameServices.h"

namespace game {

void UpdateLinkButton::OnTap()
{
    GameServices::Instance()->GetOrCreateManager<ContentUpdater>();
    ContentUpdater::OpenStorePage();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::UpdateLinkButton, "Assembly-CSharp.dll", "TavixGame", "UpdateLinkButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update, OnTap);
}
