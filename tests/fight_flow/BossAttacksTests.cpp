// The boss's attack side on the fight scene's objects: attack kinds placing units from their pools at the spawn
// points, waiting under the boss until a release or a flash launches them; the attack clips and the return to idle;
// the pending drop; the mover's random and vertical moves inside the move area; the close-range strike; the thrown
// object's cancel back to its pool; a pool at its limit; the clip and timer helpers and the parts sent away.
#include "tests/fight_flow/BossUnitFixture.h"

#include "game/fight/BossStates.h"
#include "game/fight/DropAttack.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/FightEnums.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/ThrownObject.h"
#include "game/tween/TweenEngine.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Mathf.h"

namespace {

// The points differ from one another in x and in y, so a unit placed at the wrong one fails the
// position check as well as the parent check.
const TavixEngine::Vector3 kAttackPointB{260, 140, 5};
const TavixEngine::Vector3 kAttackPointC{150, 60, 2};
const TavixEngine::Vector3 kAttackPending{320, 90, 0};
const TavixEngine::Vector3 kAttackThrowPoint{280, 120, 0};
// The move area: 100 high about y 200.
constexpr float kAttackAreaY = 200.0f;
// With the centre at y 200 the area runs from 150 to 250; the move tests work out their limits
// from these two constants.
constexpr float kAttackAreaHeight = 100.0f;
// Written into the boss as its attack clip length. The clips made in Arm() have other lengths, so
// the choice between a full and a quick clip is measured against this value and not against a
// clip's own length.
constexpr float kAttackClipLength = 0.8f;

// Arm() builds the boss's attack side by hand on the scene, and the helpers below read its results
// back: the waiting units, the playing clip, the mover's height. A test calls Arm() before it
// touches the boss, because the fields it relies on are filled there.
class BossAttackTest : public BossUnitTest
{
protected:
    void TearDown() override
    {
        // The tween registry is reached through the class and does not belong to the scene, so it
        // is emptied before the base class takes the scene's objects down.
        game::TweenEngine::GetRegistry()->Clear();
        BossUnitTest::TearDown();
    }
    // The fight with the table phase current, the boss's state machine, its attack clips, the three spawn points
    // and the pending and throw points, a pool per unit prefab, the flashes, the mover and its area.
    void Arm(int32_t spawnMore = 1)
    {
        // The tweens are added to their objects by class name.
        CreateMonoScriptForClass(ravlex::ClassOf<game::TweenEngine>());
        // Emptied here as well as in TearDown(), since a test may call TearDownScene() and arm
        // again without passing through TearDown(); tweens of the scene before would otherwise
        // still be listed.
        game::TweenEngine::GetRegistry()->Clear();
        // The throw's sound, loaded with the services.
        Store(std::string(names::SoundPathPrefix) + names::kSoundStrike,
              Wrap<TavixEngine::AudioClip>(NewClip(names::kSoundStrike, 441)));
        StartFight();
        bossObject = ObjectOf(boss);
        boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
        // The machine starts in the idle state. Several tests move it to another state first, so
        // that a return to idle can be seen.
        boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
        std::vector<::AnimationClip*> clips;
        // The lengths grow by 0.125 s from 0.5 s, so no two of the 16 clips are equally long: the
        // first lasts 0.5 s, the last 0.5 + 15 * 0.125 = 2.375 s.
        float length = 0.5f;
        for (const char* clip :
             {names::kAnimIdle, names::kAnimAttackA, names::kAnimAttackAQuick, names::kAnimAttackB,
              names::kAnimAttackBQuick, names::kAnimAttackBoth, names::kAnimAttackBothQuick, names::kAnimAttackPending,
              names::kAnimBombAttack, names::kAnimThrowStart, names::kAnimThrow, names::kAnimThrowCancel,
              names::kAnimEngage, names::kAnimWindUp, names::kAnimGroupPause, names::kAnimStunned}) {
            clips.push_back(MakeClip(clip, length));
            length += 0.125f;
        }
        boss->bossAnimation = AddAnimation(Root("BossClips"), clips);
        boss->attackClipLength = kAttackClipLength;
        boss->soundPlayer = game::GameServices::Instance()->GetSoundPlayer();
        boss->spawnPointA = spawnPoint;
        boss->spawnPointB = Point("SpawnPointB", kAttackPointB);
        boss->spawnPointC = Point("SpawnPointC", kAttackPointC);
        boss->pendingSpawnPoint = Point("PendingPoint", kAttackPending);
        boss->throwPoint = Point("ThrowPoint", kAttackThrowPoint);
        const ravlex::Class* walker = ravlex::ClassOf<game::WalkingAttack>();
        // The number given to UnitPrefab is the lowest attack kind the prefab serves, and
        // neighbouring kinds share it: kind 12 still takes unitPrefabC, made with 11, and kind 16
        // takes unitPrefabD, made with 14.
        boss->unitPrefabA = UnitPrefab("UnitA", 0, walker);
        boss->unitPrefabB = UnitPrefab("UnitB", 3, ravlex::ClassOf<game::ReturnableWalker>());
        boss->unitPrefabC = UnitPrefab("UnitC", 11, walker);
        boss->unitPrefabD = UnitPrefab("UnitD", 14, ravlex::ClassOf<game::HomingWalker>());
        boss->unitPrefabE = UnitPrefab("UnitE", 17, ravlex::ClassOf<game::BobbingWalker>());
        boss->unitPrefabF = UnitPrefab("UnitF", 20, walker);
        boss->unitPrefab6 = UnitPrefab("Unit6", 6, ravlex::ClassOf<game::DropAttack>());
        boss->unitPrefab7 = UnitPrefab("Unit7", 7, ravlex::ClassOf<game::DropAttack>());
        // The drops and the thrown object find their parts as they are placed.
        DropParts(boss->unitPrefab6);
        DropParts(boss->unitPrefab7);
        boss->unitPrefab8 = UnitPrefab("Unit8", 8, ravlex::ClassOf<game::BouncingBomb>());
        TavixEngine::GameObject* thrown = ThrownPrefab();
        // The throw's prefab is held as its unit component, unlike the others, which are held as
        // objects. Tests therefore go through ObjectOf() to compare it or to find its pool.
        boss->throwPrefab = Unit(thrown);
        const std::vector<TavixEngine::GameObject*> prefabs = {
            boss->unitPrefabA, boss->unitPrefabB, boss->unitPrefabC, boss->unitPrefabD, boss->unitPrefabE,
            boss->unitPrefabF, boss->unitPrefab6, boss->unitPrefab7, boss->unitPrefab8, thrown};
        // The pools must exist before the loop below, which looks each one up by its prefab's
        // name; two prefabs of one name would share an entry.
        Pools(prefabs);
        // With spawnMore 0 a pool hands out a single copy and then reports itself empty. The
        // default of 1 is enough for the kinds that place two units of one prefab at once.
        for (TavixEngine::GameObject* prefab : prefabs)
            PoolOf(prefab)->spawnMore = spawnMore;
        // Made asleep, so the flashes wake with their libraries.
        TavixEngine::GameObject* flashes = Root("Flashes", false);
        // Each pair holds the address of the boss's field and the object's name, so the loop fills
        // flashA and flashB through the pointer. The clip is named after the object with "Clip"
        // added, which the flash test expects.
        for (auto [flash, name] : {std::pair{&boss->flashA, names::kFlashAObjectName},
                                   std::pair{&boss->flashB, names::kFlashBObjectName}}) {
            *flash = AnimatedChild(name, flashes, {std::string(name) + "Clip"});
            // Hidden to begin with, so that a flash found visible later was shown by the boss.
            RendererOf(ObjectOf(*flash))->set_enabled(false);
        }
        flashes->SetActive(true);
        mover = Root(names::kBossMoverObjectName);
        TavixEngine::GameObject* area = Root(names::kBossAreaObjectName);
        TransformOf(area)->SetPosition({40, kAttackAreaY, 0});
        AddComponent(Native(area), ClassIDs::BoxCollider);
        // The boss keeps the collider and not the object, so a test can resize the area through
        // boss->moveArea after arming.
        boss->moveArea = game::AsClass<TavixEngine::BoxCollider>(area->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
        boss->moveArea->set_size({30, kAttackAreaHeight, 1});
        boss->moverObject = mover;
        // The flashes' and the fixture's scripts start.
        RunFrame();
    }
    TavixEngine::GameObject* Point(const char* name, TavixEngine::Vector3 at)
    {
        // The point is a child of the boss but is placed in world coordinates, so it stands at the
        // constant's position wherever the boss is now and moves along if the boss is moved later.
        TavixEngine::GameObject* point = ScriptObject(name, ObjectOf(boss));
        TransformOf(point)->SetPosition(at);
        return point;
    }
    static game::PrefabPool* PoolOf(TavixEngine::GameObject* prefab)
    {
        // Looks in the table shared by all pools, keyed by prefab name, so it works only once
        // Pools() has registered the prefab.
        return game::ObjectPool::PoolsByName()->get_Item(prefab->get_name());
    }
    std::vector<BossUnit*> Waiting()
    {
        // A copy of the boss's list and not a view of it: a test can keep the units it got here
        // and go on checking them after a release, a flash or a clear has emptied the list.
        std::vector<BossUnit*> units;
        for (int32_t i = 0; i < boss->liveAttacks->Count(); ++i)
            units.push_back(boss->liveAttacks->get_Item(i));
        return units;
    }
    bool Playing(const char* clip) { return boss->bossAnimation->IsPlaying(S(clip)); }
    // The sound objects of the throw's sound playing at the boss.
    int32_t StrikeSoundsAtBoss()
    {
        // Counts the boss's direct children that carry the sound object's name. Sound objects of
        // earlier calls may still be there, so callers compare the count before and after and do
        // not expect a fixed number.
        int32_t count = 0;
        TavixEngine::Transform* at = TransformOf(bossObject);
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            if (U8(game::AsClass<TavixEngine::GameObject>(at->GetChild(i)->GetGameObject())->get_name()) ==
                std::string(names::SoundObjectPrefix) + names::kSoundStrike)
                ++count;
        return count;
    }
    float MoverY() { return TransformOf(mover)->GetPosition().y; }
    // The mover at a height, then a tween of the time run to its end.
    void MoverAt(float y) { TransformOf(mover)->SetPosition({10, y, 0}); }
    // Rounds up to whole frames and adds three to spare: on frames of 1/32 s a tween of 0.25 s
    // gets 8 + 3 = 11 frames. The extra ones change nothing, because a finished move rests at its
    // target.
    void RunTween(float seconds) { RunFrames(static_cast<int32_t>(std::ceil(seconds / kDelta)) + 3); }
    // The first two draws of the generator from a seed.
    static std::pair<float, float> Draws(int32_t seed)
    {
        // Seeding and drawing here changes the one generator the game code uses too. A caller that
        // wants the boss to meet the same draws must set the seed again afterwards.
        TavixEngine::Random::set_seed(seed);
        // The first draw is stored before the second is made; their order matters, as the first
        // gives a random move's length and the second its direction.
        const float first = TavixEngine::Random::get_value();
        return {first, TavixEngine::Random::get_value()};
    }
    // A seed whose second draw is below 0.5 (up) or not (down).
    static int32_t SeedGoing(bool up)
    {
        // Tries seeds upwards from 1 and returns the first that fits, so the tests depend on no
        // particular seed number. The loop has no upper bound and relies on both halves of the
        // range turning up.
        for (int32_t seed = 1;; ++seed)
            if ((Draws(seed).second < 0.5f) == up)
                return seed;
    }

    TavixEngine::GameObject* bossObject = nullptr;
    // Set anew by each Arm(); a pointer copied from it is of no use once the scene has been taken
    // down.
    TavixEngine::GameObject* mover = nullptr;
};

// Launches one kind after another on the same boss and checks the prefab chosen, the pool the
// units came from, their parents in order, their tier and that they are still waiting.
TEST_F(BossAttackTest, EachKindPlacesItsPrefabsUnitsAtItsSpawnPointsInOrder)
{
    Arm();
    struct KindCase {
        int32_t kind;
        // Pointers to members and not to objects, so that the table names the boss's fields and
        // the loop reads them from the armed boss with boss->*.
        TavixEngine::GameObject* game::FightController::*prefab;  // null member for none
        std::vector<TavixEngine::GameObject* game::FightController::*> points;
        bool unknown;
    };
    using C = game::FightController;
    // Where three neighbouring kinds share a prefab, the lowest uses point A, the next point B and
    // the highest both, A first: 0, 1 and 2 for unitPrefabA. Kinds 6 and 7 have a prefab but place
    // nothing here, 9 is known yet has no entry in this table's prefab column, and 10, -1 and 23
    // are unknown.
    const KindCase cases[] = {
        {0, &C::unitPrefabA, {&C::spawnPointA}, false},
        {1, &C::unitPrefabA, {&C::spawnPointB}, false},
        {2, &C::unitPrefabA, {&C::spawnPointA, &C::spawnPointB}, false},
        {3, &C::unitPrefabB, {&C::spawnPointA}, false},
        {5, &C::unitPrefabB, {&C::spawnPointA, &C::spawnPointB}, false},
        {6, &C::unitPrefab6, {}, false},
        {7, &C::unitPrefab7, {}, false},
        {8, &C::unitPrefab8, {&C::spawnPointC}, false},
        {9, nullptr, {}, false},
        {10, nullptr, {}, true},
        {12, &C::unitPrefabC, {&C::spawnPointB}, false},
        {16, &C::unitPrefabD, {&C::spawnPointA, &C::spawnPointB}, false},
        {17, &C::unitPrefabE, {&C::spawnPointA}, false},
        {21, &C::unitPrefabF, {&C::spawnPointB}, false},
        {22, &C::unitPrefabF, {&C::spawnPointA, &C::spawnPointB}, false},
        {-1, nullptr, {}, true},
        {23, nullptr, {}, true},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Taken back in the frame they were placed, before their first frame.
        boss->DespawnUnits();
        // A level of its own for each case, so a unit keeping an old tier shows.
        const int32_t level = c.kind % 3 + 1;
        TavixEngine::GameObject* prefab = c.prefab != nullptr ? boss->*c.prefab : nullptr;
        // Kind 9 stands apart because its prefab is held as a unit and does not fit the table's
        // column of object members.
        if (c.kind == 9)
            EXPECT_EQ(boss->GetUnitPrefab(c.kind), ObjectOf(boss->throwPrefab));
        else
            EXPECT_EQ(boss->GetUnitPrefab(c.kind), prefab);
        // Opened afresh for each case and only after GetUnitPrefab() was asked, so the message
        // counted is the one LaunchAttack() writes.
        LogCapture log;
        boss->LaunchAttack(c.kind, level);
        // The level is stored even when nothing is placed or the kind is unknown. Kind 16 gives 16
        // % 3 + 1 = 2, and kind -1 gives 0, since the remainder of a negative number is negative
        // in C++.
        EXPECT_EQ(boss->attackLevel, level);
        EXPECT_EQ(log.Contains(names::kMsgUnknownAttack), c.unknown) << log.All();
        const std::vector<BossUnit*> units = Waiting();
        // This stops the test on a mismatch, because the loop runs over the units and uses the
        // same index into the case's points.
        ASSERT_EQ(units.size(), c.points.size());
        for (size_t i = 0; i < units.size(); ++i) {
            TavixEngine::GameObject* point = boss->*c.points[i];
            TavixEngine::Transform* placed = TransformOfUnit(units[i]);
            EXPECT_EQ(placed->GetParent(), TransformOf(point)) << i;
            EXPECT_EQ(U8(game::ObjectPool::PoolOf(ObjectOf(units[i]))->PoolName()), U8(prefab->get_name()));
            // A pooled copy may have been used elsewhere before, so its local position must have
            // been set back to zero under the new parent; only then does its world position equal
            // the point's.
            const TavixEngine::Vector3 local = placed->GetLocalPosition();
            EXPECT_EQ(local.x, 0.0f);
            EXPECT_EQ(local.y, 0.0f);
            EXPECT_EQ(local.z, 0.0f);
            const TavixEngine::Vector3 at = TransformOf(point)->GetPosition();
            EXPECT_FLOAT_EQ(placed->GetPosition().x, at.x);
            EXPECT_FLOAT_EQ(placed->GetPosition().y, at.y);
            // The tier comes from this launch's level, also for a copy that served an earlier case
            // with another one.
            EXPECT_EQ(units[i]->tier, level);
            EXPECT_TRUE(units[i]->IsIdle());
        }
    }
}

// Checks which clip a kind and a time lead to. The comparison is strict: 0.79 is below 0.8 and
// takes the quick clip, while exactly 0.8 takes the full one.
TEST_F(BossAttackTest, TheAttackClipIsTheQuickOneForATimeShorterThanTheAttackClipAndTheBossEndsIdle)
{
    Arm();
    struct ClipCase {
        int32_t kind;
        float time;
        const char* clip;  // null: none, the kind is unknown
    };
    // Kinds 4, 19 and 14 follow the spawn points: point B, both points and point A. Kinds 6 to 9
    // have one clip each, whatever the time, which is why 6 is given a short time and 7 a long
    // one.
    const ClipCase cases[] = {
        {0, kAttackClipLength - 0.01f, names::kAnimAttackAQuick},
        {0, kAttackClipLength, names::kAnimAttackA},
        {1, 0.2f, names::kAnimAttackBQuick},
        {4, 2.0f, names::kAnimAttackB},
        {2, 0.0f, names::kAnimAttackBothQuick},
        {19, kAttackClipLength, names::kAnimAttackBoth},
        {14, 0.5f, names::kAnimAttackAQuick},
        {6, 0.1f, names::kAnimAttackPending},
        {7, 3.0f, names::kAnimAttackPending},
        {8, 0.1f, names::kAnimBombAttack},
        {9, 0.1f, names::kAnimThrowStart},
        {10, 1.0f, nullptr},
        {-4, 1.0f, nullptr},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts with no clip playing, in a state other than idle and with no pending
        // prefab, so what is found afterwards was done by this one call.
        boss->bossAnimation->Stop();
        boss->ChangeState(game::BossStunnedState::Instance());
        boss->pendingPrefab = nullptr;
        // Taken before the call, since an earlier case's sound object may still hang on the boss.
        const int32_t sounds = StrikeSoundsAtBoss();
        LogCapture log;
        boss->PlayAttackAnimation(c.kind, c.time);
        // Only the throw sounds, at the boss.
        EXPECT_EQ(StrikeSoundsAtBoss(), sounds + (c.kind == 9 ? 1 : 0));
        // Holds for the unknown kinds 10 and -4 too: they play nothing and log a message, yet the
        // boss still goes idle.
        EXPECT_EQ(boss->GetCurrentState(), game::BossIdleState::Instance());
        EXPECT_EQ(log.Contains(names::kMsgUnknownAttack), c.clip == nullptr) << log.All();
        // Counting the enabled states also catches a second clip left running beside the expected
        // one, which IsPlaying() on one name would not show.
        int32_t playing = 0;
        for (int32_t i = 0; i < boss->bossAnimation->GetStateCount(); ++i)
            playing += boss->bossAnimation->GetStateAtIndex(i)->get_enabled() ? 1 : 0;
        EXPECT_EQ(playing, c.clip != nullptr ? 1 : 0);
        if (c.clip != nullptr)
            EXPECT_TRUE(Playing(c.clip));
        // Only the drops keep their prefab for the clip's event.
        TavixEngine::GameObject* pending = c.kind == 6 ? boss->unitPrefab6 : c.kind == 7 ? boss->unitPrefab7 : nullptr;
        // For the other kinds the field must stay at the null set above, so that a later clip
        // event finds no drop to place.
        EXPECT_EQ(boss->pendingPrefab, pending);
    }
    // Nothing is placed by a clip.
    EXPECT_TRUE(Waiting().empty());
}

// Follows a drop through its three calls: LaunchAttack() only stores the level,
// PlayAttackAnimation() stores the prefab, and FirePending() takes a copy from the pool and
// launches it.
TEST_F(BossAttackTest, ADropIsPlacedOnlyByItsEventLaunchedAtOnceAndNeverWaits)
{
    Arm();
    const int32_t heldBefore = PoolOf(boss->unitPrefab7)->HeldCount();
    // The level of 2 given here is the one the unit carries at the end; neither of the two later
    // calls is given a level.
    boss->LaunchAttack(7, 2);
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(PoolOf(boss->unitPrefab7)->HeldCount(), heldBefore);
    boss->PlayAttackAnimation(7, 1.0f);
    EXPECT_EQ(boss->pendingPrefab, boss->unitPrefab7);
    boss->FirePending();
    // The drop does not enter the waiting list, so a later release or flash has no second launch
    // to give it.
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(PoolOf(boss->unitPrefab7)->HeldCount(), heldBefore - 1);
    TavixEngine::Transform* point = TransformOf(boss->pendingSpawnPoint);
    // The unit is reached as the pending point's only child, as the waiting list does not know it.
    // The count is asserted first because GetChild(0) needs a child.
    ASSERT_EQ(point->get_childCount(), 1);
    BossUnit* unit = Unit(game::AsClass<TavixEngine::GameObject>(point->GetChild(0)->GetGameObject()));
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->IsIdle());
    EXPECT_EQ(unit->tier, 2);
    EXPECT_EQ(unit->kind, 7);
}

// Two launches are left waiting together and one flash releases them all, at whichever point they
// stand.
TEST_F(BossAttackTest, AFlashLaunchesEveryWaitingUnitInOrderAndHidesWhenItsClipEnds)
{
    Arm();
    boss->LaunchAttack(2, 1);
    // Kind 15 puts one unit of another prefab at point B, where kind 2 has already put its second.
    // A point can hold several units, and the list keeps the order of the launches.
    boss->LaunchAttack(15, 2);
    // Taken before the flash, which empties the boss's own list; the units are then checked
    // through this copy.
    const std::vector<BossUnit*> units = Waiting();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(TransformOfUnit(units[0])->GetParent(), TransformOf(boss->spawnPointA));
    EXPECT_EQ(TransformOfUnit(units[1])->GetParent(), TransformOf(boss->spawnPointB));
    EXPECT_EQ(TransformOfUnit(units[2])->GetParent(), TransformOf(boss->spawnPointB));
    EXPECT_EQ(units[2]->tier, 2);
    boss->ShowFlashA();
    EXPECT_TRUE(Waiting().empty());
    for (BossUnit* unit : units)
        EXPECT_FALSE(unit->IsIdle());
    EXPECT_TRUE(RendererOf(ObjectOf(boss->flashA))->get_enabled());
    EXPECT_FALSE(RendererOf(ObjectOf(boss->flashB))->get_enabled());
    EXPECT_EQ(ActiveClipName(boss->flashA), std::string(names::kFlashAObjectName) + "Clip");
    // Calls the handler directly with the sprite, in place of running frames until the clip is
    // over.
    boss->HideFlashA(boss->flashA);
    EXPECT_FALSE(RendererOf(ObjectOf(boss->flashA))->get_enabled());
    // Both flashes, with nothing waiting.
    boss->ShowBothFlashes();
    EXPECT_TRUE(RendererOf(ObjectOf(boss->flashA))->get_enabled());
    EXPECT_TRUE(RendererOf(ObjectOf(boss->flashB))->get_enabled());
    boss->HideFlashB(boss->flashB);
    EXPECT_FALSE(RendererOf(ObjectOf(boss->flashB))->get_enabled());
}

// Contrasts the two ways to empty the list: DespawnUnits() gives the units back to their pool,
// ClearLiveAttacks() forgets them and leaves them standing in the scene.
TEST_F(BossAttackTest, DespawnSendsTheWaitingUnitsBackToTheirPoolsAndClearingOnlyEmptiesTheList)
{
    Arm();
    game::PrefabPool* pool = PoolOf(boss->unitPrefabE);
    boss->LaunchAttack(19, 0);
    // Read after the launch, when two copies are already out, so that a full return shows as
    // exactly two more.
    const int32_t held = pool->HeldCount();
    const std::vector<BossUnit*> units = Waiting();
    ASSERT_EQ(units.size(), 2u);
    boss->DespawnUnits();
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(pool->HeldCount(), held + 2);
    boss->LaunchAttack(18, 0);
    ASSERT_EQ(Waiting().size(), 1u);
    // Fetched before the clear, after which the list no longer leads to the unit.
    BossUnit* kept = Waiting()[0];
    boss->ClearLiveAttacks();
    EXPECT_TRUE(Waiting().empty());
    EXPECT_TRUE(ObjectOf(kept)->get_activeSelf());
    EXPECT_TRUE(kept->IsIdle()) << "cleared, not launched";
    // A release of nothing launches nothing.
    boss->ReleaseUnitsAgain();
    EXPECT_TRUE(kept->IsIdle());
}

// Runs the units, the drop and the throw against pools with a single copy each: the first request
// succeeds, the next one places nothing and logs one line naming the pool.
TEST_F(BossAttackTest, APoolAtItsLimitPlacesNothingAndSaysWhichPool)
{
    Arm(0);
    LogCapture log;
    boss->LaunchAttack(2, 1);
    // One copy: the first point gets it, the second nothing.
    ASSERT_EQ(Waiting().size(), 1u);
    EXPECT_EQ(TransformOfUnit(Waiting()[0])->GetParent(), TransformOf(boss->spawnPointA));
    const std::string said = std::string(names::kMsgUnitPoolEmpty) + "UnitA";
    // Exactly one line: the request for point A succeeded and only the one for point B failed.
    EXPECT_EQ(log.Count(said), 1) << log.All();
    // The drop's event and the throw meet their empty pools too.
    boss->PlayAttackAnimation(6, 1.0f);
    boss->FirePending();
    // The prefab is still pending after the first event, so the second asks the same pool again
    // and finds it empty.
    boss->FirePending();
    EXPECT_EQ(log.Count(std::string(names::kMsgUnitPoolEmpty) + "Unit6"), 1) << log.All();
    boss->ThrowObject();
    EXPECT_EQ(boss->GetCurrentState(), game::BossThrowWaitState::Instance());
    // Set back to idle so that the failed throw can be told from the first one: with no copy to
    // throw, the boss must stay idle and not enter the wait state.
    boss->ChangeState(game::BossIdleState::Instance());
    boss->ThrowObject();
    EXPECT_EQ(log.Count(std::string(names::kMsgUnitPoolEmpty) + names::kThrownObjectName), 1) << log.All();
    EXPECT_EQ(boss->GetCurrentState(), game::BossIdleState::Instance());
    // The release launches the one placed unit only.
    boss->ReleaseUnits();
    EXPECT_TRUE(Waiting().empty());
}

// Follows the thrown copy out of its pool and back, and separates PlayThrowEnd(), which concerns
// only the clip, from CancelThrow(), which also returns the object.
TEST_F(BossAttackTest, TheThrownObjectIsPlacedAtTheThrowPointAndACancelReturnsItToItsPool)
{
    Arm();
    TavixEngine::GameObject* prefab = ObjectOf(boss->throwPrefab);
    game::PrefabPool* pool = PoolOf(prefab);
    // Set directly, because ThrowObject() takes no level; the thrown unit's tier is read from this
    // field.
    boss->attackLevel = 2;
    // The held copy is remembered before the throw, and the check that it became active shows that
    // it is the one handed out.
    TavixEngine::GameObject* thrown = pool->HeldAt(0);
    boss->ThrowObject();
    EXPECT_EQ(boss->GetCurrentState(), game::BossThrowWaitState::Instance());
    EXPECT_TRUE(Playing(names::kAnimThrow));
    ASSERT_TRUE(thrown->get_activeSelf());
    // The copy goes by the thrown object's scene name, which is its own class's to give.
    thrown->set_name(S(names::kThrownObjectName));
    EXPECT_EQ(Unit(thrown)->tier, 2);
    EXPECT_FLOAT_EQ(TransformOf(thrown)->GetPosition().x, kAttackThrowPoint.x);
    EXPECT_FLOAT_EQ(TransformOf(thrown)->GetPosition().y, kAttackThrowPoint.y);
    // Counted while the copy is out, so its return shows as one more and a second return would
    // show as two.
    const int32_t held = pool->HeldCount();
    // The throw's end plays the cancel clip only while the throw plays.
    boss->PlayThrowEnd();
    EXPECT_TRUE(Playing(names::kAnimThrowCancel));
    boss->bossAnimation->Stop();
    boss->PlayThrowEnd();
    EXPECT_FALSE(Playing(names::kAnimThrowCancel));
    // No clip is playing at this point, so the cancel clip seen below was started by CancelThrow()
    // itself.
    boss->CancelThrow();
    EXPECT_EQ(pool->HeldCount(), held + 1) << "back to its pool, not destroyed";
    EXPECT_TRUE(TavixEngine::Alive(thrown));
    EXPECT_FALSE(thrown->get_activeSelf());
    EXPECT_TRUE(Playing(names::kAnimThrowCancel));
    // With no thrown object: nothing to return, no clip.
    boss->bossAnimation->Stop();
    // The copy is back in its pool and inactive, so this second cancel must not return it again.
    boss->CancelThrow();
    EXPECT_EQ(pool->HeldCount(), held + 1);
    EXPECT_FALSE(Playing(names::kAnimThrowCancel));
}

// Random moves that would pass an edge go the other way by the same distance, while vertical moves
// to a height or by an offset stop at the edge.
TEST_F(BossAttackTest, ARandomMoveTurnsAtTheAreasEdgesAndNoVerticalMoveLeavesTheArea)
{
    Arm();
    // The limits are 200 + 50 = 250 and 200 - 50 = 150.
    const float top = kAttackAreaY + 0.5f * kAttackAreaHeight;
    const float bottom = kAttackAreaY - 0.5f * kAttackAreaHeight;
    struct RandomCase {
        float from;
        bool up;   // the second draw's way
        int turn;  // the expected way of the move: +1 up, -1 down
    };
    // 10 below the top, drawn up: it moves down by the draw. 10 above the bottom, drawn down: it turns up.
    // In the middle each way stays.
    const RandomCase randomCases[] = {
        {top - 10, true, -1}, {bottom + 10, false, +1}, {kAttackAreaY, true, +1}, {kAttackAreaY, false, -1}};
    for (const RandomCase& c : randomCases) {
        SCOPED_TRACE(c.from);
        // The seed is searched for its second draw, which decides the direction; the first draw,
        // whatever it is, goes into the expected distance.
        const int32_t seed = SeedGoing(c.up);
        const float first = Draws(seed).first;
        // The first draw between 0 and 1 gives 25 to 50 whole units: 0.4 gives 35. From 10 inside
        // an edge even the shortest move would cross it, so the turn is certain, and from the
        // middle the longest just reaches the edge without turning.
        const float distance = static_cast<float>(TavixEngine::Mathf::RoundToInteger(first * 25.0f + 25.0f));
        MoverAt(c.from);
        // Seeded again right before the move, since working out the expectation has used the draws
        // up. Nothing between this line and the move may draw.
        TavixEngine::Random::set_seed(seed);
        boss->MoveRandomly(0.25f);
        RunTween(0.25f);
        EXPECT_NEAR(MoverY(), c.from + static_cast<float>(c.turn) * distance, 1e-3f);
    }
    struct MoveCase {
        bool absolute;
        float from;
        float y;
        float to;
    };
    // The first three give a height, the last three an offset: 240 - 30 = 210 lies inside, 240 +
    // 35 = 275 stops at 250 and 170 - 45 = 125 stops at 150.
    const MoveCase moveCases[] = {
        {true, 200, 230, 230},   {true, 200, 400, top},  {true, 200, -20, bottom},
        {false, 240, -30, 210},  {false, 240, 35, top},  {false, 170, -45, bottom},
    };
    for (const MoveCase& c : moveCases) {
        SCOPED_TRACE(c.y);
        MoverAt(c.from);
        boss->MoveVertically(c.absolute, 0.5f, c.y);
        // Linear: half way at half the time.
        RunFrames(static_cast<int32_t>(std::lround(0.25 / kDelta)));
        // Only required to lie between start and target, which would show a move that runs past
        // the edge and is pulled back at the end.
        const float half = MoverY();
        EXPECT_GE(half, std::min(c.from, c.to) - 1e-3f);
        EXPECT_LE(half, std::max(c.from, c.to) + 1e-3f);
        RunTween(0.5f);
        EXPECT_NEAR(MoverY(), c.to, 1e-3f);
    }
}

// Measures the reach on both sides of its limit of 25, then the damage, the stun and the clearing
// of waiting units that go with a hit.
TEST_F(BossAttackTest, TheCloseRangeStrikeReachesOnlyAPlayerCloserThanItsReach)
{
    Arm();
    auto* hitArea = AddScriptOf<game::PlayerHitArea>(ObjectOf(fighter));
    boss->playerHitArea = hitArea;
    // The damage is passed on through the sequencer's game flow, so the link has to be in place
    // before the first strike that hits.
    boss->sequencer->gameFlow = flowManager;
    boss->strikeFactor = 1.5f;
    fighter->stunEffectPrefab = ScriptObject("StunStars");
    roots.push_back(fighter->stunEffectPrefab);
    const TavixEngine::Vector3 player = TransformOf(ObjectOf(fighter))->GetPosition();
    // The strike finds its target point by this name. The distance is sqrt(15 * 15 + 20 * 20) =
    // 25, and the comparison is strict, so the first strike misses.
    TavixEngine::GameObject* target = Root(names::kStrikeTargetObjectName);
    // 15 and 20 apart: exactly 25, out of reach.
    TransformOf(target)->SetPosition({player.x + 15, player.y + 20, 7});
    fighter->health = 60;
    // One unit is left waiting so that the effect on the list shows too: a miss keeps it, a hit
    // clears it.
    boss->LaunchAttack(0, 1);
    boss->CloseRangeStrike(8);
    EXPECT_EQ(fighter->health, 60.0f);
    EXPECT_EQ(Waiting().size(), 1u);
    // A little closer: the strike's damage through the flow, the fighter stunned, the attached units cleared.
    TransformOf(target)->SetPosition({player.x + 15, player.y + 19.9f, 7});
    // A defence of zero or less counts as 1, which also keeps the division below defined.
    const float defence = fighter->defence > 0 ? fighter->defence : 1.0f;
    // The strike's factor times its argument is 1.5 * 8 = 12; with a spare factor and a defence of
    // 1 the fighter would drop from 60 to 48.
    const float expected = 60.0f - 1.5f * 8.0f * fighter->GetSpareFactorA() / defence;
    // Now the distance is sqrt(225 + 396.01), about 24.92. The target's z does not follow the
    // player's: a gap of 7 in depth, if it counted, would make it 25.88 and the strike would miss.
    boss->CloseRangeStrike(8);
    EXPECT_FLOAT_EQ(fighter->health, expected);
    EXPECT_FALSE(fighter->canAct);
    EXPECT_TRUE(Waiting().empty());
    // A fighter already down takes nothing more.
    fighter->health = 0;
    boss->CloseRangeStrike(8);
    EXPECT_EQ(fighter->health, 0.0f);
}

// The same calls are made stunned and then idle, so the state alone explains why a clip or a timer
// does not start.
TEST_F(BossAttackTest, TheHelpersHoldClipsAndTimersWhileStunnedAndSendPartsAwayAndBack)
{
    Arm();
    boss->PlayWindUp();
    EXPECT_TRUE(Playing(names::kAnimWindUp));
    boss->ChangeState(game::BossStunnedState::Instance());
    boss->PlayEngage();
    boss->PlayGroupPause();
    EXPECT_FALSE(Playing(names::kAnimEngage));
    EXPECT_FALSE(Playing(names::kAnimGroupPause));
    // While the boss is stunned no timer is set at all, so none can fire after the stun is over.
    boss->InvokeUnlessStunned(S(names::kWindUpMethodName), 1.0f);
    EXPECT_FALSE(boss->IsInvoking(S(names::kWindUpMethodName)));
    boss->ChangeState(game::BossIdleState::Instance());
    boss->PlayEngage();
    EXPECT_TRUE(boss->IsBossAnimationPlaying(S(names::kAnimEngage)));
    boss->InvokeUnlessStunned(S(names::kWindUpMethodName), 1.0f);
    EXPECT_TRUE(boss->IsInvoking(S(names::kWindUpMethodName)));
    boss->CancelTimer(S(names::kWindUpMethodName));
    EXPECT_FALSE(boss->IsInvoking(S(names::kWindUpMethodName)));
    // The speed belongs to the one clip state: the engage clip keeps its 1.0 while the bomb clip
    // is slowed to 0.75.
    boss->PlayBossAnimationAtSpeed(S(names::kAnimBombAttack), 0.75f);
    EXPECT_FLOAT_EQ(boss->bossAnimation->get_Item(S(names::kAnimBombAttack))->get_speed(), 0.75f);
    EXPECT_FLOAT_EQ(boss->bossAnimation->get_Item(S(names::kAnimEngage))->get_speed(), 1.0f) << "not enabled";
    boss->BlendIn(S(names::kAnimGroupPause));
    EXPECT_TRUE(Playing(names::kAnimGroupPause));

    // The parts sent away are the toolkit sprites of the object and below it; other children stay.
    TavixEngine::GameObject* holder = Root("StrikeParts");
    game::sp2dSprite* part = SpriteChild<game::sp2dSprite>("Part", holder);
    TransformOf(ObjectOf(part))->SetPosition({12, 34, 5});
    // Stands beside the sprite as a child without a toolkit sprite, to show that the children are
    // picked by component and not by parent.
    TavixEngine::GameObject* plain = ScriptObject("Plain", holder);
    TransformOf(plain)->SetPosition({1, 2, 3});
    boss->SendChildrenAway(S("StrikeParts"));
    const TavixEngine::Vector3 away = TransformOf(ObjectOf(part))->GetPosition();
    EXPECT_FLOAT_EQ(away.x, 12 - 1000.0f);
    EXPECT_FLOAT_EQ(away.y, 34 - 1000.0f);
    EXPECT_FLOAT_EQ(away.z, 5 - 1000.0f);
    EXPECT_FLOAT_EQ(TransformOf(plain)->GetPosition().x, 1.0f);
    // Bringing back adds the same 1000 on each axis that sending away took off: 12 becomes -988
    // and then 12 again. The two calls must come in pairs, as each only shifts the present
    // position.
    boss->BringChildrenBack(S("StrikeParts"));
    const TavixEngine::Vector3 back = TransformOf(ObjectOf(part))->GetPosition();
    EXPECT_FLOAT_EQ(back.x, 12.0f);
    EXPECT_FLOAT_EQ(back.y, 34.0f);
    EXPECT_FLOAT_EQ(back.z, 5.0f);

    // The ground of the thrown bombs is 50 above the boss.
    TransformOf(bossObject)->SetPosition({300, 170, 0});
    EXPECT_FLOAT_EQ(boss->GetGroundReference(), 220.0f);
}

// Checks that the three helper objects are started or made on request and that letting go of the
// extra object differs from destroying it.
TEST_F(BossAttackTest, TheFollowerTheExtraObjectAndTheMarkerAreMadeAndDropped)
{
    Arm();
    boss->follower = AddScriptOf<game::VerticalFollower>(bossObject);
    // Switched off first, so that the enabled state seen later comes from StartFollower().
    boss->follower->set_enabled(false);
    game::FollowConfig config{};
    config.endRule = static_cast<int32_t>(game::FollowEndRule::Timed);
    config.duration = 2.5f;
    config.speed = 40;
    // A leftover time beyond the new duration of 2.5 s; without the reset to 0 the timed follow
    // would already be past its end.
    boss->follower->elapsed = 9;
    boss->StartFollower(config);
    EXPECT_TRUE(boss->IsFollowerActive());
    EXPECT_TRUE(boss->follower->get_enabled());
    EXPECT_FLOAT_EQ(boss->follower->duration, 2.5f);
    EXPECT_FLOAT_EQ(boss->follower->elapsed, 0.0f);
    boss->StopFollowing();
    EXPECT_FALSE(boss->follower->get_enabled());

    boss->extraPrefab = ScriptObject("Extra", nullptr, false);
    roots.push_back(boss->extraPrefab);
    boss->CreateExtraObject();
    TavixEngine::GameObject* extra = boss->extraObject;
    ASSERT_TRUE(TavixEngine::Alive(extra));
    EXPECT_NE(extra, boss->extraPrefab);
    boss->ForgetExtraObject();
    EXPECT_EQ(boss->extraObject, nullptr);
    EXPECT_TRUE(TavixEngine::Alive(extra)) << "forgotten, not destroyed";
    // The forgotten object is handed back to the boss, so that DestroyExtraObject() has something
    // to destroy.
    boss->extraObject = extra;
    boss->DestroyExtraObject();
    EXPECT_EQ(boss->extraObject, nullptr);
    // The boss's field is null at once, but the object itself is checked only after a frame, as
    // destruction is carried out at the frame's end.
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(extra));

