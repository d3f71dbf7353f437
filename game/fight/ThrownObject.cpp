// ThrownObject: the registration; every operation waits for its behaviour.
#include "game/fight/ThrownObject.h"

#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, ThrownObject, Awake, ())
GAME_WAITING(void, ThrownObject, OnSpawned, ())
GAME_WAITING(void, ThrownObject, Update, ())
GAME_WAITING(void, ThrownObject, FollowAnchor, ())
GAME_WAITING(void, ThrownObject, EnableCollider, ())
GAME_WAITING(void, ThrownObject, Finish, ())
GAME_WAITING(void, ThrownObject, OnCloseEvent, ())
GAME_WAITING(void, ThrownObject, SetTier, (int32_t))
GAME_WAITING(void, ThrownObject, ApplyTierSprites, (ravlex::String*))
GAME_WAITING(void, ThrownObject, SetPaused, (bool))
GAME_WAITING(void, ThrownObject, OnDespawned, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::ThrownObject, "Assembly-CSharp.dll", "TavixGame", "ThrownObject")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, animation, collider, boss, closing, paused, parts, openStartTime);
    RAVLEX_METHODS(Awake, OnSpawned, Update, FollowAnchor, EnableCollider, Finish, OnCloseEvent, SetTier, ApplyTierSprites, SetPaused, OnDespawned);
}
