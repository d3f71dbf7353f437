// The menu screen on code-built objects in the player loop: the start-up's steps in one console trace, the result
// requests over the stored check time, the record's badge, the first-run layout, the notification badge after the
// intro, the play button's two roads and the other buttons, and the buttons switched off.
#include "tests/menus/AccountFlowFixture.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/MenuScreen.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/ContentUpdater.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueParser.h"
#include "game/services/JsonValueNode.h"
#include "game/services/MenuBadge.h"
#include "game/services/ObjectPool.h"
#include "game/services/PelladromeBootstrap.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dUIItem.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace menu_screen_test {

// Each Send logged to the console as "MenuTransport: send PATH", so it takes its place among the screen's own lines.
struct MenuTransport : ravlex::Object, game::BackendTransport {
    // The default constructor is what SetUp reaches through ravlex::New; callbacks stays null
    // afterwards, so a list has to be assigned before the transport is handed to BackendApi.
    MenuTransport() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MenuTransport, ravlex::Object)

    ravlex::List<game::TransportCallback*>* callbacks = nullptr;

    // Nothing is answered here. The callback is put aside and the request stays open until a test
    // calls Answer with its index, which lets a test look at the screen between the request and
    // its reply. The fields are ignored, so tests can check the path and the order of requests but
    // not what was sent with them.
    ravlex::Object* Send(ravlex::String* path, game::BackendFields*, game::TransportCallback* done) override
    {
        TavixEngine::Debug::Log(ravlex::StringConcat(ravlex::StringNew("MenuTransport: send "), path));
        // Callbacks are appended in the order of sending, so index 0 is the first request since
        // SetUp and Count is the index the next request will get.
        callbacks->Add(done);
        return this;
    }
};

} // namespace menu_screen_test

RAVLEX_DECLARE_CLASS(menu_screen_test::MenuTransport)
RAVLEX_DEFINE_CLASS(menu_screen_test::MenuTransport, "Assembly-CSharp.dll", "", "MenuTestTransport")
{
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(callbacks);
}