    boss->markerPrefab = ScriptObject("Marker", nullptr, false);
    roots.push_back(boss->markerPrefab);
    AddScriptOf<game::FightClockLabel>(boss->markerPrefab);
    // The boss returns the label found on the new copy, which is why the prefab needs that
    // component before the call.
    game::FightClockLabel* label = boss->SpawnMarker();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ObjectOf(label), boss->markerObject);
    EXPECT_NE(boss->markerObject, boss->markerPrefab);
}

} // namespace

namespace {

// Levels of given pauses, energy and clock, by name and by position, with follows and an override of the table;
// the groups of pattern 0 and 1, one without steps (left out), a comment between steps.
std::string AttackDocument(float energy)
{
    // The energy goes into level 0 only and tells the documents apart; level 1 has a fixed 10. The
    // group list has four entries, two per pattern, with the third empty. One kind is written in
    // small letters and some steps have no level, which the reading test relies on.
    return std::string(R"(<attack_script>
  <units><WalkerOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><RunnerOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><HopperOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><SeekerOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><BobberOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><ChargerOne damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><DropStay damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><DropFall damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><Bomb damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/><Throw damage="1" count="1" speed="30" return_damage="2" return_speed="60" vertical_speed="5" bob_period="1" bob_amplitude="4" delay="0.5" duration="2" drop_delay="0.8"/></units>
  <levels attack="true">
    <level id="0" step_pause="0.5" group_pause="1.5" energy=")") +
           std::to_string(energy) + R"(" clock="60" group_end_hits="false" cue="true" cue_value="3">
      <follows><Timed time="3" style="Steady" speed="40" keep="false"/><Near time="2" style="Smooth" speed="9" keep="true"/></follows>
      <units><WalkerOne speed="50"/></units>
      <spawn value="2.5"/>
    </level>
    <level clock="75" id="1" group_pause="2.25" step_pause="0.75" energy="10" group_end_hits="true" cue="false" cue_value="4">
      <follows/>
      <units/>
      <spawn value="4"/>
    </level>
  </levels>
  <groups>
    <group id="0" prompted="false" random="false"><step kind="WalkerOne" move="Stay"/><!-- a note --><step kind="runnertwo" move="Height30" level="2"/></group>
    <group id="0" prompted="false" random="true" count="1"><step kind="SeekerTwo" move="AbovePlayer"/><step kind="BobberOne" move="BelowPlayer"/></group>
    <group id="1" prompted="false" random="false"></group>
    <group id="1" prompted="false" random="false"><step kind="Bomb" move="Follow" level="1"/></group>
  </groups>
</attack_script>)";
}

