// The clip library and the animator on the engine's objects: lookups and copies, the seven play modes with the
// frames shown and the events raised, starts, pauses and holds, and what bad clips raise.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"
#include "game/sprites/sp2dSpriteAnimator.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::ClipPlayMode;
using game::sp2dClipRecord;
using game::sp2dFrameRecord;
using game::sp2dSpriteAnimation;
using game::sp2dSpriteAnimator;

// What the animator told, in order: "e<k>" for a frame event of frame k, "done:<clip name>" for a finish.
struct Heard {
    // Both handlers append to this one list, so a test that compares it whole also checks that
    // frame events come before the finish.
    std::vector<std::string> lines;
};

// Holds one collection of twelve sprites and builds clips, libraries and animators over it. Tests
// drive playback by calling Advance with chosen seconds, so no frame loop or clock is involved.
class SpriteAnimationTest : public SpriteSceneTest
{
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        // The play state is static and shared by all animators. A pause left behind by another
        // test would hold the animators here, so it is cleared on the way in and again in
        // TearDown.
        sp2dSpriteAnimator::globalPlayState = 0;
        std::vector<game::sp2dSpriteRecord*> records;
        // Twelve quads, 1 to 12 units wide. Clip gives frame k the sprite 11 - k, so the
        // collection has to exist before a clip is made.
        for (int32_t i = 0; i < kSprites; ++i)
            records.push_back(Quad({.name = "frame", .x1 = static_cast<float>(i + 1)}));
        collection = NewCollection(records);
    }
    void TearDown() override
    {
        sp2dSpriteAnimator::globalPlayState = 0;
        SpriteSceneTest::TearDown();
    }

    // Frame k of every test clip shows sprite SpriteOf(k): reversed, so a mirrored walk shows the wrong sprite.

    // A clip of n frames; the frames whose index is listed raise events (text "t<k>", integer 10 k, number k / 4).
    sp2dClipRecord* Clip(const char* name, int32_t n, ClipPlayMode mode, float fps, std::vector<int32_t> events)
    {
        // A length of 0 is allowed and gives an empty frame list, which the lookup and bad clip
        // tests rely on. The upper limit is kSprites frames, since SpriteOf goes negative beyond
        // that.
        auto* clip = ravlex::New<sp2dClipRecord>();
        clip->clipName = Text(name);
        clip->playMode = static_cast<int32_t>(mode);
        clip->framesPerSecond = fps;
        clip->frameList = ravlex::NewArray<sp2dFrameRecord*>(n);
        for (int32_t k = 0; k < n; ++k)
        {
            auto* frame = ravlex::New<sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = SpriteOf(k);
            clip->frameList->Elements()[k] = frame;
        }
        // The listed indexes must lie below n, because each one addresses a frame made in the loop
        // above. Frames left out keep raisesEvent as the constructor set it.
        for (int32_t k : events)
        {
            sp2dFrameRecord* frame = clip->frameList->Elements()[k];
            frame->raisesEvent = true;
            frame->eventText = Text(("t" + std::to_string(k)).c_str());
            frame->eventInteger = 10 * k;
            // Quarters are exact in binary floating point: frame 2 carries exactly 0.5.
            frame->eventNumber = static_cast<float>(k) / 4;
        }
        return clip;
    }
    // The indexes 0 to n - 1, for clips in which each frame raises its event.
    static std::vector<int32_t> Every(int32_t n)
    {
        std::vector<int32_t> all;
        for (int32_t k = 0; k < n; ++k)
            all.push_back(k);
        return all;
    }
    // A clip's position in the argument is its index in the library, which the tests use as the
    // clip id.
    sp2dSpriteAnimation* Library(const std::vector<sp2dClipRecord*>& clips)
    {
        auto* library = static_cast<sp2dSpriteAnimation*>(
            AddScript(MakeGameObject("library"), ravlex::ClassOf<sp2dSpriteAnimation>())->GetInstance());
        library->clipList = ArrayOfValues<sp2dClipRecord*>(clips);
        return library;
    }
    // A plain sprite with an animator on its object, woken, every event and finish heard.
    sp2dSpriteAnimator* Animator(sp2dSpriteAnimation* library, Heard* heard, const char* name = "animated")
    {
        // Overwrites the fixture's sprite member. A test with two animators has to save the first
        // sprite before it makes the second.
        sprite = NewSprite(collection, 0, name);
        auto* animator = static_cast<sp2dSpriteAnimator*>(
            AddScript(NativeObjectOf(sprite), ravlex::ClassOf<sp2dSpriteAnimator>())->GetInstance());
        // The library is in place before Awake runs, so waking already sees it.
        animator->animationLibrary = library;
        animator->Awake();
        // Bound after Awake, so nothing raised while waking is recorded. The handler keeps the
        // bare pointer, so the Heard has to live as long as the animator is driven.
        animator->onFrameEvent = game::sp2dFrameEventHandler::Bind(
            [heard](sp2dSpriteAnimator*, sp2dClipRecord*, int32_t k) { heard->lines.push_back("e" + std::to_string(k)); });
        // A finish may come without a clip. It is written as "done:null" so that the recorder
        // itself does not read a name through null.
        animator->onClipFinished = game::sp2dClipFinishedHandler::Bind([heard](sp2dSpriteAnimator*, sp2dClipRecord* c) {
            heard->lines.push_back("done:" + (c != nullptr ? ravlex::StringToUtf8(c->clipName) : std::string("null")));
        });
        return animator;
    }
    // Builds the expected lines in the order given, which is the order the events must be raised
    // in, not frame order: {9, 0, 1} stands for a wrap.
    static std::vector<std::string> Events(std::vector<int32_t> frames)
    {
        std::vector<std::string> lines;
        for (int32_t k : frames)
            lines.push_back("e" + std::to_string(k));
        return lines;
    }

