// The score results screen and the mission screen on code-built objects in the player loop: the carrier read and
// gone, the padded score, the rank, bar and gained texts, the best score kept and the rating prompt's count, the
// level-up popup; the mission rows' texts, badges and done looks, and their timeline after a level was reached.
#include "tests/menus/LoadoutFixture.h"

#include "game/fight/FightResults.h"
#include "game/fight/LevelProgress.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/MissionScreen.h"
#include "game/menus/ScoreResultsScreen.h"
#include "game/services/FightTracker.h"
#include "game/services/RatePrompt.h"
#include "game/sprites/sp2dTextMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace names = game::names;
using loadout_test::Padded;

// Points needed: rank 0 40, rank 1 100, rank 2 none.
const char* const kRanks = R"([{"points_needed":40,"value":1},{"points_needed":100,"value":2},{"value":3}])";

struct Results {
    int64_t score = 0;
    int32_t balance = 0, startPoints = 0, collected = 0, premiumCollected = 0;
};

class ScoreResultsTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        const std::string path = std::string(names::kConfigFolder) + "/" + names::kConfigRankTable;
        resources->m_Container.erase(Lowered(path));
        ListText(path, kRanks);
        // The store takes a rank only when the rank table has it.
        Prefs()->Load(T(DefaultPrefs().c_str()), T(kRanks));
        Store(std::string(names::MusicPathPrefix) + names::ResultsMusicName,
              Wrap<TavixEngine::AudioClip>(NewClip(names::ResultsMusicName, 4096)));
    }
    static std::string Lowered(std::string text)
    {
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    }

    // The results scene: the carrier the fight left, the camera object with the screen's texts, bar, mark, the
    // level-up popup and the object hidden at the start; the screen wakes when the camera object is activated.
    game::ScoreResultsScreen* ResultsScene(const Results& r)
    {
        // The fight's tracking and its end's report, which the screen completes and sends.
        Analytics()->fightTracker = ravlex::New<game::FightTracker>();
        Analytics()->fightTracker->analytics = Analytics();
        Analytics()->BeginEvent(game::AnalyticsEventType::FightEnd);
        carrierObject = ScriptObject(names::kResultsCarrierObjectName);
        auto* carrier = AddScriptOf<game::FightResultsCarrier>(carrierObject);
        carrier->score = r.score;
        carrier->balance = r.balance;
        carrier->startPoints = r.startPoints;
        carrier->collected = r.collected;
        carrier->premiumCollected = r.premiumCollected;
        camera = ScriptObject(names::UiCameraName);
        scoreText = TextChild(names::ResultsScoreTextName, camera);
        levelText = TextChild(names::ResultsLevelTextName, camera);
        xpText = TextChild(names::XpTextName, camera);
        gainedText = TextChild(names::XpGainedTextName, camera);
        newBest = ScriptObject(names::NewBestMarkName, camera);
        TavixEngine::GameObject* barObject = ScriptObject(names::XpBarName, camera, false);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshFilter);
        AddComponent(static_cast<::GameObject*>(barObject->m_CachedPtr), ClassIDs::MeshRenderer);
        bar = AddScriptOf<game::sp2dSlicedSprite>(barObject);
        bar->sourceCollection = icons;
        barObject->SetActive(true);
        popup = ScriptObject("LevelUpPopup", camera, false);
        popupAnimation = AddAnimation(popup, {MakeClip("LevelUpIn", 0.5f)});
        hidden = ScriptObject("HiddenOnStart", camera);
        camera->SetActive(false);
        screen = AddScriptOf<game::ScoreResultsScreen>(camera);
        // The header with its two amounts, which this screen fills with the fight's.
        TavixEngine::GameObject* header = HeaderPrefab();
        auto* widget = game::AsClass<game::HeaderWidget>(header->GetComponent(game::TypeOf<game::HeaderWidget>()));
        widget->firstAmount = TextChild("FirstAmount", header);
        widget->secondAmount = TextChild("SecondAmount", header);
        screen->headerWidgetPrefab = header;
        screen->levelUpPopup = popup;
        screen->levelUpNewText = TextChild("NewLevel", popup);
        screen->levelUpOldText = TextChild("OldLevel", popup);
        screen->hiddenOnStart = hidden;
        camera->SetActive(true);
        RunFrame();
        return screen;
    }
    int32_t Prompts() { return CountNamed("RatePrompt"); }
    int32_t CountNamed(const char* name)
    {
        auto* all = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::GameObject>()));
        int32_t count = 0;
        for (int32_t i = 0; i < all->Length(); ++i)
            if (ravlex::StringToUtf8(static_cast<TavixEngine::GameObject*>((*all)[i])->get_name()) == name)
                ++count;
        return count;
    }

    TavixEngine::GameObject* carrierObject = nullptr;
    TavixEngine::GameObject* camera = nullptr;
    TavixEngine::GameObject* scoreText = nullptr;
    TavixEngine::GameObject* levelText = nullptr;
    TavixEngine::GameObject* xpText = nullptr;
    TavixEngine::GameObject* gainedText = nullptr;
    TavixEngine::GameObject* newBest = nullptr;
    TavixEngine::GameObject* popup = nullptr;
    TavixEngine::GameObject* hidden = nullptr;
    TavixEngine::Animation* popupAnimation = nullptr;
    game::sp2dSlicedSprite* bar = nullptr;
    game::ScoreResultsScreen* screen = nullptr;
};

