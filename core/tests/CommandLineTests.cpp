// Tests of the stored command line, the copy buffer, preference switches, the timebase and authorization replies.
#include "core/CommandLine.h"
#include "core/CopyBuffer.h"
#include "core/MachTimebase.h"
#include "core/PlayerPrefSwitch.h"
#include "core/UserAuthorization.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Strings = std::vector<std::string>;

// The stored command line is shared by the whole process, so each test clears it at the end;
// otherwise its options would still be visible to later tests.
class CommandLineTest : public testing::Test
{
protected:
    void TearDown() override { SetCommandLine(0, nullptr); }
};

// Option names match without regard to case, but the argument must be exactly one dash and the
// name.
TEST_F(CommandLineTest, BatchModeAndAutomatedMakeTheSessionNonInteractive)
{
    const char* batch[] = {"app", "-BatchMode"};
    SetCommandLine(2, batch);
    EXPECT_TRUE(HasCommandLineOption("batchmode"));
    EXPECT_FALSE(IsInteractiveSession());

    const char* automated[] = {"-AUTOMATED"};  // the program name is searched too
    SetCommandLine(1, automated);
    EXPECT_TRUE(HasCommandLineOption("automated"));
    EXPECT_FALSE(IsInteractiveSession());

    // Three near misses: no dash, two dashes, and a longer name that merely starts with the
    // option.
    const char* plain[] = {"app", "batchmode", "--batchmode", "-batchmodex"};
    SetCommandLine(4, plain);
    EXPECT_FALSE(HasCommandLineOption("batchmode"));
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, OptionValuesRunUpToTheNextOption)
{
    struct ValueCase
    {
        std::vector<const char*> arguments;
        const char* name;
        Strings expected;
    };
    // Values are the arguments after the option up to the next one that starts with a dash. An
    // empty argument counts as a value, and when an option is repeated its first occurrence wins.
    const ValueCase cases[] = {
        {{"app", "-logFile", "a", "b", "-x"}, "logFile", {"a", "b"}},
        {{"app", "-logFile", "-x"}, "logFile", {}},
        {{"app", "-LOGFILE", "out.log"}, "logfile", {"out.log"}},
        {{"app", "-logFile"}, "logFile", {}},
        {{"app", "-x", "1"}, "logFile", {}},
        {{"app", "-logFile", "first", "-logFile", "second"}, "logFile", {"first"}},
        {{"app", "-logFile", "", "z"}, "logFile", {"", "z"}},
    };
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.arguments.size());
        SetCommandLine(static_cast<int32_t>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(GetCommandLineOptionValues(c.name), c.expected);
        // The single-value call gives the first value, or an empty string when the option is
        // missing or has no values.
        EXPECT_EQ(GetCommandLineOptionValue(c.name), c.expected.empty() ? "" : c.expected.front());
    }
}

TEST(CopyBuffer, HoldsACopyOfTheText)
{
    EXPECT_EQ(GetCopyBuffer(), "");
    SetCopyBuffer("copied");
    EXPECT_EQ(GetCopyBuffer(), "copied");
    // Setting the empty text also puts the shared buffer back to the state the first check
    // expects.
    SetCopyBuffer("");
    EXPECT_EQ(GetCopyBuffer(), "");
}

std::map<std::string, std::string> g_Prefs;
std::string GetPrefForTest(const std::string& key, const std::string& defaultValue)
{
    // Uses find because operator[] would insert the missing key into the map.
    const auto found = g_Prefs.find(key);
    return found != g_Prefs.end() ? found->second : defaultValue;
}
bool SetPrefForTest(const std::string& key, const std::string& text)
{
    g_Prefs[key] = text;
    return true;
}

