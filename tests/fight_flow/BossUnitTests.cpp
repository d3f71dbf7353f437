// Boss units and the walkers on the fight scene's objects, spawned from their pools and placed under a spawn point
// of the boss: the serials and groups they take, the tiers' suffixes, badge and body clips and hit values from the
// current phase's table, the loot only once free, the camera's pixel rectangle, the forwarding by kind, the walk to
// its release at 40 units and on, pause and resume, the walker sent back once, the homing walker's steps toward the
// player's height and the bobbing walker's running sums.
#include "tests/fight_flow/BossUnitFixture.h"

RAVLEX_DEFINE_CLASS(boss_unit_test::TablePhase, "Assembly-CSharp.dll", "", "UnitTestTablePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(groupSize);
}

namespace {

TEST_F(BossUnitTest, TwoInitialisationsInOneSpawnTakeTwoSerialsAndTheGroupOfTheirTime)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    boss->SetGroupCounter(7);
    boss->unitSerial = 3;
    BossUnit* unit = Placed("Foot");
    // The pool's callback initialised it once.
    EXPECT_EQ(unit->GetSerial(), 4);
    unit->Init();
    EXPECT_EQ(unit->GetSerial(), 5);
    EXPECT_EQ(boss->GetUnitSerial(), 5);
    EXPECT_EQ(unit->GetGroupNumber(), 7);
    boss->SetGroupCounter(9);
    unit->Init();
    EXPECT_EQ(unit->GetSerial(), 6);
    EXPECT_EQ(unit->GetGroupNumber(), 9);
    // The children by their names; the badge is hidden at every initialisation.
    EXPECT_EQ(U8(unit->marker->get_name()), names::kMarkerChildName);
    EXPECT_EQ(U8(unit->tierBadge->get_name()), names::kTierBadgeChildName);
    EXPECT_EQ(U8(unit->tierBody->get_name()), names::kTierBodyChildName);
    EXPECT_FALSE(Shown(unit->tierBadge));
    // No combo challenge runs, so the marker is hidden.
    EXPECT_FALSE(Shown(unit->marker));
}

TEST_F(BossUnitTest, EachTierPlaysItsSuffixesClipsAndTakesItsHitValues)
{
    StartFight();
    const int32_t kind = 3;
    Pools({UnitPrefab("Runner", kind, ravlex::ClassOf<game::ReturnableWalker>())});
    BossUnit* unit = Placed("Runner");
    struct TierCase {
        int32_t tier;
        const char* suffix;
        bool badge;
    };
    const TierCase cases[] = {{1, names::kTierSuffix1, true},  {3, names::kTierSuffix3, true},
                              {0, names::kTierSuffix0, false}, {2, names::kTierSuffix2, true},
                              {-1, names::kTierSuffix3, false}};
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.tier);
        unit->SetTier(c.tier);
        EXPECT_EQ(unit->tier, c.tier);
        EXPECT_EQ(Shown(unit->tierBadge), c.badge);
        if (c.badge)
            EXPECT_EQ(ActiveClipName(unit->tierBadge), std::string(c.suffix) + names::kTierBadgeClip);
        EXPECT_EQ(ActiveClipName(unit->tierBody), std::string(names::kTierBodyClip) + c.suffix);
        auto* carrier = On<game::SpawnValueCarrier>(unit);
        EXPECT_EQ(carrier->GetFloatValue(), StatValue(kind, c.tier, names::kStatDamage));
        EXPECT_EQ(carrier->GetIntValue(),
                  static_cast<int32_t>(std::trunc(StatValue(kind, c.tier, names::kStatCount))));
    }
}

TEST_F(BossUnitTest, AUnitTakenAgainKeepsItsTierUntilSetTierAndComputesItsFirstHitValuesWithIt)
{
    StartFight();
    const int32_t kind = 11;
    Pools({UnitPrefab("Hopper", kind, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Hopper");
    unit->SetTier(2);
    unit->Launch();
    EXPECT_FALSE(unit->IsIdle());
    Despawn(unit);
    EXPECT_TRUE(unit->IsIdle());
    BossUnit* again = Placed("Hopper");
    ASSERT_EQ(again, unit) << "a pool of one copy";
    EXPECT_EQ(again->tier, 2);
    EXPECT_EQ(On<game::SpawnValueCarrier>(again)->GetFloatValue(), StatValue(kind, 2, names::kStatDamage));
    EXPECT_EQ(On<game::SpawnValueCarrier>(again)->GetIntValue(), 4);
}

TEST_F(BossUnitTest, TheDropChooserFollowsTheFightModeAtTheUnitsWakeUp)
{
    StartFight();
    Pools({UnitPrefab("FootA", 0, ravlex::ClassOf<game::WalkingAttack>()),
           UnitPrefab("FootB", 0, ravlex::ClassOf<game::WalkingAttack>())});
    struct ModeCase {
        int32_t mode;
        const char* pool;
        std::vector<float> weights;
    };
    const ModeCase cases[] = {{1, "FootA", {1, 0, 0, 0, 0, 0, 0}},
                              {0, "FootB", {0.95f, 0.01f, 0.01f, 0.005f, 0.01f, 0.15f, 0}}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        flowManager->mode = c.mode;
        game::WeightedChooser* chooser = Placed(c.pool)->dropChooser;
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->useBag, 0);
        // In threshold mode, as a chooser made of the mode's seven weights keeps them.
        const std::vector<float>& w = c.weights;
        auto* expected = ravlex::New<game::WeightedChooser>(0, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
        for (int32_t i = 0; i < game::kChooserCategoryCount; ++i)
            EXPECT_EQ(chooser->weights->Elements()[i], expected->weights->Elements()[i]) << i;
    }
}

TEST_F(BossUnitTest, LootIsDrawnOnlyOnceTheUnitHasLeftTheBoss)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    // Weights of nothing: the draw gives no category, so the spawner makes no pickup and takes no value of its own.
    unit->dropChooser = ravlex::New<game::WeightedChooser>(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The draw of the chooser shows in the random sequence: one value taken, or none.
    auto valuesTakenBy = [](const std::function<void()>& call) {
        TavixEngine::Random::set_seed(41);
        call();
        const float next = TavixEngine::Random::get_value();
        TavixEngine::Random::set_seed(41);
        for (int32_t taken = 0; taken < 4; ++taken)
            if (TavixEngine::Random::get_value() == next)
                return taken;
        return -1;
    };
    EXPECT_FALSE(unit->IsDetached());
    EXPECT_EQ(valuesTakenBy([&] { unit->DropLoot(); }), 0);
    TransformOfUnit(unit)->AssignParent(nullptr);
    EXPECT_TRUE(unit->IsDetached());
    EXPECT_EQ(valuesTakenBy([&] { unit->DropLoot(); }), 1);
}

TEST_F(BossUnitTest, AUnitIsSeenOnlyInsideTheCamerasPixelRectangleAndForgetsItAtItsDespawn)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    TransformOfUnit(unit)->AssignParent(nullptr);
    const TavixEngine::Rect rect = camera->GetPixelRect();
    ASSERT_GT(rect.m_Width, 2);
    // Just outside each edge: the rectangle's maximum edges are outside it.
    const TavixEngine::Vector3 outside[] = {{rect.m_XMin - 1, rect.m_YMin + 1, 0},
                                            {rect.m_XMin + 1, rect.m_YMin + rect.m_Height, 0},
                                            {rect.m_XMin + rect.m_Width, rect.m_YMin + 1, 0}};
    for (const TavixEngine::Vector3& at : outside) {
        TransformOfUnit(unit)->SetPosition(at);
        RunFrame(kFrame);
        EXPECT_FALSE(unit->WasSeen()) << at.x << "," << at.y;
    }
    TransformOfUnit(unit)->SetPosition({rect.m_XMin, rect.m_YMin + rect.m_Height - 1, 0});
    RunFrame(kFrame);
    EXPECT_TRUE(unit->WasSeen());
    TransformOfUnit(unit)->SetPosition(outside[0]);
    RunFrame(kFrame);
    EXPECT_TRUE(unit->WasSeen()) << "only the despawn forgets it";
    Despawn(unit);
    EXPECT_FALSE(unit->WasSeen());
}

TEST_F(BossUnitTest, LaunchingPassesOnByKindAndATrapOnlyLeavesIdle)
{
    StartFight();
    TavixEngine::GameObject* trapPrefab = UnitPrefab("Trap", 10, ravlex::ClassOf<game::GroundTrap>());
    // The trap's initialisation finds its two animated children.
    AnimatedChild(names::kMainSpriteChildName, trapPrefab, {names::kTrapAppearClip});
    AnimatedChild(names::kTrapOverlayChildName, trapPrefab, {names::kTrapAppearSuffix});
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>()), trapPrefab});
    boss->unitSerial = 20;
    BossUnit* trap = Placed("Trap");
    EXPECT_EQ(trap->GetSerial(), 0) << "a trap takes no serial";
    EXPECT_EQ(boss->GetUnitSerial(), 20);
    trap->Launch();
    EXPECT_FALSE(trap->IsIdle());
    EXPECT_EQ(TransformOfUnit(trap)->GetLocalPosition().x, 0);
    EXPECT_EQ(trap->GetSerial(), 0);

    BossUnit* foot = Placed("Foot");
    foot->SetTier(1);
    auto* walker = On<game::WalkingAttack>(foot);
    EXPECT_EQ(walker->speed, 0);
    foot->Launch();
    EXPECT_FALSE(foot->IsIdle());
    EXPECT_EQ(walker->speed, StatValue(0, 1, names::kStatSpeed));
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerMoveClip);
    EXPECT_TRUE(Shown(walker->shadow));
    EXPECT_TRUE(On<game::DepthSortItem>(foot)->registered);
}