namespace {

using account_flow_test::g_loads;
using game::MenuScreen;
namespace names = game::names;

// Length of the intro clip that MenuScene builds. The reversed intro test expects the clip to be
// placed at exactly this time.
constexpr float kMenuIntroSeconds = 0.5f;
// The fixture's clock in seconds since 1970 (account_flow_test::kClockTicks).
constexpr double kMenuNow = 1893456000.0;

// A console line without the trace and the source place that follow its first line.
std::string FirstLine(const std::string& text)
{
    // Text without a line break comes back whole, because find then gives npos and substr takes
    // everything up to the end.
    return text.substr(0, text.find('\n'));
}

// The wording has to match the line that MenuTransport::Send logs and the prefix that Sends looks
// for; all three change together.
std::string MenuSendLine(const char* path)
{
    return std::string("MenuTransport: send ") + path;
}

// The tests share one pattern. Preferences and session values are stored first, MenuScene then
// builds the objects, and the first RunFrame runs the screen's start-up, which reads what was
// stored. A value written after that frame reaches the screen only through a later call.
class MenuScreenTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        StartedManager();
        // The transport gets its callback list before BackendApi learns of it, since Send adds to
        // the list without a null test.
        transport = ravlex::New<menu_screen_test::MenuTransport>();
        transport->callbacks = ravlex::New<ravlex::List<game::TransportCallback*>>();
        game::BackendApi::SetTransport(transport);
        sdk_facade_tests::World().answers["_IsApiReady"] = "1";
        game::PelladromeScriptSettings::DebugEnabled = true;
        // The reset comes before Initialize so that the script API is initialised afresh for each
        // test and carries nothing over from the one before.
        game::PelladromeScriptApi::ResetForTesting();
        game::PelladromeScriptApi::Initialize(4242, T("key"));
        // The clips and the overlay prefab are stored under the same prefix and name constants the
        // game code uses. With them in place a test can tell a sound or overlay that was not asked
        // for from one that could not be loaded.
        music = NewClip(names::ResultsMusicName, 4096);
        Store(std::string(names::MusicPathPrefix) + names::ResultsMusicName, Wrap<TavixEngine::AudioClip>(music));
        click = NewClip(names::ClickSoundName, 44100);
        Store(std::string(names::SoundPathPrefix) + names::ClickSoundName, Wrap<TavixEngine::AudioClip>(click));
        Store(names::LoadingOverlayResource, ScriptObject("LoadingPrefab", nullptr, false));
    }

    // The menu scene as its description lays it out, built from code: the camera object with the screen, its
    // intro clip (played as the scene's animation plays it automatically), a toolkit button and UI item of its
    // own; the named objects the start-up finds; the badge's sprite with the nine digit sprites; the record's
    // badge, limit mark and count; the help popup's prefab. The screen starts on the next frame.
    MenuScreen* MenuScene(bool playIntro = false)
    {
        // The camera object carries the screen, the intro, the button and the UI item, and it is
        // the parent of the notice group and the first-run object. Destroying it therefore removes
        // the screen and most of its layout at once.
        camera = ScriptObject(names::UiCameraName);
        intro = AddAnimation(camera, {MakeClip(names::MenuIntroAnimName, kMenuIntroSeconds)});
        button = AddScriptOf<game::sp2dButton>(camera);
        item = AddScriptOf<game::sp2dUIItem>(camera);
        // The parts the layout keeps switched off until the start-up decides are the camera object's children.
        TavixEngine::GameObject* group = ScriptObject(names::NoticeGroupName, camera);
        noticeText = TextChild(names::NoticeCountTextName, group);
        firstRunShown = ScriptObject(names::FirstRunShownName, camera, false);
        // These four are objects of their own, not children of the camera, and they are appended
        // on each call. A test that builds the scene again and looks at firstRunHidden has to
        // destroy them and clear the vector itself.
        for (const char* name : {names::FirstRunHiddenNameA, names::FirstRunHiddenNameB, names::FirstRunHiddenNameC,
                                 names::FirstRunHiddenNameD})
            firstRunHidden.push_back(ScriptObject(name));
        menuHidden = ScriptObject(names::MenuHiddenObjectName);
        std::vector<game::sp2dSpriteRecord*> digits;
        for (int digit = 1; digit <= 9; ++digit)
        {
            // Digit n stands at index n - 1 in both digits and digitNames, so sprite index 8 is
            // the nine. A second call appends the same nine names again, which leaves indexes 0 to
            // 8 correct.
            digitNames.push_back(std::string(names::BadgeSpritePrefix) + std::to_string(digit));
            sprite_test::QuadDesc quad;
            // The name is a pointer into the string just pushed, which may move when the vector
            // grows on the next pass. Quad is therefore called in the same pass, while the pointer
            // still holds.
            quad.name = digitNames.back().c_str();
            digits.push_back(Quad(quad));
        }
        badge = NewSprite(NewCollection(digits), 4, names::BadgeSpriteObjectName);
        // The screen's references can be filled in after the component is added, because its
        // start-up waits for the next frame. They must all be set before this method returns.
        screen = AddScriptOf<MenuScreen>(camera);
        screen->resultBadge = ScriptObject("ResultBadge", nullptr, false);
        screen->resultLimitMark = ScriptObject("ResultLimitMark", nullptr, false);
        screen->resultCountText = TextChild("ResultCount", screen->resultBadge);
        screen->headerWidgetPrefab = HeaderPrefab();
        screen->helpPopupPrefab = HelpPrefab();
        // The intro starts before the first frame, so the screen finds it already playing in its
        // first update. Without playIntro the clip is present but idle.
        if (playIntro)
            intro->Play();
        return screen;
    }

    // The header's prefab: the widget with its camera anchor and its two balance texts. Awake runs when a copy is
    // made, before the screen's Setup.
    TavixEngine::GameObject* HeaderPrefab()
    {
        // The prefab is itself a named object in the scene. The screen's copy gets the suffix
        // "(Clone)", and the tests search for that full name so that they never pick up the prefab
        // instead.
        TavixEngine::GameObject* prefab = ScriptObject("HeaderPrefab");
        AddScriptOf<game::sp2dCameraAnchor>(prefab);
        auto* widget = AddScriptOf<game::HeaderWidget>(prefab);
        widget->softText = TextChild("Soft", prefab);
        widget->premiumText = TextChild("Premium", prefab);
        return prefab;
    }

    // The help popup: the twelve pages under an InfoPopup, each page inactive.
    TavixEngine::GameObject* HelpPrefab() { return InfoPopupPrefab("HelpPrefab"); }

    // This accessor and the two after it ask the service container for the shared manager,
    // creating it on first use. The screen works with the same instances, so what a test stores
    // here is what the start-up reads, and the reverse.
    game::SessionStore* Sessions()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    }
    game::ContentUpdater* Updater()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
    }
    game::AnalyticsEvents* Analytics()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
    }
    // The time is stored as text, not as a boxed number. The neutral text stands for a player who
    // has never pressed play, and a text of digits for the seconds since 1970 of the first press.
    void StoreFirstPlay(const char* text) { Prefs()->SetValue(T(names::FirstPlayTimeKey), T(text)); }
    void StoreTutorialDone(bool done)
    {
        Prefs()->SetValue(T(names::kPrefTutorialDone), ravlex::BoxValue(done));
    }
    // The value is boxed as a double because CheckTime unboxes it as one. A reply checked 30
    // seconds ago is stored as kMenuNow - 30, which is 1893455970.
    void StoreCheckTime(double seconds)
    {
        Sessions()->SetValue(T(names::StatusCheckTimeKey), ravlex::BoxValue(seconds));
    }
    double CheckTime()
    {
        return ravlex::UnboxValue<double>(Sessions()->GetValue(T(names::StatusCheckTimeKey)));
    }
    // A result record reply as the backend gives it, value C, the threshold and the continue flag set.
    static std::string RecordReply(int64_t valueC, int64_t threshold, bool continueFlag)
    {
        // Three members vary: stat3 is value C, stat9 the threshold and flag the continue flag.
        // The others hold fixed numbers, nearly all different from one another, so that a member
        // read from the wrong key would show. RecordReply(3, 5, false) gives "stat3":3,
        // "flag":false and "stat9":5.
        return "{\"error\":false,\"data\":{\"stat1\":11,\"stat2\":12,\"stat3\":" + std::to_string(valueC) +
               ",\"stat4\":14,\"stat5\":15,\"stat6\":-16,\"stat7\":17,\"flag\":" + (continueFlag ? "true" : "false") +
               ",\"stat8\":2,\"stat9\":" + std::to_string(threshold) + "}}";
    }
    // The session holds the reply object, not its text. The bad reply test shows that a plain
    // string under this key ends in an InvalidCastException when the screen reads it.
    void StoreReply(const std::string& text)
    {
        Sessions()->SetValue(T(names::StatusReplyKey), game::BackendReply::Create(T(text.c_str())));
    }
    // The transport's answer to the index-th request.
    void Answer(int32_t index, int32_t code, const std::string& text)
    {
        // The check keeps get_Item from being called with an index that was never sent. A failed
        // ASSERT leaves this helper only, so the calling test runs on with the failure recorded.
        ASSERT_LT(index, transport->callbacks->Count());
        transport->callbacks->get_Item(index)->Invoke(code, T(text.c_str()));
    }
    // Picks the transport's lines out of everything logged, in order. rfind with position 0
    // matches only at the start of the text, so a line that merely quotes the prefix further on
    // does not count.
    std::vector<std::string> Sends(const LogCapture& log)
    {
        std::vector<std::string> sends;
        for (const std::string& text : log.Texts())
            if (text.rfind("MenuTransport: send ", 0) == 0)
                sends.push_back(FirstLine(text));
        return sends;
    }
    // The badge is hidden by switching off its renderer while its object stays active, so the
    // object's active state would say nothing here.
    bool BadgeRendererOn()
    {
        return game::AsClass<TavixEngine::Renderer>(
                   static_cast<TavixEngine::GameObject*>(badge->GetGameObject())->get_renderer())
            ->get_enabled();
    }
    // Translates the sprite's index in the collection back into its name. at throws for an index
    // outside the names, so a wrong index fails the test instead of reading past the vector.
    std::string BadgeSpriteName() { return digitNames.at(static_cast<size_t>(badge->CurrentSpriteIndex())); }
    static bool Active(TavixEngine::GameObject* object) { return object->get_activeSelf(); }
    // The click's sound objects, one a play, which the sound player names after the clip.
    static int ClickCount()
    {
        // Plays are counted by the objects they leave behind, so the result is a running total.
        // Tests that press several buttons compare the count before and after each press.
        const std::string name = std::string(names::SoundObjectPrefix) + names::ClickSoundName;
        auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::Object::FindObjectsOfType(
            game::TypeOf<TavixEngine::GameObject>()));
        int count = 0;
        for (ravlex::Object* object : *objects)
            count += NameOf(static_cast<TavixEngine::GameObject*>(object)) == name;
        return count;
    }
    // Gives null when no live music object exists, so callers assert the result before they ask
    // whether it plays. Alive is used because a destroyed engine object can still have a non-null
    // pointer.
    TavixEngine::AudioSource* MusicSource()
    {
        TavixEngine::GameObject* object = Find(std::string(names::MusicObjectPrefix) + names::ResultsMusicName);
        if (!TavixEngine::Alive(object))
            return nullptr;
        return game::AsClass<TavixEngine::AudioSource>(object->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    }

    menu_screen_test::MenuTransport* transport = nullptr;
    ::AudioClip* music = nullptr;
    ::AudioClip* click = nullptr;
    TavixEngine::GameObject* camera = nullptr;
    TavixEngine::Animation* intro = nullptr;
    game::sp2dButton* button = nullptr;
    game::sp2dUIItem* item = nullptr;
    // The text object itself; the group that is shown or hidden is its parent, which the tests
    // reach through the transform.
    TavixEngine::GameObject* noticeText = nullptr;
    TavixEngine::GameObject* firstRunShown = nullptr;
    std::vector<TavixEngine::GameObject*> firstRunHidden;
    TavixEngine::GameObject* menuHidden = nullptr;
    std::vector<std::string> digitNames;
    game::sp2dSprite* badge = nullptr;
    // The screen of the latest MenuScene call. A test that builds several scenes destroys the old
    // camera first, and from then on the earlier pointer must not be used.
    MenuScreen* screen = nullptr;
};

