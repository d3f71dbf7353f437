// Abilities: the three abilities' use from payment to finish: the start animation with the player hidden and out of
// harm's way, each begin of the effect with its hit box around the player, the repeat step run by name, the bar's
// count down, and the manager's frame that finishes the active one.
#include "game/fight/Abilities.h"

#include "game/fight/BossHitReceiver.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace game {

using namespace player_lookups;

// Helpers named apart: the build joins several of the folder's files into one unit.
namespace ability_parts {

// Carries an ability from the button press to its end, split between a manager that holds at most
// one active ability and the ability objects it reuses. Activating pays, prepares and plays the
// start clip; when that clip ends, the ability asks the manager to begin the effect, and the
// manager also schedules the repeat step. The ability's mode says what uses up its amount: 0 time,
// 1 a single effect, 2 one per effect. Marking it finished only sets a flag, which the manager's
// next frame turns into the real finish.
ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

// Gives null when no live object has the name; methods that use the box check it at that point.
TavixEngine::BoxCollider* BoxNamed(const char* name)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(Text(name));
    return !TavixEngine::Alive(object) ? nullptr : AsClass<TavixEngine::BoxCollider>(object->get_collider());
}

// Switches the renderer only, so a hidden sprite's object is not deactivated.
void ShowRenderer(sp2dAnimatedSprite* sprite, bool shown)
{
    Need(RendererOf(ObjectOf(Need(sprite))))->set_enabled(shown);
}

bool IsCurrentClip(sp2dAnimatedSprite* sprite, ravlex::String* clip)
{
    sp2dClipRecord* current = Need(sprite)->ActiveClip();
    return current != nullptr && ravlex::StringEquals(current->clipName, clip);  // raw null test: a plain record
}

// The completion handler takes a plain function and a target object, so this and the next function
// lead back to the methods. The cast is unchecked: the target must be an Ability, which holds
// because handlers are created with this.
void StartClipDone(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t clipId)
{
    static_cast<Ability*>(target)->OnStartAnimationDone(sprite, clipId);
}

void EffectClipDone(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t clipId)
{
    static_cast<Ability*>(target)->OnEffectAnimationDone(sprite, clipId);
}

ItemCatalog* Catalog()
{
    return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<ItemCatalog>());
}

// The ability boost's factor on a value when its slot is owned.
float Boosted(float value)
{
    PrefsStore* prefs = ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
    if (prefs->GetSlotFlag(Text(names::kPrefBoostSlots), Text(names::kSlotName4)))
        return value * Catalog()->GetStatValue(Text(names::kSlotName4));
    return value;
}

} // namespace ability_parts

namespace parts = ability_parts;

// Clip names start as the empty string rather than null; the Init of each subclass sets its own
// three.
Ability::Ability() : startClip(ravlex::StringEmpty()), holdClip(ravlex::StringEmpty()), effectClip(ravlex::StringEmpty())
{
}

// Looks the scene objects up by name and keeps them. Subclass code that needs the player, such as
// a rank stat, has to run after this.
void Ability::Init()
{
    fightController = ComponentNamed<FightController>(names::kBossObjectName);
    gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    manager = ComponentNamed<AbilityManager>(names::kGameFlowObjectName);
    player = ComponentNamed<PlayerFighter>(names::kPlayerObjectName);
    startSprite = ComponentNamed<sp2dAnimatedSprite>(names::AbilityStartSpriteName);
    effectSprite = ComponentNamed<sp2dAnimatedSprite>(names::AbilityEffectSpriteName);
    hitBox = parts::BoxNamed(names::kHitNameStun);
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void Ability::Prepare()
{
    // The same object serves use after use; a flag left set would make the first Tick of the next
    // use end it.
    finished = false;
}

void Ability::Begin()
{
    running = true;
    parts::ShowRenderer(effectSprite, true);
    effectSprite->PlayClipNamed(effectClip);
    effectSprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &parts::EffectClipDone);
    Need(player)->HideSprite();
}

