// The GameCenter natives against the game-services kit through the script platform: availability, sign-in with
// the photo, friends and their photos, descriptions, achievements, progress through the cache, reset, and the
// completions arriving one per frame.
#include "platform_ios/GameCenterCallbackQueue.h"
#include "platform_ios/tests/gamecenter/SocialPlatformReset.h"
#include "platform_ios/GameCenterService.h"

#include "render/RenderScriptBindings.h"
#include "scripting/script/SocialPlatforms.h"
#include "scripting/script/Texture.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectConversions.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

#include "kits/gamekit/GameServices.h"
#include "kits/gamekit/ServicesViewController.h"
#include "kits/ios/HostDate.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Touch.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"
#include "kits/ravlex/InternalCall.h"
#include "scripting/tests/InternalCallNameFixture.h"
#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <thread>

using namespace TavixEngine::SocialPlatforms;
using namespace TavixEngine::SocialPlatforms::GameCenter;

namespace
{
// A 3 x 2 RGBA picture.
const unsigned char kPhotoPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0xc1, 0xc5, 0xf5, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x8e, 0xe5, 0x0b,
    0x23, 0x5a, 0x59, 0xf1, 0x90, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The seeds are chosen for edge cases. The scores take both ends of the signed 64-bit range, and
// 4294967301 is 2^32 + 5, so its upper half is 1 and its lower half 5. Bo's photo names a text
// file, Cy has none, and Di is a player but not a friend. The second achievement has no image. The
// tests spell out the names, counts, order and dates found here, so a change here changes their
// expected values.
constexpr const char* kServices = R"({
  "localPlayer": {"playerID": "G:1001", "alias": "Ayla", "photo": "ayla.png", "friends": ["G:2002", "G:3003"]},
  "players": [{"playerID": "G:2002", "alias": "Bo", "photo": "bo.txt"}, {"playerID": "G:3003", "alias": "Cy"},
              {"playerID": "G:4004", "alias": "Di"}],
  "achievements": [{"identifier": "ach.first", "title": "First Steps", "maximumPoints": 10, "image": "ayla.png"},
                   {"identifier": "ach.second", "title": "Second Wind", "maximumPoints": 20, "hidden": true}],
  "leaderboards": [{"identifier": "board.main", "title": "Main Board"}],
  "scores": [{"leaderboard": "board.main", "playerID": "G:2002", "value": 4294967301, "date": 1700000000},
             {"leaderboard": "board.main", "playerID": "G:3003", "value": -9223372036854775808, "date": 1700000001},
             {"leaderboard": "board.main", "playerID": "G:4004", "value": 9223372036854775807, "date": 1600000000}]
})";

// A function-local static is built on first use, and that is thread-safe, so a kit thread may be
// the first to log.
std::mutex& PlatformLinesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference comes back without a lock, so whoever uses it must hold PlatformLinesMutex() while
// the log sink is installed.
std::vector<std::string>& PlatformLinesStore()
{
    static std::vector<std::string> lines;
    return lines;
}

// The platform log so far; the kit's threads write it.
std::vector<std::string> PlatformLines()
{
    // The returned copy is made before the lock is released, so callers can walk it while other
    // threads go on logging.
    std::lock_guard<std::mutex> lock(PlatformLinesMutex());
    return PlatformLinesStore();
}

// Null becomes "(null)", which keeps a missing string apart from an empty one in a failed
// comparison.
std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? "(null)" : ravlex::StringToUtf8(text);
}

// Unlike Collected this has no lock. The tests look at it after a call that answers before
// returning, or after DrainFrames has run the queued callbacks on the test's own thread.
struct Events
{
    std::vector<std::string> lines;
};

// What a callback on another thread collected.
struct Collected
{
    std::mutex mutex;
    std::vector<std::string> items;
    // Set after the items are stored. A test polls this flag and then reads the items through the
    // lock.
    std::atomic<bool> done{false};

    std::vector<std::string> Items()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items;
    }
};

