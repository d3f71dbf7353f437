// ComboChallenge: the registration; every operation waits for its behaviour.
#include "game/fight/ComboChallenge.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, ComboChallenge, Start, ())
GAME_WAITING(void, ComboChallenge, Show, (int32_t, ravlex::List<int32_t>*, int32_t))
GAME_WAITING(void, ComboChallenge, RegisterHit, (int32_t, int32_t))
GAME_WAITING(void, ComboChallenge, RegisterMiss, (int32_t, int32_t))
GAME_WAITING(bool, ComboChallenge, Contains, (int32_t))
GAME_WAITING(void, ComboChallenge, Close, ())
GAME_WAITING(void, ComboChallenge, DestroyIcons, ())
GAME_WAITING(bool, ComboChallenge, IsActive, ())
GAME_WAITING(int32_t, ComboChallenge, GetMarkersToPlace, ())
GAME_WAITING(void, ComboChallenge, CountDownMarkers, ())
GAME_WAITING(void, ComboIcon, Setup, (int32_t, int32_t))
GAME_WAITING(void, ComboIcon, FindParts, ())
GAME_WAITING(void, ComboIcon, MarkHit, ())
GAME_WAITING(void, ComboIcon, MarkMissed, ())
GAME_WAITING(int32_t, ComboIcon, GetSerial, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::ComboChallenge, "Assembly-CSharp.dll", "TavixGame", "ComboChallenge")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, panelPrefab, iconPrefab, panel, key, icons, remaining, active, markersToPlace, gameFlow,
                  done);
    RAVLEX_METHODS(Start, Show, RegisterHit, RegisterMiss, Contains, Close, DestroyIcons, IsActive, GetMarkersToPlace,
                   CountDownMarkers);
}

RAVLEX_DEFINE_CLASS(game::ComboIcon, "Assembly-CSharp.dll", "TavixGame", "ComboIcon")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(iconKind8, iconKinds0to2, iconKind6, iconKinds20to22, iconKinds11to13, iconKinds14to16,
                  iconKinds17to19, hitMark, missMark, animation, state, kind, serial);
    RAVLEX_METHODS(Setup, FindParts, MarkHit, MarkMissed, GetSerial);
}