TEST_F(MenuScreenTest, StartUpRunsItsStepsInOrder)
{
    // The first play lies 1000 seconds before the fixture's clock and no check time is stored,
    // which is the combination that makes the start-up ask for the result record.
    StoreFirstPlay("1893455000");
    Prefs()->SetValue(T(names::kPrefCommonCurrency), ravlex::BoxValue<int32_t>(1234));
    // An empty pool under a known name gives the start-up something to clear, so its absence
    // afterwards can be checked.
    game::ObjectPool::PoolsByName()->Add(T("Pooled"), ravlex::New<game::PrefabPool>());
    TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::LevelNumberKey), 6);
    // A rank table of four ranks, so that rank 3 is one the store takes.
    Prefs()->rankTable = game::JsonValueParser::Parse(T("[{\"value\":1},{\"value\":2},{\"value\":3},{\"value\":4}]"));
    Prefs()->SetValue(T(names::kPrefRank), ravlex::BoxValue<int32_t>(3));
    // Confirms that the store accepted the rank. Had it been refused, the trace below would fail
    // on the submitted 3 and point at the wrong place.
    ASSERT_EQ(Prefs()->GetInt(T(names::kPrefRank)), 3);
    game::OnlineManager::GetAccount()->profile->level1 = 4;
    // Rearming lets the content check send its request during the start-up, which puts the FetchC
    // line at the head of the trace. ResultRequestTest does not rearm and expects no request
    // besides FetchD.
    Updater()->Rearm();
    MenuScene();
    // The key is still missing once the scene is built, which proves that the start-up has not run
    // yet and that the value checked later was written by it.
    ASSERT_FALSE(Sessions()->Contains(T(names::StatusCheckTimeKey)));
    LogCapture log;
    RunFrame();

    const std::string submit = std::string(names::LogPrefix) + names::SubmitStatLog;
    const std::vector<std::string> expected = {
        MenuSendLine(names::kPathFetchC),
        MenuSendLine(names::kPathFetchD),
        submit + names::ProfileLevelStatName + names::SubmitStatValueInfix + "4",
        submit + names::XpLevelStatName + names::SubmitStatValueInfix + "3",
        submit + names::LevelNumberStatName + names::SubmitStatValueInfix + "6",
        names::MenuStartedLog,
    };
    // Lines outside the expected list are passed over, so other logging does not disturb the test.
    // An expected line that is missing, repeated or out of order still makes the two vectors
    // differ.
    std::vector<std::string> trace;
    for (const std::string& text : log.Texts())
        if (std::find(expected.begin(), expected.end(), FirstLine(text)) != expected.end())
            trace.push_back(FirstLine(text));
    EXPECT_EQ(trace, expected);

    EXPECT_FALSE(game::ObjectPool::HasPool(T("Pooled"))) << "the pools cleared";
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::PlayerPrefs::GetString(T(names::ProgressMarkerKey), T(""))),
              names::kPadText);
    TavixEngine::AudioSource* source = MusicSource();
    ASSERT_NE(source, nullptr) << "the menu's music";
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_FALSE(Active(static_cast<TavixEngine::GameObject*>(TransformOf(noticeText)->GetParent()->GetGameObject())))
        << "no notices";
    EXPECT_FALSE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::SessionModeFlagKey))));
    EXPECT_EQ(CheckTime(), kMenuNow) << "added as 0.0, then the request's time";
    game::AnalyticsProperties* step = Analytics()->GetPendingEvent(game::AnalyticsEventType::Step);
    ASSERT_NE(step, nullptr) << "the navigation event begun";
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(step->get_Item(T(names::AnalyticsActionKey)))),
              names::MenuOpenedValue);
    EXPECT_FALSE(Active(menuHidden));
    EXPECT_FALSE(BadgeRendererOn());
    TavixEngine::GameObject* header = Find("HeaderPrefab(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(header)) << "the header's copy";
    EXPECT_EQ(TransformOf(header)->GetParent(), TransformOf(camera)) << "under the menu";
    // The height and side come from where the copy is made; the depth is measured from the menu
    // camera, 20 units beyond its own z.
    const TavixEngine::Vector3 at = TransformOf(header)->GetPosition();
    // The fixture's menu has no toolkit camera, so the header stays where it was made.
    EXPECT_EQ(at.x, 280.0f);
    EXPECT_EQ(at.y, 290.0f);
    EXPECT_EQ(at.z, TransformOf(camera)->GetPosition().z + 20.0f);
    auto* anchor = game::AsClass<game::sp2dCameraAnchor>(header->GetComponent(game::TypeOf<game::sp2dCameraAnchor>()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->offset.x, 29.0f);
    EXPECT_EQ(anchor->offset.y, -32.0f);
    auto* widget = game::AsClass<game::HeaderWidget>(header->GetComponent(game::TypeOf<game::HeaderWidget>()));
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->useCatalogBalance);
    // The balance of 1234 has four digits, so four zeros are put in front to reach eight.
    EXPECT_EQ(TextOf(widget->softText), "00001234") << "the soft balance padded to 8";
    EXPECT_EQ(screen->itemCatalog, game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>());
    EXPECT_EQ(screen->prefs, Prefs());
}