// Adds the attack phase on top of the armed boss. Phase() joins documents, scene and phase, and
// can be called again in one test after TearDownScene().
class BossAttackPhaseTest : public BossAttackTest
{
protected:
    // The attack phase of the boss on the documents listed, its level and group for pattern 0.
    game::BossAttackPhase* Phase(int32_t mode = 0, bool tutorialDone = true)
    {
        const std::string folder = std::string(names::kConfigFolder) + "/";
        // The documents are listed once per test and stay listed when the scene is taken down and
        // built again. Their energies of 40, 41 and 42 show which one was read.
        if (!documentsListed) {
            ListText(folder + names::kAttackScriptDoc, AttackDocument(40));
            ListText(folder + names::kAttackScriptTutorialDoc, AttackDocument(41));
            ListText(folder + names::kAttackScriptVersusDoc, AttackDocument(42));
            documentsListed = true;
        }
        // The boss and the flow must be there before the phase is wired to them, and the mode, the
        // pattern and the tutorial flag must be set before LoadConfig(), which picks the document
        // by them.
        Arm();
        flowManager->mode = mode;
        flowManager->SetPatternIndex(0);
        Prefs()->SetValue(S(names::kPrefTutorialDone), ravlex::BoxValue(tutorialDone));
        game::BossAttackPhase* phase = boss->sequencer->GetAttackPhase();
        phase->fightController = boss;
        phase->gameFlow = flowManager;
        // Kept asleep, so the spawner does not start by itself during a test.
        phase->spawner = Asleep<game::PeriodicSpawner>(bossObject);
        phase->LoadConfig();
        phase->Setup();
        // The boss's states reach the phase through the sequencer, so without this line a step's
        // end would find no phase to continue with.
        boss->sequencer->currentPhase = phase;
        return phase;
    }
    // False at the start of each test, since the test framework makes a new object of this class
    // for each one.
    bool documentsListed = false;
};

