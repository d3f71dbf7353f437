// The combo row on the fight scene's objects: the icons in a row under the anchor with the picture of each kind,
// the hit sounds' numbers, the success's pay (points times the multiplier, coins, the statistic, the tutorial), the
// failure by a miss of any serial, the reports that change nothing, the delayed removals and the close at once.
#include "tests/fight_flow/GameFlowSceneFixture.h"
#include "tests/tween/ScriptRaised.h"

#include "game/fight/FightEnums.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/PickupItem.h"

#include "scripting/script/Animation.h"

#include <gtest/gtest.h>

namespace {

using game::ComboIcon;

// Where the icon prefab and the row's anchor stand; an icon's own place becomes its place under the anchor.
const TavixEngine::Vector3 kComboIconPrefabAt{14, 38, 3};
const TavixEngine::Vector3 kComboAnchorAt{240, 250, -5};
constexpr int32_t kComboMultiplier = 3;

class ComboChallengeTest : public GameFlowSceneTest
{
protected:
    void Arm(bool tutorialDone = true, bool withTutorial = false)
    {
        for (int32_t n = 1; n <= 4; ++n)
            StoreSound(std::string(names::kComboHitSoundPrefix) + std::to_string(n) + names::kComboHitSoundSuffix);
        StoreSound(names::kSoundComboSuccess);
        StoreSound(names::kSoundComboFail);
        StartedScene({.tutorialDone = tutorialDone});
        if (withTutorial)
            AddScriptOf<game::FightTutorial>(ObjectOf(flowManager));
        flowManager->multiplier = kComboMultiplier;
        hud->alertAnimation = AddAnimation(ScriptObject(names::kAlertObjectName),
                                           {MakeClip(names::kAlertClipA, 0.5f), MakeClip(names::kAlertClipB, 0.5f)});
        anchor = Root(names::kComboAnchorObjectName);
        TransformOf(anchor)->SetPosition(kComboAnchorAt);
        TavixEngine::GameObject* panel = Root("ComboPanel");
        AddAnimation(panel, {MakeClip(names::kAnimComboSuccess, 0.5f), MakeClip(names::kAnimComboFail, 0.5f)});
        TavixEngine::GameObject* icon = Root("ComboIcon");
        TransformOf(icon)->SetPosition(kComboIconPrefabAt);
        AddScriptOf<ComboIcon>(icon);
        AddAnimation(icon, {MakeClip(names::kAnimIconHit, 0.25f), MakeClip(names::kAnimIconMiss, 0.25f)});
        game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "icon"})});
        // A sprite of another name first, which no field takes.
        for (const char* part : {"IconBackground"})
            TransformOf(ObjectOf(NewSprite(collection, 0, part)))->SetParent(TransformOf(icon), false);
        for (const char* part : names::kIconPartNames)
            TransformOf(ObjectOf(NewSprite(collection, 0, part)))->SetParent(TransformOf(icon), false);
        // The coin drops are copies of two plain objects, counted by name.
        pickups->prefabCategory0A = Root("CoinA");
        pickups->prefabCategory0B = Root("CoinB");
        combo->panelPrefab = panel;
        combo->iconPrefab = icon;
        // The challenge's start finds the flow and the sound player.
        RunFrame();
        ASSERT_EQ(combo->gameFlow, flowManager);
        ASSERT_NE(combo->soundPlayer, nullptr);
    }
    void StoreSound(const std::string& name)
    {
        Store(std::string(names::SoundPathPrefix) + name, Wrap<TavixEngine::AudioClip>(NewClip(name.c_str(), 441)));
    }
    void ShowRow(int32_t key, const std::vector<int32_t>& kinds, int32_t firstSerial)
    {
        auto* list = ravlex::New<ravlex::List<int32_t>>();
        for (int32_t kind : kinds)
            list->Add(kind);
        combo->Show(key, list, firstSerial);
    }
    ComboIcon* Icon(int32_t index)
    {
        return game::AsClass<ComboIcon>(combo->icons->get_Item(index)->GetComponent(game::TypeOf<ComboIcon>()));
    }
    static bool Shown(game::sp2dSprite* part) { return RendererOf(ObjectOf(part))->get_enabled(); }
    // The clip names of the sounds playing at the panel, in the order they began.
    std::vector<std::string> PanelSounds()
    {
        std::vector<std::string> sounds;
        TavixEngine::Transform* at = TransformOf(combo->panel);
        for (int32_t i = 0; i < at->get_childCount(); ++i) {
            auto* object = game::AsClass<TavixEngine::GameObject>(at->GetChild(i)->GetGameObject());
            auto* source =
                game::AsClass<TavixEngine::AudioSource>(object->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
            sounds.push_back(NameOf(source->get_clip()));
        }
        return sounds;
    }
    static std::string NameOf(TavixEngine::Object* object) { return U8(object->get_name()); }
    int32_t ActiveCoins() { return CountNamed("CoinA(Clone)") + CountNamed("CoinB(Clone)"); }
    int32_t CombosCounted()
    {
        return flowManager->GetLevelProgress()->GetLevelStat(game::StatKind::Stat27);
    }
    bool AlertPlaying(const char* clip) { return hud->alertAnimation->IsPlaying(S(clip)); }
    bool IconsAlive(const std::vector<TavixEngine::GameObject*>& icons)
    {
        for (TavixEngine::GameObject* icon : icons)
            if (!TavixEngine::Alive(icon))
                return false;
        return true;
    }
    bool IconsGone(const std::vector<TavixEngine::GameObject*>& icons)
    {
        for (TavixEngine::GameObject* icon : icons)
            if (TavixEngine::Alive(icon))
                return false;
        return true;
    }
    std::vector<TavixEngine::GameObject*> RowIcons()
    {
        std::vector<TavixEngine::GameObject*> icons;
        for (int32_t i = 0; i < combo->icons->Count(); ++i)
            icons.push_back(combo->icons->get_Item(i));
        return icons;
    }

    TavixEngine::GameObject* anchor = nullptr;
};

