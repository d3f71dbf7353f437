// StageDressingSelector: the registration; every operation waits for its behaviour.
#include "game/fight/StageDressingSelector.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/PrefsStore.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, WeightedBag, Add, (StageDressing*, int32_t))
GAME_WAITING(StageDressing*, WeightedBag, Next, ())
GAME_WAITING(void, StageDressingSelector, Start, ())
GAME_WAITING(void, StageDressingSelector, ShowNext, (bool))
GAME_WAITING(void, StageDressingSelector, ShowNamed, (ravlex::String*, bool))
GAME_WAITING(void, StageDressingSelector, Select, (ravlex::String*, ravlex::String*, bool))
GAME_WAITING(void, StageDressingSelector, ApplyDressing, ())
GAME_WAITING(ravlex::String*, StageDressingSelector, GetCurrentName, ())
GAME_WAITING(void, StageDressingSelector, ApplyProgressUnlocks, ())
GAME_WAITING(void, StageDressingSelector, RebuildBag, (int32_t))

} // namespace game

RAVLEX_DEFINE_CLASS(game::StageDressing, "Assembly-CSharp.dll", "TavixGame", "StageDressing")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(name, unlocked);
}

RAVLEX_DEFINE_CLASS(game::WeightedBag, "Assembly-CSharp.dll", "TavixGame", "WeightedBag")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(items, current, cursor);
    RAVLEX_METHODS(Add, Next);
}

RAVLEX_DEFINE_CLASS(game::StageDressingSelector, "Assembly-CSharp.dll", "TavixGame", "StageDressingSelector")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(prefs, current, extraPrefab, extraInstance, player, dressings, changeEffect, bag);
    RAVLEX_METHODS(Start, ShowNext, ShowNamed, Select, ApplyDressing, GetCurrentName, ApplyProgressUnlocks, RebuildBag);
}
