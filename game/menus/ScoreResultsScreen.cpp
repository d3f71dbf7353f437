// ScoreResultsScreen: the fight's carrier is destroyed in Awake, so its values are read through the component kept
// in the field until the start-up is over (the engine frees the object at the frame's end).
#include "game/menus/ScoreResultsScreen.h"

#include "game/fight/FightResults.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/PanelParts.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/AchievementReporter.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfigStore.h"
#include "game/services/ContentUpdater.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/RatePrompt.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Quaternion.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace score_results_parts {

using panel_parts::Text;

TavixEngine::GameObject* Named(const char* name)
{
    return TavixEngine::GameObject::Find(Text(name));
}

void Show(sp2dTextMesh* mesh, ravlex::String* text)
{
    RequireAlive(mesh)->ChangeText(text);
    mesh->RebuildMesh();
}

// The rank's need in the table; a bare node, which reads 0, for a rank past its end or a record without it.
JsonValueNode* RankNeed(JsonValueNode* table, int32_t rank)
{
    JsonValueNode* record = ravlex::NullCheck(table)->GetAt(rank);
    JsonValueNode* need = record != nullptr ? record->GetByKey(Text(names::kRankPointsNeeded)) : nullptr;
    return need != nullptr ? need : ravlex::New<JsonValueNode>();  // raw null tests: plain objects
}

} // namespace score_results_parts

namespace results = score_results_parts;

void ScoreResultsScreen::Awake()
{
    GameServices* services = panel_parts::Services();
    prefs = services->GetOrCreateManager<PrefsStore>();
    playerLevels = JsonValueParser::Parse(
        ravlex::NullCheck(services->GetConfigStore())->GetText(results::Text(names::kConfigRankTable)));
    MenuScreen::s_returnScene = results::Text(names::ResultsSceneName);
    // Without the fight's carrier the start-up stops here at the null-reference error; the scene stays.
    carrier = panel_parts::ComponentOf<FightResultsCarrier>(results::Named(names::kResultsCarrierObjectName));
    score = carrier->score;
    services->GetSoundPlayer()->PlayMusic(results::Text(names::ResultsMusicName));
    TavixEngine::Object::DestroyWithoutDelay(carrier->GetGameObject());

    PelladromeStats* stats = ravlex::NullCheck(ravlex::NullCheck(PelladromeScriptApi::GetInstance())->stats);
    stats->Submit(results::Text(names::ScoreStatName), score);
    // Without a signed-in account there is no profile to read: the other statistics are not submitted.
    PlayerProfileData* profile = OnlineManager::GetAccount() != nullptr ? OnlineManager::GetAccountProfile()
                                                                        : nullptr;  // raw null tests: plain objects
    if (profile == nullptr)
        return;
    stats->Submit(results::Text(names::ProfileLevelStatName), profile->GetLevel1());
    stats->Submit(results::Text(names::XpLevelStatName), prefs->GetInt(results::Text(names::kPrefRank)));
    stats->Submit(results::Text(names::LevelNumberStatName),
                  TavixEngine::PlayerPrefs::GetIntOrZero(results::Text(names::LevelNumberKey)) - 1);
}

void ScoreResultsScreen::Start()
{
    GameServices* services = panel_parts::Services();
    services->GetOrCreateManager<ContentUpdater>()->CheckOnce();
    ObjectPool::ClearPools();

    FightResultsCarrier* results = ravlex::NullCheck(carrier);
    const int32_t gained = results->balance - results->startPoints;
    auto* analytics = services->GetOrCreateManager<AnalyticsEvents>();
    analytics->SetProperty(AnalyticsEventType::FightEnd, results::Text(names::XpGainedProp), ravlex::BoxValue(gained));
    analytics->SetProperty(AnalyticsEventType::FightEnd, results::Text(names::ScoreProp), ravlex::BoxValue(score));
    analytics->FinishFightTracking();

    scoreText = panel_parts::ComponentOf<sp2dTextMesh>(results::Named(names::ResultsScoreTextName));
    results::Show(scoreText, PadLeft(ravlex::Int64ToString(score), 9));

    TavixEngine::GameObject* newBest = RequireAlive(results::Named(names::NewBestMarkName));
    if (StoredBest() < score) {
        prefs->SetValue(results::Text(names::kLeaderboardId), ravlex::BoxValue(score));
        newBest->set_active(true);
        if (AchievementReporter::IsSignedIn())
            AchievementReporter::ReportScore(score);
        if (OnlineManager::IsNetworkAvailable()) {
            ravlex::String* countKey = results::Text(names::NewBestCountKey);
            const int32_t count = prefs->GetInt(countKey) + 1;
            prefs->SetValue(countKey, ravlex::BoxValue(count));
            if (count % 3 == 0 && count != 0 && count <= 9 && prefs->GetBool(results::Text(names::RatePromptEnabledKey))) {
                // Each prompt is an object of its own: its start builds the dialog.
                TavixEngine::GameObject::New(results::Text("RatePrompt"))->AddComponentOfType(TypeOf<RatePrompt>());
            }
        }
    } else {
        newBest->set_active(false);
    }

    CreateHeaderWidget(375, 290);

    const int32_t rank = prefs->GetInt(results::Text(names::kPrefRank));
    results::Show(panel_parts::ComponentOf<sp2dTextMesh>(results::Named(names::ResultsLevelTextName)),
                ravlex::StringConcat(results::Text(names::ResultsLevelPrefix), PadLeft(ravlex::Int32ToString(rank), 2)));
    JsonValueNode* needNode = results::RankNeed(playerLevels, rank);
    const float needed = needNode->GetFloat();
    const int32_t points = prefs->GetInt(results::Text(names::kPrefRankPoints));
    // A rank without a need (no record for it) draws an empty bar rather than one of no finite width.
    const float width = needed != 0.0f ? static_cast<float>(points) / needed * 110.0f : 0.0f;
    panel_parts::ComponentOf<sp2dSlicedSprite>(results::Named(names::XpBarName))->ChangeSize({width, 10.0f});
    ravlex::String* pointsText = prefs->GetString(results::Text(names::kPrefRankPoints));
    results::Show(panel_parts::ComponentOf<sp2dTextMesh>(results::Named(names::XpTextName)),
                ravlex::StringConcat({pointsText != nullptr ? pointsText : ravlex::StringEmpty(),  // raw null test
                                      results::Text(names::kPathSeparator), JsonValueNode::ToText(needNode)}));
    results::Show(panel_parts::ComponentOf<sp2dTextMesh>(results::Named(names::XpGainedTextName)),
                ravlex::StringConcat(results::Text(names::AmountPrefixText), TextFormatUtil::PadLeftNumber(gained, 4)));

    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, results::Text(names::AnalyticsActionKey),
                           results::Text(names::ScoreResultsValue));
    RequireAlive(hiddenOnStart)->SetActive(false);
}

