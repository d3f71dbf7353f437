// The toolkit's texts where its lookups need more than the registry's rules.
#include "game/names/SpriteNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace names = game::names;

TEST(SpriteNames, TheThreeAssetPlatformsHaveThreeNames)
{
    // A variant is picked by the first platform whose name matches, so two equal names would hide the later one.
    const std::set<std::string> platforms = {names::FirstPlatformName, names::SecondPlatformName,
                                             names::ThirdPlatformName};
    EXPECT_EQ(platforms.size(), 3u);
}

TEST(SpriteNames, TheButtonsDefaultSpritesDiffer)
{
    // The pressed and released looks are told apart by their sprite, so their default names cannot be one.
    EXPECT_STRNE(names::DefaultDownSpriteName, names::DefaultUpSpriteName);
}

} // namespace
