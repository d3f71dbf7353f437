// RankResultsScreen: the results screen after a challenge: the result reported without a score, the fight's three
// reward icons revealed at once, whether the account's first level rose, and the ways on: a new challenge straight
// into the fight, the level results and the lobby.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct FightResultsCarrier;

struct RankResultsScreen : TavixEngine::MonoBehaviour {
    RankResultsScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RankResultsScreen, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* rewardIconPrefab = nullptr;
    TavixEngine::GameObject* rankUpMark = nullptr;
    TavixEngine::GameObject* rankKeptMark = nullptr;
    FightResultsCarrier* carrier = nullptr;  // its object destroyed at the start, its values read on

    void Start();
    void Update() {}
    static void OnSubmitReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void GoToNextScene();
    void RequestMatch();
    static void OnMatchReply(ravlex::Object* target, int32_t status, BackendReply* reply);
    void Continue();
    void RevealReward0() { RevealReward(0); }
    void RevealReward1() { RevealReward(1); }
    void RevealReward2() { RevealReward(2); }
    void RevealReward(int32_t slot);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::RankResultsScreen)