// Shot and strike keep this empty version, so a stop request reaching them through StopActive
// changes nothing.
void Ability::Stop() {}

int32_t Ability::GetCost()
{
    return cost;
}

void Ability::Activate()
{
    parts::ShowRenderer(startSprite, true);
    startSprite->PlayClipNamed(startClip);
    startSprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &parts::StartClipDone);
    PlayerFighter* fighter = Need(player);
    fighter->HideSprite();
    // The bar starts at the amount, which is why Prepare has to run before.
    fighter->ShowBar(amount);
    fighter->SetBusy();
    // All abilities share one hit box object, so each activation writes its own power into it.
    Need(ComponentOn<SpawnValueCarrier>(ObjectOf(Need(hitBox))))->SetFloatValue(power);
}

void Ability::OnStartAnimationDone(sp2dAnimatedSprite*, int32_t)
{
    // The hold clip must replace the start clip before the manager is asked to begin:
    // IsReadyToBegin refuses while the start clip is current. Dropping the handler keeps the hold
    // clip from coming back here.
    Need(startSprite)->PlayClipNamed(holdClip);
    startSprite->onCompleted = nullptr;
    PlayerFighter* fighter = Need(player);
    fighter->ClearBusy();
    fighter->ShowSprite();
    Need(soundPlayer)->PlaySoundAtAnchor(parts::Text(names::AbilityReadySound), false, 1.0f);
    Need(manager)->BeginActiveIfReady();
}

void Ability::OnEffectAnimationDone(sp2dAnimatedSprite*, int32_t)
{
    parts::ShowRenderer(effectSprite, false);
    Need(player)->ShowSprite();
    running = false;
    // Time-based abilities (mode 0) do nothing more here and count in Tick. In mode 2 an amount of
    // 3 allows three effects; the Tick after the third sees 0 and finishes.
    if (mode == 1)
        MarkFinished();
    else if (mode == 2) {
        amount -= 1;
        player->SetBar(amount);
    }
}

// Answers whether a begin may happen now, and uses up the one-time refusal either way. If the
// timed ability is stopped during its start clip, the begin at that clip's end is refused once and
// the next one goes through. Asking again while the start clip still plays takes the refusal back,
// so the begin at its end does happen.
bool Ability::IsReadyToBegin()
{
    if (running || parts::IsCurrentClip(startSprite, startClip)) {
        suppressNextBegin = false;
        return false;
    }
    const bool refused = suppressNextBegin;
    suppressNextBegin = false;
    return !refused;
}

void Ability::PlaceHitBox(TavixEngine::Vector3 offset, TavixEngine::Vector2 size)
{
    TavixEngine::BoxCollider* box = Need(hitBox);
    // The offset is the player's, in world axes.
    TavixEngine::Vector3 playerAt = TransformOf(Need(player))->GetPosition();
    TransformOf(box)->SetPosition({offset.x + playerAt.x, offset.y + playerAt.y, offset.z + playerAt.z});
    box->set_size({size.x, size.y, 500.0f});  // 500 deep: the boss is met at any depth
    box->set_enabled(true);
}

void Ability::EnableHitBox()
{
    Need(hitBox)->set_enabled(true);
}

void Ability::DisableHitBox()
{
    Need(hitBox)->set_enabled(false);
}

bool Ability::IsHitBoxEnabled()
{
    return Need(hitBox)->get_enabled();
}

// Returns true also when something else set the flag since the last frame, such as the end of an
// effect or the strike's repeat step.
bool Ability::Tick()
{
    if (mode == 0) {
        amount -= TavixEngine::Time::get_deltaTime();
        Need(player)->SetBar(amount);
    }
    if (amount <= 0.0f)
        MarkFinished();
    return finished;
}

