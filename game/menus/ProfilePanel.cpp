// ProfilePanel: showing and parking, the badge, the help popup, the ranking buttons and the match flow.
#include "game/menus/ProfilePanel.h"

#include "game/menus/PanelParts.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/RankingPanel.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/BackendTransport.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace pp = panel_parts;

namespace profile_panel_parts {

using namespace pp;

// A text of the menu by name.
void SetNamedText(const char* name, ravlex::String* text)
{
    // The object is looked up by name on each call, so nothing is cached between one showing and
    // the next.
    SetMeshText(TavixEngine::GameObject::Find(Text(name)), text);
}

// Begins a Step event and puts the action on it. A caller can add more properties right after, as
// OpenHelp does with its detail.
void Analytics(const char* action)
{
    auto* analytics = Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, Text(names::AnalyticsActionKey), Text(action));
}

// A reply may arrive after the menu was left: the panel is looked at only while it is alive.
bool Live(ravlex::Object* target)
{
    return TavixEngine::Alive(static_cast<ProfilePanel*>(target));
}

} // namespace profile_panel_parts

namespace ppp = profile_panel_parts;

// Runs when the panel is opened and again as the way back from a RankingPanel, after its Close or
// a failed request, so it must bear repeated calls: depth, badge, name and numbers are all set
// afresh.
void ProfilePanel::Show()
{
    auto* own = RequireAlive(AsClass<TavixEngine::GameObject>(GetGameObject()));
    own->SetActive(true);
    auto* transform = static_cast<TavixEngine::Transform*>(own->get_transform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kShownDepth;
    transform->SetPosition(position);
    // The badge starts hidden at each showing and comes back when SetBadge gets a count other than
    // 0.
    RequireAlive(badge)->SetActiveRecursively(false);
    ppp::Analytics(names::ProfilePanelValue);
    prefs = pp::Services()->GetOrCreateManager<PrefsStore>();
    ravlex::String* hintKey = pp::Text(names::ProfileHintShownKey);
    // First visit: the flag reads false, the help opens and the flag is stored as true. Later
    // showings find it set and skip the popup. OpenHelp begins a Step event of its own, so it
    // comes after the panel's event above.
    if (!prefs->GetBool(hintKey))
    {
        OpenHelp();
        prefs->SetValue(hintKey, ravlex::BoxValue<bool>(true));
    }
    ravlex::String* name = prefs->GetString(pp::Text(names::PlayerNameKey));
    // A player without a stored name gets an empty text in place of null.
    ppp::SetNamedText(names::PlayerNameTextName, name != nullptr ? name : ravlex::StringEmpty());
    // The account is asked for only when a profile exists. Otherwise it stays null and the method
    // ends here, with the name already written.
    UserAccountData* account = OnlineManager::GetAccountProfile() != nullptr ? OnlineManager::GetAccount() : nullptr;
    if (account == nullptr)
        return;
    ppp::SetNamedText(names::ProfilePointsTextName, ravlex::Int64ToString(account->numberA));
    ppp::SetNamedText(names::ProfileValueBTextName, ravlex::Int64ToString(account->numberB));
    ppp::SetNamedText(names::ProfileValue5TextName, ravlex::Int64ToString(account->profile->value5));
    ppp::SetNamedText(names::ProfileValue6TextName, ravlex::Int64ToString(account->profile->value6));
}

// Only a count of 0 hides the badge. 3 shows it with the text "3", and a negative count would be
// shown as it is.
void ProfilePanel::SetBadge(int32_t count)
{
    // A badge that is gone is passed over quietly, unlike in Show: OnDisable comes through here
    // too, and by then the badge may have been destroyed.
    if (!TavixEngine::Alive(badge))
        return;
    if (count == 0)
    {
        badge->SetActiveRecursively(false);
        return;
    }
    badge->SetActiveRecursively(true);
    auto* transform = static_cast<TavixEngine::Transform*>(badge->get_transform());
    // The text is a child of the badge found by name; a badge without that child raises here.
    TavixEngine::Transform* text = ravlex::NullCheck(transform->Find(pp::Text(names::BadgeCountTextChild)));
    pp::SetMeshText(AsClass<TavixEngine::GameObject>(text->GetGameObject()), ravlex::Int32ToString(count));
}

// Moves the panel to z -100 and leaves its object active, so this is no deactivation and does not
// itself hide the badge. The menu screen's buttons are enabled again as the panel goes.
void ProfilePanel::Close()
{
    auto* transform = static_cast<TavixEngine::Transform*>(GetTransform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kParkedDepth;
    transform->SetPosition(position);
    pp::ComponentOf<MenuScreen>(TavixEngine::GameObject::Find(pp::Text(names::UiCameraName)))->SetButtonsEnabled(true);
    PlayClick();
    ppp::Analytics(names::MenuSceneName);
}

// Shared by both ranking buttons. The way back is not handled here: the RankingPanel finds this
// panel through the menu screen and calls its Show, which undoes the parking.
void ProfilePanel::OpenRanking(TavixEngine::GameObject* panel)
{
    // A RankingPanel deactivates its whole object tree on Close and on a failed load, so it has to
    // be activated again before its Show.
    RequireAlive(panel)->SetActiveRecursively(true);
    // Parked before the request: a backend that is not ready answers at once, and its failure shows this panel
    // again, which a later park would undo.
    auto* transform = static_cast<TavixEngine::Transform*>(GetTransform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kParkedDepth;
    transform->SetPosition(position);
    pp::ComponentOf<RankingPanel>(panel)->Show();
    PlayClick();
}

void ProfilePanel::OpenRankingA()
{
    OpenRanking(rankingPanelA);
}

void ProfilePanel::OpenRankingB()
{
    OpenRanking(rankingPanelB);
}

// Makes a new popup from the prefab on each call. Show uses it on the first visit, so the click
// sound is heard then too.
void ProfilePanel::OpenHelp()
{
    auto* popup =
        AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(helpPopupPrefab)));
    pp::ComponentOf<InfoPopup>(popup)->ShowPage(kHelpPage, kHelpDepth);
    PlayClick();
    ppp::Analytics(names::ProfileHelpValue);
    // Adds the detail to the Step event that Analytics has just begun, so it must stay after that
    // call.
    pp::Services()->GetOrCreateManager<AnalyticsEvents>()->SetProperty(
        AnalyticsEventType::Step, pp::Text(names::AnalyticsValueKey), pp::Text(names::ProfileHelpDetail));
}

// Works on the infoPopup object the panel holds, not on the clones OpenHelp makes. Analytics hears
// of the hiding, not of the showing.
void ProfilePanel::SetInfoPopupVisible(bool visible)
{
    RequireAlive(infoPopup)->SetActiveRecursively(visible);
    PlayClick();
    if (!visible)
        ppp::Analytics(names::ProfileHelpValue);
}

// Forwards to the shared click sound, so that the method table below can offer it by name.
void ProfilePanel::PlayClick()
{
    pp::PlayClick();
}

// First of three steps: the balance goes out here, OnPremiumSynced asks for the match, and
// OnMatchReceived stores it and loads the scene. A step starts only after the one before it
// reported status 1.
void ProfilePanel::FindMatch()
{
    // Set before the first request, so the flag is already in the session when the last step loads
    // the next scene.
    pp::Services()->GetOrCreateManager<SessionStore>()->SetValue(pp::Text(names::SessionModeFlagKey),
                                                             ravlex::BoxValue<bool>(true));
    PrefsStore* store = pp::Services()->GetOrCreateManager<PrefsStore>();
    const int32_t premium = store->GetInt(pp::Text(names::kPrefPremiumCurrency));
    pp::Online()->ChangeBalance(premium, BackendCallback::Create(this, &ProfilePanel::OnPremiumSynced));
    PlayClick();
}

// Used by the failures of both replies: the player sees the same message, and the log text tells
// which step failed.
void ProfilePanel::ShowFailure(const char* log)
{
    ConfirmDialog* dialog = RequireAlive(pp::Online()->GetPopup());
    dialog->ShowMessage(pp::Text(names::ErrorTitleText), pp::Text(names::kPopupDefaultText));
    // The dialog belongs to the online manager and is fetched again for the next failure, so
    // closing it must not destroy it.
    dialog->SetDestroyOnClose(false);
    TavixEngine::Debug::LogInfo(pp::Text(log));
}

// Static, as the backend calls it with the object given to Create; the panel comes back as the
// target and is cast only after the alive test.
void ProfilePanel::OnPremiumSynced(ravlex::Object* target, int32_t status, BackendReply*)
{
    if (!ppp::Live(target))
        return;
    auto* panel = static_cast<ProfilePanel*>(target);
    if (status == 1)
        pp::Online()->RequestRematch(BackendCallback::Create(panel, &ProfilePanel::OnMatchReceived));
    else
        panel->ShowFailure(names::MatchRequestFailedLog);
}

void ProfilePanel::OnMatchReceived(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!ppp::Live(target))
        return;
    auto* panel = static_cast<ProfilePanel*>(target);
    if (status != 1)
    {
        panel->ShowFailure(names::MatchReplyFailedLog);
        return;
    }
    // A match still stored (no fight since) is replaced, so the next scene loads.
    pp::Services()->GetOrCreateManager<SessionStore>()->SetValue(pp::Text(names::kFlowOpponentRecord),
                                                             ravlex::NullCheck(reply)->GetData<UserEntryData*>());
    // Loaded last, once the opponent's record is in the session. A reply of status 1 without a
    // reply object raises at the NullCheck above and loads nothing.
    TavixEngine::Application::LoadLevelByName(pp::Text(names::ScoreResultsNextScene));
}

} // namespace game

// OpenRanking and ShowFailure are left out of the method table, being helpers called from this
// class's own code. A method that is to be found by name has to be listed here.
RAVLEX_DEFINE_CLASS(game::ProfilePanel, "Assembly-CSharp.dll", "TavixGame", "ProfilePanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(rankingPanelA, rankingPanelB, infoPopup, badge, helpPopupPrefab, prefs);
    RAVLEX_METHODS(Show, HideBadge, SetBadge, Close, OpenRankingA, OpenRankingB, OpenHelp, SetInfoPopupVisible,
                   PlayClick, FindMatch, OnPremiumSynced, OnMatchReceived, OnDisable, Update);
}
