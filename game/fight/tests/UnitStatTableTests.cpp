// The unit stat table: the tier-0 fallback and its missing-key error, the deep copy, and the four-level stat XML
// read by position, with the inputs that must abort the whole parse.
#include "game/fight/FightEnums.h"
#include "game/fight/UnitStatTable.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using game::AttackKind;
using game::UnitStatTable;

// The table takes its stat names as script strings, so each literal has to be converted before a
// call.
ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Set and Get take the kind as a plain int32, and a scoped enum does not convert by itself.
int32_t K(AttackKind kind)
{
    return static_cast<int32_t>(kind);
}

// The child list of the document's first child, as a phase reads its default table.
ravlex::XmlNodeList* StatElements(const std::string& xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml.c_str()));
    return document->FirstChild()->ChildNodes();
}

// Runs the action and turns a script error into the full name of its class. Exceptions of other
// types are not caught and reach the test framework. The word "nothing" reports a normal return,
// and Lookup relies on that exact text.
template <class Action>
std::string RaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

// The value, or the class of what the lookup raised.
std::string Lookup(UnitStatTable* table, AttackKind kind, int32_t tier, const char* stat)
{
    // Filled inside the lambda after Get has returned, so it stays empty when the lookup raises
    // and the class name is returned in its place.
    std::string answer;
    const std::string raised = RaisedBy([&] {
        const float value = table->Get(K(kind), tier, S(stat));
        char text[64];
        // The %g format keeps six significant digits and drops trailing zeros, so 20.0 becomes
        // "20" and 1000.25 just fits. An expected value with more digits would be compared in
        // rounded form.
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        answer = text;
    });
    return raised == "nothing" ? answer : raised;
}

TEST(UnitStatTable, SetAndGetKeepKindTierAndNameApart)
{
    auto* table = ravlex::New<UnitStatTable>();
    // Each of the next three calls differs from this one in a single part of the key: the kind,
    // the tier, or the letter case of the name. If one part were left out of the key, a later call
    // would overwrite this 1.5.
    table->Set(K(AttackKind::WalkerOne), 0, S("speed"), 1.5f);
    table->Set(K(AttackKind::WalkerTwo), 0, S("speed"), 2.5f);
    table->Set(K(AttackKind::WalkerOne), 1, S("speed"), 3.5f);
    table->Set(K(AttackKind::WalkerOne), 0, S("Speed"), 4.5f);
    table->Set(K(AttackKind::WalkerOne), 1, S("speed"), 5.5f); // replaces the earlier tier-1 value

    EXPECT_EQ(Lookup(table, AttackKind::WalkerOne, 0, "speed"), "1.5");
    EXPECT_EQ(Lookup(table, AttackKind::WalkerTwo, 0, "speed"), "2.5");
    EXPECT_EQ(Lookup(table, AttackKind::WalkerOne, 1, "speed"), "5.5");
    EXPECT_EQ(Lookup(table, AttackKind::WalkerOne, 0, "Speed"), "4.5");
    EXPECT_EQ(Lookup(table, AttackKind::WalkerTwo, 3, "speed"), "2.5");  // tier 3 falls back to tier 0
    // WalkerBoth was never set, so the fallback to tier 0 finds nothing either and the lookup
    // raises instead of returning a default such as 0.
    EXPECT_EQ(Lookup(table, AttackKind::WalkerBoth, 0, "speed"), "System.Collections.Generic.KeyNotFoundException");
    // Stat names are case-sensitive: "speed" and "Speed" both exist here, and neither answers for
    // "SPEED".
    EXPECT_EQ(Lookup(table, AttackKind::WalkerOne, 0, "SPEED"), "System.Collections.Generic.KeyNotFoundException");
}

