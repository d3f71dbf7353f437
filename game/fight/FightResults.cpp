// FightResults: the constructor and the registration; every rank operation waits for its behaviour.
#include "game/fight/FightResults.h"

#include "game/fight/WaitingOperation.h"
#include "game/services/JsonValueNode.h"
#include "game/services/PrefsStore.h"

#include "kits/ravlex/String.h"

namespace game {

FightStats::FightStats() : stepFlags(ravlex::New<ravlex::List<int32_t>>()) {}

GAME_WAITING(void, PlayerRankProgress, Load, ())
GAME_WAITING(void, PlayerRankProgress, SaveAfterFight, (int32_t))
GAME_WAITING(float, PlayerRankProgress, GetStat, (ravlex::String*))
GAME_WAITING(int32_t, PlayerRankProgress, GetRank, ())
GAME_WAITING(int32_t, PlayerRankProgress, GetStartRank, ())
GAME_WAITING(int32_t, PlayerRankProgress, GetPoints, ())
GAME_WAITING(int32_t, PlayerRankProgress, GetStartPoints, ())
GAME_WAITING(void, PlayerRankProgress, SetPoints, (int32_t))
GAME_WAITING(float, PlayerRankProgress, GetProgressFraction, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightStats, "Assembly-CSharp.dll", "TavixGame", "FightStats")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(collected, premiumCollected, balance, stepFlags);
}

RAVLEX_DEFINE_CLASS(game::FightResultsCarrier, "Assembly-CSharp.dll", "TavixGame", "FightResultsCarrier")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(score, balance, collected, premiumCollected, startRank, startPoints, startCoins, level,
                  opponentEntryId, stepResults, stepOutcomes, opponentName);
}

RAVLEX_DEFINE_CLASS(game::PlayerRankProgress, "Assembly-CSharp.dll", "TavixGame", "PlayerRankProgress")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(prefs, rankTable, rank, startRank, startPoints, points, pointsNeeded, statCache);
    RAVLEX_METHODS(Load, SaveAfterFight, GetStat, GetRank, GetStartRank, GetPoints, GetStartPoints, SetPoints,
                   GetProgressFraction);
}
