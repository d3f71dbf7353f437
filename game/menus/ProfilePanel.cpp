// ProfilePanel: showing and parking, the badge, the help popup, the ranking buttons and the match flow.
#include "game/menus/ProfilePanel.h"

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

namespace profile_panel_parts {

ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

GameServices* Services()
{
    return ravlex::NullCheck(GameServices::Instance());
}

OnlineManager* Online()
{
    return Services()->GetOrCreateManager<OnlineManager>();
}

template <class C>
C* ComponentOf(TavixEngine::GameObject* object)
{
    return RequireAlive(AsClass<C>(RequireAlive(object)->GetComponent(TypeOf<C>())));
}

void SetMeshText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    sp2dTextMesh* mesh = ComponentOf<sp2dTextMesh>(holder);
    mesh->ChangeText(text);
    mesh->RebuildMesh();
}

// A text of the menu by name.
void SetNamedText(const char* name, ravlex::String* text)
{
    SetMeshText(TavixEngine::GameObject::Find(Text(name)), text);
}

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

void ProfilePanel::Show()
{
    auto* own = RequireAlive(AsClass<TavixEngine::GameObject>(GetGameObject()));
    own->SetActive(true);
    auto* transform = static_cast<TavixEngine::Transform*>(own->get_transform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kShownDepth;
    transform->SetPosition(position);
    RequireAlive(badge)->SetActiveRecursively(false);
    ppp::Analytics(names::ProfilePanelValue);
    prefs = ppp::Services()->GetOrCreateManager<PrefsStore>();
    ravlex::String* hintKey = ppp::Text(names::ProfileHintShownKey);
    if (!prefs->GetBool(hintKey))
    {
        OpenHelp();
        prefs->SetValue(hintKey, ravlex::BoxValue<bool>(true));
    }
    ravlex::String* name = prefs->GetString(ppp::Text(names::PlayerNameKey));
    ppp::SetNamedText(names::PlayerNameTextName, name != nullptr ? name : ravlex::StringEmpty());
    UserAccountData* account = OnlineManager::GetAccountProfile() != nullptr ? OnlineManager::GetAccount() : nullptr;
    if (account == nullptr)
        return;
    ppp::SetNamedText(names::ProfilePointsTextName, ravlex::Int64ToString(account->numberA));
    ppp::SetNamedText(names::ProfileValueBTextName, ravlex::Int64ToString(account->numberB));
    ppp::SetNamedText(names::ProfileValue5TextName, ravlex::Int64ToString(account->profile->value5));
    ppp::SetNamedText(names::ProfileValue6TextName, ravlex::Int64ToString(account->profile->value6));
}

void ProfilePanel::SetBadge(int32_t count)
{
    if (!TavixEngine::Alive(badge))
        return;
    if (count == 0)
    {
        badge->SetActiveRecursively(false);
        return;
    }
    badge->SetActiveRecursively(true);
    auto* transform = static_cast<TavixEngine::Transform*>(badge->get_transform());
    TavixEngine::Transform* text = ravlex::NullCheck(transform->Find(ppp::Text(names::BadgeCountTextChild)));
    ppp::SetMeshText(AsClass<TavixEngine::GameObject>(text->GetGameObject()), ravlex::Int32ToString(count));
}

void ProfilePanel::Close()
{
    auto* transform = static_cast<TavixEngine::Transform*>(GetTransform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kParkedDepth;
    transform->SetPosition(position);
    ppp::ComponentOf<MenuScreen>(TavixEngine::GameObject::Find(ppp::Text(names::UiCameraName)))->SetButtonsEnabled(true);
    PlayClick();
    ppp::Analytics(names::MenuSceneName);
}

void ProfilePanel::OpenRanking(TavixEngine::GameObject* panel)
{
    RequireAlive(panel)->SetActiveRecursively(true);
    // Parked before the request: a backend that is not ready answers at once, and its failure shows this panel
    // again, which a later park would undo.
    auto* transform = static_cast<TavixEngine::Transform*>(GetTransform());
    TavixEngine::Vector3 position = transform->GetPosition();
    position.z = kParkedDepth;
    transform->SetPosition(position);
    ppp::ComponentOf<RankingPanel>(panel)->Show();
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

void ProfilePanel::OpenHelp()
{
    auto* popup = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(RequireAlive(helpPopupPrefab)));
    ppp::ComponentOf<InfoPopup>(popup)->ShowPage(kHelpPage, kHelpDepth);
    PlayClick();
    ppp::Analytics(names::ProfileHelpValue);
    ppp::Services()->GetOrCreateManager<AnalyticsEvents>()->SetProperty(
        AnalyticsEventType::Step, ppp::Text(names::AnalyticsValueKey), ppp::Text(names::ProfileHelpDetail));
}

void ProfilePanel::SetInfoPopupVisible(bool visible)
{
    RequireAlive(infoPopup)->SetActiveRecursively(visible);
    PlayClick();
    if (!visible)
        ppp::Analytics(names::ProfileHelpValue);
}

void ProfilePanel::PlayClick()
{
    ppp::Services()->GetSoundPlayer()->PlaySound(ppp::Text(names::ClickSoundName), false, 1.0f, 1.0f);
}

void ProfilePanel::FindMatch()
{
    ppp::Services()->GetOrCreateManager<SessionStore>()->SetValue(ppp::Text(names::SessionModeFlagKey),
                                                             ravlex::BoxValue<bool>(true));
    const int32_t premium = ppp::Services()->GetOrCreateManager<PrefsStore>()->GetInt(ppp::Text(names::kPrefPremiumCurrency));
    ppp::Online()->ChangeBalance(premium, BackendCallback::Create(this, &ProfilePanel::OnPremiumSynced));
    PlayClick();
}

void ProfilePanel::ShowFailure(const char* log)
{
    ConfirmDialog* dialog = RequireAlive(ppp::Online()->GetPopup());
    dialog->ShowMessage(ppp::Text(names::ErrorTitleText), ppp::Text(names::kPopupDefaultText));
    dialog->SetDestroyOnClose(false);
    TavixEngine::Debug::LogInfo(ppp::Text(log));
}

void ProfilePanel::OnPremiumSynced(ravlex::Object* target, int32_t status, BackendReply*)
{
    if (!ppp::Live(target))
        return;
    auto* panel = static_cast<ProfilePanel*>(target);
    if (status == 1)
        ppp::Online()->RequestRematch(BackendCallback::Create(panel, &ProfilePanel::OnMatchReceived));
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
    ppp::Services()->GetOrCreateManager<SessionStore>()->SetValue(ppp::Text(names::kFlowOpponentRecord),
                                                             ravlex::NullCheck(reply)->GetData<UserEntryData*>());
    TavixEngine::Application::LoadLevelByName(ppp::Text(names::ScoreResultsNextScene));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ProfilePanel, "Assembly-CSharp.dll", "TavixGame", "ProfilePanel")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(rankingPanelA, rankingPanelB, infoPopup, badge, helpPopupPrefab, prefs);
    RAVLEX_METHODS(Show, HideBadge, SetBadge, Close, OpenRankingA, OpenRankingB, OpenHelp, SetInfoPopupVisible,
                   PlayClick, FindMatch, OnPremiumSynced, OnMatchReceived, OnDisable, Update);
}
