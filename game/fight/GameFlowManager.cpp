// GameFlowManager: its wake and start, the fight machine, damage and death, the continue, the pauses, the menus and
// the two ends of a fight.
#include "game/fight/GameFlowManager.h"

#include "game/fight/Abilities.h"
#include "game/fight/BossBanner.h"
#include "game/fight/BossPhases.h"
#include "game/fight/BossUnit.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/FightController.h"
#include "game/fight/FightHud.h"
#include "game/fight/FightPanels.h"
#include "game/fight/FightResults.h"
#include "game/fight/FightStates.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/ProfileFightSetup.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/TouchZones.h"
#include "game/fight/WaitingOperation.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/DepthSorter.h"
#include "game/services/FightTracker.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/ObjectPool.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/String.h"

namespace game {

// Helpers named apart: the build joins several of the folder's files into one unit.
namespace {

ravlex::String* FlowText(const char* text)
{
    return ravlex::StringNew(text);
}

// The component on the object of that name, null when either is missing: the use raises, as the fight has no
// fallbacks.
template <class T>
T* FlowComponentOn(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<T>(object->GetComponent(TypeOf<T>()));
}

template <class T>
T* FlowComponentNamed(const char* objectName)
{
    return FlowComponentOn<T>(TavixEngine::GameObject::Find(FlowText(objectName)));
}

template <class T>
T* FlowOwnComponent(TavixEngine::Component* self)
{
    return FlowComponentOn<T>(AsClass<TavixEngine::GameObject>(self->GetGameObject()));
}

// Each raises NullReferenceException for a missing object or component.
template <class T>
T* FlowNeed(T* reference)
{
    // Alive is the test for engine objects. Plain objects, such as the fight statistics or the
    // fight tracker, take a raw null test or NullCheck instead.
    return TavixEngine::Alive(reference) ? reference : ravlex::NullCheck<T>(nullptr);
}

SessionStore* FlowSessions()
{
    return FlowNeed(GameServices::Instance()->GetOrCreateManager<SessionStore>());
}

// A copy of the prefab; a copy that is no game object leaves none and raises the cast's error.
TavixEngine::GameObject* FlowInstantiateObject(TavixEngine::GameObject* prefab)
{
    ravlex::Object* copy = TavixEngine::Object::InstantiateClone(prefab);
    auto* object = AsClass<TavixEngine::GameObject>(copy);
    // AsClass gives null for a wrong class, so a copy that exists but did not convert is told
    // apart from no copy at all. A null copy is returned as null and left to the caller.
    if (copy != nullptr && object == nullptr)  // raw null tests: the clone's class
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    return object;
}

// The opponent's entry the menus left in the store, taken out; a value of another kind raises the cast's error.
UserEntryData* FlowTakeOpponentEntry(SessionStore* sessions)
{
    // The cast comes before the removal, so an entry of the wrong kind stays in the store when the
    // error is raised. The null check comes last.
    ravlex::String* key = FlowText(names::kFlowOpponentRecord);
    auto* entry = static_cast<UserEntryData*>(
        ravlex::CastClass(sessions->GetValue(key), ravlex::ClassOf<UserEntryData>()));
    sessions->Remove(key);
    return ravlex::NullCheck(entry);
}

// A session flag set true; a value of another kind raises the cast's error.
bool FlowSessionFlag(SessionStore* sessions, const char* key)
{
    ravlex::String* text = FlowText(key);
    // Contains is asked first, so a key that was never set reads as false and nothing is unboxed.
    return sessions->Contains(text) && ravlex::UnboxValue<bool>(sessions->GetValue(text));
}

// Switches the two touch zones, the player's attack and the attack pad as one group. Each is
// required: a missing one raises, with those before it already switched.
void FlowSetInputsOf(TavixEngine::GameObject* playerObject, bool enabled)
{
    FlowNeed(FlowComponentNamed<LeftTouchZone>(names::kTouchControlsObjectName))->SetEnabled(enabled);
    FlowNeed(FlowComponentNamed<RightTouchZone>(names::kTouchControlsObjectName))->SetEnabled(enabled);
    FlowNeed(FlowComponentOn<PlayerAttack>(playerObject))->SetEnabled(enabled);
    FlowNeed(FlowComponentNamed<AttackTouchPad>(names::kAttackPadObjectName))->SetEnabled(enabled);
}

// Every boss unit in the scene, in the engine's order.
template <class Step>
void FlowForEachUnit(Step step)
{
    auto* tagged = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::GameObject::FindGameObjectsWithTag(FlowText(names::kUnitTag)));
    for (int32_t i = 0; i < tagged->Length(); ++i)
        step(FlowNeed(FlowComponentOn<BossUnit>(static_cast<TavixEngine::GameObject*>((*tagged)[i]))));
}

// The collider that OpenPauseMenu switches off and ClosePauseMenu switches on again.
TavixEngine::Collider* FlowBlockerCollider()
{
    TavixEngine::GameObject* blocker = TavixEngine::GameObject::Find(FlowText(names::kMenuBlockerObjectName));
    return FlowNeed(AsClass<TavixEngine::Collider>(FlowNeed(blocker)->get_collider()));
}

PlayerFighter* FlowFighterOf(GameFlowManager* flow)
{
    return FlowNeed(flow->player);
}

TavixEngine::Transform* FlowTransformOf(TavixEngine::Component* component)
{
    return FlowNeed(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

// The objects carrying the tag, in the engine's order.
ravlex::ArrayOf<ravlex::Object*>* FlowTagged(const char* tag)
{
    return static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::GameObject::FindGameObjectsWithTag(FlowText(tag)));
}

// The boss's units one by one, each needing its BossUnit; the skip test leaves a unit in place (still visited).
// Answers the objects visited.
template <class Skip, class Clear>
int32_t FlowClearTagged(const char* tag, Skip skip, Clear clear)
{
    // The array is taken once, before anything is cleared, so despawning units during the loop
    // does not shift the ones still to come.
    ravlex::ArrayOf<ravlex::Object*>* tagged = FlowTagged(tag);
    int32_t visited = 0;
    for (int32_t i = 0; i < tagged->Length(); ++i) {
        // Counted before the skip test, so the answer is the number of objects found and not the
        // number cleared: with 5 units of which 2 are skipped it is 5.
        ++visited;
        BossUnit* unit = FlowNeed(FlowComponentOn<BossUnit>(static_cast<TavixEngine::GameObject*>((*tagged)[i])));
        if (!skip(unit))
            clear(unit);
    }
    return visited;
}

// The boss's pattern count, from its sequencer (made with the controller, filled by its script).
int32_t FlowPatternCount(FightController* boss)
{
    return ravlex::NullCheck(FlowNeed(boss)->sequencer)->patternCount;
}

// Entry index of the list set to value, the list grown with zeros to reach it.
void FlowSetGrowing(ravlex::List<int32_t>* list, int32_t index, int32_t value)
{
    // For index 2 and an empty list, three zeros are added and the last is then overwritten. A
    // list already long enough is not resized.
    while (list->Count() <= index)
        list->Add(0);
    list->set_Item(index, value);
}

} // namespace

// Static, so that a state can ask for a change through ChangeFightState without holding the
// manager. Each Awake replaces it with a new machine bound to the waking manager.
StateMachine<GameFlowManager>* GameFlowManager::fightMachine = nullptr;

// Fights without a named opponent thus hand an empty string, not null, to the results carrier.
GameFlowManager::GameFlowManager() : opponentName(ravlex::StringEmpty()) {}

// Sets up what the fight needs before its first frame: the fight machine, the scene's components,
// the level progress, the services and the mode. The mode comes from flags in the session store: 1
// for a recorded fight, 2 for a challenge, and otherwise it keeps its initial value. Start relies
// on the fields found here, the player and the HUD above all.
void GameFlowManager::Awake()
{
    RegisterFightPause(this);
    fightMachine = ravlex::New<StateMachine<GameFlowManager>>();
    // The machine begins in the idle state, which asks for the scoring state when it is first
    // executed.
    fightMachine->Configure(this, IdleState::Instance());

    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    FlowNeed(soundPlayer)->PlayMusic(FlowText(names::kFightMusic));

    boss = FlowComponentNamed<FightController>(names::kBossObjectName);
    player = FlowComponentNamed<PlayerFighter>(names::kPlayerObjectName);
    hud = FlowComponentNamed<FightHud>(names::kTouchControlsObjectName);
    messageBanner = FlowComponentNamed<BossBanner>(names::kMessageBannerObjectName);
    // The component is looked up first and its object hidden after, so ShowBanner can use the kept
    // reference later.
    FlowNeed(AsClass<TavixEngine::GameObject>(FlowNeed(messageBanner)->GetGameObject()))->SetActive(false);

    levelProgress = FlowNeed(FlowOwnComponent<LevelProgress>(this));
    // Loading must come first: the multiplier below is read from the level number it provides.
    // Events and counters left from an earlier fight are cleared before this one can add to them.
    levelProgress->Load(true);
    levelProgress->ClearMissionEvents();
    levelProgress->ClearFightCounters();
    // The level number is the starting multiplier, with 0 counted as 1 so that points are never
    // multiplied away. At level 7 each scoring tick adds 7.
    multiplier = levelProgress->levelNumber != 0 ? levelProgress->levelNumber : 1;

    itemCatalog = GameServices::Instance()->GetOrCreateManager<ItemCatalog>();
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();

    SessionStore* sessions = FlowSessions();
    // At most one of the two fight flags may be set. Both branches take the opponent's entry out
    // of the store, so a second one would find no entry left.
    if (FlowSessionFlag(sessions, names::kFlowRecordedFight)) {
        mode = 1;
        levelProgress->StopTracking();
        UserEntryData* entry = FlowTakeOpponentEntry(sessions);
        UserAccountData* account = ravlex::NullCheck(entry->account);
        // The opponent's number seeds the fight, so a recorded fight replays the same draws.
        TavixEngine::Random::set_seed(static_cast<int32_t>(entry->number));
        // The profile is handed to the boss's setup here, during the wake, together with the
        // opponent's id and name that FinishFight later passes to the results.
        FlowNeed(FlowComponentNamed<ProfileFightSetup>(names::kBossObjectName))->SetProfile(account->profile);
        opponentEntryId = entry->id;
        opponentName = account->textA;
        FlowNeed(hud)->ShowCaption(opponentName);
    }
    if (FlowSessionFlag(sessions, names::kFlowChallengeFight)) {
        opponentEntryId = FlowTakeOpponentEntry(sessions)->id;
        mode = 2;
        levelProgress->StopTracking();
        // The result is not used. The call makes sure that the manager exists before its static
        // GetAccountProfile is read on the next line.
        GameServices::Instance()->GetOrCreateManager<OnlineManager>();
        FlowNeed(FlowComponentNamed<ProfileFightSetup>(names::kBossObjectName))->SetProfile(OnlineManager::GetAccountProfile());
        FlowNeed(hud)->ShowCaption(FlowText(names::kChallengeOpponentName));
    }
    if (mode == 0)
        FlowNeed(hud)->ShowCaption(ravlex::StringEmpty());

    layoutToggle = FlowComponentNamed<SpawnZoneSelector>(names::kLayoutObjectName);
    analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    // Starting values for the closing report. FinishFight later replaces the fight time with the
    // measured one, while a fight that is quit keeps the 0 written here.
    SummaryProperty(names::kPropSummaryA, ravlex::BoxValue(0.0f), false);
    SummaryProperty(names::kPropFightMillis, ravlex::BoxValue(0.0f), false);
    SummaryProperty(names::kPropSummaryB, ravlex::BoxValue(int32_t{0}), false);
    // The clock runs from the wake, before Start, and PauseFight does not stop it, so
    // GetFightMillis includes the time spent in menus.
    fightClock = ravlex::Stopwatch::StartNew();
    // The guided first fight does not count towards the level's tracked progress, just as the
    // fights of modes 1 and 2 do not.
    if (!FlowNeed(prefs)->GetBool(FlowText(names::kPrefTutorialDone)))
        levelProgress->StopTracking();
}

// Builds what depends on the parts found by Awake. The rank progress is loaded before the fighter
// is configured with it, and the fighter is configured before its health is read for the HUD.
void GameFlowManager::Start()
{
    settingsManager = FlowNeed(GameServices::Instance()->GetOrCreateManager<SettingsManager>());
    PlayerFighter* fighter = FlowFighterOf(this);
    auto* playerObject = AsClass<TavixEngine::GameObject>(fighter->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->ApplyControlScheme(settingsManager->GetSettings());

    rankProgress = ravlex::New<PlayerRankProgress>();
    rankProgress->Load();
    fighter->Configure(rankProgress);
    fightStats = ravlex::New<FightStats>();
    // The balance starts at the stored points, not at 0, because FinishFight writes it back as the
    // new total: 40 stored points and 15 earned in the fight are saved as 55.
    fightStats->balance = rankProgress->GetPoints();

    FlowNeed(hud)->SetMultiplier(multiplier, false);
    hud->SetPlayerHealth(fighter->GetHealth());

    TavixEngine::GameObject* intro = FlowNeed(TavixEngine::GameObject::Find(FlowText(names::kIntroObjectName)));
    FlowNeed(AsClass<TavixEngine::Renderer>(intro->get_renderer()))->set_enabled(true);
    FlowNeed(AsClass<TavixEngine::Animation>(intro->get_animation()))
        ->PlayDefaultAnimation(static_cast<int32_t>(TavixEngine::PlayMode::StopSameLayer));

    FlowNeed(soundPlayer)->PlaySoundAtAnchor(FlowText(names::kFightStartSound), false, 1.0f);
    powerLauncher = FlowNeed(FlowOwnComponent<AbilityManager>(this));
    powerLauncher->InitAbilities();

    // Opens the tracking record of the first step. OnStepCompleted adds the next one, so
    // CurrentSegment finds the step being played as the last item.
    if (FlowNeed(analytics)->GetFightTracker() != nullptr)  // raw null test: a plain object
        analytics->AddFightItem();
    // The start step: built for the record, never sent.
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, FlowText(names::kPropStartInfo), FlowText(names::kPropStartInfoValue));
    analytics->SendEvent(AnalyticsEventType::Step);
}

void GameFlowManager::Update()
{
    ravlex::NullCheck(fightMachine)->Update();
}

// Undoes the registration made by Awake, so that the pause interface does not keep pointing at a
// destroyed manager.
void GameFlowManager::OnDestroy()
{
    UnregisterFightPause(this);
}

// The change is made first and logged after, by the class name of the state asked for. The log
// line copes with a null state by writing the word null.
void GameFlowManager::ChangeFightState(State<GameFlowManager>* state)
{
    ravlex::NullCheck(fightMachine)->ChangeState(state);
    TavixEngine::Debug::Log(ravlex::StringConcat(
        FlowText(names::kLogFightState), FlowText(state != nullptr ? state->runtimeClass->name.c_str() : "null")));
}

void GameFlowManager::StartScoring()
{
    ChangeFightState(ScoringState::Instance());
}

void GameFlowManager::AddScore(int32_t points)
{
    // Widened to 64 bits before the multiplication, so the product cannot overflow 32 bits. With a
    // multiplier of 12, 5 points add 60.
    score += static_cast<int64_t>(points) * multiplier;
    FlowNeed(hud)->SetScore(score);
}

// Applies one hit: scaled damage, camera shake, HUD, and then either death or a knockback. Death
// in modes 1 and 2 closes the current step as lost and ends the fight. In an ordinary fight it
// leads to the continue offer or to the end, each after 3 s.
void GameFlowManager::DamagePlayer(bool knockback, float damage, float distance)
{
    PlayerFighter* fighter = FlowFighterOf(this);
    // A busy fighter ignores the hit completely: no shake and no flash, and the untouched step and
    // untouched fight are not lost.
    if (fighter->IsBusy())
        return;
    fighter->TakeHit(damage * fighter->GetSpareFactorA());
    ShakeCamera(3, 2.0f);
    const float health = fighter->GetHealth();
    FlowNeed(hud)->SetPlayerHealth(health);
    hud->PlayFlash();
    if (health <= 0) {
        if (mode == 1 || mode == 2) {
            // Entries of stepResults: 0 is still open, 1 completed, 2 time ran out, 3 died, 4
            // completed untouched. PreparePatterns must have made the lists before this point, or
            // the null check raises.
            ravlex::NullCheck(stepResults)->set_Item(stepsDone, 3);
            ScheduleFinish(false);
            hud->SetPowerButtonState(stepsDone, ravlex::NullCheck(stepOutcomes)->get_Item(stepsDone));
        } else {
            const int32_t premium = FlowNeed(prefs)->GetInt(FlowText(names::kPrefPremiumCurrency));
            // One continue a fight at most, and only if the player can pay for it with stored and
            // newly collected premium currency together. At a price of 10, 6 stored and 3
            // collected end the fight; 6 and 4 bring the offer.
            const bool ends = continuesUsed > 0 ||
                              ravlex::NullCheck(fightStats)->premiumCollected + premium < FlowNeed(itemCatalog)->GetContinuePrice();
            if (ends) {
                // Hits can still arrive during the 3 s wait. The test keeps them from scheduling
                // the end again or reporting the reason twice.
                if (!IsInvoking(FlowText(names::kGameOverName))) {
                    Schedule(names::kGameOverName, 3.0f);
                    SummaryProperty(names::kPropEndReason, FlowText(names::kReasonDied), false);
                    TavixEngine::Debug::Log(
                        ravlex::StringConcat(FlowText(names::kLogEndReason), FlowText(names::kReasonDied)));
                }
            } else if (!IsInvoking(FlowText(names::kContinueOfferName))) {
                Schedule(names::kContinueOfferName, 3.0f);
            }
        }
        // The record exists only while a fight tracker does. The step on which the player died is
        // marked as not completed.
        if (FightItemRecord* segment = CurrentSegment())
            segment->completed = false;
    } else if (knockback) {
        // The distance matters only here: a fighter who has just died is not thrown back.
        fighter->KnockBack(distance);
    }
    // Reached by every hit that was not ignored, fatal or not. CheckUntouchedStep sets the step's
    // flag again for the next step but leaves the fight's flag false.
    untouchedStep = false;
    untouchedFight = false;
}

void GameFlowManager::ScheduleFinish(bool longDelay)
{
    // The end is invoked by name. The same constant also names a next screen in FinishFight, so
    // changing it touches both uses.
    Schedule(names::kGameOverName, longDelay ? 6.0f : 3.0f);
}

// Pauses before choosing. If there is nothing to offer, in modes 1 and 2 or in the guided fight,
// FinishFight takes over and lifts the pause itself.
void GameFlowManager::OfferContinue()
{
    PauseFight();
    if (mode == 0 && FlowNeed(prefs)->GetBool(FlowText(names::kPrefTutorialDone)))
        FlowInstantiateObject(continueOfferPrefab);
    else
        FinishFight();
}

// The popup comes from a prefab and cannot know this object beforehand, so each of its buttons is
// given the manager's object as its target. The old reference is cleared first, so a failed copy
// leaves null and not a stale popup.
void GameFlowManager::OpenControlPopup()
{
    controlPopup = nullptr;
    controlPopup = FlowNeed(FlowInstantiateObject(controlPopupPrefab));
    auto* buttons = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        FlowNeed(AsClass<TavixEngine::Component>(controlPopup->get_transform()))
            ->GetComponentsInChildrenOfType(TypeOf<sp2dButton>()));
    auto* self = AsClass<TavixEngine::GameObject>(GetGameObject());
    for (int32_t i = 0; i < buttons->Length(); ++i)
        static_cast<sp2dButton*>((*buttons)[i])->targetObject = self;
}

