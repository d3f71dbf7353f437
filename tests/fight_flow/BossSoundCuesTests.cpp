// BossSoundCues in the player loop: each cue at the boss with its own sound and volume, loops A and B started anew
// on every call, loop C kept single, and the stops that end only the kept loop.
#include "tests/services/FrameFixture.h"

#include "game/fight/BossSoundCues.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace names = game::names;
using game::BossSoundCues;

// Fixture that gives each test a live boss object with its cue script already started. Sounds are
// registered first, then the services are initialised, then the script is added and run for a
// frame, and the tests rely on that order. They observe a cue in two ways: through the objects
// parented to the boss's transform, and through the loop fields the script keeps.
class BossSoundCuesTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        // The pool registry is static and outlives a test, so it is emptied here and again in
        // TearDown; otherwise pools from one scene could be found in the next.
        game::ObjectPool::s_instance = nullptr;
        game::ObjectPool::s_poolsByName = nullptr;
        // Each sound its own length, so a source's clip tells which name it played.
        size_t frames = 441;
        // Lengths grow by 441 frames a sound: the first cue has 441, the second 882, and loop C,
        // the eighth, 3528. A sound added to the list lengthens the longest clip, which the frame
        // counts in the tests must still outlast.
        for (const char* sound : {names::kBossCue1, names::kBossCue2, names::kBossCue3, names::kBossCue4,
                                  names::kBossCue5, names::kBossLoopA, names::kThrownObjectSound, names::kBossLoopC}) {
            ::AudioClip* clip = NewClip(sound, frames);
            Store(std::string(names::SoundPathPrefix) + sound, Wrap<TavixEngine::AudioClip>(clip));
            frames += 441;
        }
        // Must come before the script's first frame, because its Start takes the sound player from
        // these services.
        game::GameServices::Instance()->Initialize();
        bossObject = ScriptObject(names::kBossObjectName);
        // Three different non-zero coordinates, so a source left at the origin or with swapped
        // axes fails the place check.
        TransformOf(bossObject)->SetPosition({40, -12, 3});
        cues = AddScriptOf<BossSoundCues>(bossObject);
        RunFrame();  // its Start
    }
    void TearDown() override
    {
        game::GameServices::s_instance = nullptr;
        game::ObjectPool::s_instance = nullptr;
        game::ObjectPool::s_poolsByName = nullptr;
        FrameServicesTest::TearDown();
    }

    static TavixEngine::GameObject* ObjectOf(TavixEngine::AudioSource* source)
    {
        return game::AsClass<TavixEngine::GameObject>(source->GetGameObject());
    }
    // The sources playing at the boss now, found as children of its transform.
    int32_t SourcesAtBoss(const char* sound)
    {
        int32_t count = 0;
        TavixEngine::Transform* at = TransformOf(bossObject);
        for (int32_t i = 0; i < at->get_childCount(); ++i) {
            TavixEngine::Transform* child = at->GetChild(i);
            TavixEngine::GameObject* object = game::AsClass<TavixEngine::GameObject>(child->GetGameObject());
            // Matches by object name alone and does not ask whether the source is playing. A
            // stopped sound counts for as long as its object stays under the boss, which is why
            // tests run a frame after a stop before counting.
            if (NameOf(object) == std::string(names::SoundObjectPrefix) + sound)
                ++count;
        }
        return count;
    }

    TavixEngine::GameObject* bossObject = nullptr;
    BossSoundCues* cues = nullptr;
};

TEST_F(BossSoundCuesTest, StartTakesTheServicesSoundPlayer)
{
    ASSERT_NE(cues->soundPlayer, nullptr);
    EXPECT_EQ(cues->soundPlayer, game::GameServices::Instance()->GetSoundPlayer());
}

TEST_F(BossSoundCuesTest, EachCuePlaysItsSoundOnceAtTheBossTheFourthAtHalfVolume)
{
    struct CueCase {
        void (BossSoundCues::*play)();
        const char* sound;
        float volume;
    };
    const CueCase cases[] = {
        {&BossSoundCues::PlayCue1, names::kBossCue1, 1.0f}, {&BossSoundCues::PlayCue2, names::kBossCue2, 1.0f},
        {&BossSoundCues::PlayCue3, names::kBossCue3, 1.0f}, {&BossSoundCues::PlayCue4, names::kBossCue4, 0.5f},
        {&BossSoundCues::PlayCue5, names::kBossCue5, 1.0f},
    };
    for (const CueCase& c : cases) {
        SCOPED_TRACE(c.sound);
        // Sized for the five cases; a sixth cue needs this array and both inner loops enlarged
        // too.
        int32_t before[5];
        for (int32_t i = 0; i < 5; ++i)
            before[i] = SourcesAtBoss(cases[i].sound);
        (cues->*c.play)();
        // The sound comparison is of pointers, which works because both sides come from the same
        // table. No frame runs between cues, so earlier sources are still there: before the third
        // cue the counts are 1, 1, 0, 0, 0, and only the third may rise.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(SourcesAtBoss(cases[i].sound), before[i] + (cases[i].sound == c.sound ? 1 : 0)) << cases[i].sound;
    }
    // A one-off cue is no loop: its object goes with its clip (a tenth of a second at most here), none kept.
    EXPECT_EQ(cues->loopSoundA, nullptr);
    EXPECT_EQ(cues->loopSoundC, nullptr);
    RunFrames(8);
    for (const CueCase& c : cases)
        EXPECT_EQ(SourcesAtBoss(c.sound), 0) << c.sound;
}

