// Tests of the full-screen movie player controller: the frame by scaling mode, refusals, automatic start once
// prepared, the finished notification and stopping.
#include "kits/media/MoviePlayerController.h"

#include "kits/ios/Clock.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/RunLoop.h"
#include "kits/media/tests/MovieFixture.h"
#include "kits/media/tests/RunLoopPump.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mediakit;
using namespace mediakit_test;

namespace
{
// Checks where a movie's frame lands for a scaling mode, then drives whole controllers through
// loading, playing, stopping and ending. The fixture gives the main loop a virtual clock starting
// at 100 s and collects finished notifications in a list, so a test moves time by hand and
// compares exact moments. The movies are real files encoded into the fixture's own directory, and
// their loading completes on another thread. That is why a test prepares, pumps until ready and
// only then moves the clock.
TEST(MovieFrameInBounds, EachScalingModePlacesTheMovieCentred)
{
    struct Case
    {
        const char* name;
        ioskit::Rect bounds;
        double width, height;
        int64_t mode;
        ioskit::Rect frame;
    };
    // A 64 x 48 movie (4:3) in a 200 x 100 view at (10, 20): fit is limited by the height, fill by the width.
    const ioskit::Rect wide{{10, 20}, {200, 100}};
    // Fit takes the smaller of 200/64 = 3.125 and 100/48 = 2.083, giving 133.33 x 100 at x = 10 +
    // 33.33. Fill takes the larger, giving 200 x 150 at y = 20 - 25 = -5, beyond the view's edges.
    // None only centres: (200 - 64) / 2 = 68 and (100 - 48) / 2 = 26. A zero or NaN width gives no
    // usable ratio, so the bounds are expected back unchanged.
    const Case cases[] = {
        {"aspect fit", wide, 64, 48, MPMovieScalingModeAspectFit, {{10 + (200 - 400.0 / 3) / 2, 20}, {400.0 / 3, 100}}},
        {"aspect fill", wide, 64, 48, MPMovieScalingModeAspectFill, {{10, 20 + (100 - 150) / 2.0}, {200, 150}}},
        {"fill", wide, 64, 48, MPMovieScalingModeFill, wide},
        {"none keeps the natural size", wide, 64, 48, MPMovieScalingModeNone, {{10 + 68, 20 + 26}, {64, 48}}},
        {"an unknown mode fills", wide, 64, 48, 7, wide},
        {"a tall view fits by the width", {{0, 0}, {100, 300}}, 64, 48, MPMovieScalingModeAspectFit, {{0, 112.5}, {100, 75}}},
        {"no natural size yet", wide, 0, 48, MPMovieScalingModeAspectFit, wide},
        {"a size that is no number", wide, NAN, 48, MPMovieScalingModeAspectFit, wide},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ioskit::Rect frame = MovieFrameInBounds(c.bounds, c.width, c.height, c.mode);
        EXPECT_DOUBLE_EQ(frame.origin.x, c.frame.origin.x);
        EXPECT_DOUBLE_EQ(frame.origin.y, c.frame.origin.y);
        EXPECT_DOUBLE_EQ(frame.size.width, c.frame.size.width);
        EXPECT_DOUBLE_EQ(frame.size.height, c.frame.size.height);
    }
}

class MoviePlayerControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::RunLoop::Main().Reset();
        ioskit::UseVirtualTime(100.0);
        finished = ioskit::NotificationCenter::Default().AddObserver(
            MPMoviePlayerPlaybackDidFinishNotification, nullptr, [this](const ioskit::Notification& note) {
                // A notification without the reason key is kept as -1, so it shows as a wrong
                // reason instead of a null dereference.
                const ioskit::Value* reason = note.userInfo.Find(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey);
                finishes.push_back({note.object, reason != nullptr ? reason->LongLongValue() : -1,
                                    ioskit::RunLoop::Main().Now() - 100.0});
            });
    }
    void TearDown() override
    {
        // The observer captures this, so it has to go before the fixture is destroyed.
        ioskit::NotificationCenter::Default().RemoveObserver(finished);
        ioskit::RunLoop::Main().Reset();
        ioskit::UseRealTime();
    }
    // The check is EXPECT because a fatal assertion needs a function returning void. When writing
    // fails, the test is marked failed but goes on with an empty path.
    std::string Movie(const std::string& name, int frames, int framesPerSecond)
    {
        std::string error;
        const std::string path = WriteFormulaMovie(dir, name, frames, framesPerSecond, error);
        EXPECT_EQ(error, "");
        return path;
    }

    struct Finish
    {
        // Just the sender's address, to compare with a controller; it keeps nothing alive.
        const void* object;
        int64_t reason;
        double atSeconds;
    };
    // Destroyed with the fixture, after the test body's own controllers, so the files outlast
    // them.
    TempDir dir;
    ioskit::ObserverHandle finished;
    std::vector<Finish> finishes;
};