// Also called by ClosePauseMenu when no popup is open. It then destroys nothing but still applies
// the control scheme again.
void GameFlowManager::CloseControlPopup()
{
    if (TavixEngine::Alive(controlPopup))
        TavixEngine::Object::Destroy(controlPopup, 0.0f);
    controlPopup = nullptr;
    // The popup may have changed the control scheme.
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->ApplyControlScheme(FlowNeed(settingsManager)->GetSettings());
}

// Counting the continue first means that the next death ends the fight without another offer.
// Health is restored and shown and the countdown gets 50 more before ResumeFight lifts the pause
// made by OfferContinue.
void GameFlowManager::RevivePlayer()
{
    continuesUsed += 1;
    PlayerFighter* fighter = FlowFighterOf(this);
    fighter->Revive();
    FlowNeed(hud)->SetPlayerHealth(fighter->GetHealth());
    hud->AddCountdownTime(50);
    ResumeFight();
}

// In modes 1 and 2 running out of time does not end the fight: the step is marked 2, its untouched
// bonus is dropped and the boss's timers stop. OnStepCompleted later finds the result no longer
// open and leaves the 2 in place. In an ordinary fight the end comes at once.
void GameFlowManager::OnTimeUp()
{
    if (mode == 1 || mode == 2) {
        ravlex::NullCheck(stepResults)->set_Item(stepsDone, 2);
        untouchedStep = false;
        FlowNeed(boss)->StopTimers();
    } else {
        FinishFight();
    }
    FlowNeed(hud)->ShowPopupB();
    SummaryProperty(names::kPropEndReason, FlowText(names::kReasonTimeUp), false);
    TavixEngine::Debug::Log(ravlex::StringConcat(FlowText(names::kLogEndReason), FlowText(names::kReasonTimeUp)));
    if (FightItemRecord* segment = CurrentSegment())
        segment->completed = false;
    FlowNeed(levelProgress)->AddStat(StatKind::Stat30, 1);
}

