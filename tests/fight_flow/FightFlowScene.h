// FightFlowScene: a fight scene of the registry's objects with the fight's components on the engine's game objects,
// for the tests of the game flow and of the panels that call it: the main camera, the carrier, the boss, the player,
// the touch controls with the HUD's parts (the HUD's and the countdown's own starts asleep, their parts set here),
// the pad, the banner, the menu blocker, the intro, the untouched badge and the layout with its two anchored spawn
// zones, then the game-flow object, whose manager wakes as
// it is added; and the fight's sounds and music in the resources.
#pragma once

#include "tests/services/LegacyAnimationScene.h"

#include "game/fight/Abilities.h"
#include "game/fight/BossBanner.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/FightController.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/FightHud.h"
#include "game/fight/FightResults.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "scripting/script/PlayerPrefs.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/PowerButton.h"
#include "game/fight/ProfileFightSetup.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/DropPlacer.h"
#include "game/fight/PickupItem.h"
#include "game/services/ObjectPool.h"
#include "game/fight/TouchZones.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnimatedRendererToggle.h"
#include "game/services/BackendApi.h"
#include "game/services/DigitDisplay.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/GameServices.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/services/DepthSortItem.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"

#include "scripting/TextAsset.h"

#include <string>
#include <tuple>
#include <vector>

template <class Base>
class FightFlowScene : public LegacyAnimationScene<Base>
{
protected:
    void SetUp() override
    {
        LegacyAnimationScene<Base>::SetUp();
        RegisterTag(kFirstUserTag + 2, game::names::kUnitTag);
        RegisterTag(kFirstUserTag + 3, game::names::kLooseUnitTag);
    }
    void TearDown() override
    {
        TavixEngine::Time::set_timeScale(1);
        // A challenge makes the online manager, whose start installs the backend's transport.
        game::BackendApi::s_transport = nullptr;
        game::BackendApi::s_session = nullptr;
        LegacyAnimationScene<Base>::TearDown();
    }

    // The fight's start sound, the pause menu's sound and the fight music, where the sound player loads them.
    void ListFightSounds()
    {
        namespace names = game::names;
        for (const char* sound : {names::kFightStartSound, names::kMenuSound, names::kUntouchedSound})
            this->Store(std::string(names::SoundPathPrefix) + sound,
                        this->template Wrap<TavixEngine::AudioClip>(this->NewClip(sound, 441)));
        this->Store(std::string(names::MusicPathPrefix) + names::kFightMusic,
                    this->template Wrap<TavixEngine::AudioClip>(this->NewClip(names::kFightMusic, 441)));
    }