TEST_F(ComboChallengeTest, ShowPlacesOneIconPerKindInARowUnderTheAnchorWithEachKindsPicture)
{
    Arm();
    // Every kind of the table, and kinds without a picture, in an order no table row follows.
    const std::vector<int32_t> kinds = {17, 3, 8,  0,  21, 6,  12, 4,  15, 2,  5, 7,
                                        9,  10, 1, 20, 11, 14, 19, 22, 13, 16, 18};
    ShowRow(7, kinds, 40);
    EXPECT_TRUE(combo->IsActive());
    EXPECT_FALSE(combo->done);
    EXPECT_EQ(combo->key, 7);
    EXPECT_EQ(combo->remaining, static_cast<int32_t>(kinds.size()));
    EXPECT_EQ(combo->GetMarkersToPlace(), static_cast<int32_t>(kinds.size()));
    ASSERT_TRUE(TavixEngine::Alive(combo->panel));
    EXPECT_NE(combo->panel, combo->panelPrefab);
    EXPECT_TRUE(AlertPlaying(names::kAlertClipB));
    ASSERT_EQ(combo->icons->Count(), static_cast<int32_t>(kinds.size()));
    // The picture each kind shows, by the icon's field order: kind 8, 0-2, 6, 20-22, 11-13, 14-16, 17-19.
    auto pictureIndex = [](int32_t kind) {
        if (kind == 8) return 0;
        if (kind <= 2) return 1;
        if (kind == 6) return 2;
        if (kind >= 20 && kind <= 22) return 3;
        if (kind >= 11 && kind <= 13) return 4;
        if (kind >= 14 && kind <= 16) return 5;
        if (kind >= 17 && kind <= 19) return 6;
        return -1;
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        ComboIcon* icon = Icon(static_cast<int32_t>(i));
        EXPECT_EQ(icon->kind, kinds[i]);
        EXPECT_EQ(icon->GetSerial(), 40 + static_cast<int32_t>(i) + 1);
        EXPECT_EQ(icon->state, 0);
        TavixEngine::Transform* at = TransformOf(ObjectOf(icon));
        EXPECT_EQ(at->GetParent(), TransformOf(anchor)) << i;
        const TavixEngine::Vector3 position = at->GetPosition();
        EXPECT_FLOAT_EQ(position.x, kComboAnchorAt.x + kComboIconPrefabAt.x + 52.0f * static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(position.y, kComboAnchorAt.y + kComboIconPrefabAt.y) << i;
        EXPECT_FLOAT_EQ(position.z, kComboAnchorAt.z + kComboIconPrefabAt.z) << i;
        game::sp2dSprite* pictures[] = {icon->iconKind8,       icon->iconKinds0to2,   icon->iconKind6,
                                        icon->iconKinds20to22, icon->iconKinds11to13, icon->iconKinds14to16,
                                        icon->iconKinds17to19};
        for (int32_t p = 0; p < 7; ++p) {
            ASSERT_NE(pictures[p], nullptr);
            EXPECT_EQ(NameOf(pictures[p]), names::kIconPartNames[p]);
            EXPECT_EQ(Shown(pictures[p]), p == pictureIndex(kinds[i])) << "kind " << kinds[i] << " picture " << p;
        }
        EXPECT_EQ(NameOf(icon->hitMark), names::kIconPartName8);
        EXPECT_EQ(NameOf(icon->missMark), names::kIconPartName9);
        EXPECT_FALSE(Shown(icon->hitMark));
        EXPECT_FALSE(Shown(icon->missMark));
    }
}

// One table of rows: the reports in order (a hit, a miss, or a report of another key), and what the row comes to.
struct ComboReport {
    char what;  // 'h' hit, 'm' miss
    int32_t key;
    int32_t serial;
};
struct ComboRowCase {
    const char* name;
    int32_t length;
    std::vector<ComboReport> reports;
    std::vector<std::string> sounds;  // at the panel, in order
    std::vector<int32_t> states;      // of the icons
    bool succeeded;
    bool failed;
};

std::string ComboHitSound(int32_t number)
{
    return std::string(names::kComboHitSoundPrefix) + std::to_string(number) + names::kComboHitSoundSuffix;
}

TEST_F(ComboChallengeTest, TheRowsReportsTickCrossPayOrFailByTheTable)
{
    // The row's key is 4 and its serials 11 on.
    const ComboRowCase cases[] = {
        {"five hits in a mixed order", 5,
         {{'h', 4, 13}, {'h', 4, 11}, {'h', 4, 15}, {'h', 4, 12}, {'h', 4, 14}},
         {ComboHitSound(1), ComboHitSound(1), ComboHitSound(2), ComboHitSound(3), ComboHitSound(4),
          names::kSoundComboSuccess},
         {1, 1, 1, 1, 1}, true, false},
        {"three of five hit, then a miss", 5,
         {{'h', 4, 11}, {'h', 4, 12}, {'h', 4, 13}, {'m', 4, 15}},
         {ComboHitSound(1), ComboHitSound(1), ComboHitSound(2), names::kSoundComboFail},
         {1, 1, 1, 0, 2}, false, true},
        {"a row of three sounds from 2", 3,
         {{'h', 4, 12}, {'h', 4, 13}, {'h', 4, 11}},
         {ComboHitSound(2), ComboHitSound(3), ComboHitSound(4), names::kSoundComboSuccess},
         {1, 1, 1}, true, false},
        {"a hit outside the row and another key's reports change nothing", 2,
         {{'h', 4, 30}, {'h', 5, 11}, {'m', 5, 12}, {'h', 4, 12}},
         {ComboHitSound(3)},
         {0, 1}, false, false},
        {"a miss outside the row fails it with no cross", 3,
         {{'h', 4, 11}, {'m', 4, 99}, {'h', 4, 12}, {'m', 4, 13}},
         {ComboHitSound(2), names::kSoundComboFail},
         {1, 0, 0}, false, true},
        {"reports after the success change nothing", 1,
         {{'h', 4, 11}, {'m', 4, 11}, {'h', 4, 11}},
         {ComboHitSound(4), names::kSoundComboSuccess},
         {1}, true, false},
    };
    Arm();
    for (const ComboRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t scoreBefore = flowManager->GetScore();
        const int32_t coinsBefore = ActiveCoins();
        const int32_t countedBefore = CombosCounted();
        ShowRow(4, std::vector<int32_t>(static_cast<size_t>(c.length), 0), 10);
        for (const ComboReport& r : c.reports) {
            if (r.what == 'h')
                combo->RegisterHit(r.key, r.serial);
            else
                combo->RegisterMiss(r.key, r.serial);
        }
        EXPECT_EQ(PanelSounds(), c.sounds);
        for (int32_t i = 0; i < c.length; ++i)
            EXPECT_EQ(Icon(i)->state, c.states[static_cast<size_t>(i)]) << i;
        for (int32_t i = 0; i < c.length; ++i) {
            EXPECT_EQ(Shown(Icon(i)->hitMark), c.states[static_cast<size_t>(i)] == 1) << i;
            EXPECT_EQ(Shown(Icon(i)->missMark), c.states[static_cast<size_t>(i)] == 2) << i;
        }
        auto* panelAnimation = game::AsClass<TavixEngine::Animation>(
            combo->panel->GetComponent(game::TypeOf<TavixEngine::Animation>()));
        EXPECT_EQ(panelAnimation->IsPlaying(S(names::kAnimComboSuccess)), c.succeeded);
        EXPECT_EQ(panelAnimation->IsPlaying(S(names::kAnimComboFail)), c.failed);
        EXPECT_EQ(combo->done, c.succeeded || c.failed);
        EXPECT_EQ(combo->Contains(11), !(c.succeeded || c.failed));
        EXPECT_EQ(flowManager->GetScore() - scoreBefore, c.succeeded ? 5000 * kComboMultiplier : 0);
        EXPECT_EQ(ActiveCoins() - coinsBefore, c.succeeded ? 15 : 0);
        EXPECT_EQ(CombosCounted() - countedBefore, c.succeeded ? 1 : 0);
        // The ended row is gone within a second; an open one is closed at once.
        RunFrames(40);
        if (combo->IsActive())
            combo->Close();
        ASSERT_FALSE(combo->IsActive());
    }
}

TEST_F(ComboChallengeTest, TheIconsGoAfterAThirdOfASecondAndThePanelAfterASecond)
{
    Arm();
    for (const bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "failure");
        ShowRow(2, {0, 6}, 0);
        const std::vector<TavixEngine::GameObject*> icons = RowIcons();
        TavixEngine::GameObject* panel = combo->panel;
        if (success) {
            combo->RegisterHit(2, 1);
            combo->RegisterHit(2, 2);
        } else {
            combo->RegisterMiss(2, 2);
        }
        ASSERT_TRUE(combo->done);
        EXPECT_TRUE(AlertPlaying(names::kAlertClipB));
        // Frames of a tenth of a second: the icons stand for 0.3 s, the panel for 1 s.
        for (int32_t frame = 1; frame <= 12; ++frame) {
            RunFrame(0.1);
            const double elapsed = 0.1 * frame;
            if (elapsed < 0.25) {
                EXPECT_TRUE(IconsAlive(icons)) << frame;
            }
            if (elapsed > 0.35) {
                EXPECT_TRUE(IconsGone(icons)) << frame;
            }
            if (elapsed < 0.95) {
                EXPECT_TRUE(TavixEngine::Alive(panel)) << frame;
                EXPECT_TRUE(combo->IsActive()) << frame;
            }
            if (elapsed > 1.05) {
                EXPECT_FALSE(TavixEngine::Alive(panel)) << frame;
                EXPECT_FALSE(combo->IsActive()) << frame;
                EXPECT_TRUE(AlertPlaying(names::kAlertClipA)) << frame;
            }
        }
    }
}

