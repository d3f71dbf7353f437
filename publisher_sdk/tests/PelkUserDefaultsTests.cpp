// Tests of the SDK's prefixed user-defaults stores.
#include "publisher_sdk/PelkUserDefaults.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/UserDefaults.h"

#include <gtest/gtest.h>

#include <regex>

using ioskit::Value;
using pelk::PelkUserDefaults;

namespace
{
// Writes values through a prefixed store and reads them back in three ways: through the store,
// through the standard defaults under the full key, and from a second UserDefaults opened on the
// same file, which shows what reached the disk. The cases go from keeping prefixes apart, through
// reads of absent or mistyped values, to clearing by prefix and the archived form of a dictionary.
// The fixture supplies the log, so a test can also prove that a read stayed silent or warned
// exactly once.
class PelkUserDefaultsTest : public pelk_test::SdkTestFixture
{
protected:
    // Asked each time: the fixture's host is configured after members are made.
    static ioskit::UserDefaults& Standard() { return ioskit::UserDefaults::Standard(); }
};

TEST_F(PelkUserDefaultsTest, TheThreeStoresKeepTheirPrefixesApartFromEachOtherAndTheGame)
{
    PelkUserDefaults& analytics = PelkUserDefaults::analyticsDefaults();
    PelkUserDefaults& global = PelkUserDefaults::globalUserDefaults();
    PelkUserDefaults& remote = PelkUserDefaults::remoteConfigDefaults();
    EXPECT_EQ(analytics.qualifiedKey("k"), "pelk.analytics.k");
    EXPECT_EQ(global.qualifiedKey("k"), "pelk.k");
    EXPECT_EQ(remote.qualifiedKey("k"), "pelk.remote_config.k");
    // The same address twice: the accessor hands out one shared store, not a new one for each
    // call.
    EXPECT_EQ(&analytics, &PelkUserDefaults::analyticsDefaults());

    // One bare key gets four different numbers, so two stores sharing a full key would show up as
    // a wrong value below.
    Standard().SetInteger("session", 1);
    analytics.setInteger(2, "session");
    global.setInteger(3, "session");
    remote.setInteger(4, "session");
    EXPECT_EQ(Standard().IntegerForKey("session"), 1);
    EXPECT_EQ(analytics.integerForKey("session"), 2);
    EXPECT_EQ(global.integerForKey("session"), 3);
    EXPECT_EQ(remote.integerForKey("session"), 4);
    // A store keeps no data apart: its value sits in the standard defaults under prefix plus key.
    EXPECT_EQ(Standard().IntegerForKey("pelk.analytics.session"), 2);
}

TEST_F(PelkUserDefaultsTest, TypedReadsOfAbsentAndMistypedValues)
{
    PelkUserDefaults store("test.");
    EXPECT_EQ(store.integerForKey("never"), 0);
    EXPECT_FALSE(store.boolForKey("never"));
    EXPECT_EQ(store.objectForKey("never"), std::nullopt);
    EXPECT_EQ(store.stringForKey("never"), std::nullopt);
    EXPECT_EQ(store.dictionaryForKey("never"), std::nullopt);
    // The safe read turns an absent value into a null Value, or into the default if one is passed,
    // where objectForKey gives nullopt.
    EXPECT_TRUE(store.safeObjectForKey("never").IsNull());
    EXPECT_EQ(store.safeObjectForKey("never", Value("d")), Value("d"));
    EXPECT_EQ(store.unarchiveDictionaryForKey("never"), Value::Dictionary());

    store.setObject(Value::Integer(5), "number");
    store.setBool(true, "flag");
    store.setObject(Value("text"), "text");
    // The typed reads do not convert: the integer 5 is not handed out as the text "5", and a text
    // gives false and 0 further down.
    EXPECT_EQ(store.stringForKey("number"), std::nullopt);
    EXPECT_EQ(store.stringForKey("text"), std::string("text"));
    EXPECT_TRUE(store.boolForKey("flag"));
    EXPECT_FALSE(store.boolForKey("text"));
    EXPECT_EQ(store.integerForKey("text"), 0);
    // An increment reads, adds one and stores: 5 becomes 6, and an absent key counts as 0, so
    // "fresh" becomes 1.
    store.incrementIntegerForKey("number");
    store.incrementIntegerForKey("fresh");
    EXPECT_EQ(store.integerForKey("number"), 6);
    EXPECT_EQ(store.integerForKey("fresh"), 1);
    store.removeObjectForKey("number");
    EXPECT_EQ(store.objectForKey("number"), std::nullopt);
    // None of the absent or mistyped reads above may write a log line.
    EXPECT_TRUE(Log().empty());
}

TEST_F(PelkUserDefaultsTest, SafeNumberOfAStoredTextWarnsOnceRemovesItAndGivesTheDefault)
{
    PelkUserDefaults store("pelk.test.");
    // Never written: the default, nothing removed, no line.
    Standard().SetString("pelk.test.other", "kept");
    EXPECT_EQ(store.safeNumberForKey("count", Value::Integer(9)), Value::Integer(9));
    EXPECT_TRUE(Log().empty());

    store.setObject(Value("twelve"), "count");
    EXPECT_EQ(store.safeNumberForKey("count", Value::Integer(9)), Value::Integer(9));
    EXPECT_EQ(store.objectForKey("count"), std::nullopt);
    // The mistyped text went with the read before, so this call takes the path of an absent key
    // and adds no second warning.
    EXPECT_EQ(store.safeNumberForKey("count", Value::Integer(9)), Value::Integer(9));
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    // The bare key, not the prefixed one.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(PELK WARN <PelkUserDefaults\.cpp:\(\d+\)> Wrong type of value for key count)")))
        << lines[0];
    EXPECT_EQ(Standard().StringForKey("pelk.test.other"), "kept");
    // The removal was flushed: a fresh read of the file no longer has it.
    ioskit::UserDefaults reread(ioskit::UserDefaults::StandardFilePath());
    EXPECT_EQ(reread.ObjectForKey("pelk.test.count"), std::nullopt);
    // A stored number comes back as it is.
    store.setObject(Value::Double(2.5), "rate");
    // The default's integer type does not shape the result: 2.5 stays a double and is not cut to
    // 2.
    EXPECT_EQ(store.safeNumberForKey("rate", Value::Integer(0)), Value::Double(2.5));
}

TEST_F(PelkUserDefaultsTest, ClearAllOnTheGlobalStoreTakesEverySdkKeyAndNoGameKey)
{
    PelkUserDefaults::analyticsDefaults().setInteger(1, "events");
    PelkUserDefaults::remoteConfigDefaults().setBool(true, "persistent_webview");
    PelkUserDefaults::globalUserDefaults().setObject(Value("token"), "character_token");
    Standard().SetInteger("highscore", 10);
    Standard().SetString("pelkish", "a game key that only looks alike");
    Standard().SetString("player.pelk.name", "Ada");
    // The narrower store goes first: its prefix "pelk.remote_config." does not match the analytics
    // key, which must survive.
    PelkUserDefaults::remoteConfigDefaults().clearAll();
    EXPECT_EQ(PelkUserDefaults::analyticsDefaults().integerForKey("events"), 1);
    EXPECT_FALSE(PelkUserDefaults::remoteConfigDefaults().boolForKey("persistent_webview"));

    // The global prefix "pelk." also begins the other two prefixes, so this clears their keys too.
    // "pelkish" lacks the dot and "player.pelk.name" has the prefix in its middle, so both stay.
    PelkUserDefaults::globalUserDefaults().clearAll();
    std::vector<std::string> keys = Standard().Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"highscore", "pelkish", "player.pelk.name"}));
    ioskit::UserDefaults reread(ioskit::UserDefaults::StandardFilePath());
    EXPECT_EQ(reread.ObjectForKey("pelk.analytics.events"), std::nullopt);
    EXPECT_EQ(reread.IntegerForKey("highscore"), 10);
}

