// The fight HUD's pieces on the engine's game objects in the player loop: the meter's fill and charges with a
// missing capacity hidden and named in the log; the countdown's ticks once a second on
// scaled time with its warning, its single time-up and its double extra tick; the health bars' renderer, blink,
// colour and size; the power button's state children; the clock label's text; the boss banner's place and its
// hide four seconds after the first showing; and the height markers against the player's height.
#include "tests/services/FrameFixture.h"
#include "tests/services/LegacyAnimationScene.h"
#include "tests/sprites/TextSceneFixture.h"

#include "game/fight/BossBanner.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/HeightIndicators.h"
#include "game/services/AnimatedRendererToggle.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/SessionStore.h"
#include "game/sprites/sp2dTextMesh.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include "game/fight/FightCountdown.h"
#include "game/fight/FightHud.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PowerButton.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DigitDisplay.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dSlicedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = game::names;

// Puts the HUD's scripts on live game objects and reads their effect back from renderers,
// animations, panel sizes, text meshes, active flags and the log. The helpers build the parts
// first and add the script that uses them last, because several scripts look their parts up by
// object name. A test then either calls a script method directly or runs frames of 1/32 second, so
// waits are counted in frames. NewCountdown also fills the two warning fields, which stay null in
// tests that don't call it. Table tests with one set of objects for all rows also check that a row
// undoes what the row before it left behind.
class FightHudSceneTest : public LegacyAnimationScene<TextMeshScene<FrameServicesTest>>
{
protected:
    // A sliced sprite on an object of its own with its mesh filter and renderer, under the parent.
    game::sp2dSlicedSprite* AddSliced(const char* name, TavixEngine::GameObject* parent)
    {
        // The quad is 8 by 4, but the bar tests expect panel heights of 8 and 6, so those sizes
        // come from the HUD and not from this sprite.
        game::sp2dSpriteRecord* panel = Quad({.name = "panel", .x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
        ::GameObject* object = MakeGameObject(name, nullptr, false);
        // The object is still inactive here. The filter, the renderer, the collection and the
        // sprite index are all in place before Activate, so the script never wakes without a
        // sprite to build from.
        AddComponent(object, ClassIDs::MeshFilter);
        AddComponent(object, ClassIDs::MeshRenderer);
        auto* shape = static_cast<game::sp2dSlicedSprite*>(
            AddScript(object, ravlex::ClassOf<game::sp2dSlicedSprite>())->GetInstance());
        shape->sourceCollection = NewCollection({panel});
        shape->spriteIndex = 0;
        object->Activate();
        auto* wrapped = Wrap<TavixEngine::GameObject>(object);
        // With a null parent the sprite stays at the top of the scene, as the health bar and meter
        // tests use it.
        if (parent != nullptr)
            TransformOf(wrapped)->SetParent(TransformOf(parent), true);
        return shape;
    }

    static TavixEngine::GameObject* ObjectOf(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::GameObject>(component->GetGameObject());
    }
    static TavixEngine::Renderer* RendererOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer());
    }

    // The countdown on the touch controls with its digits and its warning (a sprite with a clip), and the game
    // flow's object.
    game::FightCountdown* NewCountdown()
    {
        // The game flow's object has to exist before the countdown's Start below, which fills its
        // gameFlow field from the scene.
        TavixEngine::GameObject* flow = ScriptObject(names::kGameFlowObjectName);
        AddScriptOf<game::GameFlowManager>(flow);
        TavixEngine::GameObject* touch = ScriptObject(names::kTouchControlsObjectName);
        TavixEngine::GameObject* digits = ScriptObject(names::kCountdownDigitsName, touch);
        AddScriptOf<game::DigitDisplay>(digits);
        // The warning is a child of the touch controls and is kept as an object, while the
        // countdown itself holds the warning's Animation.
        warning = ObjectOf(AddSliced(names::kCountdownWarningName, touch));
        warningAnimation = AddAnimation(warning, {MakeClip("Warn", 0.5f)});
        auto* countdown = AddScriptOf<game::FightCountdown>(touch);
        // Start is called by hand, so the countdown is ready without a frame having run and a test
        // can count its frames from zero.
        countdown->Start();
        return countdown;
    }

