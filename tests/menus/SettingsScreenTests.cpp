// The settings screen on code-built objects in the player loop: the start-up's looks, forms and optional object, the
// switches and mode choices saved and applied to the sound player, the reset dialog's two states and the reset's
// steps, the compact layout of both forms and the pause panel's close; then the level summary and the two links.
#include "tests/menus/AccountFlowFixture.h"

#include "game/fight/LevelProgress.h"
#include "game/fight/SharedOverlays.h"
#include "game/menus/LevelSummaryScreen.h"
#include "game/names/FightNames.h"
#include "game/menus/SceneLinks.h"
#include "game/menus/SettingsScreen.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/EventHub.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "scripting/script/Audio.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using account_flow_test::g_loads;
using game::SettingsScreen;
namespace names = game::names;

// The stored clip's path, the PlayMusic call and the object name searched by MusicSource are all
// built from this one name, so it can be changed here alone.
constexpr const char* kMusicTrack = "SettingsTrack";
// Filled by the handler that SetUp registers. It outlives a single test, so SetUp empties it, and
// a test that closes several panels empties it again before each one.
inline std::vector<std::string> g_closed;

// A test stores a record if it needs one, builds the scene, runs one frame so that the screen
// starts, then calls the screen's methods directly and reads the objects back. The scene pointers
// hold the latest scene built, so a test that builds several switches the earlier ones off itself.
class SettingsScreenTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        game::GameServices::Instance()->Initialize();
        click = NewClip(names::ClickSoundName, 44100);
        // The clip has to be stored under the same name that Clicks() searches for with the object
        // prefix; otherwise the counts of clicks in the tests would stay at zero.
        Store(std::string(names::SoundPathPrefix) + names::ClickSoundName, Wrap<TavixEngine::AudioClip>(click));
        Store(std::string(names::MusicPathPrefix) + kMusicTrack,
              Wrap<TavixEngine::AudioClip>(NewClip(kMusicTrack, 4096)));
        // The prefab is stored inactive, so the active clone that the overlay test asserts can
        // only come from the overlay's Show.
        Store(names::LoadingOverlayResource, ScriptObject("LoadingPrefab", nullptr, false));
        // The missions document the screen's level progress builds its levels from: three levels.
        ListText(std::string(names::kConfigFolder) + "/" + names::MissionsConfigName,
                 "<levels>"
                 "<level id=\"1\"><Stat3 target=\"5\" text=\"Five of three\" per_run=\"false\"/>"
                 "<stat7 target=\"2\" text=\"Two of seven\" per_run=\"TRUE\"/></level>"
                 "<level id=\"2\"><Stat1 target=\"9\" text=\"Nine of one\" per_run=\"false\"/></level>"
                 "<level id=\"3\"><Stat0 target=\"1\" text=\"One\" per_run=\"false\"/>"
                 "<Stat2 target=\"1\" text=\"Two\" per_run=\"false\"/><Stat4 target=\"1\" text=\"Four\" "
                 "per_run=\"false\"/></level>"
                 "</levels>");
        // Both clears come before AddHandler: a handler left from an earlier test would add a
        // second "closed" for one closed panel, and the close test compares the whole list.
        game::EventHub::PermanentEvents()->Clear();
        game::EventHub::Cleanup();
        g_closed.clear();
        game::EventHub::AddHandler(T(names::PanelClosedEvent),
                                   game::EventCallbackOf<>::Bind([] { g_closed.push_back("closed"); }));
    }
    void TearDown() override
    {
        game::EventHub::Cleanup();
        AccountFlowTest::TearDown();
    }

    game::SettingsManager* Manager()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::SettingsManager>();
    }
    game::SoundPlayer* Player() { return game::GameServices::Instance()->GetSoundPlayer(); }
    // The stored record before the screen wakes: scheme, option mode and the three switches.
    void StoreRecord(int32_t scheme, int32_t option, bool musicOn, bool soundOn)
    {
        // The manager hands out its own record, not a copy, so these lines already change the
        // shared object; SetSettings then passes the same object back to be stored.
        game::SettingsRecord* record = Manager()->GetSettings();
        record->controlScheme = scheme;
        record->optionMode = option;
        record->musicOn = musicOn;
        record->soundOn = soundOn;
        Manager()->SetSettings(record);
    }
    // Reads the backing map of the preferences directly, so it shows what was really written and
    // not what the manager holds in memory. The order is fixed, scheme, option mode, scheme
    // option, music, sound, and the expected lists rely on it. A missing key gives "<absent>",
    // which can't be mistaken for an empty text.
    static std::vector<std::string> Stored()
    {
        std::vector<std::string> texts;
        for (const char* key : {names::kPrefSettingControlScheme, names::kPrefSettingOptionMode,
                                names::kPrefSettingSchemeOption, names::kPrefSettingMusic, names::kPrefSettingSound})
            texts.push_back(services_test::g_prefs.count(key) ? services_test::g_prefs[key] : "<absent>");
        return texts;
    }

    // A marker's state is its renderer's enabled flag, not the object's active flag. The two are
    // checked apart: the mode tests read the renderer, while the compact layout test expects the
    // marker active under a hidden row.
    TavixEngine::GameObject* Marker(const char* name, TavixEngine::GameObject* row, bool on)
    {
        TavixEngine::GameObject* marker = ScriptObject(name, row);
        // The renderer is added on the engine side, through the native object behind the script
        // object, because AddComponent here takes the native GameObject and a class id.
        auto* renderer = static_cast<::Renderer*>(
            AddComponent(static_cast<::GameObject*>(marker->m_CachedPtr), ClassIDs::MeshRenderer));
        renderer->SetEnabled(on);
        return marker;
    }
    // The starting offsets differ from the values the compact layout sets, so an anchor that was
    // not moved fails the test: the left switch starts at (-150, 40) and must end at (-80, 120).
    TavixEngine::GameObject* AnchorObject(const char* name, float x, float y)
    {
        TavixEngine::GameObject* object = ScriptObject(name);
        AddScriptOf<game::sp2dCameraAnchor>(object)->offset = TavixEngine::Vector2{x, y};
        return object;
    }
    static game::sp2dCameraAnchor* AnchorOf(TavixEngine::GameObject* object)
    {
        return game::AsClass<game::sp2dCameraAnchor>(object->GetComponent(game::TypeOf<game::sp2dCameraAnchor>()));
    }
    static bool RendererOn(TavixEngine::GameObject* marker)
    {
        return game::AsClass<TavixEngine::Renderer>(marker->get_renderer())->get_enabled();
    }
    // Answers for modes 0, 1 and 2 in that order, from the markers of the latest scene; mode 1
    // reads as {false, true, false}.
    std::vector<bool> Markers() { return {RendererOn(m0), RendererOn(m1), RendererOn(m2)}; }
    static bool Active(TavixEngine::GameObject* object) { return object->get_activeSelf(); }
    // soundOn, soundOff, soundOnAlt, soundOffAlt, musicOn, musicOff, musicOnAlt, musicOffAlt.
    std::vector<bool> Looks()
    {
        return {Active(screen->soundOnLook),    Active(screen->soundOffLook), Active(screen->soundOnLookAlt),
                Active(screen->soundOffLookAlt), Active(screen->musicOnLook),  Active(screen->musicOffLook),
                Active(screen->musicOnLookAlt), Active(screen->musicOffLookAlt)};
    }

    // The settings scene as its description lays it out: the screen with a level progress on its object, every
    // look active (the start-up decides), the three markers each under its own row object with every renderer on,
    // the two switch anchors, the hidden dialog, the info text, the full-only objects and the compact anchor.
    SettingsScreen* SettingsScene(bool fullForm, bool altLooks = false, bool withProgress = true,
                                  bool withOptional = true)
    {
        holder = ScriptObject("SettingsScreen");
        // Without this component ConfirmReset raises a null reference, which is what the test of
        // the failing reset builds on.
        if (withProgress)
            AddScriptOf<game::LevelProgress>(holder);
        // Awake runs inside this call, so any record a test wants the screen to find must be
        // stored before the scene is built. Start waits for the next frame, which leaves time to
        // fill the fields below.
        screen = AddScriptOf<SettingsScreen>(holder);
        screen->fullForm = fullForm;
        screen->altLooks = altLooks;
        // Pointers to the fields, so that the loop can assign them. The order is the one Looks()
        // reports, which makes Look0 to Look7 match the positions in the expected lists.
        TavixEngine::GameObject** looks[] = {&screen->soundOnLook,    &screen->soundOffLook, &screen->soundOnLookAlt,
                                             &screen->soundOffLookAlt, &screen->musicOnLook,  &screen->musicOffLook,
                                             &screen->musicOnLookAlt, &screen->musicOffLookAlt};
        for (size_t i = 0; i < std::size(looks); ++i)
            *looks[i] = ScriptObject(("Look" + std::to_string(i)).c_str());
        rows = {ScriptObject("ModeRow0"), ScriptObject("ModeRow1"), ScriptObject("ModeRow2")};
        // Every renderer starts on, so a marker found off after the first frame was switched off
        // by the screen and was not simply left that way.
        m0 = screen->modeMarker0 = Marker("Marker0", rows[0], true);
        m1 = screen->modeMarker1 = Marker("Marker1", rows[1], true);
        m2 = screen->modeMarker2 = Marker("Marker2", rows[2], true);
        screen->leftSwitchAnchor = AnchorObject("LeftSwitch", -150, 40);
        screen->rightSwitchAnchor = AnchorObject("RightSwitch", 150, 40);
        // The last argument makes the dialog inactive from the beginning, the state that
        // OpenResetDialog has to change.
        screen->resetDialog = ScriptObject("ResetDialog", nullptr, false);
        screen->fullOnlyA = ScriptObject("FullOnlyA");
        screen->fullOnlyB = ScriptObject("FullOnlyB");
        // All four panels start active. The full form must leave them so, and the pause form must
        // switch two of them off, so neither result can pass by accident.
        TavixEngine::GameObject* panels[4];
        for (int i = 0; i < 4; ++i)
            panels[i] = ScriptObject(("PausePanel" + std::to_string(i)).c_str());
        screen->pausePanelA = panels[0];
        screen->pausePanelB = panels[1];
        screen->pausePanelC = panels[2];
        screen->pausePanelD = panels[3];
        info = TextChild(names::InfoTextName, holder);
        // The text holds the placeholder twice, once bare and once in brackets, so replacing only
        // the first occurrence would fail the info text test.
        game::AsClass<game::sp2dTextMesh>(info->GetComponent(game::TypeOf<game::sp2dTextMesh>()))
            ->ChangeText(T((std::string("v") + names::InfoPlaceholderText + " (" + names::InfoPlaceholderText + ")")
                               .c_str()));
        // No field of the screen is given this object; the name is the only link to it. For that
        // reason a test that builds a second scene switches the old one off first.
        compact = AnchorObject(names::SettingsCompactAnchorName, 33, 44);
        if (withOptional)
            optional = ScriptObject(names::SettingsOptionalObjectName);
        return screen;
    }
    // The frame is what runs the screen's Start. Before it the looks, the markers and the panels
    // still stand as SettingsScene made them.
    SettingsScreen* Started(bool fullForm, bool altLooks = false)
    {
        SettingsScene(fullForm, altLooks);
        RunFrame();
        return screen;
    }

    // The click sources alive, in the engine's order; each play of the click makes one.
    static std::vector<TavixEngine::AudioSource*> Clicks()
    {
        // A click is recognised by its object's full name, prefix and sound name together, so
        // music and other sounds are not counted.
        const std::string name = std::string(names::SoundObjectPrefix) + names::ClickSoundName;
        auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::GameObject>()));
        std::vector<TavixEngine::AudioSource*> sources;
        for (ravlex::Object* object : *objects)
        {
            auto* game_object = static_cast<TavixEngine::GameObject*>(object);
            if (NameOf(game_object) == name)
                sources.push_back(game::AsClass<TavixEngine::AudioSource>(
                    game_object->GetComponent(game::TypeOf<TavixEngine::AudioSource>())));
        }
        return sources;
    }
    // The click sources the call made (the engine's order is not the order of making).
    static std::vector<TavixEngine::AudioSource*> ClicksOf(const std::function<void()>& call)
    {
        // The sources alive before the call are noted first and then left out by pointer. With two
        // old clicks and one new one, only the new one is returned, so clicks of earlier steps
        // need no clean-up between checks.
        const std::vector<TavixEngine::AudioSource*> before = Clicks();
        call();
        std::vector<TavixEngine::AudioSource*> made;
        for (TavixEngine::AudioSource* source : Clicks())
            if (std::find(before.begin(), before.end(), source) == before.end())
                made.push_back(source);
        return made;
    }
    // The volumes of the clicks made by the call.
    static std::vector<float> ClickVolumesOf(const std::function<void()>& call)
    {
        // An empty list means that no click was made, while a single 0.0 means that one was made
        // but silent. The tests use both: shut buttons give the empty list, a button pressed with
        // the sound off gives the silent click.
        std::vector<float> volumes;
        for (TavixEngine::AudioSource* source : ClicksOf(call))
            volumes.push_back(source->get_volume());
        return volumes;
    }
    TavixEngine::AudioSource* MusicSource()
    {
        TavixEngine::GameObject* object = Find(std::string(names::MusicObjectPrefix) + kMusicTrack);
        // Alive is asked instead of comparing with null, because a script reference can outlast
        // its engine object. A null result means that the track has no source, so callers must
        // check it before they read the source.
        if (!TavixEngine::Alive(object))
            return nullptr;
        return game::AsClass<TavixEngine::AudioSource>(object->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    }
    std::string StepProperty(const char* key)
    {
        game::AnalyticsProperties* step = game::GameServices::Instance()
                                              ->GetOrCreateManager<game::AnalyticsEvents>()
                                              ->GetPendingEvent(game::AnalyticsEventType::Step);
        if (step == nullptr || !step->ContainsKey(T(key)))
            return "<none>";
        return ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(key))));
    }

    ::AudioClip* click = nullptr;
    // These are overwritten by each SettingsScene call, except that optional keeps its earlier
    // value when a scene is built without that object.
    TavixEngine::GameObject* holder = nullptr;
    SettingsScreen* screen = nullptr;
    std::vector<TavixEngine::GameObject*> rows;
    TavixEngine::GameObject* m0 = nullptr;
    TavixEngine::GameObject* m1 = nullptr;
    TavixEngine::GameObject* m2 = nullptr;
    TavixEngine::GameObject* info = nullptr;
    TavixEngine::GameObject* compact = nullptr;
    TavixEngine::GameObject* optional = nullptr;
};