TEST_F(BossUnitTest, ADespawnLeavesTheSorterAndPassesOnByKind)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>()),
           UnitPrefab("Bomb", 8, ravlex::ClassOf<game::BouncingBomb>())});
    BossUnit* foot = Placed("Foot");
    BossUnit* bomb = Placed("Bomb");
    foot->Launch();
    bomb->Launch();
    RunFrame(kFrame);
    auto* walker = On<game::WalkingAttack>(foot);
    ASSERT_GT(walker->walked, 0);
    for (BossUnit* unit : {foot, bomb})
        ASSERT_TRUE(On<game::DepthSortItem>(unit)->registered);
    struct DespawnCase {
        BossUnit* unit;
        int bombLines;
    };
    // The walker deactivates (its walk forgotten) and logs nothing; the bomb logs its line once.
    const DespawnCase cases[] = {{foot, 0}, {bomb, 1}};
    for (const DespawnCase& c : cases) {
        SCOPED_TRACE(c.unit->kind);
        LogCapture log;
        Despawn(c.unit);
        EXPECT_EQ(log.Count(names::kBombDespawnLog), c.bombLines) << log.All();
        EXPECT_TRUE(c.unit->IsIdle());
        EXPECT_FALSE(On<game::DepthSortItem>(c.unit)->registered);
    }
    EXPECT_EQ(walker->walked, 0);
    EXPECT_EQ(walker->speed, 0);
}

TEST_F(BossUnitTest, ACopyThatLostItsUnitGoesBackToItsPoolAndComesOutAgainWithoutRaising)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    unit->Launch();
    RunFrame(kFrame);
    TavixEngine::GameObject* object = ObjectOf(unit);
    game::PrefabPool* pool = ObjectPool::PoolOf(object);
    ASSERT_TRUE(pool != nullptr);
    const int32_t held = pool->HeldCount();
    TavixEngine::Object::DestroyImmediate(unit, false);
    ASSERT_FALSE(TavixEngine::Alive(unit));
    ObjectPool::Despawn(object);
    EXPECT_EQ(pool->HeldCount(), held + 1);
    EXPECT_FALSE(object->get_activeSelf());
    TavixEngine::GameObject* again = ObjectPool::SpawnByName(S("Foot"));
    EXPECT_EQ(again, object);
    EXPECT_EQ(pool->HeldCount(), held);
}

TEST_F(BossUnitTest, ABadgeOrBodyThatIsNoAnimatedSpriteIsABrokenPrefab)
{
    StartFight();
    Pools({UnitPrefab("StillBadge", 0, ravlex::ClassOf<game::WalkingAttack>(), names::kTierBadgeChildName),
           UnitPrefab("StillBody", 0, ravlex::ClassOf<game::WalkingAttack>(), names::kTierBodyChildName),
           UnitPrefab("Animated", 0, ravlex::ClassOf<game::WalkingAttack>())});
    for (const char* pool : {"StillBadge", "StillBody"})
        EXPECT_EQ(RaisedBy([&] { ObjectPool::SpawnByName(S(pool)); }), "System.InvalidCastException") << pool;
    EXPECT_EQ(RaisedBy([&] { ObjectPool::SpawnByName(S("Animated")); }), "nothing");
}

// 96 units a second (kind 0, tier 1) at 1/8 s a frame: 12 units a frame, the mark crossed in the fourth at 48; 100 a
// second (kind 2, tier 1) at 0.1 s: 10 a frame, the fourth frame reaching 40 exactly.
TEST_F(BossUnitTest, AWalkerLeavesTheBossInTheFrameItCrossesFortyAndIsNotPutBackOnTheMark)
{
    struct WalkCase {
        int32_t kind;
        double frameSeconds;
        float perFrame;
    };
    const WalkCase cases[] = {{0, kFrame, 12}, {2, 0.1, 10}};
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.kind);
        StartFight();
        Pools({UnitPrefab("Foot", c.kind, ravlex::ClassOf<game::WalkingAttack>())});
        BossUnit* unit = Placed("Foot");
        unit->SetTier(1);
        unit->Launch();
        auto* walker = On<game::WalkingAttack>(unit);
        ASSERT_EQ(walker->speed, StatValue(c.kind, 1, names::kStatSpeed));
        ASSERT_EQ(walker->speed * static_cast<float>(c.frameSeconds), c.perFrame);
        auto* depth = On<game::DepthSortItem>(unit);
        for (int32_t frame = 1; frame <= 6; ++frame) {
            SCOPED_TRACE(frame);
            RunFrame(c.frameSeconds);
            EXPECT_EQ(walker->walked, static_cast<float>(std::min(frame, 4)) * c.perFrame);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - static_cast<float>(frame) * c.perFrame);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, kSpawnPoint.y);
            EXPECT_EQ(unit->IsDetached(), frame >= 4);
            if (frame >= 4) {
                EXPECT_EQ(depth->keyValue, -35.0f);
                EXPECT_FALSE(depth->fixedKey);
                EXPECT_TRUE(depth->GetApplyDepth());
                // Released, it stands at the depth the sorter's walk gives it, not at the spawn's 0 until the next
                // item comes or goes.
                const float z = TransformOfUnit(unit)->GetPosition().z;
                game::DepthSortItem::FindSorter()->Resort();
                EXPECT_EQ(TransformOfUnit(unit)->GetPosition().z, z);
                EXPECT_NE(z, 0.0f);
            } else {
                EXPECT_FALSE(depth->GetApplyDepth());
            }
        }
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

TEST_F(BossUnitTest, APausedWalkerKeepsItsDistanceAndResumesFromIt)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    unit->SetTier(1);
    unit->Launch();
    auto* walker = On<game::WalkingAttack>(unit);
    RunFrame(kFrame);
    RunFrame(kFrame);
    ASSERT_EQ(walker->walked, 24.0f);
    unit->Pause();
    EXPECT_EQ(walker->speed, 0);
    EXPECT_EQ(walker->savedSpeed, 96.0f);
    EXPECT_TRUE(walker->sprite->get_IsHeld());
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 24.0f);
    EXPECT_FALSE(unit->IsDetached());
    unit->Resume();
    EXPECT_EQ(walker->speed, 96.0f);
    EXPECT_FALSE(walker->sprite->get_IsHeld());
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 36.0f);
    EXPECT_FALSE(unit->IsDetached());
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 48.0f);
    EXPECT_TRUE(unit->IsDetached());
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - 48.0f);
}

TEST_F(BossUnitTest, AWalkerIsSentBackOnceAndWalksLeftAgainAfterItsRespawn)
{
    StartFight();
    const int32_t kind = 3;
    Pools({UnitPrefab("Runner", kind, ravlex::ClassOf<game::ReturnableWalker>())});
    BossUnit* unit = Placed("Runner");
    RunFrame(kFrame);  // the walker's start takes the sound player
    unit->Launch();
    auto* walker = On<game::ReturnableWalker>(unit);
    EXPECT_EQ(walker->returnDamage, StatValue(kind, 0, names::kStatReturnDamage));
    EXPECT_EQ(walker->returnSpeed, StatValue(kind, 0, names::kStatReturnSpeed));
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), StatValue(kind, 0, names::kStatDamage));
    RunFrames(3);
    TransformOfUnit(unit)->AssignParent(nullptr);
    TransformOfUnit(unit)->SetPosition({120, 90, 0});

    walker->SendBack();
    EXPECT_TRUE(walker->returned);
    EXPECT_EQ(walker->speed, -StatValue(kind, 0, names::kStatReturnSpeed));
    EXPECT_EQ(U8(unit->get_tag()), names::kProjectileTag);
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), StatValue(kind, 0, names::kStatReturnDamage));
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerReturnClip);
    const std::string cloneName = std::string("ReturnFlash") + "(Clone)";
    TavixEngine::GameObject* effect = TavixEngine::GameObject::Find(S(cloneName.c_str()));
    ASSERT_TRUE(TavixEngine::Alive(effect));
    roots.push_back(effect);
    EXPECT_EQ(TransformOf(effect)->GetPosition().x, 120);
    EXPECT_EQ(TransformOf(effect)->GetPosition().y, 90);
    effect->set_name(S("FirstFlash"));

    // The second strike changes nothing, not even a speed set since.
    walker->speed = 7;
    On<game::SpawnValueCarrier>(unit)->SetFloatValue(1.5f);
    walker->SendBack();
    EXPECT_EQ(walker->speed, 7);
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), 1.5f);
    EXPECT_FALSE(TavixEngine::Alive(TavixEngine::GameObject::Find(S(cloneName.c_str()))));

    Despawn(unit);
    EXPECT_FALSE(walker->returned);
    EXPECT_EQ(U8(unit->get_tag()), names::kUnitTag);
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerMoveClip);
    EXPECT_EQ(walker->speed, 0);
    EXPECT_EQ(walker->walked, 0);

    BossUnit* again = Placed("Runner");
    ASSERT_EQ(again, unit);
    again->Launch();
    EXPECT_EQ(walker->speed, StatValue(kind, 0, names::kStatSpeed));
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(again)->GetPosition().x,
              kSpawnPoint.x - StatValue(kind, 0, names::kStatSpeed) * static_cast<float>(kFrame));
}