TEST_F(MenuScreenTest, TheHeadersAnchorFollowsTheMenusToolkitCameraFromItsCorner)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    // The menu's toolkit camera, switched off so that its extents stay as set: the visible area from (-12, 700)
    // across 960 and down 640, its corner not the origin so that an offset from the origin would show.
    auto* toolkit = AddScriptOf<game::sp2dCamera>(camera);
    toolkit->set_enabled(false);
    toolkit->screenExtents = {-12.0f, 700.0f, 960.0f, -640.0f};
    // Moving the menu away from the origin separates local from world coordinates. The expected
    // local position is (17, 668); a header placed there in world terms would have x 12 and y 661
    // under this parent, and the checks would fail.
    TransformOf(camera)->SetPosition({5.0f, 7.0f, -100.0f});
    // The header's copy is made during the first frame, so more frames follow to let its anchor
    // find the camera and move it.
    RunFrames(3);
    TavixEngine::GameObject* header = Find("HeaderPrefab(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(header));
    auto* anchor = game::AsClass<game::sp2dCameraAnchor>(header->GetComponent(game::TypeOf<game::sp2dCameraAnchor>()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->toolkitCamera, toolkit);
    // Anchor 0 is the extents' first corner (x, y); the offset (29, -32) is added, the z made at stays.
    const TavixEngine::Vector3 local = TransformOf(header)->GetLocalPosition();
    EXPECT_EQ(local.x, -12.0f + 29.0f);
    EXPECT_EQ(local.y, 700.0f - 32.0f);
    EXPECT_EQ(local.z, 20.0f);
}

TEST_F(MenuScreenTest, AStoredProgressMarkerIsKept)
{
    // With a marker already stored the start-up must leave it alone. The first test covers the
    // other side, where no marker exists and the pad text is written.
    TavixEngine::PlayerPrefs::SetStringOrThrow(T(names::ProgressMarkerKey), T("7"));
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::PlayerPrefs::GetString(T(names::ProgressMarkerKey), T(""))), "7");
}

// The store stand-in's setting becomes the session store's ready flag at each start-up: on unless set to 0.
TEST_F(MenuScreenTest, TheStartUpHandsTheStoreStandInSettingToTheSessionStoreAsTheReadyFlag)
{
    StoreFirstPlay(names::NeutralItemText);
    ravlex::String* flag = T(names::StoreReadyFlagKey);
    // The flag starts out missing and the setting was never stored, so the true found after the
    // first frame is the default.
    ASSERT_FALSE(Sessions()->Contains(flag));
    MenuScene();
    RunFrame();
    ASSERT_TRUE(Sessions()->Contains(flag));
    EXPECT_TRUE(ravlex::UnboxValue<bool>(Sessions()->GetValue(flag)));
    const struct {
        int32_t setting;
        // The last row repeats 0 after two rows that gave true, which shows that the flag is
        // overwritten at every start and not merely added once. The -3 shows that any value but 0
        // counts as on.
        bool ready;
    } cases[] = {{0, false}, {1, true}, {-3, true}, {0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        TavixEngine::PlayerPrefs::SetIntOrThrow(T(names::StoreStandInSetting), c.setting);
        // Start is called directly on the same screen, which repeats the whole start-up without
        // building a new scene.
        screen->Start();
        EXPECT_EQ(ravlex::UnboxValue<bool>(Sessions()->GetValue(flag)), c.ready);
    }
}

struct MenuRequestCase {
    const char* name;
    bool played;        // FirstPlayTimeKey holds a time, else the neutral text
    double ageSeconds;  // now minus the stored check time; negative: no check time stored
    bool storedReply;
    bool request;       // FetchD sent
    bool badgeShown;    // the stored reply's badge
};

// The limit lies strictly above sixty seconds: at exactly 60 the stored reply is shown, at 61 a
// new request goes out and the badge waits for its answer. NeverPlayed keeps a reply that would be
// young enough, yet shows nothing and sends nothing, because the first play is tested as well.
const MenuRequestCase kMenuRequestCases[] = {
    {"NeverPlayed", false, 30, true, false, false},
    {"NeverPlayedNoCheckTime", false, -1, false, false, false},
    {"FirstCheck", true, -1, false, true, false},
    {"YoungStoredReply", true, 30, true, false, true},
    {"OldStoredReply", true, 61, true, true, false},
    {"ExactlySixtySeconds", true, 60, true, false, true},
};

class ResultRequestTest : public MenuScreenTest, public ::testing::WithParamInterface<MenuRequestCase>
{
};

TEST_P(ResultRequestTest, TheFirstPlayAndTheCheckTimeDecideTheRequest)
{
    const MenuRequestCase& c = GetParam();
    StoreFirstPlay(c.played ? "1893400000" : names::NeutralItemText);
    // A negative age leaves the key out altogether, which is how the table expresses a menu that
    // has never checked.
    if (c.ageSeconds >= 0)
        StoreCheckTime(kMenuNow - c.ageSeconds);
    if (c.storedReply)
        StoreReply(RecordReply(3, 5, false));
    MenuScene();
    LogCapture log;
    RunFrame();
    EXPECT_EQ(Sends(log), c.request ? std::vector<std::string>{MenuSendLine(names::kPathFetchD)}
                                    : std::vector<std::string>{});
    // Without a request the time stays as stored. If none was stored, the start-up itself adds
    // 0.0, so NeverPlayedNoCheckTime expects 0.0 and not a missing key.
    const double before = c.ageSeconds >= 0 ? kMenuNow - c.ageSeconds : 0.0;
    EXPECT_EQ(CheckTime(), c.request ? kMenuNow : before);
    EXPECT_EQ(Active(screen->resultBadge), c.badgeShown);
}

// The row's name becomes part of the test's name in gtest, so names in this table must be unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, ResultRequestTest, ::testing::ValuesIn(kMenuRequestCases),
                         [](const ::testing::TestParamInfo<MenuRequestCase>& info) { return info.param.name; });

struct MenuRecordCase {
    const char* name;
    int64_t valueC;
    int64_t threshold;
    bool continueFlag;
    bool badge;
    bool limitMark;
};

// The badge needs value C above zero or the continue flag; the limit mark needs value C to reach
// the threshold. With a threshold of 5, a value of 3 shows the badge alone and 5 shows both.
// OnlyTheContinueFlag shows a badge whose count reads "0".
const MenuRecordCase kMenuRecordCases[] = {
    {"NothingPending", 0, 5, false, false, false},
    {"BelowThreshold", 3, 5, false, true, false},
    {"AtThreshold", 5, 5, false, true, true},
    {"AboveThreshold", 7, 5, false, true, true},
    {"OnlyTheContinueFlag", 0, 5, true, true, false},
};

