// FightEffects: the registration; every operation waits for its behaviour.
#include "game/fight/FightEffects.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/DigitDisplay.h"
#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

namespace game {

GAME_WAITING(void, ComboPopup, Start, ())
GAME_WAITING(void, ComboPopup, Show, ())
GAME_WAITING(void, ComboPopup, SetCount, (int32_t))
GAME_WAITING(void, ComboPopup, Hide, ())
GAME_WAITING(void, ComboPopup, Deactivate, ())
GAME_WAITING(void, SpriteEffect, Awake, ())
GAME_WAITING(void, SpriteEffect, Update, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::ComboPopup, "Assembly-CSharp.dll", "TavixGame", "ComboPopup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(animation, digits, depthReference);
    RAVLEX_METHODS(Start, Show, SetCount, Hide, Deactivate);
}

RAVLEX_DEFINE_CLASS(game::SpriteEffect, "Assembly-CSharp.dll", "TavixGame", "SpriteEffect")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, animation);
    RAVLEX_METHODS(Awake, Update);
}
