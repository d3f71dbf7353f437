// StageDressingSelector: the dressings' rotation from a weighted bag, their unlocks by the best progress, the
// dressing's renderers under the stage, the extra object of the second one and the pickups' labels that follow it;
// the extra object's variants and slow zones.
#include "game/fight/StageDressingSelector.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/PickupItem.h"
#include "game/fight/PlayerMover.h"
#include "game/names/FightNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/ShuffleBag.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

namespace game {

namespace {

ravlex::String* DressingText(const char* text)
{
    return ravlex::StringNew(text);
}

StageDressing* NewDressing(const char* name, bool unlocked)
{
    auto* dressing = ravlex::New<StageDressing>();
    dressing->name = DressingText(name);
    dressing->unlocked = unlocked;
    return dressing;
}

// Gives the first dressing of that name, or null for none. ShowNamed uses the null to turn a name
// down, while ApplyProgressUnlocks treats it as an error.
StageDressing* FindDressing(ravlex::List<StageDressing*>* dressings, ravlex::String* name)
{
    for (int32_t i = 0; i < ravlex::NullCheck(dressings)->Count(); ++i) {
        StageDressing* dressing = dressings->get_Item(i);
        if (dressing != nullptr && ravlex::StringEquals(dressing->name, name))  // raw null test: a plain record
            return dressing;
    }
    return nullptr;
}

// The player's mover, which the dressing's speeds and style reach; a missing one is an error at its use.
PlayerMover* PlayerMoverOf(TavixEngine::GameObject* player)
{
    return AsClass<PlayerMover>(ravlex::NullCheck(player)->GetComponent(TypeOf<PlayerMover>()));
}

// A collider destroyed while inside (a set piece's pickup taken back) leaves with no object: it is not the player's.
bool IsPlayerTrigger(TavixEngine::Collider* other)
{
    return TavixEngine::Alive(other) &&
           ravlex::StringEquals(other->get_name(), DressingText(names::kPlayerTriggerName));
}

} // namespace

WeightedBag::WeightedBag(int32_t capacity)
    : random(ravlex::New<ravlex::Random>()), items(ravlex::New<ravlex::List<StageDressing*>>(capacity))
{
}

// Adds the same pointer amount times, so a dressing's weight is its number of entries in the list.
void WeightedBag::Add(StageDressing* item, int32_t amount)
{
    for (int32_t i = 0; i < amount; ++i)
        items->Add(item);
    // Points at the last entry, which starts a new cycle over the whole bag. Adding 3 and then 1
    // to an empty bag leaves the cursor at 3. An amount of 0 adds nothing but still resets it.
    cursor = Count() - 1;
}

StageDressing* WeightedBag::Next()
{
    // The draw itself is the shared shuffle helper's; the bag supplies its list, its cursor, its
    // last item and its generator, the latter as a function that takes the upper bound.
    return NextOfCycle(items, cursor, current, [this](int32_t below) { return random->Next(below); });
}

int32_t WeightedBag::Count()
{
    return items->Count();
}

void StageDressingSelector::Start()
{
    // The boss's own start may have asked for a dressing first, which prepared the selector already.
    if (dressings != nullptr)  // raw null test: a plain list
        return;
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    player = TavixEngine::GameObject::Find(DressingText(names::kPlayerObjectName));
    dressings = ravlex::New<ravlex::List<StageDressing*>>();
    // The first entry is the dressing taken as shown at the start, so it has to stay at index 0;
    // the others are looked up by name and their order is free.
    dressings->Add(NewDressing(names::kDressingFirst, true));
    dressings->Add(NewDressing(names::kDressingThird, false));
    dressings->Add(NewDressing(names::kDressingSecond, false));
    // Found by name while shown; a scene that keeps it hidden (so its clip waits) gives it by reference.
    TavixEngine::GameObject* named = TavixEngine::GameObject::Find(DressingText(names::kDressingChangeEffectName));
    if (TavixEngine::Alive(named))
        changeEffect = named;
    ravlex::NullCheck(changeEffect)->SetActive(false);
    // Needs the list filled above. The stage 1 bag holds two copies of the first dressing and
    // nothing else; the unlock check that follows may replace it at once, for example with the
    // stage 2 bag at a progress of 7.
    RebuildBag(1);
    ApplyProgressUnlocks();
    // Only recorded, not applied: Select will then treat a request for the first dressing as no
    // change.
    current = dressings->get_Item(0);
}

void StageDressingSelector::ShowNext(bool announce)
{
    Start();
    // Taken before current is overwritten, because Select compares the new name with the one shown
    // until now.
    ravlex::String* previous = current != nullptr ? current->name : DressingText("");  // raw null test: a record
    // The draw uses up its copy even when it repeats the dressing shown and Select then does
    // nothing.
    current = ravlex::NullCheck(bag)->Next();
    Select(ravlex::NullCheck(current)->name, previous, announce);
}

void StageDressingSelector::ShowNamed(ravlex::String* dressingName, bool announce)
{
    Start();
    ravlex::String* previous = current != nullptr ? current->name : DressingText("");  // raw null test: a record
    // A name from a downloaded script or a profile that is none of the three keeps the dressing shown.
    if (FindDressing(dressings, dressingName) == nullptr) {
        TavixEngine::Debug::Log(ravlex::StringConcat(DressingText(names::kMsgUnknownDressing), dressingName));
        return;
    }
    // The unlocked flag is not consulted, so a dressing can be shown by name before the progress
    // reaches it. The bag's cycle is not touched either.
    current = FindDressing(dressings, dressingName);
    Select(dressingName, previous, announce);
}

// Both callers have already set current to the new dressing, so the change is recognised by the
// two names and not by current.
void StageDressingSelector::Select(ravlex::String* dressingName, ravlex::String* previous, bool announce)
{
    // The same name ends here, before the unlock check, so new progress is picked up only when the
    // dressing really changes.
    if (ravlex::StringEquals(dressingName, previous))
        return;
    // May swap the bag, which affects later draws only; the dressing chosen for this call stays.
    ApplyProgressUnlocks();
    current = FindDressing(dressings, dressingName);
    // Without an announcement the dressing changes at once. With one, only the effect is started
    // here and the renderers stay as they are until ApplyDressing is called; that call uses
    // whatever current is by then.
    if (!announce) {
        ApplyDressing();
        return;
    }
    // The effect is kept inactive between changes and has to be switched on before its clip is
    // played.
    ravlex::NullCheck(changeEffect)->SetActive(true);
    auto* animation =
        AsClass<TavixEngine::Animation>(changeEffect->GetComponent(TypeOf<TavixEngine::Animation>()));
    ravlex::NullCheck(animation)->Play();
}

// Works in one pass over the renderers below the stage object: each is switched off, and those
// named like the current dressing are switched on again. Run again for the same dressing, it gives
// the same renderers but a freshly made extra object for the second one.
void StageDressingSelector::ApplyDressing()
{
    ravlex::String* currentName = ravlex::NullCheck(current)->name;
    ravlex::String* effectName = DressingText(names::kDressingChangeEffectName);
    ravlex::String* second = DressingText(names::kDressingSecond);
    bool extraMade = false;
    TavixEngine::GameObject* stage = TavixEngine::GameObject::Find(DressingText(names::kStageSelectorObjectName));
    auto* renderers = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        ravlex::NullCheck(AsClass<TavixEngine::Component>(ravlex::NullCheck(stage)->get_transform()))
            ->GetComponentsInChildrenOfType(TypeOf<TavixEngine::Renderer>()));
    for (int32_t i = 0; i < renderers->Length(); ++i) {
        auto* renderer = AsClass<TavixEngine::Renderer>(renderers->Elements()[i]);
        ravlex::String* rendererName = renderer->get_name();
        // The change effect's renderer is left alone, so that an effect still playing is not cut
        // off by the swap.
        if (!ravlex::StringEquals(rendererName, effectName))
            renderer->set_enabled(false);
        if (!ravlex::StringEquals(rendererName, currentName))
            continue;
        renderer->set_enabled(true);
        if (ravlex::StringEquals(currentName, second)) {
            // One extra object a change, however many renderers the dressing has: a copy per renderer would leave
            // all but the last one in the scene for good.
            if (extraMade)
                continue;
            extraMade = true;
            // The extra object of an earlier change goes before its successor is made, since
            // extraInstance can hold just one. The test also covers the first time, when there is
            // none.
            if (TavixEngine::Alive(extraInstance))
                TavixEngine::Object::DestroyWithoutDelay(extraInstance);
            const float scale = ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile())->GetContentScale();
            auto* flow = AsClass<GameFlowManager>(
                ravlex::NullCheck(TavixEngine::GameObject::Find(DressingText(names::kGameFlowObjectName)))
                    ->GetComponent(TypeOf<GameFlowManager>()));
            // Half the screen width in content units, less 240. A width of 1200 at scale 2 gives
            // 600 * 0.5 - 240 = 60, and a width of 960 at the same scale gives 0.
            const TavixEngine::Vector3 position{
                static_cast<float>(TavixEngine::Screen::get_width()) / scale * 0.5f - 240.0f,
                ravlex::NullCheck(flow)->GetScreenOffset().y, 799.0f};
            ravlex::Object* copy =
                TavixEngine::Object::InstantiateAtValues(extraPrefab, position, TavixEngine::Quaternion::GetIdentity());
            extraInstance = AsClass<TavixEngine::GameObject>(copy);
            ravlex::NullCheck(extraInstance)->set_name(DressingText(names::kDressingExtraName));
            auto* variants = AsClass<DressingVariantSwitch>(extraInstance->GetComponent(TypeOf<DressingVariantSwitch>()));
            // The upper bound is exclusive, so the draw is 0, 1 or 2, exactly the indexes that
            // Show accepts.
            ravlex::NullCheck(variants)->Show(TavixEngine::Random::RandomRangeInt(0, 3));
        } else {
            // The first and third dressings have no extra object. It is removed with its slow
            // zones, and the player may be standing in one, so the normal speed is set here
            // instead of waiting for a trigger exit.
            if (TavixEngine::Alive(extraInstance))
                TavixEngine::Object::DestroyWithoutDelay(extraInstance);
            ravlex::NullCheck(PlayerMoverOf(player))->SetNormalSpeed();
        }
    }
    // Set for every dressing, after the loop, so it does not depend on a renderer having matched.
    ravlex::NullCheck(PlayerMoverOf(player))->SetMoveStyle(currentName);
    auto* pickups = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::Object::FindObjectsOfType(TypeOf<PickupItem>()));
    for (int32_t i = 0; i < pickups->Length(); ++i)
        AsClass<PickupItem>(pickups->Elements()[i])->RefreshLabel();
}