// 108 units a second (kind 14): 13.5 a frame, the mark crossed in the third frame at 40.5; 24 up or down a second.
TEST_F(BossUnitTest, AHomingWalkerStepsTowardThePlayersHeightOnlyOnceFree)
{
    StartFight();
    struct HomingCase {
        const char* pool;
        float spawnY;
        float step;
    };
    // The player at the middle height: the lower walker climbs, the level one keeps its height, the upper descends.
    const HomingCase cases[] = {{"SeekerLow", 70, 3}, {"SeekerLevel", 100, 0}, {"SeekerHigh", 130, -3}};
    std::vector<TavixEngine::GameObject*> prefabs;
    for (const HomingCase& c : cases)
        prefabs.push_back(UnitPrefab(c.pool, 14, ravlex::ClassOf<game::HomingWalker>()));
    Pools(prefabs);
    TransformOf(ObjectOf(fighter))->SetPosition({40, 100, 0});
    std::vector<BossUnit*> units;
    for (const HomingCase& c : cases) {
        TavixEngine::GameObject* point = ScriptObject(c.pool, ObjectOf(boss));
        TransformOf(point)->SetPosition({kSpawnPoint.x, c.spawnY, 0});
        units.push_back(Placed(c.pool, point));
        units.back()->Launch();
        EXPECT_EQ(On<game::HomingWalker>(units.back())->verticalSpeed, 24.0f);
        EXPECT_EQ(On<game::HomingWalker>(units.back())->target, ObjectOf(fighter));
    }
    for (int32_t frame = 1; frame <= 5; ++frame) {
        RunFrame(kFrame);
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(cases[i].pool);
            const TavixEngine::Vector3 at = TransformOfUnit(units[i])->GetPosition();
            EXPECT_EQ(at.x, kSpawnPoint.x - 13.5f * static_cast<float>(frame)) << frame;
            // Steering starts in the frame after the release.
            EXPECT_EQ(at.y, cases[i].spawnY + cases[i].step * static_cast<float>(std::max(frame - 3, 0))) << frame;
        }
    }
}

// 114 units a second (kind 17): 14.25 a frame, free in the third frame; then the bob's terms add up.
TEST_F(BossUnitTest, ABobbingWalkerBobsItsSpriteAndBoxByTheRunningSumOfItsTerms)
{
    StartFight();
    Pools({UnitPrefab("Bobber", 17, ravlex::ClassOf<game::BobbingWalker>())});
    BossUnit* unit = Placed("Bobber");
    RunFrame(kFrame);  // the walker's first start reads its bob values
    auto* walker = On<game::BobbingWalker>(unit);
    EXPECT_EQ(walker->bobPeriod, 0.5f);
    EXPECT_EQ(walker->bobAmplitude, 2.0f);
    const TavixEngine::Vector3 home = walker->spriteHome;
    unit->Launch();
    frameTimes.clear();
    float sum = 0;
    for (int32_t frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        RunFrame(kFrame);
        if (frame == 3)
            EXPECT_EQ(walker->bobStart, frameTimes[2]);
        if (frame > 3)
            sum += std::sin((frameTimes[static_cast<size_t>(frame - 1)] - frameTimes[2]) / 0.5f) * 2.0f;
        EXPECT_NEAR(TransformOfSprite(walker->sprite)->GetLocalPosition().y, home.y + sum, 1e-5);
        EXPECT_NEAR(walker->box->get_center().y, sum, 1e-5);
        EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - 14.25f * static_cast<float>(frame));
    }
    ASSERT_GT(sum, 1.0f);
    Despawn(unit);
    EXPECT_EQ(walker->bobStart, 0);
    EXPECT_EQ(TransformOfSprite(walker->sprite)->GetLocalPosition().y, home.y);
    EXPECT_EQ(walker->box->get_center().y, 0);
}

TEST_F(BossUnitTest, InTheAttackPhaseTheShadowShowsOnlyFromTheLaunchToTheDeactivation)
{
    for (const bool attack : {true, false}) {
        SCOPED_TRACE(attack);
        StartFight(attack);
        const char* pool = attack ? "FootAttack" : "FootOther";
        Pools({UnitPrefab(pool, 0, ravlex::ClassOf<game::WalkingAttack>())});
        BossUnit* unit = Placed(pool);
        auto* walker = On<game::WalkingAttack>(unit);
        EXPECT_EQ(Shown(walker->shadow), !attack);
        unit->Launch();
        EXPECT_TRUE(Shown(walker->shadow));
        walker->Deactivate();
        EXPECT_EQ(Shown(walker->shadow), !attack);
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

} // namespace

// ---- Ground traps, bouncing bombs, the periodic spawner and the timed hit zone ----
namespace {

// The overlay's themed clip as a trap names it: the pool, the dressing with its first letter upper-cased, the suffix.
std::string ThemedClip(const std::string& dressing, const char* suffix)
{
    std::string theme = dressing;
    if (!theme.empty() && theme[0] >= 'a' && theme[0] <= 'z')
        theme[0] = static_cast<char>(theme[0] - 'a' + 'A');
    return std::string(names::kPeriodicPoolName) + theme + suffix;
}

class KindUnitTest : public BossUnitTest
{
protected:
    void StartKinds()
    {
        StartFight();
        // The bomb's named frames after the two the clips show.
        collection = NewCollection({Quad({.name = "a", .x1 = 1}), Quad({.name = "b", .x1 = 2}),
                                    Quad({.name = names::kBombBounceFrame, .x1 = 3}),
                                    Quad({.name = names::kBombFastFrame, .x1 = 4}),
                                    Quad({.name = names::kBombSlowFrame, .x1 = 5})});
        effect = ScriptObject("KindFlash");
        roots.push_back(effect);
        trigger = ScriptObject(names::kPlayerTriggerName);
        roots.push_back(trigger);
        AddComponent(Native(trigger), ClassIDs::BoxCollider);
        mover = game::AsClass<game::PlayerMover>(ObjectOf(fighter)->GetComponent(game::TypeOf<game::PlayerMover>()));
    }
    // The scene's selector, started with the scene, names the dressing the traps theme their clips by.
    std::string Dressing() { return U8(selector->GetCurrentName()); }
    TavixEngine::GameObject* TrapPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = UnitPrefab(name, 10, ravlex::ClassOf<game::GroundTrap>());
        AnimatedChild(names::kMainSpriteChildName, prefab,
                      {names::kTrapAppearClip, names::kTrapWithdrawClip, names::kTrapTriggerClip});
        AnimatedChild(names::kTrapOverlayChildName, prefab,
                      {ThemedClip(Dressing(), names::kTrapAppearSuffix), ThemedClip(Dressing(), names::kTrapWithdrawSuffix),
                       ThemedClip(Dressing(), names::kTrapTriggerSuffix)});
        game::AsClass<game::GroundTrap>(prefab->GetComponent(game::TypeOf<game::GroundTrap>()))->strikeEffectPrefab =
            effect;
        return prefab;
    }
    TavixEngine::GameObject* BombPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = UnitPrefab(name, 8, ravlex::ClassOf<game::BouncingBomb>());
        AnimatedChild(names::kMainSpriteChildName, prefab, {"BombSpin", names::kBombSettleClip});
        AnimatedChild(names::kShadowChildName, prefab, {"BombShadow"});
        game::AsClass<game::BouncingBomb>(prefab->GetComponent(game::TypeOf<game::BouncingBomb>()))->explosionPrefab =
            effect;
        return prefab;
    }
    static game::PrefabPool* PoolNamed(const char* name)
    {
        game::PrefabPool* pool = nullptr;
        ObjectPool::PoolsByName()->TryGetValue(S(name), pool);
        return pool;
    }
    // A unit free on the floor at the point.
    BossUnit* FreeAt(const char* pool, TavixEngine::Vector3 at)
    {
        BossUnit* unit = Placed(pool);
        TransformOfUnit(unit)->AssignParent(nullptr);
        TransformOfUnit(unit)->SetPosition(at);
        return unit;
    }
    // The copies of the effect placed so far, their positions in order; each renamed so the next is found.
    std::vector<TavixEngine::Vector3> TakeEffects()
    {
        std::vector<TavixEngine::Vector3> placed;
        for (;;) {
            TavixEngine::GameObject* copy = TavixEngine::GameObject::Find(S("KindFlash(Clone)"));
            if (!TavixEngine::Alive(copy))
                return placed;
            roots.push_back(copy);
            copy->set_name(S("KindFlashSeen"));
            placed.push_back(TransformOf(copy)->GetPosition());
        }
    }
    TavixEngine::Vector2 Foot() { return mover->GetFootPosition(); }

    struct StrikeCase {
        float dx, dy;
        bool damages;
    };
    // For each case a unit of the pool, armed by arm to strike at the player's foot moved by (dx, dy) in the next
    // frame: it goes and places its effect every time, and the player loses the unit's hit value only when it should.
    void ExpectStrikes(const char* pool, const std::vector<StrikeCase>& cases,
                       const std::function<void(BossUnit*, TavixEngine::Vector2)>& arm)
    {
        for (const StrikeCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
            BossUnit* unit = Placed(pool);
            TransformOfUnit(unit)->AssignParent(nullptr);
            const TavixEngine::Vector2 foot = Foot();
            arm(unit, {foot.x + c.dx, foot.y + c.dy});
            const float health = fighter->GetHealth();
            RunFrame(kFrame);
            EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
            const float damage = On<game::SpawnValueCarrier>(unit)->GetFloatValue() * fighter->GetSpareFactorA();
            EXPECT_FLOAT_EQ(fighter->GetHealth(), c.damages ? health - damage : health);
            EXPECT_EQ(TakeEffects().size(), 1u);
            fighter->health = fighter->maxHealth;
        }
    }

    TavixEngine::GameObject* effect = nullptr;
    TavixEngine::GameObject* trigger = nullptr;
    game::PlayerMover* mover = nullptr;
};