// One path has no file, the other a file with no movie in it. Both must fail at creation, not
// later while preparing.
TEST_F(MoviePlayerControllerTest, NoPlayerIsMadeForAMissingFileOrOneWithoutAMovie)
{
    const std::string words = dir.File("words.mkv");
    std::FILE* file = std::fopen(words.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("plain words", file);
    std::fclose(file);
    for (const std::string& path : {dir.File("missing.mkv"), words})
    {
        SCOPED_TRACE(path);
        // A new error each round, so that what the first path left cannot satisfy the checks for
        // the second.
        MediaError error;
        EXPECT_EQ(MPMoviePlayerController::InitWithContentURL(path, &error), nullptr);
        EXPECT_NE(error.code, 0);
        EXPECT_FALSE(error.localizedDescription.empty());
    }
}

TEST_F(MoviePlayerControllerTest, PreparedItStartsByItselfShowsItsFramesAndTellsItsEnd)
{
    // 12 frames at 6 a second: its length is the last frame's time, 11/6 s, as the container keeps it (milliseconds).
    const std::string path = Movie("six.mkv", 12, 6);
    auto controller = MPMoviePlayerController::InitWithContentURL(path);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->ContentURL(), path);
    EXPECT_EQ(controller->ControlStyle(), MPMovieControlStyleEmbedded);
    EXPECT_TRUE(controller->ShouldAutoplay());
    EXPECT_EQ(controller->BackgroundView()->Superview(), controller->GetView().get());
    controller->SetScalingMode(MPMovieScalingModeAspectFit);
    controller->GetView()->SetFrame({{0, 0}, {100, 100}});

    controller->PrepareToPlay();
    EXPECT_FALSE(controller->IsPreparedToPlay());
    EXPECT_EQ(controller->PlaybackState(), MPMoviePlaybackStateStopped);
    ASSERT_TRUE(PumpUntil([&] { return controller->IsPreparedToPlay(); }));
    // The movie is already playing when the pump returns, so this moment is the zero from which
    // its end is measured below.
    const double startedAt = ioskit::RunLoop::Main().Now() - 100.0;
    EXPECT_EQ(controller->PlaybackState(), MPMoviePlaybackStatePlaying);
    EXPECT_NEAR(controller->Duration(), 11.0 / 6.0, 0.001);
    EXPECT_EQ(controller->NaturalWidth(), 64.0);
    EXPECT_EQ(controller->NaturalHeight(), 48.0);

    // Marked for layout once prepared (a turn would also move the virtual clock to the movie's end): the background
    // fills the view, the 64 x 48 frame fits in the middle.
    EXPECT_TRUE(controller->GetView()->NeedsLayout());
    controller->GetView()->LayoutIfNeeded();
    EXPECT_EQ(controller->BackgroundView()->Frame(), (ioskit::Rect{{0, 0}, {100, 100}}));
    // The width limits the scale to 100/64 = 1.5625, so the height is 48 * 1.5625 = 75, with 12.5
    // left above and below.
    EXPECT_EQ(controller->GetView()->FrameView()->Frame(), (ioskit::Rect{{0, 12.5}, {100, 75}}));

    // Half a second in, the frame view shows frame 3 (3/6 s).
    ioskit::AdvanceVirtualSeconds(0.5);
    auto image = controller->GetView()->FrameView()->ContentImage();
    ASSERT_NE(image, nullptr);
    const std::vector<uint8_t> bgra = image->CopyBytes();
    // Four bytes a pixel and rows without padding: (5 * 64 + 9) * 4 = 1316. The bytes run blue,
    // green, red, so red is at + 2; for frame 3 it is 9 * 3 + 3 * 7 = 48.
    const size_t at = (static_cast<size_t>(5) * image->Width() + 9) * 4;  // pixel (9, 5)
    EXPECT_EQ(bgra[at + 2], FormulaRed(9, 5, 3));
    EXPECT_EQ(bgra[at + 1], FormulaGreen(9, 5, 3));
    EXPECT_EQ(bgra[at + 0], FormulaBlue(9, 5, 3));

    EXPECT_TRUE(finishes.empty());
    ASSERT_TRUE(PumpUntil([&] { return !finishes.empty(); }));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].object, controller.get());
    EXPECT_EQ(finishes[0].reason, MPMovieFinishReasonPlaybackEnded);
    // Both moments come from the virtual clock, so the gap matches the duration however long the
    // decoding really took.
    EXPECT_NEAR(finishes[0].atSeconds - startedAt, controller->Duration(), 1e-6);
    EXPECT_EQ(controller->PlaybackState(), MPMoviePlaybackStateStopped);
}

TEST_F(MoviePlayerControllerTest, StopGoesBackToTheStartWithoutTellingAndAPauseBeforeReadinessHoldsTheStart)
{
    const std::string path = Movie("stop.mkv", 12, 6);
    auto controller = MPMoviePlayerController::InitWithContentURL(path);
    ASSERT_NE(controller, nullptr);
    controller->PrepareToPlay();
    ASSERT_TRUE(PumpUntil([&] { return controller->IsPreparedToPlay(); }));
    ioskit::AdvanceVirtualSeconds(1.0);
    EXPECT_NEAR(controller->CurrentPlaybackTime(), 1.0, 1e-6);
    controller->Pause();
    EXPECT_EQ(controller->PlaybackState(), MPMoviePlaybackStatePaused);
    controller->Stop();
    EXPECT_EQ(controller->PlaybackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(controller->CurrentPlaybackTime(), 0.0);
    // Three seconds go past the end at 1.83 s, so a movie still running would finish here; the two
    // turns let a posted notification arrive.
    ioskit::AdvanceVirtualSeconds(3.0);
    ioskit::RunLoop::Main().RunTurns(2);
    EXPECT_TRUE(finishes.empty());
    EXPECT_EQ(controller->CurrentPlaybackTime(), 0.0);

    // Paused while preparing: prepared, it does not start by itself; Play starts it.
    auto held = MPMoviePlayerController::InitWithContentURL(path);
    held->PrepareToPlay();
    held->Pause();
    ASSERT_TRUE(PumpUntil([&] { return held->IsPreparedToPlay(); }));
    EXPECT_EQ(held->PlaybackState(), MPMoviePlaybackStateStopped);
    held->Play();
    EXPECT_EQ(held->PlaybackState(), MPMoviePlaybackStatePlaying);
}
}