// Raises before Start has run, as current is still null then.
ravlex::String* StageDressingSelector::GetCurrentName()
{
    return ravlex::NullCheck(current)->name;
}

// Best progress from 6 to 11 unlocks the second dressing, 12 or more the third, and less than 6
// changes nothing. A first check at 14 goes straight to stage 3: only the third's flag is set, yet
// the second is in the bag too, because that stage goes by name.
void StageDressingSelector::ApplyProgressUnlocks()
{
    const int32_t progress = ravlex::NullCheck(prefs)->GetInt(DressingText(names::kPrefBestSteps));
    if (progress >= 6 && progress <= 11) {
        StageDressing* second = ravlex::NullCheck(FindDressing(dressings, DressingText(names::kDressingSecond)));
        // The flag doubles as the mark that this stage's bag was already built. Without this
        // return every change of dressing would build a new bag and restart its cycle.
        if (second->unlocked)
            return;
        second->unlocked = true;
        RebuildBag(2);
    } else if (progress >= 12) {
        StageDressing* third = ravlex::NullCheck(FindDressing(dressings, DressingText(names::kDressingThird)));
        if (third->unlocked)
            return;
        third->unlocked = true;
        RebuildBag(3);
    }
}

// Builds a whole new bag for the stage, so the rest of the old bag's cycle is dropped. The
// capacities are the sums of the copies: 3 + 1 = 4 for stage 2 and 5 + 2 + 1 = 8 for stage 3.
void StageDressingSelector::RebuildBag(int32_t stage)
{
    struct Copies {
        const char* name;
        int32_t copies;
    };
    // Stages 2 and 3 weigh the dressings by name, whether unlocked or not.
    static constexpr Copies kStage2[] = {{names::kDressingFirst, 3}, {names::kDressingSecond, 1}};
    static constexpr Copies kStage3[] = {
        {names::kDressingFirst, 5}, {names::kDressingSecond, 2}, {names::kDressingThird, 1}};
    const Copies* table = nullptr;
    int32_t rows = 0;
    int32_t capacity = 0;
    if (stage == 1) {
        capacity = 2;
    } else if (stage == 2) {
        table = kStage2;
        rows = 2;
        capacity = 4;
    } else if (stage == 3) {
        table = kStage3;
        rows = 3;
        capacity = 8;
    } else {
        // An unknown stage keeps the bag in use.
        return;
    }
    auto* fresh = ravlex::New<WeightedBag>(capacity);
    ravlex::NullCheck(dressings);
    for (int32_t i = 0; i < dressings->Count(); ++i) {
        StageDressing* dressing = dressings->get_Item(i);
        if (stage == 1) {
            // Stage 1 goes by the flag instead of a table. Start calls it while only the first
            // dressing is unlocked, which gives the two copies the capacity allows for.
            if (dressing->unlocked)
                fresh->Add(dressing, 2);
            continue;
        }
        // A dressing without a row gets no copies; in stage 2 that leaves the third one out of the
        // rotation.
        for (int32_t r = 0; r < rows; ++r)
            if (ravlex::StringEquals(dressing->name, DressingText(table[r].name)))
                fresh->Add(dressing, table[r].copies);
    }
    // Replaced only once the new bag is filled, so an error on the way leaves the old one in
    // place.
    bag = fresh;
}