    // Asks whether a repeating call of the tick method is still scheduled. This tells a stopped
    // countdown from one whose next tick is merely not due yet.
    bool Ticking(game::FightCountdown* countdown)
    {
        return countdown->IsInvoking(ravlex::StringNew(names::kTickMethod));
    }

    // The boss at its place and the banner at the origin at its depth of -6, with its pop clip and its text below it.
    struct Banner {
        TavixEngine::GameObject* object;
        TavixEngine::Animation* pop;
        game::sp2dTextMesh* mesh;
        // The script under test. Its Start has not run when NewBanner returns, so a test can call
        // it or hide the banner first.
        game::BossBanner* shown;
    };
    // The boss and the banner's text child are made before the script is added, so both can be
    // found however early the script looks. The result is filled in the order of Banner's fields,
    // and the tests unpack it in that same order.
    Banner NewBanner(TavixEngine::Vector3 bossAt)
    {
        TavixEngine::GameObject* boss = ScriptObject(names::kBossObjectName);
        TransformOf(boss)->SetPosition(bossAt);
        TavixEngine::GameObject* banner = ScriptObject("MessageBanner");
        TransformOf(banner)->SetPosition({0, 0, -6});
        TavixEngine::Animation* pop = AddAnimation(banner, {MakeClip("BannerPop", 0.5f)});
        game::sp2dTextMesh* mesh = NewText(NewFont(), "", {}, names::kBannerTextName);
        TransformOf(ObjectOf(mesh))->SetParent(TransformOf(banner), true);
        return {banner, pop, mesh, AddScriptOf<game::BossBanner>(banner)};
    }

    // Set by NewCountdown and null until then.
    TavixEngine::GameObject* warning = nullptr;
    TavixEngine::Animation* warningAnimation = nullptr;
};

// The display and the game flow are only checked for being alive. The warning is compared by
// identity, since it must be the Animation of the warning object and not the object itself.
TEST_F(FightHudSceneTest, TheCountdownStartFindsItsPartsByName)
{
    game::FightCountdown* countdown = NewCountdown();
    EXPECT_TRUE(TavixEngine::Alive(countdown->display));
    EXPECT_TRUE(TavixEngine::Alive(countdown->gameFlow));
    EXPECT_EQ(countdown->warning, warningAnimation);
}

TEST_F(FightHudSceneTest, RestartShowsOneSecondLessAtOnceWithTheWarningHidden)
{
    game::FightCountdown* countdown = NewCountdown();
    // The warning is made visible and playing and noTimeUp is set, so that Restart has something
    // to undo. On a fresh countdown the checks below could pass without Restart doing anything.
    RendererOf(warning)->set_enabled(true);
    warningAnimation->Play();
    countdown->noTimeUp = true;
    countdown->Restart(60);
    EXPECT_EQ(countdown->GetCount(), 59);
    EXPECT_FALSE(countdown->noTimeUp);
    EXPECT_FALSE(RendererOf(warning)->get_enabled());
    EXPECT_FALSE(warningAnimation->get_isPlaying());
    EXPECT_FALSE(Ticking(countdown)) << "idle until ticking starts";
    // 80 frames are 2.5 seconds, long enough for two ticks if Restart had started the ticking by
    // itself.
    RunFrames(80);
    EXPECT_EQ(countdown->GetCount(), 59);
}

// The checks fall a quarter of a second after a tick is due, which keeps them clear of the frame
// on which it lands. After 40 frames, 1.25 seconds, one tick has taken 59 to 58; a second schedule
// from the repeated StartTicking would have made it 57.
TEST_F(FightHudSceneTest, TicksOnceASecondOnScaledTimeAndASecondStartAddsNoTicks)
{
    game::FightCountdown* countdown = NewCountdown();
    countdown->Restart(60);
    countdown->StartTicking();
    countdown->StartTicking();
    // 32 frames a second: the first tick after one second, then one every second.
    RunFrames(40);
    EXPECT_EQ(countdown->GetCount(), 58);
    RunFrames(32);
    EXPECT_EQ(countdown->GetCount(), 57);
    // 2.25 scaled seconds have passed here. The 96 frames at scale 0 add nothing to that, and the
    // 32 frames after the scale returns to 1 lead to 3.25, just past the third tick, which gives
    // 56.
    TavixEngine::Time::set_timeScale(0);
    RunFrames(96);
    EXPECT_EQ(countdown->GetCount(), 57) << "no ticks while the time stands";
    TavixEngine::Time::set_timeScale(1);
    RunFrames(32);
    EXPECT_EQ(countdown->GetCount(), 56);
    countdown->StopTicking();
    EXPECT_FALSE(Ticking(countdown));
    RunFrames(64);
    EXPECT_EQ(countdown->GetCount(), 56);
    // The time is added to the count as it stands, 56 + 5 = 61. This goes above the 59 that
    // Restart set, so the starting time is no upper limit, and it works while the ticking is
    // stopped.
    countdown->AddTime(5);
    EXPECT_EQ(countdown->GetCount(), 61);
}

