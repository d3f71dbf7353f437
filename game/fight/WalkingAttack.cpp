// WalkingAttack: the registration; every operation waits for its behaviour.
#include "game/fight/WalkingAttack.h"

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, WalkingAttack, Init, ())
GAME_WAITING(void, WalkingAttack, Deactivate, ())
GAME_WAITING(void, WalkingAttack, Launch, ())
GAME_WAITING(void, WalkingAttack, Pause, ())
GAME_WAITING(void, WalkingAttack, Resume, ())
GAME_WAITING(void, WalkingAttack, Update, ())
GAME_WAITING(void, ReturnableWalker, Start, ())
GAME_WAITING(void, ReturnableWalker, Init, ())
GAME_WAITING(void, ReturnableWalker, Deactivate, ())
GAME_WAITING(void, ReturnableWalker, Update, ())
GAME_WAITING(void, ReturnableWalker, SendBack, ())
GAME_WAITING(void, ReturnableWalker, OnReturnClipDone, (sp2dAnimatedSprite*))
GAME_WAITING(void, HomingWalker, Init, ())
GAME_WAITING(void, HomingWalker, Update, ())
GAME_WAITING(void, BobbingWalker, Start, ())
GAME_WAITING(void, BobbingWalker, Deactivate, ())
GAME_WAITING(void, BobbingWalker, Update, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::WalkingAttack, "Assembly-CSharp.dll", "TavixGame", "WalkingAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(speed, savedSpeed, walked, unit, boss, sprite, shadow);
    RAVLEX_METHODS(Launch, Pause, Resume, Update);
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}

RAVLEX_DEFINE_CLASS(game::ReturnableWalker, "Assembly-CSharp.dll", "TavixGame", "ReturnableWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(soundPlayer, returned, returnEffectPrefab, returnSpeed, returnDamage);
    RAVLEX_METHODS(Start, Update, SendBack, OnReturnClipDone);
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}

RAVLEX_DEFINE_CLASS(game::HomingWalker, "Assembly-CSharp.dll", "TavixGame", "HomingWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(target, verticalSpeed);
    RAVLEX_METHODS(Update);
    RAVLEX_VIRTUAL_METHOD(Init);
}

RAVLEX_DEFINE_CLASS(game::BobbingWalker, "Assembly-CSharp.dll", "TavixGame", "BobbingWalker")
{
    b.Parent<game::WalkingAttack>();
    RAVLEX_FIELDS(bobStart, bobPeriod, bobAmplitude, box, spriteHome);
    RAVLEX_METHODS(Start, Update);
    RAVLEX_VIRTUAL_METHOD(Deactivate);
}