TEST(PlayerPrefSwitch, OnlyYesAndNoCount)
{
    // Without a store, reads give the caller's default and writes are dropped.
    EXPECT_TRUE(GetPlayerPrefSwitch("StatsDone", true));  // no store yet
    SetPlayerPrefSwitch("StatsDone", true);
    EXPECT_TRUE(g_Prefs.empty());

    SetPlayerPrefStringStore({&GetPrefForTest, &SetPrefForTest});
    EXPECT_TRUE(GetPlayerPrefSwitch("missing", true));
    EXPECT_FALSE(GetPlayerPrefSwitch("missing", false));
    SetPlayerPrefSwitch("StatsDone", true);
    EXPECT_EQ(g_Prefs["StatsDone"], "yes");
    EXPECT_TRUE(GetPlayerPrefSwitch("StatsDone", false));
    SetPlayerPrefSwitch("StatsDone", false);
    EXPECT_EQ(g_Prefs["StatsDone"], "no");
    EXPECT_FALSE(GetPlayerPrefSwitch("StatsDone", true));
    // The comparison is case-sensitive: "YES" is neither "yes" nor "no", so the switch returns
    // whichever default is passed.
    SetPlayerPrefString("Shouted", "YES");
    EXPECT_EQ(GetPlayerPrefString("Shouted"), "YES");
    EXPECT_FALSE(GetPlayerPrefSwitch("Shouted", false));
    EXPECT_TRUE(GetPlayerPrefSwitch("Shouted", true));
    // Detaches the test functions so that later code does not reach them through the global store.
    SetPlayerPrefStringStore({});
}

int g_TimebaseReads = 0;
// Gives numerator 125 and denominator 3, and counts its calls so that the test can see whether the
// ratio is cached.
MachTimebaseInfo TimebaseForTest()
{
    ++g_TimebaseReads;
    return MachTimebaseInfo{125, 3};
}
MachTimebaseInfo ZeroTimebase()
{
    return MachTimebaseInfo{1, 0};
}

TEST(MachTimebase, ConvertsTicksWithTheTimebaseReadOnce)
{
    // With no source set, ticks pass through one to one.
    EXPECT_EQ(MachTicksToNanoseconds(12345), 12345u);
    SetMachTimebaseSource(&TimebaseForTest);
    // 24 * 125 / 3 = 1000 exactly; 25 * 125 / 3 = 1041.67 is rounded down to 1041.
    EXPECT_EQ(MachTicksToNanoseconds(24), 1000u);
    EXPECT_EQ(MachTicksToNanoseconds(25), 1041u);
    EXPECT_EQ(g_TimebaseReads, 1);
    // A new source must discard the cached ratio, or 24 ticks would still give 1000. A zero
    // denominator yields 0 instead of a division by zero.
    SetMachTimebaseSource(&ZeroTimebase);
    EXPECT_EQ(MachTicksToNanoseconds(24), 0u);
    SetMachTimebaseSource(nullptr);
    EXPECT_EQ(MachTicksToNanoseconds(7), 7u);
}

// Both hooks append to one string, so the test checks their order as well as their number.
std::string g_OperationCalls;
void CompleteForTest(AsyncOperation*) { g_OperationCalls += "complete "; }
void ReleaseForTest(AsyncOperation*) { g_OperationCalls += "release "; }

TEST(UserAuthorization, ReplyGrantsRequestedBitsAndCompletesThePendingOperation)
{
    // This is a reference to the process-wide state, so the fields set below are what the reply
    // function reads.
    UserAuthorizationState& state = GetUserAuthorizationState();
    EXPECT_EQ(state.grantedMask, 3);
    EXPECT_EQ(state.requestedMode, 0);
    EXPECT_EQ(GetUserAuthorizationDialog(), nullptr);

    // Nothing pending: the mask stays and nothing else happens.
    SetUserAuthorizationHooks({&CompleteForTest, &ReleaseForTest, nullptr});
    ReplyToUserAuthorization(true, true);
    EXPECT_EQ(state.grantedMask, 3);
    EXPECT_EQ(g_OperationCalls, "");

    // The hooks ignore their argument, so plain storage is enough to stand for a pending
    // operation; it just has to be non-null.
    alignas(8) char operationStorage[8];
    state.grantedMask = 0;
    state.requestedMode = 2;
    state.pendingOperation = reinterpret_cast<AsyncOperation*>(operationStorage);
    // A refusal grants no bits, yet it still clears the request and completes the operation before
    // releasing it, so a waiting caller is not left hanging.
    ReplyToUserAuthorization(false, false);
    EXPECT_EQ(state.grantedMask, 0);
    EXPECT_EQ(state.requestedMode, 0);
    EXPECT_EQ(state.pendingOperation, nullptr);
    EXPECT_EQ(g_OperationCalls, "complete release ");

    // With no operation pending, the requested bit is still granted: 0 combined with 4 gives 4.
    state.requestedMode = 4;
    ReplyToUserAuthorization(true, false);
    EXPECT_EQ(state.grantedMask, 4);
    EXPECT_EQ(state.requestedMode, 0);

    // Restores the default state and removes the hooks, as both outlive this test.
    state = UserAuthorizationState{};
    SetUserAuthorizationHooks({});
}
}
