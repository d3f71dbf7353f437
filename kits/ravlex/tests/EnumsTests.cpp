// Enums: parse by name (ignoring case when asked), names, values in their order, flags.
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace ravlex_test {

enum class Blocks : uint32_t { None = 0, Wall = 1, Floor = 2, Solid = 3, Water = 8 };
enum class Depth : int16_t { High = 5, Low = -1, Zero = 0, Surface = 0 };

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Blocks)
RAVLEX_DECLARE_CLASS(ravlex_test::Depth)

RAVLEX_DEFINE_CLASS(ravlex_test::Blocks, "Assembly-CSharp.dll", "Game", "Blocks")
{
    b.ClassAttribute<ravlex::FlagsAttribute>();
    b.Value("None", ravlex_test::Blocks::None);
    b.Value("Wall", ravlex_test::Blocks::Wall);
    b.Value("Floor", ravlex_test::Blocks::Floor);
    b.Value("Solid", ravlex_test::Blocks::Solid);
    b.Value("Water", ravlex_test::Blocks::Water);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Depth, "Assembly-CSharp.dll", "Game", "Depth")
{
    b.Value("High", ravlex_test::Depth::High);
    b.Value("Low", ravlex_test::Depth::Low);
    b.Value("Zero", ravlex_test::Depth::Zero);
    b.Value("Surface", ravlex_test::Depth::Surface);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

std::string ParseResult(Class* enumClass, const char* text, bool ignoreCase)
{
    try {
        Object* value = EnumParse(enumClass, StringNew(text), ignoreCase);
        return value->GetClass()->name + " " + std::to_string(EnumToInt64(value));
    } catch (const ScriptException& error) {
        return error.Get()->GetClass()->name + ": " + StringToUtf8(error.Get()->m_message);
    }
}

} // namespace

TEST(Enums, ParseByNameNumberOrList)
{
    struct ParseCase {
        Class* enumClass;
        const char* text;
        bool ignoreCase;
        const char* expected;
    };
    const ParseCase cases[] = {
        {ClassOf<Team>(), "Blue", false, "Team 2"},
        {ClassOf<Team>(), "  Red ", false, "Team 1"},
        {ClassOf<Team>(), "blue", true, "Team 2"},
        {ClassOf<Team>(), "blue", false, "ArgumentException: Requested value 'blue' was not found."},
        {ClassOf<Team>(), "Green", true, "ArgumentException: Requested value 'Green' was not found."},
        {ClassOf<Team>(), "7", false, "Team 7"}, // numbers need not name a member
        {ClassOf<Team>(), "-3", false, "Team -3"},
        {ClassOf<Team>(), "", false, "ArgumentException: Must specify valid information for parsing in the string."},
        {ClassOf<Team>(), "  ", false, "ArgumentException: Must specify valid information for parsing in the string."},
        {ClassOf<Layer>(), "300", false, "OverflowException: Value was either too large or too small for the enum's underlying type."},
        {ClassOf<Layer>(), "AIR", true, "Layer 7"},
        {ClassOf<Blocks>(), "Wall, Water", false, "Blocks 9"},
        {ClassOf<Blocks>(), "floor,WALL", true, "Blocks 3"},
        {ClassOf<Blocks>(), "Wall, Glass", false, "ArgumentException: Requested value 'Wall, Glass' was not found."},
        {ClassOf<Depth>(), "Low", false, "Depth -1"},
        {ClassOf<int32_t>(), "1", false, "ArgumentException: Type provided must be an Enum."},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseResult(c.enumClass, c.text, c.ignoreCase), c.expected);
    }
    EXPECT_EQ(EnumParse<Team>(StringNew("RED"), true), Team::Red);
    Object* parsed = BoxValue(int32_t{0});
    EXPECT_FALSE(EnumTryParse(ClassOf<Team>(), StringNew("Purple"), true, parsed));
    EXPECT_EQ(parsed, nullptr);
    EXPECT_FALSE(EnumTryParse(ClassOf<Team>(), nullptr, true, parsed));
    ASSERT_TRUE(EnumTryParse(ClassOf<Team>(), StringNew("red"), true, parsed));
    EXPECT_EQ(UnboxValue<Team>(parsed), Team::Red);
    try {
        EnumParse(ClassOf<Team>(), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(error.Get()->GetClass(), ClassOf<ArgumentNullException>());
    }
}

TEST(Enums, NamesValuesAndFlags)
{
    // Values and names by value seen as unsigned: -1 of an int16 enum comes last; equal values keep
    // their declaration order.
    Array* values = EnumGetValues(ClassOf<Depth>());
    EXPECT_EQ(values->GetClass()->FullName(), "Game.Depth[]");
    ASSERT_EQ(values->Length(), 4);
    const Depth* depths = static_cast<ArrayOf<Depth>*>(values)->Elements();
    EXPECT_EQ(depths[0], Depth::Zero);
    EXPECT_EQ(depths[2], Depth::High);
    EXPECT_EQ(depths[3], Depth::Low);
    std::string names;
    for (String* name : *EnumGetNames(ClassOf<Depth>()))
        names += StringToUtf8(name) + " ";
    EXPECT_EQ(names, "Zero Surface High Low ");
    EXPECT_EQ(StringToUtf8(EnumGetName(ClassOf<Depth>(), 0)), "Zero");
    EXPECT_EQ(StringToUtf8(EnumGetName(ClassOf<Depth>(), 0xFFFF)), "Low"); // truncated to the underlying type
    EXPECT_EQ(EnumGetName(ClassOf<Depth>(), 4), nullptr);
    EXPECT_TRUE(EnumIsDefined(ClassOf<Team>(), 2));
    EXPECT_FALSE(EnumIsDefined(ClassOf<Team>(), 3));

    struct TextCase {
        Object* value;
        const char* text;
    };
    const TextCase texts[] = {
        {BoxValue(Team::Blue), "Blue"},
        {BoxValue(static_cast<Team>(3)), "3"},
        {BoxValue(Depth::Low), "Low"},
        {BoxValue(Blocks::None), "None"},
        {BoxValue(Blocks::Solid), "Solid"}, // a member that covers both bits wins over Wall, Floor
        {BoxValue(static_cast<Blocks>(9)), "Wall, Water"},
        {BoxValue(static_cast<Blocks>(11)), "Solid, Water"},
        {BoxValue(static_cast<Blocks>(16)), "16"},
        {BoxValue(static_cast<Blocks>(17)), "17"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToUtf8(EnumToString(c.value)), c.text);
    }

    EXPECT_TRUE(EnumHasFlag(BoxValue(static_cast<Blocks>(11)), BoxValue(Blocks::Solid)));
    EXPECT_FALSE(EnumHasFlag(BoxValue(Blocks::Wall), BoxValue(Blocks::Solid)));
    EXPECT_TRUE(EnumHasFlag(BoxValue(Blocks::Wall), BoxValue(Blocks::None)));
    try {
        EnumHasFlag(BoxValue(Blocks::Wall), BoxValue(Team::Red));
        ADD_FAILURE() << "no exception";
    } catch (const ScriptException& error) {
        EXPECT_EQ(StringToUtf8(error.Get()->m_message), "The argument type, 'Game.Team', is not the same as the enum type 'Game.Blocks'.");
    }
    EXPECT_EQ(UnboxValue<Layer>(EnumToObject(ClassOf<Layer>(), 7)), Layer::Air);
}