// Each achievement becomes one line, such as "ach.second 40 open hidden", with the percent cut to
// a whole number. The callback keeps the bare pointer, so the Collected must outlive it; the tests
// ensure this by waiting for done before they leave the scope.
GameCenterPlatform::AchievementsCallback* LoadInto(Collected* collected)
{
    return GameCenterPlatform::AchievementsCallback::Bind([collected](ravlex::ArrayOf<SocialAchievement*>* list) {
        std::vector<std::string> items;
        for (SocialAchievement* a : *list)
            items.push_back(ravlex::StringToUtf8(a->get_id()) + " " +
                            std::to_string(static_cast<int>(a->get_percentCompleted())) +
                            (a->get_completed() ? " done" : " open") + (a->get_hidden() ? " hidden" : ""));
        {
            // The inner block ends the lock before done is set, so a test that sees the flag does
            // not find the mutex still held here.
            std::lock_guard<std::mutex> lock(collected->mutex);
            collected->items = std::move(items);
        }
        collected->done = true;
    });
}

class GameCenterServiceTest : public ScriptSceneTest
{
protected:
    // The tests read images back as Texture2D objects, so the texture classes are handed over
    // along with the fixture's own.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverTextureClassCallbacks();
        return {ClassIDs::Texture, ClassIDs::Texture2D, ClassIDs::RenderTexture, ClassIDs::SparseTexture,
                ClassIDs::Cubemap, ClassIDs::Texture3D, ClassIDs::Sprite};
    }

    void SetUp() override
    {
        // The base fixture comes up first and, in TearDown, goes down last, since the
        // registrations below build on it.
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        RegisterTextureBindings();
        RegisterGameCenterScriptBindings();
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array. Each test gets a directory of its own.
        char pattern[] = "/tmp/gamecenter-service-XXXXXX";
        root = mkdtemp(pattern);
        ioskit::HostConfig host;
        host.homePath = root + "/Home";
        host.bundlePath = root;
        // With this version sign-in succeeds; the test for an old system replaces it with 4.0.2.
        host.device.systemVersion = "8.2";
        ioskit::ConfigureHost(host);
        ioskit::RunLoop::Main().Reset();
        // Each temporary stream is flushed and closed at the end of its statement, so all three
        // files are complete before a test configures the services from them.
        std::ofstream(root + "/ayla.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(kPhotoPNG), sizeof(kPhotoPNG));
        std::ofstream(root + "/bo.txt") << "no picture";
        std::ofstream(root + "/services.json") << kServices;
        // No lock is taken because the sink that writes here is installed just below.
        PlatformLinesStore().clear();
        ioskit::SetPlatformLogSink([](const std::string& line) {
            std::lock_guard<std::mutex> lock(PlatformLinesMutex());
            PlatformLinesStore().push_back(line);
        });
        // The platform keeps its friends cache and leaderboard list in statics, which outlive a
        // test. Without these resets, exact checks such as a queue count of 1 or two listed
        // leaderboards would depend on the tests run before.
        ResetGameCenterState();
        GameCenterClearQueuedCallbacks();
        ResetSocialPlatformForTest();
    }

    void TearDown() override
    {
        // The services are shut down and detached before the queue is cleared, so completions they
        // queued up to that point go too. The directory is removed after the host configuration
        // stops pointing into it.
        gamekit::GameServices::Shared().Shutdown();
        SetGameCenterServices(nullptr);
        GameCenterClearQueuedCallbacks();
        ioskit::SetPlatformLogSink(nullptr);
        ioskit::RunLoop::Main().Reset();
        ioskit::ConfigureHost(ioskit::HostConfig{});
        std::filesystem::remove_all(root);
        ScriptSceneTest::TearDown();
    }

    // Turns the main run loop (photos) until the condition holds; the kit's workers answer meanwhile.
    template <class Condition>
    bool TurnUntil(Condition condition)
    {
        // The 20 seconds are a limit and not a wait: the loop leaves as soon as the condition
        // holds. On a timeout it answers false, which fails the caller's ASSERT_TRUE instead of
        // hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // A turn with nothing queued would wait for work that only the kit's threads bring.
            if (ioskit::RunLoop::Main().PendingCallCount() > 0)
                ioskit::RunLoop::Main().RunTurns(1);
            else
                std::this_thread::yield();
        }
        return true;
    }

    // Delivers the queue one entry per frame; answers the frames it took.
    int DrainFrames()
    {
        int frames = 0;
        // The count is read again on each pass, so an entry queued by a callback that is being
        // delivered is delivered and counted as well.
        while (GameCenterQueuedCallbackCount() > 0)
        {
            GameCenterDeliverOneCallback();
            ++frames;
        }
        return frames;
    }

    // The callback appends the tag and its outcome, for example "auth true". It keeps the tag as a
    // pointer, so the text must outlive the callback; the callers pass string literals.
    BoolCallback* Record(const char* tag)
    {
        Events* sink = &events;
        return BoolCallback::Bind([sink, tag](bool value) {
            sink->lines.push_back(std::string(tag) + (value ? " true" : " false"));
        });
    }

    // Brings a test to the signed-in state with an empty queue and no recorded events. The wait
    // also turns the main run loop, which the photo needs, and one queued completion is expected
    // for the whole sign-in.
    void SignIn()
    {
        ASSERT_TRUE(ConfigureGameCenterServices(root + "/services.json"));
        SocialFacade::GetLocalUser()->Authenticate(Record("auth"));
        ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
        EXPECT_EQ(DrainFrames(), 1);
        ASSERT_EQ(events.lines, std::vector<std::string>{"auth true"});
        // Cleared so that later comparisons list just what the test itself caused.
        events.lines.clear();
    }

    std::string root;
    Events events;
};