// The regular end of a fight. It lifts any pause, copies the fight's figures to the carrier, saves
// level and rank progress, chooses the next screen and loads the results scene. The copying and
// saving must be done before the load, since this manager belongs to the scene being left.
void GameFlowManager::FinishFight()
{
    SessionStore* sessions = FlowSessions();
    sessions->SetValue(FlowText(names::kFlowChallengeFight), ravlex::BoxValue(false));
    FlowInstantiateObject(exitOverlayPrefab);
    // The fight may arrive here paused from OfferContinue. Without this the time scale of 0 would
    // carry over into the results scene.
    ResumeFight();
    // The five boost slots are switched off, so a boost lasts for one finished fight. QuitFight
    // does not touch them.
    for (const char* slot : {names::kSlotName0, names::kSlotName1, names::kSlotName2, names::kSlotName3,
                             names::kSlotName4})
        FlowNeed(prefs)->SetSlotValue(FlowText(names::kPrefBoostSlots), FlowText(slot), ravlex::BoxValue(false));
    // Comes after ResumeFight, which sets the tweens running again; stopping them here keeps them
    // from acting on objects of the scene being left.
    TweenEngine::StopAll();

    TavixEngine::GameObject* carrierObject = FlowNeed(TavixEngine::GameObject::Find(FlowText(names::kResultsCarrierObjectName)));
    // Keeps the carrier alive across the scene load, which is how the results scene gets the
    // figures copied below.
    TavixEngine::Object::DontDestroyOnLoad(carrierObject);
    FightResultsCarrier* carrier = FlowNeed(FlowComponentOn<FightResultsCarrier>(carrierObject));
    FightStats* stats = ravlex::NullCheck(fightStats);
    carrier->score = score;
    carrier->balance = stats->balance;
    carrier->collected = stats->collected;
    carrier->premiumCollected = stats->premiumCollected;
    carrier->level = FlowNeed(levelProgress)->GetCurrentLevel();
    carrier->opponentEntryId = opponentEntryId;
    // The carrier gets the lists themselves, not copies. They are null if PreparePatterns did not
    // run in this fight.
    carrier->stepResults = stepResults;
    carrier->stepOutcomes = stepOutcomes;
    carrier->opponentName = opponentName;
    levelProgress->Save();

    PlayerRankProgress* ranks = ravlex::NullCheck(rankProgress);
    // The points go in before the save, and both calls come before the comparison of ranks below,
    // which must see the rank that this fight led to.
    ranks->SetPoints(stats->balance);
    ranks->SaveAfterFight(mode);

    const char* next = nullptr;
    // Modes 2 and 1 have their own result screens. An ordinary fight goes to the rank-up screen if
    // the rank rose above the one at the start, and to the game-over screen otherwise.
    if (mode == 2) {
        next = names::kScreenChallengeDone;
    } else if (mode == 1) {
        next = names::kScreenRecordedFightDone;
    } else if (prefs->GetBool(FlowText(names::kPrefTutorialDone))) {
        if (ranks->GetStartRank() < ranks->GetRank()) {
            sessions->SetValue(FlowText(names::kFlowRankUp), ravlex::BoxValue(true));
            next = names::ContinueSceneName;
        } else {
            next = names::kGameOverName;
        }
        levelProgress->FlushMissionEvents();
    } else {
        // The flag is read above before it is set here, so the guided fight still counts as the
        // first one and leads to the menu, without a rank-up screen or a flush of mission events.
        prefs->SetValue(FlowText(names::kPrefTutorialDone), ravlex::BoxValue(true));
        next = names::MenuSceneName;
    }
    // A next screen an earlier fight left is replaced.
    sessions->SetValue(FlowText(names::kFlowNextScreen), FlowText(next));
    // The scene is the same for all endings, QuitFight included; the value just stored tells it
    // which screen comes next.
    TavixEngine::Application::LoadLevelByName(FlowText(names::kResultsScene));
    // Replaces the 0 that Awake entered for this key.
    SummaryProperty(names::kPropFightMillis, ravlex::BoxValue(GetFightMillis()), true);
}

