// The wave document's reader: the default table, each level's id, duration, stat overrides over a copy of the default
// and spawn period, each group's pattern index and template name, and what stops the reading.
#include "game/fight/WaveScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/tests/DocumentFixture.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace wave_script_tests {

using fight_tests::DocumentRoot;
using fight_tests::RaisedBy;
using game::AttackKind;

// Looks a stat up through the table's own Get, so the tier fallback applies: a tier without a
// value of its own answers with tier 0's.
float StatOf(game::UnitStatTable* table, AttackKind kind, int32_t tier, const char* stat)
{
    return table->Get(static_cast<int32_t>(kind), tier, ravlex::StringNew(stat));
}

std::string NameAt(ravlex::List<ravlex::String*>* names, int32_t index)
{
    return ravlex::StringToUtf8(names->get_Item(index));
}

TEST(WaveScript, ReadsLevelsAndGroupsByPosition)
{
    // Levels out of id order, so the id is read, not the position; element and attribute names are free.
    game::WaveScript* script = game::WaveScript::Read(DocumentRoot(
        "<w><u><Bomb damage='2' speed='7'><t><n x='2'><s damage='5'/></n></t></Bomb><WalkerOne speed='3'/></u>"
        "<l>"
        "<v a='4' b='12.5'><o><bomb damage='9'/></o><p value='6.25'/></v>"
        "<v a='1' b='30'><o/><p value='3'/></v>"
        "</l>"
        "<g><e k='-1' t='Line'/><e k='3' t='Rain'/><e k='1' t='Line'/></g></w>"));

    // The nested entry with x='2' supplies tier 2, while the attributes on the Bomb element itself
    // are tier 0.
    EXPECT_EQ(StatOf(script->defaultTable, AttackKind::Bomb, 2, "damage"), 5.0f);
    // An assert and not an expect, because the get_Item calls below need both levels to exist.
    ASSERT_EQ(script->levels->Count(), 2);
    const game::WaveLevel first = script->levels->get_Item(0);
    EXPECT_EQ(first.levelId, 4);
    EXPECT_EQ(first.duration, 12.5f);
    EXPECT_EQ(first.spawnPeriod, 6.25f);
    EXPECT_EQ(first.reservedNumber, 0);
    // The override replaces tier 0 only; tier 2 keeps the default's own value and tier 1 falls back to tier 0.
    EXPECT_EQ(StatOf(first.valueTable, AttackKind::Bomb, 0, "damage"), 9.0f);
    EXPECT_EQ(StatOf(first.valueTable, AttackKind::Bomb, 1, "damage"), 9.0f);
    EXPECT_EQ(StatOf(first.valueTable, AttackKind::Bomb, 2, "damage"), 5.0f);
    // The first level overrides only the bomb, so the walker's speed comes from the copied
    // default, and tier 3 falls back to tier 0.
    EXPECT_EQ(StatOf(first.valueTable, AttackKind::WalkerOne, 3, "speed"), 3.0f);
    // Still 2 after the level set 9: overrides are written into the level's copy and must not
    // reach the shared default.
    EXPECT_EQ(StatOf(script->defaultTable, AttackKind::Bomb, 0, "damage"), 2.0f);
    EXPECT_NE(first.valueTable, script->defaultTable);

    const game::WaveLevel second = script->levels->get_Item(1);
    EXPECT_EQ(second.levelId, 1);
    EXPECT_EQ(second.duration, 30.0f);
    EXPECT_EQ(second.spawnPeriod, 3.0f);
    // An empty override list still gets a copy of its own. Reading 2 and not 9 shows that the
    // first level's override did not carry over into this one.
    EXPECT_EQ(StatOf(second.valueTable, AttackKind::Bomb, 1, "damage"), 2.0f);
    EXPECT_NE(second.valueTable, script->defaultTable);

    ASSERT_EQ(script->groups->Count(), 3);
    // Groups and template names are parallel lists, with name i belonging to group i, so both
    // counts must hold before the loop indexes them together.
    ASSERT_EQ(script->templateNames->Count(), 3);
    // A level id of -1 is accepted and stored unchanged.
    const int32_t levelIds[] = {-1, 3, 1};
    const char* const templates[] = {"Line", "Rain", "Line"};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const game::WaveGroup group = script->groups->get_Item(i);
        EXPECT_EQ(group.index, i);
        EXPECT_EQ(group.levelId, levelIds[i]);
        // Reading leaves the prefab null; the template is known at this point only by its name in
        // templateNames.
        EXPECT_EQ(group.prefab, nullptr);
        EXPECT_EQ(group.reservedNumber, 0);
        EXPECT_EQ(group.reservedTail, 0);
        EXPECT_EQ(NameAt(script->templateNames, i), templates[i]);
    }
}