TEST_F(GameCenterServiceTest, WithoutServicesAuthenticationAnswersAtOnceAndEveryImageIsNew)
{
    // Neither a services file in the bundle nor one given: the services are absent.
    ASSERT_TRUE(ConfigureGameCenterServices(""));
    SocialLocalUser* user = SocialFacade::GetLocalUser();
    user->Authenticate(Record("auth"));
    // Neither TurnUntil nor DrainFrames has run here, so the line can have come only from inside
    // Authenticate.
    EXPECT_EQ(events.lines, std::vector<std::string>{"auth false"}) << "answered before returning";
    EXPECT_EQ(Utf8(user->get_userName()), "");
    EXPECT_EQ(Utf8(user->get_id()), "");
    EXPECT_FALSE(user->get_underage());
    auto* first = static_cast<Texture2D*>(ScriptingObjectToObject(user->get_image()));
    ASSERT_NE(first, nullptr);
    // 76 x 76 is the default image. The photo file is 3 x 2, so the size alone tells which of the
    // two a user has.
    EXPECT_EQ(first->GetDataWidth(), 76);
    EXPECT_EQ(first->GetDataHeight(), 76);
    user->Authenticate(Record("again"));
    EXPECT_NE(user->get_image(), nullptr);
    EXPECT_NE(ScriptingObjectToObject(user->get_image()), first) << "a new default image on each call";
    // The second attempt was answered directly too, and nothing is left over for a later frame.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u);
}

TEST_F(GameCenterServiceTest, OldSystemVersionMakesTheServicesUnavailable)
{
    // Starts from the current configuration and changes only the version, so the paths still lead
    // to the same services file that SignIn uses. The version is then the one reason for the
    // failure.
    ioskit::HostConfig host = ioskit::GetHostConfig();
    host.device.systemVersion = "4.0.2";
    ioskit::ConfigureHost(host);
    ASSERT_TRUE(ConfigureGameCenterServices(root + "/services.json"));
    SocialFacade::GetLocalUser()->Authenticate(Record("auth"));
    EXPECT_EQ(events.lines, std::vector<std::string>{"auth false"});
}

// After SignIn the user has the name, ID and photo from the services file. The second Authenticate
// is checked without turning the run loop or draining the queue.
TEST_F(GameCenterServiceTest, SignInTakesThePhotoAndASecondSignInAnswersAtOnce)
{
    SignIn();
    SocialLocalUser* user = SocialFacade::GetLocalUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(Utf8(user->get_userName()), "Ayla");
    EXPECT_EQ(Utf8(user->get_id()), "G:1001");
    auto* photo = static_cast<Texture2D*>(ScriptingObjectToObject(user->get_image()));
    ASSERT_NE(photo, nullptr);
    // 3 x 2 shows that the picture was decoded; a fallback would measure 76 x 76.
    EXPECT_EQ(photo->GetDataWidth(), 3);
    EXPECT_EQ(photo->GetDataHeight(), 2);
    user->Authenticate(Record("again"));
    EXPECT_EQ(events.lines, std::vector<std::string>{"again true"}) << "already signed in: before returning";
}

