// The ranking rows: their texts and looks, the rival's icons and challenge, the tier row's medal, the icon set.
#include "game/menus/RankingRows.h"

#include "game/menus/PanelParts.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/BackendTransport.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Application.h"
#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace pp = panel_parts;

namespace ranking_rows_parts {

using namespace pp;

// Fills the rows of the ranking screens and runs a rival row's challenge. Each Setup writes its
// texts through the sp2dTextMesh helpers and switches its looks, mostly by renderer and for the
// challenge groups by activating whole objects. A rival row also creates icon objects and lets
// each one's ItemIconSet pick the picture. A challenge is a chain of two requests: Challenge sends
// the balance, OnBalanceSynced asks for the opponent named by targetId, and OnMatchReceived stores
// that opponent in SessionStore and loads the next scene. The row itself travels as the callback
// target, so both callbacks test that it is alive before going on.
bool Same(ravlex::String* text, const char* name)
{
    return text != nullptr && ravlex::StringToUtf8(text) == name;
}

// A text object's mesh gets the text and is rebuilt; a missing object or mesh is the null-reference error.
void SetText(TavixEngine::GameObject* holder, ravlex::String* text)
{
    auto* mesh = AsClass<sp2dTextMesh>(RequireAlive(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    RequireAlive(mesh)->ChangeText(text);
    mesh->RebuildMesh();
}

void SetNumber(TavixEngine::GameObject* holder, int64_t value)
{
    SetText(holder, ravlex::Int64ToString(value));
}

// A look shows or hides through its renderer.
void ShowLook(TavixEngine::GameObject* look, bool shown)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(RequireAlive(look)->get_renderer());
    RequireAlive(renderer)->set_enabled(shown);
}

// Switches the whole object, unlike ShowLook, which leaves the object active and turns off just
// its renderer.
void SetActive(TavixEngine::GameObject* object, bool active)
{
    RequireAlive(object)->SetActive(active);
}

// A reply may arrive after the menu was left: the row is looked at only while it is alive.
bool Live(ravlex::Object* target)
{
    return TavixEngine::Alive(static_cast<RivalRow*>(target));
}

} // namespace ranking_rows_parts

namespace rrp = ranking_rows_parts;

// All six fields must be set, because RequireAlive is applied to each icon in turn.
void ItemIconSet::HideAll()
{
    for (TavixEngine::GameObject* icon : {icon1, icon2, icon3, icon4, icon5, icon6})
        rrp::SetActive(icon, false);
}

// Hides nothing itself, so the set should come fresh from Awake or HideAll; a second call with
// another kind would leave two icons active.
void ItemIconSet::ShowByKind(ravlex::String* kind)
{
    // The default also covers a null kind, since Same answers false for null.
    TavixEngine::GameObject* icon = icon4;
    if (rrp::Same(kind, names::IconKindB))
        icon = icon2;
    else if (rrp::Same(kind, names::IconKindF))
        icon = icon6;
    else if (rrp::Same(kind, names::IconKindC1) || rrp::Same(kind, names::IconKindC2))
        icon = icon3;
    else if (rrp::Same(kind, names::IconKindA))
        icon = icon1;
    else if (rrp::Same(kind, names::IconKindE))
        icon = icon5;
    rrp::SetActive(icon, true);
}

// The index order differs from the field numbering: index 0 shows icon4, 1 icon1, 2 icon3, 3 icon2
// and 4 icon5. Index 5 is out of range, so icon6 can be reached only through ShowByKind.
void ItemIconSet::ShowByIndex(int32_t index)
{
    HideAll();
    TavixEngine::GameObject* const byIndex[] = {icon4, icon1, icon3, icon2, icon5};
    if (index >= 0 && index < 5)
        rrp::SetActive(byIndex[index], true);
}

// The direction comes from the caller's flag and is not derived from change, so the two must
// agree.
void StandingRow::Setup(bool positive, ravlex::String* name, int64_t valueA, int64_t change)
{
    rrp::SetText(nameText, name);
    rrp::SetNumber(valueText, valueA);
    rrp::ShowLook(upLook, positive);
    rrp::ShowLook(downLook, !positive);
    rrp::ShowLook(upText, positive);
    rrp::ShowLook(downText, !positive);
    // Only the visible text of the pair is written. The number goes in without a prefix, so a
    // negative change shows its own minus sign.
    rrp::SetNumber(positive ? upText : downText, change);
}

// Works on the UTF-8 bytes, which is sound because a quote byte never occurs inside a multi-byte
// character. Quotes in the middle stay: for "Al"x" the first other byte is at 1 and the last at 4,
// so four bytes are kept and the result is Al"x.
ravlex::String* StandingRow::StripQuotes(ravlex::String* text)
{
    const std::string whole = ravlex::StringToUtf8(ravlex::NullCheck(text));
    const size_t first = whole.find_first_not_of('"');
    // Empty text and text made only of quotes both end here, before npos could be used as a start
    // position.
    if (first == std::string::npos)
        return pp::Text("");
    const size_t last = whole.find_last_not_of('"');
    return pp::Text(whole.substr(first, last - first + 1).c_str());
}

// Meant for a newly created row: it adds icons under the anchor and removes none from an earlier
// call.
void RivalRow::Setup(bool nonNegative, ravlex::String* name, int64_t valueA, int64_t change, int64_t valueC,
                     ravlex::String* kind0, ravlex::String* kind1, ravlex::String* kind2, bool flag,
                     ravlex::String* target)
{
    // Stored first, because the condition below tests it and OnBalanceSynced reads it long after
    // Setup has returned.
    targetId = target;
    rrp::SetActive(challengeGroup, false);
    rrp::SetActive(noChallengeGroupA, false);
    // The challenge branch does not touch this group again, so this reset is what hides it there.
    rrp::SetActive(noChallengeGroupB, false);
    rrp::SetActive(challengeButton, false);
    if (!nonNegative && !flag && targetId != nullptr)
    {
        rrp::SetActive(challengeButton, true);
        rrp::SetActive(challengeGroup, true);
        rrp::SetActive(noChallengeGroupA, false);
    }
    else
    {
        rrp::SetActive(challengeGroup, false);
        rrp::SetActive(noChallengeGroupA, true);
        rrp::SetActive(noChallengeGroupB, true);
    }
    rrp::SetText(nameText, name);
    rrp::SetNumber(valueText, valueA);
    rrp::SetNumber(valueCText, valueC);
    std::string changed = ravlex::StringToUtf8(ravlex::Int64ToString(change));
    // Zero counts as a gain and gets the prefix; a negative change already carries its minus sign.
    if (change >= 0)
        changed = names::AmountPrefixText + changed;
    rrp::SetText(changeText, pp::Text(changed.c_str()));

    auto* anchor = static_cast<TavixEngine::Transform*>(RequireAlive(iconAnchor)->get_transform());
    const TavixEngine::Vector3 origin = anchor->GetPosition();
    ravlex::String* const kinds[] = {kind0, kind1, kind2};
    for (int32_t i = 0; i < 3; ++i)
    {
        // A missing kind leaves a gap instead of moving the later icons left, as the place depends
        // on i alone.
        if (kinds[i] == nullptr)
            continue;
        // With the anchor at x = 100 the icons stand at 120, 165 and 210.
        const TavixEngine::Vector3 at{origin.x + kIconOffsetX + kIconSpacingX * static_cast<float>(i), origin.y,
                                      origin.z};
        auto* icon = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAtValues(
            RequireAlive(iconPrefab), at, TavixEngine::Quaternion::GetIdentity()));
        static_cast<TavixEngine::Transform*>(RequireAlive(icon)->get_transform())->AssignParent(anchor);
        // The icon prefab must carry an ItemIconSet, otherwise the RequireAlive below raises.
        auto* set = AsClass<ItemIconSet>(icon->GetComponent(TypeOf<ItemIconSet>()));
        RequireAlive(set)->ShowByKind(kinds[i]);
    }
}