TEST_F(BossAttackPhaseTest, TheDocumentIsChosenByModeAndTutorialAndReadByNameAndPosition)
{
    struct DocumentCase {
        int32_t mode;
        bool tutorialDone;
        float energy;
    };
    // In mode 0 the tutorial flag chooses between the first two documents. Modes 1 and 2 share the
    // third, and the last case shows that an unfinished tutorial does not change that.
    const DocumentCase cases[] = {{0, true, 40}, {0, false, 41}, {1, true, 42}, {2, false, 42}};
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.mode * 10 + (c.tutorialDone ? 1 : 0));
        LogCapture log;
        game::BossAttackPhase* phase = Phase(c.mode, c.tutorialDone);
        EXPECT_FLOAT_EQ(phase->GetEnergy(), c.energy);
        // The group without steps is left out, with one line naming it.
        EXPECT_EQ(log.Count(std::string(names::kMsgEmptyAttackGroup) + "2"), 1) << log.All();
        // Three of the four groups remain. The last keeps its document index 3 although it now
        // sits at position 2, so the two numbers must not be mixed up.
        ASSERT_EQ(phase->GetGroups()->Count(), 3);
        EXPECT_EQ(phase->GetGroups()->get_Item(2).index, 3);
        TearDownScene();
    }
    game::BossAttackPhase* phase = Phase();
    const game::AttackLevel first = phase->levels->get_Item(0);
    EXPECT_FLOAT_EQ(first.stepPause, 0.5f);
    EXPECT_FLOAT_EQ(first.groupPause, 1.5f);
    EXPECT_EQ(first.clockSeconds, 60);
    EXPECT_TRUE(first.cueEnabled);
    EXPECT_FLOAT_EQ(first.cueValue, 3.0f);
    EXPECT_EQ(first.follows->Count(), 2);
    EXPECT_FLOAT_EQ(first.spawnPeriod, 2.5f);
    // The second level's attributes in another order: the named ones by name, the cue's two by position.
    const game::AttackLevel second = phase->levels->get_Item(1);
    EXPECT_FLOAT_EQ(second.stepPause, 0.75f);
    EXPECT_FLOAT_EQ(second.groupPause, 2.25f);
    EXPECT_EQ(second.clockSeconds, 75);
    EXPECT_TRUE(second.groupEndMark);
    // The first level overrides the walker's speed; pattern 1's empty override keeps the default's.
    EXPECT_FLOAT_EQ(phase->GetTableValue(0, 0, S(names::kStatSpeed)), 50.0f);
    // Both the table and the energy follow the flow's pattern index at the time of the call; the
    // phase is not loaded again in between.
    flowManager->SetPatternIndex(1);
    EXPECT_FLOAT_EQ(phase->GetTableValue(0, 0, S(names::kStatSpeed)), 30.0f);
    EXPECT_FLOAT_EQ(phase->GetEnergy(), 10.0f);
    const game::AttackGroup group = phase->GetGroups()->get_Item(0);
    ASSERT_EQ(group.steps->Count(), 2) << "the comment is no step";
    // The document spells this kind in small letters, so names are matched without regard to case.
    EXPECT_EQ(group.steps->get_Item(1).kind, static_cast<int32_t>(game::AttackKind::RunnerTwo));
    // The step's level attribute becomes its parameter; a step without one, such as the first,
    // gets 0.
    EXPECT_EQ(group.steps->get_Item(1).param, 2);
    EXPECT_EQ(group.steps->get_Item(0).param, 0);
}