TEST_F(SettingsScreenTest, TheConstructorStartsInTheFullFormWithTheButtonsOn)
{
    // No frame is run here, so what is checked comes from the constructor and Awake alone.
    auto* fresh = AddScriptOf<SettingsScreen>(ScriptObject("Fresh"));
    EXPECT_TRUE(fresh->fullForm);
    EXPECT_TRUE(fresh->buttonsEnabled);
    EXPECT_EQ(fresh->settingsManager, Manager()) << "Awake";
    // Since the record is shared, a change made by the screen shows at once in
    // Manager()->GetSettings(), and the mode test reads it from there.
    EXPECT_EQ(fresh->settings, Manager()->GetSettings()) << "the manager's own record";
}

TEST_F(SettingsScreenTest, StartUpShowsOneLookPerSwitchOfTheLookSetAndTheStoredModesMarker)
{
    // The four cases take each look set through both states of both switches, so each of the eight
    // looks is expected on exactly once, and each of the three modes comes up at least once.
    const struct {
        bool altLooks;
        bool soundOn;
        bool musicOn;
        int32_t scheme;
    } cases[] = {{false, true, false, 0}, {true, false, true, 2}, {false, false, true, 1}, {true, true, false, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.altLooks) + std::to_string(c.soundOn) + std::to_string(c.musicOn) +
                     std::to_string(c.scheme));
        // This must come before Started, because the screen fetches its settings as soon as it is
        // added.
        StoreRecord(c.scheme, 0, c.musicOn, c.soundOn);
        Started(true, c.altLooks);
        const bool a = c.altLooks;
        // The looks of the set not in use must both be off, whatever the switch. The first case,
        // default set with sound on and music off, gives true, false, false, false for the sound
        // and false, true, false, false for the music.
        EXPECT_EQ(Looks(), (std::vector<bool>{!a && c.soundOn, !a && !c.soundOn, a && c.soundOn, a && !c.soundOn,
                                              !a && c.musicOn, !a && !c.musicOn, a && c.musicOn, a && !c.musicOn}));
        EXPECT_EQ(Markers(), (std::vector<bool>{c.scheme == 0, c.scheme == 1, c.scheme == 2}));
        // Leaves only the next case's screen active when its frame runs.
        holder->SetActive(false);
    }
}