TEST_F(BossSoundCuesTest, TheCuesSourcesCarryTheirClipVolumeAndPlace)
{
    cues->PlayCue4();
    cues->PlayCue2();
    TavixEngine::Transform* at = TransformOf(bossObject);
    // Stops the test here if a source is missing, since the lookups below index children 0 and 1.
    ASSERT_EQ(at->get_childCount(), 2);
    auto sourceOf = [&](int32_t index) {
        TavixEngine::Transform* child = at->GetChild(index);
        auto* object = game::AsClass<TavixEngine::GameObject>(child->GetGameObject());
        return game::AsClass<TavixEngine::AudioSource>(object->GetComponent(game::TypeOf<TavixEngine::AudioSource>()));
    };
    // Children stand in the order of the calls, so index 0 is cue 4 although its number is higher.
    TavixEngine::AudioSource* fourth = sourceOf(0);
    TavixEngine::AudioSource* second = sourceOf(1);
    EXPECT_EQ(NameOf(fourth->get_clip()), names::kBossCue4);
    EXPECT_FLOAT_EQ(fourth->get_volume(), 0.5f);
    EXPECT_EQ(NameOf(second->get_clip()), names::kBossCue2);
    EXPECT_FLOAT_EQ(second->get_volume(), 1.0f);
    EXPECT_FLOAT_EQ(second->get_pitch(), 1.0f);
    const TavixEngine::Vector3 position = TransformOf(ObjectOf(fourth))->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 40);
    EXPECT_FLOAT_EQ(position.y, -12);
    EXPECT_FLOAT_EQ(position.z, 3);
}

TEST_F(BossSoundCuesTest, LoopsAAndBStartAnewOnEveryCallAndTheStopEndsTheNewerOnly)
{
    // Pointers to the methods and to the kept field let one body check both loops.
    struct LoopCase {
        void (BossSoundCues::*start)();
        void (BossSoundCues::*stop)();
        TavixEngine::AudioSource* BossSoundCues::*kept;
        const char* sound;
    };
    const LoopCase cases[] = {
        {&BossSoundCues::StartLoopA, &BossSoundCues::StopLoopA, &BossSoundCues::loopSoundA, names::kBossLoopA},
        {&BossSoundCues::StartLoopB, &BossSoundCues::StopLoopB, &BossSoundCues::loopSoundB, names::kThrownObjectSound},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.sound);
        (cues->*c.start)();
        // Read before the next start overwrites the field; afterwards the script no longer holds
        // the first source, and this local is the test's way to reach it.
        TavixEngine::AudioSource* first = cues->*c.kept;
        (cues->*c.start)();
        TavixEngine::AudioSource* second = cues->*c.kept;
        ASSERT_TRUE(TavixEngine::Alive(first));
        ASSERT_TRUE(TavixEngine::Alive(second));
        EXPECT_NE(first, second);
        EXPECT_EQ(NameOf(second->get_clip()), c.sound);
        // Both objects are fetched while their sources live, because the stop takes the second
        // source away with its object.
        TavixEngine::GameObject* firstObject = ObjectOf(first);
        TavixEngine::GameObject* secondObject = ObjectOf(second);
        RunFrames(16);  // beyond every clip's length: loops stay
        EXPECT_EQ(SourcesAtBoss(c.sound), 2);
        (cues->*c.stop)();
        RunFrame();
        EXPECT_EQ(cues->*c.kept, nullptr);
        EXPECT_FALSE(TavixEngine::Alive(secondObject));
        EXPECT_TRUE(TavixEngine::Alive(firstObject));
        // The older copy stays under the boss into the next case, but its object bears another
        // sound's name, so loop B's counts still begin at zero.
        EXPECT_EQ(SourcesAtBoss(c.sound), 1);
    }
}

TEST_F(BossSoundCuesTest, LoopCIsStartedOnlyWhileNoneRunsAndAStopWithoutALoopDoesNothing)
{
    cues->StartLoopC();
    TavixEngine::AudioSource* first = cues->loopSoundC;
    cues->StartLoopC();
    // The same pointer shows that the second start neither replaced the source nor restarted it as
    // a new one.
    EXPECT_EQ(cues->loopSoundC, first);
    EXPECT_EQ(SourcesAtBoss(names::kBossLoopC), 1);
    cues->StopLoopC();
    RunFrame();
    EXPECT_EQ(SourcesAtBoss(names::kBossLoopC), 0);
    EXPECT_EQ(cues->loopSoundC, nullptr);
    // A start after the stop makes a new one.
    cues->StartLoopC();
    EXPECT_TRUE(TavixEngine::Alive(cues->loopSoundC));
    EXPECT_EQ(SourcesAtBoss(names::kBossLoopC), 1);

    // Stops with nothing kept: no object goes (loop C's stays), nothing raises.
    cues->StopLoopA();
    cues->StopLoopB();
    RunFrame();
    EXPECT_EQ(cues->loopSoundA, nullptr);
    EXPECT_EQ(cues->loopSoundB, nullptr);
    // The one child left is loop C's object, so neither stop removed a sound that was not its own.
    EXPECT_EQ(TransformOf(bossObject)->get_childCount(), 1);
    EXPECT_TRUE(TavixEngine::Alive(cues->loopSoundC));
}

} // namespace
