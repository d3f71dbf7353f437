// BossUnit: the registration; every operation waits for its behaviour.
#include "game/fight/BossUnit.h"

#include "game/fight/FightController.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/WaitingOperation.h"
#include "game/fight/WeightedChooser.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

namespace game {

GAME_WAITING(void, BossUnit, Awake, ())
GAME_WAITING(void, BossUnit, OnSpawned, ())
GAME_WAITING(void, BossUnit, OnDespawned, ())
GAME_WAITING(void, BossUnit, Init, ())
GAME_WAITING(void, BossUnit, Launch, ())
GAME_WAITING(void, BossUnit, SetTier, (int32_t))
GAME_WAITING(void, BossUnit, Pause, ())
GAME_WAITING(void, BossUnit, Resume, ())
GAME_WAITING(void, BossUnit, DropLoot, ())
GAME_WAITING(void, BossUnit, Update, ())
GAME_WAITING(int32_t, BossUnit, GetGroupNumber, ())
GAME_WAITING(int32_t, BossUnit, GetSerial, ())
GAME_WAITING(bool, BossUnit, IsIdle, ())
GAME_WAITING(bool, BossUnit, IsDetached, ())
GAME_WAITING(bool, BossUnit, WasSeen, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossUnit, "Assembly-CSharp.dll", "TavixGame", "BossUnit")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(tier, kind, groupNumber, idle, boss, seen, serial, dropChooser, dropSpawner, marker, tierBadge,
                  tierBody);
    RAVLEX_METHODS(Awake, OnSpawned, OnDespawned, Init, Launch, SetTier, Pause, Resume, DropLoot, Update,
                   GetGroupNumber, GetSerial, IsIdle, IsDetached, WasSeen);
}
