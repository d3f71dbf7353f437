// Tests of the web request object against a shell call table that records what the request asks of it: the
// version header, GET or POST, the refused-status text, fractions and estimates, abort, release and the wait for
// the end through delayed calls.
#include "core/WWW.h"

#include "network/iPhoneWWW.h"
#include "network/NetworkManager.h"
#include "network/tests/RecordingShellHttp.h"
#include "object/DelayedCallManager.h"
#include "object/ManagerContext.h"
#include "object/tests/GameObjectFixture.h"

#include <cmath>
#include <limits>

namespace
{
// The frame number the delayed-call clock reads in the wait tests. WWWWaitTest::SetUp sets it to 0
// and only Frame() raises it, so a test decides when a new frame begins, whatever the speed of the
// host.
int32_t gFrameCount = 0;

// What the CallWhenDone callbacks and cleanups saw.
std::vector<std::string> gWaitLog;
// The suffix " object" is added only when a non-null object comes in, so an entry such as "done a
// object" also proves that the target reached the callback. userData must be a zero-terminated
// string that outlives the wait; the tests pass literals.
void RecordDone(Object* object, void* userData)
{
    gWaitLog.push_back(std::string("done ") + static_cast<const char*>(userData) + (object != nullptr ? " object" : ""));
}
// Writes to the same log as RecordDone, so comparing the whole vector checks the order of callback
// and cleanup as well as how often each ran.
void RecordCleanup(void* userData)
{
    gWaitLog.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}
}

// Fixture that swaps the shell's HTTP calls for the recording ones, so a request opens no
// connection and a test plays the shell by calling the On... methods itself. Each test releases
// its requests before TearDown takes the recording table away.
class WWWTest : public GameObjectTest
{
public:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // Starting with an empty list makes Last() mean a request of this test, never one left by
        // an earlier test.
        ForgetRecordedConnections();
        gWaitLog.clear();
        SetShellHttpCalls(RecordingCalls());
    }
    void TearDown() override
    {
        SetShellHttpCalls(ShellHttpCalls{});
        ForgetRecordedConnections();
        GameObjectTest::TearDown();
    }

    iPhoneWWW* Start(const char* url, const WWWHeaders& headers = {}, const void* post = nullptr, int32_t length = -1)
    {
        // The cast is unchecked and relies on StartRequest creating an iPhoneWWW. The caller owns
        // one reference and has to release it. With the default null body and length -1 the
        // request goes out as a GET.
        return static_cast<iPhoneWWW*>(WWW::StartRequest(url, post, length, headers, false, 0, 0));
    }
    // Needs at least one started request, since back() on an empty vector is undefined. The
    // records sit on the heap behind unique_ptr, so a reference kept from here stays valid when
    // later starts grow the vector; the quit test holds three of them that way.
    RecordedConnection& Last() { return *gConnections.back(); }

    // Lets bytes arrive as the shell's data callback does: appended, then reported.
    void Arrive(iPhoneWWW* request, size_t count, int32_t expected)
    {
        // The bytes go to the newest connection, whichever request is passed, so call this only
        // for the request started last.
        RecordedConnection& connection = Last();
        connection.data.resize(connection.data.size() + count, 7);
        // OnData takes the running total, not the size of the new piece: 100 bytes and then 200
        // are reported as 100 and 300.
        request->OnData(static_cast<int32_t>(connection.data.size()), expected);
    }
};