class RecordDisplayTest : public MenuScreenTest, public ::testing::WithParamInterface<MenuRecordCase>
{
};

TEST_P(RecordDisplayTest, ValueCAndTheFlagShowTheBadgeTheCountAndTheLimitMark)
{
    const MenuRecordCase& c = GetParam();
    StoreFirstPlay("1893400000");
    MenuScene();
    RunFrame();
    // The content check is not rearmed here, so the one open request is the one for the result
    // record and index 0 can be answered without looking at its path.
    ASSERT_EQ(transport->callbacks->Count(), 1);
    Answer(0, 1, RecordReply(c.valueC, c.threshold, c.continueFlag));
    EXPECT_EQ(Active(screen->resultBadge), c.badge);
    EXPECT_EQ(Active(screen->resultLimitMark), c.limitMark);
    // The count is compared only when the badge is shown; with a hidden badge its text is left
    // unchecked.
    if (c.badge)
        EXPECT_EQ(TextOf(screen->resultCountText), std::to_string(c.valueC));
    ASSERT_NE(screen->GetResultRecord(), nullptr);
    EXPECT_EQ(screen->GetResultRecord()->stat3, c.valueC);
    EXPECT_EQ(screen->GetResultRecord()->stat9, c.threshold);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordDisplayTest, ::testing::ValuesIn(kMenuRecordCases),
                         [](const ::testing::TestParamInfo<MenuRecordCase>& info) { return info.param.name; });

TEST_F(MenuScreenTest, AReplyIsAddedTheFirstTimeAndSetAfter)
{
    StoreFirstPlay("1893400000");
    MenuScene();
    RunFrame();
    ASSERT_FALSE(Sessions()->Contains(T(names::StatusReplyKey)));
    Answer(0, 1, RecordReply(2, 5, false));
    auto* first = static_cast<game::BackendReply*>(Sessions()->GetValue(T(names::StatusReplyKey)));
    EXPECT_EQ(ravlex::StringToUtf8(first->GetRaw()), RecordReply(2, 5, false));
    // The start-up sent a single request, so the second reply goes straight to the handler. The
    // stored raw text and the count must both change from the first reply to this one.
    MenuScreen::OnResultRecordReply(screen, 1, game::BackendReply::Create(T(RecordReply(4, 5, false).c_str())));
    auto* second = static_cast<game::BackendReply*>(Sessions()->GetValue(T(names::StatusReplyKey)));
    EXPECT_EQ(ravlex::StringToUtf8(second->GetRaw()), RecordReply(4, 5, false));
    EXPECT_EQ(TextOf(screen->resultCountText), "4");
}

TEST_F(MenuScreenTest, FailedAndOtherStatusesStoreNothing)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    struct StatusCase {
        int32_t status;
        bool logged;
    };
    // Statuses 0 and 2 are logged as failures, while 3 is dropped without a line. The reply passed
    // along has value C 3 and the continue flag set, so it would be stored and would show the
    // badge if the status were not looked at.
    for (const StatusCase& c : {StatusCase{0, true}, StatusCase{2, true}, StatusCase{3, false}})
    {
        SCOPED_TRACE(c.status);
        LogCapture log;
        MenuScreen::OnResultRecordReply(screen, c.status,
                                        game::BackendReply::Create(T(RecordReply(3, 5, true).c_str())));
        EXPECT_EQ(log.Contains(names::ResultRecordFailedLog), c.logged);
        EXPECT_FALSE(Sessions()->Contains(T(names::StatusReplyKey)));
        EXPECT_FALSE(Active(screen->resultBadge));
    }
}

TEST_F(MenuScreenTest, TheContinueFlagOpensTheOverlayWhenTheCheckEndsAndIsRefusedWhileIdle)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    game::ContentUpdater* updater = Updater();
    ASSERT_TRUE(updater->idle);
    // Value C is 0 here, so whatever happens next is due to the continue flag alone.
    StoreReply(RecordReply(0, 5, true));
    screen->ShowResultRecord();
    EXPECT_EQ(updater->onFinished, nullptr) << "refused while no check waits";

    // Rearm followed by CheckOnce leaves a check under way, so idle is false. Only in that state
    // does ShowResultRecord leave its callback in onFinished.
    updater->Rearm();
    updater->CheckOnce();
    ASSERT_FALSE(updater->idle);
    screen->ShowResultRecord();
    ASSERT_NE(updater->onFinished, nullptr);
    g_loads.clear();
    // Ending the check calls the waiting callback, which asks for the overlay scene. The load
    // itself shows up in g_loads after the next frame.
    updater->Finish();
    RunFrame();
    EXPECT_EQ(CheckTime(), kMenuNow - 70.0) << "moved back so that the next start asks again";
    EXPECT_EQ(g_loads, (std::vector<std::string>{std::string(names::StatusSceneName) + " (additive)"}));
    EXPECT_EQ(ClickCount(), 0) << "no click without a press";
}

TEST_F(MenuScreenTest, BadStoredRepliesAreLoggedAndShowNothing)
{
    struct BadCase {
        const char* name;
        // The value is built by a function so that the runtime object is created when its row
        // runs, within the test, and not when the table is set up.
        std::function<ravlex::Object*()> value;
        const char* error;
    };
    const BadCase cases[] = {
        {"AnotherType", [] { return static_cast<ravlex::Object*>(ravlex::StringNew("no reply")); },
         "InvalidCastException"},
        {"AMissingMember",
         [] {
             // The data stops after stat4, so the members that the record needs from stat5 on are
             // missing and reading them raises the logged NullReferenceException.
             return static_cast<ravlex::Object*>(game::BackendReply::Create(
                 T("{\"error\":false,\"data\":{\"stat1\":1,\"stat2\":2,\"stat3\":3,\"stat4\":4}}")));
         },
         "NullReferenceException"},
    };
    StoreFirstPlay("1893400000");
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A check time 10 seconds old keeps the start-up from asking again, so it reads the stored
        // reply, which is the path under test.
        StoreCheckTime(kMenuNow - 10);
        Sessions()->SetValue(T(names::StatusReplyKey), c.value());
        MenuScene();
        LogCapture log;
        RunFrame();
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_FALSE(Active(screen->resultBadge));
        EXPECT_TRUE(log.Contains(names::MenuStartedLog)) << "the start-up goes on";
        // The old screen goes before the next row builds its own, so its updates and log lines
        // cannot mix with the next capture.
        TavixEngine::Object::DestroyImmediate(camera, false);
    }
}