// Leaves the ability active on purpose of order: the callback or repeat step that calls this can
// still use it, and the manager's next Update runs Finish.
void Ability::MarkFinished()
{
    finished = true;
    Need(startSprite)->StopAnimation();
    DisableHitBox();
}

// Can be reached from a Tick or from a requested stop. Stop comes first, so what the ability still
// has running is ended before the manager lets go of it.
void Ability::Finish()
{
    Stop();
    parts::ShowRenderer(startSprite, false);
    Need(manager)->ClearActive();
    Need(player)->HideBar();
}

void ShotAbility::Init()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    kindId = 0;
    mode = 2;
    startClip = parts::Text(names::ShotAbilityStartClip);
    holdClip = parts::Text(names::ShotAbilityHoldClip);
    effectClip = parts::Text(names::ShotAbilityEffectClip);
    projectilePrefab = AbilityManager::LoadPrefab(parts::Text(names::ShotProjectilePrefab));
    delayed = true;
    // Seconds from the begin of the effect to the repeat step, which here sends off the
    // projectile.
    interval = 0.2f;
    Ability::Init();
}

void ShotAbility::Prepare()
{
    Ability::Prepare();
    // Counts shots, since mode 2 takes one off per finished effect. Read anew for each use.
    amount = parts::Catalog()->GetStatValue(parts::Text(names::kItemUpgradeC));
}

void ShotAbility::Begin()
{
    Ability::Begin();
    PlaceHitBox(hitBoxOffset, hitBoxSize);
    Need(soundPlayer)->PlaySoundAtAnchor(parts::Text(names::ShotAbilitySound), false, 1.0f);
}

void ShotAbility::Repeat()
{
    DisableHitBox();
    TavixEngine::GameObject* shot = AbilityManager::SpawnClone(projectilePrefab);
    TavixEngine::Vector3 playerAt = TransformOf(Need(player))->GetPosition();
    TransformOfObject(shot)->MoveByLocal(
        {playerAt.x + projectileOffset.x, playerAt.y + projectileOffset.y, playerAt.z + projectileOffset.z});
}

void TimedAbility::Init()
{
    // First, because the rank stat below is read from the player this call looks up.
    Ability::Init();
    kindId = 1;
    mode = 0;
    startClip = parts::Text(names::TimedAbilityStartClip);
    holdClip = parts::Text(names::TimedAbilityHoldClip);
    effectClip = parts::Text(names::TimedAbilityEffectClip);
    repeating = true;
    interval = 0.03f;
    power = Need(player)->GetRankStat(parts::Text(names::kItemUpgradeA));
    const float scale = ravlex::NullCheck(GameServices::Instance()->GetDisplayProfile())->GetContentScale();
    // Scales the stored size in place, so Init may run only once per object: with a factor of 2 a
    // second run would make it four times as large.
    hitBoxSize = {hitBoxSize.x * scale, hitBoxSize.y * scale};
}

void TimedAbility::Prepare()
{
    Ability::Prepare();
    // Seconds in this ability, because mode 0 subtracts the frame time.
    amount = parts::Boosted(parts::Catalog()->GetStatValue(parts::Text(names::kItemUpgradeD)));
}

void TimedAbility::Begin()
{
    Ability::Begin();
    // The loop is started only when none is held; Stop ends it and clears the reference so that
    // the next begin starts a new one.
    if (loopSound == nullptr)  // raw null test: a script reference this ability owns
        loopSound = Need(soundPlayer)->PlaySoundAtAnchor(parts::Text(names::TimedAbilityLoopSound), true, 1.0f);
    PlaceHitBox(hitBoxOffset, hitBoxSize);
    // The end of the start animation cleared the busy state, so it is set again for as long as the
    // effect lasts.
    player->SetBusy();
}

