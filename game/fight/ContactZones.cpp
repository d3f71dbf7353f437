// ContactZones: the registrations; every operation waits for its behaviour.
#include "game/fight/ContactZones.h"

#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/DepthSortItem.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"

namespace game {

GAME_WAITING(void, PlayerStrikeZone, Start, ())
GAME_WAITING(void, PlayerStrikeZone, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(bool, PlayerStrikeZone, IsAligned, (TavixEngine::Collider*))
GAME_WAITING(void, PlayerStrikeZone, Kill, (TavixEngine::GameObject*))

GAME_WAITING(void, PlayerHitReceiver, Start, ())
GAME_WAITING(void, PlayerHitReceiver, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(void, PlayerHitReceiver, ClearStrikeSeen, (TavixEngine::Collider*))

GAME_WAITING(void, MissZone, Start, ())
GAME_WAITING(void, MissZone, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(void, MissZone, AddToCounter, (int32_t))
GAME_WAITING(void, MissZone, AddFour, ())

GAME_WAITING(void, ExtraObject, Start, ())
GAME_WAITING(void, ExtraObject, Update, ())
GAME_WAITING(void, ExtraObject, OnTriggerEnter, (TavixEngine::Collider*))
GAME_WAITING(bool, ExtraObject, IsAligned, ())
GAME_WAITING(void, ExtraObject, Finish, ())
GAME_WAITING(void, ExtraObject, DestroyAndRenew, ())
GAME_WAITING(void, ExtraObject, DestroySelf, ())
GAME_WAITING(void, ExtraObject, ShowRest, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::PlayerStrikeZone, "Assembly-CSharp.dll", "TavixGame", "PlayerStrikeZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, gameFlow, boss, catchWidth, effectPrefab, prefs, analytics);
    RAVLEX_METHODS(Start, OnTriggerEnter, IsAligned, Kill);
}

RAVLEX_DEFINE_CLASS(game::PlayerHitReceiver, "Assembly-CSharp.dll", "TavixGame", "PlayerHitReceiver")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(player, widthNormal, widthStrike, widthWide, firstStrikeSeen, effectPrefab, boss, soundPlayer,
                  analytics);
    RAVLEX_METHODS(Start, OnTriggerEnter, ClearStrikeSeen);
}

RAVLEX_DEFINE_CLASS(game::MissZone, "Assembly-CSharp.dll", "TavixGame", "MissZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, label, counter, boss);
    RAVLEX_METHODS(Start, OnTriggerEnter, AddToCounter, AddFour);
}

RAVLEX_DEFINE_CLASS(game::ExtraObject, "Assembly-CSharp.dll", "TavixGame", "ExtraObject")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(boss, bossDepth, widthAbove, widthBelow, restSprite, landSprite, fallSprite, landed, landingY,
                  gravity, fallTime);
    RAVLEX_METHODS(Start, Update, OnTriggerEnter, IsAligned, Finish, DestroyAndRenew, DestroySelf, ShowRest);
}
