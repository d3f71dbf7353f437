// RewardResultsScreen: the carrier's object goes in Awake; its script object, kept in the field, is read on by the
// reply and by the reveals after the prize.
#include "game/menus/RewardResultsScreen.h"

#include "game/fight/FightResults.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/PanelParts.h"
#include "game/menus/PrizePickPopup.h"
#include "game/menus/ResultsRewards.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/ContentUpdater.h"
#include "game/services/EventHub.h"
#include "game/services/FightTracker.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dButton.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Random.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace reward_results_parts {

using panel_parts::Text;

// The prize overlay's depth, and the failure dialog's in front of it: the overlay's holder carries a touch shield 10
// behind it, which would otherwise stand between the dialog and every touch, leaving the screen with no way on.
constexpr float kOverlayDepth = -20.0f;
// Derived from the overlay's depth so that the two move together: -20 - 5 gives -25, and the lower
// value is the one in front.
constexpr float kDialogDepth = kOverlayDepth - 5.0f;

using results_rewards::Named;
using results_rewards::Sessions;

// A session flag: true only when the key holds a boolean true.
bool SessionFlag(const char* key)
{
    SessionStore* sessions = Sessions();
    ravlex::String* name = Text(key);
    if (!sessions->Contains(name))
        return false;
    ravlex::Object* value = sessions->GetValue(name);
    // The exact type is tested before the unboxing, so a value of another type, such as the
    // integer 1, counts as false instead of failing in the unbox.
    return ravlex::IsExactInstance(value, ravlex::ClassOf<bool>()) && ravlex::UnboxValue<bool>(value);
}

AnalyticsEvents* Analytics()
{
    return panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
}

// Every property set through here belongs to the FightEnd event; Start writes to the Step event
// directly instead.
void SetReportProperty(const char* key, ravlex::Object* value)
{
    Analytics()->SetProperty(AnalyticsEventType::FightEnd, Text(key), value);
}

// A destroyed popup is refused here, so callers can configure the dialog without a test of their
// own.
ConfirmDialog* Dialog()
{
    return RequireAlive(panel_parts::Online()->GetPopup());
}

// No account counts as 0 points, so a player without a stored account before the fight sees a rise
// as soon as the reply holds 1 point or more.
int64_t PointsOf(UserAccountData* account)
{
    return account != nullptr ? account->numberA : 0;  // raw null test: a plain record
}

int64_t PremiumOf(UserAccountData* account)
{
    return account != nullptr ? account->balance : 0;  // raw null test: a plain record
}

} // namespace reward_results_parts

namespace rrp = reward_results_parts;

// Takes everything the screen needs from the carrier and records the player's state before the
// fight's result is sent. ShowReply later replaces both the stored account and the premium pref,
// so the two values must be read here for its gains to come out right.
void RewardResultsScreen::Awake()
{
    GameServices* services = panel_parts::Services();
    prefs = services->GetOrCreateManager<PrefsStore>();
    MenuScreen::s_returnScene = rrp::Text(names::ResultsSceneName);
    // Without the fight's carrier the start-up stops here at the null-reference error; the scene stays.
    carrier = panel_parts::ComponentOf<FightResultsCarrier>(rrp::Named(names::kResultsCarrierObjectName));
    score = carrier->score;
    accountBefore = OnlineManager::GetAccount();
    premiumBefore = prefs->GetInt(rrp::Text(names::kPrefPremiumCurrency));
    services->GetSoundPlayer()->PlayMusic(rrp::Text(names::ResultsMusicName));
    // Only a recorded fight is reported. Otherwise no reply arrives, ShowReply does not run from
    // one, and the prize is not set by this screen.
    if (rrp::SessionFlag(names::kFlowRecordedFight))
        SendSubmission();
    // Loaded whether or not a result was sent. The reply looks the overlay up by its scene name
    // and copes with not finding it.
    services->GetSceneLoader()->LoadScene(rrp::Text(names::ResultsOverlaySceneName),
                                          static_cast<int32_t>(SceneLoadMode::Additive), nullptr, rrp::kOverlayDepth);
    panel_parts::SetMeshText(rrp::Named(names::ResultTextName),
                             carrier->opponentName != nullptr ? carrier->opponentName : ravlex::StringEmpty());
    // Last in Awake, as the lines above still need the live object. Afterwards only the script's
    // plain fields may be read, as Report, KindOf and SendReport do. KindOf's raw null check lets
    // the carrier through, while a liveness test such as RequireAlive would refuse it.
    TavixEngine::Object::DestroyWithoutDelay(carrier->GetGameObject());
}

