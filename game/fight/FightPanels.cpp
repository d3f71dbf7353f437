// FightPanels: the pause menu, the continue offer, the sound on call and the stage dressing's trigger.
#include "game/fight/FightPanels.h"

#include "game/services/ObjectHelpers.h"

#include "game/fight/GameFlowManager.h"
#include "game/fight/StageDressingSelector.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/ConfigStore.h"
#include "game/services/DigitDisplay.h"
#include "game/services/EventHub.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/String.h"

#include <string>

namespace game {

namespace {

ravlex::String* PanelText(const char* text)
{
    return ravlex::StringNew(text);
}

// A panel's part by name: a direct child of the panel (found while inactive too), else any active object.
TavixEngine::GameObject* PanelObject(TavixEngine::Component* panel, const char* name)
{
    return FindOwnPart(panel, name);
}

// A missing or destroyed object gives null here instead of an exception, so a caller that can't go
// on without the component wraps the result in NullCheck.
template <class T>
T* PanelComponent(TavixEngine::GameObject* object)
{
    return !TavixEngine::Alive(object) ? nullptr : AsClass<T>(object->GetComponent(TypeOf<T>()));
}

// Unlike PanelComponent this needs an object: a null one throws at once.
TavixEngine::Transform* PanelTransform(TavixEngine::GameObject* object)
{
    return AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform());
}

// Looked up by name on each call and not cached. The result may be null, which is why the callers
// check it before use.
GameFlowManager* PanelGameFlow()
{
    return PanelComponent<GameFlowManager>(TavixEngine::GameObject::Find(PanelText(names::kGameFlowObjectName)));
}

AnalyticsEvents* PanelAnalytics()
{
    return ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>());
}

void PlayMenuSound()
{
    ravlex::NullCheck(GameServices::Instance()->GetSoundPlayer())
        ->PlaySound(PanelText(names::kMenuSound), false, 1.0f, 1.0f);
}

// The event hub's handlers of the panels: each a delegate on the panel and one of these, so a second one made for
// the removal equals the one added.
void ResumeOnEvent(ravlex::Object* target)
{
    static_cast<PauseMenu*>(target)->Resume();
}

// The options panel is the settings' pause form, which closes itself and announces it: the menu's buttons come back.
void CloseOptionsOnEvent(ravlex::Object* target)
{
    static_cast<PauseMenu*>(target)->CloseOptions();
}

// The cast is unchecked. It holds because the delegate is created with the ContinueOffer itself as
// its target, so this function must not be paired with another class.
void ReviveOnEvent(ravlex::Object* target)
{
    static_cast<ContinueOffer*>(target)->Revive();
}

void RefreshOnEvent(ravlex::Object* target)
{
    static_cast<ContinueOffer*>(target)->Refresh();
}

// The handler passed in is newly made and matches the listed one by target and function, so the
// caller needs no stored delegate.
void RemoveIfListed(const char* name, EventCallback* handler)
{
    ravlex::String* event = PanelText(name);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, handler);
}

// A plain substring search: the word may stand anywhere in the object's name, and case counts.
// Renaming a button's object can therefore drop it from the set that SetButtonsEnabled switches.
bool NameCarriesButtonWord(TavixEngine::Object* object)
{
    const std::string name = ravlex::StringToUtf8(ravlex::NullCheck(object)->get_name());
    for (const char* word : {names::kButtonWordA, names::kButtonWordB, names::MenuSceneName})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// Handles one component class per call. The name tested is that of the object carrying the
// component, so a matching parent does not bring in its children.
template <class T>
void EnableNamedBehaviours(TavixEngine::Component* panel, bool on)
{
    auto* found = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        panel->GetComponentsInChildrenOfType(TypeOf<T>()));
    for (int32_t i = 0; i < found->Length(); ++i) {
        auto* behaviour = AsClass<TavixEngine::Behaviour>((*found)[i]);
        if (NameCarriesButtonWord(AsClass<TavixEngine::GameObject>(behaviour->GetGameObject())))
            behaviour->set_enabled(on);
    }
}

