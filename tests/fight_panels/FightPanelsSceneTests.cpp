// The fight's pause menu and continue offer on the engine's game objects in the player loop: the pause menu's three
// layouts, its stopwatch per showing and the pause's milliseconds in the fight summary, its event handler from start
// to destruction, the buttons its word rule switches and the options panel; the continue offer's padded price,
// title and balance, its refresh and revive handlers until its teardown, the refused purchase that opens the shop
// additively, the accepted continue and the decline.
#include "tests/services/OnlineFixture.h"
#include "tests/fight_flow/FightFlowScene.h"

#include "game/fight/FightPanels.h"
#include "game/fight/GameFlowManager.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/DigitDisplay.h"
#include "game/services/EventHub.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValueParser.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIItem.h"

#include "tests/support/LogCapture.h"

#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Stopwatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace names = game::names;
using game::AnalyticsEventType;

// The stopwatch reads the test's stepped clock, in 100 ns timestamps.
int64_t SteppedTimestamp()
{
    return static_cast<int64_t>(frame_test::g_clockSeconds * 1e7);
}

ravlex::String* S(const std::string& text)
{
    return ravlex::StringNew(text.c_str());
}

std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : "<null>";
}

class FightPanelsTest : public FightFlowScene<OnlineTest>
{
protected:
    void SetUp() override
    {
        FightFlowScene<OnlineTest>::SetUp();
        // The hub is static: a handler left by another test's panel must not answer here.
        game::EventHub::Cleanup();
        ravlex::SetStopwatchClock(&SteppedTimestamp);
        // The catalogue the services make on first use reads the items document.
        ListItems(kItems);
        // The game flow makes the analytics manager, so a refused purchase reports: to sinks of the test's own,
        // since this host has no SDK natives.
        game::AnalyticsEvents::SetSinks([](game::AnalyticsProperties*) {},
                                        [](ravlex::String*, game::AnalyticsProperties*) {});
        // The fight scene the panels call into, its flow started by one frame; the fight's end shows its overlay.
        ListFightSounds();
        flow = ObjectOf(Scene());
        flowManager->exitOverlayPrefab = Root("ExitOverlay");
        RunFrame();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        game::EventHub::Cleanup();
        ravlex::SetStopwatchClock(nullptr);
        game::AnalyticsEvents::SetSinks(nullptr, nullptr);
        FightFlowScene<OnlineTest>::TearDown();
    }

