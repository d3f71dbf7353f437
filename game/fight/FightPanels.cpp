// FightPanels: the registration; every operation waits for its behaviour.
#include "game/fight/FightPanels.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/SoundPlayer.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/Stopwatch.h"

namespace game {

GAME_WAITING(void, PauseMenu, Subscribe, ())
GAME_WAITING(void, PauseMenu, Unsubscribe, ())
GAME_WAITING(void, PauseMenu, Show, (int64_t, int32_t))
GAME_WAITING(void, PauseMenu, Resume, ())
GAME_WAITING(void, PauseMenu, OpenOptions, ())
GAME_WAITING(void, PauseMenu, CloseOptions, ())
GAME_WAITING(void, PauseMenu, Quit, ())
GAME_WAITING(void, PauseMenu, SetButtonsEnabled, (bool))
GAME_WAITING(void, PauseMenu, StopTiming, ())
GAME_WAITING(void, ContinueOffer, Start, ())
GAME_WAITING(void, ContinueOffer, Refresh, ())
GAME_WAITING(void, ContinueOffer, Buy, ())
GAME_WAITING(void, ContinueOffer, Accept, ())
GAME_WAITING(void, ContinueOffer, Decline, ())
GAME_WAITING(void, ContinueOffer, Revive, ())
GAME_WAITING(void, ContinueOffer, Teardown, ())
GAME_WAITING(void, SoundOnCall, Start, ())
GAME_WAITING(void, SoundOnCall, Play, ())
GAME_WAITING(void, StageDressingTrigger, Apply, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::PauseMenu, "Assembly-CSharp.dll", "TavixGame", "PauseMenu")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(optionsPanel, buttonsEnabled, stopwatch);
    RAVLEX_METHODS(Subscribe, Unsubscribe, Show, Resume, OpenOptions, CloseOptions, Quit,
                   SetButtonsEnabled, StopTiming);
}

RAVLEX_DEFINE_CLASS(game::ContinueOffer, "Assembly-CSharp.dll", "TavixGame", "ContinueOffer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(gameConfig, catalog);
    RAVLEX_METHODS(Start, Refresh, Buy, Accept, Decline, Revive, Teardown);
}

RAVLEX_DEFINE_CLASS(game::SoundOnCall, "Assembly-CSharp.dll", "TavixGame", "SoundOnCall")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer);
    RAVLEX_METHODS(Start, Play);
}

RAVLEX_DEFINE_CLASS(game::StageDressingTrigger, "Assembly-CSharp.dll", "TavixGame", "StageDressingTrigger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Apply);
}
