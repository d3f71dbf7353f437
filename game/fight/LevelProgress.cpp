// LevelProgress: the constructor and the registration; every other operation waits for its behaviour.
#include "game/fight/LevelProgress.h"

#include "game/fight/WaitingOperation.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

LevelProgress::LevelProgress() : missionEvents(ravlex::New<ravlex::List<MissionEvent>>()) {}

GAME_WAITING(void, LevelProgress, Load, (bool))
GAME_WAITING(LevelRecord, LevelProgress, BuildLevel, (int32_t))
GAME_WAITING(bool, LevelProgress, TryAdvanceLevel, ())
GAME_WAITING(void, LevelProgress, AddStat, (StatKind, int32_t))
GAME_WAITING(void, LevelProgress, CheckMissions, (StatKind))
GAME_WAITING(void, LevelProgress, AddMissionEvent, (int32_t, ravlex::String*, int32_t, ravlex::String*))
GAME_WAITING(void, LevelProgress, Save, ())
GAME_WAITING(void, LevelProgress, SaveStatTable, (ravlex::String*, StatTally*))
GAME_WAITING(void, LevelProgress, LoadStatTable, (ravlex::String*, StatTally*))
GAME_WAITING(void, LevelProgress, StopTracking, ())
GAME_WAITING(LevelRecord, LevelProgress, GetCurrentLevel, ())
GAME_WAITING(LevelRecord, LevelProgress, GetPreviousLevel, ())
GAME_WAITING(int32_t, LevelProgress, GetLevelStat, (StatKind))
GAME_WAITING(int32_t, LevelProgress, GetBestRunStat, (StatKind))
GAME_WAITING(int32_t, LevelProgress, GetLevelCount, ())
GAME_WAITING(void, LevelProgress, ClearMissionEvents, ())
GAME_WAITING(void, LevelProgress, FlushMissionEvents, ())
GAME_WAITING(void, LevelProgress, ResetProgress, ())
GAME_WAITING(void, LevelProgress, ResetAll, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::LevelProgress, "Assembly-CSharp.dll", "TavixGame", "LevelProgress")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(missionPopupPrefab, currentLevel, levelNumber, previousLevel, levelCount, levelAdvanced,
                  trackingEnabled, savingEnabled, analytics, lifetimeStats, levelStats, runStats, bestRunStats,
                  missionEvents);
    RAVLEX_METHODS(Load, BuildLevel, TryAdvanceLevel, AddStat, CheckMissions, AddMissionEvent, Save, SaveStatTable,
                   LoadStatTable, StopTracking, GetCurrentLevel, GetPreviousLevel, GetLevelStat, GetBestRunStat,
                   GetLevelCount, ClearMissionEvents, FlushMissionEvents, ResetProgress, ResetAll);
}