    game::AnalyticsEvents* Analytics()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    }
    game::PrefsStore* Prefs() { return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>(); }

    // The fight summary as the flow begins it, with pause and continue counts already under way.
    void BeginSummary(float pauseMillis, int32_t continues)
    {
        Analytics()->BeginEvent(AnalyticsEventType::FightEnd);
        Analytics()->SetProperty(AnalyticsEventType::FightEnd, S(names::kPropSummaryA), ravlex::BoxValue(pauseMillis));
        Analytics()->SetProperty(AnalyticsEventType::FightEnd, S(names::kPropSummaryB), ravlex::BoxValue(continues));
    }
    ravlex::Object* Summary(const char* key)
    {
        ravlex::Object* value = nullptr;
        Analytics()->GetPendingEvent(AnalyticsEventType::FightEnd)->TryGetValue(S(key), value);
        return value;
    }

    // One digit clip over a collection whose sprite of digit d is at index 9 - d, so a frame taken for its sprite
    // index fails.
    void MakeDigitLooks()
    {
        std::vector<game::sp2dSpriteRecord*> records;
        for (int32_t i = 0; i < 10; ++i)
            records.push_back(Quad({.name = "digit", .x1 = static_cast<float>(i + 1)}));
        digitCollection = NewCollection(records);
        auto* clip = ravlex::New<game::sp2dClipRecord>();
        clip->clipName = S("digits");
        clip->playMode = static_cast<int32_t>(game::ClipPlayMode::PlayOnce);
        clip->framesPerSecond = 1;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(10);
        for (int32_t d = 0; d < 10; ++d) {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = digitCollection;
            frame->frameSpriteIndex = 9 - d;
            clip->frameList->Elements()[d] = frame;
        }
        digitLibrary = static_cast<game::sp2dSpriteAnimation*>(
            AddScript(MakeGameObject("digit clips"), ravlex::ClassOf<game::sp2dSpriteAnimation>())->GetInstance());
        digitLibrary->clipList = ArrayOfValues<game::sp2dClipRecord*>({clip});
    }
    game::sp2dAnimatedSprite* NewDigit(TavixEngine::GameObject* parent, float x)
    {
        ::GameObject* object = MakeGameObject("digit", static_cast<::GameObject*>(parent->m_CachedPtr)->FindTransform(),
                                              false);
        AddComponent(object, ClassIDs::MeshFilter);
        AddComponent(object, ClassIDs::MeshRenderer);
        auto* digit = static_cast<game::sp2dAnimatedSprite*>(
            AddScript(object, ravlex::ClassOf<game::sp2dAnimatedSprite>())->GetInstance());
        digit->sourceCollection = digitCollection;
        digit->legacyLibrary = digitLibrary;
        object->Activate();
        TransformOf(game::AsClass<TavixEngine::GameObject>(digit->GetGameObject()))->SetPosition({x, 0, -60});
        return digit;
    }

    // The pause menu's panel: its three items at their layout-0 places (each its own z), the value's four digits
    // made in no order of x, the two optional plates and the options panel.
    game::PauseMenu* NewPauseMenu()
    {
        MakeDigitLooks();
        panel = ScriptObject(names::kPauseMenuRootName);
        itemA = ScriptObject(names::kPauseItemA, panel);
        itemB = ScriptObject(names::kPauseItemB, panel);
        itemC = ScriptObject(names::kPauseItemC, panel);
        TransformOf(itemA)->SetPosition({176, 206, -61});
        TransformOf(itemB)->SetPosition({296, 206, -59});
        TransformOf(itemC)->SetPosition({296, 206, -60});
        digits.clear();
        for (float x : {20.0f, -20.0f, 10.0f, -10.0f})
            digits.push_back(NewDigit(itemC, x));
        AddScriptOf<game::DigitDisplay>(itemC);
        optionalA = ScriptObject(names::kPauseOptionalA, panel);
        optionalB = ScriptObject(names::kPauseOptionalB, panel);
        options = ScriptObject("PauseOptions", panel, false);
        auto* menu = AddScriptOf<game::PauseMenu>(panel);
        menu->optionsPanel = options;
        return menu;
    }
    // The digits the value shows, from the leftmost sprite to the rightmost (made at x 20, -20, 10, -10).
    std::string ShownDigits()
    {
        std::string shown;
        for (size_t index : {1, 3, 2, 0})
            shown += std::to_string(9 - digits[index]->CurrentSpriteIndex());
        return shown;
    }
    static std::vector<float> At(TavixEngine::GameObject* object)
    {
        const TavixEngine::Vector3 p = TransformOf(object)->GetPosition();
        return {p.x, p.y, p.z};
    }

    // The continue offer with its three texts below it.
    game::ContinueOffer* NewOffer()
    {
        offerObject = ScriptObject(names::kContinueOfferRootName);
        game::sp2dFontData* textFont = NewFont();
        for (const char* name : {names::kCostTextName, names::kContinueTitleName, names::kBalanceTextName}) {
            game::sp2dTextMesh* mesh = NewText(textFont, "", {}, name);
            TransformOf(game::AsClass<TavixEngine::GameObject>(mesh->GetGameObject()))
                ->SetParent(TransformOf(offerObject), true);
        }
        return AddScriptOf<game::ContinueOffer>(offerObject);
    }
    std::string OfferText(const char* name)
    {
        TavixEngine::Transform* child = TransformOf(offerObject)->Find(S(name));
        auto* object = game::AsClass<TavixEngine::GameObject>(child->GetGameObject());
        auto* mesh = game::AsClass<game::sp2dTextMesh>(object->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        return Utf8(mesh->CurrentText());
    }
    void ListItems(const std::string& document)
    {
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigItems, document);
    }

    static constexpr const char* kItems =
        "{\"continue\": {\"title\": \"Go on\", \"currency\": \"gems\", \"kind\": \"continue\", "
        "\"levels\": [{\"level_price\": 2}, {\"level_price\": 45}]}}";

    TavixEngine::GameObject* flow = nullptr;
    TavixEngine::GameObject* panel = nullptr;
    TavixEngine::GameObject *itemA = nullptr, *itemB = nullptr, *itemC = nullptr;
    TavixEngine::GameObject *optionalA = nullptr, *optionalB = nullptr, *options = nullptr;
    TavixEngine::GameObject* offerObject = nullptr;
    std::vector<game::sp2dAnimatedSprite*> digits;
    game::sp2dSpriteCollectionData* digitCollection = nullptr;
    game::sp2dSpriteAnimation* digitLibrary = nullptr;
    std::unique_ptr<LogCapture> log;
};