TEST_F(GameCenterServiceTest, FriendsArriveWithTheirPhotosThenOneTrigger)
{
    SignIn();
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    platform->LoadFriends(SocialFacade::GetLocalUser(), Record("friends"));
    // Two friends lead to one queued entry, since the trigger stands for the complete list.
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    // Read before the trigger is delivered: by then the cache must already hold both friends with
    // their images settled.
    ravlex::ArrayOf<SocialUserProfile*>* friends = GameCenterPlatform::s_FriendsCache;
    ASSERT_EQ(friends->length, 2u);
    EXPECT_EQ(Utf8((*friends)[0]->get_userName()), "Bo");
    EXPECT_EQ(Utf8((*friends)[1]->get_id()), "G:3003");
    EXPECT_TRUE((*friends)[0]->get_isFriend());
    for (SocialUserProfile* profile : *friends)
    {
        // Neither "bo.txt" nor a missing photo decodes: each gets the default image.
        auto* image = static_cast<Texture2D*>(ScriptingObjectToObject(profile->get_image()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetDataWidth(), 76);
    }
    EXPECT_EQ(events.lines, std::vector<std::string>{}) << "the trigger waits for a frame";
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(events.lines, std::vector<std::string>{"friends true"});
    // This compares pointers, so the local user must hand out the cached array itself and not an
    // equal copy.
    EXPECT_EQ(SocialFacade::GetLocalUser()->get_friends(), friends);
}

// The first three reports stay in the queue undelivered, so its count climbs 1, 2, 3 and shows
// when each outcome arrives. After delivery the stored progress is loaded, reset, and loaded
// again.
TEST_F(GameCenterServiceTest, AchievementsReportLoadAndResetThroughTheStore)
{
    SignIn();
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    // Turned on before the first report, because the completion banner line is checked further
    // down.
    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    platform->ReportProgress(ravlex::StringNew("ach.first"), 100.0, Record("first"));
    // Waiting here before the next report fixes the order of the outcomes; two reports under way
    // together could finish either way round.
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    platform->ReportProgress(ravlex::StringNew("ach.second"), 40.0, Record("second"));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 2; }));
    // Not above the cached percent: nothing reported, the failure queued at once.
    platform->ReportProgress(ravlex::StringNew("ach.second"), 30.0, Record("lower"));
    // Checked without a wait, since a refused report queues its failure before returning.
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 3u);
    EXPECT_EQ(DrainFrames(), 3);
    // The slot is read at delivery and not when an outcome is queued. By then it holds the third
    // callback, so the outcomes true, true and false all carry the tag "lower".
    EXPECT_EQ(events.lines, (std::vector<std::string>{"lower true", "lower true", "lower false"}))
        << "one slot: every outcome reaches the latest callback";
    const std::vector<std::string> lines = PlatformLines();
    // Only the report of 100 percent brings up the banner, and it does so once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), gamekit::CompletionBannerLine("First Steps")), 1);

    // The achievements arrive at once on the kit's thread: the list is handed over whole, under a lock.
    Collected loaded;
    platform->LoadAchievements(LoadInto(&loaded));
    ASSERT_TRUE(TurnUntil([&loaded] { return loaded.done.load(); }));
    // "hidden" comes from the services file, while the percent comes from the reports: 40 remains
    // after the refused 30.
    EXPECT_EQ(loaded.Items(), (std::vector<std::string>{"ach.first 100 done", "ach.second 40 open hidden"}));
    const std::vector<std::string> afterLoad = PlatformLines();
    // Finding the prefix at position 0 makes rfind a starts-with test. Two achievements give two
    // such lines.
    EXPECT_EQ(std::count_if(afterLoad.begin(), afterLoad.end(),
                            [](const std::string& line) { return line.rfind("Nr ", 0) == 0; }),
              2);

    events.lines.clear();
    GameCenterPlatform::ResetAllAchievements(Record("reset"));
    // Waiting for a count of 1 relies on LoadAchievements having queued nothing; its answer went
    // straight to the callback.
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(events.lines, std::vector<std::string>{"reset true"});
    // A fresh Collected is needed, because done in the first is still true and would end the wait
    // at once.
    Collected none;
    platform->LoadAchievements(LoadInto(&none));
    ASSERT_TRUE(TurnUntil([&none] { return none.done.load(); }));
    // The answer after a reset is an empty array and not null; LoadInto walks the list without a
    // null check.
    EXPECT_EQ(none.Items(), std::vector<std::string>{});
}