TEST_F(KindUnitTest, ThemedTrapClipsUpperCaseOnlyTheDressingsFirstLetter)
{
    struct ThemeCase {
        const char* dressing;
        const char* suffix;
        std::string expected;
    };
    const std::string pool = names::kPeriodicPoolName;
    const ThemeCase cases[] = {{"forest", names::kTrapAppearSuffix, pool + "Forest" + names::kTrapAppearSuffix},
                               {"iceCave", names::kTrapWithdrawSuffix, pool + "IceCave" + names::kTrapWithdrawSuffix},
                               {"Desert", names::kTrapTriggerSuffix, pool + "Desert" + names::kTrapTriggerSuffix},
                               {"x", names::kTrapTriggerSuffix, pool + "X" + names::kTrapTriggerSuffix},
                               {"", names::kTrapAppearSuffix, pool + names::kTrapAppearSuffix}};
    for (const ThemeCase& c : cases)
        EXPECT_EQ(U8(game::GroundTrap::ThemedClipName(S(c.dressing), c.suffix)), c.expected) << c.dressing;
}

// The trap's level: the player's sort key against the trap's, strictly within 18.
TEST_F(KindUnitTest, OnlyThePlayersTriggerStrictlyWithinEighteenDepthUnitsTriggersATrap)
{
    StartKinds();
    Pools({TrapPrefab("Trap")});
    TransformOf(ObjectOf(fighter))->SetPosition({60, 100, 0});
    const float playerKey = playerDepth->GetSortKey();
    struct LevelCase {
        float trapY;
        bool byTrigger;
        bool triggers;
    };
    // The trap's key is its y less 5.
    const LevelCase cases[] = {{playerKey + 5 + 18, true, false}, {playerKey + 5 + 17.9f, true, true},
                               {playerKey + 5 - 18, true, false}, {playerKey + 5 - 17.9f, true, true},
                               {playerKey + 5, false, false}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.trapY);
        BossUnit* unit = FreeAt("Trap", {150, c.trapY, 0});
        auto* trap = On<game::GroundTrap>(unit);
        EXPECT_EQ(On<game::DepthSortItem>(unit)->GetSortKey(), c.trapY - 5);
        // The player's hurt box stands for any other collider of the player.
        TavixEngine::GameObject* other =
            c.byTrigger ? trigger
                        : game::AsClass<TavixEngine::GameObject>(
                              TransformOf(ObjectOf(fighter))->Find(S(names::kHurtBoxName))->GetGameObject());
        auto* box = game::AsClass<TavixEngine::Collider>(other->GetComponent(game::TypeOf<TavixEngine::Collider>()));
        ASSERT_NE(box, nullptr);
        trap->sprite->PlayClipNamed(S(names::kTrapAppearClip));
        trap->overlay->PlayClipNamed(S(ThemedClip(Dressing(), names::kTrapAppearSuffix).c_str()));
        trap->OnTriggerEnter(box);
        EXPECT_EQ(trap->triggered, c.triggers);
        EXPECT_EQ(ActiveClipName(trap->sprite), c.triggers ? names::kTrapTriggerClip : names::kTrapAppearClip);
        EXPECT_EQ(ActiveClipName(trap->overlay),
                  ThemedClip(Dressing(), c.triggers ? names::kTrapTriggerSuffix : names::kTrapAppearSuffix));
        Despawn(unit);
    }
}

// Frames of 1/8 s: the appear time of 2 s runs out in the seventeenth frame, the wait of tier 3 (2.5 s) twenty-one
// frames after.
TEST_F(KindUnitTest, ATrapAppearsAfterTwoSecondsAndWithdrawsAfterItsWaitBackToItsPool)
{
    StartKinds();
    Pools({TrapPrefab("Trap")});
    BossUnit* unit = FreeAt("Trap", {150, 40, 0});
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), StatValue(10, 0, names::kStatDamage));
    unit->SetTier(3);
    auto* trap = On<game::GroundTrap>(unit);
    trap->ResetTimers();
    EXPECT_EQ(trap->waitTimer, StatValue(10, 3, names::kStatDuration));
    EXPECT_EQ(trap->armDelay, StatValue(10, 3, names::kStatDelay));
    EXPECT_FALSE(unit->IsIdle());
    EXPECT_FALSE(Shown(trap->sprite));
    EXPECT_FALSE(Shown(trap->overlay));
    game::PrefabPool* pool = PoolNamed("Trap");
    EXPECT_EQ(pool->spawnedCount, 1);
    RunFrames(0);
    for (int32_t frame = 1; frame <= 16; ++frame)
        RunFrame(kFrame);
    EXPECT_FALSE(trap->appeared) << "the timer at 0 has not dropped below it";
    // A pause holds the appear timer.
    unit->Pause();
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_FALSE(trap->appeared);
    EXPECT_EQ(trap->appearTimer, 0);
    unit->Resume();
    RunFrame(kFrame);
    ASSERT_TRUE(trap->appeared);
    EXPECT_TRUE(Shown(trap->sprite));
    EXPECT_TRUE(Shown(trap->overlay));
    EXPECT_EQ(ActiveClipName(trap->sprite), names::kTrapAppearClip);
    EXPECT_EQ(ActiveClipName(trap->overlay), ThemedClip(Dressing(), names::kTrapAppearSuffix));
    // A pause holds the wait too.
    unit->Pause();
    RunFrame(kFrame);
    EXPECT_EQ(trap->waitTimer, StatValue(10, 3, names::kStatDuration));
    unit->Resume();
    // 2.5 s of wait: below 0 in the twenty-first frame.
    for (int32_t frame = 1; frame <= 20; ++frame)
        RunFrame(kFrame);
    EXPECT_NE(ActiveClipName(trap->sprite), names::kTrapWithdrawClip);
    RunFrame(kFrame);
    EXPECT_EQ(ActiveClipName(trap->sprite), names::kTrapWithdrawClip);
    EXPECT_EQ(ActiveClipName(trap->overlay), ThemedClip(Dressing(), names::kTrapWithdrawSuffix));
    EXPECT_FLOAT_EQ(trap->waitTimer, 99.9f);
    // Stepped on while withdrawing: it still goes at the end of the clip it plays (two frames at 4 a second),
    // before its arming delay of 0.625 s runs out.
    TransformOf(ObjectOf(fighter))->SetPosition({150, 35 + 5 - playerDepth->keyValue, 0});
    trap->OnTriggerEnter(game::AsClass<TavixEngine::Collider>(trigger->GetComponent(game::TypeOf<TavixEngine::Collider>())));
    EXPECT_TRUE(trap->triggered);
    int32_t frames = 0;
    while (ObjectOf(unit)->get_activeSelf() && frames < 12) {
        RunFrame(kFrame);
        ++frames;
    }
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(pool->spawnedCount, 0);
    EXPECT_FALSE(trap->appeared);
    EXPECT_FALSE(trap->triggered);
    EXPECT_EQ(trap->appearTimer, 2.0f);
    EXPECT_TRUE(TakeEffects().empty()) << "a withdrawal places no effect";
}

// Tier 2 arms in 0.5 s: the strike in the fifth frame after the appearance. The strike damages only strictly
// within 25 of the player's foot; the effect and the removal come every time.
TEST_F(KindUnitTest, ATriggeredTrapStrikesAfterItsArmingDelayAndDamagesOnlyWithinTwentyFive)
{
    StartKinds();
    Pools({TrapPrefab("Trap")});
    struct StrikeCase {
        float dx, dy;
        bool damages;
    };
    const StrikeCase cases[] = {{15, 20, false}, {15, 19.9f, true}, {-24.9f, 0, true}, {0, -25, false}, {40, 3, false}};
    const TavixEngine::Vector3 at{150, 120, 0};
    // The player stands where each case puts it: its mover would step it to whole units.
    mover->Pause();
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        BossUnit* unit = FreeAt("Trap", at);
        unit->SetTier(2);
        auto* trap = On<game::GroundTrap>(unit);
        trap->ResetTimers();
        // The player's key on the trap's, far to its left: the trigger is kept while hidden and arms right after the
        // appearance.
        TransformOf(ObjectOf(fighter))->SetPosition({at.x - 300, at.y - 5 - playerDepth->keyValue, 0});
        ASSERT_TRUE(trap->IsPlayerLevel());
        trap->OnTriggerEnter(
            game::AsClass<TavixEngine::Collider>(trigger->GetComponent(game::TypeOf<TavixEngine::Collider>())));
        ASSERT_TRUE(trap->triggered);
        // Then the player's foot (its x and its sort key) at (-dx, -dy) from the trap for the strike.
        const TavixEngine::Vector2 foot{at.x - c.dx, at.y - c.dy};
        TransformOf(ObjectOf(fighter))->SetPosition({foot.x, foot.y - playerDepth->keyValue, 0});
        ASSERT_FLOAT_EQ(Foot().x, foot.x);
        ASSERT_FLOAT_EQ(Foot().y, foot.y);
        for (int32_t frame = 1; frame <= 17; ++frame)
            RunFrame(kFrame);
        ASSERT_FLOAT_EQ(Foot().x, foot.x) << "the foot does not move with these frames";
        ASSERT_FLOAT_EQ(Foot().y, foot.y);
        ASSERT_TRUE(trap->appeared);
        const float health = fighter->GetHealth();
        // A pause holds the arming delay.
        unit->Pause();
        RunFrame(kFrame);
        EXPECT_EQ(trap->armDelay, StatValue(10, 2, names::kStatDelay));
        unit->Resume();
        for (int32_t frame = 1; frame <= 4; ++frame)
            RunFrame(kFrame);
        EXPECT_TRUE(ObjectOf(unit)->get_activeSelf()) << "0.5 s of arming is not below 0 yet";
        EXPECT_EQ(trap->armDelay, 0);
        RunFrame(kFrame);
        EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
        const float damage = StatValue(10, 2, names::kStatDamage) * fighter->GetSpareFactorA();
        EXPECT_FLOAT_EQ(fighter->GetHealth(), c.damages ? health - damage : health);
        const std::vector<TavixEngine::Vector3> effects = TakeEffects();
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_FLOAT_EQ(effects[0].x, at.x + 2);
        EXPECT_FLOAT_EQ(effects[0].y, at.y + 32);
        EXPECT_EQ(PoolNamed("Trap")->spawnedCount, 0);
        fighter->health = fighter->maxHealth;
    }
}

