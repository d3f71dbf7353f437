// Delegates called asynchronously (BeginInvoke/EndInvoke on a thread of their own) and delegates that wrap
// a native function.
#include "kits/ravlex/AsyncResult.h"

#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/RuntimeThread.h"
#include "kits/ravlex/tests/ScriptErrorText.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ravlex;
using namespace ravlex_test;

namespace {

using Scorer = DelegateOf<int32_t(String*, Team)>;
using Failing = DelegateOf<void(int32_t)>;

// The flags are atomic because the test's thread and the call's thread poll and set them at the
// same time.
std::atomic<bool> s_release{false};
std::atomic<bool> s_entered{false};
std::atomic<int32_t> s_callbackRuns{0};
// Not atomic: it is written before s_entered is set, and the test reads it only after it has seen
// that flag, so the order of the two writes matters.
std::thread::id s_callThread;
// Also a plain variable. RecordCompletion writes it on the call's thread, so a test may read it
// only after WaitForAsyncThreads.
std::string s_seenInCallback;

// Blocks until the test releases it, so the test can look at the operation while the call runs.
int32_t ScoreWhenReleased(Object*, String* name, Team team)
{
    s_callThread = std::this_thread::get_id();
    s_entered = true;
    while (!s_release.load())
        std::this_thread::yield();
    // Length and team share one number so that a single check covers both arguments: "ada" with
    // Blue (2) gives 3 * 100 + 2 = 302.
    return static_cast<int32_t>(StringToUtf8(name).size()) * 100 + static_cast<int32_t>(team);
}

int32_t ScoreNow(Object*, String* name, Team team)
{
    // The same packing with a factor of 10 and no waiting: "ab" with Red (1) gives 21, "x" with
    // Red gives 11.
    return static_cast<int32_t>(StringToUtf8(name).size()) * 10 + static_cast<int32_t>(team);
}

void FailWith(Object*, int32_t code)
{
    Raise<InvalidOperationException>(("call failed with " + std::to_string(code)).c_str());
}

void RecordCompletion(Object*, IAsyncResult* result)
{
    // The state is cast to String without a check, so a test that uses this callback must pass a
    // string as the state.
    s_seenInCallback = std::string(result->get_IsCompleted() ? "completed" : "running") + " state " +
                       StringToUtf8(static_cast<String*>(result->get_AsyncState()));
    // Counted last, after the text is stored, so a run that is counted has also left its text.
    s_callbackRuns.fetch_add(1);
}

// Waits (bounded) until every operation's thread has finished, so no test leaves one behind.
void WaitForAsyncThreads()
{
    // At most 20000 sleeps of a millisecond or more, so a thread that never ends fails the test
    // after some twenty seconds instead of hanging it.
    for (int i = 0; i < 20000 && DelegateAsyncCallsRunning() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(DelegateAsyncCallsRunning(), 0);
}

class AsyncDelegateTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime("Async delegate tests");
        // The flags are shared by the whole program. An earlier test leaves s_release true, and
        // without this reset ScoreWhenReleased would return at once.
        s_release = false;
        s_entered = false;
        s_callbackRuns = 0;
        s_seenInCallback.clear();
    }
    void TearDown() override { WaitForAsyncThreads(); }
};

} // namespace

TEST_F(AsyncDelegateTest, BeginInvokeRunsOnAThreadOfItsOwnAndEndInvokeAnswersItsResult)
{
    // Taken before the call starts, so the last check can tell that the thread made for it is no
    // longer counted.
    const int32_t attachedBefore = AttachedThreadCount();
    Scorer* scorer = Scorer::Create(nullptr, &ScoreWhenReleased);
    AsyncCallback* callback = AsyncCallback::Create(nullptr, &RecordCompletion);
    IAsyncResult* result = scorer->BeginInvoke(StringNew("ada"), Team::Blue, callback, StringNew("mine"));
    ASSERT_NE(result, nullptr);
    while (!s_entered.load())
        std::this_thread::yield();
    // While the call runs: not completed, the arguments packed as objects (the enum boxed as its own type), and a
    // full collection frees nothing the call still needs.
    EXPECT_FALSE(result->get_IsCompleted());
    auto* operation = dynamic_cast<AsyncResult*>(result);
    ASSERT_NE(operation, nullptr);
    // Only the two arguments of the delegate's signature are packed; the callback and the state
    // are not among them.
    ASSERT_EQ(operation->m_arguments->Length(), 2);
    EXPECT_EQ(operation->m_arguments->Elements()[0]->GetClass(), ClassOf<String>());
    EXPECT_EQ(operation->m_arguments->Elements()[1]->GetClass(), ClassOf<Team>());
    EXPECT_EQ(operation->get_AsyncDelegate(), scorer);
    EXPECT_FALSE(operation->get_CompletedSynchronously());
    GCCollect();
    // Must come before EndInvoke: the called function spins until this flag is set, so waiting for
    // its result first would never end.
    s_release = true;

    EXPECT_EQ(scorer->EndInvoke(result), 302);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_NE(s_callThread, std::this_thread::get_id());
    WaitForAsyncThreads(); // the callback runs after completion, on the call's thread
    EXPECT_EQ(s_callbackRuns.load(), 1);
    EXPECT_EQ(s_seenInCallback, "completed state mine");
    EXPECT_EQ(AttachedThreadCount(), attachedBefore); // the call's thread detached again
}

