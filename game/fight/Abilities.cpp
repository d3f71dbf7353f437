// Abilities: the constructors and the registration; every other operation waits for its behaviour.
#include "game/fight/Abilities.h"

#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

Ability::Ability() : startClip(ravlex::StringEmpty()), holdClip(ravlex::StringEmpty()), effectClip(ravlex::StringEmpty())
{
}

AbilityManager::AbilityManager() : abilities(ravlex::New<ravlex::List<Ability*>>()) {}

GAME_WAITING(void, Ability, Init, ())
GAME_WAITING(void, Ability, Prepare, ())
GAME_WAITING(void, Ability, Begin, ())
GAME_WAITING(void, Ability, Stop, ())
GAME_WAITING(int32_t, Ability, GetCost, ())
GAME_WAITING(void, Ability, Activate, ())
GAME_WAITING(void, Ability, Finish, ())
GAME_WAITING(bool, Ability, Tick, ())
GAME_WAITING(bool, Ability, IsReadyToBegin, ())
GAME_WAITING(void, Ability, PlaceHitBox, (TavixEngine::Vector3, TavixEngine::Vector2))
GAME_WAITING(void, Ability, EnableHitBox, ())
GAME_WAITING(void, Ability, DisableHitBox, ())
GAME_WAITING(bool, Ability, IsHitBoxEnabled, ())
GAME_WAITING(void, Ability, MarkFinished, ())
GAME_WAITING(void, Ability, OnStartAnimationDone, (sp2dAnimatedSprite*, int32_t))
GAME_WAITING(void, Ability, OnEffectAnimationDone, (sp2dAnimatedSprite*, int32_t))
GAME_WAITING(void, ShotAbility, Init, ())
GAME_WAITING(void, ShotAbility, Prepare, ())
GAME_WAITING(void, ShotAbility, Begin, ())
GAME_WAITING(void, ShotAbility, Repeat, ())
GAME_WAITING(void, TimedAbility, Init, ())
GAME_WAITING(void, TimedAbility, Prepare, ())
GAME_WAITING(void, TimedAbility, Begin, ())
GAME_WAITING(void, TimedAbility, Stop, ())
GAME_WAITING(void, TimedAbility, Repeat, ())
GAME_WAITING(void, StrikeAbility, Init, ())
GAME_WAITING(void, StrikeAbility, Prepare, ())
GAME_WAITING(void, StrikeAbility, Begin, ())
GAME_WAITING(void, StrikeAbility, Repeat, ())
float StrikeAbility::GetStrength() { return strength; }
GAME_WAITING(void, AbilityManager, Start, ())
GAME_WAITING(void, AbilityManager, Update, ())
GAME_WAITING(void, AbilityManager, InitAbilities, ())
GAME_WAITING(bool, AbilityManager, TryActivate, (int32_t))
GAME_WAITING(bool, AbilityManager, BeginActiveIfReady, ())
GAME_WAITING(void, AbilityManager, StopActive, ())
GAME_WAITING(void, AbilityManager, RequestStop, ())
GAME_WAITING(void, AbilityManager, CancelRepeat, ())
GAME_WAITING(void, AbilityManager, RepeatStep, ())
GAME_WAITING(bool, AbilityManager, IsAbilityRunning, ())
GAME_WAITING(bool, AbilityManager, IsAbilityRunningForGear, ())
Ability* AbilityManager::GetActive() { return active; }
GAME_WAITING(void, AbilityManager, ClearActive, ())
GAME_WAITING(TavixEngine::GameObject*, AbilityManager, LoadPrefab, (ravlex::String*))
GAME_WAITING(TavixEngine::GameObject*, AbilityManager, SpawnClone, (TavixEngine::GameObject*))
// Waits for the abilities' boosted flag.
GAME_WAITING(bool, AbilityManager, IsBoosted, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::Ability, "Assembly-CSharp.dll", "TavixGame", "Ability")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(kindId, fightController, gameFlow, manager, player, startSprite, effectSprite, hitBox, finished, cost,
                  startClip, holdClip, effectClip, mode, power, amount, running, delayed, repeating, interval,
                  soundPlayer, loopSound, suppressNextBegin);
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Prepare);
    RAVLEX_VIRTUAL_METHOD(Begin);
    RAVLEX_VIRTUAL_METHOD(Stop);
    RAVLEX_VIRTUAL_METHOD(Repeat);
    RAVLEX_VIRTUAL_METHOD(GetCost);
    RAVLEX_METHODS(Activate, Finish, Tick, IsReadyToBegin, PlaceHitBox, EnableHitBox, DisableHitBox, IsHitBoxEnabled,
                   MarkFinished, OnStartAnimationDone, OnEffectAnimationDone);
}

RAVLEX_DEFINE_CLASS(game::ShotAbility, "Assembly-CSharp.dll", "TavixGame", "ShotAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(projectilePrefab, projectileOffset, hitBoxOffset, hitBoxSize);
}

RAVLEX_DEFINE_CLASS(game::TimedAbility, "Assembly-CSharp.dll", "TavixGame", "TimedAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(hitBoxOffset, hitBoxSize);
}

RAVLEX_DEFINE_CLASS(game::StrikeAbility, "Assembly-CSharp.dll", "TavixGame", "StrikeAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(ownSoundPlayer, hitBoxOffset, hitBoxSize, strength);
    RAVLEX_METHODS(GetStrength);
}

RAVLEX_DEFINE_CLASS(game::AbilityManager, "Assembly-CSharp.dll", "TavixGame", "AbilityManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, gameFlow, abilities, active, stopRequested, prefs);
    RAVLEX_METHODS(Start, Update, InitAbilities, TryActivate, BeginActiveIfReady, StopActive, RequestStop, CancelRepeat,
                   RepeatStep, IsAbilityRunning, IsAbilityRunningForGear, GetActive, ClearActive, LoadPrefab,
                   SpawnClone, IsBoosted);
}
