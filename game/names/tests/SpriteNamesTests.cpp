// The toolkit's run-time texts keep what their users rely on: the menu paths as given, the text input's
// characters apart, the sprite-missing format's two arguments, the asset key prefix before a key.
#include "game/names/NameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

namespace names = game::names;

TEST(SpriteNames, MenuPathsAreTheGivenTexts)
{
    struct Case {
        const char* constant;
        std::string_view actual;
        std::string_view expected;
    };
    const Case cases[] = {
        {"StaticSpriteBatcherMenuPath", names::StaticSpriteBatcherMenuPath, "Sprites 2D/Sprite/sp2dStaticSpriteBatcher"},
        {"TiledSpriteMenuPath", names::TiledSpriteMenuPath, "Sprites 2D/Sprite/sp2dTiledSprite"},
        {"TileMapMenuPath", names::TileMapMenuPath, "Sprites 2D/TileMap/TileMap"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.constant;
}

// The key poller tells a typed character by the first character of each literal, and skips tab and escape on its
// own: one character each, none another's and none of those two, or a key would delete or vanish unasked.
TEST(SpriteNames, TextInputCharactersAreSingleAndApart)
{
    const std::string_view typed[] = {names::DeleteKeyLiteral, names::SkippedKeyLiteralA, names::SkippedKeyLiteralB};
    for (size_t i = 0; i < std::size(typed); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(typed[i].size(), 1u);
        EXPECT_NE(typed[i][0], '\t');
        EXPECT_NE(typed[i][0], '\x1b');
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(typed[i][0], typed[j][0]) << j;
    }
    EXPECT_EQ(std::string_view(names::PasswordMaskLiteral).size(), 1u) << "only its first character masks";
}

TEST(SpriteNames, FormatsAndPrefixesTakeWhatFollowsThem)
{
    const std::string_view format = names::MissingSpriteFormat;
    for (std::string_view argument : {"{0}", "{1}"})
    {
        const size_t first = format.find(argument);
        EXPECT_NE(first, std::string_view::npos) << argument;
        EXPECT_EQ(format.find(argument, first + 1), std::string_view::npos) << argument;
    }
    EXPECT_EQ(format.find("{2}"), std::string_view::npos);
    // A holder's path is the prefix followed by the key: a resource path of non-empty parts.
    EXPECT_TRUE(game::names::rules_detail::IsResourcePath(std::string(names::ResourcePathPrefix) + "5f0c1e2d"));
}

} // namespace
