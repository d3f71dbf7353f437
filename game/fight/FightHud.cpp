// FightHud: its start, the counters, the meter, the health bars, the stage pop-up, the powers and the caption.
#include "game/fight/FightHud.h"

#include "game/services/ObjectHelpers.h"

#include "game/fight/FightCountdown.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PowerButton.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnimatedRendererToggle.h"
#include "game/services/ConfigStore.h"
#include "game/services/DigitDisplay.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dTextMesh.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <limits>
#include <string>

namespace game {

namespace {

// Finds the parts of the fight's display by name once, then turns game values into digits, bar
// widths, sprites and clips. Start must run first, since the other methods check and use the
// parts, services and configuration it stores. The power meter joins several sources: Start reads
// its capacity, GetCharges picks where the charges come from, and RefreshMeter draws both. Stage
// changes and the two extra pop-ups share one pop-up object, and the countdown methods pass their
// calls on to FightCountdown.
ravlex::String* Text(const char* text)
{
    return ravlex::StringNew(text);
}

// A HUD object by name: a child of the HUD's own object (found even while inactive), else any active object.
TavixEngine::GameObject* HudObject(TavixEngine::Component* hud, const char* name)
{
    return FindOwnPart(hud, name);
}

// A missing or destroyed object gives null, so a lookup by name can be passed straight in and the
// check left to whoever uses the result.
template <class T>
T* ComponentOf(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<T>(object->GetComponent(TypeOf<T>()));
}

TavixEngine::Animation* AnimationOf(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<TavixEngine::Animation>(object->get_animation());
}

// The component must exist, but the renderer found may still be null, so callers check the result
// too.
TavixEngine::Renderer* RendererOf(TavixEngine::Component* component)
{
    return AsClass<TavixEngine::Renderer>(ravlex::NullCheck(component)->get_renderer());
}

TavixEngine::Renderer* RendererOf(TavixEngine::GameObject* object)
{
    return AsClass<TavixEngine::Renderer>(ravlex::NullCheck(object)->get_renderer());
}

// The session's flag of a fight against a recorded opponent; a session that never set it has none.
bool RecordedFight()
{
    SessionStore* session = GameServices::Instance()->GetOrCreateManager<SessionStore>();
    ravlex::String* key = Text(names::kFlowRecordedFight);
    // Asked before the value is read, so a session without the key is answered as an ordinary
    // fight.
    if (!ravlex::NullCheck(session)->Contains(key))
        return false;
    ravlex::Object* value = session->GetValue(key);
    // The boxed value must be exactly a bool before it is unboxed; a number or a string under this
    // key counts as false.
    return value != nullptr && ravlex::IsExactInstance(value, ravlex::ClassOf<bool>()) &&
           ravlex::UnboxValue<bool>(value);
}

// Both health bars go through here, so they share the same width, blink threshold and hiding at
// zero.
void ShowBar(TavixEngine::GameObject* bar, float ratio)
{
    const HealthBarLook look = HealthBarLookOf(ratio);
    ravlex::NullCheck(bar);
    ravlex::NullCheck(RendererOf(bar))->set_enabled(look.shown);
    auto* sprite = ravlex::NullCheck(ComponentOf<sp2dSlicedSprite>(bar));
    TavixEngine::Animation* blink = ravlex::NullCheck(AnimationOf(bar));
    if (look.blinks) {
        blink->Play();
    } else {
        // The bar returns to plain white once it is above the threshold, whatever colour the
        // sprite had while it blinked.
        sprite->ChangeColor({1, 1, 1, 1});
        blink->Stop();
    }
    sprite->ChangeSize({look.width, kBarHeight});
}

} // namespace

// The button list starts empty; Start fills it with the three buttons.
FightHud::FightHud() : powerButtons(ravlex::New<ravlex::List<PowerButton*>>()) {}

float MeterFillWidth(int32_t charges, float capacity)
{
    // Written as "not above 0" so that a capacity that is no number is caught together with zero
    // and negatives, before the division.
    if (!(capacity > 0))
        return 0;
    // The cast keeps the fraction: 4 charges of 10 give 0.4 of the full width.
    const float width = static_cast<float>(charges) / capacity * kMeterFullWidth;
    return width > 0 ? width : 0;
}

HealthBarLook HealthBarLookOf(float ratio)
{
    // Written as "not above 0" so a ratio that is no number is drawn as none.
    const float r = ratio > 0 ? ratio : 0;
    // The threshold itself still blinks. A ratio of 0.5 gives a shown bar of half the full width.
    return {r > 0, r <= kBarBlinkRatio, r * kBarFullWidth};
}

// Maps the stored item name to the power number that LaunchPower takes. The match is exact, and 3
// stands for no name or any name other than these three.
int32_t SelectedPowerOf(ravlex::String* itemName)
{
    if (itemName == nullptr)
        return 3;
    const std::string name = ravlex::StringToUtf8(itemName);
    if (name == names::kItemUpgradeC)
        return 0;
    if (name == names::kItemUpgradeD)
        return 1;
    if (name == names::kItemUpgradeE)
        return 2;
    return 3;
}

const char* StageSpriteOf(int32_t stage)
{
    // Only 2 and 3 have sprites of their own; 1 and any number outside the range share the last
    // one.
    if (stage == 3)
        return names::kStageSpriteFinal;
    if (stage == 2)
        return names::kStageSpriteTwo;
    return names::kStageSpriteOther;
}

// The order matters: the flow, the preferences, the capacity and the meter's sprite must all be in
// place before RefreshMeter, and the flow before its mode is read.
void FightHud::Start()
{
    scoreCounter = ComponentOf<DigitDisplay>(HudObject(this, names::kScoreCounterName));
    tallyCounter = ComponentOf<DigitDisplay>(HudObject(this, names::kTallyCounterName));
    chargesCounter = ComponentOf<DigitDisplay>(HudObject(this, names::kChargesCounterName));
    multiplierCounter = ComponentOf<DigitDisplay>(HudObject(this, names::kMultiplierCounterName));
    stageCounter = ComponentOf<DigitDisplay>(HudObject(this, names::kStageCounterName));
    // A counter collects its digits at its own start, which may come after this one; the stage and the charges are
    // shown below, so the digits are collected first (a second collection keeps the first).
    for (DigitDisplay* counter : {scoreCounter, tallyCounter, chargesCounter, multiplierCounter, stageCounter})
        if (TavixEngine::Alive(counter))
            counter->CollectDigits();
    // Parts not found are kept as null without an error here; the method that needs one fails at
    // its own check.
    alertAnimation = AnimationOf(HudObject(this, names::kAlertObjectName));
    playerBar = HudObject(this, names::kPlayerBarName);
    bossBar = HudObject(this, names::kBossBarName);
    flashAnimation = AnimationOf(HudObject(this, names::kFlashObjectName));
    multiplierAnimation = AnimationOf(HudObject(this, names::kMultiplierAnimName));

    const int64_t record = TavixEngine::PlayerPrefs::GetIntOrZero(Text(names::kPrefRecord));
    // A record of 0 means none is stored. It becomes the largest 64-bit number, so any real record
    // compares as lower.
    storedRecord = record == 0 ? std::numeric_limits<int64_t>::max() : record;

    gameFlow = ComponentOf<GameFlowManager>(TavixEngine::GameObject::Find(Text(names::kGameFlowObjectName)));
    countdown = AsClass<FightCountdown>(GetComponentInChildrenOfType(TypeOf<FightCountdown>()));
    stagePopup = AsClass<AnimatedRendererToggle>(GetComponentInChildrenOfType(TypeOf<AnimatedRendererToggle>()));
    GameServices* services = GameServices::Instance();
    prefs = services->GetOrCreateManager<PrefsStore>();
    // The result is dropped on purpose: the call is made so that the catalog exists from here on.
    services->GetOrCreateManager<ItemCatalog>();

    gameConfig = JsonValueParser::Parse(
        ravlex::NullCheck(services->GetConfigStore())->GetText(Text(names::kConfigItems)));
    // The same key names the player's upgrade level in the preferences and the item's entry in the
    // configuration.
    const int32_t level = ravlex::NullCheck(prefs)->GetInt(Text(names::kItemCapacity));
    // Walks from the item to its list of levels, takes the entry of the player's level and reads
    // that entry's value as the capacity.
    meterCapacity = ravlex::NullCheck(gameConfig)
                        ->GetByKey(Text(names::kItemCapacity))
                        ->GetByKey(Text(names::kCfgLevels))
                        ->GetAt(level)
                        ->GetByKey(Text(names::kLevelValue))
                        ->GetFloat();

    meterFill = ComponentOf<sp2dSlicedSprite>(HudObject(this, names::kMeterFillName));
    // This may replace the capacity just read: with 10 while the tutorial is not done, with 1 in a
    // recorded fight.
    RefreshMeter();

    selectedPower = SelectedPowerOf(prefs->GetString(Text(names::kPrefSelectedPower)));

    ravlex::NullCheck(stageCounter)->ShowNumber(1);

    // The order of the names sets the index that SetPowerButtonState takes: A is 0, B is 1 and C
    // is 2.
    for (const char* name : {names::kPowerButtonA, names::kPowerButtonB, names::kPowerButtonC}) {
        PowerButton* button = ComponentOf<PowerButton>(HudObject(this, name));
        powerButtons->Add(button);
        ravlex::NullCheck(button)->SetState(0);
    }

    const int32_t mode = ravlex::NullCheck(gameFlow)->GetMode();
    // Modes 1 and 2 show the badge in place of the score counter and hide one further object;
    // every other mode hides a different one.
    if (mode == 1 || mode == 2) {
        auto* badge = ComponentOf<sp2dBaseSprite>(HudObject(this, names::kModeBadgeName));
        ravlex::NullCheck(badge)->SelectSpriteByName(Text(names::kModeBadgeSprite));
        ravlex::NullCheck(AsClass<TavixEngine::GameObject>(ravlex::NullCheck(scoreCounter)->GetGameObject()))
            ->SetActive(false);
        ravlex::NullCheck(HudObject(this, names::kHiddenInModeName))->SetActive(false);
    } else {
        ravlex::NullCheck(HudObject(this, names::kHiddenInNormalName))->SetActive(false);
    }

    const float scale = ravlex::NullCheck(services->GetDisplayProfile())->GetContentScale();
    auto* flash = ComponentOf<sp2dSlicedSprite>(HudObject(this, names::kFlashObjectName));
    // The flash covers the whole screen, and dividing by the content scale turns pixels into the
    // sprite's units: 1920 by 1080 at a scale of 2 becomes 960 by 540.
    ravlex::NullCheck(flash)->ChangeSize({static_cast<float>(TavixEngine::Screen::get_width()) / scale,
                                          static_cast<float>(TavixEngine::Screen::get_height()) / scale});
}

void FightHud::SetScore(int64_t score)
{
    ravlex::NullCheck(scoreCounter)->ShowNumber(score);
}

void FightHud::SetTally(int32_t tally)
{
    ravlex::NullCheck(tallyCounter)->ShowNumber(tally);
}

// The number is set in either case; the flag only adds the clip.
void FightHud::SetMultiplier(int32_t multiplier, bool animate)
{
    if (animate)
        ravlex::NullCheck(multiplierAnimation)->Play();
    ravlex::NullCheck(multiplierCounter)->ShowNumber(multiplier);
}

// Takes health in points, unlike SetBossHealth, which takes a ready ratio. With a maximum of 200,
// 50 points give 0.25. The fighter is looked up on each call, so a changed maximum counts at once.
void FightHud::SetPlayerHealth(float health)
{
    auto* fighter = ComponentOf<PlayerFighter>(TavixEngine::GameObject::Find(Text(names::kPlayerObjectName)));
    ShowBar(playerBar, health / ravlex::NullCheck(fighter)->maxHealth);
}

void FightHud::SetBossHealth(float ratio)
{
    ShowBar(bossBar, ratio);
}

void FightHud::ShowStage(int32_t stage, bool playSound, bool changeSprite)
{
    ravlex::NullCheck(stageCounter)->ShowNumber(stage);
    // Checked before the sound, so a missing pop-up fails before anything is heard.
    ravlex::NullCheck(stagePopup);
    // Stage 3 is silent when its sprite is changed as well: (3, true, true) plays nothing, while
    // (3, true, false) plays the sound.
    const bool sound = changeSprite ? playSound && stage != 3 : playSound;
    if (sound) {
        auto* own = AsClass<TavixEngine::Transform>(GetTransform());
        ravlex::NullCheck(GameServices::Instance()->GetSoundPlayer())
            ->PlaySoundWithVolume(Text(names::kStageSound), own, 1.0f);
    }
    // The sprite is chosen before the pop-up plays. Without a change it keeps the last one
    // selected, which may come from ShowPopupA or ShowPopupB.
    if (changeSprite) {
        auto* sprite = AsClass<sp2dBaseSprite>(stagePopup->GetComponent(TypeOf<sp2dBaseSprite>()));
        ravlex::NullCheck(sprite)->SelectSpriteByName(Text(StageSpriteOf(stage)));
    }
    stagePopup->Play();
}

void FightHud::SetPowerButtonState(int32_t button, int32_t state)
{
    // The button is an index into the list that Start fills, so 0 to 2 are valid.
    ravlex::NullCheck(powerButtons->get_Item(button))->SetState(state);
}

// Borrows the stage pop-up and leaves its sprite selected; a later ShowStage has to ask for a
// sprite change to replace it.
void FightHud::ShowPopupA()
{
    auto* sprite = AsClass<sp2dBaseSprite>(ravlex::NullCheck(stagePopup)->GetComponent(TypeOf<sp2dBaseSprite>()));
    ravlex::NullCheck(sprite)->SelectSpriteByName(Text(names::kPopupSpriteA));
    stagePopup->Play();
}

void FightHud::ShowPopupB()
{
    auto* sprite = AsClass<sp2dBaseSprite>(ravlex::NullCheck(stagePopup)->GetComponent(TypeOf<sp2dBaseSprite>()));
    ravlex::NullCheck(sprite)->SelectSpriteByName(Text(names::kPopupSpriteB));
    stagePopup->Play();
}

void FightHud::PlayFlash()
{
    ravlex::NullCheck(flashAnimation)->PlayNamed(Text(names::kFlashClip));
}

// Both alerts play on the same animation component and differ only in the clip.
void FightHud::PlayAlertA()
{
    ravlex::NullCheck(alertAnimation)->PlayNamed(Text(names::kAlertClipA));
}

void FightHud::PlayAlertB()
{
    ravlex::NullCheck(alertAnimation)->PlayNamed(Text(names::kAlertClipB));
}

void FightHud::UseSelectedPower()
{
    // Noted before the launch, so the use counts even when the flow then refuses the power.
    ravlex::NullCheck(gameFlow)->NotePowerUsed();
    LaunchPower(selectedPower);
}

void FightHud::LaunchPower(int32_t kind)
{
    // The meter is redrawn only when the flow accepts the power; after a refusal it stays as it
    // was.
    if (ravlex::NullCheck(gameFlow)->UsePower(kind))
        RefreshMeter();
}

void FightHud::RefreshMeter()
{
    // Matches the 10 charges that GetCharges returns during the tutorial, so the meter is drawn
    // full: 10 of 10.
    if (!ravlex::NullCheck(prefs)->GetBool(Text(names::kPrefTutorialDone)))
        meterCapacity = 10;
    // Comes after the tutorial's case, so a recorded fight's capacity of 1 wins when both apply.
    if (RecordedFight())
        meterCapacity = 1;
    const int32_t charges = GetCharges();
    // A bad capacity is only logged. The method goes on, because MeterFillWidth returns 0 for it
    // and the charges are still shown as a number.
    if (!(meterCapacity > 0)) {
        // Appended piecewise: the compiler's bounds check misreads a chain of operator+ over literals here.
        std::string line = "The power meter's capacity of the item ";
        line += names::kItemCapacity;
        line += " is not above 0; the meter stays empty";
        TavixEngine::Debug::LogAsWarning(Text(line.c_str()));
    }
    const float width = MeterFillWidth(charges, meterCapacity);
    // An empty meter is switched off instead of being drawn at zero width.
    ravlex::NullCheck(RendererOf(ravlex::NullCheck(meterFill)))->set_enabled(width > 0);
    meterFill->ChangeSize({width, kMeterHeight});
    ravlex::NullCheck(chargesCounter)->ShowNumber(charges);
}

// The order of the cases decides: an unfinished tutorial gives 10 in any mode, then a mode other
// than 0 asks the flow, and only mode 0 reads the stored charges.
int32_t FightHud::GetCharges()
{
    if (!ravlex::NullCheck(prefs)->GetBool(Text(names::kPrefTutorialDone)))
        return 10;
    if (ravlex::NullCheck(gameFlow)->GetMode() != 0)
        return gameFlow->GetPowerCharges();
    return prefs->GetInt(Text(names::kPrefPowerCharges));
}

// Restart takes one second at once, so after 60 GetCountdown returns 59. The repeating ticks are
// started separately, by StartCountdownTicking.
void FightHud::StartCountdown(int32_t seconds)
{
    ravlex::NullCheck(countdown)->Restart(seconds);
}

// The new total appears with the next tick, not at this call.
void FightHud::AddCountdownTime(int32_t seconds)
{
    ravlex::NullCheck(countdown)->AddTime(seconds);
}

void FightHud::StartCountdownTicking()
{
    ravlex::NullCheck(countdown)->StartTicking();
}

// Stops only the repeating calls; the count stays and goes on from there when the ticking starts
// again.
void FightHud::StopCountdownTicking()
{
    ravlex::NullCheck(countdown)->StopTicking();
}

int32_t FightHud::GetCountdown()
{
    return ravlex::NullCheck(countdown)->GetCount();
}

// A null or empty text hides the caption; any other text replaces the one shown.
void FightHud::ShowCaption(ravlex::String* text)
{
    if (text != nullptr && text->Length() > 0) {
        auto* mesh = ComponentOf<sp2dTextMesh>(HudObject(this, names::kCaptionName));
        ravlex::NullCheck(mesh)->ChangeText(text);
        // The mesh is rebuilt after the text is changed, so that it is made from the new text.
        mesh->RebuildMesh();
        return;
    }
    TavixEngine::GameObject* caption = ravlex::NullCheck(HudObject(this, names::kCaptionName));
    auto* captionTransform = AsClass<TavixEngine::Transform>(caption->get_transform());
    // The backing is looked for under the caption first and under its own name from the HUD only
    // if it is not there.
    TavixEngine::Transform* back = ravlex::NullCheck(captionTransform)->Find(Text(names::kCaptionBackName));
    TavixEngine::GameObject* backObject =
        TavixEngine::Alive(back) ? AsClass<TavixEngine::GameObject>(back->GetGameObject())
                        : HudObject(this, names::kCaptionBackName);
    // Switched off by itself, because a backing found outside the caption would stay visible when
    // the caption's object is deactivated.
    ravlex::NullCheck(RendererOf(backObject))->set_enabled(false);
    caption->SetActive(false);
}

} // namespace game

// Fields and methods are listed by hand, so a member added to the class is not registered until it
// is named here.
RAVLEX_DEFINE_CLASS(game::FightHud, "Assembly-CSharp.dll", "TavixGame", "FightHud")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(scoreCounter, tallyCounter, chargesCounter, multiplierCounter, stageCounter, playerBar, bossBar,
                  alertAnimation, powerButtons, flashAnimation, multiplierAnimation, storedRecord, gameFlow, countdown,
                  selectedPower, stagePopup, prefs, meterCapacity, meterFill, gameConfig);
    RAVLEX_METHODS(Start, SetScore, SetTally, SetMultiplier, SetPlayerHealth, SetBossHealth, ShowStage,
                   SetPowerButtonState, ShowPopupA, ShowPopupB, PlayFlash, PlayAlertA, PlayAlertB, UseSelectedPower,
                   LaunchPower, RefreshMeter, GetCharges, StartCountdown, AddCountdownTime, StartCountdownTicking,
                   StopCountdownTicking, GetCountdown, ShowCaption);
}