// Returns right after sending the first request; the rest happens in the two callbacks. The
// session flag is set before that request, so it is in place whenever an answer comes.
void RivalRow::Challenge()
{
    GameServices* services = pp::Services();
    services->GetOrCreateManager<SessionStore>()->SetValue(pp::Text(names::SessionModeFlagKey),
                                                           ravlex::BoxValue<bool>(true));
    // This is the preference that ResultRecordPanel writes from the account's balance after a
    // successful claim.
    const int32_t premium = services->GetOrCreateManager<PrefsStore>()->GetInt(pp::Text(names::kPrefPremiumCurrency));
    services->GetOrCreateManager<OnlineManager>()->ChangeBalance(
        premium, BackendCallback::Create(this, &RivalRow::OnBalanceSynced));
    pp::PlayClick();
}

// The status is left unnamed because a failed sync does not stop the challenge. The alive test
// must come first, as targetId is read from the row.
void RivalRow::OnBalanceSynced(ravlex::Object* target, int32_t, BackendReply*)
{
    if (!rrp::Live(target))
        return;
    auto* row = static_cast<RivalRow*>(target);
    pp::Services()->GetOrCreateManager<OnlineManager>()->FetchUserEntryByText(
        row->targetId, BackendCallback::Create(row, &RivalRow::OnMatchReceived));
}

// On any status but 1 nothing is stored or loaded, and the row stays as it is, while the mode flag
// set by Challenge remains.
void RivalRow::OnMatchReceived(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (status != 1 || !rrp::Live(target))
        return;
    SessionStore* sessions = pp::Services()->GetOrCreateManager<SessionStore>();
    // Both session values are written before the scene load, so the next scene finds them.
    sessions->SetValue(pp::Text(names::MatchIntroSkipKey), ravlex::BoxValue<bool>(true));
    // A match still stored (no fight since) is replaced, so the challenge always reaches the next scene.
    sessions->SetValue(pp::Text(names::kFlowOpponentRecord), ravlex::NullCheck(reply)->GetData<UserEntryData*>());
    TavixEngine::Application::LoadLevelByName(pp::Text(names::ScoreResultsNextScene));
}