TEST_F(FightHudSceneTest, TheWarningPlaysFromFourteenAndTheTimeRunsOutOnce)
{
    game::FightCountdown* countdown = NewCountdown();
    countdown->Restart(16);  // 15
    // Tick is called directly, so the count moves by one without frames and without the ticking
    // being on.
    countdown->Tick();       // 14
    EXPECT_EQ(countdown->GetCount(), 14);
    EXPECT_TRUE(warningAnimation->get_isPlaying()) << "the warning at 14";

    // Restarting above the limit has to stop the warning that the previous step left playing. The
    // tick to 15 then shows that the limit lies exactly between 15 and 14.
    countdown->Restart(17);  // 16
    EXPECT_FALSE(warningAnimation->get_isPlaying());
    countdown->Tick();  // 15
    EXPECT_FALSE(warningAnimation->get_isPlaying()) << "no warning above 14";

    countdown->Restart(2);  // 1
    countdown->StartTicking();
    RunFrames(40);  // 0: the time is up and the ticking ends
    EXPECT_EQ(countdown->GetCount(), 0);
    EXPECT_FALSE(Ticking(countdown));
    // Two more seconds would bring the count to -2 if the schedule had outlived the time-up.
    RunFrames(64);
    EXPECT_EQ(countdown->GetCount(), 0) << "no tick after the time-up";
}

// The extra tick also sets noTimeUp, which a later Restart clears again. The three steps take the
// count from 10 to 8, from 2 to 0 and from 1 to 0, so it does not go below zero.
TEST_F(FightHudSceneTest, AnExtraTickTakesTwoSecondsAndCancelsItselfBelowTwo)
{
    game::FightCountdown* countdown = NewCountdown();
    countdown->Restart(11);  // 10
    countdown->ExtraTick();
    EXPECT_EQ(countdown->GetCount(), 8);
    EXPECT_TRUE(countdown->noTimeUp);

    // The count is written directly because Restart would store one less than it is given.
    countdown->count = 2;
    countdown->ExtraTick();
    EXPECT_EQ(countdown->GetCount(), 0) << "2 is still lowered by two";

    countdown->count = 1;
    ravlex::String* extra = ravlex::StringNew(names::kExtraTickMethod);
    // The five second delay never elapses, as no frame runs in this test. The schedule exists only
    // so that the call below has something to cancel.
    countdown->InvokeRepeating(extra, 5.0f, 5.0f);
    countdown->ExtraTick();
    EXPECT_EQ(countdown->GetCount(), 0);
    EXPECT_FALSE(countdown->IsInvoking(extra));
}