TEST_F(MenuScreenTest, EveryStartBeforeTheTutorialShowsTheFirstRunLayoutAndAddsOneExperience)
{
    StoreFirstPlay(names::NeutralItemText);
    StoreTutorialDone(false);
    Prefs()->SetValue(T(names::PlayerXpKey), ravlex::BoxValue<int32_t>(5));
    for (int start = 1; start <= 2; ++start)
    {
        SCOPED_TRACE(start);
        MenuScene();
        RunFrame();
        EXPECT_TRUE(Active(firstRunShown));
        for (TavixEngine::GameObject* hidden : firstRunHidden)
            EXPECT_FALSE(Active(hidden));
        // Each start adds one point: from the stored 5 the first start leaves 6 and the second 7.
        EXPECT_EQ(Prefs()->GetInt(T(names::PlayerXpKey)), 5 + start);
        // The start-up finds these objects by name. Were the first scene's objects left in place,
        // the second start could switch the old ones while the test looks at the new.
        TavixEngine::Object::DestroyImmediate(camera, false);
        TavixEngine::Object::DestroyImmediate(firstRunShown, false);
        for (TavixEngine::GameObject* hidden : firstRunHidden)
            TavixEngine::Object::DestroyImmediate(hidden, false);
        firstRunHidden.clear();
    }
}

TEST_F(MenuScreenTest, AfterTheTutorialTheLayoutAndTheExperienceStay)
{
    StoreFirstPlay(names::NeutralItemText);
    StoreTutorialDone(true);
    Prefs()->SetValue(T(names::PlayerXpKey), ravlex::BoxValue<int32_t>(5));
    MenuScene();
    RunFrame();
    // With the tutorial done the objects keep the state MenuScene gave them: the first-run object
    // inactive, the other four active.
    EXPECT_FALSE(Active(firstRunShown));
    for (TavixEngine::GameObject* hidden : firstRunHidden)
        EXPECT_TRUE(Active(hidden));
    EXPECT_EQ(Prefs()->GetInt(T(names::PlayerXpKey)), 5);
}

struct MenuBadgeCase {
    const char* name;
    int32_t count;
    bool shown;
    const char* sprite;  // the digit shown, when shown
};

// Counts from 1 to 9 show their own digit and larger ones stay at nine, so 12 gives "badge_9".
// Zero and below hide the badge. The lowest and highest int32 values guard against arithmetic on
// the count that would overflow before it is limited.
const MenuBadgeCase kMenuBadgeCases[] = {
    {"Zero", 0, false, ""},          {"MinusOne", -1, false, ""},       {"Lowest", INT32_MIN, false, ""},
    {"One", 1, true, "badge_1"},     {"Three", 3, true, "badge_3"},     {"Nine", 9, true, "badge_9"},
    {"Twelve", 12, true, "badge_9"}, {"Highest", INT32_MAX, true, "badge_9"},
};

class NotificationBadgeTest : public MenuScreenTest, public ::testing::WithParamInterface<MenuBadgeCase>
{
};

TEST_P(NotificationBadgeTest, TheCountChoosesTheSpriteOrHidesIt)
{
    const MenuBadgeCase& c = GetParam();
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    LogCapture log;
    // Called directly, so the count comes from the table and not from the SDK's answer. The log
    // line carries the count as received: 12 is logged as 12 even though a nine is shown.
    screen->ShowNotificationBadge(c.count);
    EXPECT_TRUE(log.Contains(std::string(names::NotificationBadgeLogPrefix) + std::to_string(c.count)));
    EXPECT_EQ(BadgeRendererOn(), c.shown);
    if (c.shown)
        EXPECT_EQ(BadgeSpriteName(), c.sprite);
}

INSTANTIATE_TEST_SUITE_P(Table, NotificationBadgeTest, ::testing::ValuesIn(kMenuBadgeCases),
                         [](const ::testing::TestParamInfo<MenuBadgeCase>& info) { return info.param.name; });

TEST_F(MenuScreenTest, TheBadgeIsSetOnceInTheFirstFrameAfterTheIntro)
{
    StoreFirstPlay(names::NeutralItemText);
    sdk_facade_tests::World().answers["_GetNotificationCount"] = "12";
    MenuScene(true);
    // Three frames run well after the start-up, so the badge is held back by the intro and not
    // merely by being too early.
    RunFrames(3);
    EXPECT_FALSE(screen->badgeShown) << "not while the intro plays";
    EXPECT_FALSE(BadgeRendererOn());
    intro->Stop();
    RunFrame();
    EXPECT_TRUE(screen->badgeShown);
    EXPECT_TRUE(BadgeRendererOn());
    EXPECT_EQ(BadgeSpriteName(), "badge_9");
    // The answer changes to 0 after the badge was set. If the screen asked again in a later frame
    // the badge would disappear, so its staying on proves that badgeShown ends the polling.
    sdk_facade_tests::World().answers["_GetNotificationCount"] = "0";
    RunFrames(3);
    EXPECT_TRUE(BadgeRendererOn()) << "set once";
}

TEST_F(MenuScreenTest, TheBadgeMessageByNameReachesTheScreen)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    // The free function takes the count alone and has to find the screen itself, so the scene must
    // be built before it is called.
    game::ShowMenuNotificationBadge(4);
    EXPECT_TRUE(BadgeRendererOn());
    EXPECT_EQ(BadgeSpriteName(), "badge_4");
}

TEST_F(MenuScreenTest, TheNoticeCountShowsItsNumberOrHidesTheGroup)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    TavixEngine::GameObject* group = TransformOf(noticeText)->GetParent()->GetGameObject() != nullptr
                                         ? static_cast<TavixEngine::GameObject*>(
                                               TransformOf(noticeText)->GetParent()->GetGameObject())
                                         : nullptr;
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(Active(group));
    // The call is static and finds the text without being given a screen. Unlike the badge, the
    // notice text shows a number above nine in full.
    MenuScreen::ShowNoticeCount(27);
    EXPECT_TRUE(Active(group));
    EXPECT_EQ(TextOf(noticeText), "27");
    MenuScreen::ShowNoticeCount(0);
    EXPECT_FALSE(Active(group));
}

struct MenuPlayCase {
    const char* name;
    bool tutorialDone;
    bool inputEnabled;
    std::vector<std::string> loads;
    int clicks;
    bool overlayShown;
    // States whether the press clears checkArmed. The test sets it to true beforehand, so a row
    // with rearmed true expects to find it false after the press.
    bool rearmed;
    int matchCounterAdded;
};