TEST_F(PelkUserDefaultsTest, ArchivedDictionaryRoundTripsNestedValuesOfEachKind)
{
    PelkUserDefaults store("pelk.test.");
    // Fractions such as -0.125 and 3.75 are exact in binary, so the round trip can be compared for
    // plain equality.
    Value inner = Value::Dictionary({{"real", Value::Double(-0.125)}, {"flag", Value::Boolean(false)}});
    Value dictionary = Value::Dictionary({
        {"integer", Value::Integer(-42)},
        {"large", Value::Integer(INT64_C(9007199254740993))},
        {"real", Value::Double(3.75)},
        {"flag", Value::Boolean(true)},
        {"text", Value("caf\xc3\xa9 <&>")},
        // The property-list form keeps a date to the second.
        {"date", Value::Date(789012345.0)},
        {"data", Value::Data({0, 1, 254, 255})},
        {"list", Value::Array({Value::Integer(1), Value("two"), inner})},
        {"nested", inner},
    });
    store.archiveDictionary(dictionary, "state");
    // Stored as bytes, not as the dictionary itself.
    ASSERT_TRUE(store.objectForKey("state").has_value());
    EXPECT_TRUE(store.objectForKey("state")->IsData());
    const Value back = store.unarchiveDictionaryForKey("state");
    EXPECT_EQ(back, dictionary);
    EXPECT_TRUE(back.Find("flag")->IsBoolean());
    EXPECT_TRUE(back.Find("real")->IsRealNumber());
    // This is 2^53 + 1, the first positive integer a double cannot hold; passing through a double
    // would give 9007199254740992.
    EXPECT_EQ(back.Find("large")->LongLongValue(), INT64_C(9007199254740993));
    // Bytes that are no archive read as an empty dictionary.
    store.setObject(Value::Data({'n', 'o'}), "state");
    EXPECT_EQ(store.unarchiveDictionaryForKey("state"), Value::Dictionary());
}
}