// The start-up: the way back to this screen, the carrier gone while its values were used, the padded score, the
// rank padded to 2, the bar at points over the rank's need times 110, the points and need, the gain padded to 4,
// the header with the fight's two amounts, the object hidden at the start.
TEST_F(ScoreResultsTest, TheStartUpShowsTheCarriersResults)
{
    struct Case {
        int64_t score;
        int32_t rank, points;
        std::string shownScore;
    };
    const Case cases[] = {{1234, 0, 0, Padded("1234", 9)}, {987654321, 1, 50, "987654321"},
                          {12345678901, 0, 40, "12345678901"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SetPrefInt(names::kPrefRank, c.rank);
        SetPrefInt(names::kPrefRankPoints, c.points);
        ResultsScene({.score = c.score, .balance = 75, .startPoints = 60, .collected = 33, .premiumCollected = 4});
        EXPECT_EQ(ravlex::StringToUtf8(game::MenuScreen::s_returnScene), names::ResultsSceneName);
        EXPECT_FALSE(TavixEngine::Alive(carrierObject)) << "gone from the next frame";
        EXPECT_EQ(TextOf(scoreText), c.shownScore);
        EXPECT_EQ(TextOf(levelText), names::ResultsLevelPrefix + Padded(std::to_string(c.rank), 2));
        const float needed = c.rank == 0 ? 40.0f : 100.0f;
        EXPECT_FLOAT_EQ(bar->panelSize.x, static_cast<float>(c.points) / needed * 110.0f);
        EXPECT_FLOAT_EQ(bar->panelSize.y, 10.0f);
        EXPECT_EQ(TextOf(xpText), std::to_string(c.points) + names::kPathSeparator + (c.rank == 0 ? "40" : "100"));
        EXPECT_EQ(TextOf(gainedText), names::AmountPrefixText + Padded("15", 4));
        EXPECT_FALSE(hidden->get_activeSelf());
        TavixEngine::GameObject* header = TavixEngine::GameObject::Find(T("HeaderPrefab(Clone)"));
        ASSERT_TRUE(TavixEngine::Alive(header));
        EXPECT_EQ(TransformOf(header)->GetParent(), TransformOf(camera));
        EXPECT_EQ(TransformOf(header)->GetPosition().z, 10.0f);
        header->set_name(T("SeenHeader"));
        TransformOf(camera)->SetParent(nullptr, false);
        camera->set_name(T("OldCamera"));
        camera->SetActive(false);
    }
}

// A rank the table has no need for draws the bar at width 0, not at a width without end; its texts still show.
TEST_F(ScoreResultsTest, ARankWithoutANeedDrawsAnEmptyBar)
{
    SetPrefInt(names::kPrefRank, 2);
    SetPrefInt(names::kPrefRankPoints, 70);
    ResultsScene({.score = 5});
    EXPECT_EQ(bar->panelSize.x, 0.0f);
    EXPECT_TRUE(std::isfinite(bar->panelSize.x));
    EXPECT_EQ(TextOf(levelText), names::ResultsLevelPrefix + Padded("2", 2));
}

// The best score: an equal score is no new best; a higher one is stored whole and shows the mark; online the count
// of bests grows and the rating prompt opens at 3, 6 and 9 only while enabled; offline the count stays.
TEST_F(ScoreResultsTest, ANewBestIsStoredAndEveryThirdOnlineOneOpensThePrompt)
{
    struct Case {
        const char* what;
        int64_t stored, score;
        bool online;
        int32_t countBefore;
        bool promptEnabled;
        bool best;
        int32_t countAfter, prompts;
    };
    const Case cases[] = {
        {"equal", 4321, 4321, true, 2, true, false, 2, 0},
        {"third online", 4321, 5000, true, 2, true, true, 3, 1},
        {"sixth, prompt off", 100, 200, true, 5, false, true, 6, 0},
        {"twelfth", 100, 200, true, 11, true, true, 12, 0},
        {"offline", 100, 200, false, 2, true, true, 2, 0},
        {"past 32 bits", 5000000000LL, 4999999999LL, true, 2, true, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs()->SetValue(T(names::kLeaderboardId), ravlex::BoxValue(c.stored));
        SetPrefInt(names::NewBestCountKey, c.countBefore);
        Prefs()->SetValue(T(names::RatePromptEnabledKey), ravlex::BoxValue(c.promptEnabled));
        Reachable(c.online);
        const int32_t promptsBefore = Prompts();
        ResultsScene({.score = c.score});
        EXPECT_EQ(newBest->get_activeSelf(), c.best);
        ravlex::String* storedText = Prefs()->GetString(T(names::kLeaderboardId));
        EXPECT_EQ(ravlex::StringToUtf8(storedText), std::to_string(c.best ? c.score : c.stored));
        EXPECT_EQ(PrefInt(names::NewBestCountKey), c.countAfter);
        EXPECT_EQ(Prompts() - promptsBefore, c.prompts);
        TransformOf(camera)->SetParent(nullptr, false);
        camera->set_name(T("OldCamera"));
        camera->SetActive(false);
    }
}

// The level-up popup: active, its clip playing, the level reached and the one before.
TEST_F(ScoreResultsTest, TheLevelUpShowsTheNewLevelAndTheOneBefore)
{
    ResultsScene({.score = 1});
    screen->ShowLevelUp(7);
    EXPECT_TRUE(popup->get_activeSelf());
    EXPECT_TRUE(popupAnimation->get_isPlaying());
    EXPECT_EQ(TextOf(screen->levelUpNewText), "7");
    EXPECT_EQ(TextOf(screen->levelUpOldText), "6");
}

// Without the fight's carrier the start-up stops at the null reference, logged; the scene stays.
TEST_F(ScoreResultsTest, WithoutTheCarrierTheStartUpStopsAtTheNullReference)
{
    LogCapture log;
    camera = ScriptObject(names::UiCameraName, nullptr, false);
    AddScriptOf<game::ScoreResultsScreen>(camera);
    camera->SetActive(true);
    RunFrame();
    EXPECT_GE(log.Count("NullReferenceException"), 1) << log.All();
    EXPECT_TRUE(TavixEngine::Alive(camera));
}

// One row's text by its tally, its badge and its done looks.
class MissionRowTest : public ScoreResultsTest
{
protected:
    game::MissionRow* Row()
    {
        TavixEngine::GameObject* root = ScriptObject(names::MissionRowRootName, nullptr, false);
        check = Look(names::MissionCheckChild, root);
        text = TextChild(names::CurrentPriceTextChild, root);
        for (const char* badge : {names::MissionNumberChild1, names::MissionNumberChild2, names::MissionNumberChild3})
            badges.push_back(Look(badge, root));
        auto* row = AddScriptOf<game::MissionRow>(root);
        root->SetActive(true);
        return row;
    }
    static bool Drawn(TavixEngine::GameObject* object)
    {
        return game::AsClass<TavixEngine::Renderer>(object->get_renderer())->get_enabled();
    }
    std::vector<bool> Badges() { return {Drawn(badges[0]), Drawn(badges[1]), Drawn(badges[2])}; }
    TavixEngine::GameObject* text = nullptr;
    TavixEngine::GameObject* check = nullptr;
    std::vector<TavixEngine::GameObject*> badges;
};

TEST_F(MissionRowTest, TheTextTellsHowFarTheTargetIs)
{
    struct Case {
        bool perRun;
        int32_t target, level, best;
        std::string shown;
    };
    const Case cases[] = {
        {true, 5, 9, 3, std::string("Win") + names::MissionBestPrefix + "3" + names::MissionBestSuffix},
        {false, 5, 3, 9, std::string("Win") + names::MissionLeftPrefix + "2" + names::MissionLeftSuffix},
        {false, 5, 5, 0, "Win"},
        {true, 5, 0, 7, "Win"},
    };
    for (const Case& c : cases) {
        game::MissionRow* row = Row();
        row->Show(false, T("Win"), false, 2, c.perRun, c.target, c.level, c.best);
        EXPECT_EQ(TextOf(text), c.shown);
        EXPECT_EQ(Badges(), (std::vector<bool>{false, true, false}));
        EXPECT_FALSE(Drawn(check));
        badges.clear();
        // Put away, so the next row's parts are the ones found by name.
        game::AsClass<TavixEngine::GameObject>(row->GetGameObject())->SetActive(false);
    }
}

TEST_F(MissionRowTest, ADoneMissionShowsItsMarkNoBadgeAndAFadedText)
{
    game::MissionRow* row = Row();
    const TavixEngine::Color before = row->textColor;
    row->Show(false, T("Done one"), true, 1, false, 5, 9, 0);
    EXPECT_TRUE(Drawn(check));
    EXPECT_EQ(Badges(), (std::vector<bool>{false, false, false}));
    auto* mesh = game::AsClass<game::sp2dTextMesh>(text->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
    EXPECT_FLOAT_EQ(mesh->CurrentColor().a, 0.6f);
    EXPECT_FLOAT_EQ(mesh->CurrentColor().r, before.r);
}

TEST_F(MissionRowTest, TheRowRoutineWaitsThenShowsAndCannotBeReset)
{
    auto* routine = ravlex::New<game::MissionRowRoutine>();
    routine->delay = 0.5f;
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(routine->state, 1);
    EXPECT_NE(routine->get_Current(), nullptr);
    routine->Dispose();
    EXPECT_EQ(routine->state, -1);
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_THROW(routine->Reset(), ravlex::ScriptException);
}

} // namespace