// Leaves the fight without results: the carrier is not filled and the rank points are not saved,
// so what was collected and earned in this fight is dropped. The level progress is still saved.
// Quitting the guided fight also marks it as done, so it does not start again.
void GameFlowManager::QuitFight()
{
    FlowInstantiateObject(exitOverlayPrefab);
    FlowNeed(levelProgress)->FlushMissionEvents();
    if (FightItemRecord* segment = CurrentSegment())
        segment->completed = false;
    SummaryProperty(names::kPropEndReason, FlowText(names::kReasonQuit), false);
    TavixEngine::Debug::Log(ravlex::StringConcat(FlowText(names::kLogEndReason), FlowText(names::kReasonQuit)));

    FrameRateSampler* sampler = FlowNeed(FlowComponentNamed<FrameRateSampler>(names::kGameFlowObjectName));
    SummaryProperty(names::kPropTimingAverage, ravlex::BoxValue(sampler->GetAverage()), false);
    SummaryProperty(names::kPropTimingBest, ravlex::BoxValue(sampler->GetMinimum()), false);
    if (FlowNeed(analytics)->GetFightTracker() != nullptr)  // raw null test: a plain object
        analytics->FinishFightTracking();

    TweenEngine::StopAll();
    levelProgress->Save();
    // Only the time scale is restored, not the whole pause: the fighters, units and inputs go away
    // with the scene, but the time scale outlives it.
    TavixEngine::Time::set_timeScale(1.0f);
    // A continue paid partly from the fight's collected currency may have left the stored balance below 0; the
    // quit never banks that currency, so the balance is stored as 0 rather than kept negative.
    if (FlowNeed(prefs)->GetInt(FlowText(names::kPrefPremiumCurrency)) < 0) {
        FlowNeed(itemCatalog)->LoadPremiumBalance();
        itemCatalog->StorePremiumBalance();
    }
    if (!prefs->GetBool(FlowText(names::kPrefTutorialDone)))
        prefs->SetValue(FlowText(names::kPrefTutorialDone), ravlex::BoxValue(true));

    SessionStore* sessions = FlowSessions();
    sessions->SetValue(FlowText(names::kFlowChallengeFight), ravlex::BoxValue(false));
    sessions->SetValue(FlowText(names::kFlowNextScreen), FlowText(mode == 2 ? names::kScreenChallengeQuit : names::MenuSceneName));
    TavixEngine::Application::LoadLevelByName(FlowText(names::kResultsScene));
}