// The mesh is rebuilt after the text is changed, so that it is built from the new string. A
// missing part, or one without a text mesh, throws.
void ShowPanelText(TavixEngine::Component* panel, const char* name, ravlex::String* text)
{
    auto* mesh = ravlex::NullCheck(PanelComponent<sp2dTextMesh>(PanelObject(panel, name)));
    mesh->ChangeText(text);
    mesh->RebuildMesh();
}

} // namespace

// The names and functions here must stay paired with those in Unsubscribe. A handler added only
// here would stay in the hub and be called on a destroyed menu.
void PauseMenu::Subscribe()
{
    EventHub::AddHandler(PanelText(names::kPauseEvent), EventCallback::Create(this, &ResumeOnEvent));
    EventHub::AddHandler(PanelText(names::PanelClosedEvent), EventCallback::Create(this, &CloseOptionsOnEvent));
}

void PauseMenu::Unsubscribe()
{
    RemoveIfListed(names::kPauseEvent, EventCallback::Create(this, &ResumeOnEvent));
    RemoveIfListed(names::PanelClosedEvent, EventCallback::Create(this, &CloseOptionsOnEvent));
}

// The value is used by layout 0 alone. Layouts 1 and 2 both hide the two optional parts, but only
// 1 moves items; any other nonzero layout would hide just kPauseOptionalB. Show has to run before
// Resume or Quit, since both end in StopTiming, which needs the stopwatch made here.
void PauseMenu::Show(int64_t value, int32_t layout)
{
    if (layout == 0) {
        auto* digits = ravlex::NullCheck(PanelComponent<DigitDisplay>(PanelObject(this, names::kPauseItemC)));
        // Shown straight after the panel is made, before the display's own start collects its digits.
        digits->CollectDigits();
        digits->ShowNumber(value);
    }
    if (layout == 1) {
        const struct {
            const char* name;
            float x, y;
        } moves[] = {{names::kPauseItemA, 148, 228}, {names::kPauseItemB, 240, 189}, {names::kPauseItemC, 240, 190}};
        for (const auto& move : moves) {
            TavixEngine::Transform* item = ravlex::NullCheck(PanelTransform(PanelObject(this, move.name)));
            // Only x and y are replaced; each item keeps its own z, so its depth among the other
            // parts does not change.
            item->SetPosition({move.x, move.y, item->GetPosition().z});
        }
        ravlex::NullCheck(PanelObject(this, names::kPauseOptionalA))->SetActive(false);
    }
    if (layout != 0)
        ravlex::NullCheck(PanelObject(this, names::kPauseOptionalB))->SetActive(false);
    if (layout == 2)
        ravlex::NullCheck(PanelObject(this, names::kPauseOptionalA))->SetActive(false);

    // Each showing gets a new stopwatch, so the time of an earlier pause is not counted twice.
    stopwatch = ravlex::Stopwatch::StartNew();

    // This event is begun, filled and sent on the spot, unlike the FightEnd properties, which the
    // methods below only add to.
    AnalyticsEvents* analytics = PanelAnalytics();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, PanelText(names::kPropStartInfo),
                           PanelText(names::kPropStartInfoValue));
    analytics->SetProperty(AnalyticsEventType::Step, PanelText(names::kPropPauseInfo),
                           PanelText(names::kPropPauseInfoValue));
    analytics->SendEvent(AnalyticsEventType::Step);
}

// Also reached through kPauseEvent. The time is stopped last, so the measured pause includes
// closing the menu and starting the sound.
void PauseMenu::Resume()
{
    ravlex::NullCheck(PanelGameFlow())->ClosePauseMenu();
    PlayMenuSound();
    StopTiming();
}

// The menu's own buttons are switched off while the options are open, so they can't be pressed
// beneath them; CloseOptions switches them back on.
void PauseMenu::OpenOptions()
{
    ravlex::NullCheck(optionsPanel)->SetActive(true);
    SetButtonsEnabled(false);
    PlayMenuSound();
}