// Starts from everything listed being hidden, then turns on one side's looks, and adds medal,
// position and value for the own tier only.
void LeagueTierRow::Setup(bool standingsMode, ravlex::String* name, bool own, int64_t position)
{
    const bool a = standingsMode;
    rrp::SetText(nameText, name);
    rrp::SetText(labelText, pp::Text(names::FullPriceText));
    for (TavixEngine::GameObject* look : {positionText, valueText, lookA, ownLookA1, ownLookA2, ownLookA3, medal1A,
                                          medal2A, medal3A, medalOtherA, lookB, ownLookB3, ownLookB1, ownLookB2,
                                          medal1B, medal2B, medal3B, medalOtherB})
        rrp::ShowLook(look, false);
    rrp::ShowLook(ownLookB4, false);
    rrp::ShowLook(lookA, a);
    rrp::ShowLook(lookB, !a);
    // Other tiers end here with position and value hidden, and their position argument is ignored.
    if (!own)
        return;
    // For an own row both hide objects go dark whatever the mode: this one here, ownHideA in
    // either branch.
    rrp::ShowLook(ownHideB, false);
    TavixEngine::GameObject* medal = nullptr;
    if (a)
    {
        for (TavixEngine::GameObject* look : {lookA, ownLookA2, ownLookA3})
            rrp::ShowLook(look, true);
        rrp::ShowLook(ownHideA, false);
        rrp::ShowLook(ownLookA1, true);
        rrp::ShowLook(ownLookA4, true);
        // Positions 1 to 3 have their own medal; everything else, including -1 for no position,
        // gets medalOtherA.
        medal = position == 3 ? medal3A : position == 2 ? medal2A : position == 1 ? medal1A : medalOtherA;
    }
    else
    {
        for (TavixEngine::GameObject* look : {lookB, ownLookB1, ownLookB2})
            rrp::ShowLook(look, true);
        rrp::ShowLook(ownHideA, false);
        rrp::ShowLook(ownLookB3, true);
        rrp::ShowLook(ownLookB4, true);
        medal = position == 3 ? medal3B : position == 2 ? medal2B : position == 1 ? medal1B : medalOtherB;
    }
    rrp::ShowLook(medal, true);
    // Only the B side recolours these two texts; on the A side they keep the colour they have.
    if (!a)
    {
        const TavixEngine::Color white{1, 1, 1, 1};
        for (TavixEngine::GameObject* holder : {positionText, valueText})
            RequireAlive(AsClass<sp2dTextMesh>(RequireAlive(holder)->GetComponent(TypeOf<sp2dTextMesh>())))
                ->ChangeColor(white);
    }
    rrp::ShowLook(positionText, true);
    // Only -1 means no position; 0 would be printed with the prefix like any other number.
    if (position == -1)
        rrp::SetText(positionText, pp::Text(names::NoPositionText));
    else
    {
        const std::string placed = names::PositionPrefixText + ravlex::StringToUtf8(ravlex::Int64ToString(position));
        rrp::SetText(positionText, pp::Text(placed.c_str()));
    }
    rrp::ShowLook(valueText, true);
    // The account is required in both modes, although the B side takes its number from the account
    // profile.
    UserAccountData* account = ravlex::NullCheck(OnlineManager::GetAccount());
    const int64_t value = a ? account->numberA : ravlex::NullCheck(OnlineManager::GetAccountProfile())->value5;
    rrp::SetNumber(valueText, value);
}

} // namespace game

// In this and the following registrations, a field or method added to the struct has to be added
// to its list too if it is to be registered.
RAVLEX_DEFINE_CLASS(game::ItemIconSet, "Assembly-CSharp.dll", "TavixGame", "ItemIconSet")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(icon1, icon2, icon3, icon4, icon5, icon6);
    RAVLEX_METHODS(Awake, HideAll, ShowByKind, ShowByIndex);
}

RAVLEX_DEFINE_CLASS(game::StandingRow, "Assembly-CSharp.dll", "TavixGame", "StandingRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(nameText, valueText, upLook, downLook, downText, upText);
    RAVLEX_METHODS(Setup, StripQuotes);
}

// The two reply callbacks are not listed; Challenge and OnBalanceSynced pass them on as C++
// function pointers.
RAVLEX_DEFINE_CLASS(game::RivalRow, "Assembly-CSharp.dll", "TavixGame", "RivalRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(valueText, nameText, challengeButton, challengeGroup, noChallengeGroupA, changeText,
                  noChallengeGroupB, valueCText, iconAnchor, iconPrefab, targetId);
    RAVLEX_METHODS(Setup, Challenge);
}

RAVLEX_DEFINE_CLASS(game::LeagueTierRow, "Assembly-CSharp.dll", "TavixGame", "LeagueTierRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(labelText, nameText, ownHideA, lookA, ownLookA1, medal2A, positionText, ownLookA2, ownLookA3,
                  valueText, medal3A, medal1A, medalOtherA, ownLookA4, lookB, medal1B, medal2B, medal3B, medalOtherB,
                  ownLookB1, ownLookB2, ownLookB3, ownLookB4, ownHideB);
    RAVLEX_METHODS(Setup);
}