void RewardResultsScreen::Start()
{
    ObjectPool::ClearPools();
    AnalyticsEvents* analytics = rrp::Analytics();
    // The event is begun before its property is set, so the action belongs to this step.
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, rrp::Text(names::AnalyticsActionKey),
                           rrp::Text(names::VictoryName));
}

// Shared by Awake and the retry. The carrier and score are kept in fields, so a retry reports the
// same result again. The score is narrowed to 32 bits for the backend, while SendReport boxes it
// in the field's own type.
void RewardResultsScreen::SendSubmission()
{
    results_rewards::Report(carrier, static_cast<int32_t>(score),
                            BackendCallback::Create(this, &RewardResultsScreen::OnSubmitReply));
}

// The reply has three ways on: a failed status offers a retry or the menu, data that cannot be
// read removes the overlay, and an account goes to ShowReply.
void RewardResultsScreen::OnSubmitReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    auto* self = static_cast<RewardResultsScreen*>(target);
    // The player may have left the scene before the reply arrives, and the screen's marks and
    // texts are gone with it.
    if (!TavixEngine::Alive(self))
        return;
    // Status 1 is the only success. A retry that fails comes back here and asks again, without a
    // limit on the attempts.
    if (status != 1)
    {
        ConfirmDialog* dialog = rrp::Dialog();
        dialog->ShowTwoButtons(rrp::Text(names::kConnectionErrorTitle), rrp::Text(names::RetryPromptText),
                               ConfirmDialog::DialogCallback::Create(self, &RewardResultsScreen::RetryChosen),
                               ConfirmDialog::DialogCallback::Create(self, &RewardResultsScreen::GiveUpChosen));
        // The dialog belongs to the online manager and is asked for again on the next failure, so
        // closing it must not destroy it.
        dialog->SetDestroyOnClose(false);
        dialog->SetDepth(rrp::kDialogDepth);
        return;
    }
    // Data that is no account stores nothing and sets no prize; the screen's buttons still work.
    UserAccountData* account = results_rewards::ReadData<UserAccountData>(reply);
    if (account == nullptr)  // raw null test: a plain record
    {
        // No prize can come now: the overlay goes, as its holder's touch shield would keep every tap from the
        // screen's buttons.
        TavixEngine::GameObject* root = SceneLoader::FindSceneContent(rrp::Text(names::ResultsOverlaySceneName));
        // The unloading takes whichever scene came last and is given no name, so it is called only
        // once the overlay is known to be there.
        if (TavixEngine::Alive(root))
            panel_parts::Services()->GetSceneLoader()->UnloadLastScene();
        return;
    }
    self->ShowReply(account);
}