// The last group is left out of the draw in mode 0, so with two eligible groups the pick
// alternates under any seed.
TEST_F(BossAttackPhaseTest, TwoEligibleGroupsAlternateInModeZeroAndTheVersusModesTakeThePatternsFirst)
{
    game::BossAttackPhase* phase = Phase();
    int32_t previous = phase->PickGroupIndex();
    for (int32_t seed = 1; seed <= 6; ++seed) {
        TavixEngine::Random::set_seed(seed);
        const int32_t next = phase->PickGroupIndex();
        EXPECT_NE(next, previous) << seed;
        EXPECT_TRUE(next == 0 || next == 1) << next;
        previous = next;
    }
    // Pattern 1 has one group: picked again after itself, with the line saying none fits.
    flowManager->SetPatternIndex(1);
    // The result is a position in the group list, 2, and not the group's document index, which is
    // 3.
    EXPECT_EQ(phase->PickGroupIndex(), 2);
    LogCapture log;
    EXPECT_EQ(phase->PickGroupIndex(), 2);
    EXPECT_EQ(log.Count(names::kNoAttackGroupMessage), 1) << log.All();
    TearDownScene();
    // The versus modes neither draw nor leave out the last group: position 0 comes back three
    // times in a row.
    for (int32_t mode : {1, 2}) {
        phase = Phase(mode);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(phase->PickGroupIndex(), 0) << mode;
        TearDownScene();
    }
}

