// BootLoader: the start-up order.
#include "game/menus/BootLoader.h"

#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "scripting/script/Time.h"

namespace game {

void BootLoader::Start()
{
    // A pause or slow motion left by a previous run must not slow the start-up.
    TavixEngine::Time::set_timeScale(1.0f);
    GameServices* services = GameServices::Instance();
    services->Initialize();
    services->GetSceneLoader()->LoadScene(ravlex::StringNew(names::AccountSceneName),
                                          static_cast<int32_t>(SceneLoadMode::Single), nullptr);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BootLoader, "Assembly-CSharp.dll", "TavixGame", "BootLoader")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update);
}