public:
    // Public, like the forwarder below it, because the free function NewAnimatedSprite calls both
    // from outside the fixture.
    MonoBehaviour* AddScriptFor(::GameObject* object, ScriptingClassPtr scriptClass) { return AddScript(object, scriptClass); }
    Component* AddComponentFor(::GameObject* object, int32_t classID) { return AddComponent(object, classID); }
    // Frame 0 shows sprite 11 and frame 11 shows sprite 0. A frame index of 12 or more would give
    // a negative sprite index.
    static int32_t SpriteOf(int32_t frame) { return kSprites - 1 - frame; }

protected:
    static constexpr int32_t kSprites = 12;
    game::sp2dSpriteCollectionData* collection = nullptr;
    // The sprite of the latest Animator call.
    game::sp2dSprite* sprite = nullptr;
};

// The list holds noFrames at 0, freeSlot at 1, hidden at 2, gone at 3, runA at 4 and runB at 5.
// Each of the first four fails to be playable for a different reason.
TEST_F(SpriteAnimationTest, LibraryLookupsSkipEmptyAndUnplayableClipsAndFindTheFirstOfAName)
{
    sp2dClipRecord* noFrames = Clip("walk", 0, ClipPlayMode::Repeat, 10, {});
    sp2dClipRecord* freeSlot = Clip("", 2, ClipPlayMode::Repeat, 10, {});
    sp2dClipRecord* hidden = Clip("hidden", 2, ClipPlayMode::Repeat, 10, {});
    // A negative sprite index on the first frame makes the clip unplayable for FirstPlayableClip,
    // yet ClipById still returns it.
    hidden->frameList->Elements()[0]->frameSpriteIndex = -1;
    sp2dClipRecord* gone = Clip("gone", 2, ClipPlayMode::Repeat, 10, {});
    game::sp2dSpriteCollectionData* destroyed = NewCollection({Quad({})});
    gone->frameList->Elements()[0]->frameCollection = destroyed;
    // The frame keeps its reference to the collection, but the object behind it is destroyed.
    // FirstPlayableClip has to pass over this clip as well.
    TavixEngine::Object::DestroyImmediate(destroyed, false);
    sp2dClipRecord* runA = Clip("run", 3, ClipPlayMode::Repeat, 10, {});
    sp2dClipRecord* runB = Clip("run", 4, ClipPlayMode::Repeat, 10, {});
    sp2dSpriteAnimation* library = Library({noFrames, freeSlot, hidden, gone, runA, runB});

    struct Case { int32_t id; sp2dClipRecord* expected; };
    // Ids -1 and 6 lie just outside the six entries, 1 has an empty name and 0 has no frames, so
    // all four give null. Id 5 reaches the second "run", which a search by name does not.
    for (const Case& c : {Case{-1, nullptr}, Case{6, nullptr}, Case{1, nullptr}, Case{0, nullptr},
                          Case{2, hidden}, Case{5, runB}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(library->ClipById(c.id), c.expected);
    }
    EXPECT_EQ(library->FindClipByName(Text("run")), runA);
    EXPECT_EQ(library->ClipIndexByName(Text("run")), 4);
    // Clip names compare with letter case, so "Run" does not match "run".
    EXPECT_EQ(library->ClipIndexByName(Text("Run")), -1);
    EXPECT_EQ(library->FindClipByName(Text("fly")), nullptr);
    EXPECT_EQ(library->ClipIndexOf(runB), 5);
    // The search goes by object identity: a new clip with the same name, length and rate as runB
    // is not in the list.
    EXPECT_EQ(library->ClipIndexOf(Clip("run", 4, ClipPlayMode::Repeat, 10, {})), -1);
    EXPECT_TRUE(noFrames->IsEmptyClip());
    EXPECT_EQ(library->FirstPlayableClip(), runA);
}

// A copy owns its frame objects, so changing a frame in the copy leaves the source alone. Null
// entries are carried over as null.
TEST_F(SpriteAnimationTest, CopiesMakeNewFramesWithTheirEventsAndAFirstFrameOnlyClipKeepsOneFrame)
{
    sp2dClipRecord* source = Clip("blink", 3, ClipPlayMode::FirstFrameOnly, 12, {0, 2});
    source->loopFromFrame = 1;
    {
        LogCapture log;
        sp2dClipRecord* copy = sp2dClipRecord::NewCopyOf(source);
        // The source has three frames but its mode shows just the first, so the copy drops two and
        // logs the clip's name.
        EXPECT_EQ(log.Count(game::names::FirstFrameOnlyCopyError + std::string("blink")), 1);
        ASSERT_EQ(copy->FrameCount(), 1);
        sp2dFrameRecord* first = copy->FrameAt(0);
        EXPECT_NE(first, source->FrameAt(0));
        EXPECT_EQ(first->frameSpriteIndex, SpriteOf(0));
        EXPECT_TRUE(first->raisesEvent);
        EXPECT_EQ(ravlex::StringToUtf8(first->eventText), "t0");
        EXPECT_FLOAT_EQ(copy->framesPerSecond, 12);
        // The loop start is copied as it stands, although 1 now lies past the single frame that
        // was kept.
        EXPECT_EQ(copy->loopFromFrame, 1);
    }
    {
        sp2dClipRecord* single = Clip("still", 1, ClipPlayMode::FirstFrameOnly, 5, {});
        LogCapture log;
        // With a single frame nothing is dropped, so no error is logged.
        EXPECT_EQ(sp2dClipRecord::NewCopyOf(single)->FrameCount(), 1);
        EXPECT_EQ(log.Count(game::names::FirstFrameOnlyCopyError), 0);
    }
    sp2dClipRecord* looped = Clip("loop", 3, ClipPlayMode::BackAndForth, 8, {2});
    // A hole in the middle must not stop the copy: entry 1 stays null and entry 2 is still copied
    // with its event, integer 10 x 2 and number 2 / 4.
    looped->frameList->Elements()[1] = nullptr;
    sp2dClipRecord* copy = sp2dClipRecord::NewCopyOf(looped);
    ASSERT_EQ(copy->FrameCount(), 3);
    EXPECT_EQ(copy->FrameAt(1), nullptr);
    EXPECT_NE(copy->FrameAt(2), looped->FrameAt(2));
    EXPECT_EQ(copy->FrameAt(2)->eventInteger, 20);
    EXPECT_FLOAT_EQ(copy->FrameAt(2)->eventNumber, 0.5f);
    EXPECT_FALSE(copy->FrameAt(0)->raisesEvent);

    // A reset clip counts as empty and falls back to 30 frames per second and mode 0.
    copy->ResetClip();
    EXPECT_TRUE(copy->IsEmptyClip());
    EXPECT_EQ(copy->FrameCount(), 0);
    EXPECT_FLOAT_EQ(copy->framesPerSecond, 30);
    EXPECT_EQ(copy->playMode, 0);
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::New<sp2dClipRecord>()->clipName), game::names::DefaultClipName);
}