// The callback writes one line per description, so title, points and the presence of an image are
// checked together. It runs during DrainFrames, which is why the plain vector needs no lock.
TEST_F(GameCenterServiceTest, DescriptionsArriveWithTheirImagesAndTheTriggerAfterTheLast)
{
    SignIn();
    std::vector<std::string> got;
    auto* gotPointer = &got;
    static_cast<GameCenterPlatform*>(SocialFacade::GetActive())
        ->LoadAchievementDescriptions(GameCenterPlatform::DescriptionsCallback::Bind(
            [gotPointer](ravlex::ArrayOf<SocialAchievementDescription*>* descriptions) {
                for (SocialAchievementDescription* d : *descriptions)
                    gotPointer->push_back(ravlex::StringToUtf8(d->get_title()) + " " +
                                          std::to_string(d->get_points()) + (d->get_image() ? " image" : " none"));
            }));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    // An achievement without an image in the services file has a null image. No default picture
    // stands in, unlike for users and friends.
    EXPECT_EQ(got, (std::vector<std::string>{"First Steps 10 image", "Second Wind 20 none"}));
}

TEST_F(GameCenterServiceTest, TheRegistrarCoversEveryNameOfTheBindingsFile)
{
    // The log has to exist before the bindings are registered again, since it is meant to catch
    // the names of that second run and not those from SetUp.
    ravlex::InternalCallRegistrationLog log;
    RegisterGameCenterScriptBindings();
    std::set<std::string> expected;
    for (const InternalCallNameFixtureEntry& entry : kInternalCallNameFixture)
        if (std::string(entry.file) == "TavixEngineGameCenter")
            expected.insert(entry.name);
    // The fixed count guards the comparison below: if no entry matched the file name, an empty
    // expected set could equal an empty log.
    EXPECT_EQ(expected.size(), 22u);
    // Comparing whole sets catches a missing name as well as an extra one. A name registered twice
    // would count once.
    EXPECT_EQ(std::set<std::string>(log.Names().begin(), log.Names().end()), expected);
}

// "RANK PLAYER VALUE FORMATTED" of each score.
std::vector<std::string> Lines(ravlex::ArrayOf<SocialScore*>* scores)
{
    std::vector<std::string> lines;
    for (SocialScore* score : *scores)
        lines.push_back(std::to_string(score->m_Rank) + " " + Utf8(score->m_UserID) + " " +
                        std::to_string(score->get_value()) + " " + Utf8(score->m_FormattedValue));
    return lines;
}

