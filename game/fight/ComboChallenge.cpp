// ComboChallenge: the row of icons a prompted group shows, ticked by each destroyed unit of the group and failed by
// the first that gets through; a full row pays points and a shower of coins. ComboIcon: one icon, its picture by
// attack kind and its tick or cross.
#include "game/fight/ComboChallenge.h"

#include "game/fight/FightEnums.h"
#include "game/fight/FightHud.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerLookups.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include <string>

namespace game {

using namespace player_lookups;

namespace {

constexpr int32_t kComboPoints = 5000;
constexpr int32_t kComboCoins = 15;
constexpr float kIconSpacing = 52.0f;
constexpr float kIconsGoneAfter = 0.3f;
constexpr float kPanelGoneAfter = 1.0f;

ravlex::String* ComboText(const char* text)
{
    return ravlex::StringNew(text);
}

ComboIcon* IconOf(TavixEngine::GameObject* icon)
{
    return ComponentOn<ComboIcon>(icon);
}

// The row's first live icon standing for that serial, null when none does.
ComboIcon* FindIcon(ravlex::List<TavixEngine::GameObject*>* icons, int32_t serial)
{
    if (icons == nullptr)  // raw null test: a script list, none before the first row
        return nullptr;
    for (int32_t i = 0; i < icons->Count(); ++i) {
        ComboIcon* icon = IconOf(icons->get_Item(i));
        if (TavixEngine::Alive(icon) && icon->GetSerial() == serial)
            return icon;
    }
    return nullptr;
}

// The hit sound's number: 5 less the icons still to tick, a 0 heard as 1, so a row of five sounds 1, 1, 2, 3, 4.
std::string HitSoundName(int32_t remaining)
{
    std::string number = std::to_string(5 - remaining);
    for (char& c : number)
        if (c == '0')
            c = '1';
    return std::string(names::kComboHitSoundPrefix) + number + names::kComboHitSoundSuffix;
}

// The icon's field for each name of kIconPartNames, in the same order.
constexpr sp2dSprite* ComboIcon::* kIconParts[] = {
    &ComboIcon::iconKind8,       &ComboIcon::iconKinds0to2,   &ComboIcon::iconKind6,
    &ComboIcon::iconKinds20to22, &ComboIcon::iconKinds11to13, &ComboIcon::iconKinds14to16,
    &ComboIcon::iconKinds17to19, &ComboIcon::hitMark,         &ComboIcon::missMark};
constexpr int32_t kPictureCount = 7;

// The picture of an attack kind; kinds 3, 4, 5, 7, 9, 10 and those past 22 show only the icon's background.
sp2dSprite* ComboIcon::* PictureOf(int32_t kind)
{
    switch (kind) {
    case 8: return &ComboIcon::iconKind8;
    case 0: case 1: case 2: return &ComboIcon::iconKinds0to2;
    case 6: return &ComboIcon::iconKind6;
    case 20: case 21: case 22: return &ComboIcon::iconKinds20to22;
    case 11: case 12: case 13: return &ComboIcon::iconKinds11to13;
    case 14: case 15: case 16: return &ComboIcon::iconKinds14to16;
    case 17: case 18: case 19: return &ComboIcon::iconKinds17to19;
    default: return nullptr;
    }
}

void ShowPart(sp2dSprite* part, bool shown)
{
    Need(RendererOf(ObjectOf(Need(part))))->set_enabled(shown);
}

// The controller's start can begin the first phase, and with it a row, before this component's own start ran: the
// row finds what it needs then.
void FindChallengeParts(ComboChallenge* challenge)
{
    if (!TavixEngine::Alive(challenge->gameFlow))
        challenge->gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    if (!TavixEngine::Alive(challenge->soundPlayer))
        challenge->soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

} // namespace

void ComboChallenge::Start()
{
    gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void ComboChallenge::Show(int32_t groupKey, ravlex::List<int32_t>* kinds, int32_t firstSerial)
{
    FindChallengeParts(this);
    // The last row still on screen (showing, or ended with its removals pending) or closed early (the throw's cancel)
    // with its removals pending: it goes now, panel and icons, and its removals cannot reach this row. Replaced
    // without that, the old row would stay drawn under the new one for good and its pending close end the new row.
    ravlex::String* close = ComboText(names::kComboCloseMethod);
    ravlex::String* destroyIcons = ComboText(names::kComboDestroyIconsMethod);
    if (active || IsInvoking(close) || IsInvoking(destroyIcons)) {
        CancelInvoke(close);
        CancelInvoke(destroyIcons);
        if (active && TavixEngine::Alive(panel))
            TavixEngine::Object::Destroy(panel, 0.0f);
        DestroyIcons();
    }
    active = true;
    done = false;
    key = groupKey;
    icons = ravlex::New<ravlex::List<TavixEngine::GameObject*>>();
    const int32_t n = ravlex::NullCheck(kinds)->Count();
    remaining = n;
    markersToPlace = n;
    panel = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(Need(panelPrefab)));
    TavixEngine::Transform* anchor =
        TransformOfObject(TavixEngine::GameObject::Find(ComboText(names::kComboAnchorObjectName)));
    for (int32_t i = 0; i < n; ++i) {
        auto* icon = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(Need(iconPrefab)));
        icons->Add(icon);
        Need(IconOf(icon))->Setup(kinds->get_Item(i), firstSerial + i + 1);
        TavixEngine::Transform* at = TransformOfObject(icon);
        at->MoveByLocal({kIconSpacing * static_cast<float>(i), 0, 0});
        // Under the anchor where it stands, so the row follows the anchor's place on every screen.
        at->SetParent(anchor, false);
    }
    Need(Need(gameFlow)->GetFightHud())->PlayAlertB();
}

void ComboChallenge::RegisterHit(int32_t groupKey, int32_t serial)
{
    if (!active || done || groupKey != key)
        return;
    ComboIcon* icon = FindIcon(icons, serial);
    // A serial outside the row ticks nothing and cannot complete it.
    if (!TavixEngine::Alive(icon))
        return;
    Need(soundPlayer)->PlaySoundAt(ComboText(HitSoundName(remaining).c_str()), TransformOfObject(panel), false, 1.0f,
                                   1.0f);
    icon->MarkHit();
    remaining -= 1;
    if (remaining != 0)
        return;
    // The row is complete.
    TavixEngine::GameObject* flowObject = ObjectOf(Need(gameFlow));
    if (!Need(GameServices::Instance()->GetOrCreateManager<PrefsStore>())->GetBool(ComboText(names::kPrefTutorialDone)))
        Need(ComponentOn<FightTutorial>(flowObject))->OnTargetsCleared();
    Need(ComponentOn<TavixEngine::Animation>(panel))->PlayNamed(ComboText(names::kAnimComboSuccess));
    soundPlayer->PlaySoundAt(ComboText(names::kSoundComboSuccess), TransformOfObject(panel), false, 1.0f, 1.0f);
    Invoke(ComboText(names::kComboCloseMethod), kPanelGoneAfter);
    done = true;
    Invoke(ComboText(names::kComboDestroyIconsMethod), kIconsGoneAfter);
    gameFlow->AddScore(kComboPoints);
    PickupSpawner* coins = Need(ComponentNamed<PickupSpawner>(names::kGameFlowObjectName));
    for (int32_t i = 0; i < kComboCoins; ++i)
        coins->Spawn(0);
    Need(gameFlow->GetLevelProgress())->AddStat(StatKind::Stat27, 1);
}

void ComboChallenge::RegisterMiss(int32_t groupKey, int32_t serial)
{
    if (!active || done || groupKey != key)
        return;
    // A serial outside the row fails it all the same, with no icon crossed.
    ComboIcon* icon = FindIcon(icons, serial);
    if (TavixEngine::Alive(icon))
        icon->MarkMissed();
    Need(ComponentOn<TavixEngine::Animation>(panel))->PlayNamed(ComboText(names::kAnimComboFail));
    Need(soundPlayer)->PlaySoundAt(ComboText(names::kSoundComboFail), TransformOfObject(panel), false, 1.0f, 1.0f);
    Invoke(ComboText(names::kComboCloseMethod), kPanelGoneAfter);
    done = true;
    Invoke(ComboText(names::kComboDestroyIconsMethod), kIconsGoneAfter);
}

bool ComboChallenge::Contains(int32_t serial)
{
    return active && !done && TavixEngine::Alive(FindIcon(icons, serial));
}

void ComboChallenge::Close()
{
    if (!active)
        return;
    if (TavixEngine::Alive(panel))
        TavixEngine::Object::Destroy(panel, 0.0f);
    active = false;
    Need(Need(gameFlow)->GetFightHud())->PlayAlertA();
    // Closed while the row still showed (the throw's cancel): the icons go with the panel.
    if (!done)
        DestroyIcons();
}

void ComboChallenge::DestroyIcons()
{
    if (icons == nullptr)  // raw null test: a script list, none before the first row
        return;
    for (int32_t i = 0; i < icons->Count(); ++i) {
        TavixEngine::GameObject* icon = icons->get_Item(i);
        if (TavixEngine::Alive(icon))
            TavixEngine::Object::Destroy(icon, 0.0f);
    }
}

bool ComboChallenge::IsActive() { return active; }
int32_t ComboChallenge::GetMarkersToPlace() { return markersToPlace; }
void ComboChallenge::CountDownMarkers() { markersToPlace -= 1; }

void ComboIcon::Setup(int32_t attackKind, int32_t unitSerial)
{
    kind = attackKind;
    serial = unitSerial;
    FindParts();
    for (int32_t i = 0; i < kPictureCount; ++i)
        ShowPart(this->*kIconParts[i], false);
    if (sp2dSprite* ComboIcon::* picture = PictureOf(kind))
        ShowPart(this->*picture, true);
    ShowPart(hitMark, false);
    ShowPart(missMark, false);
}

void ComboIcon::FindParts()
{
    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* sprite = AsClass<sp2dSprite>((*sprites)[i]);
        const std::string name = ravlex::StringToUtf8(sprite->get_name());
        for (size_t part = 0; part < std::size(names::kIconPartNames); ++part)
            if (name == names::kIconPartNames[part]) {
                this->*kIconParts[part] = sprite;
                break;
            }
    }
    animation = ComponentOn<TavixEngine::Animation>(ObjectOf(this));
    state = 0;
}