// Ends the effect but not the use: the ability stays active and its time runs on, so it can begin
// again. It may run twice, once on its own and once from Finish, and the check on the loop sound
// allows for that.
void TimedAbility::Stop()
{
    Need(ComponentNamed<BossHitReceiver>(names::kBossObjectName))->ResetKindOneHit();
    // The start clip's completion will still ask for a begin; this makes that request fail once.
    if (parts::IsCurrentClip(startSprite, startClip))
        suppressNextBegin = true;
    Need(effectSprite)->StopAnimation();
    parts::ShowRenderer(effectSprite, false);
    PlayerFighter* fighter = Need(player);
    fighter->ShowSprite();
    running = false;
    Need(fighter->GetAnimSprite())->StopAnimation();
    DisableHitBox();
    // Without this the repeat step would go on switching the hit box that was just turned off.
    Need(manager)->CancelRepeat();
    if (loopSound != nullptr) {  // raw null test: a script reference this ability owns
        SoundPlayer::StopSound(loopSound);
        loopSound = nullptr;
    }
    fighter->ClearBusy();
}

// Flips the box about every 0.03 seconds. The begin has turned it on, so the first step turns it
// off, and a full cycle takes two steps.
void TimedAbility::Repeat()
{
    // Each switch on reports the boss's contact again.
    Need(hitBox)->set_enabled(!hitBox->get_enabled());
}

void StrikeAbility::Init()
{
    ownSoundPlayer = GameServices::Instance()->GetSoundPlayer();
    // Runs before the fields are filled, as the player is needed for the rank stat at the end.
    Ability::Init();
    kindId = 2;
    mode = 1;
    startClip = parts::Text(names::StrikeAbilityStartClip);
    holdClip = parts::Text(names::StrikeAbilityHoldClip);
    effectClip = parts::Text(names::StrikeAbilityEffectClip);
    delayed = true;
    interval = 0.3f;
    strength = parts::Boosted(parts::Catalog()->GetStatValue(parts::Text(names::kItemUpgradeE)));
    // The strike's own damage stays 0 (power starts at 0): the boss's strike handling stuns by the strength.
    power *= Need(player)->GetRankStat(parts::Text(names::kItemUpgradeA));
}

void StrikeAbility::Prepare()
{
    Ability::Prepare();
    amount = 10.0f;  // never runs down: one effect ends it
}

void StrikeAbility::Begin()
{
    PlaceHitBox(hitBoxOffset, hitBoxSize);
    Ability::Begin();
}

// Ends the use 0.3 seconds after the begin unless the effect clip was shorter. As Stop is empty
// here, a longer clip plays on after Finish and its completion handler hides it.
void StrikeAbility::Repeat()
{
    DisableHitBox();
    MarkFinished();
}

float StrikeAbility::GetStrength()
{
    return strength;
}

AbilityManager::AbilityManager() : abilities(ravlex::New<ravlex::List<Ability*>>()) {}