TEST_F(FightHudSceneTest, AHealthBarShowsItsRatioAsRendererBlinkColourAndSize)
{
    struct Case {
        float ratio;
        bool shown, blinks;
        float width;
    };
    // The width is the ratio times 100. Blinking includes the limit: 0.2 blinks and 0.21 does not.
    // At 0 the renderer is off while the blink clip still plays, and the 0.9 row after it checks
    // that a refilled bar is shown again and stops blinking.
    const Case cases[] = {
        {0.21f, true, false, 21}, {0.2f, true, true, 20}, {0.0f, false, true, 0}, {0.9f, true, false, 90},
    };
    auto* hud = AddScriptOf<game::FightHud>(ScriptObject(names::kTouchControlsObjectName));
    game::sp2dSlicedSprite* bar = AddSliced(names::kBossBarName, nullptr);
    TavixEngine::Animation* blink = AddAnimation(ObjectOf(bar), {MakeClip("Blink", 0.5f)});
    // The bar is handed to the HUD directly, so the HUD's Start is not needed here.
    hud->bossBar = ObjectOf(bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratio));
        // Half-transparent red before each row makes a reset visible. A steady bar must come back
        // as opaque white in all four channels, while a blinking bar still has green at 0.
        bar->ChangeColor({1, 0, 0, 0.5f});
        hud->SetBossHealth(c.ratio);
        EXPECT_EQ(RendererOf(ObjectOf(bar))->get_enabled(), c.shown);
        EXPECT_EQ(blink->get_isPlaying(), c.blinks);
        EXPECT_FLOAT_EQ(bar->get_PanelSize().x, c.width);
        EXPECT_FLOAT_EQ(bar->get_PanelSize().y, 8);
        const TavixEngine::Color colour = bar->CurrentColor();
        if (c.blinks)
            EXPECT_FLOAT_EQ(colour.g, 0) << "a blinking bar keeps its colour";
        else
            EXPECT_EQ(std::vector<float>({colour.r, colour.g, colour.b, colour.a}),
                      std::vector<float>({1, 1, 1, 1}));
    }
}

TEST_F(FightHudSceneTest, APowerButtonShowsTheChildOfItsStateOnly)
{
    TavixEngine::GameObject* button = ScriptObject(names::kPowerButtonA);
    std::vector<TavixEngine::GameObject*> children;
    // The children take their names from the button's own naming function and exist before the
    // script is added, so the test holds no copy of those names.
    for (int32_t state = 0; state < game::kPowerButtonStateCount; ++state)
        children.push_back(ScriptObject(game::PowerButton::StateChildName(state), button));
    auto* power = AddScriptOf<game::PowerButton>(button);
    // Reads each child's own active flag in state order, so one comparison shows both that the
    // right child is on and that the other four are off.
    auto shown = [&] {
        std::vector<bool> active;
        for (TavixEngine::GameObject* child : children)
            active.push_back(child->get_activeSelf());
        return active;
    };
    power->SetState(3);
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false, true, false}));
    power->SetState(0);
    EXPECT_EQ(shown(), std::vector<bool>({true, false, false, false, false}));
    // States outside 0 to 4 are ignored: the child of state 0, set just before, stays shown. State
    // 4 afterwards shows that the last valid index still works.
    for (int32_t other : {-1, 5, 9}) {
        power->SetState(other);
        EXPECT_EQ(shown(), std::vector<bool>({true, false, false, false, false})) << other;
    }
    power->SetState(4);
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false, false, true}));
}

TEST_F(FightHudSceneTest, TheClockLabelWritesItsTimeIntoItsTextChild)
{
    TavixEngine::GameObject* label = ScriptObject("ClockMarker");
    game::sp2dTextMesh* mesh = NewText(NewFont(), "", {}, names::kClockTextName);
    TransformOf(ObjectOf(mesh))->SetParent(TransformOf(label), true);
    auto* clock = AddScriptOf<game::FightClockLabel>(label);
    clock->Start();
    // The rest of the test reads the label's output through this mesh, so it stops here if Start
    // bound another one or none.
    ASSERT_EQ(clock->text, mesh);
    const std::string pad = names::kPadText;
    // 65 seconds are 1 minute and 5 seconds. Both parts have one digit, so the pad text stands
    // before each of them.
    clock->SetTime(65);
    EXPECT_EQ(ravlex::StringToUtf8(mesh->CurrentText()), pad + "1" + names::kClockSeparator + pad + "5");
    EXPECT_FLOAT_EQ(clock->seconds, 65);
    // A negative time changes only the text. The seconds field keeps 65, so it can't be used to
    // tell whether a time is being shown.
    clock->SetTime(-1);
    EXPECT_EQ(ravlex::StringToUtf8(mesh->CurrentText()), names::kClockNoTime);
    EXPECT_FLOAT_EQ(clock->seconds, 65) << "no time keeps the last one";
}