// Shows the new balances, then settles the prize. The texts and the stored balances are finished
// before the overlay is needed, so they hold even when the method returns early for want of it.
void RewardResultsScreen::ShowReply(UserAccountData* account)
{
    OnlineManager::StoreAccount(account);
    // Equal points count as kept: 120 before and 120 after show the kept mark, 121 after shows the
    // up mark.
    const bool rose = rrp::PointsOf(accountBefore) < account->numberA;
    // Both marks are set each time, so the outcome does not depend on how the scene left them.
    RequireAlive(pointsUpMark)->SetActive(rose);
    RequireAlive(pointsKeptMark)->SetActive(!rose);
    if (rose)
        rrp::Analytics()->IncrementCommonCounter(rrp::Text(names::PointsUpCounterName));
    panel_parts::SetMeshText(pointsText, PadLeft(ravlex::Int64ToString(account->numberA), 4));

    // The difference of two 64-bit values may leave their range: it wraps, as the runtime's unchecked sum does.
    const int64_t gain = static_cast<int64_t>(static_cast<uint64_t>(account->balance) -
                                              static_cast<uint64_t>(static_cast<int64_t>(premiumBefore)));
    panel_parts::SetMeshText(premiumGainText, ravlex::StringConcat(rrp::Text(names::AmountPrefixText),
                                                                   PadLeft(ravlex::Int64ToString(gain), 4)));
    // Zero or a loss hides the whole group with the text just written. Nothing here switches it
    // on, so for a gain it must already be active in the scene.
    if (gain < 1)
        RequireAlive(premiumGainGroup)->SetActive(false);
    // The next result's Awake reads this pref as its starting balance; without the write the same
    // gain would be counted again. This gain is unaffected, as it was worked out from the value
    // read in Awake.
    prefs->SetValue(rrp::Text(names::kPrefPremiumCurrency), ravlex::BoxValue<int64_t>(account->balance));

    GameServices* services = panel_parts::Services();
    if (services->GetSceneLoader() == nullptr)  // raw null test: a plain object
        return;
    TavixEngine::GameObject* root = SceneLoader::FindSceneContent(rrp::Text(names::ResultsOverlaySceneName));
    // Without the overlay there is no popup to hold a prize, so no bonus is granted and neither
    // the badge nor the report below is reached.
    if (!TavixEngine::Alive(root))
        return;
    prizePopup = panel_parts::ComponentOf<PrizePickPopup>(root);
    // The popup's first argument tells the prizes apart: 0 for premium, 1 for coins, 2 for
    // consumables. A premium gain is itself the prize, so a random bonus is drawn only without
    // one.
    if (gain >= 1)
    {
        prizePopup->SetPrizeAmount(0, static_cast<int32_t>(gain));
    }
    else
    {
        // The draw comes first, so the items document is parsed only when units were drawn. A
        // player already at capacity gets coins instead: with 5 charges and a capacity of 5, both
        // halves of the draw end in coins.
        const bool drawnUnits = TavixEngine::Random::get_value() < 0.5f;
        if (drawnUnits && prefs->GetInt(rrp::Text(names::kPrefPowerCharges)) < ConsumableCapacity())
            GrantConsumables();
        else
            GrantCoinBonus();
    }
    auto* badge = panel_parts::ComponentOf<HeaderWidget>(rrp::Named(names::RewardBadgeName));
    // Must follow the grant, because GrantCoinBonus sets coinBonus. The coins shown are the bonus
    // plus those collected in the fight: 200 and 35 give 235.
    badge->SetupWithAmounts(static_cast<int32_t>(gain), coinBonus + carrier->collected, 0, 124, -32);
    // The report reads the coin pref back, so it comes after the bonus is stored, and its
    // properties are set before the tracking is finished.
    SendReport();
    rrp::Analytics()->FinishFightTracking();
}

// The same key names both the pref with the player's level and the entry in the items document. At
// level 2 the result is the value at index 2 of that entry's levels. The document is parsed anew
// on each call.
int32_t RewardResultsScreen::ConsumableCapacity()
{
    ConfigStore* config = ravlex::NullCheck(panel_parts::Services()->GetConfigStore());
    JsonValueNode* items = JsonValueParser::Parse(config->GetText(rrp::Text(names::kConfigItems)));
    const int32_t level = prefs->GetInt(rrp::Text(names::kItemCapacity));
    // Each step is a fresh lookup: a document without the entry reads 0, and the bonus is then always coins.
    return ravlex::NullCheck(items)
        ->GetByKey(rrp::Text(names::kItemCapacity))
        ->GetByKey(rrp::Text(names::kCfgLevels))
        ->GetAt(level)
        ->GetByKey(rrp::Text(names::kLevelValue))
        ->GetInt();
}

void RewardResultsScreen::GrantConsumables()
{
    // The upper bound is left out of an integer draw, so this gives 1 or 2 units.
    const int32_t units = TavixEngine::Random::RandomRangeInt(1, 3);
    ravlex::String* key = rrp::Text(names::kPrefPowerCharges);
    prefs->SetValue(key, ravlex::BoxValue(prefs->GetInt(key) + units));
    // ShowReply stores the popup before either grant is called; a grant without it would stop here
    // with the pref already raised.
    ravlex::NullCheck(prizePopup)->SetPrizeAmount(2, units);
    ravlex::New<ResourceChangeEvent>(rrp::Text(names::kItemConsumable), units)->Send();
}