void AbilityManager::Start()
{
    gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void AbilityManager::Update()
{
    if (active != nullptr && active->Tick()) {  // raw null test: a plain object
        active->Finish();
        active = nullptr;
    }
}

// Must run before TryActivate, because the kinds it compares are set in each Init. It appends
// without clearing, so it is meant for one call: a second would add and set up another three.
void AbilityManager::InitAbilities()
{
    abilities->Add(ravlex::New<ShotAbility>());
    abilities->Add(ravlex::New<TimedAbility>());
    abilities->Add(ravlex::New<StrikeAbility>());
    for (int32_t i = 0; i < abilities->Count(); ++i)
        abilities->get_Item(i)->Init();
}

// Returns true only when the ability was paid for and started. One use at a time: with an ability
// active, further requests are refused without a sound, whereas too few charges play the denied
// sound.
bool AbilityManager::TryActivate(int32_t kind)
{
    if (kind == 3 || active != nullptr)  // raw null test: a plain object
        return false;
    for (int32_t i = 0; i < abilities->Count() && active == nullptr; ++i)
        if (abilities->get_Item(i)->kindId == kind)
            active = abilities->get_Item(i);
    // A kind of no ability (callers pass 0 to 3) starts nothing.
    if (active == nullptr)
        return false;
    PrefsStore* store = ravlex::NullCheck(prefs);
    GameFlowManager* flow = Need(gameFlow);
    ravlex::String* ownedKey = parts::Text(names::kPrefPowerCharges);
    const bool tutorialDone = store->GetBool(parts::Text(names::kPrefTutorialDone));
    const bool limited = flow->HasFightUnitLimit();
    // A fight with a unit limit pays from the flow's charges, any other from the stored ones.
    // Before the tutorial is done the count is set to 10 and nothing is taken off below.
    int32_t available = limited ? flow->GetPowerCharges() : store->GetInt(ownedKey);
    if (!tutorialDone)
        available = 10;
    const int32_t price = active->GetCost();
    if (available < price) {
        Need(soundPlayer)->PlaySoundAtAnchor(parts::Text(names::AbilityDeniedSound), false, 1.0f);
        // The ability was entered as active before its price was known; left there, it would block
        // every later request.
        active = nullptr;
        return false;
    }
    // A request left from the previous use would finish this one at its first repeat step.
    stopRequested = false;
    if (tutorialDone) {
        // With a limit, both counts go down: 5 charges in the fight and 20 stored at a price of 2
        // become 3 and 18. Without one, only the stored 20 becomes 18.
        const int32_t owned = limited ? store->GetInt(ownedKey) - price : available - price;
        if (limited)
            flow->SetPowerChargeCap(available - price);
        store->SetValue(ownedKey, ravlex::BoxValue(owned));
    }
    active->Prepare();
    active->Activate();
    return true;
}

// The result tells whether an ability is active, not whether it began: a refused begin returns
// true as well.
bool AbilityManager::BeginActiveIfReady()
{
    if (active == nullptr)  // raw null test: a plain object
        return false;
    if (!active->IsReadyToBegin())
        return true;
    active->Begin();
    ravlex::String* step = parts::Text(names::AbilityRepeatMethod);
    // The first step is due without delay, the others at the interval.
    if (active->repeating)
        InvokeRepeating(step, 0.0f, active->interval);
    // A begin that comes while a step is still pending must not queue a second one.
    if (active->delayed && !IsInvoking(step))
        Invoke(step, active->interval);
    return true;
}

void AbilityManager::StopActive()
{
    // The ability stays active after this; RequestStop is the way that finishes it.
    if (active != nullptr)  // raw null test: a plain object
        active->Stop();
}

// With a repeat step pending, the end waits for that step, so a shot already begun still sends its
// projectile. Otherwise the ability finishes at once.
void AbilityManager::RequestStop()
{
    if (IsInvoking(parts::Text(names::AbilityRepeatMethod)))
        stopRequested = true;
    else if (active != nullptr)  // raw null test: a plain object
        active->Finish();
}

void AbilityManager::CancelRepeat()
{
    CancelInvoke(parts::Text(names::AbilityRepeatMethod));
}

void AbilityManager::RepeatStep()
{
    // A step can outlive its ability: a strike whose effect clip ends before 0.3 seconds is
    // finished by Update while its step is still due.
    if (active == nullptr)  // raw null test: a plain object
        return;
    active->Repeat();
    // Carries out the stop that RequestStop put off, after the step has had its effect.
    if (stopRequested && active != nullptr)  // raw null test: a plain object
        active->Finish();
}

// True only while an effect plays; an ability in its start clip or waiting between effects is
// active but not running.
bool AbilityManager::IsAbilityRunning()
{
    return active != nullptr && active->running;  // raw null test: a plain object
}

// Like IsAbilityRunning, but false for any ability while the stored power selection is the one
// compared here.
bool AbilityManager::IsAbilityRunningForGear()
{
    if (active == nullptr)  // raw null test: a plain object
        return false;
    if (ravlex::StringEquals(ravlex::NullCheck(prefs)->GetString(parts::Text(names::kPrefSelectedPower)),
                             parts::Text(names::kItemUpgradeE)))
        return false;
    return active->running;
}

Ability* AbilityManager::GetActive()
{
    return active;
}

void AbilityManager::ClearActive()
{
    active = nullptr;
}

bool AbilityManager::IsBoosted()
{
    // The ability boost's slot is read as the use's boost: its owned flag does not change during a fight.
    if (active == nullptr)  // raw null test: a plain object
        return false;
    return ravlex::NullCheck(prefs)->GetSlotFlag(parts::Text(names::kPrefBoostSlots), parts::Text(names::kSlotName4));
}

TavixEngine::GameObject* AbilityManager::LoadPrefab(ravlex::String* name)
{
    TavixEngine::Object* loaded = TavixEngine::Resources::LoadAnyType(
        ravlex::StringConcat(parts::Text(names::AbilityPrefabFolder), name));
    return AsClass<TavixEngine::GameObject>(loaded);
}

// A missing or destroyed prefab gives null instead of a clone.
TavixEngine::GameObject* AbilityManager::SpawnClone(TavixEngine::GameObject* prefab)
{
    if (!TavixEngine::Alive(prefab))
        return nullptr;
    return AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefab));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::Ability, "Assembly-CSharp.dll", "TavixGame", "Ability")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(kindId, fightController, gameFlow, manager, player, startSprite, effectSprite, hitBox, finished, cost,
                  startClip, holdClip, effectClip, mode, power, amount, running, delayed, repeating, interval,
                  soundPlayer, loopSound, suppressNextBegin);
    // These are the methods subclasses may override, registered here once; the subclasses below
    // add only their own fields and methods.
    RAVLEX_VIRTUAL_METHOD(Init);
    RAVLEX_VIRTUAL_METHOD(Prepare);
    RAVLEX_VIRTUAL_METHOD(Begin);
    RAVLEX_VIRTUAL_METHOD(Stop);
    RAVLEX_VIRTUAL_METHOD(Repeat);
    RAVLEX_VIRTUAL_METHOD(GetCost);
    RAVLEX_METHODS(Activate, Finish, Tick, IsReadyToBegin, PlaceHitBox, EnableHitBox, DisableHitBox, IsHitBoxEnabled,
                   MarkFinished, OnStartAnimationDone, OnEffectAnimationDone);
}