// r = 0.25 of the draw: 45 + 75 r = 63.75 to the left. Frames of 1/8 s from (200, 100), the floor 30 above the
// ground reference: the flight is the sum of the steps the test takes below.
TEST_F(KindUnitTest, ABombFliesBouncesThreeTimesSettlesAndExplodesAfterItsFuseBackToItsPool)
{
    StartKinds();
    Pools({BombPrefab("Bomb")});
    game::PrefabPool* pool = PoolNamed("Bomb");
    pool->limitInstances = true;
    pool->limitAmount = 1;
    TavixEngine::Random::set_seed(12);
    const float r = TavixEngine::Random::get_value();
    TavixEngine::Random::set_seed(12);
    BossUnit* unit = Placed("Bomb");
    auto* bomb = On<game::BouncingBomb>(unit);
    EXPECT_FLOAT_EQ(bomb->velocityX, -(45 + 75 * r));
    EXPECT_GE(bomb->velocityX, -120);
    EXPECT_LE(bomb->velocityX, -45);
    EXPECT_EQ(bomb->velocityY, 70);
    EXPECT_EQ(bomb->groundY, boss->GetGroundReference() + 30);
    EXPECT_EQ(bomb->markerSprite, nullptr) << "the unit's still marker is no animated sprite";
    EXPECT_EQ(U8(bomb->sprite->get_name()), names::kMainSpriteChildName);
    EXPECT_FALSE(On<game::DepthSortItem>(unit)->GetApplyDepth());
    // Held: nothing moves before the launch.
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, kSpawnPoint.y);

    unit->Launch();
    EXPECT_FALSE(bomb->waiting);
    float x = kSpawnPoint.x, y = kSpawnPoint.y, vx = bomb->velocityX, vy = 70;
    const float floor = bomb->groundY;
    int32_t bounces = 0;
    std::vector<float> bounceSpeeds;
    const float dt = static_cast<float>(kFrame);
    for (int32_t frame = 1; bounces < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_LT(frame, 40);
        RunFrame(kFrame);
        vy += -1000 * dt;
        x += 1.1f * dt * vx;
        y += 1.1f * dt * vy;
        const char* shown = nullptr;
        if (y < floor) {
            y = floor;
            vy = -0.8f * vy;
            bounceSpeeds.push_back(vy);
            ++bounces;
            shown = names::kBombBounceFrame;
        } else {
            shown = (vy < -100 || vy > 100) ? names::kBombFastFrame : names::kBombSlowFrame;
        }
        const TavixEngine::Vector3 at = TransformOfUnit(unit)->GetPosition();
        EXPECT_NEAR(at.x, x, 1e-3);
        EXPECT_NEAR(at.y, y, 1e-3);
        EXPECT_FLOAT_EQ(bomb->velocityY, vy);
        if (bounces < 3) {
            EXPECT_EQ(bomb->sprite->spriteIndex, bomb->sprite->LookupSpriteIndex(S(shown)));
        }
        // Detached 0.2 s after the launch: the key fixed at the floor less 15.
        EXPECT_EQ(unit->IsDetached(), frame >= 2);
        const float key = On<game::DepthSortItem>(unit)->GetSortKey();
        if (frame >= 2) {
            EXPECT_EQ(key, std::trunc(floor - 15));
        }
        const TavixEngine::Vector3 shadowAt = TransformOfSprite(bomb->shadow)->GetPosition();
        EXPECT_NEAR(shadowAt.x, TransformOfSprite(bomb->sprite)->GetPosition().x, 1e-4);
        EXPECT_FLOAT_EQ(shadowAt.y, key + 15);
        EXPECT_FLOAT_EQ(shadowAt.z, TransformOfSprite(bomb->sprite)->GetPosition().z - 1);
    }
    ASSERT_EQ(bounceSpeeds.size(), 3u);
    EXPECT_TRUE(bomb->landed);
    EXPECT_EQ(ActiveClipName(bomb->sprite), names::kBombSettleClip);
    auto* box = game::AsClass<TavixEngine::BoxCollider>(unit->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
    EXPECT_TRUE(box->get_enabled());

    // The fuse: 3 s, held while paused, below 0 in the twenty-fifth frame. The player is far.
    unit->Pause();
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_EQ(bomb->fuse, 3.0f);
    unit->Resume();
    const float health = fighter->GetHealth();
    for (int32_t frame = 1; frame <= 24; ++frame)
        RunFrame(kFrame);
    EXPECT_EQ(bomb->fuse, 0);
    EXPECT_TRUE(ObjectOf(unit)->get_activeSelf());
    const TavixEngine::Vector3 settled = TransformOfUnit(unit)->GetPosition();
    LogCapture log;
    RunFrame(kFrame);
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    EXPECT_TRUE(TavixEngine::Alive(ObjectOf(unit))) << "back in its pool, not destroyed";
    EXPECT_EQ(log.Count(names::kBombDespawnLog), 1) << log.All();
    EXPECT_EQ(fighter->GetHealth(), health);
    const std::vector<TavixEngine::Vector3> effects = TakeEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(effects[0].x, settled.x + 4);
    EXPECT_FLOAT_EQ(effects[0].y, settled.y + 22);
    // The pool of one copy at its limit gives the bomb again, held once more.
    EXPECT_EQ(pool->spawnedCount, 0);
    BossUnit* again = Placed("Bomb");
    ASSERT_EQ(again, unit);
    EXPECT_TRUE(bomb->waiting);
    EXPECT_FALSE(bomb->landed);
    EXPECT_EQ(bomb->bouncesLeft, 3);
    EXPECT_FALSE(box->get_enabled());
}

// A settled bomb's explosion damages only strictly within 50 of the player's foot; it explodes in every case.
TEST_F(KindUnitTest, ABombsExplosionDamagesOnlyStrictlyWithinFifty)
{
    StartKinds();
    Pools({BombPrefab("Bomb")});
    ExpectStrikes("Bomb", {{30, 40, false}, {29.9f, 40, true}, {-49.9f, 0, true}, {0, -50, false}, {300, 10, false}},
                  [](BossUnit* unit, TavixEngine::Vector2 at) {
                      auto* bomb = On<game::BouncingBomb>(unit);
                      unit->Launch();
                      TransformOfUnit(unit)->SetPosition({at.x, at.y, 0});
                      bomb->landed = true;
                      bomb->fuse = 0.1f;
                  });
    EXPECT_EQ(StatValue(8, 0, names::kStatDamage), On<game::SpawnValueCarrier>(Placed("Bomb"))->GetFloatValue());
}

// The frame after the step's gravity: a vertical speed of exactly 100 either way is slow, just past it fast.
TEST_F(KindUnitTest, ABombSpinsFastOnlyAboveAHundredEitherWay)
{
    StartKinds();
    Pools({BombPrefab("Bomb")});
    struct SpinCase {
        float before;
        const char* frame;
    };
    const SpinCase cases[] = {{225, names::kBombSlowFrame},   {225.5f, names::kBombFastFrame},
                              {25, names::kBombSlowFrame},    {24.5f, names::kBombFastFrame},
                              {125, names::kBombSlowFrame},   {-200, names::kBombFastFrame}};
    BossUnit* unit = Placed("Bomb");
    auto* bomb = On<game::BouncingBomb>(unit);
    unit->Launch();
    TransformOfUnit(unit)->AssignParent(nullptr);
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.before);
        TransformOfUnit(unit)->SetPosition({100, 900, 0});
        bomb->velocityY = c.before;
        RunFrame(kFrame);
        EXPECT_EQ(bomb->velocityY, c.before - 125);
        EXPECT_EQ(bomb->sprite->spriteIndex, bomb->sprite->LookupSpriteIndex(S(c.frame)));
    }
}

