// Tests of the player's script application hooks: the folders script code may open files in.
#include "player/ScriptApplicationHooks.h"

#include "player/iPhoneUtilities.h"
#include "player/tests/PlayerFixture.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
class ScriptApplicationHooksTest : public PlayerFixture
{
protected:
    void TearDown() override
    {
        ravlex::SetFileRoots({});
        PlayerFixture::TearDown();
    }
};

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RaisedClass(const std::string& path)
{
    try
    {
        ravlex::File::WriteAllText(ravlex::StringNew(path.c_str()), ravlex::StringNew("x"));
    }
    catch (const ravlex::ScriptException& error)
    {
        return error.Get()->GetClass()->FullName();
    }
    return "nothing";
}

TEST_F(ScriptApplicationHooksTest, ScriptsOpenFilesInTheHomesDocumentsAndLibraryOnly)
{
    InstallApplicationScriptHooks();
    const std::string documents = LookupDocumentsFolder();
    const std::string caches = LookupCachesFolder();
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(caches);

    ravlex::File::WriteAllText(ravlex::StringNew((documents + "/saved.txt").c_str()), ravlex::StringNew("one"));
    ravlex::File::WriteAllText(ravlex::StringNew((caches + "/cached.txt").c_str()), ravlex::StringNew("two"));
    // A relative path starts in the documents folder.
    ravlex::File::WriteAllText(ravlex::StringNew("relative.txt"), ravlex::StringNew("three"));
    EXPECT_EQ(ReadFileText(documents + "/saved.txt"), "one");
    EXPECT_EQ(ReadFileText(caches + "/cached.txt"), "two");
    EXPECT_EQ(ReadFileText(documents + "/relative.txt"), "three");

    // Outside the home's two folders, and through .. out of them, nothing opens.
    EXPECT_EQ(RaisedClass(root + "/outside.txt"), "System.UnauthorizedAccessException");
    EXPECT_EQ(RaisedClass(config.bundlePath + "/in-bundle.txt"), "System.UnauthorizedAccessException");
    EXPECT_EQ(RaisedClass(documents + "/../escaped.txt"), "System.UnauthorizedAccessException");
    EXPECT_FALSE(std::filesystem::exists(root + "/outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(config.homePath + "/escaped.txt"));
}
} // namespace