TEST_F(ComboChallengeTest, CloseWhileTheRowShowsRemovesPanelAndIconsAtOnceAndOtherwiseDoesNothing)
{
    Arm();
    // Closed before any row: nothing, not even the alert.
    combo->Close();
    EXPECT_FALSE(AlertPlaying(names::kAlertClipA));
    ShowRow(9, {8, 3, 14}, 20);
    const std::vector<TavixEngine::GameObject*> icons = RowIcons();
    TavixEngine::GameObject* panel = combo->panel;
    combo->Close();
    EXPECT_FALSE(combo->IsActive());
    EXPECT_TRUE(AlertPlaying(names::kAlertClipA));
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(panel));
    EXPECT_TRUE(IconsGone(icons));
    // A closed row takes no reports and holds no serial.
    EXPECT_FALSE(combo->Contains(21));
    combo->RegisterHit(9, 21);
    combo->RegisterMiss(9, 22);
    EXPECT_FALSE(combo->done);
    EXPECT_EQ(combo->remaining, 3);
}

// The controller's start begins the first phase before the challenge's own start may have run: a row shown then
// finds the flow and the sound player itself.
TEST_F(ComboChallengeTest, ARowShownBeforeTheChallengesStartFindsTheFlowAndTheSoundPlayer)
{
    Arm();
    combo->gameFlow = nullptr;
    combo->soundPlayer = nullptr;
    ShowRow(6, {11, 20}, 70);
    EXPECT_EQ(combo->gameFlow, flowManager);
    ASSERT_NE(combo->soundPlayer, nullptr);
    EXPECT_TRUE(AlertPlaying(names::kAlertClipB));
    combo->RegisterHit(6, 71);
    EXPECT_EQ(PanelSounds(), std::vector<std::string>{ComboHitSound(3)});
}