TEST_F(SettingsScreenTest, TheFullFormFillsTheInfoTextAndReportsItsSceneWhileThePauseFormSetsItsPanels)
{
    Started(true);
    EXPECT_EQ(TextOf(info), std::string("v") + names::InfoValueText + " (" + names::InfoValueText + ")")
        << "every placeholder replaced";
    EXPECT_EQ(StepProperty(names::AnalyticsActionKey), names::LinkSceneName);
    EXPECT_EQ(StepProperty(names::AnalyticsValueKey), "<none>");
    EXPECT_FALSE(Active(optional));
    EXPECT_EQ((std::vector<bool>{Active(screen->pausePanelA), Active(screen->pausePanelB),
                                 Active(screen->pausePanelC), Active(screen->pausePanelD)}),
              (std::vector<bool>{true, true, true, true}))
        << "the full form leaves the pause panels alone";

    // The first screen and its info text go inactive before the second scene makes objects with
    // the same names.
    holder->SetActive(false);
    info->SetActive(false);
    Started(false);
    // A and C stay on, B and D go off. The compact layout later turns this pattern round.
    EXPECT_EQ((std::vector<bool>{Active(screen->pausePanelA), Active(screen->pausePanelB),
                                 Active(screen->pausePanelC), Active(screen->pausePanelD)}),
              (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(StepProperty(names::AnalyticsActionKey), names::SettingsPauseAction);
    EXPECT_EQ(StepProperty(names::AnalyticsValueKey), names::SettingsPauseValue);
}

TEST_F(SettingsScreenTest, ASceneWithoutTheOptionalObjectStartsTheSame)
{
    // The pause form with the default looks and a level progress, but without the optional object.
    SettingsScene(false, false, true, false);
    // Must exist before the frame: an exception in a script's Start ends up in the log and does
    // not reach the test, so the log is the only place to see it.
    LogCapture log;
    RunFrame();
    EXPECT_FALSE(log.Contains("Exception"));
    // No record was stored, so these are the default settings: mode 1, with sound and music on.
    EXPECT_EQ(Markers(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Looks(), (std::vector<bool>{true, false, false, false, true, false, false, false}));
}

TEST_F(SettingsScreenTest, EachSwitchIsSavedAppliedRedrawnAndClickedUnderTheNewSoundSwitch)
{
    // The music starts before the screen does, so there is a source whose playing state each
    // switch can change.
    Player()->PlayMusic(T(kMusicTrack));
    Started(true);
    // The three texts that no switch may touch. They are the defaults, since this test stores no
    // record.
    const std::vector<std::string> scheme{names::ControlSchemeFloatingStick, names::OptionModeFirst, "True"};
    // Each row gives the state expected after its press, starting from both switches on, so the
    // rows depend on their order. The click follows the sound switch as it is after the press:
    // switching the sound off gives volume 0.0 and switching it on gives 1.0, while the music
    // switch has no effect on the volume.
    const struct {
        const char* name;
        void (SettingsScreen::*press)();
        bool soundOn;
        bool musicOn;
        float clickVolume;
    } steps[] = {
        {"sound off", &SettingsScreen::ToggleSound, false, true, 0.0f},
        {"music off", &SettingsScreen::ToggleMusic, false, false, 0.0f},
        {"sound on", &SettingsScreen::ToggleSound, true, false, 1.0f},
        {"music on", &SettingsScreen::ToggleMusic, true, true, 1.0f},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(ClickVolumesOf([&] { (screen->*step.press)(); }), std::vector<float>{step.clickVolume});
        std::vector<std::string> stored = scheme;
        // Music goes in before sound, as in the list that Stored() returns.
        stored.push_back(step.musicOn ? "True" : "False");
        stored.push_back(step.soundOn ? "True" : "False");
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(Looks(), (std::vector<bool>{step.soundOn, !step.soundOn, false, false, step.musicOn,
                                              !step.musicOn, false, false}));
        EXPECT_EQ(Player()->GetSoundOn(), step.soundOn);
        // An assertion, because the next line reads through the pointer. The source must still be
        // there while the music is off, stopped but not destroyed.
        ASSERT_NE(MusicSource(), nullptr);
        EXPECT_EQ(MusicSource()->get_isPlaying(), step.musicOn) << "stopped and started in the same call";
    }
}

TEST_F(SettingsScreenTest, AModeChoiceRedrawsTheMarkersAndSavesEvenTheCurrentMode)
{
    Started(true);
    // Two rows choose the mode already set: the first, as the default is mode 1, and the last,
    // which repeats mode 0.
    const struct {
        void (SettingsScreen::*press)();
        int32_t mode;
        const char* stored;
    } cases[] = {{&SettingsScreen::SelectControlMode1, 1, names::ControlSchemeFloatingStick},
                 {&SettingsScreen::SelectControlMode2, 2, names::ControlSchemeFixedStick},
                 {&SettingsScreen::SelectControlMode0, 0, names::ControlSchemeDirectionPad},
                 {&SettingsScreen::SelectControlMode0, 0, names::ControlSchemeDirectionPad}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Spoils the stored text behind the manager's back. A screen that skipped saving an
        // unchanged mode would leave "<overwritten>" in place and fail on the repeated choice.
        services_test::g_prefs[names::kPrefSettingControlScheme] = "<overwritten>";
        EXPECT_EQ(ClickVolumesOf([&] { (screen->*c.press)(); }).size(), 1u);
        EXPECT_EQ(services_test::g_prefs[names::kPrefSettingControlScheme], c.stored) << "saved again";
        EXPECT_EQ(Manager()->GetSettings()->controlScheme, c.mode);
        EXPECT_EQ(Markers(), (std::vector<bool>{c.mode == 0, c.mode == 1, c.mode == 2}));
    }
    // The last choice above was mode 0. Numbers below and above the range 0 to 2 must leave the
    // markers reading as for that mode, without raising anything.
    for (int32_t outside : {3, -1, 100})
    {
        screen->ShowControlMode(outside);
        EXPECT_EQ(Markers(), (std::vector<bool>{true, false, false})) << outside;
    }
}

TEST_F(SettingsScreenTest, TheOpenDialogShutsEveryButtonButItsOwnUntilCancelled)
{
    Started(true);
    EXPECT_EQ(ClickVolumesOf([&] { screen->OpenResetDialog(); }).size(), 1u);
    EXPECT_TRUE(Active(screen->resetDialog));
    EXPECT_FALSE(screen->buttonsEnabled);
    // Taken while the dialog is open, to be compared once all the shut buttons have been pressed.
    const std::vector<std::string> stored = Stored();
    // Modes 0 and 2 are pressed because the current mode is 1: a press that got through would move
    // the marker and show up in the check below.
    void (SettingsScreen::*presses[])() = {&SettingsScreen::ToggleSound,        &SettingsScreen::ToggleMusic,
                                           &SettingsScreen::SelectControlMode0, &SettingsScreen::SelectControlMode2,
                                           &SettingsScreen::GoToMenu,           &SettingsScreen::OpenLinkScene,
                                           &SettingsScreen::OpenResetDialog};
    for (auto press : presses)
        EXPECT_TRUE(ClickVolumesOf([&] { (screen->*press)(); }).empty());
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(Markers(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(g_loads.empty());
    EXPECT_TRUE(Active(screen->resetDialog));

    // Cancel has to work while buttonsEnabled is false; it is the step that sets it true again.
    EXPECT_EQ(ClickVolumesOf([&] { screen->CancelReset(); }).size(), 1u);
    EXPECT_FALSE(Active(screen->resetDialog));
    EXPECT_TRUE(screen->buttonsEnabled);
    // Pressed once in vain with the dialog open and once here. A single entry in g_loads shows
    // that only the second press loaded the scene.
    screen->GoToMenu();
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
}

TEST_F(SettingsScreenTest, TheTwoLoadsGoToTheirScenesThenClick)
{
    Started(true);
    // Both buttons are pressed on the same screen, so the first load must not shut the second
    // button. g_loads keeps the names in the order of the calls.
    EXPECT_EQ(ClickVolumesOf([&] { screen->OpenLinkScene(); }).size(), 1u);
    EXPECT_EQ(ClickVolumesOf([&] { screen->GoToMenu(); }).size(), 1u);
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::SettingsLinkSceneName, names::MenuSceneName}));
}

TEST_F(SettingsScreenTest, TheResetKeepsTheAccountTheBalancesAndTheSettingsButTheOptionMode)
{
    // Mode 2, option mode 2, music off, sound on. After the reset only the option mode may differ,
    // and it must be back at the first one.
    StoreRecord(2, 2, false, true);
    // The flag is set to the opposite of its default, whichever that is, so that finding the
    // default again proves the reset and not a value that never changed.
    const bool defaultTutorial = Prefs()->GetBool(T(names::kPrefTutorialDone));
    Prefs()->SetValue(T(names::kPrefTutorialDone), ravlex::BoxValue(!defaultTutorial));
    Prefs()->SetValue(T(names::kPrefAccountId), T("acct-4711"));
    Prefs()->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue<int32_t>(1234));
    Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue<int32_t>(56));
    Started(true);
    screen->OpenResetDialog();
    LogCapture log;
    // Keeps the sources themselves and not just their volumes, since the checks below also ask
    // where the click was played.
    const std::vector<TavixEngine::AudioSource*> made = ClicksOf([&] { screen->ConfirmReset(); });
    EXPECT_EQ(PrefText(names::kPrefAccountId), "acct-4711");
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefCommonCurrency)), 1234);
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 56);
    EXPECT_EQ(Prefs()->GetBool(T(names::kPrefTutorialDone)), defaultTutorial) << "back to the default document";
    EXPECT_EQ(Stored(), (std::vector<std::string>{names::ControlSchemeFixedStick, names::OptionModeFirst, "True",
                                                  "False", "True"}));
    EXPECT_TRUE(log.Contains(names::ProgressResetLog));
    EXPECT_FALSE(Active(screen->resetDialog));
    EXPECT_TRUE(screen->buttonsEnabled);
    ASSERT_EQ(made.size(), 1u);
    auto* clickObject = static_cast<TavixEngine::GameObject*>(made[0]->GetGameObject());
    EXPECT_EQ(TransformOf(clickObject)->GetParent(), TransformOf(holder)) << "played at the screen";
    // The sound switch was stored as on and the reset keeps it, so the click is heard at full
    // volume.
    EXPECT_EQ(made[0]->get_volume(), 1.0f);
}