// The full pause. Time scale 0 alone is not enough, as tweens, boss animations, the player's mover
// and the units each have a pause of their own. The paused flag holds back the scoring tick.
// Anything stopped here needs its counterpart in ResumeFight.
void GameFlowManager::PauseFight()
{
    TweenEngine::PauseAll();
    FlowNeed(boss)->PauseAnimations();
    TavixEngine::Time::set_timeScale(0);
    paused = true;
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->Pause();
    FlowForEachUnit([](BossUnit* unit) { unit->Pause(); });
    SetInputsEnabled(false);
}

// Undoes PauseFight part by part. It must also work on a fight that is not paused, because
// FinishFight calls it in every case.
void GameFlowManager::ResumeFight()
{
    TavixEngine::Time::set_timeScale(1.0f);
    paused = false;
    TweenEngine::ResumeAll();
    FlowNeed(boss)->ResumeAnimations();
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->Resume();
    FlowForEachUnit([](BossUnit* unit) { unit->Resume(); });
    SetInputsEnabled(true);
}

// A lighter stop than PauseFight: the tweens, the boss's animations and the player's movement
// halt, while the time scale, the units, the inputs and the paused flag stay as they are. Scoring
// therefore goes on.
void GameFlowManager::FreezeFighters()
{
    TweenEngine::PauseAll();
    FlowNeed(boss)->PauseAnimations();
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->Pause();
}

// The counterpart of FreezeFighters. It does not lift a full pause, since the time scale and the
// paused flag are not changed.
void GameFlowManager::UnfreezeFighters()
{
    TweenEngine::ResumeAll();
    FlowNeed(boss)->ResumeAnimations();
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->Resume();
}

void GameFlowManager::OpenPauseMenu()
{
    PauseFight();
    pauseMenu = nullptr;
    pauseMenu = FlowInstantiateObject(pauseMenuPrefab);
    FlowNeed(FlowComponentOn<PauseMenu>(FlowNeed(pauseMenu)))->Show(score, mode);
    // The blocker's collider is off for as long as the menu is open; ClosePauseMenu turns it on
    // again.
    FlowBlockerCollider()->set_enabled(false);
    FlowNeed(soundPlayer)->PlaySound(FlowText(names::kMenuSound), false, 1.0f, 1.0f);
}

// Also closes a control popup opened from the menu, so it cannot outlive it, and through that call
// applies the control scheme again.
void GameFlowManager::ClosePauseMenu()
{
    ResumeFight();
    CloseControlPopup();
    if (TavixEngine::Alive(pauseMenu))
        TavixEngine::Object::Destroy(pauseMenu, 0.0f);
    pauseMenu = nullptr;
    FlowBlockerCollider()->set_enabled(true);
}

void GameFlowManager::ShakeCamera(int32_t amount, float time)
{
    TavixEngine::Camera* camera = FlowNeed(TavixEngine::Camera::get_main());
    // Names and values alternate, four pairs in eight entries. The last two pairs make the tween
    // call the camera reset on this object when the shake ends; the duration is added to the
    // finished table below.
    auto* items = ravlex::NewArray<ravlex::Object*>(8);
    (*items)[0] = FlowText(TweenText::ArgX);
    (*items)[1] = ravlex::BoxValue(amount);
    (*items)[2] = FlowText(TweenText::ArgY);
    (*items)[3] = ravlex::BoxValue(amount);
    (*items)[4] = FlowText(TweenText::ArgOnComplete);
    (*items)[5] = FlowText(names::kCameraResetName);
    (*items)[6] = FlowText(TweenText::kOnCompleteTarget.text);
    (*items)[7] = GetGameObject();
    TweenEngine::Table* args = TweenEngine::MakeArgs(items);
    args->set_Item(FlowText(TweenText::ArgDuration), ravlex::BoxValue(time));
    TweenEngine::TweenShakePosition(AsClass<TavixEngine::GameObject>(camera->GetGameObject()), args);
}

// Ends a shake: x and y go back to 0 whatever offset the tween left, and z is kept, so the camera
// stays at its distance.
void GameFlowManager::ResetCameraPosition()
{
    TavixEngine::Camera* camera = FlowNeed(TavixEngine::Camera::get_main());
    auto* transform = FlowNeed(AsClass<TavixEngine::Transform>(camera->GetTransform()));
    TavixEngine::Vector3 position = transform->GetPosition();
    transform->SetPosition(TavixEngine::Vector3{0, 0, position.z});
}

void GameFlowManager::SetSettingsManager(SettingsManager* manager)
{
    // Takes effect at once: the player's mover gets the new manager's control scheme in the same
    // call.
    settingsManager = manager;
    auto* playerObject = AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject());
    FlowNeed(FlowComponentOn<PlayerMover>(playerObject))->ApplyControlScheme(FlowNeed(manager)->GetSettings());
}