// An ended row closed at once (the throw's cancel) keeps its removals pending; a row shown before they run takes
// the old icons away now and keeps its own panel and icons past both delays.
TEST_F(ComboChallengeTest, ARowShownWhileTheLastRowsRemovalsArePendingKeepsItsOwnPanelAndIcons)
{
    Arm();
    ShowRow(1, {0, 1}, 0);
    const std::vector<TavixEngine::GameObject*> oldIcons = RowIcons();
    combo->RegisterHit(1, 1);
    combo->RegisterHit(1, 2);
    ASSERT_TRUE(combo->done);
    combo->Close();
    RunFrame(0.1);
    EXPECT_TRUE(IconsAlive(oldIcons)) << "the ended row's icons wait for their delay";
    ShowRow(2, {8, 6, 14}, 2);
    RunFrame();
    EXPECT_TRUE(IconsGone(oldIcons));
    const std::vector<TavixEngine::GameObject*> icons = RowIcons();
    TavixEngine::GameObject* panel = combo->panel;
    for (int32_t frame = 0; frame < 12; ++frame)
        RunFrame(0.1);
    EXPECT_TRUE(combo->IsActive());
    EXPECT_TRUE(TavixEngine::Alive(panel));
    EXPECT_TRUE(IconsAlive(icons));
    EXPECT_TRUE(combo->Contains(3));
}

