// Tests of ScriptMessageFile: the lines it reads and refuses, and the replay's hand-off to its own thread.
#include "kits/ios/ScriptMessageFile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
using ioskit::ScriptMessageLine;
using ioskit::ScriptMessageValueKind;

TEST(ScriptMessageFile, ReadsEachFormOfALine)
{
    const std::string text =
        "# a comment, then a blank line\n"
        "\n"
        "0.5\tHero\tTake\ttext\ttab\\there\\nline \\\\ end\n"
        "f3\tOuter/Inner\tPing\n"
        "1.25s\t/Root\tTakeInt\tint\t-2147483648\n"
        "12f\t\tTakeSingle\tfloat\t-0.375\r\n";
    std::vector<ScriptMessageLine> lines;
    std::string error;
    ASSERT_TRUE(ioskit::ParseScriptMessageFile(text, lines, error)) << error;
    ASSERT_EQ(lines.size(), 4u);

    EXPECT_FALSE(lines[0].byFrame);
    EXPECT_DOUBLE_EQ(lines[0].seconds, 0.5);
    EXPECT_EQ(lines[0].objectPath, "Hero");
    EXPECT_EQ(lines[0].methodName, "Take");
    EXPECT_EQ(lines[0].kind, ScriptMessageValueKind::Text);
    EXPECT_EQ(lines[0].text, "tab\there\nline \\ end");
    EXPECT_EQ(lines[0].line, 3);

    EXPECT_TRUE(lines[1].byFrame);
    EXPECT_EQ(lines[1].frame, 3);
    EXPECT_EQ(lines[1].objectPath, "Outer/Inner");
    EXPECT_EQ(lines[1].kind, ScriptMessageValueKind::None);

    EXPECT_DOUBLE_EQ(lines[2].seconds, 1.25);
    EXPECT_EQ(lines[2].objectPath, "/Root");
    EXPECT_EQ(lines[2].kind, ScriptMessageValueKind::Int);
    EXPECT_EQ(lines[2].intValue, -2147483648);

    // An empty object path is kept: the delivery then reports that no object has it.
    EXPECT_TRUE(lines[3].byFrame);
    EXPECT_EQ(lines[3].frame, 12);
    EXPECT_EQ(lines[3].objectPath, "");
    EXPECT_EQ(lines[3].kind, ScriptMessageValueKind::Float);
    EXPECT_FLOAT_EQ(lines[3].floatValue, -0.375f);
    EXPECT_EQ(lines[3].line, 6);
}

TEST(ScriptMessageFile, RefusesABadLineNamingIt)
{
    struct Refusal
    {
        const char* name;
        std::string text;
        std::string error;
    };
    const Refusal refusals[] = {
        {"an unknown time form", "0\tA\tB\nsoon\tHero\tTake\n", "line 2: bad time \"soon\" (seconds, or f<frame> from 1)"},
        {"frame 0", "f0\tHero\tTake\n", "line 1: bad time \"f0\" (seconds, or f<frame> from 1)"},
        {"a negative time", "-1\tHero\tTake\n", "line 1: bad time \"-1\" (seconds, or f<frame> from 1)"},
        {"a missing field", "0.5\tHero\n",
         "line 1: expected <when> <object> <method> [<kind> <value>] separated by tabs, found 2 fields"},
        {"a kind without a value", "0.5\tHero\tTake\ttext\n",
         "line 1: expected <when> <object> <method> [<kind> <value>] separated by tabs, found 4 fields"},
        {"no method name", "0.5\tHero\t\n", "line 1: no method name"},
        {"an unknown kind", "0.5\tHero\tTake\tbool\ttrue\n", "line 1: unknown kind \"bool\" (text, int, float)"},
        {"an int past 32 bits", "0.5\tHero\tTake\tint\t2147483648\n",
         "line 1: bad int \"2147483648\" (a 32-bit integer)"},
        {"a float that is no number", "0.5\tHero\tTake\tfloat\t1.5x\n", "line 1: bad float \"1.5x\" (a finite number)"},
        {"an infinite float", "0.5\tHero\tTake\tfloat\tinf\n", "line 1: bad float \"inf\" (a finite number)"},
        {"an unknown escape", "0.5\tHero\tTake\ttext\ta\\qb\n", "line 1: bad escape in \"a\\qb\" (\\t, \\n, \\\\)"},
        {"a trailing backslash", "0.5\tHero\tTake\ttext\tend\\\n", "line 1: bad escape in \"end\\\" (\\t, \\n, \\\\)"},
        {"a line over 64 KiB", "0\tA\tB\n0.5\tHero\tTake\ttext\t" + std::string(64 * 1024, 'x') + "\n",
         "line 2: longer than 64 KiB"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        std::vector<ScriptMessageLine> lines{ScriptMessageLine{}};
        std::string error;
        EXPECT_FALSE(ioskit::ParseScriptMessageFile(refusal.text, lines, error));
        EXPECT_EQ(error, refusal.error);
        // Nothing of a refused file is kept.
        EXPECT_EQ(lines.size(), 1u);
    }
    // Exactly 64 KiB is still a line.
    std::vector<ScriptMessageLine> lines;
    std::string error;
    const std::string head = "0.5\tHero\tTake\ttext\t";
    EXPECT_TRUE(ioskit::ParseScriptMessageFile(head + std::string(64 * 1024 - head.size(), 'x'), lines, error))
        << error;
}

TEST(ScriptMessageFile, AMissingFileIsRefused)
{
    std::vector<ScriptMessageLine> lines;
    std::string error;
    EXPECT_FALSE(ioskit::LoadScriptMessageFile("/nonexistent/messages.txt", lines, error));
    EXPECT_EQ(error, "cannot be read");
}

TEST(ScriptMessageReplay, HandsDueLinesInTimeOrderWhateverTheFileOrderToItsOwnThreadAndWaits)
{
    std::vector<ScriptMessageLine> lines;
    std::string error;
    ASSERT_TRUE(ioskit::ParseScriptMessageFile("0.5\tA\tOne\n"
                                               "f2\tB\tTwo\n"
                                               "0.25\tC\tThree\n"
                                               "1\tD\tFour\n"
                                               "f1\tE\tFive\n"
                                               "0.25\tF\tSix\n",
                                               lines, error));
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> delivered;
    bool otherThread = true;
    ioskit::ScriptMessageReplay replay(std::move(lines), [&](const ScriptMessageLine& line) {
        otherThread = otherThread && std::this_thread::get_id() != caller;
        delivered.push_back(line.methodName);
    });
    EXPECT_EQ(replay.DueSeconds(), (std::vector<double>{0.25, 0.5, 1.0}));

    // Before the first frame: the two lines of 0.25 s in their file order, though One comes before them in the
    // file, then the first frame's line, listed after the second frame's.
    replay.Advance(0.3, 0);
    EXPECT_EQ(delivered, (std::vector<std::string>{"Three", "Six", "Five"}));
    replay.Advance(0.5, 0);
    EXPECT_EQ(delivered, (std::vector<std::string>{"Three", "Six", "Five", "One"}));
    // Two is due once the first frame is done: it goes into the second frame.
    replay.Advance(0.6, 1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"Three", "Six", "Five", "One", "Two"}));
    EXPECT_FALSE(replay.Finished());
    replay.Advance(1.0 - 1e-12, 1);
    EXPECT_EQ(delivered, (std::vector<std::string>{"Three", "Six", "Five", "One", "Two", "Four"}));
    EXPECT_TRUE(replay.Finished());
    EXPECT_TRUE(otherThread);
}
} // namespace