// Frames of 1/8 s against periods: the spawns a run of frames gives, one a frame at most, the remainder carried.
TEST_F(KindUnitTest, ThePeriodicSpawnerSpawnsOnceAFrameAtMostAndCarriesTheRest)
{
    StartKinds();
    Pools({TrapPrefab(names::kPeriodicPoolName)});
    game::PrefabPool* pool = PoolNamed(names::kPeriodicPoolName);
    auto* spawner = AddScriptOf<game::PeriodicSpawner>(ObjectOf(boss));
    RunFrame(kFrame);  // its start finds the spawn area
    ASSERT_EQ(spawner->spawnArea, zones);
    struct PeriodCase {
        float period;
        bool enabled;
    };
    const float nan = std::nanf("");
    const PeriodCase cases[] = {{0.3f, true}, {0.1f, true}, {1e-6f, true}, {0, false}, {-1, false}, {nan, false}};
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.period);
        spawner->elapsed = 0;
        spawner->SetPeriod(c.period);
        EXPECT_EQ(spawner->get_enabled(), c.enabled);
        float elapsed = 0;
        for (int32_t frame = 1; frame <= 6; ++frame) {
            SCOPED_TRACE(frame);
            TavixEngine::Random::set_seed(30 + frame);
            const TavixEngine::Vector2 point = zones->RandomSpawnPoint();
            TavixEngine::Random::set_seed(30 + frame);
            ASSERT_EQ(pool->spawnedCount, 0);
            RunFrame(kFrame);
            bool spawns = false;
            if (c.enabled) {
                elapsed += static_cast<float>(kFrame);
                if (elapsed > c.period) {
                    elapsed -= c.period;
                    spawns = true;
                }
            }
            EXPECT_EQ(pool->spawnedCount, spawns ? 1 : 0);
            EXPECT_FLOAT_EQ(spawner->elapsed, elapsed);
            if (spawns) {
                // Each copy goes back at once, so the one out is the only active copy of that name.
                TavixEngine::GameObject* trap = TavixEngine::GameObject::Find(S((std::string(names::kPeriodicPoolName) + "(Clone)0").c_str()));
                ASSERT_TRUE(TavixEngine::Alive(trap));
                const TavixEngine::Vector3 at = TransformOf(trap)->GetPosition();
                EXPECT_EQ(at.x, point.x);
                EXPECT_EQ(at.y, point.y);
                EXPECT_EQ(at.z, 0);
                ObjectPool::Despawn(trap);
            }
        }
    }
    // Disabled by a period of 0, then a positive period resumes with the time accumulated before.
    spawner->SetPeriod(0.3f);
    spawner->elapsed = 0;
    RunFrame(kFrame);
    RunFrame(kFrame);
    spawner->SetPeriod(0);
    RunFrame(kFrame);
    EXPECT_EQ(spawner->elapsed, 0.25f);
    spawner->SetPeriod(0.3f);
    RunFrame(kFrame);
    EXPECT_EQ(pool->spawnedCount, 1);
    EXPECT_FLOAT_EQ(spawner->elapsed, 0.375f - 0.3f);
    spawner->Disable();
    EXPECT_FALSE(spawner->get_enabled());
}

// A pool at its limit gives nothing: the spawner places nothing and its period goes on.
TEST_F(KindUnitTest, APeriodicSpawnFromAPoolAtItsLimitPlacesNothingAndThePeriodGoesOn)
{
    StartKinds();
    Pools({TrapPrefab(names::kPeriodicPoolName)});
    game::PrefabPool* pool = PoolNamed(names::kPeriodicPoolName);
    pool->limitInstances = true;
    pool->limitAmount = 1;
    auto* spawner = AddScriptOf<game::PeriodicSpawner>(ObjectOf(boss));
    RunFrame(kFrame);
    spawner->SetPeriod(0.1f);
    RunFrame(kFrame);
    EXPECT_EQ(pool->spawnedCount, 1);
    for (int32_t frame = 1; frame <= 3; ++frame) {
        RaisedBy([&] { RunFrame(kFrame); });
        EXPECT_EQ(pool->spawnedCount, 1);
    }
    EXPECT_EQ(RaisedBy([&] { RunFrame(kFrame); }), "nothing");
    // 5 frames of 1/8 s, a tenth taken at each.
    EXPECT_NEAR(spawner->elapsed, 5 * 0.025f, 1e-5);
}

// The zone's hit value is 3 whatever the prefab holds; its collider is off from half a second after its start.
TEST_F(KindUnitTest, ATimedHitZoneHitsForThreeAndOnlyInItsFirstHalfSecond)
{
    StartKinds();
    TavixEngine::GameObject* zone = ScriptObject("Zone", nullptr, false);
    roots.push_back(zone);
    AddComponent(Native(zone), ClassIDs::BoxCollider);
    AddScriptOf<game::SpawnValueCarrier>(zone)->SetFloatValue(9);
    AddScriptOf<game::DepthSortItem>(zone)->SetFixedKey(true, 12);
    auto* timed = AddScriptOf<game::TimedHitZone>(zone);
    zone->SetActive(true);
    auto* carrier = game::AsClass<game::SpawnValueCarrier>(zone->GetComponent(game::TypeOf<game::SpawnValueCarrier>()));
    EXPECT_EQ(carrier->GetFloatValue(), 3);
    auto* depth = game::AsClass<game::DepthSortItem>(zone->GetComponent(game::TypeOf<game::DepthSortItem>()));
    EXPECT_FALSE(depth->fixedKey);
    EXPECT_EQ(depth->keyValue, -35);
    TransformOf(zone)->SetPosition({0, 80, 0});
    EXPECT_EQ(depth->GetSortKey(), 45);
    RunFrame(0.1);  // its start
    const float started = frameTimes.back();
    ASSERT_EQ(timed->collider, zone->GetComponent(game::TypeOf<TavixEngine::Collider>()));
    for (int32_t frame = 1; frame <= 4; ++frame)
        RunFrame(0.1);
    EXPECT_NEAR(frameTimes.back() - started, 0.4f, 1e-5);
    EXPECT_TRUE(timed->collider->get_enabled());
    RunFrame(0.1);
    RunFrame(0.1);
    EXPECT_NEAR(frameTimes.back() - started, 0.6f, 1e-5);
    EXPECT_FALSE(timed->collider->get_enabled());
}

} // namespace

// ---- The thrown object ----
namespace {

class ThrownObjectTest : public BossUnitTest
{
protected:
    void StartThrow()
    {
        StartFight();
        anchor = ScriptObject(names::kThrownAnchorName);
        roots.push_back(anchor);
        TransformOf(anchor)->SetPosition({140, 75, 9});
        // The boss's throw clips, which the close event reaches.
        boss->bossAnimation =
            AddAnimation(Root("BossClips"), {MakeClip(names::kAnimThrow, 0.75f), MakeClip(names::kAnimThrowCancel, 0.5f)});
        Pools({ThrownPrefab()});
    }
    BossUnit* Thrown()
    {
        BossUnit* unit = Placed(names::kThrownObjectName);
        TransformOfUnit(unit)->AssignParent(nullptr);
        TransformOfUnit(unit)->SetPosition({0, 0, 4});
        return unit;
    }
    static TavixEngine::AnimationState* OpenState(game::ThrownObject* thrown)
    {
        return thrown->animation->GetState(S(names::kThrownOpenClip));
    }
    game::sp2dSprite* PartSprite(game::ThrownObject* thrown, int32_t index)
    {
        return game::AsClass<game::sp2dSprite>(
            thrown->parts->Elements()[index]->GetComponent(game::TypeOf<game::sp2dSprite>()));
    }

    TavixEngine::GameObject* anchor = nullptr;
};

TEST_F(ThrownObjectTest, ASpawnShowsThePartsOpensFromItsWakeUpTimeAndFollowsTheAnchorUnlessPaused)
{
    StartThrow();
    BossUnit* unit = Thrown();
    auto* thrown = On<game::ThrownObject>(unit);
    // The sorter leaves its z alone, so the object's own z shows.
    On<game::DepthSortItem>(unit)->SetApplyDepth(false);
    EXPECT_FALSE(unit->IsIdle());
    ASSERT_NE(thrown->parts, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(U8(thrown->parts->Elements()[i]->get_name()), kThrownParts[i]);
        EXPECT_TRUE(RendererOf(thrown->parts->Elements()[i])->get_enabled());
    }
    EXPECT_EQ(OpenState(thrown)->get_speed(), 1);
    EXPECT_EQ(OpenState(thrown)->get_time(), thrown->openStartTime);
    EXPECT_TRUE(thrown->animation->IsPlaying(S(names::kThrownOpenClip)));
    EXPECT_FALSE(thrown->collider->get_enabled());
    thrown->EnableCollider();
    EXPECT_TRUE(thrown->collider->get_enabled());
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, 140);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, 75);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().z, 4) << "its own z";
    EXPECT_EQ(On<game::DepthSortItem>(unit)->keyValue, -35);
    unit->Pause();
    EXPECT_TRUE(thrown->paused);
    TransformOf(anchor)->SetPosition({90, 30, 0});
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, 140);
    unit->Resume();
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, 90);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, 30);
}