TEST_F(FightPanelsTest, EachLayoutPlacesTheItemsAndDropsItsOptionalPlates)
{
    struct Case {
        int32_t layout;
        std::vector<float> a, b, c;
        std::string digits;  // the value's digits after the showing
        bool optionalA, optionalB;
    };
    const Case cases[] = {
        // Layout 0 shows the value's lowest four digits and moves nothing.
        {0, {176, 206, -61}, {296, 206, -59}, {296, 206, -60}, "4567", true, true},
        // Layout 1 moves the three items, each keeping its z, and drops both plates.
        {1, {148, 228, -61}, {240, 189, -59}, {240, 190, -60}, "", false, false},
        // Layout 2 moves nothing and drops both plates.
        {2, {176, 206, -61}, {296, 206, -59}, {296, 206, -60}, "", false, false},
        // Another layout drops the second plate only.
        {5, {176, 206, -61}, {296, 206, -59}, {296, 206, -60}, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        game::PauseMenu* menu = NewPauseMenu();
        const std::string before = ShownDigits();
        menu->Show(1234567, c.layout);
        EXPECT_EQ(At(itemA), c.a);
        EXPECT_EQ(At(itemB), c.b);
        EXPECT_EQ(At(itemC), c.c);
        EXPECT_EQ(ShownDigits(), c.digits.empty() ? before : c.digits);
        EXPECT_EQ(optionalA->get_activeSelf(), c.optionalA);
        EXPECT_EQ(optionalB->get_activeSelf(), c.optionalB);
        // The step event of the showing, built but never sent.
        game::AnalyticsProperties* step = Analytics()->GetPendingEvent(AnalyticsEventType::Step);
        ASSERT_EQ(step->Count(), 2);
        EXPECT_EQ(Utf8(static_cast<ravlex::String*>(step->get_Item(S(names::kPropStartInfo)))),
                  names::kPropStartInfoValue);
        EXPECT_EQ(Utf8(static_cast<ravlex::String*>(step->get_Item(S(names::kPropPauseInfo)))),
                  names::kPropPauseInfoValue);
        ASSERT_NE(menu->stopwatch, nullptr);
        EXPECT_TRUE(menu->stopwatch->IsRunning());
        TavixEngine::Object::DestroyImmediate(panel, false);
    }
}

TEST_F(FightPanelsTest, ResumingAddsThePausesMillisecondsToTheSummaryAndEachShowingTimesAfresh)
{
    BeginSummary(100, 0);
    game::PauseMenu* menu = NewPauseMenu();
    menu->Show(0, 1);
    ravlex::Stopwatch* first = menu->stopwatch;
    RunFrames(16);  // half a second of a showing that is replaced
    menu->Show(0, 1);
    EXPECT_NE(menu->stopwatch, first) << "a new stopwatch per showing";
    // 80 frames of 1/32 s: 2.5 s, the stopwatch running while the time scale is 0.
    TavixEngine::Time::set_timeScale(0);
    RunFrames(80);
    TavixEngine::Time::set_timeScale(1);
    menu->Resume();
    EXPECT_FALSE(menu->stopwatch->IsRunning());
    EXPECT_FLOAT_EQ(ravlex::UnboxValue<float>(Summary(names::kPropSummaryA)), 100.0f + 2500.0f);
    EXPECT_EQ(log->Count(names::kMenuSound), 1) << log->All();
}

TEST_F(FightPanelsTest, ThePauseEventResumesTheMenuFromItsStartUntilItIsDestroyed)
{
    BeginSummary(0, 0);
    game::PauseMenu* menu = NewPauseMenu();
    menu->Show(0, 2);
    RunFrame();  // its start subscribes
    RunFrames(31);
    game::EventHub::Raise(S(names::kPauseEvent));
    EXPECT_FLOAT_EQ(ravlex::UnboxValue<float>(Summary(names::kPropSummaryA)), 1000.0f);
    EXPECT_EQ(log->Count(names::kMenuSound), 1);
    menu->Unsubscribe();
    menu->Unsubscribe();  // the name left the hub with its last handler: nothing to remove, no error
    game::EventHub::Raise(S(names::kPauseEvent));
    EXPECT_EQ(log->Count(names::kMenuSound), 1) << "no handler after the unsubscription";

    menu->Subscribe();
    TavixEngine::Object::Destroy(panel, 0);
    RunFrame();
    EXPECT_FALSE(game::EventHub::Table()->ContainsKey(S(names::kPauseEvent))) << "unsubscribed when destroyed";
    game::EventHub::Raise(S(names::kPauseEvent));
    EXPECT_EQ(log->Count(names::kMenuSound), 1);
    EXPECT_EQ(log->Count("Exception"), 0) << log->All();
}

TEST_F(FightPanelsTest, TheOptionsPanelsClosingAnnouncementTurnsTheMenusButtonsBackOnWhileTheMenuLives)
{
    game::PauseMenu* menu = NewPauseMenu();
    TavixEngine::GameObject* resume =
        ScriptObject((std::string(names::kButtonWordA) + "Button").c_str(), panel);
    auto* button = AddScriptOf<game::sp2dButton>(resume);
    RunFrame();  // its start subscribes
    menu->OpenOptions();
    ASSERT_TRUE(options->get_activeSelf());
    ASSERT_FALSE(button->get_enabled());
    ASSERT_FALSE(menu->buttonsEnabled);
    // The pause form closes itself (its object off) and raises the event: the menu's buttons are on again.
    game::EventHub::Raise(S(names::PanelClosedEvent));
    EXPECT_TRUE(button->get_enabled());
    EXPECT_TRUE(menu->buttonsEnabled);
    EXPECT_FALSE(options->get_activeSelf());
    EXPECT_EQ(log->Count(names::kMenuSound), 1) << "only the opening's";
    // Opened again and the menu gone: the announcement reaches no handler of it.
    menu->OpenOptions();
    TavixEngine::Object::Destroy(panel, 0);
    RunFrame();
    EXPECT_FALSE(game::EventHub::Table()->ContainsKey(S(names::PanelClosedEvent))) << "unsubscribed when destroyed";
    game::EventHub::Raise(S(names::PanelClosedEvent));
    EXPECT_EQ(log->Count("Exception"), 0) << log->All();
}

TEST_F(FightPanelsTest, TheButtonSwitchReachesOnlyButtonsAndItemsNamedByItsWords)
{
    game::PauseMenu* menu = NewPauseMenu();
    struct Part {
        const char* name;
        bool button;    // an sp2dButton, else an sp2dUIItem
        bool switched;  // its name carries one of the words
    };
    const std::string menuWord = names::MenuSceneName;
    const std::string resume = std::string(names::kButtonWordA) + "Button";
    const std::string quit = std::string("Big") + names::kButtonWordB;
    const std::string toMenu = menuWord + "Link";
    const std::string otherItem = "OptionsItem";
    const Part parts[] = {{resume.c_str(), true, true},    {quit.c_str(), false, true},
                          {toMenu.c_str(), true, true},    {"OptionsButton", true, false},
                          {otherItem.c_str(), false, false}};
    std::vector<TavixEngine::Behaviour*> behaviours;
    TavixEngine::GameObject* row = ScriptObject("Row", panel);
    for (const Part& part : parts) {
        // Every second part one level deeper, so the search goes below the panel's children.
        TavixEngine::GameObject* object = ScriptObject(part.name, behaviours.size() % 2 ? row : panel);
        if (part.button)
            behaviours.push_back(AddScriptOf<game::sp2dButton>(object));
        else
            behaviours.push_back(AddScriptOf<game::sp2dUIItem>(object));
    }
    // A behaviour of another kind on a named object stays as it is.
    TavixEngine::GameObject* counter = ScriptObject((std::string(names::kButtonWordA) + "Count").c_str(), panel);
    auto* display = AddScriptOf<game::DigitDisplay>(counter);
    auto enabled = [&] {
        std::vector<bool> out;
        for (TavixEngine::Behaviour* b : behaviours)
            out.push_back(b->get_enabled());
        out.push_back(display->get_enabled());
        return out;
    };

    menu->SetButtonsEnabled(false);
    EXPECT_FALSE(menu->buttonsEnabled);
    EXPECT_EQ(enabled(), std::vector<bool>({false, false, false, true, true, true}));
    menu->SetButtonsEnabled(true);
    EXPECT_TRUE(menu->buttonsEnabled);
    EXPECT_EQ(enabled(), std::vector<bool>({true, true, true, true, true, true}));

    // The options panel over the menu disables them, plays the menu sound, and its closing brings them back.
    menu->OpenOptions();
    EXPECT_TRUE(options->get_activeSelf());
    EXPECT_EQ(enabled(), std::vector<bool>({false, false, false, true, true, true}));
    EXPECT_EQ(log->Count(names::kMenuSound), 1);
    menu->CloseOptions();
    EXPECT_FALSE(options->get_activeSelf());
    EXPECT_EQ(enabled(), std::vector<bool>({true, true, true, true, true, true}));
    EXPECT_EQ(log->Count(names::kMenuSound), 1) << "closing is silent";
}

TEST_F(FightPanelsTest, TheOfferShowsThePaddedPriceTitleAndBalance)
{
    struct Case {
        const char* what;
        std::string items;
        int32_t stored;
        std::string cost, title, balance;
    };
    const Case cases[] = {
        // No continue taken yet (the flow's count of continues and of collected gems are still 0 here): entry 0.
        {"the first price and a stored balance", kItems, 7, "002", "Go on", "00007"},
        {"a balance of two digits", kItems, 10, "002", "Go on", "00010"},
        {"a balance wider than five stays whole", kItems, 1234567, "002", "Go on", "1234567"},
        {"a negative balance", kItems, -3, "002", "Go on", "000-3"},
        // The document's placeholders: a missing entry reads 0 and no title.
        {"no continue in the document", "{}", 7, "000", "", "00007"},
        {"no levels", "{\"continue\": {\"title\": \"Go on\"}}", 7, "000", "Go on", "00007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs()->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(c.stored));
        game::ContinueOffer* offer = NewOffer();
        offer->Start();
        // The configuration store keeps the document it read first: the case's own goes in by hand.
        offer->gameConfig = game::JsonValueParser::Parse(S(c.items));
        offer->Refresh();
        EXPECT_EQ(OfferText(names::kCostTextName), c.cost);
        EXPECT_EQ(OfferText(names::kContinueTitleName), c.title);
        EXPECT_EQ(OfferText(names::kBalanceTextName), c.balance);
        offer->Teardown();
        TavixEngine::Object::DestroyImmediate(offerObject, false);
    }
}

TEST_F(FightPanelsTest, TheOfferRefreshesOnItsEventUntilItsTeardown)
{
    Prefs()->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{7}));
    game::ContinueOffer* offer = NewOffer();
    offer->Start();
    EXPECT_NE(offer->catalog, nullptr);
    EXPECT_NE(offer->gameConfig, nullptr);
    EXPECT_EQ(OfferText(names::kBalanceTextName), "00007");
    Prefs()->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{12}));
    game::EventHub::Raise(S(names::kContinueEvent));
    EXPECT_EQ(OfferText(names::kBalanceTextName), "00012");

    // Another listener of the taken event sees it raised; the offer's own handler stands beside it.
    int32_t taken = 0;
    static int32_t* s_taken = nullptr;
    s_taken = &taken;
    game::EventCallback* listener = game::EventCallback::Bind([] { ++*s_taken; });
    game::EventHub::AddHandler(S(names::kContinueTakenEvent), listener);
    EXPECT_EQ(ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(S(names::kContinueTakenEvent))), 2);

    offer->Teardown();
    Prefs()->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{99}));
    game::EventHub::Raise(S(names::kContinueEvent));
    EXPECT_EQ(OfferText(names::kBalanceTextName), "00012") << "no refresh after the teardown";
    EXPECT_FALSE(game::EventHub::Table()->ContainsKey(S(names::kContinueEvent)));
    EXPECT_EQ(ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(S(names::kContinueTakenEvent))), 1)
        << "only the other listener is left";
    game::EventHub::Raise(S(names::kContinueTakenEvent));
    EXPECT_EQ(taken, 1);
    offer->Teardown();  // nothing left to remove: no error
    EXPECT_EQ(log->Count("Exception"), 0) << log->All();
    game::EventHub::RemoveHandler(S(names::kContinueTakenEvent), listener);
}