void PauseMenu::CloseOptions()
{
    // The buttons come back before the panel is looked at, so the menu is usable again even when
    // the options panel no longer exists.
    SetButtonsEnabled(true);
    if (TavixEngine::Alive(optionsPanel))
        optionsPanel->SetActive(false);
}

// The time is added before QuitFight, so this pause is already among the FightEnd properties when
// the fight is ended.
void PauseMenu::Quit()
{
    StopTiming();
    ravlex::NullCheck(PanelGameFlow())->QuitFight();
    PlayMenuSound();
}

// Two passes, because a button may be built on either toolkit class and each pass finds only one
// of them.
void PauseMenu::SetButtonsEnabled(bool on)
{
    buttonsEnabled = on;
    EnableNamedBehaviours<sp2dButton>(this, on);
    EnableNamedBehaviours<sp2dUIItem>(this, on);
}

// Adds the whole time since Show, so it should run once per showing. Pauses of 1500 and 2500
// milliseconds raise the property by 4000 in all.
void PauseMenu::StopTiming()
{
    ravlex::NullCheck(stopwatch)->Stop();
    PanelAnalytics()->AddToFloatProperty(AnalyticsEventType::FightEnd, PanelText(names::kPropSummaryA),
                                    static_cast<float>(stopwatch->ElapsedMilliseconds()));
}

// Refresh reads gameConfig, so the document has to be parsed before the first Refresh and before
// kContinueEvent can reach its handler.
void ContinueOffer::Start()
{
    GameServices* services = GameServices::Instance();
    catalog = services->GetOrCreateManager<ItemCatalog>();
    gameConfig = JsonValueParser::Parse(
        ravlex::NullCheck(services->GetConfigStore())->GetText(PanelText(names::kConfigItems)));
    EventHub::AddHandler(PanelText(names::kContinueTakenEvent), EventCallback::Create(this, &ReviveOnEvent));
    EventHub::AddHandler(PanelText(names::kContinueEvent), EventCallback::Create(this, &RefreshOnEvent));
    Refresh();
}

void ContinueOffer::Refresh()
{
    GameFlowManager* flow = ravlex::NullCheck(PanelGameFlow());
    const int32_t used = flow->GetContinuesUsed();
    JsonValueNode* item = ravlex::NullCheck(gameConfig)->GetByKey(PanelText(names::kItemContinue));
    // The count of continues already used is the index into the levels: the first offer, with 0
    // used, takes entry 0, and the third, with 2 used, takes entry 2.
    const int32_t price =
        item->GetByKey(PanelText(names::kCfgLevels))->GetAt(used)->GetByKey(PanelText(names::kLevelPrice))->GetInt();
    ShowPanelText(this, names::kCostTextName, TextFormatUtil::PadLeftNumber(price, 3));
    // A document without the title shows none rather than handing the mesh a null text.
    ravlex::String* title = item->GetByKey(PanelText(names::kItemTitleKey))->GetText();
    ShowPanelText(this, names::kContinueTitleName, title != nullptr ? title : PanelText(""));
    auto* prefs = ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
    // Premium currency gathered in this fight is not yet in the stored amount, so both are added:
    // 30 stored and 12 gathered show as 42.
    const int32_t balance = flow->GetPremiumCollected() + prefs->GetInt(PanelText(names::kPrefPremiumCurrency));
    ShowPanelText(this, names::kBalanceTextName, TextFormatUtil::PadLeftNumber(balance, 5));
}

// A successful purchase goes straight to Accept, which plays its own sound. Otherwise the shop is
// loaded additively, so the fight and this offer stay loaded behind it, and Refresh can update the
// texts when kContinueEvent is raised.
void ContinueOffer::Buy()
{
    if (ravlex::NullCheck(catalog)->TryBuy(PanelText(names::kItemContinue))) {
        Accept();
        return;
    }
    ravlex::NullCheck(GameServices::Instance()->GetSceneLoader())
        ->LoadScene(PanelText(names::kShopScene), static_cast<int32_t>(SceneLoadMode::Additive), nullptr, -1200.0f);
    PlayMenuSound();
}