// The draw gives 0 to 80, as 81 is left out, so the bonus runs from 100 to 500 in steps of 5: a
// draw of 20 gives 20 * 5 + 100 = 200.
void RewardResultsScreen::GrantCoinBonus()
{
    coinBonus = TavixEngine::Random::RandomRangeInt(0, 81) * 5 + 100;
    ravlex::String* key = rrp::Text(names::kPrefCommonCurrency);
    prefs->SetValue(key, ravlex::BoxValue(prefs->GetInt(key) + coinBonus));
    ravlex::NullCheck(prizePopup)->SetPrizeAmount(1, coinBonus);
    // Raised once the new total is stored, so a listener that reads the coin pref sees the bonus
    // included.
    EventHub::Raise(rrp::Text(names::PurchaseMadeEvent));
}

// Compares the account stored by ShowReply with the one kept in Awake, so it must run after the
// new account is stored.
void RewardResultsScreen::SendReport()
{
    UserAccountData* account = OnlineManager::GetAccount();
    // The subtraction is done unsigned because signed overflow is undefined in C++. Ordinary
    // losses still come out negative: 7 - 10 gives -3.
    auto wrapped = [](int64_t a, int64_t b) {
        return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    };
    rrp::SetReportProperty(names::PointsGainProp,
                           ravlex::BoxValue(wrapped(rrp::PointsOf(account), rrp::PointsOf(accountBefore))));
    rrp::SetReportProperty(names::RewardZeroPropA, ravlex::BoxValue<int32_t>(0));
    // Measured against the earlier account, while the gain on the screen is measured against the
    // premium pref; the two can differ when pref and account did not agree before the fight.
    rrp::SetReportProperty(names::PremiumGainProp,
                           ravlex::BoxValue(wrapped(rrp::PremiumOf(account), rrp::PremiumOf(accountBefore))));
    // Covers the whole change since the carrier's starting coins, a coin bonus included: from 300
    // to a stored 450 reports 150.
    rrp::SetReportProperty(names::SoftGainProp,
                           ravlex::BoxValue<int32_t>(prefs->GetInt(rrp::Text(names::kPrefCommonCurrency)) -
                                                     carrier->startCoins));
    for (const char* zero : {names::RewardZeroPropB, names::RewardZeroPropC, names::RewardZeroPropD,
                             names::RewardZeroPropE, names::RewardZeroPropF, names::RewardZeroPropG})
        rrp::SetReportProperty(zero, ravlex::BoxValue<int32_t>(0));
    rrp::SetReportProperty(names::XpGainedProp, ravlex::BoxValue<int32_t>(0));
    rrp::SetReportProperty(names::ScoreProp, ravlex::BoxValue(score));
}

void RewardResultsScreen::RetrySubmit()
{
    SendSubmission();
}

// The dialog can outlast the screen, so the choice is dropped when its target is gone.
void RewardResultsScreen::RetryChosen(ravlex::Object* target)
{
    auto* self = static_cast<RewardResultsScreen*>(target);
    if (TavixEngine::Alive(self))
        self->RetrySubmit();
}

void RewardResultsScreen::GiveUpChosen(ravlex::Object* target)
{
    auto* self = static_cast<RewardResultsScreen*>(target);
    if (TavixEngine::Alive(self))
        self->GiveUp();
}

void RewardResultsScreen::GiveUp()
{
    // Relies on the overlay being the last scene loaded, as Awake leaves it.
    panel_parts::Services()->GetSceneLoader()->UnloadLastScene();
    TavixEngine::Application::LoadLevelByName(rrp::Text(names::MenuSceneName));
}

// Outside a recorded fight the button only clicks and no request is sent.
void RewardResultsScreen::RequestRematch()
{
    if (rrp::SessionFlag(names::kFlowRecordedFight))
        panel_parts::Online()->RequestRematch(BackendCallback::Create(this, &RewardResultsScreen::OnRematchReply));
    panel_parts::PlayClick();
}

