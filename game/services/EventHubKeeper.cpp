// EventHubKeeper: the event hub's keeper across scene loads.
#include "game/services/EventHubKeeper.h"

#include "game/services/EventHub.h"

namespace game {

void EventHubKeeper::Awake()
{
    TavixEngine::Object::DontDestroyOnLoad(static_cast<TavixEngine::Object*>(GetGameObject()));
}

void EventHubKeeper::OnLevelWasLoaded(int32_t)
{
    EventHub::Cleanup();
}

} // namespace game

// Its two messages register by themselves.
RAVLEX_DEFINE_CLASS(game::EventHubKeeper, "Assembly-CSharp.dll", "TavixGame", "EventHubKeeper")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