// The clip's close event (its call here: the fixture's frames do not step legacy clips) leaves the opening object in
// play and puts the closing one back in its pool.
TEST_F(ThrownObjectTest, OnlyTheCloseEventAfterFinishPutsItBackAndTheNextSpawnOpensAfresh)
{
    StartThrow();
    BossUnit* unit = Thrown();
    auto* thrown = On<game::ThrownObject>(unit);
    thrown->OnCloseEvent();
    EXPECT_TRUE(ObjectOf(unit)->get_activeSelf()) << "not closing yet";
    EXPECT_FALSE(boss->bossAnimation->IsPlaying(S(names::kAnimThrowCancel)));
    game::PrefabPool* pool = nullptr;
    ObjectPool::PoolsByName()->TryGetValue(S(names::kThrownObjectName), pool);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->spawnedCount, 1);
    thrown->Finish();
    EXPECT_TRUE(thrown->closing);
    EXPECT_EQ(OpenState(thrown)->get_speed(), -1);
    EXPECT_EQ(OpenState(thrown)->get_time(), kOpenLength);
    EXPECT_TRUE(thrown->animation->IsPlaying(S(names::kThrownOpenClip)));
    RunFrame(kFrame);
    EXPECT_TRUE(ObjectOf(unit)->get_activeSelf());
    // The clip's event at the end of the reversed play, while the boss's throw plays: the boss ends its throw.
    boss->bossAnimation->PlayNamed(S(names::kAnimThrow));
    thrown->OnCloseEvent();
    EXPECT_TRUE(boss->bossAnimation->IsPlaying(S(names::kAnimThrowCancel)));
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    EXPECT_EQ(pool->spawnedCount, 0);
    EXPECT_FALSE(thrown->closing);
    BossUnit* again = Thrown();
    ASSERT_EQ(again, unit);
    EXPECT_EQ(OpenState(thrown)->get_speed(), 1);
    EXPECT_EQ(OpenState(thrown)->get_time(), thrown->openStartTime);
}

TEST_F(ThrownObjectTest, EachOfTheFirstThreeTiersShowsItsSpritesOnTheFirstThreePartsAndOthersKeepThem)
{
    StartThrow();
    BossUnit* unit = Thrown();
    auto* thrown = On<game::ThrownObject>(unit);
    const int32_t fourth = PartSprite(thrown, 3)->spriteIndex;
    struct TierCase {
        int32_t tier;
        int32_t shows;  // the suffix's tier the parts show after it
    };
    const TierCase cases[] = {{2, 2}, {0, 0}, {3, 0}, {1, 1}, {-1, 1}, {7, 1}};
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.tier);
        unit->SetTier(c.tier);
        for (int32_t i = 0; i < 3; ++i) {
            const std::string name = std::string(kThrownPrefixes[i]) + kThrownSuffixes[c.shows];
            EXPECT_EQ(PartSprite(thrown, i)->spriteIndex, PartSprite(thrown, i)->LookupSpriteIndex(S(name.c_str())))
                << i;
        }
        EXPECT_EQ(PartSprite(thrown, 3)->spriteIndex, fourth);
    }
}

TEST_F(ThrownObjectTest, AMissingAnchorOrPartIsTheNullReferenceWhereItIsUsed)
{
    StartThrow();
    BossUnit* unit = Thrown();
    auto* thrown = On<game::ThrownObject>(unit);
    anchor->SetActive(false);
    EXPECT_EQ(RaisedBy([&] { thrown->FollowAnchor(); }), "System.NullReferenceException");
    anchor->SetActive(true);
    EXPECT_EQ(RaisedBy([&] { thrown->FollowAnchor(); }), "nothing");
    thrown->parts->Elements()[3]->SetActive(false);
    EXPECT_EQ(RaisedBy([&] { thrown->OnSpawned(); }), "System.NullReferenceException");
}

} // namespace

// ---- Drop attacks ----
namespace {

class DropAttackTest : public KindUnitTest
{
protected:
    // A drop unit with the drop's parts, its strike effect, and a tracking or fixed landing height.
    TavixEngine::GameObject* DropPrefab(const char* name, int32_t kind, bool tracks = true, float fixedY = 100)
    {
        TavixEngine::GameObject* prefab = UnitPrefab(name, kind, ravlex::ClassOf<game::DropAttack>());
        DropParts(prefab);
        auto* drop = game::AsClass<game::DropAttack>(prefab->GetComponent(game::TypeOf<game::DropAttack>()));
        drop->strikeEffectPrefab = effect;
        drop->tracksPlayer = tracks;
        drop->fixedTargetY = fixedY;
        return prefab;
    }
    static float ShadowY(game::DropAttack* drop) { return TransformOfSprite(drop->shadow)->GetPosition().y; }
    bool Scheduled(game::DropAttack* drop, const char* method) { return drop->IsInvoking(S(method)); }
};

struct Flight {
    int32_t frames = 0;         // frames to the landing
    int32_t turnFrame = 0;      // the frame it turned above 550
    float shadowAtTurn = 0;     // the shadow's height from the turn on
};

// Frames of 1/8 s from the spawn point (200, 100) with the player at (60, 40): the landing height is 50. A heavy unit
// (kind 6) rises at 92 a second, 11.5 a frame: above 550 in frame 40 (560), then at (60, 350) it hangs for its drop
// delay and falls at 11.5 a frame with the shadow kept at 5 (the landing height less 45), landing in the frame it goes
// below 50. A falling unit (kind 7, 11.75 a frame) turns at 570 and falls at once; it is removed the moment it lands.
TEST_F(DropAttackTest, ATrackingUnitRisesTurnsAboveFiveHundredFiftyReappearsAboveThePlayerAndFallsWithItsShadowKept)
{
    struct DropCase {
        const char* pool;
        int32_t kind;
        bool heavy;
    };
    const DropCase cases[] = {{"DropHeavy", 6, true}, {"DropFall", 7, false}};
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.pool);
        StartKinds();
        Pools({DropPrefab(c.pool, c.kind)});
        TransformOf(ObjectOf(fighter))->SetPosition({60, 40, 0});
        BossUnit* unit = Placed(c.pool);
        auto* drop = On<game::DropAttack>(unit);
        EXPECT_EQ(drop->targetY, 50);
        EXPECT_FALSE(Shown(drop->shadow));
        EXPECT_EQ(drop->dropDelay, StatValue(c.kind, 0, names::kStatDropDelay));
        EXPECT_EQ(drop->holdTime, c.heavy ? StatValue(c.kind, 0, names::kStatDelay) : 2.0f);
        if (c.heavy) {
            EXPECT_FALSE(Shown(drop->extra));
        }
        unit->Launch();
        const float speed = StatValue(c.kind, 0, names::kStatSpeed);
        EXPECT_EQ(drop->verticalSpeed, speed);
        float y = kSpawnPoint.y;
        float x = kSpawnPoint.x;
        bool turned = false;
        float delay = drop->dropDelay;
        bool waiting = false;
        float v = speed;
        int32_t frame = 0;
        const float health = fighter->GetHealth();
        while (!drop->landed && ObjectOf(unit)->get_activeSelf()) {
            ++frame;
            SCOPED_TRACE(frame);
            ASSERT_LT(frame, 120);
            RunFrame(kFrame);
            if (waiting) {
                delay -= static_cast<float>(kFrame);
                if (delay < 0)
                    waiting = false;
            } else {
                y += v * static_cast<float>(kFrame);
            }
            if (y > 550) {
                ASSERT_FALSE(turned);
                turned = true;
                v = -v;
                waiting = c.heavy;
                x = 60;
                y = 350;
                EXPECT_EQ(c.heavy ? Shown(drop->extra) : ActiveClipName(drop->sprite) == names::kDropWordB, true);
            }
            if (y < 50 && v < 0)
                break;
            EXPECT_NEAR(TransformOfUnit(unit)->GetPosition().y, y, 1e-3);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, x);
            EXPECT_EQ(drop->waiting, waiting);
            if (turned) {
                EXPECT_TRUE(Shown(drop->shadow));
                EXPECT_NEAR(ShadowY(drop), 5, 1e-3);
            }
        }
        EXPECT_TRUE(turned);
        EXPECT_GT(frame, 40);
        if (c.heavy) {
            ASSERT_TRUE(drop->landed);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, 50);
            EXPECT_FALSE(Shown(drop->shadow));
            EXPECT_EQ(ActiveClipName(drop->sprite), names::kDropLandClip);
            EXPECT_EQ(drop->holdTimer, drop->holdTime);
            EXPECT_TRUE(ObjectOf(unit)->get_activeSelf());
            EXPECT_TRUE(drop->extra->get_animation() != nullptr);
        } else {
            EXPECT_FALSE(ObjectOf(unit)->get_activeSelf()) << "removed as it lands";
            EXPECT_EQ(fighter->GetHealth(), health);
            const std::vector<TavixEngine::Vector3> effects = TakeEffects();
            ASSERT_EQ(effects.size(), 1u);
            EXPECT_EQ(effects[0].x, 60);
            EXPECT_EQ(effects[0].y, 50 - 10);
        }
        // The landed heavy unit stands free in the scene: it goes with the scene, so it does not strike the next
        // case's player.
        roots.push_back(ObjectOf(unit));
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