void GameFlowManager::ShowBanner(ravlex::String* text)
{
    FlowNeed(messageBanner)->Show(text);
}

void GameFlowManager::InstantiateExitOverlay()
{
    FlowInstantiateObject(exitOverlayPrefab);
}

float GameFlowManager::GetFightMillis()
{
    // Divided as a double and narrowed to float only at the end: 25,000,000 ticks give 2500.
    return static_cast<float>(static_cast<double>(ravlex::NullCheck(fightClock)->ElapsedTicks()) / 10000.0);
}

int32_t GameFlowManager::GetPremiumCollected()
{
    return fightStats != nullptr ? fightStats->premiumCollected : 0;  // raw null test: before Start there is none
}

// The tracking record of the step being played, or null when no fight is tracked; callers test for
// null before marking it.
FightItemRecord* GameFlowManager::CurrentSegment()
{
    if (FlowNeed(analytics)->GetFightTracker() == nullptr)  // raw null test: a plain object
        return nullptr;
    return analytics->GetLastFightItem();
}

void GameFlowManager::SummaryProperty(const char* key, ravlex::Object* value, bool replace)
{
    // Without a tracker the property is dropped silently, so callers can report in any fight
    // without testing first.
    if (FlowNeed(analytics)->GetFightTracker() == nullptr)  // raw null test: a plain object
        return;
    if (replace)
        analytics->ReplaceProperty(AnalyticsEventType::FightEnd, FlowText(key), value);
    else
        analytics->SetProperty(AnalyticsEventType::FightEnd, FlowText(key), value);
}

void GameFlowManager::Schedule(const char* method, float seconds)
{
    // The method is found by its name when the time comes, so the text must match a method known
    // to the class registration.
    Invoke(FlowText(method), seconds);
    TavixEngine::Debug::Log(ravlex::StringConcat({FlowText(names::kLogScheduledPrefix), FlowText(method),
                                                  FlowText(names::kLogScheduledMiddle),
                                                  ravlex::SingleToString(seconds, nullptr), FlowText(" s")}));
}

void GameFlowManager::SetInputsEnabled(bool enabled)
{
    FlowSetInputsOf(AsClass<TavixEngine::GameObject>(FlowFighterOf(this)->GetGameObject()), enabled);
}

// The outcome rates the step by the boss's energy, separately from the result. Energy left gives
// 2; used up gives 1, or 4 if the player was not hit and the result was still open. A step whose
// time ran out, but whose boss was worn down all the same, has result 2 and outcome 1.
int32_t StepOutcomeOf(bool energyDepleted, bool untouched, bool resultOpen)
{
    if (!energyDepleted)
        return 2;
    return resultOpen && untouched ? 4 : 1;
}

int32_t NextPatternIndex(int32_t index, int32_t patternCount)
{
    // With 10 patterns the index climbs to 9, then returns to 5, so the last five repeat for as
    // long as the fight lasts. With 3 patterns, 2 is followed by 0.
    if (index < patternCount - 1)
        return index + 1;
    // Back by 4 from the last pattern; a script of fewer than five patterns stops at its first, where the sequencer
    // still finds a pattern.
    return index - 4 < 0 ? 0 : index - 4;
}

void GameFlowManager::AddMultiplier(int32_t amount)
{
    // Summed in 64 bits so a large amount caps rather than wraps.
    const int64_t sum = static_cast<int64_t>(multiplier) + amount;
    // Only the upper end is limited: 95 plus 10 gives 99.
    multiplier = static_cast<int32_t>(sum < 99 ? sum : 99);
    FlowNeed(hud)->SetMultiplier(multiplier, true);
}

void GameFlowManager::AddCollected()
{
    FightStats* stats = ravlex::NullCheck(fightStats);
    stats->collected += 1;
    FlowNeed(hud)->SetTally(stats->collected);
}

void GameFlowManager::AddPremiumCollected()
{
    // Not shown on the HUD. DamagePlayer adds this count to the stored currency when it decides
    // whether a continue can be paid.
    ravlex::NullCheck(fightStats)->premiumCollected += 1;
}

void GameFlowManager::AddToBalance(int32_t amount)
{
    // Rank points of this fight on top of the loaded ones. They reach the rank progress only in
    // FinishFight.
    ravlex::NullCheck(fightStats)->balance += amount;
}

int32_t GameFlowManager::GetCollected()
{
    return ravlex::NullCheck(fightStats)->collected;
}

void GameFlowManager::HealPlayer()
{
    PlayerFighter* fighter = FlowFighterOf(this);
    fighter->Heal();
    FlowNeed(hud)->SetPlayerHealth(fighter->GetHealth());
}

void GameFlowManager::ShowHealth(float health)
{
    FlowNeed(hud)->SetPlayerHealth(health);
}

void GameFlowManager::RaisePlayerShield()
{
    FlowFighterOf(this)->RaiseShield();
}

void GameFlowManager::StartPlayerPowerEffect()
{
    FlowFighterOf(this)->StartPowerEffect();
}

void GameFlowManager::StartPlayerHurt()
{
    FlowFighterOf(this)->StartHurt();
}

void GameFlowManager::SetPlayerCounter()
{
    FlowFighterOf(this)->SetCounter(5);
}

void GameFlowManager::FreezeBoss(float seconds)
{
    FlowNeed(boss)->Freeze(seconds);
}

// The order matters: the effect is placed at the unit's position and the loot dropped while the
// unit is still in play. Only then does it go back to the pool, from where it may be used again.
void GameFlowManager::ClearUnit(BossUnit* unit)
{
    TavixEngine::GameObject* effect = FlowNeed(ObjectPool::Spawn(clearEffectPrefab));
    FlowNeed(AsClass<TavixEngine::Transform>(effect->get_transform()))->SetPosition(FlowTransformOf(unit)->GetPosition());
    unit->DropLoot();
    ObjectPool::Despawn(AsClass<TavixEngine::GameObject>(unit->GetGameObject()));
}

// During the fight idle units are left alone; at its end detached ones are. The answer counts the
// units left alone too.
int32_t GameFlowManager::ClearBossUnits(bool atEnd)
{
    ComboChallenge* combo = nullptr;
    return FlowClearTagged(
        names::kUnitTag, [atEnd](BossUnit* unit) { return atEnd ? unit->IsDetached() : unit->IsIdle(); },
        [&](BossUnit* unit) {
            // Read before the despawn, which may hand the unit to its next use.
            const int32_t group = unit->groupNumber;
            const int32_t serial = unit->serial;
            ClearUnit(unit);
            // The challenge is needed only if something is cleared, so with no units to clear a
            // boss without one raises nothing.
            if (combo == nullptr)  // raw null test: looked up once, at the first cleared unit
                combo = FlowNeed(FlowNeed(boss)->comboChallenge);
            // A unit cleared this way counts as a miss for its group in the combo challenge.
            combo->RegisterMiss(group, serial);
        });
}