RAVLEX_DEFINE_CLASS(game::ShotAbility, "Assembly-CSharp.dll", "TavixGame", "ShotAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(projectilePrefab, projectileOffset, hitBoxOffset, hitBoxSize);
}

RAVLEX_DEFINE_CLASS(game::TimedAbility, "Assembly-CSharp.dll", "TavixGame", "TimedAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(hitBoxOffset, hitBoxSize);
}

RAVLEX_DEFINE_CLASS(game::StrikeAbility, "Assembly-CSharp.dll", "TavixGame", "StrikeAbility")
{
    b.Parent<game::Ability>();
    RAVLEX_FIELDS(ownSoundPlayer, hitBoxOffset, hitBoxSize, strength);
    RAVLEX_METHODS(GetStrength);
}

RAVLEX_DEFINE_CLASS(game::AbilityManager, "Assembly-CSharp.dll", "TavixGame", "AbilityManager")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, gameFlow, abilities, active, stopRequested, prefs);
    // RepeatStep has to stay in this list, as the manager schedules its step by a text name and
    // not by a direct call.
    RAVLEX_METHODS(Start, Update, InitAbilities, TryActivate, BeginActiveIfReady, StopActive, RequestStop, CancelRepeat,
                   RepeatStep, IsAbilityRunning, IsAbilityRunningForGear, GetActive, ClearActive, LoadPrefab,
                   SpawnClone, IsBoosted);
}