void DressingVariantSwitch::Show(int32_t index)
{
    if (index < 0 || index > 2)
        return;
    // One comparison per form switches the chosen one on and the other two off, whichever was
    // shown before.
    ravlex::NullCheck(variantA)->SetActive(index == 0);
    ravlex::NullCheck(variantB)->SetActive(index == 1);
    ravlex::NullCheck(variantC)->SetActive(index == 2);
}

void DressingSlowZone::Start()
{
    // Looked up once and kept. A missing player object raises here, a player without the mover
    // only when the zone is first entered.
    playerControls = PlayerMoverOf(TavixEngine::GameObject::Find(DressingText(names::kPlayerObjectName)));
    animation = AsClass<TavixEngine::Animation>(GetComponent(TypeOf<TavixEngine::Animation>()));
}

void DressingSlowZone::OnTriggerEnter(TavixEngine::Collider* other)
{
    if (!IsPlayerTrigger(other))
        return;
    ravlex::NullCheck(playerControls)->SetSlowSpeed();
    // A clip still running is left to go on, so entering again does not restart it.
    if (!ravlex::NullCheck(animation)->get_isPlaying())
        animation->Play();
}

void DressingSlowZone::OnTriggerExit(TavixEngine::Collider* other)
{
    // A contact whose shape was released (a collider switched off, an object put away) leaves without its collider.
    if (!TavixEngine::Alive(other) || !IsPlayerTrigger(other))
        return;
    // Undoes the slow speed from OnTriggerEnter; the player's mover keeps that speed until it is
    // told otherwise.
    ravlex::NullCheck(playerControls)->SetNormalSpeed();
    if (ravlex::NullCheck(animation)->get_isPlaying())
        animation->Stop();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::StageDressing, "Assembly-CSharp.dll", "TavixGame", "StageDressing")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(name, unlocked);
}

RAVLEX_DEFINE_CLASS(game::WeightedBag, "Assembly-CSharp.dll", "TavixGame", "WeightedBag")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(random, items, current, cursor);
    RAVLEX_METHODS(Add, Next, Count);
}

RAVLEX_DEFINE_CLASS(game::StageDressingSelector, "Assembly-CSharp.dll", "TavixGame", "StageDressingSelector")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(prefs, current, extraPrefab, extraInstance, player, dressings, changeEffect, bag);
    RAVLEX_METHODS(Start, ShowNext, ShowNamed, Select, ApplyDressing, GetCurrentName, ApplyProgressUnlocks, RebuildBag);
}

RAVLEX_DEFINE_CLASS(game::DressingVariantSwitch, "Assembly-CSharp.dll", "TavixGame", "DressingVariantSwitch")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(variantA, variantB, variantC);
    RAVLEX_METHODS(Show);
}

RAVLEX_DEFINE_CLASS(game::DressingSlowZone, "Assembly-CSharp.dll", "TavixGame", "DressingSlowZone")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(playerControls, animation);
    RAVLEX_METHODS(Start, OnTriggerEnter, OnTriggerExit);
}