// Loose units are cleared without exception and without a combo miss. With 5 boss units, 2 of them
// idle, and 3 loose ones, the answer is 8 although 6 were cleared.
int32_t GameFlowManager::ClearUnits()
{
    const int32_t units = ClearBossUnits(false);
    return units + FlowClearTagged(
                       names::kLooseUnitTag, [](BossUnit*) { return false; }, [&](BossUnit* unit) { ClearUnit(unit); });
}

int32_t GameFlowManager::ClearUnitsAtEnd()
{
    // Loose units are not touched here; the boss's live attacks are cleared in addition.
    const int32_t units = ClearBossUnits(true);
    FlowNeed(boss)->ClearLiveAttacks();
    return units;
}

void GameFlowManager::PreparePatterns()
{
    const int32_t count = FlowPatternCount(boss);
    // The count given to the constructor only reserves room; the entries themselves come from the
    // loop, and set_Item needs them to exist. The 0 written there is what OnStepCompleted takes
    // for a result still open.
    stepResults = ravlex::New<ravlex::List<int32_t>>(count);
    stepOutcomes = ravlex::New<ravlex::List<int32_t>>(count);
    for (int32_t i = 0; i < count; ++i) {
        stepResults->Add(0);
        stepOutcomes->Add(0);
    }
}

bool GameFlowManager::AdvancePattern()
{
    if (mode == 1 || mode == 2) {
        // Modes 1 and 2 play the patterns 0, 1 and 2. At index 2 the answer is false and the index
        // stays; an ordinary fight answers true each time and goes round the last patterns.
        if (patternIndex > 1)
            return false;
        patternIndex += 1;
        return true;
    }
    patternIndex = NextPatternIndex(patternIndex, FlowPatternCount(boss));
    return true;
}

// Closes a step: bonuses first, then the result and outcome in modes 1 and 2, the step count, the
// HUD, the best record and the next tracking item. In modes 1 and 2 the third step ends the fight
// and is not counted.
void GameFlowManager::OnStepCompleted()
{
    // Called exactly once a step, because it also sets the untouched flag again for the next one;
    // the answer is kept for the uses below.
    const bool bonus = CheckUntouchedStep();
    if (FlowNeed(boss)->IsPursuitPhaseCurrent())
        CheckPursuitClean();
    CheckNoPowerUsed();

    // Leads from stepsDone back to the step just finished. After counting step 1, stepsDone is 2
    // and 2 - 1 = 1. The final step is not counted, so stepsDone stays 2 and the offset becomes 0.
    int32_t k = -1;
    bool counted = true;
    if (mode == 0) {
        FlowNeed(FlowOwnComponent<PickupSpawner>(this))->MaybeSpawnRarePickup();
    } else {
        const int32_t i = stepsDone;
        ravlex::List<int32_t>* results = ravlex::NullCheck(stepResults);
        ravlex::List<int32_t>* outcomes = ravlex::NullCheck(stepOutcomes);
        // Read before either list is written. If OnTimeUp or DamagePlayer has already closed the
        // step, its result is kept and only the outcome is filled in.
        const bool resultOpen = results->get_Item(i) == 0;
        outcomes->set_Item(i, StepOutcomeOf(boss->IsEnergyDepleted(), bonus, resultOpen));
        if (resultOpen)
            results->set_Item(i, bonus ? 4 : 1);
        // Index 2 is the third and last step. Its tracking item is marked completed only if the
        // step was not already lost, and the end follows after 6 s.
        if (i > 1) {
            if (resultOpen)
                if (FightItemRecord* segment = CurrentSegment())
                    segment->completed = true;
            ScheduleFinish(true);
            FlowNeed(hud)->ShowPopupA();
            k = 0;
            counted = false;
        } else {
            // Records the step for FightStats, whose list starts empty and grows only as far as
            // needed.
            FlowSetGrowing(ravlex::NullCheck(ravlex::NullCheck(fightStats)->stepFlags), i, 1);
        }
    }
    if (counted) {
        stepsDone += 1;
        // The HUD gets the number of the stage about to begin, counted from 1: after the first
        // step, stepsDone is 1 and stage 2 is shown.
        FlowNeed(hud)->ShowStage(stepsDone + 1, bonus, mode != 0);
    }
    if (mode == 1 || mode == 2)
        FlowNeed(hud)->SetPowerButtonState(stepsDone + k, ravlex::NullCheck(stepOutcomes)->get_Item(stepsDone + k));
    ravlex::String* bestKey = FlowText(names::kPrefBestSteps);
    if (stepsDone > FlowNeed(prefs)->GetInt(bestKey))
        prefs->SetValue(bestKey, ravlex::BoxValue(stepsDone));
    if (FlowNeed(analytics)->GetFightTracker() != nullptr)  // raw null test: a plain object
        analytics->AddFightItem();
}

// Answers whether the step passed without a hit and rewards it. A step with a hit only sets the
// flag again, so the next step starts with a fresh chance.
bool GameFlowManager::CheckUntouchedStep()
{
    if (!untouchedStep) {
        untouchedStep = true;
        return false;
    }
    GameFlowManager* counters = FlowNeed(FlowComponentNamed<GameFlowManager>(names::kGameFlowObjectName));
    FlowNeed(counters->levelProgress)->AddStat(StatKind::Stat28, 1);
    // Counted at each untouched step as long as no hit has landed in the whole fight; a single hit
    // ends this for good.
    if (untouchedFight)
        counters->levelProgress->AddStat(StatKind::Stat31, 1);
    TavixEngine::GameObject* badge = FlowNeed(TavixEngine::GameObject::Find(FlowText(names::kUntouchedBadgeObjectName)));
    FlowNeed(AsClass<TavixEngine::Renderer>(badge->get_renderer()))->set_enabled(true);
    FlowNeed(AsClass<TavixEngine::Animation>(badge->get_animation()))
        ->PlayDefaultAnimation(static_cast<int32_t>(TavixEngine::PlayMode::StopSameLayer));
    FlowNeed(soundPlayer)->PlaySoundAt(FlowText(names::kUntouchedSound), FlowTransformOf(this), false, 1.0f, 1.0f);
    // Only an ordinary fight pays in pickups, twelve of kind 0 and a random one. In modes 1 and 2
    // the bonus shows in the result and outcome of 4.
    if (mode == 0) {
        PickupSpawner* pickups = FlowNeed(FlowComponentNamed<PickupSpawner>(names::kGameFlowObjectName));
        for (int32_t i = 0; i < 12; ++i)
            pickups->Spawn(0);
        pickups->SpawnRandomPickup();
    }
    return true;
}