// One board is loaded three ways: in full, with an invalid range, and through a long player
// filter. The signed-in player's own score of -5 lands between the seeds, so both signs take part
// in the ranking.
TEST_F(GameCenterServiceTest, AReportedScoreRanksAmongTheSeedsAndTheBoardHoldsAllBeforeItsCallback)
{
    SignIn();
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    // The host date counts from the platform's reference date, and the constant moves it to Unix
    // seconds. It is taken before the report, so it bounds the score's date from below.
    const double before = ioskit::HostDateNow() + ioskit::kUnixSecondsAtReferenceDate;
    platform->ReportScore(-5, ravlex::StringNew("board.main"), Record("report"));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(events.lines, std::vector<std::string>{"report true"});
    events.lines.clear();

    SocialLeaderboard* board = platform->NewLeaderboard();
    board->set_id(ravlex::StringNew("board.main"));
    std::vector<std::string> atCallback;
    auto* atCallbackPointer = &atCallback;
    // The board is copied into lines inside the callback. Reading it afterwards would not show
    // that the scores, range and title were in place when the callback ran.
    platform->LoadLeaderboardScores(board, BoolCallback::Bind([atCallbackPointer, board](bool ok) {
        *atCallbackPointer = Lines(board->get_scores());
        atCallbackPointer->push_back(std::string(ok ? "true" : "false") + " " +
                                     std::to_string(board->get_maxRange()) + " " + Utf8(board->get_title()));
    }));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    // Loading has already ended while the trigger is still queued, so "not loading" does not mean
    // that the callback has run.
    EXPECT_FALSE(platform->IsLeaderboardLoading(board));
    EXPECT_EQ(DrainFrames(), 1);
    // Highest first: each value crossed the native side as two 32-bit halves.
    EXPECT_EQ(atCallback, (std::vector<std::string>{"1 G:4004 9223372036854775807 9,223,372,036,854,775,807",
                                                    "2 G:2002 4294967301 4,294,967,301", "3 G:1001 -5 -5",
                                                    "4 G:3003 -9223372036854775808 -9,223,372,036,854,775,808",
                                                    "true 4 Main Board"}));
    SocialScore* local = board->get_localUserScore();
    EXPECT_EQ(local->m_Rank, 3);
    EXPECT_EQ(Utf8(local->m_UserID), "G:1001");
    // Ticks since the Unix epoch, divided down to whole seconds. The division drops the fraction,
    // hence the one second of slack below; the 60 above leave room for a slow run.
    const int64_t seconds = (local->m_Date.Ticks() - ravlex::DateTime::kUnixEpochTicks) / ravlex::TimeSpan::kTicksPerSecond;
    EXPECT_GE(seconds, static_cast<int64_t>(before) - 1);
    EXPECT_LE(seconds, static_cast<int64_t>(before) + 60) << "the host date of the report";
    int scoreLines = 0;
    // The value and date together pick out Bo's score alone: 1700000000 is 2023-11-14 22:13:20
    // UTC.
    for (const std::string& line : PlatformLines())
        scoreLines += line.rfind("Nr ", 0) == 0 && line.find(" - 4,294,967,301 - 2023-11-14 22:13:20") != std::string::npos;
    EXPECT_EQ(scoreLines, 1) << "one log line per score with its player, formatted value and date";

    // A range that is none fails: the board keeps what it had and the callback gets false.
    ScoreRange none;
    // Ranks start at 1, so a range from 0 is invalid although its count of 10 would be fine.
    none.Construct(0, 10);
    board->set_range(none);
    platform->LoadLeaderboardScores(board, Record("bad range"));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(events.lines, std::vector<std::string>{"bad range false"});
    EXPECT_EQ(board->get_scores()->length, 4u);
    // Both loads used the same board object and still stand as two entries, the failed one
    // included.
    EXPECT_EQ(GameCenterPlatform::s_Leaderboards->Count(), 2);

    // A filter of 10,000 IDs with null entries among them: the nulls go over as empty IDs, the listed players
    // rank among themselves from 1.
    SocialLeaderboard* listed = platform->NewLeaderboard();
    listed->set_id(ravlex::StringNew("board.main"));
    listed->m_UserIDs = ravlex::NewArray<ravlex::String*>(10000);
    // Every seventh slot from 3 on is null (3, 10, 17 and so on), and the other IDs belong to no
    // player. Two real players then overwrite the last two slots, 9999 having been null, so they
    // are found only if the whole array crosses intact.
    for (int32_t i = 0; i < 10000; ++i)
        (*listed->m_UserIDs)[i] = i % 7 == 3 ? nullptr : ravlex::StringNew(("G:x" + std::to_string(i)).c_str());
    (*listed->m_UserIDs)[9998] = ravlex::StringNew("G:3003");
    (*listed->m_UserIDs)[9999] = ravlex::StringNew("G:1001");
    platform->LoadLeaderboardScores(listed, Record("listed"));
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"bad range false", "listed true"}));
    // The filter names G:3003 first, yet the order follows the scores. G:1001 was third on the
    // full board and is first among the listed players.
    EXPECT_EQ(Lines(listed->get_scores()),
              (std::vector<std::string>{"1 G:1001 -5 -5", "2 G:3003 -9223372036854775808 -9,223,372,036,854,775,808"}));
    EXPECT_EQ(listed->get_maxRange(), 2u);
}

// The wrapper is driven directly, without the platform's own load call, so that its native handle
// can be watched through two loads and two disposals.
TEST_F(GameCenterServiceTest, ASecondLoadThroughOneWrapperReleasesTheFirstRecordAndDisposeClearsTheHandle)
{
    SignIn();
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    SocialLeaderboard* board = platform->NewLeaderboard();
    board->set_id(ravlex::StringNew("board.main"));
    auto* wrapper = ravlex::New<GcLeaderboard>();
    wrapper->Construct(board);
    EXPECT_FALSE(wrapper->Loading()) << "no load yet";
    // The second and third arguments are the first rank and the number of scores: 1, 2 asks for
    // ranks 1 and 2, and the later 2, 1 for rank 2 alone.
    wrapper->Internal_LoadScores(board->get_id(), 1, 2, 0, 2);
    ASSERT_NE(wrapper->m_InternalLeaderboard, nullptr);
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_EQ(DrainFrames(), 1);
    ASSERT_EQ(board->get_scores()->length, 2u);
    // The second load's record replaces the first, which is freed (the leak check of the sanitizer build sees it).
    wrapper->Internal_LoadScores(board->get_id(), 2, 1, 0, 2);
    ASSERT_NE(wrapper->m_InternalLeaderboard, nullptr);
    ASSERT_TRUE(TurnUntil([] { return GameCenterQueuedCallbackCount() == 1; }));
    EXPECT_FALSE(wrapper->Loading());
    EXPECT_EQ(DrainFrames(), 1);
    // The later range is one rank from 2.
    ASSERT_EQ(board->get_scores()->length, 1u);
    EXPECT_EQ((*board->get_scores())[0]->m_Rank, 2);
    // The first call must leave the handle null, because the second call and the Loading check
    // after it both run on the disposed wrapper.
    wrapper->Dispose();
    EXPECT_EQ(wrapper->m_InternalLeaderboard, nullptr);
    wrapper->Dispose();
    EXPECT_FALSE(wrapper->Loading());
}