// Drives the phase by hand through the end of one group, the start of the next and its second
// step, checking the pause state entered each time.
TEST_F(BossAttackPhaseTest, ARandomGroupOfCountOneEndsAfterItsFirstStepAndTheNextGroupPausesWithItsWindUp)
{
    game::BossAttackPhase* phase = Phase();
    phase->lastGroupIndex = 0;  // so the random group comes first
    phase->SelectNextGroup();
    ASSERT_EQ(phase->groupIndex, 1);
    EXPECT_EQ(phase->groupsStarted, 1);
    EXPECT_EQ(boss->GetGroupCounter(), 1);
    phase->PickStep();
    // The group's count is 1, so although it lists two steps, the single drawn one is all it runs.
    phase->OnNextAction();
    // Finished at once: the next group (the ordered one) started with its first step and the group pause.
    EXPECT_EQ(phase->groupIndex, 0);
    EXPECT_EQ(phase->groupsStarted, 2);
    EXPECT_EQ(phase->currentKindAndParam.kind, static_cast<int32_t>(game::AttackKind::WalkerOne));
    EXPECT_EQ(boss->GetCurrentState(), game::AttackGroupPauseState::Instance());
    // The level's group pause of 1.5 s. The state is one shared instance, so the remaining time is
    // read from it and not from the boss.
    EXPECT_FLOAT_EQ(game::AttackGroupPauseState::Instance()->remaining, 1.5f);
    EXPECT_TRUE(Playing(names::kAnimGroupPause));
    EXPECT_TRUE(boss->IsInvoking(S(names::kWindUpMethodName)));
    ASSERT_EQ(Waiting().size(), 1u);
    // Its second step after the step pause.
    phase->OnNextAction();
    // The counter is a position within the group: 1 is the second step, whose level of 2 shows as
    // the second unit's tier.
    EXPECT_EQ(phase->stepCounter, 1);
    EXPECT_EQ(boss->GetCurrentState(), game::AttackStepPauseState::Instance());
    EXPECT_FLOAT_EQ(game::AttackStepPauseState::Instance()->remaining, 0.5f);
    ASSERT_EQ(Waiting().size(), 2u);
    EXPECT_EQ(Waiting()[1]->tier, 2);
}

