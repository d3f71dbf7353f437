// TavixEngine.PlayerPrefs on the player's store (the platform's user defaults): the "@" key rule, the kind
// rules before and after a restart, deletion, and what Save writes to the preferences file.
#include "player/PlayerPrefs.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/PlayerPrefsBindings.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ios/Host.h"
#include "kits/ios/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using TavixEngine::PlayerPrefs;

// The script API takes ravlex strings, so literals pass through here; the bytes are read as UTF-8.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Every test runs on its own temporary root. The host configuration, the standard defaults and the
// script preference store are shared by the whole process, so SetUp points them at that root and
// TearDown undoes all three.
class PlayerPrefsScriptApiTest : public ScriptManagerTest
{
protected:
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/prefs-script-test-XXXXXX";
        root = mkdtemp(pattern);
        config.bundlePath = root + "/Bundle";
        config.homePath = root + "/Home";
        std::filesystem::create_directories(config.bundlePath);
        ioskit::ConfigureHost(config);
        // Reset after the host has its new paths, so that values remembered from an earlier test
        // don't leak into this one.
        ioskit::UserDefaults::ResetStandard();
        InstallPlayerPrefsForScripts();
    }

    void TearDown() override
    {
        // The script side lets go of the store first; only then are the host paths and the
        // defaults reset and the folder removed.
        SetScriptPreferenceStore({});
        ioskit::ConfigureHost(ioskit::HostConfig{});
        ioskit::UserDefaults::ResetStandard();
        std::filesystem::remove_all(root);
        ScriptManagerTest::TearDown();
    }

    // The preferences file with each line's indentation taken away.
    static std::string PreferencesFile()
    {
        std::ifstream file(ioskit::UserDefaults::StandardFilePath());
        std::string text;
        // A blank line makes find_first_not_of return npos; min caps it at the line's size, so
        // substr gives an empty string instead of throwing.
        for (std::string line; std::getline(file, line);)
            text += line.substr(std::min(line.find_first_not_of(" \t"), line.size())) + "\n";
        return text;
    }

    std::string root;
    ioskit::HostConfig config;
};

TEST_F(PlayerPrefsScriptApiTest, KeysDifferingOnlyInAtAndUnderscoreAreOneEntry)
{
    // Written with one spelling and read with the other, in both directions: set, get, has and
    // delete must all apply the same mapping for this to pass.
    EXPECT_TRUE(PlayerPrefs::TrySetInt(Text("a@b"), 5));
    EXPECT_EQ(PlayerPrefs::GetInt(Text("a_b"), 0), 5);
    EXPECT_TRUE(PlayerPrefs::HasKey(Text("a_b")));
    EXPECT_TRUE(PlayerPrefs::TrySetInt(Text("a_b"), 6));
    EXPECT_EQ(PlayerPrefs::GetInt(Text("a@b"), 0), 6);
    PlayerPrefs::DeleteKey(Text("a_b"));
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("a@b")));
    // -1 was never stored, so it can only be the default; 5 or 6 would mean that the entry
    // survived the delete.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("a@b"), -1), -1);
    // Every "@" maps, wherever it stands.
    EXPECT_TRUE(PlayerPrefs::TrySetSetString(Text("@x@@y@"), Text("v")));
    EXPECT_EQ(ScriptingStringToUTF8(PlayerPrefs::GetString(Text("_x__y_"), nullptr)), "v");
}

TEST_F(PlayerPrefsScriptApiTest, GettersAnswerTheDefaultForValuesOfAnotherKindBeforeAndAfterARestart)
{
    ASSERT_TRUE(PlayerPrefs::TrySetFloat(Text("volume"), 0.1f));
    ASSERT_TRUE(PlayerPrefs::TrySetInt(Text("level"), 42));
    ASSERT_TRUE(PlayerPrefs::TrySetSetString(Text("name"), Text("R\xC3\xB6nja")));
    // The first run checks the values in memory and ends by saving and resetting; the second run
    // checks the same expectations against what the file gives back.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "as set" : "read back from the file");
        // The defaults differ from what a conversion would give: 0.1 cut to an integer is 0, not
        // 7, and 42 as a float is 42, not 2.5.
        EXPECT_EQ(PlayerPrefs::GetInt(Text("volume"), 7), 7);
        EXPECT_EQ(PlayerPrefs::GetFloat(Text("level"), 2.5f), 2.5f);
        EXPECT_EQ(PlayerPrefs::GetInt(Text("name"), 7), 7);
        EXPECT_EQ(PlayerPrefs::GetFloat(Text("name"), 2.5f), 2.5f);
        EXPECT_EQ(ScriptingStringToUTF8(PlayerPrefs::GetString(Text("level"), Text("d"))), "d");
        EXPECT_EQ(PlayerPrefs::GetFloat(Text("volume"), 2.5f), 0.1f);
        EXPECT_EQ(PlayerPrefs::GetInt(Text("level"), 7), 42);
        EXPECT_EQ(PlayerPrefs::GetFloatOrZero(Text("missing")), 0.0f);
        // Without a default argument, a value of another kind answers 0, just as a missing key
        // does.
        EXPECT_EQ(PlayerPrefs::GetIntOrZero(Text("volume")), 0);
        EXPECT_EQ(ScriptingStringToUTF8(PlayerPrefs::GetStringOrEmpty(Text("name"))), "R\xC3\xB6nja");
        // A restart: the store forgets its memory and reads the file Save wrote.
        PlayerPrefs::Save();
        ioskit::UserDefaults::ResetStandard();
    }
}

TEST_F(PlayerPrefsScriptApiTest, SaveWritesTheStoreInItsFileForm)
{
    PlayerPrefs::SetIntOrThrow(Text("best@score"), 42);
    PlayerPrefs::SetFloatOrThrow(Text("volume"), 0.1f);
    PlayerPrefs::SetStringOrThrow(Text("name"), Text("<R&D>"));
    // Setting values touches memory only; the file first appears with Save.
    EXPECT_FALSE(std::filesystem::exists(ioskit::UserDefaults::StandardFilePath()));
    PlayerPrefs::Save();
    const std::string file = PreferencesFile();
    // PreferencesFile took the indentation away, so a key and its value can be matched as two
    // adjacent lines. The key appears in its mapped form.
    EXPECT_NE(file.find("<key>best_score</key>\n<integer>42</integer>"), std::string::npos) << file;
    // A float is kept as the double it widens to, so it reads back as the same float.
    EXPECT_NE(file.find("<key>volume</key>\n<real>0.10000000149011612</real>"), std::string::npos) << file;
    // The file is XML, so the markup characters of the value must be escaped: "<R&D>" becomes
    // "&lt;R&amp;D&gt;".
    EXPECT_NE(file.find("<key>name</key>\n<string>&lt;R&amp;D&gt;</string>"), std::string::npos) << file;
    EXPECT_EQ(file.find("best@score"), std::string::npos);
    // A value deleted and saved is gone from the file too.
    PlayerPrefs::DeleteKey(Text("volume"));
    PlayerPrefs::Save();
    EXPECT_EQ(PreferencesFile().find("volume"), std::string::npos);
}

} // namespace