void ComboIcon::MarkHit()
{
    Need(animation)->PlayNamed(ComboText(names::kAnimIconHit));
    ShowPart(hitMark, true);
    state = 1;
}

void ComboIcon::MarkMissed()
{
    Need(animation)->PlayNamed(ComboText(names::kAnimIconMiss));
    ShowPart(missMark, true);
    state = 2;
}

int32_t ComboIcon::GetSerial() { return serial; }

} // namespace game

RAVLEX_DEFINE_CLASS(game::ComboChallenge, "Assembly-CSharp.dll", "TavixGame", "ComboChallenge")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, panelPrefab, iconPrefab, panel, key, icons, remaining, active, markersToPlace, gameFlow,
                  done);
    RAVLEX_METHODS(Start, Show, RegisterHit, RegisterMiss, Contains, Close, DestroyIcons, IsActive, GetMarkersToPlace,
                   CountDownMarkers);
}

RAVLEX_DEFINE_CLASS(game::ComboIcon, "Assembly-CSharp.dll", "TavixGame", "ComboIcon")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(iconKind8, iconKinds0to2, iconKind6, iconKinds20to22, iconKinds11to13, iconKinds14to16,
                  iconKinds17to19, hitMark, missMark, animation, state, kind, serial);
    RAVLEX_METHODS(Setup, FindParts, MarkHit, MarkMissed, GetSerial);
}