// Runs the moves one by one from a fixed height and looks at where the mover ends.
TEST_F(BossAttackPhaseTest, EachMoveTargetsItsHeightAndStayingOrARandomStayMovesNothing)
{
    game::BossAttackPhase* phase = Phase();
    // Widened to 200 - 300 = -100 up to 500, so that the targets of 30, 60 and 80 are not cut off
    // at the normal lower edge of 150.
    boss->moveArea->set_size({30, 600, 1});
    const float playerY = TransformOf(ObjectOf(fighter))->GetPosition().y;
    struct MoveCase {
        int32_t move;
        float to;  // NAN: not moved
    };
    // The fixed heights are 30 plus ten per move number: 3 gives 60 and 5 gives 80. Moves 8 and 9
    // go 20 above and below the player, and NAN needs its own test below because it equals
    // nothing.
    const MoveCase cases[] = {{0, 30}, {3, 60}, {5, 80}, {8, playerY + 20}, {9, playerY - 20}, {6, NAN}};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.move);
        MoverAt(123);
        phase->PerformMove(c.move, 0.25f);
        RunTween(0.25f);
        EXPECT_NEAR(MoverY(), std::isnan(c.to) ? 123.0f : c.to, 1e-3f);
    }
    // A random draw of 6 or 11 stays.
    for (int32_t seed = 1, found = 0; found < 2 && seed < 5000; ++seed) {
        // Repeats the draw the move will make, from 0 to 11 as the upper bound is left out, and
        // keeps the first two seeds that give a staying move.
        TavixEngine::Random::set_seed(seed);
        const int32_t drawn = TavixEngine::Random::RangeInt(0, 12);
        if (drawn != 6 && drawn != 11)
            continue;
        ++found;
        MoverAt(123);
        // The probe has used the draw, so the seed is set again for the move to meet the same one.
        // Passing 11 asks for a random move, yet drawing 11 stays and does not draw again.
        TavixEngine::Random::set_seed(seed);
        phase->PerformMove(11, 0.25f);
        RunTween(0.25f);
        EXPECT_FLOAT_EQ(MoverY(), 123.0f) << drawn;
    }
    // Following: one of the level's follows, for the move's time.
    boss->follower = AddScriptOf<game::VerticalFollower>(bossObject);
    // The 1.75 s given here replaces the time of the follow picked from the level, which would be
    // 3 or 2.
    phase->PerformMove(10, 1.75f);
    EXPECT_TRUE(boss->IsFollowerActive());
    EXPECT_FLOAT_EQ(boss->follower->duration, 1.75f);
}