TEST_F(WWWTest, VersionHeaderGoesOnlyWithUrlsStartingWithLowerCaseHttp)
{
    struct Case
    {
        const char* url;
        bool versioned;
    };
    const Case cases[] = {
        {"http://127.0.0.1/a", true},
        {"https://127.0.0.1/a", true},
        {"httpx:whatever", true},  // the test is on the first four characters only
        {"HTTP://127.0.0.1/a", false},
        {"Http://127.0.0.1/a", false},
        {"file:///tmp/a", false},
        {"htt", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // The two spellings are separate keys, as the table compares names by case. A versioned
        // request overwrites "mine" in place and leaves the lower-case entry alone, which is why
        // the count stays at 3 in every case.
        WWWHeaders headers = {{"X-Tavix-Version", "mine"}, {"x-tavix-version", "lower"}, {"Accept", "*/*"}};
        WWW* request = Start(c.url, headers);
        const WWWHeaderList& sent = Last().headers;
        ASSERT_NE(HeaderValue(sent, "X-Tavix-Version"), nullptr);
        EXPECT_EQ(*HeaderValue(sent, "X-Tavix-Version"), c.versioned ? "1.0.0f1" : "mine");
        ASSERT_NE(HeaderValue(sent, "x-tavix-version"), nullptr);
        EXPECT_EQ(*HeaderValue(sent, "x-tavix-version"), "lower");
        EXPECT_EQ(sent.size(), 3u);
        WWW::Release(request);
    }
}

TEST_F(WWWTest, HeadersGoToTheShellInTheTablesByteOrder)
{
    const WWWHeaders headers = {{"b", "2"}, {"A", "1"}, {"Z", "3"}, {"a", "4"}};
    WWW* request = Start("file:///x", headers);
    // Upper case sorts before lower case by byte value: A 0x41, Z 0x5A, a 0x61, b 0x62. A sort
    // that ignored case would put Z last. The file URL keeps the version header out of the list.
    const WWWHeaderList expected = {{"A", "1"}, {"Z", "3"}, {"a", "4"}, {"b", "2"}};
    EXPECT_EQ(Last().headers, expected);
    WWW::Release(request);
}

TEST_F(WWWTest, PostNeedsBytesOfLengthOneOrMore)
{
    // The zero byte in front shows that the body is passed on by its length and not as a C string,
    // which would end at once.
    const uint8_t body[] = {0, 1, 0xFF};
    struct Case
    {
        const char* name;
        const void* bytes;
        int32_t length;
        const char* method;
    };
    const Case cases[] = {
        {"three bytes", body, 3, "POST"},
        {"one byte", body, 1, "POST"},
        {"length 0", body, 0, "GET"},
        {"length -1", body, -1, "GET"},
        {"no bytes", nullptr, 3, "GET"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WWW* request = Start("http://127.0.0.1/p", {}, c.bytes, c.length);
        EXPECT_EQ(Last().method, c.method);
        if (std::string(c.method) == "POST")
        {
            EXPECT_EQ(Last().body, std::vector<uint8_t>(body, body + c.length));
        }
        WWW::Release(request);
    }
}

TEST_F(WWWTest, RefusedStatusIsDoneWithItsBoundedText)
{
    struct Case
    {
        int32_t status;
        const char* reason;
        const char* text;
    };
    // The limit of 8 characters covers the status, colon and blank; the reason follows uncut.
    // "404: " takes 5. The smallest int32_t has 11 characters, so its last digits and the colon
    // are lost too. It is written as a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {404, "not found", "404: not found"},
        {500, "internal server error", "500: internal server error"},
        {123456, "r", "123456: r"},      // 8 characters: all fit
        {1234567, "r", "1234567:r"},     // 9 would not: the blank goes
        {-2147483647 - 1, "r", "-2147483r"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        iPhoneWWW* request = Start("http://127.0.0.1/s");
        EXPECT_FALSE(WWW::IsDone(request));
        request->OnHttpError(c.status, c.reason);
        EXPECT_TRUE(WWW::IsDone(request));
        ASSERT_NE(request->ErrorText(), nullptr);
        EXPECT_STREQ(request->ErrorText(), c.text);
        WWW::Release(request);
    }
}

TEST_F(WWWTest, DownloadFractionFollowsTheExpectedLengthUntilDone)
{
    iPhoneWWW* request = Start("http://127.0.0.1/d");
    EXPECT_EQ(request->DownloadFraction(), 0.0f);
    request->OnResponse(200, 400, "Content-Length: 400\n");
    EXPECT_EQ(request->ExpectedLength(), 400u);
    Arrive(request, 100, 400);
    // 100 / 400 and 300 / 400 are exact in binary, so plain equality holds here.
    EXPECT_EQ(request->DownloadFraction(), 0.25f);
    Arrive(request, 200, 400);
    EXPECT_EQ(request->DownloadFraction(), 0.75f);
    EXPECT_EQ(request->ResponseHeaderText(), "Content-Length: 400\n");
    request->OnFinished();
    EXPECT_EQ(request->DownloadFraction(), 1.0f);
    EXPECT_EQ(request->SecondsLeft(), 0.0);
    EXPECT_EQ(request->ErrorText(), nullptr);
    WWW::Release(request);

    // Without a length nothing can be said until the end.
    request = Start("http://127.0.0.1/d");
    // An expected length of 0 means unknown: the fraction stays at 0 instead of dividing by it.
    request->OnResponse(200, 0, "");
    Arrive(request, 500, 0);
    EXPECT_EQ(request->DownloadFraction(), 0.0f);
    request->OnFinished();
    EXPECT_EQ(request->DownloadFraction(), 1.0f);
    WWW::Release(request);
}

TEST_F(WWWTest, UploadFractionIsWrittenOverExpectedUntilHeadersArrive)
{
    iPhoneWWW* request = Start("http://127.0.0.1/u");
    EXPECT_EQ(request->UploadFraction(), 0.0f);
    request->OnUploadProgress(1, 4);
    EXPECT_EQ(request->UploadFraction(), 0.25f);
    // Unsigned: a count above 2^31 stays positive.
    request->OnUploadProgress(3000000000u, 4000000000u);
    EXPECT_EQ(request->UploadFraction(), 0.75f);
    // Response headers mean the upload is over, so the fraction jumps from 0.75 to 1 although the
    // last progress report was short of the total.
    request->OnResponse(200, 0, nullptr);
    EXPECT_EQ(request->UploadFraction(), 1.0f);
    WWW::Release(request);
}

TEST(WWWEstimate, SecondsLeftIsRemainingOverTheRateWithATenthOfASecondFloor)
{
    struct Case
    {
        int32_t received;
        int32_t expected;
        double elapsed;
        double seconds;
    };
    // The estimate is (expected - received) / (received / elapsed), with elapsed raised to at
    // least 0.1. In the last row 1000 bytes in 4 s give 250/s, and the 2000 left take 8 s.
    const Case cases[] = {
        {100, 400, 1.0, 3.0},     // 300 left at 100/s
        {100, 400, 0.01, 0.3},    // elapsed taken as 0.1: 1000/s
        {100, 400, 0.0, 0.3},
        {400, 400, 2.0, 0.0},     // nothing left
        {500, 400, 2.0, 0.0},     // more than expected: clamped at 0
        {50, 0, 1.0, 0.0},        // no expected length
        {1000, 3000, 4.0, 8.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.received << "/" << c.expected << " after " << c.elapsed);
        EXPECT_DOUBLE_EQ(WWW::EstimateSecondsLeft(c.received, c.expected, c.elapsed), c.seconds);
    }
    // Nothing received gives a rate of 0, and 10 bytes left over a rate of 0 is infinity, so
    // callers must be ready for a value that is not finite.
    EXPECT_EQ(WWW::EstimateSecondsLeft(0, 10, 1.0), std::numeric_limits<double>::infinity());
}

TEST_F(WWWTest, AbortAsksTheShellOnlyWhileRunning)
{
    iPhoneWWW* running = Start("http://127.0.0.1/a");
    // Abort is only a request to the shell. The object stays running until the shell reports an
    // end, which this test never does.
    running->Abort();
    EXPECT_TRUE(Last().aborted);
    EXPECT_FALSE(WWW::IsDone(running));
    WWW::Release(running);

    iPhoneWWW* done = Start("http://127.0.0.1/a");
    done->OnFailed("The request timed out.");
    done->Abort();
    EXPECT_FALSE(Last().aborted);
    EXPECT_STREQ(done->ErrorText(), "The request timed out.");
    WWW::Release(done);
}

TEST_F(WWWTest, TheLastReleaseReleasesTheConnection)
{
    WWW* request = Start("http://127.0.0.1/r");
    // Taken before the releases because the request may not be touched after the last one; the
    // record belongs to gConnections and can still be read.
    RecordedConnection& connection = Last();
    WWW::Retain(request);
    EXPECT_EQ(request->ReferenceCount(), 2);
    WWW::Release(request);
    EXPECT_FALSE(connection.released);
    WWW::Release(request);
    EXPECT_TRUE(connection.released);
}

class WWWWaitTest : public WWWTest
{
public:
    void SetUp() override
    {
        WWWTest::SetUp();
        gFrameCount = 0;
        DelayedCallClock clock;
        clock.getActiveTime = [] { return 0.0; };
        clock.getFrameCount = [] { return gFrameCount; };
        SetDelayedCallClock(clock);
        manager = Create<DelayedCallManager>(ClassIDs::DelayedCallManager);
        // CallWhenDone is given no manager, so this slot has to be filled before a test calls it;
        // Frame() then runs the queue of the same manager.
        GetManagerContext().SetManager(kDelayedCallManagerSlot, manager);
        target = Create<Object>(ClassIDs::Mesh);
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kDelayedCallManagerSlot, nullptr);
        WWWTest::TearDown();
        SetDelayedCallClock(DelayedCallClock{});
    }
    // One frame: the frame count steps, then the ordinary delayed-call pass.
    void Frame()
    {
        // The count has to step before the pass, because a call is not run in the frame it was
        // queued in.
        ++gFrameCount;
        manager->RunDueCalls(kRunDynamicFrameRate);
    }

    DelayedCallManager* manager = nullptr;
    Object* target = nullptr;
};

TEST_F(WWWWaitTest, ADoneRequestCallsBackOnceAtTheNextPass)
{
    iPhoneWWW* request = Start("http://127.0.0.1/w");
    request->OnFinished();
    WWW::CallWhenDone(request, &RecordDone, target, const_cast<char*>("a"), &RecordCleanup);
    // The wait holds its own reference beside the creator's, and gives it back once the callback
    // has run: 2 here, 1 at the end.
    EXPECT_EQ(request->ReferenceCount(), 2);
    manager->RunDueCalls(kRunDynamicFrameRate);  // the frame it was queued in
    EXPECT_TRUE(gWaitLog.empty());
    Frame();
    EXPECT_EQ(gWaitLog, (std::vector<std::string>{"done a object", "cleanup a"}));
    Frame();
    EXPECT_EQ(gWaitLog.size(), 2u);
    EXPECT_EQ(request->ReferenceCount(), 1);
    WWW::Release(request);
}

TEST_F(WWWWaitTest, ARunningRequestCallsBackOnceAfterItFinishes)
{
    iPhoneWWW* request = Start("http://127.0.0.1/w");
    WWW::CallWhenDone(request, &RecordDone, target, const_cast<char*>("b"), nullptr);
    Frame();
    Frame();
    EXPECT_TRUE(gWaitLog.empty());
    request->OnHttpError(500, "internal server error");
    Frame();
    EXPECT_EQ(gWaitLog, (std::vector<std::string>{"done b object"}));
    Frame();
    EXPECT_EQ(gWaitLog.size(), 1u);
    // The wait was carried over from frame to frame while the request ran; an empty queue shows
    // that it does not go on after the callback.
    EXPECT_EQ(manager->GetQueuedCallCount(), 0u);
    WWW::Release(request);
}

TEST_F(WWWWaitTest, ADestroyedTargetRunsOnlyTheCleanupAndTheRequestLivesUntilThen)
{
    iPhoneWWW* request = Start("http://127.0.0.1/w");
    RecordedConnection& connection = Last();
    WWW::CallWhenDone(request, &RecordDone, target, const_cast<char*>("c"), &RecordCleanup);
    // The creator lets go: the wait keeps the request.
    WWW::Release(request);
    EXPECT_FALSE(connection.released);
    DeleteObjectNow(target);
    // The target is already destroyed, so its pointer must leave the fixture's list of created
    // objects before TearDown goes through it.
    std::erase(created, target);
    Frame();
    EXPECT_EQ(gWaitLog, (std::vector<std::string>{"cleanup c"}));
    // The request never finished. The wait ended because its target was gone, and its reference
    // was the last one.
    EXPECT_TRUE(connection.released);
}

TEST_F(WWWWaitTest, QuittingReleasesOnlyTheRequestsStillInFlightAndWakesTheirWaiters)
{
    // Counted relative to the start, since requests dropped by earlier tests may still be alive.
    const int32_t livingBefore = iPhoneWWW::LiveRequestCount();
    iPhoneWWW* running = Start("http://127.0.0.1/running");
    RecordedConnection& runningConnection = Last();
    iPhoneWWW* finished = Start("http://127.0.0.1/finished");
    RecordedConnection& finishedConnection = Last();
    Arrive(finished, 3, 3);
    finished->OnFinished();
    iPhoneWWW* gone = Start("http://127.0.0.1/gone");
    RecordedConnection& goneConnection = Last();
    WWW::Release(gone);
    ASSERT_TRUE(goneConnection.released);
    // Cleared so that a second release of the same connection by the quit step would show.
    goneConnection.released = false;
    EXPECT_EQ(iPhoneWWW::LiveRequestCount(), livingBefore + 2);
    WWW::CallWhenDone(running, &RecordDone, target, const_cast<char*>("q"), nullptr);
    Frame();
    EXPECT_TRUE(gWaitLog.empty());

    // The player's quit step of the network module.
    NetworkManagersOnQuit();
    EXPECT_TRUE(runningConnection.released);
    EXPECT_TRUE(WWW::IsDone(running));
    EXPECT_STREQ(running->ErrorText(), "The request was cancelled: the player is quitting.");
    // With the connection released, the getters answer with null, 0 and an empty text instead of
    // going to the old handle.
    EXPECT_EQ(running->DataBytes(), nullptr);
    EXPECT_EQ(running->DataLength(), 0);
    EXPECT_EQ(running->RequestUrl(), "");
    // A finished request keeps its connection and data; a destroyed one is not reached.
    EXPECT_FALSE(finishedConnection.released);
    EXPECT_EQ(finished->DataLength(), 3);
    EXPECT_EQ(finished->ErrorText(), nullptr);
    EXPECT_FALSE(goneConnection.released);
    // The waiter of the released request hears of its end at the next pass.
    Frame();
    EXPECT_EQ(gWaitLog, (std::vector<std::string>{"done q object"}));
    // A second call finds nothing in flight: the running request has already lost its connection,
    // and the finished one does not count.
    EXPECT_EQ(iPhoneWWW::ReleasePendingConnections(), 0);

    WWW::Release(running);
    WWW::Release(finished);
    EXPECT_TRUE(finishedConnection.released);
    EXPECT_EQ(iPhoneWWW::LiveRequestCount(), livingBefore);
}
