// UpdateProbe: the services, the online manager and the re-armed updater, as the game's screens reach them.
#include "tests/e2e/update_probe/UpdateProbe.h"

#include "game/services/ContentUpdater.h"
#include "game/services/GameServices.h"
#include "game/services/OnlineManager.h"

namespace e2e_scripts {

void UpdateProbe::Awake()
{
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();
    services->GetOrCreateManager<game::OnlineManager>();
    services->GetOrCreateManager<game::ContentUpdater>()->Rearm();
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::UpdateProbe, "Assembly-CSharp.dll", "E2E", "UpdateProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Awake);
}
