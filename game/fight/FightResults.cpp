// FightResults: the fight stats' list, the rank progress's load, its save after a fight, and the registration.
#include "game/fight/FightResults.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

// The list exists from construction on, so a fight without steps has an empty list, not a null
// one.
FightStats::FightStats() : stepFlags(ravlex::New<ravlex::List<int32_t>>()) {}

// Helpers named apart: the build joins several of the folder's files into one unit.
namespace {

ravlex::String* RankText(const char* text)
{
    return ravlex::StringNew(text);
}

// The carrier on the results carrier's object; NullReferenceException without either.
FightResultsCarrier* RankCarrier()
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(RankText(names::kResultsCarrierObjectName));
    auto* carrier = TavixEngine::Alive(object) ? AsClass<FightResultsCarrier>(object->GetComponent(
                                                     TypeOf<FightResultsCarrier>()))
                                               : nullptr;
    // A missing object and a missing component end in the same NullCheck on null, which throws, so
    // callers can use the result untested.
    return TavixEngine::Alive(carrier) ? carrier : ravlex::NullCheck<FightResultsCarrier>(nullptr);
}

ItemCatalog* RankCatalog()
{
    return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<ItemCatalog>());
}

} // namespace

// The index is a rank. A result of 0 lets SaveAfterFight pass that rank without spending points,
// and makes GetProgressFraction return 0.
int32_t PlayerRankProgress::PointsNeededAt(int32_t index)
{
    // A rank the table lacks reads 0, as any missing member of a document does.
    JsonValueNode* entry = ravlex::NullCheck(rankTable)->GetAt(index);
    JsonValueNode* needed = entry != nullptr ? entry->GetByKey(RankText(names::kRankPointsNeeded)) : nullptr;
    return needed != nullptr ? needed->GetInt() : 0;  // raw null tests: plain nodes
}

// Has to run before the other methods that use the table, the preferences or the stat cache. The
// results carrier must already exist, because the starting values are copied to it.
void PlayerRankProgress::Load()
{
    prefs = ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
    rankTable = JsonValueNode::Parse(
        ravlex::NullCheck(GameServices::Instance()->GetConfigStore())->GetText(RankText(names::kConfigRankTable)));
    FightResultsCarrier* carrier = RankCarrier();
    // The start copies keep the values from before the fight, while rank and points move on in
    // SaveAfterFight.
    rank = startRank = prefs->GetInt(RankText(names::kPrefRank));
    carrier->startRank = startRank;
    points = startPoints = prefs->GetInt(RankText(names::kPrefRankPoints));
    carrier->startPoints = startPoints;
    carrier->startCoins = prefs->GetInt(RankText(names::kPrefCommonCurrency));
    pointsNeeded = PointsNeededAt(rank);
    // A new cache on each load means Add can't meet a key left from an earlier one. The values are
    // those at load time; a later rank-up does not change them.
    statCache = ravlex::New<ravlex::Dictionary<ravlex::String*, float>>();
    ItemCatalog* catalog = RankCatalog();
    for (const char* stat : {names::kStatRankValue, names::kItemUpgradeA, names::kItemUpgradeB})
        statCache->Add(RankText(stat), catalog->GetStatValue(RankText(stat)));
}

// Only end mode 0 turns points into ranks and saves them; every mode adds the currencies. Call it
// once per fight, as a second call would add the same currencies again.
void PlayerRankProgress::SaveAfterFight(int32_t endMode)
{
    PrefsStore* store = ravlex::NullCheck(prefs);
    if (endMode == 0) {
        // The last entry of the table is never left: its remaining points stay.
        const int32_t lastRank = ravlex::NullCheck(rankTable)->Count() - 1;
        // One fight may bring several ranks. With 250 points and needs of 100, 120 and 150 from
        // rank 0, the loop leaves 150 at rank 1, then 30 at rank 2, and stops there.
        while (points >= pointsNeeded && rank < lastRank) {
            // The old rank's cost is taken off before pointsNeeded is read anew for the next rank.
            points -= pointsNeeded;
            rank += 1;
            pointsNeeded = PointsNeededAt(rank);
        }
        store->SetValue(RankText(names::kPrefRank), ravlex::BoxValue(rank));
        // The catalog is told the new rank too, so that it does not keep working with the old one.
        RankCatalog()->SetRank(rank);
        store->SetValue(RankText(names::kPrefRankPoints), ravlex::BoxValue(points));
    }
    FightResultsCarrier* carrier = RankCarrier();
    ravlex::String* common = RankText(names::kPrefCommonCurrency);
    // The fight's amount is added to the stored one: 500 stored and 40 collected become 540.
    store->SetValue(common, ravlex::BoxValue(store->GetInt(common) + carrier->collected));
    ravlex::String* premium = RankText(names::kPrefPremiumCurrency);
    store->SetValue(premium, ravlex::BoxValue(store->GetInt(premium) + carrier->premiumCollected));
    // Saved last, so that every value set above is included.
    store->SaveNow();
}

// Answers only for the three names cached by Load; get_Item throws for any other.
float PlayerRankProgress::GetStat(ravlex::String* name)
{
    return ravlex::NullCheck(statCache)->get_Item(name);
}

int32_t PlayerRankProgress::GetRank()
{
    return rank;
}

int32_t PlayerRankProgress::GetStartRank()
{
    return startRank;
}

int32_t PlayerRankProgress::GetPoints()
{
    return points;
}

int32_t PlayerRankProgress::GetStartPoints()
{
    return startPoints;
}

// Sets the points only: no rank changes until SaveAfterFight, and the starting points stay as
// loaded.
void PlayerRankProgress::SetPoints(int32_t value)
{
    points = value;
}

float PlayerRankProgress::GetProgressFraction()
{
    // The whole-number quotient; a rank that needs no points (the last) has no progress to show, not a division
    // by zero.
    return pointsNeeded > 0 ? static_cast<float>(points / pointsNeeded) : 0.0f;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightStats, "Assembly-CSharp.dll", "TavixGame", "FightStats")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(collected, premiumCollected, balance, stepFlags);
}

// Registered with fields and no methods: the carrier just holds data, which PlayerRankProgress
// reaches through its object's name.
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
