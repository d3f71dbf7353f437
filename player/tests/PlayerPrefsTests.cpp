// Tests of the player preferences: type rules, key mapping and persistence across a process restart.
#include "player/PlayerPrefs.h"

#include "kits/ios/UserDefaults.h"
#include "player/tests/PlayerFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using PlayerPrefsTest = PlayerFixture;

// A value is never converted between kinds: a read of the wrong kind gives the caller's default,
// just as a missing key does. Each default differs from the stored value, so the result shows
// which of the two came back.
TEST_F(PlayerPrefsTest, IntegersAndFloatsReadOnlyAsTheirOwnKind)
{
    EXPECT_TRUE(UserDefaultsPrefs::SetInt("seven", 7));
    EXPECT_TRUE(UserDefaultsPrefs::SetFloat("half", 2.5f));
    EXPECT_TRUE(UserDefaultsPrefs::SetString("name", "Ada"));

    EXPECT_EQ(UserDefaultsPrefs::GetInt("seven", 3), 7);
    EXPECT_EQ(UserDefaultsPrefs::GetFloat("seven", 1.5f), 1.5f);
    EXPECT_EQ(UserDefaultsPrefs::GetString("seven", "d"), "d");
    EXPECT_EQ(UserDefaultsPrefs::GetFloat("half", 1.5f), 2.5f);
    // The stored 2.5 is not cut down to 2; an integer read of a float yields the default 3.
    EXPECT_EQ(UserDefaultsPrefs::GetInt("half", 3), 3);
    EXPECT_EQ(UserDefaultsPrefs::GetString("name", "d"), "Ada");
    EXPECT_EQ(UserDefaultsPrefs::GetInt("name", 3), 3);
    EXPECT_EQ(UserDefaultsPrefs::GetFloat("name", 1.5f), 1.5f);
    EXPECT_EQ(UserDefaultsPrefs::GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(UserDefaultsPrefs::GetInt("missing", -4), -4);
    EXPECT_EQ(UserDefaultsPrefs::GetString("missing", "fallback"), "fallback");
}

TEST_F(PlayerPrefsTest, NumbersOfOtherTypeCodesFollowTheTypeRules)
{
    // Integer kinds of any width and booleans answer GetInt, double and float answer GetFloat, raw
    // data answers neither, and none of them answers GetString.
    struct Case
    {
        ioskit::Value stored;
        int32_t expectedInt;  // GetInt with default -1
        float expectedFloat;  // GetFloat with default -1
    };
    const Case cases[] = {
        {ioskit::Value::Integer(5, ioskit::NumberType::Char), 5, -1.0f},
        {ioskit::Value::Unsigned(65535, ioskit::NumberType::UnsignedShort), 65535, -1.0f},
        {ioskit::Value::Integer(-9, ioskit::NumberType::Long), -9, -1.0f},
        {ioskit::Value::Integer(0x100000002ll), 2, -1.0f},  // truncated to 32 bits
        {ioskit::Value::Unsigned(UINT64_MAX), -1, -1.0f},
        {ioskit::Value::Boolean(true), 1, -1.0f},
        {ioskit::Value::Double(0.25), -1, 0.25f},
        {ioskit::Value::Float(-3.5f), -1, -3.5f},
        {ioskit::Value::Data({1}), -1, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored.ObjCType());
        // Written straight to the defaults store, because SetInt and SetFloat give no choice of
        // number type. The same key is overwritten in each pass, so no earlier case shows through.
        ioskit::UserDefaults::Standard().SetObject("k", c.stored);
        EXPECT_EQ(UserDefaultsPrefs::GetInt("k", -1), c.expectedInt);
        EXPECT_EQ(UserDefaultsPrefs::GetFloat("k", -1.0f), c.expectedFloat);
        EXPECT_EQ(UserDefaultsPrefs::GetString("k", "none"), "none");
    }
}

TEST_F(PlayerPrefsTest, AtSignsInKeysBecomeUnderscores)
{
    // Each sign is replaced on its own, so a doubled one gives two underscores.
    EXPECT_EQ(UserDefaultsPrefs::MakeKey("a@b@@c"), "a_b__c");
    UserDefaultsPrefs::SetString("player@name", "Ada");
    EXPECT_EQ(UserDefaultsPrefs::GetString("player_name", ""), "Ada");
    // The mapping is applied on writing as well as reading, so the store itself knows only the
    // mapped name.
    EXPECT_TRUE(ioskit::UserDefaults::Standard().ObjectForKey("player_name").has_value());
    EXPECT_FALSE(ioskit::UserDefaults::Standard().ObjectForKey("player@name").has_value());
    // Two spellings that map to one name share one entry: this integer replaces the string stored
    // above and is read back through the other spelling.
    UserDefaultsPrefs::SetInt("player_name", 4);
    EXPECT_EQ(UserDefaultsPrefs::GetInt("player@name", 0), 4);
    UserDefaultsPrefs::DeleteKey("player@name");
    EXPECT_FALSE(UserDefaultsPrefs::HasKey("player_name"));
}

TEST_F(PlayerPrefsTest, HasKeyAndDeleteKeyCoverEveryType)
{
    UserDefaultsPrefs::SetInt("i", 1);
    UserDefaultsPrefs::SetFloat("f", 1.0f);
    UserDefaultsPrefs::SetString("s", "");
    for (const char* key : {"i", "f", "s"})
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(UserDefaultsPrefs::HasKey(key));
        UserDefaultsPrefs::DeleteKey(key);
        EXPECT_FALSE(UserDefaultsPrefs::HasKey(key));
        EXPECT_EQ(UserDefaultsPrefs::GetInt(key, 8), 8);
        EXPECT_EQ(UserDefaultsPrefs::GetFloat(key, 8.5f), 8.5f);
        EXPECT_EQ(UserDefaultsPrefs::GetString(key, "eight"), "eight");
    }
    // Deleting a key that was never set is harmless and does not create it.
    UserDefaultsPrefs::DeleteKey("never-set");
    EXPECT_FALSE(UserDefaultsPrefs::HasKey("never-set"));
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveAProcessRestart)
{
    // The child is the run that saves; the parent is the next run of the same installation.
    const pid_t child = fork();
    // Checked before the branch, since a failed fork gives -1 and no child to wait for.
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        // The child inherits the host configuration from SetUp, so it saves under the same home
        // folder the parent reads.
        UserDefaultsPrefs::SetInt("TavixGraphicsQuality", 3);
        UserDefaultsPrefs::SetFloat("volume", 0.75f);
        UserDefaultsPrefs::SetString("StatsDone", "yes");
        UserDefaultsPrefs::Synchronize();
        // Set after the save and so never written; the parent checks that it is missing.
        UserDefaultsPrefs::SetInt("after-save", 1);
        // Leaves at once, without exit handlers or static destructors, so the child neither goes
        // on into the test runner nor gets a later chance to save.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Drops what this process holds in memory, so the reads below have to come from the file the
    // child left.
    ioskit::UserDefaults::ResetStandard();
    EXPECT_EQ(UserDefaultsPrefs::GetInt("TavixGraphicsQuality", 0), 3);
    // 0.75 is exact in both float and double, so the trip through the file allows a comparison for
    // equality.
    EXPECT_EQ(UserDefaultsPrefs::GetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(UserDefaultsPrefs::GetString("StatsDone", ""), "yes");
    EXPECT_FALSE(UserDefaultsPrefs::HasKey("after-save"));
    // Read back from the file the integer is a long-long and the float a double; both still read.
    EXPECT_STREQ(ioskit::UserDefaults::Standard().ObjectForKey("TavixGraphicsQuality")->ObjCType(), "q");
    EXPECT_STREQ(ioskit::UserDefaults::Standard().ObjectForKey("volume")->ObjCType(), "d");
    EXPECT_EQ(UserDefaultsPrefs::GetInt("volume", -1), -1);
}
}