TEST(UnitStatTable, ReadsTheFourLevelShapeByPosition)
{
    struct Case {
        const char* what;
        const char* xml;
        AttackKind kind;
        int32_t tier;
        const char* stat;
        const char* answer;
    };
    // The names of levels 2 to 4 are free; only their position counts.
    const char* const tiered = "<t><Bomb damage='4' speed='2'><x><a n='2'><b speed='7.25'/></a>"
                               "<a n='3'><b speed='9' delay='0.5'/></a></x></Bomb></t>";
    // Trap has no attributes of its own, so no tier-0 value exists. This shows that the fallback
    // goes to tier 0 alone: tier 1 does not borrow from tier 2.
    const char* const tierTwoOnly = "<t><Trap><x><tier v='2'><s duration='3'/></tier></x></Trap></t>";
    // The shape is kind element, first child, tier nodes, and the first child of each tier node.
    // The kind's attributes are tier-0 stats, a tier node's first attribute is the tier number,
    // and the attributes of its first child are that tier's stats. Siblings at the other places
    // (y, c) are skipped, even where they hold a stat of the same name. Kind names ignore letter
    // case, so bOMB and BOMB add to one kind.
    const Case cases[] = {
        {"a tier-0 stat answers tier 0", tiered, AttackKind::Bomb, 0, "damage", "4"},
        {"a tier-0 stat answers a tier without its own", tiered, AttackKind::Bomb, 2, "damage", "4"},
        {"a tier-0 stat answers a tier the document never names", tiered, AttackKind::Bomb, 1, "speed", "2"},
        {"a tier's own stat wins over tier 0", tiered, AttackKind::Bomb, 2, "speed", "7.25"},
        {"the third tier node is read too", tiered, AttackKind::Bomb, 3, "speed", "9"},
        {"a stat of tier 3 only answers tier 3", tiered, AttackKind::Bomb, 3, "delay", "0.5"},
        {"a stat of tier 3 only fails at tier 2", tiered, AttackKind::Bomb, 2, "delay",
         "System.Collections.Generic.KeyNotFoundException"},
        {"a stat given at tier 2 only answers tier 2", tierTwoOnly, AttackKind::Trap, 2, "duration", "3"},
        {"a stat given at tier 2 only fails at tier 1", tierTwoOnly, AttackKind::Trap, 1, "duration",
         "System.Collections.Generic.KeyNotFoundException"},
        {"a stat given at tier 2 only fails at tier 0", tierTwoOnly, AttackKind::Trap, 0, "duration",
         "System.Collections.Generic.KeyNotFoundException"},
        {"kind names in any letter case select one kind", "<t><bOMB damage='1'/><BOMB speed='6'/></t>",
         AttackKind::Bomb, 0, "speed", "6"},
        {"the first of two case forms stays", "<t><bOMB damage='1'/><BOMB speed='6'/></t>", AttackKind::Bomb, 0,
         "damage", "1"},
        {"a later element of the same kind replaces the earlier value",
         "<t><DropStay damage='1'/><HopperTwo damage='8'/><dropstay damage='5'/></t>", AttackKind::DropStay, 0,
         "damage", "5"},
        {"the other kind keeps its own value",
         "<t><DropStay damage='1'/><HopperTwo damage='8'/><dropstay damage='5'/></t>", AttackKind::HopperTwo, 0,
         "damage", "8"},
        {"a kind element without children gives tier-0 stats", "<t><SeekerOne speed='3'/></t>",
         AttackKind::SeekerOne, 2, "speed", "3"},
        {"a first child without children gives only tier-0 stats",
         "<t><SeekerOne speed='3'><x/><y><a n='2'><b speed='11'/></a></y></SeekerOne></t>", AttackKind::SeekerOne, 2,
         "speed", "3"},
        {"a second child is never read as the tier list",
         "<t><SeekerOne speed='3'><x/><y><a n='2'><b other='11'/></a></y></SeekerOne></t>", AttackKind::SeekerOne, 2,
         "other", "System.Collections.Generic.KeyNotFoundException"},
        {"only the first child of a tier node carries stats",
         "<t><BobberOne><x><a n='1'><b speed='2'/><c speed='12'/></a></x></BobberOne></t>", AttackKind::BobberOne, 1,
         "speed", "2"},
        {"a tier node's later attributes are not read",
         "<t><BobberOne><x><a n='1' speed='40'><b/></a></x></BobberOne></t>", AttackKind::BobberOne, 1, "speed",
         "System.Collections.Generic.KeyNotFoundException"},
        {"a namespace prefix is not part of the kind name", "<t><u:ChargerBoth damage='2.5'/></t>",
         AttackKind::ChargerBoth, 0, "damage", "2.5"},
        {"decimal forms of the invariant culture", "<t><Throw a='-1.5e2' b=' 1,000.25 '/></t>", AttackKind::Throw, 0,
         "b", "1000.25"},
        {"an exponent", "<t><Throw a='-1.5e2'/></t>", AttackKind::Throw, 0, "a", "-150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is built outside Lookup's own error handling, so a parse error escapes and
        // fails the test instead of being mistaken for the answer of a lookup.
        EXPECT_EQ(Lookup(UnitStatTable::FromXml(StatElements(c.xml)), c.kind, c.tier, c.stat), c.answer);
    }
}

TEST(UnitStatTable, BadInputAbortsTheWholeParse)
{
    struct Case {
        const char* what;
        const char* xml;
        const char* raised;
    };
    // Several cases put a valid Bomb before the bad node to show that earlier good input does not
    // save the parse. The name _7 is used since an XML name cannot start with a digit. The tier
    // 2147483648 is one more than the largest int32, and 1e39 exceeds the single maximum of about
    // 3.4e38, so both overflow although they are well-formed numbers.
    const Case cases[] = {
        {"an unknown kind name", "<t><Bomb damage='1'/><Dragon damage='1'/></t>", "System.ArgumentException"},
        {"a number is no kind name", "<t><Bomb damage='1'/><_7 damage='1'/></t>", "System.ArgumentException"},
        {"a comment among the kinds is no kind", "<t><Bomb damage='1'/><!-- later --></t>", "System.ArgumentException"},
        {"a value that is not a number", "<t><Bomb damage='lots'/></t>", "System.FormatException"},
        {"an empty value", "<t><Bomb damage=''/></t>", "System.FormatException"},
        {"a tier stat that is not a number", "<t><Bomb><x><a n='1'><b speed='fast'/></a></x></Bomb></t>",
         "System.FormatException"},
        {"a tier node without attributes", "<t><Bomb damage='1'><x><a><b speed='2'/></a></x></Bomb></t>",
         "System.IndexOutOfRangeException"},
        {"a tier that is not an integer", "<t><Bomb><x><a n='1.5'><b speed='2'/></a></x></Bomb></t>",
         "System.FormatException"},
        {"a tier beyond int32", "<t><Bomb><x><a n='2147483648'><b speed='2'/></a></x></Bomb></t>",
         "System.OverflowException"},
        {"a value beyond the single range", "<t><Bomb damage='1e39'/></t>", "System.OverflowException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is discarded because the error alone counts: FromXml raises and hands no
        // partly filled table back.
        EXPECT_EQ(RaisedBy([&] { UnitStatTable::FromXml(StatElements(c.xml)); }), c.raised);
    }
}

TEST(UnitStatTable, InfiniteAndNotANumberValuesAreStoredAsParsed)
{
    UnitStatTable* table =
        UnitStatTable::FromXml(StatElements("<t><Bomb a='Infinity' b='-Infinity' c='NaN'/></t>"));
    // These values were given for tier 0 and are asked for at tier 1, so they also pass unchanged
    // through the fallback.
    EXPECT_EQ(table->Get(K(AttackKind::Bomb), 1, S("a")), INFINITY);
    EXPECT_EQ(table->Get(K(AttackKind::Bomb), 1, S("b")), -INFINITY);
    // An equality check would fail even for a correct result, as NaN is not equal to itself.
    EXPECT_TRUE(std::isnan(table->Get(K(AttackKind::Bomb), 1, S("c"))));
}

TEST(UnitStatTable, ParseOverABaseCopiesAndLeavesTheBaseAlone)
{
    // The base holds four entries: WalkerOne damage 1 and speed 2 at tier 0, WalkerOne speed 3 at
    // tier 1, and Bomb damage 9 at tier 0.
    UnitStatTable* base = UnitStatTable::FromXml(StatElements(
        "<t><WalkerOne damage='1' speed='2'><x><a n='1'><b speed='3'/></a></x></WalkerOne><Bomb damage='9'/></t>"));
    // The level's document overrides two of the copied values and adds one new stat. The kind is
    // written walkerone here and WalkerOne in the base, and both reach the same entries.
    UnitStatTable* level = UnitStatTable::ParseXml(
        StatElements("<t><walkerone speed='20'><x><a n='1'><b speed='30'/></a></x></walkerone>"
                     "<RunnerBoth delay='4'/></t>"),
        base);

    // The level gives no damage for this kind, so the base's value survives: overriding works stat
    // by stat and does not clear the rest of the kind.
    EXPECT_EQ(Lookup(level, AttackKind::WalkerOne, 0, "damage"), "1");
    EXPECT_EQ(Lookup(level, AttackKind::WalkerOne, 0, "speed"), "20");
    EXPECT_EQ(Lookup(level, AttackKind::WalkerOne, 1, "speed"), "30");
    // Bomb appears in the base alone, and its copied tier-0 value also serves the fallback for
    // tier 2.
    EXPECT_EQ(Lookup(level, AttackKind::Bomb, 2, "damage"), "9");
    EXPECT_EQ(Lookup(level, AttackKind::RunnerBoth, 0, "delay"), "4");

    // Reading the base after the level was parsed proves that the two tables do not share their
    // entries. With a shared inner store these would be 20 and 30.
    EXPECT_EQ(Lookup(base, AttackKind::WalkerOne, 0, "speed"), "2");
    EXPECT_EQ(Lookup(base, AttackKind::WalkerOne, 1, "speed"), "3");
    EXPECT_EQ(Lookup(base, AttackKind::RunnerBoth, 0, "delay"), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(base->entries->Count(), 4);
    // Four copied entries with two overwritten in place, plus the RunnerBoth delay, make five.
    EXPECT_EQ(level->entries->Count(), 5);

    // A failed parse over the base leaves it as it was.
    EXPECT_EQ(RaisedBy([&] { UnitStatTable::ParseXml(StatElements("<t><Bomb damage='2'/><Nope/></t>"), base); }),
              "System.ArgumentException");
    // Bomb's new damage of 2 stands before the unknown kind in the failed document. The base still
    // answers 9, so values read ahead of the error do not reach it.
    EXPECT_EQ(Lookup(base, AttackKind::Bomb, 0, "damage"), "9");

    // A copy made with the constructor is as deep: setting into it leaves its source alone.
    auto* copy = ravlex::New<UnitStatTable>(base);
    // This writes to a key that the source also has, which is where a shallow copy would show: the
    // base would then answer 10 as well.
    copy->Set(K(AttackKind::Bomb), 0, S("damage"), 10.0f);
    EXPECT_EQ(Lookup(copy, AttackKind::Bomb, 0, "damage"), "10");
    EXPECT_EQ(Lookup(base, AttackKind::Bomb, 0, "damage"), "9");
}

TEST(UnitStatTable, TheRegistryStatNamesAreDistinctAttributeNames)
{
    // Every unit reads its stats under these names; two equal texts would make two stats one.
    const char* const stats[] = {game::names::kStatDamage,       game::names::kStatCount,
                                 game::names::kStatSpeed,        game::names::kStatDelay,
                                 game::names::kStatDuration,     game::names::kStatDropDelay,
                                 game::names::kStatReturnDamage, game::names::kStatReturnSpeed,
                                 game::names::kStatVerticalSpeed, game::names::kStatBobPeriod,
                                 game::names::kStatBobAmplitude};
    // Builds one Bomb element with each name as an attribute and its position plus one as the
    // value, so the first name gets 1 and the last gets 11. An attribute name may appear once per
    // element in well-formed XML, so a repeated name would already break the document, as would a
    // text that is no valid attribute name.
    std::string xml = "<t><Bomb";
    for (size_t i = 0; i < std::size(stats); ++i)
        xml += std::string(" ") + stats[i] + "='" + std::to_string(i + 1) + "'";
    xml += "/></t>";
    UnitStatTable* table = UnitStatTable::FromXml(StatElements(xml));
    // One entry per name shows that no two names fell together in the table.
    EXPECT_EQ(table->entries->Count(), static_cast<int32_t>(std::size(stats)));
    // Different values per name catch a mix-up that the count alone would miss. The lookup asks
    // for tier 3, so each answer comes from the tier-0 attribute, and a failure prints the name
    // concerned.
    for (size_t i = 0; i < std::size(stats); ++i)
        EXPECT_EQ(table->Get(K(AttackKind::Bomb), 3, S(stats[i])), static_cast<float>(i + 1)) << stats[i];
}

TEST(UnitStatTable, HugeInputsGiveAnErrorOrTheParsedValue)
{
    // A 1 MB value of digits is a number beyond the single range; 1 MB of letters is no number.
    const std::string digits(1 << 20, '7');
    // Over a million sevens form a valid number, so the failure is one of range. The same length
    // in letters below is a failure of format.
    EXPECT_EQ(RaisedBy([&] { UnitStatTable::FromXml(StatElements("<t><Bomb d='" + digits + "'/></t>")); }),
              "System.OverflowException");
    const std::string letters(1 << 20, 'x');
    EXPECT_EQ(RaisedBy([&] { UnitStatTable::FromXml(StatElements("<t><Bomb d='" + letters + "'/></t>")); }),
              "System.FormatException");
    // A 1 MB fraction is a value near zero.
    UnitStatTable* tiny = UnitStatTable::FromXml(StatElements("<t><Bomb d='0." + digits + "'/></t>"));
    // The fraction 0.777... is 7/9, about 0.7777778. The tolerance of 1e-6 leaves room for
    // rounding to single precision, while a parser that dropped the digits would be far off.
    EXPECT_NEAR(tiny->Get(K(AttackKind::Bomb), 0, S("d")), 0.7777778f, 1e-6f);

    // 10,000 kind elements cycling through three kinds: each kind ends with the value of its last element.
    std::string many = "<t>";
    // The order matters for the values expected below, since element i belongs to kind i % 3:
    // WalkerOne takes remainder 0, Bomb 1 and ChargerBoth 2.
    const char* const kinds[] = {"WalkerOne", "Bomb", "ChargerBoth"};
    for (int i = 0; i < 10000; ++i)
        many += std::string("<") + kinds[i % 3] + " v='" + std::to_string(i) + "'/>";
    many += "</t>";
    UnitStatTable* table = UnitStatTable::FromXml(StatElements(many));
    // The last index is 9999, and 9999 % 3 is 0, so WalkerOne ends with 9999. In the same way 9998
    // % 3 is 2 for ChargerBoth and 9997 % 3 is 1 for Bomb. Keeping the first value would give 0, 1
    // and 2 instead.
    EXPECT_EQ(table->Get(K(AttackKind::WalkerOne), 0, S("v")), 9999.0f);
    EXPECT_EQ(table->Get(K(AttackKind::Bomb), 0, S("v")), 9997.0f);
    EXPECT_EQ(table->Get(K(AttackKind::ChargerBoth), 0, S("v")), 9998.0f);
}

} // namespace