TEST(WaveScript, StopsOnWhatDoesNotParse)
{
    // The exception tells which step stopped. A missing child gives a null reference, a missing
    // attribute an index out of range, and text that is no number a format error. The overflow
    // rows sit one step outside int32: 2147483648 is one above its maximum and -2147483649 one
    // below its minimum. A comment counts as a child of the group list but has no attributes,
    // hence the null reference there.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"no group list", "<w><u/><l/></w>", "System.NullReferenceException"},
        {"a level without its override list", "<w><u/><l><v a='0' b='1'/></l><g/></w>",
         "System.NullReferenceException"},
        {"a level without its spawn child", "<w><u/><l><v a='0' b='1'><o/></v></l><g/></w>",
         "System.NullReferenceException"},
        {"a spawn child without its value", "<w><u/><l><v a='0' b='1'><o/><p/></v></l><g/></w>",
         "System.FormatException"},
        {"a level with one attribute", "<w><u/><l><v a='0'><o/><p value='1'/></v></l><g/></w>",
         "System.IndexOutOfRangeException"},
        {"a duration that is no number", "<w><u/><l><v a='0' b='long'><o/><p value='1'/></v></l><g/></w>",
         "System.FormatException"},
        {"a level id that is no integer", "<w><u/><l><v a='0.5' b='1'><o/><p value='1'/></v></l><g/></w>",
         "System.FormatException"},
        {"a level id beyond int32", "<w><u/><l><v a='2147483648' b='1'><o/><p value='1'/></v></l><g/></w>",
         "System.OverflowException"},
        {"an unknown kind among a level's overrides",
         "<w><u/><l><v a='0' b='1'><o><Dragon damage='1'/></o><p value='1'/></v></l><g/></w>",
         "System.ArgumentException"},
        {"a group without its template", "<w><u/><l/><g><e k='0'/></g></w>", "System.IndexOutOfRangeException"},
        {"a comment among the groups", "<w><u/><l/><g><e k='0' t='A'/><!-- more --></g></w>",
         "System.NullReferenceException"},
        {"a group's index beyond int32", "<w><u/><l/><g><e k='-2147483649' t='A'/></g></w>",
         "System.OverflowException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The document is built inside the action as well, so a fault in a row's XML would be
        // reported as that row's exception.
        EXPECT_EQ(RaisedBy([&] { game::WaveScript::Read(DocumentRoot(c.xml)); }), c.raised);
    }
}

TEST(WaveScript, HugeInputsGiveAnErrorOrTheParsedValue)
{
    // A 1 MB template name is kept whole; 1 MB of digits as a duration is beyond the single range.
    const std::string name(1 << 20, 'n');
    game::WaveScript* named =
        game::WaveScript::Read(DocumentRoot("<w><u/><l/><g><e k='0' t='" + name + "'/></g></w>"));
    // Only the lengths are compared, which keeps a failure from printing a megabyte of text.
    EXPECT_EQ(NameAt(named->templateNames, 0).size(), name.size());
    const std::string digits(1 << 20, '9');
    // Digits beyond the single range raise an overflow and do not turn into infinity, unlike the
    // literal text Infinity below, which parses.
    EXPECT_EQ(RaisedBy([&] {
                  game::WaveScript::Read(
                      DocumentRoot("<w><u/><l><v a='0' b='" + digits + "'><o/><p value='1'/></v></l><g/></w>"));
              }),
              "System.OverflowException");

    // Infinite and not-a-number durations and periods are kept as parsed.
    game::WaveScript* odd = game::WaveScript::Read(
        DocumentRoot("<w><u/><l><v a='0' b='Infinity'><o/><p value='NaN'/></v></l><g/></w>"));
    EXPECT_EQ(odd->levels->get_Item(0).duration, INFINITY);
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(odd->levels->get_Item(0).spawnPeriod));

    // 10,000 groups keep their document order as their index.
    std::string many = "<w><u/><l/><g>";
    // Level ids cycle from -1 to 5 while template names are unique, so a group paired with the
    // wrong name would show.
    for (int i = 0; i < 10000; ++i)
        many += "<e k='" + std::to_string(i % 7 - 1) + "' t='T" + std::to_string(i) + "'/>";
    many += "</g></w>";
    game::WaveScript* script = game::WaveScript::Read(DocumentRoot(many));
    ASSERT_EQ(script->groups->Count(), 10000);
    EXPECT_EQ(script->groups->get_Item(9999).index, 9999);
    // 9999 % 7 is 3, so the last group's level id is 2.
    EXPECT_EQ(script->groups->get_Item(9999).levelId, 9999 % 7 - 1);
    EXPECT_EQ(NameAt(script->templateNames, 4321), "T4321");
}

} // namespace wave_script_tests