TEST_F(AsyncDelegateTest, CombinedDelegateRunsItsListAndEachOperationEndsOnce)
{
    auto* first = Scorer::Create(nullptr, &ScoreNow);
    auto* second = Scorer::Create(nullptr, [](Object*, String*, Team) { return -1; });
    // The order of combining decides the result: second runs last, so its -1 is answered and the
    // 21 from first is dropped.
    auto* both = static_cast<Scorer*>(DelegateCombine(first, second));
    IAsyncResult* result = both->BeginInvoke(StringNew("ab"), Team::Red, nullptr, nullptr);
    EXPECT_EQ(both->EndInvoke(result), -1); // the last one's result, as Invoke answers
    EXPECT_EQ(first->EndInvoke(first->BeginInvoke(StringNew("ab"), Team::Red, nullptr, nullptr)), 21);

    struct ErrorCase {
        const char* name;
        std::function<void()> action;
        const char* expected;
    };
    // Left open on purpose, so that both can be offered an operation that belongs to first and has
    // not been ended yet.
    IAsyncResult* other = first->BeginInvoke(StringNew("x"), Team::Red, nullptr, nullptr);
    // The first case relies on result having been ended above. Each message is compared in full,
    // class name included.
    const ErrorCase cases[] = {
        {"a second EndInvoke", [&] { both->EndInvoke(result); },
         "InvalidOperationException: EndInvoke can only be called once for each asynchronous operation."},
        {"another delegate's operation", [&] { both->EndInvoke(other); },
         "InvalidOperationException: The IAsyncResult object provided does not match this delegate."},
        {"no operation", [&] { both->EndInvoke(nullptr); },
         "ArgumentNullException: Value cannot be null.\nParameter name: result"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy(c.action), c.expected);
    }
    // The refused attempt through both did not use the operation up; its own delegate still gets 1
    // * 10 + 1 = 11.
    EXPECT_EQ(first->EndInvoke(other), 11);
}

TEST_F(AsyncDelegateTest, ExceptionOfTheCallIsRaisedByEndInvoke)
{
    Failing* failing = Failing::Create(nullptr, &FailWith);
    AsyncCallback* callback = AsyncCallback::Create(nullptr, &RecordCompletion);
    IAsyncResult* result = failing->BeginInvoke(7, callback, StringNew("fails"));
    try {
        // The call raised on its own thread; the exception is stored with the operation and comes
        // out here, on the thread that asks for the result.
        failing->EndInvoke(result);
        ADD_FAILURE() << "EndInvoke returned";
    } catch (const ScriptException& raised) {
        EXPECT_EQ(raised.Get()->GetClass(), ClassOf<InvalidOperationException>());
        EXPECT_EQ(StringToUtf8(raised.Get()->m_message), "call failed with 7");
    }
    WaitForAsyncThreads();
    EXPECT_EQ(s_seenInCallback, "completed state fails"); // the callback runs whether the call failed or not
}

TEST_F(AsyncDelegateTest, NativeFunctionFormPassesUtf8CopiesAndIntegers)
{
    using Reporter = DelegateOf<void(String*, String*, Team)>;
    // Static so that the lambdas below can reach it without capturing anything, as a plain native
    // function must; cleared in case the test is repeated in one process.
    static std::vector<std::string> calls;
    calls.clear();
    // The native side sees no script types: strings arrive as UTF-8 pointers, a null String as a
    // null pointer, and the enum as its integer.
    Reporter* reporter = Reporter::WrapNative([](const char* message, const char* trace, int32_t team) {
        calls.push_back(std::string(message ? message : "(null)") + "|" + (trace ? trace : "(null)") + "|" +
                        std::to_string(team));
    });
    reporter->Invoke(StringNew("h\xC3\xA9llo"), nullptr, Team::Blue);
    // Combined with a script delegate, the native form runs in its place of the list.
    auto* script = Reporter::Create(nullptr, [](Object*, String* message, String*, Team) {
        calls.push_back("script " + StringToUtf8(message));
    });
    // Script first, native second, hence "script second" stands before the native entry in the
    // expected list.
    auto* both = static_cast<Reporter*>(DelegateCombine(script, reporter));
    both->Invoke(StringNew("second"), StringNew("  at Game.Shooter.Jam ()\n"), Team::Red);
    EXPECT_EQ(calls, (std::vector<std::string>{"h\xC3\xA9llo|(null)|2", "script second",
                                               "second|  at Game.Shooter.Jam ()\n|1"}));
    // The native form also runs asynchronously.
    both->EndInvoke(both->BeginInvoke(StringNew("third"), StringNew(""), Team::Red, nullptr, nullptr));
    // EndInvoke has returned, so the call's thread is done writing to the list. The native form is
    // last in the delegate's list, so its entry is the last one here.
    EXPECT_EQ(calls.back(), "third||1");
}