TEST_F(SettingsScreenTest, AResetWithoutTheLevelProgressStopsAtTheNullReferenceBeforeResettingAnything)
{
    StoreRecord(0, 2, true, true);
    const bool defaultTutorial = Prefs()->GetBool(T(names::kPrefTutorialDone));
    Prefs()->SetValue(T(names::kPrefTutorialDone), ravlex::BoxValue(!defaultTutorial));
    // The third argument leaves the level progress off the screen's object.
    SettingsScene(true, false, false);
    RunFrame();
    screen->OpenResetDialog();
    // The checks that follow fix the order of the reset's steps: the level progress is needed
    // before the preferences, the option mode, the dialog or the buttons are touched. Moving that
    // step later would leave a reset half done when it fails.
    EXPECT_EQ(RaisedKind([&] { screen->ConfirmReset(); }), "null");
    EXPECT_EQ(Prefs()->GetBool(T(names::kPrefTutorialDone)), !defaultTutorial);
    EXPECT_EQ(Manager()->GetSettings()->optionMode, 2);
    EXPECT_TRUE(Active(screen->resetDialog));
    EXPECT_FALSE(screen->buttonsEnabled);
}

TEST_F(SettingsScreenTest, TheCompactLayoutMovesTheSwitchesHidesTheModeRowAndChangesEachForm)
{
    for (bool full : {true, false})
    {
        SCOPED_TRACE(full ? "full" : "pause");
        Started(full);
        screen->UseCompactLayout(120.0f);
        // The distance of 80 to each side is the same in both forms and does not depend on the
        // argument; only the height, here 120, is taken from it.
        EXPECT_EQ(AnchorOf(screen->leftSwitchAnchor)->offset.x, -80.0f);
        EXPECT_EQ(AnchorOf(screen->leftSwitchAnchor)->offset.y, 120.0f);
        EXPECT_EQ(AnchorOf(screen->rightSwitchAnchor)->offset.x, 80.0f);
        EXPECT_EQ(AnchorOf(screen->rightSwitchAnchor)->offset.y, 120.0f);
        for (TavixEngine::GameObject* row : rows)
            EXPECT_FALSE(Active(row));
        // Reads the marker's own flag, which stays true when the row above it is hidden. It shows
        // that the layout switches off the parent and not the marker.
        EXPECT_TRUE(Active(m1)) << "the markers themselves stay";
        EXPECT_EQ((std::vector<bool>{Active(screen->fullOnlyA), Active(screen->fullOnlyB)}),
                  (std::vector<bool>{!full, !full}));
        EXPECT_EQ(AnchorOf(compact)->offset.x, 33.0f);
        // The compact anchor keeps its x of 33 in both forms. Its height changes from 44 to 160 in
        // the full form only.
        EXPECT_EQ(AnchorOf(compact)->offset.y, full ? 160.0f : 44.0f);
        EXPECT_EQ((std::vector<bool>{Active(screen->pausePanelA), Active(screen->pausePanelB),
                                     Active(screen->pausePanelC), Active(screen->pausePanelD)}),
                  full ? (std::vector<bool>{true, true, true, true}) : (std::vector<bool>{false, true, false, true}))
            << "the pause form swaps its panels; the full form's stay as made";
        // The second round builds objects with the same names, so the first round's screen,
        // compact anchor and info text are switched off to keep a search by name from finding
        // them.
        holder->SetActive(false);
        compact->SetActive(false);
        info->SetActive(false);
    }
}