// The player is not revived directly: raising kContinueTakenEvent reaches ReviveOnEvent, which
// calls Revive. That works only while the handler is still listed, so the event has to be raised
// before OnDestroy runs Teardown.
void ContinueOffer::Accept()
{
    TavixEngine::Object::Destroy(GetGameObject(), 0.0f);
    EventHub::Raise(PanelText(names::kContinueTakenEvent));
    // The sound is placed on the game flow's object, not on the offer, which has just been given
    // up for destruction.
    TavixEngine::GameObject* flowObject = TavixEngine::GameObject::Find(PanelText(names::kGameFlowObjectName));
    ravlex::NullCheck(GameServices::Instance()->GetSoundPlayer())
        ->PlaySoundWithVolume(PanelText(names::kContinueSound), PanelTransform(flowObject), 1.0f);
    AnalyticsEvents* analytics = PanelAnalytics();
    // The fight's summary counts each continue taken, and the last fight item is marked as
    // continued.
    analytics->AddToIntProperty(AnalyticsEventType::FightEnd, PanelText(names::kPropSummaryB), 1);
    ravlex::NullCheck(analytics->GetLastFightItem())->continued = true;
}

// The end reason is put in place before FinishFight, so it is already set when the fight is
// closed.
void ContinueOffer::Decline()
{
    PanelAnalytics()->ReplaceProperty(AnalyticsEventType::FightEnd, PanelText(names::kPropEndReason),
                                      PanelText(names::kReasonDied));
    ravlex::NullCheck(PanelGameFlow())->FinishFight();
    PlayMenuSound();
}

void ContinueOffer::Revive()
{
    ravlex::NullCheck(PanelGameFlow())->RevivePlayer();
}

// Must mirror the two handlers added in Start; one left behind would call into a destroyed offer.
void ContinueOffer::Teardown()
{
    RemoveIfListed(names::kContinueTakenEvent, EventCallback::Create(this, &ReviveOnEvent));
    RemoveIfListed(names::kContinueEvent, EventCallback::Create(this, &RefreshOnEvent));
}

// The player is fetched once and kept, so Play throws if it is called before Start.
void SoundOnCall::Start()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void SoundOnCall::Play()
{
    ravlex::NullCheck(soundPlayer)
        ->PlaySoundWithVolume(ravlex::StringNew(names::kCallSound), AsClass<TavixEngine::Transform>(GetTransform()),
                              1.0f);
}

// The selector is searched for on each call, so nothing has to be linked beforehand, but a stage
// object without one, or no such object, throws.
void StageDressingTrigger::Apply()
{
    TavixEngine::GameObject* stage = TavixEngine::GameObject::Find(ravlex::StringNew(names::kStageSelectorObjectName));
    auto* selector = AsClass<StageDressingSelector>(
        ravlex::NullCheck(stage)->GetComponent(TypeOf<StageDressingSelector>()));
    ravlex::NullCheck(selector)->ApplyDressing();
}

} // namespace game

// The fields and methods are listed by name, so renaming a member of the struct means changing its
// entry here too.
RAVLEX_DEFINE_CLASS(game::PauseMenu, "Assembly-CSharp.dll", "TavixGame", "PauseMenu")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(optionsPanel, buttonsEnabled, stopwatch);
    RAVLEX_METHODS(Start, OnDestroy, Subscribe, Unsubscribe, Show, Resume, OpenOptions, CloseOptions, Quit,
                   SetButtonsEnabled, StopTiming);
}

RAVLEX_DEFINE_CLASS(game::ContinueOffer, "Assembly-CSharp.dll", "TavixGame", "ContinueOffer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(gameConfig, catalog);
    RAVLEX_METHODS(Start, OnDestroy, Refresh, Buy, Accept, Decline, Revive, Teardown);
}

RAVLEX_DEFINE_CLASS(game::SoundOnCall, "Assembly-CSharp.dll", "TavixGame", "SoundOnCall")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer);
    RAVLEX_METHODS(Start, Play);
}

RAVLEX_DEFINE_CLASS(game::StageDressingTrigger, "Assembly-CSharp.dll", "TavixGame", "StageDressingTrigger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Apply);
}