// Showing the banner again replaces its text but does not restart its timer. The second text,
// shown at 2 seconds, is therefore gone by 4.125 seconds; a restarted timer would have kept it
// until 6.
TEST_F(FightHudSceneTest, TheBannerFollowsTheBossAndTheFirstShowingsTimerHidesIt)
{
    const auto [banner, pop, mesh, shown] = NewBanner({30, -12, 5});
    shown->Start();
    EXPECT_EQ(shown->boss, TavixEngine::GameObject::Find(ravlex::StringNew(names::kBossObjectName)));
    EXPECT_EQ(shown->text, mesh);
    // The place is worked out in the frame and not in Start. The banner takes the boss's x and y
    // plus 100 and 200 and keeps its own depth of -6, so the boss's depth of 5 has no effect.
    RunFrame();
    const TavixEngine::Vector3 at = TransformOf(banner)->GetPosition();
    EXPECT_EQ(std::vector<float>({at.x, at.y, at.z}), std::vector<float>({30 + 100, -12 + 200, -6}));

    // Hiding first makes the next Show a real change from inactive to active.
    shown->Hide();
    EXPECT_FALSE(banner->get_activeSelf());
    shown->Show(ravlex::StringNew("first"));
    EXPECT_TRUE(banner->get_activeSelf());
    EXPECT_TRUE(pop->get_isPlaying());
    EXPECT_EQ(ravlex::StringToUtf8(mesh->CurrentText()), "first");
    RunFrames(64);  // 2 s
    shown->Show(ravlex::StringNew("second"));
    EXPECT_EQ(ravlex::StringToUtf8(mesh->CurrentText()), "second");
    RunFrames(60);  // 3.875 s after the first
    EXPECT_TRUE(banner->get_activeSelf());
    RunFrames(8);  // 4.125 s: the first showing's timer
    EXPECT_FALSE(banner->get_activeSelf()) << "hidden by the first showing's timer";
}

TEST_F(FightHudSceneTest, ABannerHiddenBeforeItsStartFindsItsPartsWhenFirstShown)
{
    const auto [banner, pop, mesh, shown] = NewBanner({-40, 8, 5});
    // As the game flow's wake does: hidden before any frame ran the banner's Start.
    banner->SetActive(false);
    // Confirms that Start has not run yet; otherwise the test would not reach the case it is
    // about. Show must then find the animation and the text itself before it uses them.
    ASSERT_EQ(shown->animation, nullptr);
    shown->Show(ravlex::StringNew("late"));
    EXPECT_TRUE(banner->get_activeSelf());
    EXPECT_TRUE(pop->get_isPlaying());
    EXPECT_EQ(ravlex::StringToUtf8(mesh->CurrentText()), "late");
    RunFrame();
    const TavixEngine::Vector3 at = TransformOf(banner)->GetPosition();
    EXPECT_EQ(std::vector<float>({at.x, at.y, at.z}), std::vector<float>({-40 + 100, 8 + 200, -6}));
}

// Both limits are strict. With the markers at 100 and 20, heights of exactly 100 and 20 show
// neither, while 100.5 shows the upper and 19.5 the lower. The last row goes straight from -40 to
// 100.5, so one Update has to hide one marker and show the other.
TEST_F(FightHudSceneTest, EachHeightMarkerShowsWhileThePlayerIsBeyondIt)
{
    TavixEngine::GameObject* player = ScriptObject(names::kPlayerObjectName);
    TavixEngine::GameObject* holder = ScriptObject("HeightIndicators");
    TavixEngine::GameObject* upper = ScriptObject("UpperMarker", holder);
    TavixEngine::GameObject* lower = ScriptObject("LowerMarker", holder);
    TransformOf(upper)->SetPosition({0, 100, 0});
    TransformOf(lower)->SetPosition({0, 20, 0});
    // The script sits on the holder and not on the markers, so it stays active when both of them
    // are switched off.
    auto* heights = AddScriptOf<game::HeightIndicators>(holder);
    heights->upper = upper;
    heights->lower = lower;
    heights->Start();
    EXPECT_EQ(heights->player, player);
    struct Case {
        float y;
        bool upperShown, lowerShown;
    };
    const Case cases[] = {{150, true, false}, {100, false, false}, {50, false, false}, {20, false, false},
                          {19.5f, false, true}, {-40, false, true}, {100.5f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y));
        TransformOf(player)->SetPosition({7, c.y, 0});
        // Update is called directly, so each row is judged without running a frame.
        heights->Update();
        EXPECT_EQ(upper->get_activeSelf(), c.upperShown);
        EXPECT_EQ(lower->get_activeSelf(), c.lowerShown);
    }
}