TEST_F(SpriteAnimationTest, ARepeatClipWrapsAndRaisesThePassedEventsInOrder)
{
    sp2dClipRecord* clip = Clip("spin", 10, ClipPlayMode::Repeat, 10, {0, 1, 4, 9});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    animator->StartClipFromFrame(clip, 8);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(8));
    // Drops whatever the start raised, so the list holds just what the next Advance passes.
    heard.lines.clear();
    // 8.001 frames + 10 fps x 0.35 s = 11.501: frame 1, past 9 and 0; only frames with events are heard.
    animator->Advance(0.35f);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(1));
    EXPECT_EQ(heard.lines, Events({9, 0, 1}));
    // The index is reported wrapped into the clip, as 11 % 10 = 1, not as the raw count of frames
    // played.
    EXPECT_EQ(animator->get_CurrentFrameIndex(), 1);
    EXPECT_TRUE(animator->get_IsRunning());
}

// Compares each mode with a closed formula, step by step, over enough steps to wrap more than
// once.
TEST_F(SpriteAnimationTest, TheLoopingModesPassTheirFramesStepByStep)
{
    // Each row: a clip walked one frame per step at 4 fps and 0.25 s; every frame raises its event.
    struct Case {
        const char* name;
        ClipPlayMode mode;
        int32_t frames;
        int32_t loopFrom;
        std::function<int32_t(int32_t)> frameAt; // the frame after k steps
    };
    // With 6 frames looping from 2 the tail is 4 long: step 6 gives 2 + 4 % 4 = 2 and step 9 gives
    // 2 + 7 % 4 = 5. Back and forth over 4 frames repeats after 6 steps: step 4 gives 6 - 4 = 2,
    // step 5 gives 1 and step 6 gives 0.
    const std::vector<Case> cases = {
        {"repeat tail", ClipPlayMode::RepeatTail, 6, 2, [](int32_t k) { return k < 6 ? k : 2 + (k - 2) % 4; }},
        {"back and forth", ClipPlayMode::BackAndForth, 4, 0,
         [](int32_t k) { const int32_t r = k % 6; return r < 4 ? r : 6 - r; }},
        {"repeat", ClipPlayMode::Repeat, 3, 0, [](int32_t k) { return k % 3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sp2dClipRecord* clip = Clip(c.name, c.frames, c.mode, 4, Every(c.frames));
        clip->loopFromFrame = c.loopFrom;
        Heard heard;
        sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard, c.name);
        animator->StartClipDefault(clip);
        // The start raises frame 0's event at once, before any time has passed.
        EXPECT_EQ(heard.lines, Events({0}));
        // Fourteen steps take the tail through its wraps at 6, 10 and 14 and the sway through its
        // turns at 3, 6, 9 and 12.
        for (int32_t k = 1; k <= 14; ++k)
        {
            SCOPED_TRACE(k);
            heard.lines.clear();
            // 4 fps x 0.25 s is exactly 1 in binary floating point, so the position stays a whole
            // number and no rounding drift can shift a frame.
            animator->Advance(0.25f);
            EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(c.frameAt(k)));
            EXPECT_EQ(animator->get_CurrentFrameIndex(), c.frameAt(k));
            // Exactly one event for each step: the frame left behind is not raised again and none
            // is skipped.
            EXPECT_EQ(heard.lines, Events({c.frameAt(k)}));
        }
    }
}