void RewardResultsScreen::OnRematchReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!TavixEngine::Alive(static_cast<RewardResultsScreen*>(target)))
        return;
    // A failed status and unreadable data both end as null and share the message below; for
    // unreadable data ReadData has already logged the error.
    UserEntryData* match = status == 1 ? results_rewards::ReadData<UserEntryData>(reply) : nullptr;
    if (match == nullptr)  // raw null test: a plain record
    {
        ConfirmDialog* dialog = rrp::Dialog();
        dialog->ShowMessage(rrp::Text(names::kConnectionErrorTitle), rrp::Text(names::kPopupDefaultText));
        dialog->SetDestroyOnClose(false);
        TavixEngine::Debug::LogInfo(rrp::Text(names::MatchFailedLog));
        return;
    }
    // A match still stored (no fight since) is replaced by the new one.
    rrp::Sessions()->SetValue(rrp::Text(names::kFlowOpponentRecord), match);
    // The match is stored before the load, so it is in the session by the time the next scene
    // starts.
    TavixEngine::Application::LoadLevelByName(rrp::Text(names::ScoreResultsNextScene));
}

// The icons stand at x 400 with y 160, 130 and 100 for slots 0, 1 and 2, and the sound follows the
// clip's start. The kinds come from the carrier's script, whose object Awake has destroyed.
void RewardResultsScreen::RevealReward(int32_t slot)
{
    results_rewards::Reveal(rewardIconPrefab, carrier, slot, {400.0f, 160.0f, names::RewardRevealAnimName, false},
                            AsClass<TavixEngine::Transform>(GetTransform()));
}

// Hands the screen back to the player after the prize: the buttons get the camera that is active
// now, then the screen's own clip plays and the content check runs.
void RewardResultsScreen::ResumeAfterPrize()
{
    if (panel_parts::Services()->GetSceneLoader() == nullptr)  // raw null test: a plain object
        return;
    TavixEngine::GameObject* buttons = RequireAlive(rrp::Named(names::ResultsButtonsRootName));
    TavixEngine::Camera* camera = SceneLoader::FindActiveCamera();
    auto* all = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        AsClass<TavixEngine::Transform>(buttons->get_transform())->GetComponentsInChildrenOfType(TypeOf<sp2dButton>()));
    // Each button keeps its own camera reference, so a changed active camera has to be given to
    // them one by one.
    for (ravlex::Object* button : *all)
        static_cast<sp2dButton*>(button)->viewCamera = camera;
    auto* clips = AsClass<TavixEngine::Animation>(GetComponent(TypeOf<TavixEngine::Animation>()));
    RequireAlive(clips)->PlayNamed(rrp::Text(names::VictoryName));
    panel_parts::Services()->GetOrCreateManager<ContentUpdater>()->CheckOnce();
}

void RewardResultsScreen::GoToMenu()
{
    TavixEngine::Application::LoadLevelByName(rrp::Text(names::MenuSceneName));
    panel_parts::PlayClick();
}

// Plays this screen's own click at its transform. GoToMenu and RequestRematch name panel_parts in
// their calls, since a bare PlayClick there would pick this method.
void RewardResultsScreen::PlayClick()
{
    SoundPlayer* sounds = panel_parts::Services()->GetSoundPlayer();
    sounds->PlayClipAt(sounds->FindClip(rrp::Text(names::ResultsClickSoundName)),
                       AsClass<TavixEngine::Transform>(GetTransform()), false, 1.0f, 1.0f);
}

ravlex::String* RewardResultsScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

} // namespace game

// Among the fields, prefs, score, carrier, accountBefore and premiumBefore are overwritten by
// Awake and prizePopup by ShowReply, so values given to them beforehand do not last.
RAVLEX_DEFINE_CLASS(game::RewardResultsScreen, "Assembly-CSharp.dll", "TavixGame", "RewardResultsScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(rewardIconPrefab, pointsUpMark, pointsKeptMark, pointsText, premiumGainText, premiumGainGroup,
                  prizePopup, prefs, score, coinBonus, carrier, accountBefore, premiumBefore);
    RAVLEX_METHODS(Awake, Start, ResumeAfterPrize, OnSubmitReply, RetrySubmit, GiveUp, RetryChosen, GiveUpChosen,
                   RequestRematch, OnRematchReply, RevealReward0, RevealReward1, RevealReward2, RevealReward,
                   GoToMenu, PlayClick, PadLeft, ShowReply, GrantConsumables, GrantCoinBonus, SendReport,
                   SendSubmission, ConsumableCapacity);
}