void ScoreResultsScreen::GoToNextScene()
{
    TavixEngine::Application::LoadLevelByName(results::Text(names::ScoreResultsNextScene));
    panel_parts::PlayClick();
}

void ScoreResultsScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(results::Text(names::MenuSceneName));
    panel_parts::PlayClick();
}

void ScoreResultsScreen::GoToAltScene()
{
    TavixEngine::Application::LoadLevelByName(results::Text(names::ScoreResultsAltScene));
}

void ScoreResultsScreen::ShowLevelUp(int32_t level)
{
    RequireAlive(levelUpPopup)->SetActive(true);
    RequireAlive(AsClass<TavixEngine::Animation>(levelUpPopup->get_animation()))->Play();
    panel_parts::SetMeshText(levelUpNewText, ravlex::Int32ToString(level));
    panel_parts::SetMeshText(levelUpOldText, ravlex::Int32ToString(level - 1));
    panel_parts::Services()->GetSoundPlayer()->PlaySound(results::Text(names::LevelUpSoundName), false, 1.0f, 1.0f);
}

ravlex::String* ScoreResultsScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

int64_t ScoreResultsScreen::StoredBest()
{
    // The best is stored as a 64-bit value: read as a 32-bit one, a best past its range would read 0 and be
    // replaced by any smaller score.
    ravlex::String* stored = ravlex::NullCheck(prefs)->GetString(results::Text(names::kLeaderboardId));
    int64_t best = 0;
    if (stored == nullptr || !ravlex::Int64TryParse(stored, best))  // raw null test: a text
        return 0;
    return best;
}

void ScoreResultsScreen::CreateHeaderWidget(float x, float y)
{
    auto* header = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAtValues(
        RequireAlive(headerWidgetPrefab), {x, y, 10.0f}, TavixEngine::Quaternion::GetIdentity()));
    TavixEngine::GameObject* uiCamera = RequireAlive(results::Named(names::UiCameraName));
    static_cast<TavixEngine::Transform*>(RequireAlive(header)->get_transform())
        ->AssignParent(static_cast<TavixEngine::Transform*>(uiCamera->get_transform()));
    // As on the menu: a prefab cannot name the scene's camera, so its anchor follows the screen's toolkit camera.
    auto* camera = AsClass<sp2dCamera>(uiCamera->GetComponent(TypeOf<sp2dCamera>()));
    auto* anchor = AsClass<sp2dCameraAnchor>(header->GetComponent(TypeOf<sp2dCameraAnchor>()));
    if (TavixEngine::Alive(camera) && TavixEngine::Alive(anchor))
        anchor->toolkitCamera = camera;
    ravlex::NullCheck(AsClass<HeaderWidget>(header->GetComponent(TypeOf<HeaderWidget>())))
        ->SetupWithAmounts(carrier->premiumCollected, carrier->collected, 0, 124, -32);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ScoreResultsScreen, "Assembly-CSharp.dll", "TavixGame", "ScoreResultsScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(headerWidgetPrefab, levelUpPopup, levelUpNewText, levelUpOldText, prefs, playerLevels, scoreText,
                  score, hiddenOnStart, carrier);
    RAVLEX_METHODS(Awake, Start, OnDestroy, GoToNextScene, GoToMenu, GoToAltScene, ShowLevelUp, PadLeft, StoredBest,
                   CreateHeaderWidget);
}