TEST_F(SpriteAnimationTest, BackAndForthWalksEventsTowardTheNewFrameEvenPastATurn)
{
    // 4 frames: the walk's period is 6 positions, 0 1 2 3 2 1.
    sp2dClipRecord* clip = Clip("sway", 4, ClipPlayMode::BackAndForth, 1, Every(4));
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    animator->StartClipDefault(clip);
    animator->Advance(3); // position 3: frame 3, events 1 2 3 going up
    // The 0 comes from the start, the other three from the Advance.
    EXPECT_EQ(heard.lines, Events({0, 1, 2, 3}));
    heard.lines.clear();
    animator->Advance(2); // position 5: frame 1, walking down
    // Position 5 lies past the turn at 3, so the frame is 6 - 5 = 1.
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(1));
    EXPECT_EQ(heard.lines, Events({2, 1}));
    heard.lines.clear();
    animator->Advance(1); // position 6: frame 0
    heard.lines.clear();
    // Position 10 is on the way down (r = 4, frame 2) but above frame 0: the walk goes up from 0 to 2 and stays
    // inside the frames.
    animator->Advance(4);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(2));
    // Played frame by frame the way would be 1, 2, 3, 2. The events follow the straight line from
    // the last frame shown to the new one, so frame 3 is not heard and frame 2 is heard once.
    EXPECT_EQ(heard.lines, Events({1, 2}));

    // One frame has no way back: it stays on frame 0.
    sp2dClipRecord* single = Clip("one", 1, ClipPlayMode::BackAndForth, 10, Every(1));
    Heard alone;
    sp2dSpriteAnimator* still = Animator(Library({single}), &alone, "single");
    still->StartClipDefault(single);
    for (int32_t k = 0; k < 3; ++k)
    {
        // The period 2n - 2, which is 6 for four frames, comes to 0 for one, and a remainder by 0
        // would raise an exception. The check for "none" covers that.
        EXPECT_EQ(RaisedKind([&] { still->Advance(0.25f); }), "none");
        EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(0));
    }
    EXPECT_EQ(still->get_CurrentFrameIndex(), 0);
    // Staying on the same frame does not raise its event again.
    EXPECT_EQ(alone.lines, Events({0}));
}

TEST_F(SpriteAnimationTest, APlayOnceClipStopsOnItsLastFrameRaisesTheRestAndFinishesOnce)
{
    sp2dClipRecord* clip = Clip("jump", 5, ClipPlayMode::PlayOnce, 10, {1, 3, 4});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    animator->StartClipDefault(clip);
    animator->Advance(0.15f); // 1.5 frames
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(1));
    EXPECT_EQ(heard.lines, Events({1}));
    heard.lines.clear();
    animator->Advance(1.0f); // 11.5 frames: past the end
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(4));
    EXPECT_FALSE(animator->get_IsRunning());
    // Frames 2, 3 and 4 are passed in this one step. Frame 2 has no event, and the finish comes
    // after the last frame's event.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"e3", "e4", "done:jump"}));
    // The index reads 5, the number of frames, while the sprite stays on frame 4. Code that uses
    // it to address a frame of a finished clip has to allow for this.
    EXPECT_EQ(animator->get_CurrentFrameIndex(), 5);
    animator->Advance(1.0f);
    // Still three lines: a stopped animator neither repeats its events nor finishes a second time.
    EXPECT_EQ(heard.lines.size(), 3u);

    // A start at or past the clip's length in seconds shows the last frame and stops, without a finish.
    heard.lines.clear();
    // Five frames at 10 fps last 0.5 s, so 5 seconds is far past the end. The last frame's event
    // is still raised.
    animator->StartClipAt(clip, 5.0f);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(4));
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_EQ(heard.lines, Events({4}));
}

TEST_F(SpriteAnimationTest, TheRandomAndFirstFrameModesTakeTheirFrameAndStopOrGoOn)
{
    struct Case {
        ClipPlayMode mode;
        bool running;
    };
    for (const Case& c : {Case{ClipPlayMode::RandomStill, false}, Case{ClipPlayMode::RandomStartRepeat, true}})
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TavixEngine::Random::set_seed(417);
        // Draws the value the animator is going to draw, then the seed is set back. The match
        // holds as long as the animator's first draw asks for the same range and nothing draws
        // between the second set_seed and the start.
        const int32_t expected = TavixEngine::Random::RandomRangeInt(0, 9);
        TavixEngine::Random::set_seed(417);
        sp2dClipRecord* clip = Clip("dice", 9, c.mode, 10, {});
        Heard heard;
        sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
        animator->StartClipDefault(clip);
        EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(expected));
        EXPECT_EQ(animator->get_IsRunning(), c.running);
        // A still frame leaves lastFrameShown at -1, as the animator has already stopped. A
        // running clip keeps the drawn frame as the point its next events count from.
        EXPECT_EQ(animator->lastFrameShown, c.running ? expected : -1);
        animator->Advance(0.1f);
        // 0.1 s at 10 fps is one frame; from frame 8 the running clip wraps to 0.
        EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(c.running ? (expected + 1) % 9 : expected));
        // The clip has no frame events, so an empty list here means that stopping on a still frame
        // raises no finish.
        EXPECT_TRUE(heard.lines.empty());
    }
    sp2dClipRecord* first = Clip("pose", 4, ClipPlayMode::FirstFrameOnly, 10, {});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({first}), &heard, "pose");
    // 0.3 s at 10 fps would be frame 3 in a clip that plays. This mode ignores the start time and
    // shows frame 0.
    animator->StartClipAt(first, 0.3f);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(0));
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(SpriteAnimationTest, StartsKeepOrRestartTheClipAndANullClipFinishesThePrevious)
{
    sp2dClipRecord* walk = Clip("walk", 8, ClipPlayMode::Repeat, 10, {});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({walk}), &heard);
    animator->StartClipDefault(walk);
    animator->Advance(0.25f);
    EXPECT_FLOAT_EQ(animator->clipPosition, 2.5f);
    // Starting the clip that is already running, with a start time of 0, keeps the position and
    // takes the new rate of 7.
    animator->StartClip(walk, 0, 7);
    EXPECT_FLOAT_EQ(animator->clipPosition, 2.5f);
    EXPECT_FLOAT_EQ(animator->activeFps, 7);
    // Seconds are the position divided by the active rate, so the same 2.5 frames read as about
    // 0.357 s now and not 0.25 s.
    EXPECT_FLOAT_EQ(animator->get_ClipSeconds(), 2.5f / 7);
    // A start time above 0 moves the clip even though it is already running: 0.5 s x 10 fps = 5
    // frames. The rate is the clip's own 10 again.
    animator->StartClipAt(walk, 0.5f);
    EXPECT_FLOAT_EQ(animator->clipPosition, 5.0f);
    EXPECT_FLOAT_EQ(animator->get_ClipSeconds(), 0.5f);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(5));

    LogCapture log;
    animator->StartClipDefault(nullptr);
    EXPECT_EQ(log.Count(game::names::NullClipError), 1);
    // A repeating clip has no end of its own. The null start is what finishes it, and the handler
    // gets the clip that was playing.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"done:walk"}));
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_EQ(animator->lastFrameShown, -1);
}

