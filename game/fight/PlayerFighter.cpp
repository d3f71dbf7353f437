// PlayerFighter: the registration; every operation waits for its behaviour.
#include "game/fight/PlayerFighter.h"

#include "game/fight/FightResults.h"
#include "game/fight/TouchZones.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, PlayerFighter, Start, ())
GAME_WAITING(void, PlayerFighter, Configure, (PlayerRankProgress*))
GAME_WAITING(void, PlayerFighter, MoveToSide, (ravlex::String*))
GAME_WAITING(void, PlayerFighter, OnMoveDone, ())
GAME_WAITING(void, PlayerFighter, KnockBack, (float))
GAME_WAITING(void, PlayerFighter, TakeHit, (float))
GAME_WAITING(void, PlayerFighter, Heal, ())
GAME_WAITING(void, PlayerFighter, RaiseShield, ())
GAME_WAITING(void, PlayerFighter, DropShield, ())
GAME_WAITING(void, PlayerFighter, StartPowerEffect, ())
GAME_WAITING(void, PlayerFighter, StopPowerEffect, ())
GAME_WAITING(void, PlayerFighter, Stun, ())
GAME_WAITING(void, PlayerFighter, Revive, ())
GAME_WAITING(void, PlayerFighter, Die, ())
GAME_WAITING(void, PlayerFighter, StartHurt, ())
GAME_WAITING(void, PlayerFighter, EndHurt, ())
GAME_WAITING(void, PlayerFighter, SetBusy, ())
GAME_WAITING(void, PlayerFighter, ClearBusy, ())
GAME_WAITING(void, PlayerFighter, EnableHurtBox, ())
GAME_WAITING(void, PlayerFighter, PlayEffectAnimation, ())
GAME_WAITING(void, PlayerFighter, PlayFighterSound, ())
GAME_WAITING(void, PlayerFighter, PlayClip, (ravlex::String*))
GAME_WAITING(void, PlayerFighter, PlayClipAt, (ravlex::String*, float, float, float))
GAME_WAITING(void, PlayerFighter, ShowSprite, ())
GAME_WAITING(void, PlayerFighter, HideSprite, ())
GAME_WAITING(void, PlayerFighter, ShowBar, (float))
GAME_WAITING(void, PlayerFighter, SetBar, (float))
GAME_WAITING(void, PlayerFighter, HideBar, ())
GAME_WAITING(void, PlayerFighter, DelayFollowUp, ())
GAME_WAITING(void, PlayerFighter, OnSequenceDone, (sp2dAnimatedSprite*, int32_t))
GAME_WAITING(void, PlayerFighter, OnReviveDone, (sp2dAnimatedSprite*, int32_t))
GAME_WAITING(void, PlayerFighter, EnableCanAct, ())
GAME_WAITING(float, PlayerFighter, GetHealth, ())
GAME_WAITING(float, PlayerFighter, GetMaxHealth, ())
GAME_WAITING(bool, PlayerFighter, IsAlive, ())
GAME_WAITING(bool, PlayerFighter, CanAct, ())
GAME_WAITING(bool, PlayerFighter, IsBusy, ())
GAME_WAITING(bool, PlayerFighter, IsShieldActive, ())
GAME_WAITING(bool, PlayerFighter, IsPowerEffectOn, ())
GAME_WAITING(int32_t, PlayerFighter, GetCounter, ())
GAME_WAITING(void, PlayerFighter, SetCounter, (int32_t))
GAME_WAITING(sp2dAnimatedSprite*, PlayerFighter, GetAnimSprite, ())
GAME_WAITING(PlayerRankProgress*, PlayerFighter, GetRankProgress, ())
GAME_WAITING(float, PlayerFighter, GetRankStat, (ravlex::String*))
GAME_WAITING(float, PlayerFighter, GetSpareFactorA, ())
GAME_WAITING(float, PlayerFighter, GetSpareFactorB, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::PlayerFighter, "Assembly-CSharp.dll", "TavixGame", "PlayerFighter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, maxHealth, health, defence, canAct, animSprite, animation, shieldStrength,
                  shieldRemaining, shieldActive, busy, powerEffectTime, counter, effectAnimation, powerGlowA,
                  powerGlowB, powerEffectOn, shieldSpriteA, shieldSpriteB, bar, barFrame, barMax, rankProgress,
                  leftZone, stunEffectPrefab);
    RAVLEX_METHODS(Start, Configure, MoveToSide, OnMoveDone, KnockBack, TakeHit, Heal, RaiseShield, DropShield,
                   StartPowerEffect, StopPowerEffect, Stun, Revive, Die, StartHurt, EndHurt, SetBusy, ClearBusy,
                   EnableHurtBox, PlayEffectAnimation, PlayFighterSound, PlayClip, PlayClipAt, ShowSprite,
                   HideSprite, ShowBar, SetBar, HideBar, DelayFollowUp, OnSequenceDone, OnReviveDone, EnableCanAct,
                   GetHealth, GetMaxHealth, IsAlive, CanAct, IsBusy, IsShieldActive, IsPowerEffectOn, GetCounter,
                   SetCounter, GetAnimSprite, GetRankProgress, GetRankStat, GetSpareFactorA, GetSpareFactorB);
}
