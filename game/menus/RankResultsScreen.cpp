// RankResultsScreen: the levels are compared with the profile kept in the session, which this screen leaves as it
// is; the reply's account is only read.
#include "game/menus/RankResultsScreen.h"

#include "game/fight/FightResults.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/PanelParts.h"
#include "game/menus/ResultsRewards.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/SessionStore.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"

namespace game {

namespace rank_results_parts {

using panel_parts::Text;
using results_rewards::Named;
using results_rewards::Sessions;

} // namespace rank_results_parts

namespace krp = rank_results_parts;

void RankResultsScreen::Start()
{
    MenuScreen::s_returnScene = krp::Text(names::ResultsSceneName);
    carrier = panel_parts::ComponentOf<FightResultsCarrier>(krp::Named(names::kResultsCarrierObjectName));
    TavixEngine::Object::DestroyWithoutDelay(carrier->GetGameObject());
    // The marks are hidden before the report goes out: a backend that is not ready answers at once, and the mark
    // that answer shows must stay.
    rankUpMark = RequireAlive(krp::Named(names::RankUpMarkName));
    rankKeptMark = RequireAlive(krp::Named(names::RankKeptMarkName));
    rankUpMark->SetActive(false);
    rankKeptMark->SetActive(false);
    results_rewards::Report(carrier, 0, BackendCallback::Create(this, &RankResultsScreen::OnSubmitReply));
    panel_parts::Services()->GetSoundPlayer()->PlayMusic(krp::Text(names::ResultsMusicName));
    for (int32_t slot = 0; slot < 3; ++slot)
        RevealReward(slot);
}

void RankResultsScreen::OnSubmitReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<RankResultsScreen*>(target);
    if (!TavixEngine::Alive(self))
        return;
    if (status == 1)
    {
        PlayerProfileData* kept = OnlineManager::GetAccountProfile();
        UserAccountData* account = results_rewards::ReadData<UserAccountData>(reply);
        PlayerProfileData* after = account != nullptr ? account->profile : nullptr;  // raw null tests: records
        if (kept != nullptr && after != nullptr && kept->level1 < after->level1)
        {
            RequireAlive(self->rankUpMark)->SetActive(true);
            TavixEngine::GameObject* hint = krp::Named(names::RankHintName);
            if (TavixEngine::Alive(hint))
                hint->SetActive(false);
            return;
        }
    }
    RequireAlive(self->rankKeptMark)->SetActive(true);
}

void RankResultsScreen::GoToNextScene()
{
    TavixEngine::Application::LoadLevelByName(krp::Text(names::RankResultsNextScene));
    panel_parts::PlayClick();
}

void RankResultsScreen::RequestMatch()
{
    panel_parts::Online()->RequestEntry(BackendCallback::Create(this, &RankResultsScreen::OnMatchReply));
}

void RankResultsScreen::OnMatchReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!TavixEngine::Alive(static_cast<RankResultsScreen*>(target)) || status != 1)
        return;
    UserEntryData* match = results_rewards::ReadData<UserEntryData>(reply);
    if (match == nullptr)  // raw null test: a plain record
        return;
    SessionStore* sessions = krp::Sessions();
    // A match still stored (no fight since) is replaced by the new one.
    sessions->SetValue(krp::Text(names::kFlowOpponentRecord), match);
    sessions->SetValue(krp::Text(names::kFlowChallengeFight), ravlex::BoxValue(true));
    TavixEngine::Application::LoadLevelByName(krp::Text(names::FightSceneName));
}

void RankResultsScreen::Continue()
{
    // SetValue adds a key that is absent, so the flag is false whether or not it was ever set.
    krp::Sessions()->SetValue(krp::Text(names::kFlowRankUp), ravlex::BoxValue(false));
    TavixEngine::Application::LoadLevelByName(krp::Text(names::ContinueSceneName));
}

void RankResultsScreen::RevealReward(int32_t slot)
{
    results_rewards::Reveal(rewardIconPrefab, carrier, slot, {537.0f, 108.0f, names::RewardRevealAnimBName, true},
                            AsClass<TavixEngine::Transform>(GetTransform()));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::RankResultsScreen, "Assembly-CSharp.dll", "TavixGame", "RankResultsScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(rewardIconPrefab, rankUpMark, rankKeptMark, carrier);
    RAVLEX_METHODS(Start, Update, OnSubmitReply, GoToNextScene, RequestMatch, OnMatchReply, Continue, RevealReward0,
                   RevealReward1, RevealReward2, RevealReward);
}