TEST_F(SpriteAnimationTest, ShowFrameAndTheFirstFrameHaltShowWithoutMovingThePlayback)
{
    sp2dClipRecord* clip = Clip("wave", 5, ClipPlayMode::Repeat, 10, {1, 2, 3});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    // No active clip yet: the default clip (index 0) is taken.
    animator->ShowFrame(12);
    EXPECT_EQ(animator->activeClip, clip);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(12 % 5));
    // Frame 12 % 5 = 2 is listed and is raised, although nothing is playing.
    EXPECT_EQ(heard.lines, Events({2}));
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_FLOAT_EQ(animator->clipPosition, 0);
    heard.lines.clear();
    // Passing false shows the frame without its event: 8 % 5 = 3 is a listed frame, yet nothing is
    // heard.
    animator->ShowFrame(8, false);
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(3));
    EXPECT_TRUE(heard.lines.empty());

    animator->StartClipFromFrame(clip, 3);
    // The position sits slightly past the whole frame, so truncating gives 3 even where the
    // arithmetic rounds a little low.
    EXPECT_NEAR(animator->clipPosition, 3.001f, 1e-4f);
    EXPECT_EQ(animator->get_CurrentFrameIndex(), 3);
    animator->HaltAndShowFirstFrame();
    EXPECT_FALSE(animator->get_IsRunning());
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(0));
    // The halt changes the picture and the running state but not the position, so the frame shown
    // and the position differ from here on.
    EXPECT_NEAR(animator->clipPosition, 3.001f, 1e-4f);

    // A second animator attached to another sprite shows frame 0 of the chosen clip at once.
    sp2dClipRecord* other = Clip("other", 2, ClipPlayMode::Repeat, 10, {});
    // Sprite 7 differs both from the target's own sprite 0 and from sprite 11 on the first clip's
    // frame 0, so seeing it shows that clip 1 was used.
    other->frameList->Elements()[0]->frameSpriteIndex = 7;
    game::sp2dSprite* target = NewSprite(collection, 0, "attached");
    sp2dSpriteAnimator* attached = sp2dSpriteAnimator::AttachAnimator(
        static_cast<TavixEngine::GameObject*>(target->GetGameObject()), Library({clip, other}), 1);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(target->CurrentSpriteIndex(), 7);
    EXPECT_EQ(attached->animationLibrary->ClipIndexOf(other), 1);
}

TEST_F(SpriteAnimationTest, AllPausedHoldsEveryAnimatorAndPlaybackGoesOnFromTheSamePosition)
{
    sp2dClipRecord* clip = Clip("idle", 6, ClipPlayMode::Repeat, 10, Every(6));
    sp2dSpriteAnimation* library = Library({clip});
    Heard firstHeard, secondHeard;
    sp2dSpriteAnimator* first = Animator(library, &firstHeard, "first");
    // Saved because the next Animator call replaces the fixture's sprite.
    game::sp2dSprite* firstSprite = sprite;
    sp2dSpriteAnimator* second = Animator(library, &secondHeard, "second");
    first->StartClipDefault(clip);
    second->StartClipAt(clip, 0.3f);
    first->Advance(0.1f);
    firstHeard.lines.clear();
    secondHeard.lines.clear();

    // The flag is static: one call holds both animators without touching either one's own state.
    sp2dSpriteAnimator::set_AllPaused(true);
    EXPECT_TRUE(sp2dSpriteAnimator::get_AllPaused());
    first->Advance(0.2f);
    second->Advance(0.2f);
    EXPECT_FLOAT_EQ(first->clipPosition, 1.0f);
    EXPECT_FLOAT_EQ(second->clipPosition, 3.0f);
    EXPECT_TRUE(firstHeard.lines.empty());
    EXPECT_TRUE(secondHeard.lines.empty());
    sp2dSpriteAnimator::set_AllPaused(false);
    // Time passed during the pause is lost, not caught up: 0.2 s moves the first from 1 to 3 and
    // the second from 3 to 5.
    first->Advance(0.2f);
    second->Advance(0.2f);
    EXPECT_EQ(firstSprite->CurrentSpriteIndex(), SpriteOf(3));
    EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(5));
    EXPECT_EQ(firstHeard.lines, Events({2, 3}));
    EXPECT_EQ(secondHeard.lines, Events({4, 5}));
}