TEST_F(SettingsScreenTest, ACompactLayoutOfNaNIsTakenByTheAnchors)
{
    Started(false);
    screen->UseCompactLayout(std::numeric_limits<float>::quiet_NaN());
    // A NaN is never equal to itself, so EXPECT_EQ could not be used for the height. The x offset
    // does not come from the argument and stays an ordinary number.
    EXPECT_TRUE(std::isnan(AnchorOf(screen->leftSwitchAnchor)->offset.y));
    EXPECT_EQ(AnchorOf(screen->rightSwitchAnchor)->offset.x, 80.0f);
    // One more frame lets the scripts run with the NaN offsets in place, and the pause form's
    // swapped panels must still stand after it.
    RunFrame();
    EXPECT_TRUE(Active(screen->pausePanelB));
}

TEST_F(SettingsScreenTest, ClosingThePanelClicksHidesItAndAnnouncesItWhateverTheButtons)
{
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        Started(false);
        // The list still holds the first round's entry, and the check below compares it whole.
        g_closed.clear();
        // Set after the start, so that ClosePanel is tried with the buttons on and shut. Unlike
        // the other buttons it must do the same in both cases.
        screen->buttonsEnabled = enabled;
        EXPECT_EQ(ClickVolumesOf([&] { screen->ClosePanel(); }).size(), 1u);
        EXPECT_FALSE(Active(holder));
        EXPECT_EQ(g_closed, std::vector<std::string>{"closed"});
    }
}

