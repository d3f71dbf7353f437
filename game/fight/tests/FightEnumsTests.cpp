// The fight's enumerations: their member counts, and each member's name and value as the documents spell them.
#include "game/fight/FightEnums.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The members as "name=value,..." in value order.
template <class E>
std::string Members()
{
    // The names come from the runtime's registration of the enumeration, so the test sees what a
    // document reader would match and not the C++ spelling.
    ravlex::ArrayOf<ravlex::String*>* names = ravlex::EnumGetNames(ravlex::ClassOf<E>());
    std::string out;
    for (int32_t i = 0; i < names->Length(); ++i) {
        // The name is parsed back instead of the index being taken as the value, so each member is
        // checked in both directions.
        const int32_t value = static_cast<int32_t>(ravlex::EnumParse<E>(names->Elements()[i]));
        out += (i ? "," : "") + ravlex::StringToUtf8(names->Elements()[i]) + "=" + std::to_string(value);
    }
    return out;
}

TEST(FightEnums, MembersCarryTheDocumentsNamesInValueOrder)
{
    // The numbers are written out because a member inserted in the middle shifts those after it:
    // one added before Bomb would make Bomb 9.
    EXPECT_EQ(Members<game::AttackKind>(),
              "WalkerOne=0,WalkerTwo=1,WalkerBoth=2,RunnerOne=3,RunnerTwo=4,RunnerBoth=5,DropStay=6,DropFall=7,"
              "Bomb=8,Throw=9,Trap=10,HopperOne=11,HopperTwo=12,HopperBoth=13,SeekerOne=14,SeekerTwo=15,"
              "SeekerBoth=16,BobberOne=17,BobberTwo=18,BobberBoth=19,ChargerOne=20,ChargerTwo=21,ChargerBoth=22");
    EXPECT_EQ(Members<game::AttackMove>(),
              "Height30=0,Height40=1,Height50=2,Height60=3,Height70=4,Height80=5,Stay=6,Wander=7,AbovePlayer=8,"
              "BelowPlayer=9,Follow=10,Random=11");
    EXPECT_EQ(Members<game::FollowEndRule>(), "Never=0,Timed=1,Near=2");
    EXPECT_EQ(Members<game::FollowStyle>(), "Smooth=0,Steady=1");
    std::string stats;
    // Builds "Stat0=0,Stat1=1,..." up to kStatKindCount, so the constant and the enumeration have
    // to grow together.
    for (int32_t i = 0; i < game::kStatKindCount; ++i)
        stats += (i ? "," : "") + std::string("Stat") + std::to_string(i) + "=" + std::to_string(i);
    EXPECT_EQ(Members<game::StatKind>(), stats);
}

TEST(FightEnums, NamesParseIgnoringCaseWhenAsked)
{
    // The second argument asks for case to be ignored; the spellings here differ from the declared
    // ones in case alone.
    EXPECT_EQ(ravlex::EnumParse<game::AttackKind>(ravlex::StringNew("chargerTWO"), true), game::AttackKind::ChargerTwo);
    EXPECT_EQ(ravlex::EnumParse<game::AttackMove>(ravlex::StringNew("aboveplayer"), true),
              game::AttackMove::AbovePlayer);
    EXPECT_EQ(ravlex::EnumParse<game::FollowStyle>(ravlex::StringNew("STEADY"), true), game::FollowStyle::Steady);
}

} // namespace