// In playState, 1 is the running bit and 2 the held bit. A clip moves only when the state is
// exactly 1.
TEST_F(SpriteAnimationTest, HoldAndHaltLeaveEachOthersBitAlone)
{
    sp2dClipRecord* clip = Clip("idle", 4, ClipPlayMode::Repeat, 10, {});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    animator->StartClipDefault(clip);
    struct Step {
        std::function<void()> act;
        int32_t state;
        bool advances;
    };
    // The steps build on each other from state 1, so their order matters. Continue after Halt
    // gives 0 and not 1, since it clears the held bit without starting anything. A start while
    // held gives 3: the clip is placed but waits until the hold is lifted.
    const std::vector<Step> steps = {
        {[&] { animator->Hold(); }, 3, false},     {[&] { animator->Halt(); }, 2, false},
        {[&] { animator->Continue(); }, 0, false}, {[&] { animator->set_IsHeld(true); }, 2, false},
        {[&] { animator->StartClipAt(clip, 0.1f); }, 3, false}, {[&] { animator->set_IsHeld(false); }, 1, true},
    };
    for (size_t s = 0; s < steps.size(); ++s)
    {
        SCOPED_TRACE(s);
        steps[s].act();
        EXPECT_EQ(animator->playState, steps[s].state);
        EXPECT_EQ(animator->get_IsHeld(), (steps[s].state & 2) != 0);
        EXPECT_EQ(animator->get_IsRunning(), (steps[s].state & 1) != 0);
        const float before = animator->clipPosition;
        // A probe as well as a step: it moves the position just when the state allows it, and the
        // change is compared with the table.
        animator->Advance(0.1f);
        EXPECT_EQ(animator->clipPosition != before, steps[s].advances);
    }
}

TEST_F(SpriteAnimationTest, NamedLookupsLogTheirTextsAndASpritelessAnimatorDisablesItself)
{
    sp2dClipRecord* clip = Clip("walk", 4, ClipPlayMode::Repeat, 10, {});
    Heard heard;
    sp2dSpriteAnimator* animator = Animator(Library({clip}), &heard);
    {
        LogCapture log;
        EXPECT_EQ(animator->FindClip(Text("swim")), nullptr);
        EXPECT_EQ(log.Count(std::string(game::names::ClipNotFoundPrefix) + "swim" + game::names::AnimatorErrorSuffix),
                  1);
        EXPECT_EQ(animator->FindClip(Text("walk")), clip);
        // The total is still one line, so the successful lookup logged nothing.
        EXPECT_EQ(log.Lines().size(), 1u);
        // A start by an unknown name logs its own text and leaves the animator stopped.
        animator->StartClipNamedAt(Text("swim"), 0.2f);
        EXPECT_EQ(log.Count(std::string(game::names::ClipCannotStartPrefix) + "swim"), 1);
        EXPECT_FALSE(animator->get_IsRunning());
    }
    {
        // Without a library the lookups answer null or -1 and raise no exception.
        animator->animationLibrary = nullptr;
        LogCapture log;
        EXPECT_EQ(animator->FindClip(Text("walk")), nullptr);
        EXPECT_EQ(log.Count(game::names::NoAnimationLibraryError), 1);
        EXPECT_EQ(animator->FindClipIndex(Text("walk")), -1);
        EXPECT_EQ(animator->get_DefaultClip(), nullptr);
    }
    {
        LogCapture log;
        ::GameObject* bare = MakeGameObject("bare");
        auto* lonely = static_cast<sp2dSpriteAnimator*>(
            AddScript(bare, ravlex::ClassOf<sp2dSpriteAnimator>())->GetInstance());
        // Adding the script may already have woken and disabled it. Waking it by hand only while
        // it is still enabled keeps the error count at one in either case.
        if (lonely->get_enabled())
            lonely->Awake();
        EXPECT_EQ(log.Count(game::names::NoAnimatedSpriteError), 1);
        EXPECT_FALSE(lonely->get_enabled());
    }
}