class LevelSummaryTest : public SettingsScreenTest
{
protected:
    // Builds the scene but runs no frame, so a test can still change things before the summary
    // starts. The progress stands on an object of its own under a fixed name, not on the
    // summary's, and levelCount is only what it holds before loading.
    game::LevelSummaryScreen* SummaryScene(bool withProgress, int32_t levelCount)
    {
        if (withProgress)
        {
            progressObject = ScriptObject(names::LevelProgressObjectName);
            AddScriptOf<game::LevelProgress>(progressObject)->levelCount = levelCount;
        }
        TavixEngine::GameObject* object = ScriptObject("Summary");
        number = TextChild(names::LevelNumberTextChild, object);
        count = TextChild(names::LevelCountTextChild, object);
        return AddScriptOf<game::LevelSummaryScreen>(object);
    }
    game::LoadingOverlay* Overlay()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
    }
    TavixEngine::GameObject* progressObject = nullptr;
    TavixEngine::GameObject* number = nullptr;
    TavixEngine::GameObject* count = nullptr;
};

TEST_F(LevelSummaryTest, TheSummaryShowsTheStoredLevelAndTheLevelsOfTheMissionsDocumentItLoads)
{
    // The progress object's count before the screen's start is replaced by the load's: the fixture document's
    // three levels. The number is the stored one as it was; an absent one shows 0 and the load stores level 1.
    const struct {
        int32_t stored;  // -1: absent
        int32_t countBefore;
        const char* number;
        int32_t storedAfter;
    } cases[] = {{4, 20, "4", 4}, {-1, 7, "0", 1}, {13, 0, "13", 13}, {2, 3, "2", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        // The previous case's load left a level number behind, so the key is removed first;
        // otherwise the "absent" case would find 4.
        TavixEngine::PlayerPrefs::DeleteKey(T(names::LevelNumberKey));
        if (c.stored >= 0)
            TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), c.stored);
        Overlay()->Show();
        game::LevelSummaryScreen* summary = SummaryScene(true, c.countBefore);
        RunFrame();
        // The text may be higher than the count: a stored 13 is shown as it is beside a count of
        // 3, and it stays stored.
        EXPECT_EQ(TextOf(number), c.number);
        EXPECT_EQ(TextOf(count), "3");
        ASSERT_NE(summary->levelProgress, nullptr);
        EXPECT_EQ(summary->levelProgress->levelCount, 3);
        EXPECT_EQ(summary->levelProgress->levelNumber, c.storedAfter) << "loaded, not advanced";
        EXPECT_EQ(TavixEngine::PlayerPrefs::GetIntOrZero(T(names::LevelNumberKey)), c.storedAfter);
        EXPECT_EQ(StepProperty(names::AnalyticsActionKey), names::LevelSummaryValue);
        // Switched off so that the next case's summary takes the progress object made for it and
        // not this one of the same name.
        progressObject->SetActive(false);
        static_cast<TavixEngine::GameObject*>(summary->GetGameObject())->SetActive(false);
    }
}