TEST_F(FightPanelsTest, ARefusedPurchaseOpensTheShopOverTheFight)
{
    // One gem against the first continue's price of 2, with none collected in the fight.
    Prefs()->SetValue(S(names::kPrefPremiumCurrency), ravlex::BoxValue(int32_t{1}));
    game::ContinueOffer* offer = NewOffer();
    offer->Start();
    game::SceneLoader* loader = game::GameServices::Instance()->GetSceneLoader();
    offer->Buy();
    EXPECT_EQ(loader->lastMode, static_cast<int32_t>(game::SceneLoadMode::Additive));
    EXPECT_FLOAT_EQ(loader->sceneDepth, -1200.0f);
    ASSERT_EQ(loader->loadedScenes->Count(), 1);
    EXPECT_EQ(Utf8(loader->loadedScenes->Peek()), names::WalletScreenName);
    EXPECT_EQ(log->Count(names::kMenuSound), 1);
    EXPECT_TRUE(TavixEngine::Alive(offerObject)) << "the offer stays for the player's return";
}

TEST_F(FightPanelsTest, AnAcceptedContinueRevivesCountsAndMarksTheSegment)
{
    BeginSummary(0, 2);
    // A fight's tracker with two segments; the second, the current one, is the one marked.
    Analytics()->fightTracker = ravlex::New<game::FightTracker>();
    game::FightItemRecord* earlier = Analytics()->AddFightItem();
    game::FightItemRecord* segment = Analytics()->AddFightItem();
    game::ContinueOffer* offer = NewOffer();
    offer->Start();
    int32_t taken = 0;
    static int32_t* s_taken = nullptr;
    s_taken = &taken;
    game::EventCallback* listener = game::EventCallback::Bind([] { ++*s_taken; });
    game::EventHub::AddHandler(S(names::kContinueTakenEvent), listener);

    offer->Accept();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(ravlex::UnboxValue<int32_t>(Summary(names::kPropSummaryB)), 3);
    EXPECT_TRUE(segment->continued);
    EXPECT_FALSE(earlier->continued);
    EXPECT_EQ(log->Count(names::kContinueSound), 1) << log->All();
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(offerObject));
    EXPECT_EQ(ravlex::DelegateInvocationCount(game::EventHub::Table()->get_Item(S(names::kContinueTakenEvent))), 1)
        << "the destroyed offer tore its handlers down";
    game::EventHub::Raise(S(names::kContinueTakenEvent));
    EXPECT_EQ(taken, 2);
    game::EventHub::RemoveHandler(S(names::kContinueTakenEvent), listener);
}

TEST_F(FightPanelsTest, ADeclineEndsTheFightAsADeath)
{
    BeginSummary(0, 0);
    game::ContinueOffer* offer = NewOffer();
    offer->Start();
    offer->Decline();
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(Summary(names::kPropEndReason))), names::kReasonDied);
    EXPECT_EQ(log->Count(names::kMenuSound), 1);
    offer->Decline();
    EXPECT_EQ(Utf8(static_cast<ravlex::String*>(Summary(names::kPropEndReason))), names::kReasonDied)
        << "set again, not added twice";
    EXPECT_EQ(log->Count("twice"), 0) << log->All();
}

} // namespace