TEST_F(SpriteAnimationTest, BadClipsRaiseTheRuntimesExceptionsOrRunAsTheirArithmeticGives)
{
    struct Case {
        const char* name;
        std::function<void(sp2dSpriteAnimator*)> act;
        // What RaisedKind must report: the kind of exception, or "none" when the step runs
        // through.
        const char* raised;
    };
    const std::vector<Case> cases = {
        // Without frames, modes 0 to 3 start on frame 0 of an empty list.
        {"no frames repeat", [&](sp2dSpriteAnimator* a) { a->StartClipDefault(Clip("x", 0, ClipPlayMode::Repeat, 10, {})); }, "index"},
        {"no frames tail", [&](sp2dSpriteAnimator* a) { a->StartClipDefault(Clip("x", 0, ClipPlayMode::RepeatTail, 10, {})); }, "index"},
        {"no frames once", [&](sp2dSpriteAnimator* a) { a->StartClipDefault(Clip("x", 0, ClipPlayMode::PlayOnce, 10, {})); }, "index"},
        {"no frames sway", [&](sp2dSpriteAnimator* a) { a->StartClipDefault(Clip("x", 0, ClipPlayMode::BackAndForth, 10, {})); }, "index"},
        // The tail's length is frames - loopFromFrame = 0: its remainder is the runtime's division error.
        {"tail from the end",
         [&](sp2dSpriteAnimator* a) {
             sp2dClipRecord* c = Clip("x", 3, ClipPlayMode::RepeatTail, 10, {});
             // The start on frame 0 is still fine. The 0.5 s step reaches position 5, past the
             // loop start, and there the remainder by 0 is taken.
             c->loopFromFrame = 3;
             a->StartClipDefault(c);
             a->Advance(0.5f);
         },
         "divide"},
        {"null clip entry",
         [&](sp2dSpriteAnimator* a) {
             // The search by name reads the name of each entry it passes, so a hole in the list
             // raises before any match is found.
             a->animationLibrary->clipList->Elements()[0] = nullptr;
             a->StartClipNamed(Text("walk"));
         },
         "null"},
        {"null clip name",
         [&](sp2dSpriteAnimator* a) {
             a->animationLibrary->clipList->Elements()[0]->clipName = nullptr;
             a->StartDefaultClip();
         },
         "null"},
        {"clip index beyond",
         [&](sp2dSpriteAnimator* a) {
             // The library has one clip, at index 0. Attaching shows a frame of the chosen clip at
             // once, so the bad index raises here and not at a later start.
             sp2dSpriteAnimator::AttachAnimator(
                 static_cast<TavixEngine::GameObject*>(a->GetGameObject()), a->animationLibrary, 1);
         },
         "index"},
        // A rate of 0 stays on its frame; NaN and a negative rate reach a negative frame.
        {"rate zero",
         [&](sp2dSpriteAnimator* a) {
             // 0.5 s x 0 fps = 0, so the start time has no effect and later steps add nothing.
             a->StartClipAt(Clip("x", 3, ClipPlayMode::Repeat, 0, {}), 0.5f);
             a->Advance(1);
             EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(0));
         },
         "none"},
        // NaN frames truncate to the smallest integer, whose remainder is a negative frame.
        {"rate nan",
         [&](sp2dSpriteAnimator* a) {
             // The smallest 32-bit integer is -2147483648, and its remainder by 3 is -2, because a
             // remainder takes the sign of the dividend. The start itself raises.
             a->StartClipDefault(Clip("x", 3, ClipPlayMode::Repeat, std::numeric_limits<float>::quiet_NaN(), {}));
         },
         "index"},
        {"rate negative repeat",
         [&](sp2dSpriteAnimator* a) {
             a->StartClipDefault(Clip("x", 3, ClipPlayMode::Repeat, -10, {}));
             // The start at position 0 is valid. 0.15 s x -10 fps = -1.5, which truncates to -1,
             // and -1 % 3 stays -1.
             a->Advance(0.15f);
         },
         "index"},
        // A play-once start compares 0 with -10 x 3 frames: it is past the end at once, shown on its last frame.
        {"rate negative once",
         [&](sp2dSpriteAnimator* a) {
             a->StartClipDefault(Clip("x", 3, ClipPlayMode::PlayOnce, -10, {}));
             a->Advance(0.15f);
             EXPECT_FALSE(a->get_IsRunning());
             EXPECT_EQ(sprite->CurrentSpriteIndex(), SpriteOf(2));
         },
         "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heard heard;
        // Each case gets its own library and animator, because some cases overwrite entries of the
        // clip list.
        sp2dSpriteAnimator* animator = Animator(Library({Clip("walk", 2, ClipPlayMode::Repeat, 10, {})}), &heard);
        // Checks inside a step run in here too, and they read the sprite made by the Animator call
        // just above.
        EXPECT_EQ(RaisedKind([&] { c.act(animator); }), c.raised);
    }
}

// The older animated sprite on an inactive object with its mesh filter and renderer, so its fields can be set
// before the object's activation wakes and connects it, as a loaded scene's are.
game::sp2dAnimatedSprite* NewAnimatedSprite(SpriteAnimationTest& test, ::GameObject* object,
                                            game::sp2dSpriteCollectionData* collection)
{
    // The fixture's own methods are protected, so this goes through its public forwarders. The
    // caller activates the object once the remaining fields are set.
    test.AddComponentFor(object, ClassIDs::MeshFilter);
    test.AddComponentFor(object, ClassIDs::MeshRenderer);
    auto* sprite = static_cast<game::sp2dAnimatedSprite*>(
        test.AddScriptFor(object, ravlex::ClassOf<game::sp2dAnimatedSprite>())->GetInstance());
    sprite->sourceCollection = collection;
    return sprite;
}

