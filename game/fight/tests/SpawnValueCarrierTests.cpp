// SpawnValueCarrier: its two stored fields in order and their independent accessors; the player's two markers
// carry no fields.
#include "game/fight/PlayerMarkers.h"
#include "game/fight/SpawnValueCarrier.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
std::vector<std::string> FieldNames()
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : ravlex::ClassOf<T>()->fields)
        names.push_back(field->name);
    return names;
}

TEST(SpawnValueCarrier, StoresItsFloatThenItsInteger)
{
    EXPECT_EQ(FieldNames<game::SpawnValueCarrier>(), (std::vector<std::string>{"floatValue", "intValue"}));
    EXPECT_EQ(ravlex::ClassOf<game::SpawnValueCarrier>()->parent, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

TEST(SpawnValueCarrier, TheTwoValuesAreIndependentAndKeptUnchanged)
{
    // Built without its constructor, which would bind it to an engine object; the fields start at zero either way.
    auto* carrier =
        static_cast<game::SpawnValueCarrier*>(ravlex::ObjectNew(ravlex::ClassOf<game::SpawnValueCarrier>()));
    EXPECT_EQ(carrier->GetFloatValue(), 0.0f);
    EXPECT_EQ(carrier->GetIntValue(), 0);
    carrier->SetFloatValue(-2.75f);
    EXPECT_EQ(carrier->GetFloatValue(), -2.75f);
    EXPECT_EQ(carrier->GetIntValue(), 0);
    carrier->SetIntValue(2147483647);
    EXPECT_EQ(carrier->GetIntValue(), 2147483647);
    EXPECT_EQ(carrier->GetFloatValue(), -2.75f);
    carrier->SetFloatValue(0.1f);
    EXPECT_EQ(carrier->GetFloatValue(), 0.1f);
}

TEST(SpawnValueCarrier, ThePlayersMarkersAreEmptyBehaviours)
{
    EXPECT_TRUE(FieldNames<game::PlayerHitArea>().empty());
    EXPECT_TRUE(FieldNames<game::PlayerGear>().empty());
    EXPECT_EQ(ravlex::ClassOf<game::PlayerHitArea>()->parent, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
    EXPECT_EQ(ravlex::ClassOf<game::PlayerGear>()->parent, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
    EXPECT_EQ(ravlex::ClassOf<game::PlayerGear>()->name, "PlayerGear");
}

} // namespace