TEST_F(GameCenterServiceTest, PlatformLevelLoadsGiveTheTopScoreOrAnEmptyArray)
{
    SignIn();
    auto* platform = static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
    Collected top;
    auto* topPointer = &top;
    // One callback serves both loads and overwrites the items each time, so the second result
    // cannot keep a line from the first.
    auto collect = GameCenterPlatform::ScoresCallback::Bind([topPointer](ravlex::ArrayOf<SocialScore*>* scores) {
        std::lock_guard<std::mutex> lock(topPointer->mutex);
        topPointer->items = Lines(scores);
        topPointer->done = true;
    });
    platform->LoadScores(ravlex::StringNew("board.main"), collect);
    ASSERT_TRUE(TurnUntil([&top] { return top.done.load(); }));
    EXPECT_EQ(top.Items(), std::vector<std::string>{"1 G:4004 9223372036854775807 9,223,372,036,854,775,807"});

    // Without this the second wait would end at once on the flag from the first load and read its
    // result.
    top.done = false;
    // An ID of 1,048,576 characters that names no board. It must cross to the services whole and
    // come back as an ordinary failed load, giving an empty array and a log line.
    platform->LoadScores(ravlex::StringNew(std::string(1u << 20, 'b').c_str()), collect);
    ASSERT_TRUE(TurnUntil([&top] { return top.done.load(); }));
    EXPECT_EQ(top.Items(), std::vector<std::string>{});
    bool logged = false;
    for (const std::string& line : PlatformLines())
        logged = logged || line == "Failed to load scores the services have no such leaderboard\n";
    EXPECT_TRUE(logged);
    EXPECT_EQ(GameCenterQueuedCallbackCount(), 0u) << "a platform-level load queues nothing";
}

// A root controller that notes its appearance calls.
class NotingController : public ioskit::ViewController
{
public:
    // Only a reference is kept, so the log must outlive the controller; the test declares the log
    // first, which destroys it last.
    explicit NotingController(std::vector<std::string>& log) : m_Log(log) {}
    void ViewWillAppear(bool) override { m_Log.push_back("willAppear"); }
    void ViewDidAppear(bool) override { m_Log.push_back("didAppear"); }
    void ViewWillDisappear(bool) override { m_Log.push_back("willDisappear"); }
    void ViewDidDisappear(bool) override { m_Log.push_back("didDisappear"); }

private:
    std::vector<std::string>& m_Log;
};