TEST_F(FightHudSceneTest, TheMeterShowsTheChargesOutOfTheCapacityAndHidesAnEmptyOrBrokenOne)
{
    struct Case {
        const char* what;
        bool tutorialDone;
        int32_t charges;
        float capacity;
        bool recorded;
        float width;
        int64_t shownCharges;
        bool warned;
    };
    // The width is charges / capacity * 58, so 3 of 5 gives 34.8. An unfinished tutorial counts as
    // 10 of 10, whatever is stored. A recorded fight uses a capacity of 1, so 3 charges give 174,
    // and the width is not cut at 58. A capacity of 0 or below gives width 0 and a log entry, yet
    // the charges are still reported. Zero charges hide the fill too, but without a log entry.
    const Case cases[] = {
        {"three of five", true, 3, 5, false, 3.0f / 5.0f * 58.0f, 3, false},
        {"none", true, 0, 5, false, 0, 0, false},
        {"the tutorial fills ten of ten", false, 3, 5, false, 58, 10, false},
        {"a recorded fight's capacity of one", true, 3, 5, true, 3 * 58, 3, false},
        {"a capacity of 0 from a missing entry", true, 3, 0, false, 0, 3, true},
        {"a negative capacity", true, 2, -1, false, 0, 2, true},
    };
    game::GameServices::Instance()->Initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string defaults = std::string("{\"") + names::kPrefTutorialDone + "\": " +
                                     (c.tutorialDone ? "true" : "false") + ", \"" + names::kPrefPowerCharges +
                                     "\": " + std::to_string(c.charges) + "}";
        // Asleep, so the store reads the document given here rather than the services' one.
        TavixEngine::GameObject* store = ScriptObject("Prefs", nullptr, false);
        auto* prefs = AddScriptOf<game::PrefsStore>(store);
        // Emptied for each row so that the charges and the tutorial flag come from that row's
        // defaults document.
        services_test::g_prefs.clear();
        prefs->Load(ravlex::StringNew(defaults.c_str()), ravlex::StringNew("[]"));
        game::SessionStore* session = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
        session->SetValue(ravlex::StringNew(names::kFlowRecordedFight), ravlex::BoxValue(c.recorded));

        // Objects of earlier rows are still in the scene under the same names. Setting the fields
        // directly ties this HUD to its own row's parts.
        auto* hud = AddScriptOf<game::FightHud>(ScriptObject(names::kTouchControlsObjectName));
        hud->prefs = prefs;
        hud->gameFlow = AddScriptOf<game::GameFlowManager>(ScriptObject(names::kGameFlowObjectName));
        hud->meterFill = AddSliced(names::kMeterFillName, nullptr);
        TavixEngine::GameObject* counter = ScriptObject(names::kChargesCounterName);
        hud->chargesCounter = AddScriptOf<game::DigitDisplay>(counter);
        hud->meterCapacity = c.capacity;
        // Created after the setup and just before the refresh, so that only messages from
        // RefreshMeter are counted.
        LogCapture log;
        hud->RefreshMeter();
        EXPECT_EQ(RendererOf(ObjectOf(hud->meterFill))->get_enabled(), c.width > 0);
        EXPECT_FLOAT_EQ(hud->meterFill->get_PanelSize().x, c.width);
        EXPECT_FLOAT_EQ(hud->meterFill->get_PanelSize().y, 6);
        EXPECT_EQ(hud->GetCharges(), c.shownCharges);
        EXPECT_EQ(log.Count(std::string("item ") + names::kItemCapacity), c.warned ? 1 : 0) << log.All();
        // The session store belongs to the services and outlasts the row's objects, so the
        // recorded flag is put back to false here.
        session->SetValue(ravlex::StringNew(names::kFlowRecordedFight), ravlex::BoxValue(false));
    }
}

