// The sprite toolkit's run-time collections find their shader by name among the shaders the build carries.
#include "game/names/SpriteNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(BuiltInShaders, TheRunTimeCollectionsShaderIsOneTheBuildCarries)
{
    // The collection builder finds its shader by name: a name no built-in shader declares gives no material.
    const std::string declaration = std::string("Shader \"") + game::names::BuiltCollectionShaderName + "\"";
    std::vector<std::string> declaring;
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(TAVIX_SOURCE_DIR) / "builtin/shaders"))
    {
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(declaration) != std::string::npos)
            declaring.push_back(file.path().filename().string());
    }
    EXPECT_EQ(declaring.size(), 1u) << declaration;
}

} // namespace