TEST_F(LevelSummaryTest, TheSummaryHidesTheLoadingOverlay)
{
    Overlay()->Show();
    // The engine adds "(Clone)" to the name of an instantiated object, which tells the shown
    // overlay from the stored prefab.
    TavixEngine::GameObject* clone = Find("LoadingPrefab(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(clone));
    // Makes sure that the overlay is visible beforehand; without this the last check would also
    // pass for an overlay that was never shown.
    ASSERT_TRUE(clone->get_activeSelf());
    SummaryScene(true, 3);
    RunFrame();
    EXPECT_FALSE(clone->get_activeSelf());
}

TEST_F(LevelSummaryTest, ASummaryWithoutTheLevelProgressObjectLogsTheNullReferenceAndKeepsItsTexts)
{
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 5);
    game::LevelSummaryScreen* summary = SummaryScene(false, 0);
    LogCapture log;
    RunFrame();
    EXPECT_TRUE(log.Contains("NullReferenceException"));
    EXPECT_EQ(summary->levelProgress, nullptr);
    // The stored level is 5, so an empty text shows that the start stopped before writing the
    // number.
    EXPECT_EQ(TextOf(number), "");
    // A further frame must also pass with levelProgress still null.
    RunFrame();
}

TEST_F(LevelSummaryTest, TheSummaryLoadsTheMenuThenClicks)
{
    game::LevelSummaryScreen* summary = SummaryScene(true, 3);
    RunFrame();
    // Drops whatever was recorded up to the start, so that the list holds only the load made by
    // GoToMenu.
    g_loads.clear();
    EXPECT_EQ(ClickVolumesOf([&] { summary->GoToMenu(); }).size(), 1u);
    EXPECT_EQ(g_loads, std::vector<std::string>{names::MenuSceneName});
}

TEST_F(SettingsScreenTest, TheLinksLoadTheirScenesAndOnlyTheButtonClicks)
{
    auto* loader = AddScriptOf<game::SceneLinkLoader>(ScriptObject("Loader"));
    auto* button = AddScriptOf<game::SceneLinkButton>(ScriptObject("Back"));
    // The loader makes no sound, while the button below makes one click for the same kind of load.
    EXPECT_TRUE(ClickVolumesOf([&] { loader->LoadLinkedScene(); }).empty());
    EXPECT_EQ(ClickVolumesOf([&] { button->Go(); }).size(), 1u);
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::SettingsPauseAction, names::LinkSceneName}))
        << "each as the only scene";
}

} // namespace

namespace {

// The level progress the reset runs: its load from the player preferences, a level built from the missions
// document, the saved tables and the reset, on a fixture document of three levels.
class LevelProgressResetTest : public SettingsScreenTest
{
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // Stands on an object of its own, and most tests here call Load on it directly without
        // running a frame. It is not the progress that SettingsScene puts on the screen's object.
        progress = AddScriptOf<game::LevelProgress>(ScriptObject("Progress"));
    }
    static std::string Kinds(const char* table) { return Stored(table, names::StatKindsSuffix); }
    static std::string Values(const char* table) { return Stored(table, names::StatValuesSuffix); }
    // Declaring this name hides the base fixture's Stored() without arguments for this class and
    // its tests. A table is kept as two texts, kinds and values, under its key with two different
    // suffixes.
    static std::string Stored(const char* table, const char* suffix)
    {
        const std::string key = std::string(table) + suffix;
        return services_test::g_prefs.count(key) ? services_test::g_prefs[key] : "<absent>";
    }
    // A missing key gives -1, which keeps it apart from a stored 0; the reset test needs that
    // difference for the progress marker.
    static int32_t StoredInt(const char* key)
    {
        return services_test::g_intPrefs.count(key) ? services_test::g_intPrefs[key] : -1;
    }
    // The names and values lists of a table of every kind, in value order.
    static std::string AllKinds()
    {
        // The separator goes before each entry but the first, giving "Stat0;Stat1;Stat2" and so on
        // up to the last kind.
        std::string joined;
        for (int kind = 0; kind < game::kStatKindCount; ++kind)
            joined += (kind ? ";Stat" : "Stat") + std::to_string(kind);
        return joined;
    }
    // Builds the expected text from numbers, {5, 0, 11} giving "5;0;11", while the overload that
    // takes a table key reads the stored text. The checks compare one with the other.
    static std::string Values(const std::vector<int32_t>& values)
    {
        std::string joined;
        for (size_t i = 0; i < values.size(); ++i)
            joined += (i ? ";" : "") + std::to_string(values[i]);
        return joined;
    }
    static int32_t At(game::StatTally* table, int kind) { return table->get_Item(static_cast<game::StatKind>(kind)); }
    // One flag for each mission of the current level, so the length of the list also tells which
    // level is loaded.
    std::vector<bool> Done()
    {
        std::vector<bool> done;
        for (int32_t i = 0; i < progress->currentLevel.missions->Length(); ++i)
            done.push_back(progress->currentLevel.missions->Elements()[i].done);
        return done;
    }
    game::LevelProgress* progress = nullptr;
};

TEST_F(LevelProgressResetTest, AFirstLoadStoresLevelOneAndThreeTablesOfZeros)
{
    progress->Load(false);
    EXPECT_EQ(progress->levelNumber, 1);
    EXPECT_EQ(StoredInt(names::LevelNumberKey), 1);
    EXPECT_EQ(StoredInt(names::StatsInitializedKey), 1);
    EXPECT_EQ(progress->levelCount, 3) << "the document's level elements";
    EXPECT_EQ(progress->currentLevel.levelNumber, 1);
    ASSERT_EQ(progress->currentLevel.missions->Length(), 2);
    // The document writes this mission as "stat7" with per_run "TRUE", so neither the name nor the
    // flag may be read with regard to upper and lower case.
    EXPECT_EQ(progress->currentLevel.missions->Elements()[1].statKind, 7);
    EXPECT_TRUE(progress->currentLevel.missions->Elements()[1].countsPerRun);
    const std::string zeros = Values(std::vector<int32_t>(game::kStatKindCount, 0));
    for (const char* table : {names::LifetimeStatsKey, names::LevelStatsKey, names::BestRunStatsKey})
    {
        EXPECT_EQ(Kinds(table), AllKinds()) << table;
        EXPECT_EQ(Values(table), zeros) << table;
    }
    EXPECT_TRUE(progress->savingEnabled);
    EXPECT_TRUE(progress->trackingEnabled);
}