TEST_F(FightHudSceneTest, TheStagePopupShowsTheStagesSpriteAndTheFinalStageIsSilent)
{
    game::GameServices::Instance()->Initialize();
    auto* hud = AddScriptOf<game::FightHud>(ScriptObject(names::kTouchControlsObjectName));
    hud->stageCounter = AddScriptOf<game::DigitDisplay>(ScriptObject(names::kStageCounterName));
    // The pop-up's collection holds the three stage sprites after another one, so each index is the sprite's own.
    game::sp2dSpriteCollectionData* collection =
        NewCollection({Quad({.name = "other"}), Quad({.name = names::kStageSpriteFinal}),
                       Quad({.name = names::kStageSpriteTwo}), Quad({.name = names::kStageSpriteOther})});
    game::sp2dSprite* popupSprite = NewSprite(collection, 0, "StagePopup");
    TavixEngine::GameObject* popup = ObjectOf(popupSprite);
    AddAnimation(popup, {MakeClip("StagePop", 0.5f)});
    hud->stagePopup = AddScriptOf<game::AnimatedRendererToggle>(popup);
    // The toggle is started by hand before the first ShowStage, as no frame runs in this test to
    // start it.
    hud->stagePopup->Start();
    struct Case {
        int32_t stage;
        bool playSound, changeSprite;
        int32_t spriteIndex;  // the sprite shown after
        int sounds;
    };
    // The rows build on each other: one that doesn't change the sprite must keep the index of the
    // row before. Stage 3 is the final one and picks index 1, stage 2 picks index 2, and stages 1
    // and 4 share index 3. Stage 3 is silent when its sprite is put up, but the sixth row, with
    // the sprite left alone, does play the sound.
    const Case cases[] = {
        {3, true, true, 1, 0},  {2, true, true, 2, 1},  {1, true, true, 3, 1},  {4, false, true, 3, 0},
        {2, false, true, 2, 0}, {3, true, false, 2, 1}, {5, false, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + (c.playSound ? " with sound" : "") + (c.changeSprite ? " new sprite" : ""));
        LogCapture log;
        hud->ShowStage(c.stage, c.playSound, c.changeSprite);
        EXPECT_EQ(popupSprite->CurrentSpriteIndex(), c.spriteIndex);
        EXPECT_TRUE(RendererOf(popup)->get_enabled()) << "the pop-up animates";
        // The sound is recognised by its name in the log, so the test needs no audio object.
        EXPECT_EQ(log.Count(names::kStageSound), c.sounds) << log.All();
    }
}

TEST_F(FightHudSceneTest, AnEmptyCaptionHidesTheCaptionAndItsBack)
{
    auto* hud = AddScriptOf<game::FightHud>(ScriptObject(names::kTouchControlsObjectName));
    game::sp2dTextMesh* caption = NewText(NewFont(), "", {}, names::kCaptionName);
    // The caption is added after the HUD script, and no frame or Start follows. ShowCaption
    // therefore has to find the caption and its back by itself.
    TransformOf(ObjectOf(caption))->SetParent(TransformOf(ObjectOf(hud)), true);
    game::sp2dSlicedSprite* back = AddSliced(names::kCaptionBackName, ObjectOf(caption));
    hud->ShowCaption(ravlex::StringNew("Round two"));
    EXPECT_EQ(ravlex::StringToUtf8(caption->CurrentText()), "Round two");
    EXPECT_TRUE(ObjectOf(caption)->get_activeSelf());
    EXPECT_TRUE(RendererOf(ObjectOf(back))->get_enabled());
    // About a million characters, to show that a long caption is stored whole and not cut.
    const std::string large(1 << 20, 'w');
    hud->ShowCaption(ravlex::StringNew(large.c_str()));
    EXPECT_EQ(caption->CurrentText()->Length(), 1 << 20);
    // An empty text switches the caption object off and also disables the back's renderer,
    // although the back is a child of the caption. The mesh keeps its old text, so an empty
    // caption must be recognised by the active flag and not by the text.
    hud->ShowCaption(ravlex::StringEmpty());
    EXPECT_FALSE(ObjectOf(caption)->get_activeSelf());
    EXPECT_FALSE(RendererOf(ObjectOf(back))->get_enabled());
    EXPECT_EQ(caption->CurrentText()->Length(), 1 << 20) << "the text stays as it was";
}

} // namespace