// After the landing clip, the rest clip and the hold time from then; the hold does not run during a pause; then the
// strike, the miss reported and the removal.
TEST_F(DropAttackTest, ALandedHeavyUnitRestsHoldsItsDelayAndStrikesThenGoes)
{
    StartKinds();
    Pools({DropPrefab("DropHeavy", 6)});
    BossUnit* unit = Placed("DropHeavy");
    unit->SetTier(3);
    auto* drop = On<game::DropAttack>(unit);
    unit->Init();
    const float hold = StatValue(6, 3, names::kStatDelay);
    ASSERT_EQ(drop->holdTime, hold);
    unit->Launch();
    RunFrame(kFrame);
    RunFrame(kFrame);  // detached
    ASSERT_TRUE(unit->IsDetached());
    // Placed just above its landing height, falling.
    TransformOfUnit(unit)->SetPosition({90, drop->targetY + 1, 0});
    drop->verticalSpeed = -40;
    RunFrame(kFrame);
    ASSERT_TRUE(drop->landed);
    int32_t frames = 0;
    while (!drop->IsShowingRestClip() && frames < 8) {
        RunFrame(kFrame);
        ++frames;
    }
    ASSERT_TRUE(drop->IsShowingRestClip()) << "the landing clip of two frames at 4 a second";
    EXPECT_FALSE(drop->sprite->get_IsAnimating()) << "the rest clip's first frame stays";
    EXPECT_TRUE(Scheduled(drop, names::kDropRefreshMethod));
    // This frame's update may have come before or after the clip's end.
    float timer = drop->holdTimer;
    EXPECT_TRUE(timer == hold || timer == hold - static_cast<float>(kFrame)) << timer;
    unit->Pause();
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_EQ(drop->holdTimer, timer);
    unit->Resume();
    const float health = fighter->GetHealth();
    while (timer - static_cast<float>(kFrame) >= 0) {
        RunFrame(kFrame);
        timer -= static_cast<float>(kFrame);
        ASSERT_TRUE(ObjectOf(unit)->get_activeSelf());
        EXPECT_EQ(drop->holdTimer, timer);
    }
    RunFrame(kFrame);
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    EXPECT_FALSE(Scheduled(drop, names::kDropRefreshMethod));
    // The foot far from (90, the fixed key): no damage, yet the effect 10 below the unit.
    const TavixEngine::Vector2 foot = Foot();
    ASSERT_GE(std::hypot(foot.x - 90, foot.y - On<game::DepthSortItem>(unit)->GetSortKey()), 40);
    EXPECT_EQ(fighter->GetHealth(), health);
    const std::vector<TavixEngine::Vector3> effects = TakeEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].x, 90);
    EXPECT_EQ(effects[0].y, drop->targetY - 10);
}

// The strike measures from the sprite's x and the unit's sort key to the player's foot: strictly below 40 damages.
TEST_F(DropAttackTest, ALandedUnitsStrikeDamagesOnlyStrictlyWithinForty)
{
    StartKinds();
    Pools({DropPrefab("DropHeavy", 6)});
    ExpectStrikes("DropHeavy", {{40, 0, false}, {39.9f, 0, true}, {24, 32, false}, {-24, 31.9f, true}, {0, -40, false}},
                  [](BossUnit* unit, TavixEngine::Vector2 at) {
                      auto* drop = On<game::DropAttack>(unit);
                      TransformOfUnit(unit)->SetPosition({at.x, 300, 0});
                      On<game::DepthSortItem>(unit)->SetFixedKey(true, at.y);
                      drop->landed = true;
                      drop->holdTimer = 0.1f;
                  });
}

// A unit that does not track falls from its place at once (kind 7: 11.75 a frame from 100 to its fixed 70, below it in
// the third frame) with its shadow shown; after its despawn it tracks the player.
TEST_F(DropAttackTest, AFixedUnitFallsToItsHeightAndTracksThePlayerAfterItsFirstDespawn)
{
    StartKinds();
    Pools({DropPrefab("DropFall", 7, false, 70)});
    TransformOf(ObjectOf(fighter))->SetPosition({60, 40, 0});
    BossUnit* unit = Placed("DropFall");
    auto* drop = On<game::DropAttack>(unit);
    EXPECT_EQ(drop->targetY, 70);
    EXPECT_TRUE(Shown(drop->shadow));
    unit->Launch();
    EXPECT_EQ(drop->verticalSpeed, -StatValue(7, 0, names::kStatSpeed));
    EXPECT_EQ(ActiveClipName(drop->sprite), names::kDropWordB);
    EXPECT_NEAR(ShadowY(drop), 70 - 45, 1e-3);
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_NEAR(TransformOfUnit(unit)->GetPosition().y, 100 - 2 * 11.75f, 1e-3);
    EXPECT_NEAR(ShadowY(drop), 70 - 45, 1e-3);
    EXPECT_TRUE(ObjectOf(unit)->get_activeSelf());
    RunFrame(kFrame);
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    const std::vector<TavixEngine::Vector3> effects = TakeEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].y, 70 - 10);
    EXPECT_TRUE(drop->tracksPlayer);
    BossUnit* again = Placed("DropFall");
    ASSERT_EQ(again, unit);
    EXPECT_EQ(drop->targetY, 50);
    EXPECT_FALSE(Shown(drop->shadow));
    again->Launch();
    EXPECT_EQ(drop->verticalSpeed, StatValue(7, 0, names::kStatSpeed)) << "it rises";
}

TEST_F(DropAttackTest, ADespawnedUnitNeverReceivesItsPendingDetachOrRestRefresh)
{
    StartKinds();
    Pools({DropPrefab("DropHeavy", 6)});
    BossUnit* unit = Placed("DropHeavy");
    auto* drop = On<game::DropAttack>(unit);
    unit->Launch();
    drop->OnLandClipDone(drop->sprite);
    EXPECT_TRUE(Scheduled(drop, names::kDropDetachMethod));
    EXPECT_TRUE(Scheduled(drop, names::kDropRefreshMethod));
    Despawn(unit);
    EXPECT_FALSE(Scheduled(drop, names::kDropDetachMethod));
    EXPECT_FALSE(Scheduled(drop, names::kDropRefreshMethod));
    EXPECT_EQ(ActiveClipName(drop->sprite), names::kDropResetClipKindSix);
    EXPECT_TRUE(Shown(drop->extra));
    EXPECT_EQ(drop->dropDelay, StatValue(6, 0, names::kStatDropDelay));
    // Placed again under the spawn point: 1.5 s later it is still there.
    BossUnit* again = Placed("DropHeavy");
    ASSERT_EQ(again, unit);
    for (int32_t frame = 1; frame <= 12; ++frame)
        RunFrame(kFrame);
    EXPECT_FALSE(unit->IsDetached());
    EXPECT_NE(ActiveClipName(drop->sprite), names::kDropRestClip);
}

TEST_F(DropAttackTest, AStruckUnitShowsTheStruckClipFromThenOn)
{
    StartKinds();
    Pools({DropPrefab("DropHeavy", 6)});
    BossUnit* unit = Placed("DropHeavy");
    auto* drop = On<game::DropAttack>(unit);
    drop->OnLandClipDone(drop->sprite);
    ASSERT_TRUE(drop->IsShowingRestClip());
    EXPECT_FALSE(drop->IsStruck());
    drop->OnStruck();
    EXPECT_TRUE(drop->IsStruck());
    EXPECT_FALSE(drop->IsShowingRestClip());
    EXPECT_EQ(ActiveClipName(drop->sprite), names::kDropStruckClip);
    EXPECT_FALSE(drop->sprite->get_IsAnimating()) << "it was not animating";
    drop->RefreshRestClip();
    EXPECT_EQ(ActiveClipName(drop->sprite), names::kDropStruckClip);
    Despawn(unit);
    EXPECT_FALSE(drop->IsStruck());
}

} // namespace

// ---- A drop in the minion wave ----
namespace {

// The wave phase current: the falling unit hangs from its initialisation for its drop delay (2 s, in the 17th frame of
// 1/8 s below 0), reappears at the player's x 300 above the landing height it took at its initialisation, takes the
// player's height of then + 10 as its landing height and falls (80 a second, 10 a frame) from 350 to below 30 in the
// 33rd frame after, removed as it lands.
TEST_F(DropAttackTest, InTheWaveAUnitHangsForItsDelayThenReappearsAbovePlayerAndFalls)
{
    StartKinds();
    boss->sequencer->currentPhase = boss->sequencer->GetWavePhase();
    ASSERT_TRUE(boss->IsWavePhaseCurrent());
    Pools({DropPrefab("DropFall", 7)});
    TransformOf(ObjectOf(fighter))->SetPosition({60, 40, 0});
    BossUnit* unit = Placed("DropFall");
    auto* drop = On<game::DropAttack>(unit);
    EXPECT_TRUE(drop->waiting);
    EXPECT_EQ(drop->dropDelay, 2.0f) << "the prefab's: the wave takes no delay from the table";
    EXPECT_EQ(drop->targetY, 50);
    EXPECT_TRUE(On<game::DepthSortItem>(unit)->fixedKey);
    EXPECT_EQ(On<game::DepthSortItem>(unit)->keyValue, 0);
    unit->Launch();
    drop->verticalSpeed = 80;
    TransformOfUnit(unit)->AssignParent(nullptr);
    TransformOfUnit(unit)->SetPosition({200, 100, 0});
    for (int32_t frame = 1; frame <= 16; ++frame) {
        RunFrame(kFrame);
        ASSERT_EQ(TransformOfUnit(unit)->GetPosition().y, 100) << frame;
    }
    EXPECT_TRUE(drop->waiting);
    TransformOf(ObjectOf(fighter))->SetPosition({90, 20, 0});
    RunFrame(kFrame);
    EXPECT_FALSE(drop->waiting);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, 90);
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, 350);
    EXPECT_EQ(drop->verticalSpeed, -80);
    EXPECT_EQ(drop->targetY, 30);
    EXPECT_TRUE(Shown(drop->shadow));
    EXPECT_NEAR(ShadowY(drop), 30 - 45, 1e-3);
    for (int32_t frame = 1; frame <= 32; ++frame) {
        RunFrame(kFrame);
        ASSERT_TRUE(ObjectOf(unit)->get_activeSelf()) << frame;
        EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, 350 - 10.0f * static_cast<float>(frame));
        EXPECT_NEAR(ShadowY(drop), -15, 1e-3);
    }
    RunFrame(kFrame);
    EXPECT_FALSE(ObjectOf(unit)->get_activeSelf());
    const std::vector<TavixEngine::Vector3> effects = TakeEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].x, 90);
    EXPECT_EQ(effects[0].y, 30 - 10);
}

} // namespace