TEST_F(LevelProgressResetTest, ALoadReadsTheStoredTablesInTheirOwnOrderAndTheDoneFlags)
{
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 2);
    // Marks the tables as already stored. Without it the load would count as the first one and
    // write zeros, as the test above shows.
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::StatsInitializedKey), 1);
    // Kinds and values are paired by position: Stat5 gets 7 and Stat1 gets 3. The blank after the
    // separator and the small "s" must both be accepted, and a kind that is not listed stays at 0.
    services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatKindsSuffix] = "Stat5; stat1";
    services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatValuesSuffix] = "7;3";
    // Mission flags are numbered from 0 within the level. Level 2 has a single mission, so this
    // one entry makes the whole Done() list {true}.
    services_test::g_prefs[std::string(names::MissionDoneKeyPrefix) + "0"] = names::MissionDoneText;
    progress->Load(false);
    EXPECT_EQ(At(progress->levelStats, 5), 7);
    EXPECT_EQ(At(progress->levelStats, 1), 3);
    EXPECT_EQ(At(progress->levelStats, 0), 0);
    EXPECT_EQ(At(progress->lifetimeStats, 5), 0) << "an absent table stays at zero";
    EXPECT_EQ(progress->previousLevel.levelNumber, 1);
    EXPECT_EQ(Done(), std::vector<bool>{true});
}

TEST_F(LevelProgressResetTest, AStoredLevelPastTheLastIsBroughtBackWithTrackingOff)
{
    // The limit is kFinalLevelNumber, 21, and not the three levels of the document: 25 is brought
    // back to 21, in the preferences as well as in memory.
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 25);
    progress->Load(false);
    EXPECT_EQ(progress->currentLevel.levelNumber, game::kFinalLevelNumber);
    EXPECT_EQ(progress->previousLevel.levelNumber, game::kFinalLevelNumber) << "level 24 is not configured";
    EXPECT_EQ(StoredInt(names::LevelNumberKey), 21);
    EXPECT_EQ(progress->levelNumber, 21) << "read back";
    EXPECT_FALSE(progress->trackingEnabled);
}

TEST_F(LevelProgressResetTest, AValuesListShorterThanItsKindsGivesThePairsItHasAndWarns)
{
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::StatsInitializedKey), 1);
    // Three kinds against one value: Stat2 gets 9, the other two keep 0, and the load goes on with
    // a warning that names the table.
    services_test::g_prefs[std::string(names::BestRunStatsKey) + names::StatKindsSuffix] = "Stat2;Stat3;Stat4";
    services_test::g_prefs[std::string(names::BestRunStatsKey) + names::StatValuesSuffix] = "9";
    LogCapture log;
    progress->Load(false);
    EXPECT_EQ((std::vector<int32_t>{At(progress->bestRunStats, 2), At(progress->bestRunStats, 3),
                                    At(progress->bestRunStats, 4)}),
              (std::vector<int32_t>{9, 0, 0}));
    EXPECT_TRUE(log.Contains(std::string(names::StatTableShortLog) + names::BestRunStatsKey));
}

TEST_F(LevelProgressResetTest, TheResetGoesBackToLevelOneKeepingTheLifetimeTally)
{
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 3);
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::StatsInitializedKey), 1);
    services_test::g_prefs[std::string(names::LifetimeStatsKey) + names::StatKindsSuffix] = "Stat0;Stat6";
    services_test::g_prefs[std::string(names::LifetimeStatsKey) + names::StatValuesSuffix] = "5;11";
    services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatKindsSuffix] = "Stat1";
    services_test::g_prefs[std::string(names::LevelStatsKey) + names::StatValuesSuffix] = "4";
    // Index 2 exists in level 3, which has three missions, but not in level 1, which has two. It
    // thus shows how far the reset writes.
    services_test::g_prefs[std::string(names::MissionDoneKeyPrefix) + "2"] = names::MissionDoneText;
    progress->Load(false);
    // Confirms that level 3 and its flag were really loaded, so that the two false flags after the
    // reset are a change.
    ASSERT_EQ(Done(), (std::vector<bool>{false, false, true}));
    progress->ResetProgress();
    EXPECT_EQ(progress->levelNumber, 1);
    EXPECT_EQ(StoredInt(names::LevelNumberKey), 1);
    // A stored 0, not a missing key, which would read as -1.
    EXPECT_EQ(StoredInt(names::ProgressMarkerKey), 0);
    // The expected text lists every kind, although only two were stored before: saving writes the
    // whole table.
    std::vector<int32_t> lifetime(game::kStatKindCount, 0);
    lifetime[0] = 5;
    lifetime[6] = 11;
    EXPECT_EQ(Values(names::LifetimeStatsKey), Values(lifetime)) << "kept";
    EXPECT_EQ(Values(names::LevelStatsKey), Values(std::vector<int32_t>(game::kStatKindCount, 0)));
    EXPECT_EQ(Kinds(names::LevelStatsKey), AllKinds());
    EXPECT_EQ(Done(), (std::vector<bool>{false, false})) << "level 1's missions";
    // The reset writes a flag for each mission of the level it returns to, so indexes 0 and 1 are
    // covered and the old text at index 2 stays.
    EXPECT_EQ(services_test::g_prefs[std::string(names::MissionDoneKeyPrefix) + "0"], "False");
    EXPECT_EQ(services_test::g_prefs[std::string(names::MissionDoneKeyPrefix) + "2"], names::MissionDoneText)
        << "past level 1's missions nothing is written";
}

TEST_F(LevelProgressResetTest, TheSettingsResetTakesTheStoredLevelBackToOne)
{
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 4);
    Started(true);
    screen->OpenResetDialog();
    // The reset runs on the progress attached to the screen's object and not on the fixture's own,
    // so the checks read the preferences and leave the progress member aside.
    screen->ConfirmReset();
    EXPECT_EQ(StoredInt(names::LevelNumberKey), 1);
    EXPECT_EQ(StoredInt(names::StatsInitializedKey), 1);
    // No best-run table was stored beforehand, so finding all the kinds here shows that the reset
    // path writes the tables itself.
    EXPECT_EQ(Kinds(names::BestRunStatsKey), AllKinds());
}

} // namespace
