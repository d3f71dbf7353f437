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

// The built-in shader files that declare a shader of the name.
std::vector<std::string> Declaring(const char* shaderName)
{
    const std::string declaration = std::string("Shader \"") + shaderName + "\"";
    std::vector<std::string> declaring;
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(TAVIX_SOURCE_DIR) / "builtin/shaders"))
    {
        std::ifstream in(file.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(declaration) != std::string::npos)
            declaring.push_back(file.path().filename().string());
    }
    return declaring;
}

TEST(BuiltInShaders, TheRunTimeCollectionsShaderIsOneTheBuildCarries)
{
    // The collection builder finds its shader by name: a name no built-in shader declares gives no material.
    EXPECT_EQ(Declaring(game::names::BuiltCollectionShaderName).size(), 1u)
        << game::names::BuiltCollectionShaderName;
}

TEST(BuiltInShaders, ThePremultipliedCollectionsShaderIsOneTheBuildCarriesBlendingPremultipliedColours)
{
    const std::vector<std::string> declaring = Declaring(game::names::PremultipliedCollectionShaderName);
    ASSERT_EQ(declaring.size(), 1u) << game::names::PremultipliedCollectionShaderName;
    std::ifstream in(fs::path(TAVIX_SOURCE_DIR) / "builtin/shaders" / declaring[0]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Blend One OneMinusSrcAlpha"), std::string::npos);
}

} // namespace