// Called only when a pursuit phase is ending. The flag is set again either way, so each pursuit is
// judged on its own.
void GameFlowManager::CheckPursuitClean()
{
    if (pursuitClean) {
        GameFlowManager* counters = FlowNeed(FlowComponentNamed<GameFlowManager>(names::kGameFlowObjectName));
        FlowNeed(counters->levelProgress)->AddStat(StatKind::Stat32, 1);
    }
    pursuitClean = true;
}

void GameFlowManager::CheckNoPowerUsed()
{
    // Unlike the untouched step, this flag is not set back here: one use of a power ends the count
    // for the later steps too.
    if (powerUsed)
        return;
    GameFlowManager* counters = FlowNeed(FlowComponentNamed<GameFlowManager>(names::kGameFlowObjectName));
    FlowNeed(counters->levelProgress)->AddStat(StatKind::Stat33, 1);
}

void GameFlowManager::SetClock(int32_t seconds)
{
    // The boss may shorten the time: 60 seconds with an offset of 5 start the countdown at 55.
    FlowNeed(hud)->StartCountdown(seconds - FlowNeed(boss)->GetClockOffset());
}

void GameFlowManager::StartClock()
{
    FlowNeed(hud)->StartCountdownTicking();
}

void GameFlowManager::StopClock()
{
    FlowNeed(hud)->StopCountdownTicking();
}

void GameFlowManager::AwardClockBonus()
{
    // Reads the countdown as it stands, so the bonus must be awarded before SetClock starts a new
    // one.
    const int32_t seconds = FlowNeed(hud)->GetCountdown();
    FlowNeed(FlowOwnComponent<PickupSpawner>(this))->SpawnTimeBonus(static_cast<float>(seconds));
}

bool GameFlowManager::UsePower(int32_t kind)
{
    return FlowNeed(powerLauncher)->TryActivate(kind);
}

int32_t GameFlowManager::GetPowerCharges()
{
    const int32_t stored = FlowNeed(prefs)->GetInt(FlowText(names::kPrefPowerCharges));
    // The cap limits only what is reported, not what is stored: 7 stored charges under a cap of 3
    // are answered as 3.
    return stored < powerChargeCap ? stored : powerChargeCap;
}

// Only screen classes 3 and 4 have an offset; any other class gets none.
TavixEngine::Vector3 GameFlowManager::GetScreenOffset()
{
    const int32_t screenClass = GameServices::Instance()->GetScreenClass();
    if (screenClass == 4)
        return offsetScreenClass4;
    if (screenClass == 3)
        return offsetScreenClass3;
    return TavixEngine::Vector3{0, 0, 0};
}

void GameFlowManager::SelectLayoutFirst()
{
    FlowNeed(layoutToggle)->SelectZoneA();
}

void GameFlowManager::SelectLayoutSecond()
{
    FlowNeed(layoutToggle)->SelectZoneB();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GameFlowManager, "Assembly-CSharp.dll", "TavixGame", "GameFlowManager")
{
    using M = game::GameFlowManager;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Interface<game::FightPause>();
    b.Interface<game::FightContinues>();
    RAVLEX_FIELDS(soundPlayer, depthSorter, boss, player, itemCatalog, prefs, hud, levelProgress, powerLauncher,
                  messageBanner, settingsManager, pauseMenuPrefab, pauseMenu, controlPopupPrefab, controlPopup,
                  continueOfferPrefab, exitOverlayPrefab, patternIndex, stepsDone, score, multiplier,
                  clearEffectPrefab, continuesUsed, untouchedStep, untouchedFight, pursuitClean, powerUsed, paused);
    // The fight's counters and clock are made by the wake and the start: never stored with the scene.
    RAVLEX_FIELD(fightStats, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(opponentEntryId);
    // The step lists are made for each fight by the patterns' preparation.
    RAVLEX_FIELD(stepResults, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(stepOutcomes, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(powerChargeCap, opponentName, layoutToggle, analytics);
    RAVLEX_FIELD(fightClock, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(mode, offsetScreenClass4, offsetScreenClass3);
    RAVLEX_FIELD(rankProgress, ravlex::FieldAttributes::Private | ravlex::FieldAttributes::NotSerialized);
    b.StaticField("fightMachine", &M::fightMachine, ravlex::FieldAttributes::Public);
    // For the methods below that are registered as virtual. They are entered one by one because
    // the list macro after them takes no attributes.
    constexpr uint16_t kVirtual = ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual;
    b.Method("IsPaused", &M::IsPaused, kVirtual);
    b.Method("OpenPauseMenu", &M::OpenPauseMenu, kVirtual);
    b.Method("GetContinuesUsed", &M::GetContinuesUsed, kVirtual);
    b.Method("GetPremiumCollected", &M::GetPremiumCollected, kVirtual);
    RAVLEX_METHODS(Awake, Start, Update, OnDestroy, ChangeFightState, StartScoring, AddScore, DamagePlayer,
                   ScheduleFinish, OfferContinue, OpenControlPopup, CloseControlPopup, RevivePlayer, OnTimeUp,
                   FinishFight, QuitFight, PauseFight, ResumeFight, FreezeFighters, UnfreezeFighters, ClosePauseMenu,
                   ShakeCamera, ResetCameraPosition, SetSettingsManager, ShowBanner, InstantiateExitOverlay,
                   GetFightMillis, GetSettingsManager, GetLevelProgress, GetFightHud, GetMode, GetPowerLauncher,
                   GetScore, GetMultiplier, HasFightUnitLimit, AddMultiplier, AddCollected, AddPremiumCollected,
                   AddToBalance, HealPlayer, ShowHealth, RaisePlayerShield, StartPlayerPowerEffect, StartPlayerHurt,
                   SetPlayerCounter, FreezeBoss, ClearUnits, ClearUnitsAtEnd, PreparePatterns, AdvancePattern,
                   OnStepCompleted, MarkStepTouched, MarkPursuitSpoiled, NotePowerUsed, SetClock, StartClock,
                   StopClock, AwardClockBonus, UsePower, GetPowerCharges, SetPowerChargeCap, GetScreenOffset,
                   SelectLayoutFirst, SelectLayoutSecond, CheckUntouchedStep, CheckPursuitClean, CheckNoPowerUsed,
                   GetCollected, GetStepsDone, GetPatternIndex, SetPatternIndex, GetBoss);
}