// A row shown over one still on screen, showing or ended with its close pending: the old panel and icons go at
// once, and the new row keeps its own past both of the old row's delays.
TEST_F(ComboChallengeTest, ARowShownOverOneStillOnScreenRemovesTheOldRowAndKeepsItsOwn)
{
    Arm();
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the old row ended" : "the old row showing");
        ShowRow(4, {0, 6, 11}, 10);
        const std::vector<TavixEngine::GameObject*> oldIcons = RowIcons();
        TavixEngine::GameObject* oldPanel = combo->panel;
        combo->RegisterHit(4, 11);
        if (ended)
            combo->RegisterMiss(4, 12);
        ASSERT_EQ(combo->done, ended);
        RunFrame(0.1);
        ShowRow(5, {8, 14}, 40);
        const std::vector<TavixEngine::GameObject*> icons = RowIcons();
        TavixEngine::GameObject* panel = combo->panel;
        RunFrame();
        EXPECT_FALSE(TavixEngine::Alive(oldPanel));
        EXPECT_TRUE(IconsGone(oldIcons));
        for (int32_t frame = 0; frame < 12; ++frame)
            RunFrame(0.1);
        EXPECT_TRUE(combo->IsActive());
        EXPECT_FALSE(combo->done);
        EXPECT_TRUE(TavixEngine::Alive(panel));
        EXPECT_TRUE(IconsAlive(icons));
        EXPECT_TRUE(combo->Contains(41));
        EXPECT_FALSE(combo->Contains(11));
        // The new row is the one the reports reach: both ticks complete it.
        combo->RegisterHit(5, 41);
        combo->RegisterHit(5, 42);
        EXPECT_TRUE(combo->done);
        EXPECT_EQ(combo->remaining, 0);
        // Its own removals run out before the next case.
        for (int32_t frame = 0; frame < 12; ++frame)
            RunFrame(0.1);
        ASSERT_FALSE(combo->IsActive());
    }
}

TEST_F(ComboChallengeTest, AMarkedUnitFindsItsSerialAndCountsDownTheMarkersToPlace)
{
    Arm();
    EXPECT_FALSE(combo->Contains(1)) << "no row";
    ShowRow(3, {0, 1, 2, 11}, 50);
    for (int32_t serial = 49; serial <= 56; ++serial)
        EXPECT_EQ(boss->ComboContains(serial), serial >= 51 && serial <= 54) << serial;
    boss->ComboCountDown();
    combo->CountDownMarkers();
    EXPECT_EQ(combo->GetMarkersToPlace(), 2);
    EXPECT_TRUE(boss->IsComboActive());
}

// Before the tutorial is done a full row tells the tutorial on the flow's object, then pays.
TEST_F(ComboChallengeTest, ASuccessBeforeTheTutorialIsDoneTellsTheTutorialAndPays)
{
    Arm(false, true);
    ShowRow(1, {0}, 0);
    const int64_t before = flowManager->GetScore();
    combo->RegisterHit(1, 1);
    EXPECT_TRUE(combo->done);
    EXPECT_EQ(flowManager->GetScore() - before, 5000 * kComboMultiplier);
    EXPECT_EQ(ActiveCoins(), 15);
    // A fight before the tutorial is done keeps no statistics.
    EXPECT_EQ(CombosCounted(), 0);
}

// Without the tutorial on the flow's object the tell is the null reference, raised before anything is paid.
TEST_F(ComboChallengeTest, ASuccessBeforeTheTutorialIsDoneNeedsTheTutorialOnTheFlowsObject)
{
    Arm(false, false);
    ShowRow(1, {0}, 0);
    const int64_t before = flowManager->GetScore();
    EXPECT_EQ(RaisedBy([&] { combo->RegisterHit(1, 1); }), "System.NullReferenceException");
    EXPECT_EQ(flowManager->GetScore(), before);
    EXPECT_EQ(ActiveCoins(), 0);
    EXPECT_EQ(CombosCounted(), 0);
}

} // namespace