// Two separate parts: first the recovery state run with the energy gone and no phase, then a stun
// in the middle of a throw step with units waiting and a cue due.
TEST_F(BossAttackPhaseTest, TheRecoveryAdvancesWhenTheEnergyRanOutAndAStunClearsTheUnitsAndTheCue)
{
    game::BossAttackPhase* phase = Phase();
    boss->energyDepleted = true;
    boss->sequencer->currentPhase = nullptr;  // no script: the step's end is said once
    LogCapture log;
    // One run of the state clears the depleted flag and ends the step; the single message shows
    // that the step's end is not signalled twice.
    game::AttackRecoverState::Instance()->Execute(boss);
    EXPECT_FALSE(boss->IsEnergyDepleted());
    EXPECT_EQ(log.Count(names::kMsgPhaseScriptEnded), 1) << log.All();
    boss->sequencer->currentPhase = phase;

    boss->LaunchAttack(2, 0);
    ASSERT_EQ(Waiting().size(), 2u);
    // Five seconds ahead and no frame is run, so the timer can only disappear by being cancelled.
    boss->Invoke(S(names::kCueMethodName), 5.0f);
    // The throw's kind, for which a stun also plays the throw's cancel clip, even though nothing
    // was thrown in this test.
    phase->currentKindAndParam.kind = 9;
    boss->bossAnimation->Stop();
    phase->OnStunned();
    EXPECT_TRUE(Waiting().empty());
    EXPECT_FALSE(boss->IsInvoking(S(names::kCueMethodName)));
    EXPECT_TRUE(Playing(names::kAnimThrowCancel));
}

// The cue sets its own timer again each time it runs, so one left behind would go on into the
// following phase; End() has to cancel it.
TEST_F(BossAttackPhaseTest, TheStepsEndCancelsTheRepeatingCueSoNoneReachesTheNextPhase)
{
    game::BossAttackPhase* phase = Phase();
    phase->currentKindAndParam.kind = 0;  // a kind without the close-range strike's word
    phase->OnCue();
    EXPECT_TRUE(boss->IsInvoking(S(names::kCueMethodName))) << "the cue repeats while the step runs";
    phase->End();
    EXPECT_FALSE(boss->IsInvoking(S(names::kCueMethodName)));
    // On frames of 1/32 s this is 0.625 s. A cue that had survived would have run in that time and
    // set its timer again, which the last check would see.
    RunFrames(20);  // past the 0.3 s the cue was due in
    EXPECT_FALSE(boss->IsInvoking(S(names::kCueMethodName)));
}

} // namespace
