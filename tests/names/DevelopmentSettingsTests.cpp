// The development settings document: every value it holds is named by a setting of the registries, and no source
// of the game or of the publisher SDK holds one of its values (built-in keys and credentials come from settings).
#include "game/names/NameRegistry.h"
#include "publisher_sdk/PelkTexts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TAVIX_SOURCE_DIR;

std::map<std::string, std::string> ReadSettings(const fs::path& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    EXPECT_TRUE(document.is_object()) << path << " is not a JSON object";
    std::map<std::string, std::string> settings;
    if (!document.is_object())
        return settings;
    for (const auto& [name, value] : document.items())
    {
        EXPECT_TRUE(value.is_string()) << name << ": a setting's value is a text";
        settings[name] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return settings;
}

// Every setting name the registries declare.
std::set<std::string> SettingNames()
{
    std::set<std::string> names;
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
        if (entry.kind == pelk::PelkTextKind::Setting)
            names.insert(entry.text);
    for (const game::names::NameTable& table : game::names::kNameTables)
        for (const game::names::NameEntry& entry : table.entries)
            if (entry.kind == game::names::NameKind::Setting)
                names.insert(entry.text);
    return names;
}

// Files of the trees below the root whose text holds the value, as paths below the root.
std::vector<std::string> FilesHolding(const fs::path& root, const std::vector<fs::path>& trees, const std::string& value)
{
    std::vector<std::string> holders;
    for (const fs::path& tree : trees)
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(root / tree))
        {
            if (!file.is_regular_file())
                continue;
            std::ifstream in(file.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find(value) != std::string::npos)
                holders.push_back(fs::relative(file.path(), root).string());
        }
    return holders;
}

const fs::path kDevelopmentSettings = kSourceDir / "content/settings/development.json";

TEST(DevelopmentSettings, EveryValueIsNamedByASettingAndEveryKeySettingHasAValue)
{
    const std::map<std::string, std::string> settings = ReadSettings(kDevelopmentSettings);
    const std::set<std::string> names = SettingNames();
    for (const auto& [name, value] : settings)
    {
        EXPECT_EQ(names.count(name), 1u) << name << " is a setting of no registry";
        EXPECT_FALSE(value.empty()) << name;
    }
    // A native setting without an address default is a key or a credential: the document must give its value.
    std::set<std::string> constants;
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
        constants.insert(entry.constant);
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
    {
        if (entry.kind != pelk::PelkTextKind::Setting)
            continue;
        std::string address = entry.constant;
        address.replace(address.size() - 7, 7, "Address");
        if (constants.count(address) == 0)
        {
            EXPECT_EQ(settings.count(entry.text), 1u) << entry.constant << " (" << entry.text << ") has no value";
        }
    }
}

TEST(DevelopmentSettings, NoSourceOfTheGameOrThePublisherSdkHoldsAValue)
{
    const std::map<std::string, std::string> settings = ReadSettings(kDevelopmentSettings);
    ASSERT_FALSE(settings.empty());
    const std::vector<fs::path> trees = {"game", "publisher_sdk"};
    for (const auto& [name, value] : settings)
    {
        // A value too short to be told from ordinary text could not be kept out of the sources; keys are long.
        EXPECT_GE(value.size(), 4u) << name;
        EXPECT_EQ(FilesHolding(kSourceDir, trees, value), std::vector<std::string>{}) << name;
    }
}

TEST(DevelopmentSettings, TheSearchFindsAValueWrittenIntoASource)
{
    // The search itself, on a small tree of the test's own: a value written into a nested source is found, the
    // files without it are not named.
    const std::map<std::string, std::string> settings = ReadSettings(kDevelopmentSettings);
    ASSERT_FALSE(settings.empty());
    const std::string value = settings.begin()->second;
    const fs::path root = fs::path(testing::TempDir()) / "names_probe";
    fs::remove_all(root);
    fs::create_directories(root / "game/sdk");
    std::ofstream(root / "game/sdk/Leak.h") << "inline constexpr char kKey[] = \"" << value << "\";\n";
    std::ofstream(root / "game/Clean.h") << "inline constexpr char kKey[] = \"" << value.substr(1) << "\";\n";
    const std::vector<std::string> holders = FilesHolding(root, {"game"}, value);
    fs::remove_all(root);
    EXPECT_EQ(holders, std::vector<std::string>{"game/sdk/Leak.h"});
}

} // namespace