// Before the tutorial the press leads straight to the fight, with two clicks, no overlay and one
// match counted. Afterwards it leads to the loadout, with one click, the overlay shown and the
// content check rearmed. With the input off neither road is taken.
const MenuPlayCase kMenuPlayCases[] = {
    {"FirstFight", false, true, {names::FightSceneName}, 2, false, false, 1},
    {"Loadout", true, true, {names::ScoreResultsNextScene}, 1, true, true, 0},
    {"FirstFightInputOff", false, false, {}, 0, false, false, 0},
    {"LoadoutInputOff", true, false, {}, 0, false, false, 0},
};

class PlayTest : public MenuScreenTest, public ::testing::WithParamInterface<MenuPlayCase>
{
};

TEST_P(PlayTest, TheTutorialAndTheInputChooseTheRoad)
{
    const MenuPlayCase& c = GetParam();
    StoreFirstPlay(names::NeutralItemText);
    StoreTutorialDone(c.tutorialDone);
    MenuScene();
    RunFrame();
    // The start-up left this flag false, so it is set to true here to make the reset by the press
    // visible.
    Sessions()->SetValue(T(names::SessionModeFlagKey), ravlex::BoxValue(true));
    screen->inputEnabled = c.inputEnabled;
    game::ContentUpdater* updater = Updater();
    updater->checkArmed = true;
    const int32_t counterBefore = Analytics()->GetCommonInt(T(names::MatchCounterKey));
    game::LoadingOverlay* overlay = game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
    g_loads.clear();
    screen->Play();
    // This check and the next one apply to all four rows, including those with the input off. The
    // first play time and the session flag are thus written whether or not the press leads
    // anywhere.
    EXPECT_EQ(Prefs()->GetDouble(T(names::FirstPlayTimeKey)), kMenuNow) << "the press's seconds since 1970";
    EXPECT_FALSE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::SessionModeFlagKey))));
    EXPECT_EQ(g_loads, c.loads);
    EXPECT_EQ(ClickCount(), c.clicks);
    // The overlay object may not exist until it is first shown, so it is tested for life before
    // its active state is read.
    EXPECT_EQ(TavixEngine::Alive(overlay->overlay) && overlay->overlay->get_activeSelf(), c.overlayShown);
    EXPECT_EQ(updater->checkArmed, !c.rearmed);
    // The counter is compared as a difference, so the value it had before the press does not
    // matter.
    EXPECT_EQ(Analytics()->GetCommonInt(T(names::MatchCounterKey)) - counterBefore, c.matchCounterAdded);
    if (c.matchCounterAdded > 0)
    {
        EXPECT_NE(Analytics()->GetFightTracker(), nullptr) << "the fight tracked with no match record";
        ASSERT_NE(MusicSource(), nullptr);
        EXPECT_FALSE(MusicSource()->get_isPlaying()) << "the music stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlayTest, ::testing::ValuesIn(kMenuPlayCases),
                         [](const ::testing::TestParamInfo<MenuPlayCase>& info) { return info.param.name; });

TEST_F(MenuScreenTest, ALaterPressKeepsTheFirstPlayTime)
{
    // The press happens at kMenuNow, a different time, so finding the stored text unchanged shows
    // that only a neutral entry is replaced.
    StoreFirstPlay("1893000000");
    MenuScene();
    RunFrame();
    screen->Play();
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::FirstPlayTimeKey))), "1893000000");
}

TEST_F(MenuScreenTest, TheResultButtonMovesTheCheckTimeBackAndLoadsTheOverlay)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    game::SceneLoader* loader = game::GameServices::Instance()->GetSceneLoader();
    g_loads.clear();
    screen->OpenResultOverlay();
    // Seventy seconds is past the sixty second limit that kMenuRequestCases shows, so the next
    // start treats the stored reply as old and asks again.
    EXPECT_EQ(CheckTime(), kMenuNow - 70.0);
    EXPECT_EQ(loader->lastMode, static_cast<int32_t>(game::SceneLoadMode::Additive));
    // The loader already holds the additive mode, but the load is recorded only once a frame has
    // run. The other buttons' loads appear in g_loads directly after the press.
    RunFrame();
    EXPECT_EQ(g_loads, (std::vector<std::string>{std::string(names::StatusSceneName) + " (additive)"}));
    EXPECT_EQ(ClickCount(), 1);
}

struct MenuSyncCase {
    const char* name;
    int32_t status;
    const char* reply;
    int32_t premiumAfter;
    std::vector<std::string> loads;
    bool logged;
};

TEST_F(MenuScreenTest, TheRankButtonSyncsThePremiumBalanceAndOnlyASuccessOpensTheLobby)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    const MenuSyncCase cases[] = {
        {"Success", 1, "{\"error\":false,\"data\":81}", 81, {names::RankResultsNextScene}, false},
        {"Failure", 0, "{\"error\":true,\"data\":{\"messages\":[\"x\"]}}", 23, {}, true},
        {"Offline", 2, "{\"error\":true,\"data\":{\"messages\":[\"x\"]}}", 23, {}, true},
    };
    for (const MenuSyncCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The balance is put back for each row, since the success row leaves 81 behind and the
        // failure rows must show that 23 is kept.
        Prefs()->SetValue(T(names::kPrefPremiumCurrency), ravlex::BoxValue<int32_t>(23));
        g_loads.clear();
        const int32_t sent = transport->callbacks->Count();
        LogCapture log;
        screen->SyncPremiumForRank();
        ASSERT_EQ(transport->callbacks->Count(), sent + 1);
        EXPECT_EQ(Sends(log), (std::vector<std::string>{MenuSendLine(names::kPathChangeBalance)}));
        // The transport answers with code 1 in all rows, so in the failing ones the error stands
        // in the reply. The row's own status is then given to the handler directly. The log test
        // asks only whether the line occurs, so a second failure in the same row does no harm.
        Answer(sent, 1, c.reply);
        if (c.status != 1)
            MenuScreen::OnRankPremiumSynced(screen, c.status, game::BackendReply::Create(T(c.reply)));
        EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), c.premiumAfter);
        EXPECT_EQ(g_loads, c.loads);
        EXPECT_EQ(log.Contains(names::RankSyncFailedLog), c.logged);
    }
}