TEST_F(SpriteAnimationTest, AnAnimatedSpriteMakesItsAnimatorOnceFromItsLegacyFieldsOrKeepsTheOneItFinds)
{
    sp2dSpriteAnimation* legacy = Library({Clip("walk", 3, ClipPlayMode::Repeat, 10, {})});
    sp2dSpriteAnimation* own = Library({Clip("run", 3, ClipPlayMode::Repeat, 10, {})});
    ::GameObject* object = MakeGameObject("legacy", nullptr, false);
    game::sp2dAnimatedSprite* animated = NewAnimatedSprite(*this, object, collection);
    animated->legacyLibrary = legacy;
    // The library holds a single clip, so 2 is out of range. It is handed to the animator as it
    // is, without a check or a clamp.
    animated->legacyClipIndex = 2;
    animated->legacyAutoPlay = true;
    object->Activate();
    sp2dSpriteAnimator* made = animated->get_Animator();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->animationLibrary, legacy);
    EXPECT_EQ(made->defaultClipIndex, 2);
    EXPECT_TRUE(made->autoPlay);
    EXPECT_EQ(animated->get_DefaultClipIndex(), 2);
    // Asking again returns the same animator; no second one is added to the object.
    EXPECT_EQ(animated->get_Animator(), made);
    // The animator's fields rule once it exists: the legacy ones are not written back.
    animated->set_DefaultClipIndex(0);
    EXPECT_EQ(animated->legacyClipIndex, 2);

    ::GameObject* other = MakeGameObject("found", nullptr, false);
    game::sp2dAnimatedSprite* second = NewAnimatedSprite(*this, other, collection);
    // Put on the object before activation, so the sprite finds it on waking and does not make its
    // own.
    auto* found =
        static_cast<sp2dSpriteAnimator*>(AddScriptFor(other, ravlex::ClassOf<sp2dSpriteAnimator>())->GetInstance());
    found->animationLibrary = own;
    second->legacyLibrary = legacy;
    other->Activate();
    // The found animator's library wins, and the legacy field is not copied over it.
    EXPECT_EQ(second->get_Library(), own);
    EXPECT_EQ(second->get_Animator(), found);
}

TEST_F(SpriteAnimationTest, AnAnimatedSpriteHearsItsAnimatorOnlyWhileConnected)
{
    sp2dClipRecord* walk = Clip("walk", 4, ClipPlayMode::PlayOnce, 10, {2});
    sp2dClipRecord* jump = Clip("jump", 2, ClipPlayMode::PlayOnce, 10, {});
    // The order gives jump index 0 and walk index 1, the numbers the completion handler reports.
    sp2dSpriteAnimation* library = Library({jump, walk});
    ::GameObject* object = MakeGameObject("hero", nullptr, false);
    game::sp2dAnimatedSprite* animated = NewAnimatedSprite(*this, object, collection);
    animated->legacyLibrary = library;
    animated->legacyClipIndex = 5;
    object->Activate();
    std::vector<std::string> heard;
    auto* log = &heard;
    // The completion carries the clip's index in the library, not the clip, while the event
    // handler below gets the clip, the frame and the frame index.
    animated->onCompleted = game::sp2dAnimationCompletedHandler::Bind(
        [log](game::sp2dAnimatedSprite*, int32_t index) { log->push_back("done " + std::to_string(index)); });
    animated->onAnimationEvent = game::sp2dAnimationEventHandler::Bind(
        [log](game::sp2dAnimatedSprite*, sp2dClipRecord* clip, sp2dFrameRecord* frame, int32_t index) {
            log->push_back(ravlex::StringToUtf8(clip->clipName) + " " + ravlex::StringToUtf8(frame->eventText) + " " +
                           std::to_string(frame->eventInteger) + " " + std::to_string(index));
        });
    {
        LogCapture capture;
        animated->PlayDefaultClip(); // index 5 is outside the library
        EXPECT_FALSE(animated->get_IsAnimating());
        // A default index outside the library is passed over silently: nothing starts and nothing
        // is logged.
        EXPECT_TRUE(capture.Lines().empty());
    }
    animated->PlayClipNamed(Text("walk"));
    // 0.25 s at 10 fps is position 2.5. Frame 1 is passed without an event, and frame 2 reports
    // its text, 10 x 2 and its index.
    animated->AdvanceBy(0.25f);
    EXPECT_EQ(heard, (std::vector<std::string>{"walk t2 20 2"}));
    EXPECT_EQ(animated->ActiveClip(), walk);
    heard.clear();
    {
        LogCapture capture;
        animated->PlayClipNamed(Text("swim"));
        // An unknown name logs twice: the lookup reports the missing clip, then the start reports
        // the null clip it was given.
        EXPECT_EQ(capture.Lines().size(), 2u);
        EXPECT_EQ(capture.Count(std::string(game::names::ClipNotFoundPrefix) + "swim"), 1);
        EXPECT_EQ(capture.Count(game::names::NullClipError), 1);
    }
    // The null start finishes walk, which was still playing, so its index 1 is reported.
    EXPECT_EQ(heard, (std::vector<std::string>{"done 1"}));
    heard.clear();
    // A clip that is in no library. The null start that follows finishes it, and the index search
    // answers -1.
    animated->get_Animator()->activeClip = Clip("stray", 1, ClipPlayMode::PlayOnce, 10, {});
    animated->PlayClipNamed(Text("swim"));
    EXPECT_EQ(heard, (std::vector<std::string>{"done -1"}));
    heard.clear();

    animated->PlayClipNamed(Text("jump"));
    // Setting a frame stops the playback without a completion; the list, cleared above, is still
    // empty at the end.
    animated->SetFrame(1);
    EXPECT_FALSE(animated->get_IsAnimating());
    EXPECT_EQ(animated->CurrentSpriteIndex(), SpriteOf(1));
    animated->PlayClipAt(jump, 0.05f);
    animated->DisconnectAnimator();
    // One second at 10 fps is 10 frames, far past the end of the two-frame clip. It is no longer
    // animating, but after the disconnect no completion reaches the handler.
    animated->AdvanceBy(1);
    EXPECT_FALSE(animated->get_IsAnimating());
    EXPECT_TRUE(heard.empty());
}

} // namespace