// Each case opens a screen, checks it against the table, taps outside and then inside the button,
// and follows the screen to its release. The root's appearance calls show that it was covered and
// uncovered once per case.
TEST_F(GameCenterServiceTest, ScreensArePresentedOnTheRootAndADoneTapDismissesAndReleasesThem)
{
    SignIn();
    std::vector<std::string> rootLog;
    auto window = std::make_shared<ioskit::Window>(ioskit::Screen::Main().Bounds());
    // Within this test the name hides the fixture's root, which is the directory path.
    auto root = std::make_shared<NotingController>(rootLog);
    window->SetRootViewController(root);
    window->MakeKeyAndVisible();
    // A static can be used without capturing it, so the lambda below can convert to a plain
    // function pointer.
    static ioskit::ViewController* s_Root = nullptr;
    s_Root = root.get();
    SetGameCenterRootViewController([] { return s_Root; });

    struct Case
    {
        std::function<void()> show;
        gamekit::ServicesScreen screen;
        std::string category;
        gamekit::TimeScope scope;
        std::vector<std::string> rows;
        std::string line;
    };
    // No progress has been reported, so both achievements stand at 0%. The seeded scores date from
    // 2020 and 2023, so the board has rows for all time but none for the past week.
    const Case cases[] = {
        {[] { SocialFacade::ShowAchievementsUI(); }, gamekit::ServicesScreen::Achievements, "",
         gamekit::TimeScope::AllTime, {"First Steps 0%", "Second Wind 0%"}, "the achievements screen"},
        {[] { SocialFacade::ShowLeaderboardUI(); }, gamekit::ServicesScreen::Leaderboard, "",
         gamekit::TimeScope::AllTime, {"Main Board"}, "the leaderboard screen (every board)"},
        {[] { GameCenterPlatform::ShowSpecificLeaderboardUI(ravlex::StringNew("board.main"),
                                                            LeaderboardTimeScope::AllTime); },
         gamekit::ServicesScreen::Leaderboard, "board.main", gamekit::TimeScope::AllTime,
         {"1. Di 9,223,372,036,854,775,807", "2. Bo 4,294,967,301", "3. Cy -9,223,372,036,854,775,808"},
         "the leaderboard screen (category board.main, scope all time)"},
        {[] { GameCenterPlatform::ShowSpecificLeaderboardUI(ravlex::StringNew("board.main"),
                                                            LeaderboardTimeScope::Week); },
         gamekit::ServicesScreen::Leaderboard, "board.main", gamekit::TimeScope::Week, {},
         "the leaderboard screen (category board.main, scope week)"},
    };
    // The touch time runs on across all cases, and each report raises it before use, so no touch
    // is older than the one before.
    double now = 1.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        rootLog.clear();
        c.show();
        // The cast gives null when nothing is presented and also when the controller is of another
        // type, so the one check covers both.
        auto* screen = dynamic_cast<gamekit::ServicesViewController*>(root->PresentedViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(rootLog, (std::vector<std::string>{"willDisappear", "didDisappear"}));
        EXPECT_EQ(screen->Screen(), c.screen);
        EXPECT_EQ(screen->Category(), c.category);
        EXPECT_EQ(screen->Scope(), c.scope);
        EXPECT_EQ(screen->Rows(), c.rows);
        EXPECT_EQ(PlatformLines().back(),
                  "GameKit: presented " + c.line + ", " + std::to_string(c.rows.size()) + " rows\n");
        // A weak pointer lets the test watch the screen's lifetime without prolonging it.
        std::weak_ptr<ioskit::ViewController> alive = root->SharedPresentedViewController();

        // A lift outside the button leaves the screen up; one inside it closes the screen.
        const ioskit::Point outside{200, 300};
        const ioskit::Point inside{gamekit::kServicesDoneButtonFrame.origin.x + 10, gamekit::kServicesDoneButtonFrame.origin.y + 10};
        // The outside tap has to come first, since the inside one closes the screen.
        const std::pair<ioskit::Point, bool> lifts[] = {{outside, false}, {inside, true}};
        for (const auto& [at, closes] : lifts)
        {
            ioskit::TouchScreen::Main().Report({0, ioskit::TouchPhase::Began, at}, now += 0.5);
            ioskit::TouchScreen::Main().Report({0, ioskit::TouchPhase::Ended, at}, now += 0.1);
            EXPECT_EQ(root->PresentedViewController() == nullptr, closes);
        }
        EXPECT_EQ(rootLog, (std::vector<std::string>{"willDisappear", "didDisappear", "willAppear", "didAppear"}));
        EXPECT_EQ(PlatformLines().back(), "GameKit: dismissed " + c.line + "\n");
        // Something still holds the screen after the dismissal, so it is not destroyed while its
        // own touch handling is running. One turn of the run loop lets go of it.
        EXPECT_FALSE(alive.expired()) << "released after the tap's own calls";
        ioskit::RunLoop::Main().RunTurns(1);
        EXPECT_TRUE(alive.expired());
    }

    // Without the services nothing is presented.
    SetGameCenterServices(nullptr);
    rootLog.clear();
    SocialFacade::ShowAchievementsUI();
    GameCenterPlatform::ShowSpecificLeaderboardUI(ravlex::StringNew("board.main"), LeaderboardTimeScope::Week);
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(rootLog, std::vector<std::string>{});
    // The provider returns a pointer to a controller that belongs to this test, so it is withdrawn
    // before that controller goes away.
    SetGameCenterRootViewController(nullptr);
}
} // namespace