TEST_F(MenuScreenTest, TheLinkAndSummaryButtonsLoadTheirScenes)
{
    struct LinkCase {
        const char* name;
        // A pointer to the button's handler, so one loop can press four different buttons on the
        // same screen.
        void (MenuScreen::*press)();
        const char* scene;
        bool overlay;
        int clicks;
    };
    const LinkCase cases[] = {
        {"LinkA", &MenuScreen::OpenMenuLinkA, names::MenuLinkSceneA, false, 0},
        {"LinkB", &MenuScreen::OpenMenuLinkB, names::MenuLinkSceneB, true, 1},
        {"Summary", &MenuScreen::OpenSummary, names::LevelSummaryValue, true, 1},
        {"LinkScene", &MenuScreen::OpenLinkScene, names::LinkSceneName, false, 1},
    };
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    game::LoadingOverlay* loading = game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
    for (const LinkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Hiding the overlay and letting two frames pass clears what the previous row showed;
        // without it LinkScene, which expects no overlay, would find the one from Summary.
        loading->Hide();
        RunFrames(2);
        g_loads.clear();
        const int clicksBefore = ClickCount();
        (screen->*c.press)();
        EXPECT_EQ(g_loads, (std::vector<std::string>{c.scene}));
        EXPECT_EQ(TavixEngine::Alive(loading->overlay) && loading->overlay->get_activeSelf(), c.overlay);
        EXPECT_EQ(ClickCount() - clicksBefore, c.clicks);
    }
}

TEST_F(MenuScreenTest, TheHelpButtonShowsPageTenAtDepthTwo)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    screen->OpenHelp();
    TavixEngine::GameObject* popup = Find("HelpPrefab(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(popup));
    EXPECT_EQ(TransformOf(popup)->GetPosition().z, 2.0f);
    auto* info = game::AsClass<game::InfoPopup>(popup->GetComponent(game::TypeOf<game::InfoPopup>()));
    ASSERT_NE(info, nullptr);
    // Page ten must be on while its two neighbours are off, which would catch a page number that
    // is one too high or too low.
    EXPECT_TRUE(info->page10->get_activeSelf());
    EXPECT_FALSE(info->page9->get_activeSelf());
    EXPECT_FALSE(info->page11->get_activeSelf());
}

TEST_F(MenuScreenTest, ThePortalOpensOnlyWithTheBootstrapObject)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    auto portalCalls = [] {
        const auto& calls = sdk_facade_tests::World().calls;
        // Matches the recorded call with its empty argument in full, so a call with any other
        // argument would not be counted.
        return std::count(calls.begin(), calls.end(), std::string("_OpenPelladrome(\"\")"));
    };
    // The services' own bootstrap object goes first.
    TavixEngine::Object::DestroyImmediate(Find(names::kSdkObjectName), false);
    screen->OpenPortal();
    EXPECT_EQ(portalCalls(), 0) << "no bootstrap object";
    // The portal needs both the named object and its PelladromeBootstrap component. The object is
    // therefore made bare first, and the component is added only after the second press has been
    // checked.
    TavixEngine::GameObject* holder = ScriptObject(names::kSdkObjectName);
    screen->OpenPortal();
    EXPECT_EQ(portalCalls(), 0) << "an object without its component";
    AddScriptOf<game::PelladromeBootstrap>(holder);
    screen->OpenPortal();
    EXPECT_EQ(portalCalls(), 1);
}

TEST_F(MenuScreenTest, TheReversedIntroRunsFromItsEndAtDoubleSpeed)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    screen->PlayIntroReversed();
    TavixEngine::AnimationState* state = intro->get_Item(T(names::MenuIntroAnimName));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->get_speed(), -2.0f);
    // A clip that runs backwards has to begin at its end: from 0.5 seconds at speed -2 it reaches
    // the start after a quarter of a second. Begun at 0 it would have nothing left to play.
    EXPECT_FLOAT_EQ(state->get_time(), kMenuIntroSeconds);
    EXPECT_TRUE(intro->get_isPlaying());
}

TEST_F(MenuScreenTest, TheButtonsSwitchedOffTurnOffTheItemsAndTheHandlersThatTestTheInput)
{
    StoreFirstPlay(names::NeutralItemText);
    MenuScene();
    RunFrame();
    // This button is added after the start-up, so its being switched off shows that the screen
    // also reaches buttons that did not exist when it started.
    auto* second = AddScriptOf<game::sp2dButton>(camera);
    screen->SetButtonsEnabled(false);
    EXPECT_FALSE(screen->inputEnabled);
    EXPECT_FALSE(button->get_enabled());
    EXPECT_FALSE(second->get_enabled());
    EXPECT_FALSE(item->get_enabled());

    g_loads.clear();
    LogCapture log;
    const double checkBefore = CheckTime();
    screen->OpenResultOverlay();
    screen->SyncPremiumForRank();
    screen->OpenMenuLinkA();
    screen->OpenMenuLinkB();
    // The overlay's load would not appear before the next frame, so the frame has to pass before
    // an empty g_loads means anything.
    RunFrame();
    EXPECT_TRUE(g_loads.empty());
    EXPECT_TRUE(Sends(log).empty());
    EXPECT_EQ(CheckTime(), checkBefore);
    EXPECT_EQ(ClickCount(), 0);
    screen->OpenLinkScene();
    EXPECT_EQ(g_loads, (std::vector<std::string>{names::LinkSceneName})) << "the link scene does not test the input";

    screen->SetButtonsEnabled(true);
    EXPECT_TRUE(screen->inputEnabled);
    EXPECT_TRUE(button->get_enabled());
    EXPECT_TRUE(item->get_enabled());
}

TEST_F(MenuScreenTest, ReturnSceneStartsAsTheMenu)
{
    ASSERT_NE(MenuScreen::GetReturnScene(), nullptr);
    EXPECT_EQ(ravlex::StringToUtf8(MenuScreen::GetReturnScene()), names::MenuSceneName);
    MenuScreen::SetReturnScene(T(names::ResultsSceneName));
    EXPECT_EQ(ravlex::StringToUtf8(MenuScreen::GetReturnScene()), names::ResultsSceneName);
    // The return scene is static and outlives the test, so the menu is put back for tests that run
    // later. The checks before this line do not stop the test when they fail, so the reset still
    // runs.
    MenuScreen::SetReturnScene(T(names::MenuSceneName));
}

TEST_F(MenuScreenTest, HideResultBadgeDeactivatesIt)
{
    StoreFirstPlay("1893400000");
    MenuScene();
    RunFrame();
    // Value C of 3 brings the badge up first, since hiding a badge that was never shown would
    // prove nothing.
    Answer(0, 1, RecordReply(3, 5, false));
    ASSERT_TRUE(Active(screen->resultBadge));
    screen->HideResultBadge();
    EXPECT_FALSE(Active(screen->resultBadge));
}

} // namespace
