// Tests of the folders that paths named by asset-file metadata must stay in.
#include <gtest/gtest.h>

#include "core/File.h"
#include "persistence/AssetPathConfinement.h"

namespace
{
struct ConfinementCase
{
    const char* path;
    bool allowed;
};

// The base directory set through SetBaseDirectory outlives a single test, so TearDown clears it.
// Otherwise a folder set by one test would change how the next one resolves relative paths.
class AssetPathConfinementTest : public testing::Test
{
protected:
    void TearDown() override { ClearBaseDirectory(); }
};
} // namespace

TEST_F(AssetPathConfinementTest, PathsStayInsideTheDataBundleAndCacheFolders)
{
    // Relative paths resolve against this folder. "../tavix default resources" becomes
    // /game/App.app/tavix default resources, which is allowed, while "../../etc/passwd" becomes
    // /game/etc/passwd, outside both added folders.
    SetBaseDirectory("/game/App.app/Data");
    AssetPathConfinement confinement;
    // One folder is added with a trailing slash and the other without, and both must confine in
    // the same way.
    confinement.AddFolder("/game/App.app/");
    confinement.AddFolder("/home/user/Library/Caches");

    // The verdict is about the path after ".." is resolved, not its text:
    // "Managed/../sharedassets1.assets" stays in Data, but the Caches path with ".." ends in
    // Preferences and is refused.
    const ConfinementCase cases[] = {
        {"sharedassets0.assets", true},
        {"level1", true},
        {"Managed/../sharedassets1.assets", true},
        {"../tavix default resources", true},                       // in the bundle folder
        {"/game/App.app/Data/level2", true},
        {"/home/user/Library/Caches/download.assets", true},
        {"", true},                                                 // names no file
        {"../../etc/passwd", false},
        {"/etc/passwd", false},
        {"/game/App.app.evil/x.assets", false},                     // prefix, not a folder of it
        {"/home/user/Library/Caches/../Preferences/x.plist", false},
        {"/game/App.app/Data/../../../../root/x", false},
        {"/GAME/App.app/Data/level2", false},                       // folders compare exactly
        {"../../../../x:/game/App.app/Data/y", false},              // no volume prefix is stripped
    };
    for (const ConfinementCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(confinement.Allows(c.path), c.allowed);
    }
}

// With neither a base directory nor an added folder, only the climb counts. "a/../b.assets" goes
// one level down and one up, so it is allowed; "a/../../b.assets" ends one level above its start
// and is refused, as is an absolute path.
TEST_F(AssetPathConfinementTest, WithoutADataFolderRelativePathsMustNotClimbOut)
{
    ClearBaseDirectory();
    AssetPathConfinement confinement;
    const ConfinementCase cases[] = {
        {"mainData", true},
        {"a/../b.assets", true},
        {"..", false},
        {"a/../../b.assets", false},
        {"/tmp/x.assets", false},
    };
    for (const ConfinementCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(confinement.Allows(c.path), c.allowed);
    }
}