    void ListText(const std::string& path, const std::string& text)
    {
        auto* asset = this->template Create<::TextAsset>(ClassIDs::TextAsset);
        asset->SetScriptTextDefault(text);
        ListResource(*this->resources, path, asset->GetInstanceID());
    }

    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::GameObject>(component->GetGameObject());
    }
    static TavixEngine::Renderer* RendererOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer());
    }
    TavixEngine::GameObject* WithRenderer(TavixEngine::GameObject* object)
    {
        this->AddComponent(static_cast<::GameObject*>(object->m_CachedPtr), ClassIDs::MeshRenderer);
        return object;
    }
    // A sliced sprite on an object of its own with its mesh filter and renderer, under the parent.
    game::sp2dSlicedSprite* AddSliced(const char* name, TavixEngine::GameObject* parent)
    {
        game::sp2dSpriteRecord* panel = this->Quad({.name = "panel", .x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
        ::GameObject* object = this->MakeGameObject(name, nullptr, false);
        this->AddComponent(object, ClassIDs::MeshFilter);
        this->AddComponent(object, ClassIDs::MeshRenderer);
        auto* shape = static_cast<game::sp2dSlicedSprite*>(
            this->AddScript(object, ravlex::ClassOf<game::sp2dSlicedSprite>())->GetInstance());
        shape->sourceCollection = this->NewCollection({panel});
        shape->spriteIndex = 0;
        object->Activate();
        auto* wrapped = this->template Wrap<TavixEngine::GameObject>(object);
        this->TransformOf(wrapped)->SetParent(this->TransformOf(parent), true);
        return shape;
    }
    template <class T>
    T* Asleep(TavixEngine::GameObject* object)
    {
        T* component = this->template AddScriptOf<T>(object);
        component->set_enabled(false);
        return component;
    }

    // The fight scene's objects with their components (the HUD's and the countdown's own starts asleep, their parts
    // set here), then the game-flow object, whose manager wakes as it is added.
    TavixEngine::GameObject* Root(const char* name, bool active = true)
    {
        TavixEngine::GameObject* object = this->ScriptObject(name, nullptr, active);
        roots.push_back(object);
        return object;
    }

    // The last scene's objects and the services gone, so the next case starts from new ones.
    void TearDownScene()
    {
        namespace names = game::names;
        game::GameServices* services = game::GameServices::Instance();
        if (TavixEngine::GameObject* root = services->GetRoot(); TavixEngine::Alive(root))
            roots.push_back(root);
        if (TavixEngine::GameObject* sdk = this->Find(names::kSdkObjectName); TavixEngine::Alive(sdk))
            roots.push_back(sdk);
        for (TavixEngine::GameObject* object : roots)
            if (TavixEngine::Alive(object))
                DestroyObjectWithChecks(static_cast<::GameObject*>(object->m_CachedPtr), false);
        roots.clear();
        zoneAnchors.clear();
        dressingRenderers.clear();
        pickupPrefabs.clear();
        services_test::g_prefs.clear();
        game::GameServices::s_instance = nullptr;
        game::BackendApi::s_transport = nullptr;
        game::BackendApi::s_session = nullptr;
        TavixEngine::Time::set_timeScale(1);
    }

    // [The player's parts] The fighter's sprite playing clips of a library, its glows, shields, bar, effect and
    // boxes, the charge effect under the touch controls and the pad's base and knob, as the fight scene has them.
    // Frames of the attack clips and of the fighter's own clips, each frame raising its event.
    static constexpr int32_t kTestAttackFrames[3] = {6, 7, 5};
    game::sp2dClipRecord* PlayerClip(const char* name, int32_t frames, float fps, int32_t playMode,
                                     game::sp2dSpriteCollectionData* collection)
    {
        auto* clip = this->HeldForTest(ravlex::New<game::sp2dClipRecord>());
        clip->clipName = ravlex::StringNew(name);
        clip->framesPerSecond = fps;
        clip->playMode = playMode;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(frames);
        for (int32_t k = 0; k < frames; ++k) {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = 0;
            frame->raisesEvent = true;
            clip->frameList->Elements()[k] = frame;
        }
        return clip;
    }
    game::sp2dAnimatedSprite* AddAnimated(const char* name, TavixEngine::GameObject* parent,
                                          const std::vector<game::sp2dClipRecord*>& clips,
                                          game::sp2dSpriteCollectionData* collection)
    {
        auto* library = static_cast<game::sp2dSpriteAnimation*>(
            this->AddScript(this->MakeGameObject((std::string(name) + " clips").c_str()),
                            ravlex::ClassOf<game::sp2dSpriteAnimation>())
                ->GetInstance());
        library->clipList = this->template ArrayOfValues<game::sp2dClipRecord*>(clips);
        ::GameObject* object = this->MakeGameObject(name, nullptr, false);
        this->AddComponent(object, ClassIDs::MeshFilter);
        this->AddComponent(object, ClassIDs::MeshRenderer);
        auto* sprite = static_cast<game::sp2dAnimatedSprite*>(
            this->AddScript(object, ravlex::ClassOf<game::sp2dAnimatedSprite>())->GetInstance());
        sprite->sourceCollection = collection;
        sprite->legacyLibrary = library;
        object->Activate();
        auto* wrapped = this->template Wrap<TavixEngine::GameObject>(object);
        this->TransformOf(wrapped)->SetParent(this->TransformOf(parent), false);
        return sprite;
    }
    TavixEngine::GameObject* AddBoxChild(const char* name, TavixEngine::GameObject* parent, bool enabled)
    {
        TavixEngine::GameObject* object = this->ScriptObject(name, parent);
        auto* box = this->AddComponent(static_cast<::GameObject*>(object->m_CachedPtr), ClassIDs::BoxCollider);
        this->template Wrap<TavixEngine::Collider>(box)->set_enabled(enabled);
        return object;
    }
    void AddPlayerParts(TavixEngine::GameObject* playerObject, TavixEngine::GameObject* touch)
    {
        namespace names = game::names;
        game::sp2dSpriteCollectionData* collection = this->NewCollection({this->Quad({.name = "player"})});
        std::vector<game::sp2dClipRecord*> clips;
        // The collector does not see the vector's storage: each clip is also held by a script array on the stack
        // until the library holds them all.
        ravlex::ArrayOf<game::sp2dClipRecord*>* held = ravlex::NewArray<game::sp2dClipRecord*>(10);
        const auto keep = [&](game::sp2dClipRecord* clip) {
            held->Elements()[clips.size()] = clip;
            clips.push_back(clip);
        };
        const char* attackClips[] = {names::AttackClip0, names::AttackClip1, names::AttackClip2};
        for (int32_t type = 0; type < 3; ++type)
            keep(PlayerClip(attackClips[type], kTestAttackFrames[type], 20, 2, collection));
        for (const char* clip : {names::kHurtClip, names::kStunClip, names::kDeathClip, names::kReviveClip})
            keep(PlayerClip(clip, 4, 10, 2, collection));
        keep(PlayerClip(names::IdleClip, 2, 10, 0, collection));
        // The mover's walking clips, after the others so their indices stay.
        for (const char* clip : {names::WalkForwardClip, names::WalkBackClip})
            keep(PlayerClip(clip, 4, 10, 0, collection));
        fighterSprite = AddAnimated(names::kFighterSpriteObjectName, playerObject, clips, collection);
        asm volatile("" : : "g"(held) : "memory");  // held on the stack up to here
        for (const char* name : {names::kPowerGlowAObjectName, names::kPowerGlowBObjectName, names::kShieldAObjectName,
                                 names::kShieldBObjectName}) {
            game::sp2dSprite* sprite = this->NewSprite(collection, 0, name);
            this->TransformOf(ObjectOf(sprite))->SetParent(this->TransformOf(playerObject), false);
            RendererOf(ObjectOf(sprite))->set_enabled(false);
        }
        game::sp2dSprite* frame = this->NewSprite(collection, 0, names::kBarFrameObjectName);
        this->TransformOf(ObjectOf(frame))->SetParent(this->TransformOf(playerObject), false);
        barFill = AddSliced(names::kBarFillObjectName, ObjectOf(frame));
        TavixEngine::GameObject* effect = this->ScriptObject(names::kFighterEffectObjectName, playerObject);
        this->AddAnimation(effect, {this->MakeClip(names::kFighterEffectClip, 0.5f)});
        this->AddAnimation(playerObject, {this->MakeClip(names::kHurtBlinkClip, 0.6f)});
        AddBoxChild(names::kHurtBoxName, playerObject, true);
        TavixEngine::GameObject* strike = AddBoxChild(names::kHitNameExempt, playerObject, false);
        this->template AddScriptOf<game::SpawnValueCarrier>(strike);
        // The abilities' one hit box with the damage it carries, and their start and effect sprites, hidden, playing
        // each kind's start (0.4 s), hold (looping) and effect (0.3 s) clips.
        TavixEngine::GameObject* abilityBox = AddBoxChild(names::kHitNameStun, playerObject, false);
        this->template AddScriptOf<game::SpawnValueCarrier>(abilityBox);
        std::vector<game::sp2dClipRecord*> abilityClips;
        for (const auto& [start, hold, effect] :
             {std::tuple{names::ShotAbilityStartClip, names::ShotAbilityHoldClip, names::ShotAbilityEffectClip},
              std::tuple{names::TimedAbilityStartClip, names::TimedAbilityHoldClip, names::TimedAbilityEffectClip},
              std::tuple{names::StrikeAbilityStartClip, names::StrikeAbilityHoldClip,
                         names::StrikeAbilityEffectClip}}) {
            abilityClips.push_back(PlayerClip(start, 4, 10, 2, collection));
            abilityClips.push_back(PlayerClip(hold, 2, 10, 0, collection));
            abilityClips.push_back(PlayerClip(effect, 3, 10, 2, collection));
        }
        for (const char* name : {names::AbilityStartSpriteName, names::AbilityEffectSpriteName})
            RendererOf(ObjectOf(AddAnimated(name, playerObject, abilityClips, collection)))->set_enabled(false);
        // Asleep: the fixture has no depth sorter to register with; the sort key reads the position all the same.
        playerDepth = Asleep<game::DepthSortItem>(playerObject);
        chargeSprite = AddAnimated(names::kChargeEffectObjectName, touch,
                                   {PlayerClip("Charge", 4, 10, 0, collection)}, collection);
        chargeSprite->legacyClipIndex = 0;
        RendererOf(ObjectOf(chargeSprite))->set_enabled(false);
    }
    void AddPadParts(TavixEngine::GameObject* pad)
    {
        namespace names = game::names;
        game::sp2dSpriteCollectionData* collection = this->NewCollection({this->Quad({.name = "pad"})});
        padBase = this->NewSprite(collection, 0, names::kPadBaseObjectName);
        this->TransformOf(ObjectOf(padBase))->SetParent(this->TransformOf(pad), false);
        padKnob = this->NewSprite(collection, 0, names::kPadKnobObjectName);
        this->TransformOf(ObjectOf(padKnob))->SetParent(this->TransformOf(pad), false);
    }

    game::GameFlowManager* Scene(int32_t levelNumber = 0)
    {
        namespace names = game::names;
        // The main camera, which the hits shake.
        game::sp2dCamera* toolkit = this->NewToolkitCamera("FightCamera");
        this->NativeObjectOf(toolkit)->SetTag(this->kMainCameraTag);
        roots.push_back(ObjectOf(toolkit));
        camera = this->template Wrap<TavixEngine::Camera>(this->NativeComponent(this->NativeObjectOf(toolkit), ClassIDs::Camera));
        carrier = this->template AddScriptOf<game::FightResultsCarrier>(Root(names::kResultsCarrierObjectName));
        TavixEngine::GameObject* bossObject = Root(names::kBossObjectName);
        boss = this->template AddScriptOf<game::FightController>(bossObject);
        // The controller's own start needs the boss's whole scene (the controller's tests make it), so here it
        // sleeps; the flow's pause and freeze reach the boss's clips, of lengths all different.
        boss->set_enabled(false);
        {
            namespace names = game::names;
            this->AddAnimation(bossObject, {this->MakeClip(names::kAnimIdle, 1.2f), this->MakeClip(names::kAnimAttackA, 0.8f),
                                            this->MakeClip(names::kAnimFrozen, 0.5f), this->MakeClip(names::kAnimStunned, 1.0f),
                                            this->MakeClip(names::kAnimPhaseStart, 0.9f), this->MakeClip(names::kAnimPhaseEnd, 0.7f)});
        }
        combo = this->template AddScriptOf<game::ComboChallenge>(bossObject);
        boss->comboChallenge = combo;
        this->template AddScriptOf<game::ProfileFightSetup>(bossObject);
        TavixEngine::GameObject* playerObject = Root(names::kPlayerObjectName);
        fighter = this->template AddScriptOf<game::PlayerFighter>(playerObject);
        this->template AddScriptOf<game::PlayerMover>(playerObject);
        attack = this->template AddScriptOf<game::PlayerAttack>(playerObject);
        TavixEngine::GameObject* touch = Root(names::kTouchControlsObjectName);
        this->template AddScriptOf<game::LeftTouchZone>(touch);
        this->template AddScriptOf<game::RightTouchZone>(touch);
        AddPlayerParts(playerObject, touch);
        hud = Asleep<game::FightHud>(touch);
        hud->scoreCounter = this->template AddScriptOf<game::DigitDisplay>(this->ScriptObject(names::kScoreCounterName, touch));
        hud->multiplierCounter = this->template AddScriptOf<game::DigitDisplay>(this->ScriptObject(names::kMultiplierCounterName, touch));
        hud->tallyCounter = this->template AddScriptOf<game::DigitDisplay>(this->ScriptObject(names::kTallyCounterName, touch));
        hud->stageCounter = this->template AddScriptOf<game::DigitDisplay>(this->ScriptObject(names::kStageCounterName, touch));
        hud->multiplierAnimation =
            this->AddAnimation(this->ScriptObject(names::kMultiplierAnimName, touch), {this->MakeClip("MultiplierPop", 0.25f)});
        // The pop-up's collection: the stage sprites and popup A after another one, each index its own.
        stagePopupSprite = this->NewSprite(
            this->NewCollection({this->Quad({.name = "other"}), this->Quad({.name = names::kStageSpriteFinal}),
                                 this->Quad({.name = names::kStageSpriteTwo}), this->Quad({.name = names::kStageSpriteOther}),
                                 this->Quad({.name = names::kPopupSpriteA})}),
            0, "StagePopup");
        this->TransformOf(ObjectOf(stagePopupSprite))->SetParent(this->TransformOf(touch), true);
        this->AddAnimation(ObjectOf(stagePopupSprite), {this->MakeClip("StagePop", 0.5f)});
        hud->stagePopup = this->template AddScriptOf<game::AnimatedRendererToggle>(ObjectOf(stagePopupSprite));
        TavixEngine::GameObject* flash = this->ScriptObject(names::kFlashObjectName, touch);
        hud->flashAnimation = this->AddAnimation(flash, {this->MakeClip(names::kFlashClip, 0.25f)});
        TavixEngine::GameObject* bar = ObjectOf(AddSliced(names::kPlayerBarName, touch));
        this->AddAnimation(bar, {this->MakeClip("Blink", 0.5f)});
        hud->playerBar = bar;
        hud->countdown = Asleep<game::FightCountdown>(this->ScriptObject("Countdown", touch));
        caption = this->NewText(this->NewFont(), "", {}, names::kCaptionName);
        this->TransformOf(ObjectOf(caption))->SetParent(this->TransformOf(touch), true);
        WithRenderer(this->ScriptObject(names::kCaptionBackName, ObjectOf(caption)));
        for (const char* name : {names::kPowerButtonA, names::kPowerButtonB, names::kPowerButtonC}) {
            TavixEngine::GameObject* button = this->ScriptObject(name, touch);
            for (const char* state : {names::kPowerStateChild0, names::kPowerStateChild1, names::kPowerStateChild2,
                                      names::kPowerStateChild3, names::kPowerStateChild4})
                this->ScriptObject(state, button);
            hud->powerButtons->Add(this->template AddScriptOf<game::PowerButton>(button));
        }
        TavixEngine::GameObject* pad = Root(names::kAttackPadObjectName);
        AddPadParts(pad);
        this->template AddScriptOf<game::AttackTouchPad>(pad);
        banner = Root(names::kMessageBannerObjectName);
        Asleep<game::BossBanner>(banner);
        TavixEngine::GameObject* blocker = Root(names::kMenuBlockerObjectName);
        this->AddComponent(static_cast<::GameObject*>(blocker->m_CachedPtr), ClassIDs::BoxCollider);
        intro = WithRenderer(Root(names::kIntroObjectName));
        RendererOf(intro)->set_enabled(false);
        introAnimation = this->AddAnimation(intro, {this->MakeClip("IntroIn", 0.5f)});
        badge = WithRenderer(Root(names::kUntouchedBadgeObjectName));
        RendererOf(badge)->set_enabled(false);
        badgeAnimation = this->AddAnimation(badge, {this->MakeClip("BadgeIn", 0.5f)});
        TavixEngine::GameObject* layout = Root(names::kLayoutObjectName);
        zones = this->template AddScriptOf<game::SpawnZoneSelector>(layout);
        // The zones' anchors follow no camera here, so a test places the zones where it wants them.
        for (const char* name : {names::kSpawnZoneAName, names::kSpawnZoneBName}) {
            TavixEngine::GameObject* zone = this->ScriptObject(name, layout);
            this->AddComponent(static_cast<::GameObject*>(zone->m_CachedPtr), ClassIDs::BoxCollider);
            zoneAnchors.push_back(this->template AddScriptOf<game::sp2dCameraAnchor>(zone));
        }

        AddStage();
        AddPickupPrefabs();

        TavixEngine::GameObject* flowObject = Root(names::kGameFlowObjectName, false);
        // The flow's start loads the level progress: the stored level (none for 0, which the load stores as 1) and
        // a missions document of one mission a level that no test completes.
        if (levelNumber != 0)
            TavixEngine::PlayerPrefs::SetIntOrThrow(ravlex::StringNew(names::LevelNumberKey), levelNumber);
        std::string missions = "<missions>";
        for (int32_t level = 1; level <= 21; ++level)
            missions += "<level id=\"" + std::to_string(level) +
                        "\"><Stat0 target=\"100000\" text=\"far\" per_run=\"false\"/></level>";
        ListText(std::string(names::kConfigFolder) + "/" + names::MissionsConfigName, missions + "</missions>");
        this->template AddScriptOf<game::LevelProgress>(flowObject)->levelNumber = levelNumber;
        this->template AddScriptOf<game::AbilityManager>(flowObject);
        this->template AddScriptOf<game::FrameRateSampler>(flowObject);
        pickups = this->template AddScriptOf<game::PickupSpawner>(flowObject);
        GivePickupPrefabs(pickups);
        flowManager = this->template AddScriptOf<game::GameFlowManager>(flowObject);
        flowObject->SetActive(true);
        return flowManager;
    }

    TavixEngine::Camera* camera = nullptr;
    game::FightController* boss = nullptr;
    game::ComboChallenge* combo = nullptr;
    TavixEngine::GameObject* badge = nullptr;
    TavixEngine::Animation* badgeAnimation = nullptr;
    game::SpawnZoneSelector* zones = nullptr;
    std::vector<game::sp2dCameraAnchor*> zoneAnchors;  // zone A's, zone B's
    game::PickupSpawner* pickups = nullptr;
    game::sp2dSprite* stagePopupSprite = nullptr;
    game::FightResultsCarrier* carrier = nullptr;
    game::PlayerFighter* fighter = nullptr;
    game::PlayerAttack* attack = nullptr;
    game::FightHud* hud = nullptr;
    game::sp2dTextMesh* caption = nullptr;
    TavixEngine::GameObject* banner = nullptr;
    TavixEngine::GameObject* intro = nullptr;
    TavixEngine::Animation* introAnimation = nullptr;
    game::GameFlowManager* flowManager = nullptr;
    std::vector<TavixEngine::GameObject*> roots;
    // The player's parts.
    game::sp2dAnimatedSprite* fighterSprite = nullptr;
    game::sp2dAnimatedSprite* chargeSprite = nullptr;
    game::sp2dSlicedSprite* barFill = nullptr;
    game::DepthSortItem* playerDepth = nullptr;
    game::sp2dSprite* padBase = nullptr;
    game::sp2dSprite* padKnob = nullptr;

    // [Pickups and the stage's dressings] The stage with two renderers a dressing and the change effect, its
    // selector, and the second dressing's extra object (hidden) with its three variants; the spawner's nine pickup
    // prefabs (hidden, each a body with the landing clips and a depth item, a label with the themed clips and a
    // shadow; pooled on a test's request, else copied as hidden objects) and the random pickup of kind 8, and the
    // pickups' sounds.
    static constexpr int32_t kPickupPrefabKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 8};
    void AddStage()
    {
        namespace names = game::names;
        stage = Root(names::kStageSelectorObjectName);
        for (const char* dressing : {names::kDressingFirst, names::kDressingSecond, names::kDressingThird})
            for (int32_t copy = 0; copy < 2; ++copy)
                dressingRenderers.push_back(RendererOf(WithRenderer(this->ScriptObject(dressing, stage))));
        changeEffect = WithRenderer(this->ScriptObject(names::kDressingChangeEffectName, stage));
        changeAnimation = this->AddAnimation(changeEffect, {this->MakeClip("DressingChange", 0.5f)});
        extraPrefab = Root("ExtraPrefab", false);
        auto* variants = this->template AddScriptOf<game::DressingVariantSwitch>(extraPrefab);
        variants->variantA = this->ScriptObject("VariantA", extraPrefab);
        variants->variantB = this->ScriptObject("VariantB", extraPrefab);
        variants->variantC = this->ScriptObject("VariantC", extraPrefab);
        selector = this->template AddScriptOf<game::StageDressingSelector>(stage);
        selector->extraPrefab = extraPrefab;
    }
    static std::string Capitalised(const char* text)
    {
        std::string word = text;
        if (!word.empty())
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        return word;
    }
    TavixEngine::GameObject* PickupPrefab(const std::string& name, int32_t kind, bool pooled)
    {
        namespace names = game::names;
        TavixEngine::GameObject* prefab = Root(name.c_str(), false);
        auto* item = this->template AddScriptOf<game::PickupItem>(prefab);
        item->kind = kind;
        if (kind == 8)
            this->template AddScriptOf<game::DropPlacer>(prefab);
        this->AddComponent(static_cast<::GameObject*>(prefab->m_CachedPtr), ClassIDs::BoxCollider);
        if (pooled)
            this->template AddScriptOf<game::PooledObject>(prefab);
        std::vector<game::sp2dClipRecord*> landings;
        for (const char* clip : names::kPickupLandClips)
            landings.push_back(PlayerClip(clip, 3, 10, 2, pickupCollection));
        game::sp2dAnimatedSprite* body = AddAnimated((name + "Body").c_str(), prefab, landings, pickupCollection);
        Asleep<game::DepthSortItem>(ObjectOf(body));
        std::vector<game::sp2dClipRecord*> labels;
        for (const char* prefix : {names::kLabelPrefixCoin, names::kLabelPrefixHeal, names::kLabelPrefixPower,
                                   names::kLabelPrefixOther})
            for (const char* dressing : {names::kDressingFirst, names::kDressingSecond, names::kDressingThird})
                labels.push_back(PlayerClip((prefix + Capitalised(dressing)).c_str(), 2, 4, 0, pickupCollection));
        game::sp2dAnimatedSprite* label = AddAnimated((name + "Label").c_str(), prefab, labels, pickupCollection);
        game::sp2dSprite* shadow = this->NewSprite(pickupCollection, 0, (name + "Shadow").c_str());
        this->TransformOf(ObjectOf(shadow))->SetParent(this->TransformOf(prefab), false);
        item->body = ObjectOf(body);
        item->labelObject = ObjectOf(label);
        item->shadowObject = ObjectOf(shadow);
        item->collectEffectPrefab = collectEffect;
        return prefab;
    }
    void AddPickupPrefabs()
    {
        namespace names = game::names;
        pickupPrefabs.clear();
        std::vector<game::sp2dSpriteRecord*> records;
        for (const char* sprite : names::kPickupSpriteNames)
            if (*sprite != '\0')
                records.push_back(this->Quad({.name = sprite}));
        pickupCollection = this->NewCollection(records);
        collectEffect = Root("CollectEffect");  // a plain object: its copies are counted where they stand
        for (int32_t kind : kPickupPrefabKinds)
            pickupPrefabs.push_back(PickupPrefab("Pickup" + std::to_string(kind), kind, false));
        for (const char* sound : {names::kSoundCoin, names::kSoundHeal, names::kSoundPower, names::kSoundLabel})
            this->Store(std::string(names::SoundPathPrefix) + sound,
                        this->template Wrap<TavixEngine::AudioClip>(this->NewClip(sound, 441)));
    }
    void GivePickupPrefabs(game::PickupSpawner* spawner)
    {
        TavixEngine::GameObject** slots[] = {&spawner->prefabCategory0A, &spawner->prefabCategory0B,
                                             &spawner->prefabCategory1,  &spawner->prefabCategory2,
                                             &spawner->prefabCategory3,  &spawner->prefabCategory4,
                                             &spawner->prefabCategory5,  &spawner->prefabCategory6,
                                             &spawner->prefabCategory7};
        for (size_t i = 0; i < std::size(slots); ++i)
            *slots[i] = pickupPrefabs[i];
    }

    TavixEngine::GameObject* stage = nullptr;
    std::vector<TavixEngine::Renderer*> dressingRenderers;  // two a dressing: first, second, third
    TavixEngine::GameObject* changeEffect = nullptr;
    TavixEngine::Animation* changeAnimation = nullptr;
    TavixEngine::GameObject* extraPrefab = nullptr;
    game::StageDressingSelector* selector = nullptr;
    game::sp2dSpriteCollectionData* pickupCollection = nullptr;
    std::vector<TavixEngine::GameObject*> pickupPrefabs;  // by kPickupPrefabKinds
    TavixEngine::GameObject* collectEffect = nullptr;
};
