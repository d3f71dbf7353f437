// Tests of the SDK's logger: which lines are written, their text, and the echo.
#include "publisher_sdk/PelkLog.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Echoed;

void Echo(const char* line)
{
    s_Echoed.push_back(line);
}

class PelkLogTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        s_Echoed.clear();
    }
    void TearDown() override
    {
        pelk::setLogEcho(nullptr);
        SdkTestFixture::TearDown();
    }

    static std::string Line(const char* level, int line, const std::string& message)
    {
        return std::string("PELK ") + level + " <PelkLogTests.cpp:(" + std::to_string(line) + ")> " + message;
    }
};

TEST_F(PelkLogTest, SetLogEchoWritesItsTwoLines)
{
    pelk::setLogEcho(&Echo);
    pelk::setLogEcho(nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Setting logEcho block", "Clearing logEcho block"}));
    EXPECT_TRUE(s_Echoed.empty());
}

TEST_F(PelkLogTest, DebugLinesNeedTheDebugFlagAndWarningsAreAlwaysWrittenAndEchoed)
{
    pelk::setLogEcho(&Echo);
    ClearLog();
    ASSERT_FALSE(pelk::isDebug());
    PELK_DEBUG("hidden %d", 1);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(s_Echoed.empty());

    const int warnLine = __LINE__ + 1;
    PELK_WARN("user %s has %d items", "ada", 42);
    // Any level but 0 is a warning.
    const int levelTwoLine = __LINE__ + 1;
    PELK_LOG(2, "second %s", "level");
    pelk::setDebug(true);
    const int debugLine = __LINE__ + 1;
    PELK_DEBUG("shown %.1f%%", 12.5);
    // A message holding a conversion stays text in the line.
    const int percentLine = __LINE__ + 1;
    PELK_WARN("%s", "100%s done");
    // No format: no line.
    pelk::log(pelk::kLogWarning, __FILE__, __LINE__, nullptr);

    const std::vector<std::string> expected = {
        Line("WARN", warnLine, "user ada has 42 items"),
        Line("WARN", levelTwoLine, "second level"),
        Line("DEBUG", debugLine, "shown 12.5%"),
        Line("WARN", percentLine, "100%s done"),
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(s_Echoed, expected);
}

TEST_F(PelkLogTest, NoneStandsAsNullAndAPathlessFileIsKept)
{
    pelk::log(pelk::kLogWarning, "Bare.mm", 7, "value %s", pelk::OrNull(nullptr));
    pelk::log(pelk::kLogWarning, nullptr, 8, "value %s", pelk::OrNull("set"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"PELK WARN <Bare.mm:(7)> value (null)",
                                                "PELK WARN <(null):(8)> value set"}));
}
}
