// Tests of the user-defaults store: types, persistence, atomic writes and unreadable files.
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PropertyList.h"
#include "kits/ios/UserDefaults.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>

using ioskit::UserDefaults;
using ioskit::Value;
using ioskit_test::CapturedPlatformLog;

namespace
{
using UserDefaultsTest = ioskit_test::HostFixture;

TEST_F(UserDefaultsTest, StandardStoreLivesUnderLibraryPreferencesNamedByBundleIdentifier)
{
    // Checked before this test writes Info.plist. Once the file is there and Reconfigure has run,
    // the bundle identifier replaces tavix-player as the file name.
    EXPECT_EQ(UserDefaults::StandardFilePath(), homePath + "/Library/Preferences/tavix-player.plist");
    ioskit_test::WriteTextFile(bundlePath + "/Info.plist",
                               "<plist><dict><key>CFBundleIdentifier</key><string>com.example.game</string></dict></plist>");
    Reconfigure();
    EXPECT_EQ(UserDefaults::StandardFilePath(), homePath + "/Library/Preferences/com.example.game.plist");
    EXPECT_EQ(UserDefaults::Standard().FilePath(), UserDefaults::StandardFilePath());
}

// The type codes are those of Objective-C: "f" float, "d" double, "i" int, "q" long long. A
// property list has one integer and one real element, so the narrower types cannot survive the
// file: int comes back as "q" and float as "d".
TEST_F(UserDefaultsTest, ValuesKeepTheirTypesInMemoryAndWidenThroughTheFile)
{
    UserDefaults& defaults = UserDefaults::Standard();
    defaults.SetInteger("i", 7);
    defaults.SetFloat("f", 2.5f);
    defaults.SetBool("b", true);
    defaults.SetString("s", "text");
    defaults.SetObject("d", Value::Dictionary({{"list", Value::Array({Value::Data({1, 2})})}}));
    defaults.SetObject("small", Value::Integer(3, ioskit::NumberType::Int));
    EXPECT_STREQ(defaults.ObjectForKey("f")->ObjCType(), "f");
    EXPECT_STREQ(defaults.ObjectForKey("small")->ObjCType(), "i");
    // Keys come back sorted, not in the order they were set, which was i, f, b, s, d, small.
    EXPECT_EQ(defaults.Keys(), (std::vector<std::string>{"b", "d", "f", "i", "s", "small"}));
    ASSERT_TRUE(defaults.Synchronize());

    // After the reset the values come from the file, as the widened types below show. The store
    // object itself stays at the same address, so references obtained earlier, such as defaults,
    // remain usable.
    UserDefaults::ResetStandard();
    UserDefaults& reopened = UserDefaults::Standard();
    EXPECT_EQ(&reopened, &defaults);
    EXPECT_STREQ(reopened.ObjectForKey("i")->ObjCType(), "q");
    EXPECT_EQ(reopened.IntegerForKey("i"), 7);
    EXPECT_STREQ(reopened.ObjectForKey("f")->ObjCType(), "d");
    // 2.5 is exact in both float and double, so widening changes nothing and plain equality is
    // enough.
    EXPECT_EQ(reopened.DoubleForKey("f"), 2.5);
    EXPECT_STREQ(reopened.ObjectForKey("small")->ObjCType(), "q");
    EXPECT_TRUE(reopened.BoolForKey("b"));
    EXPECT_EQ(reopened.StringForKey("s"), "text");
    EXPECT_EQ(*reopened.ObjectForKey("d"), Value::Dictionary({{"list", Value::Array({Value::Data({1, 2})})}}));
    // A missing key gives an empty optional here, but 0 through the integer getter. The string
    // getter does not convert: for the integer 7 it gives an empty string, not "7".
    EXPECT_FALSE(reopened.ObjectForKey("missing").has_value());
    EXPECT_EQ(reopened.IntegerForKey("missing"), 0);
    EXPECT_EQ(reopened.StringForKey("i"), "");
}

TEST_F(UserDefaultsTest, RemovalAndNullValuesPersist)
{
    UserDefaults defaults(root + "/prefs.plist");
    defaults.SetInteger("keep", 1);
    defaults.SetInteger("drop", 2);
    defaults.SetString("null", "x");
    defaults.RemoveObject("drop");
    // Setting a null Value over an existing string acts as a removal, so "null" is absent from the
    // saved keys just like "drop".
    defaults.SetObject("null", Value());
    ASSERT_TRUE(defaults.Synchronize());
    // A second store on the same path shows what reached the disk, independent of what the first
    // one holds in memory.
    UserDefaults again(root + "/prefs.plist");
    EXPECT_EQ(again.Keys(), (std::vector<std::string>{"keep"}));
}

TEST_F(UserDefaultsTest, CrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    const std::string path = root + "/prefs.plist";
    {
        // Each store gets its own block, so the next one starts from the file and not from values
        // still in memory.
        UserDefaults defaults(path);
        defaults.SetInteger("score", 10);
        ASSERT_TRUE(defaults.Synchronize());
    }
    const std::string committed = ioskit_test::ReadTextFile(path);

    // The next write stops after the temporary file, as a crash before the rename would leave it.
    Value changed = Value::Dictionary({{"score", Value::Integer(99)}});
    // This performs only the first half of an atomic write. The new score of 99 is on disk, but
    // the real path keeps its old bytes until a rename replaces it.
    ASSERT_TRUE(ioskit::WriteTemporaryFile(path, ioskit::SerializePropertyList(changed)));
    EXPECT_EQ(ioskit_test::ReadTextFile(path), committed);
    {
        UserDefaults afterCrash(path);
        // The leftover temporary file is complete and newer, yet it is not picked up: only the
        // renamed file counts, so the score is 10 and not 99.
        EXPECT_EQ(afterCrash.IntegerForKey("score"), 10);
        // A half-written temporary file is no obstacle to the next write.
        ioskit_test::WriteTextFile(ioskit::TemporaryPathFor(path), "<plist><dict><key>sc");
        afterCrash.SetInteger("score", 11);
        ASSERT_TRUE(afterCrash.Synchronize());
    }
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.IntegerForKey("score"), 11);
    // The successful save replaced the truncated text and renamed the temporary file away, so
    // nothing is left beside the real one.
    EXPECT_FALSE(std::filesystem::exists(ioskit::TemporaryPathFor(path)));
}

TEST_F(UserDefaultsTest, UnreadableFileIsReportedMovedAsideAndTakenAsEmpty)
{
    // The cases fail at different depths: a key without a value, a valid list whose root is an
    // array, text that is not XML, and a well-formed date that is not in the calendar, since
    // February has no 30th.
    const struct
    {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<plist><dict><key>a</key></dict></plist>", "key \"a\" has no value"},
        {"<plist><array/></plist>", "not a dictionary"},
        {"garbage", "XML error: No document element found"},
        {"<plist><dict><key>d</key><date>2026-02-30T00:00:00Z</date></dict></plist>", "bad date \"2026-02-30T00:00:00Z\""},
    };
    const std::string path = root + "/bad.plist";
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the comparison below demands exactly one line from this
        // load.
        CapturedPlatformLog().clear();
        // From the second case on, this overwrites the good file that the previous case saved
        // under the same path.
        ioskit_test::WriteTextFile(path, c.text);
        // Each earlier case left its file aside, so this one takes the next free name.
        const std::string aside = path + ".unreadable" + (i > 0 ? "." + std::to_string(i) : "");
        {
            UserDefaults defaults(path);
            EXPECT_TRUE(defaults.Keys().empty());
            EXPECT_EQ(CapturedPlatformLog(),
                      (std::vector<std::string>{"Ignoring unreadable user defaults " + path + ": " + c.reason +
                                                "; the file was moved to " + aside}));
            // The next save writes a fresh file; the unreadable one survives beside it.
            defaults.SetInteger("k", 1);
            EXPECT_TRUE(defaults.Synchronize());
        }
        // The bytes are compared after the save, which shows that neither the move nor the new
        // file altered the original content.
        EXPECT_EQ(ioskit_test::ReadTextFile(aside), c.text);
        EXPECT_EQ(UserDefaults(path).IntegerForKey("k"), 1);
    }
}

TEST_F(UserDefaultsTest, AnUnreadableFileThatCannotBeMovedIsNeverWrittenOver)
{
    const std::string path = root + "/prefs.plist";
    // The loop below takes 100 names: ".unreadable" and ".unreadable.1" to ".unreadable.99". With
    // no free name left, the store must give up on moving the file.
    ioskit_test::WriteTextFile(path, "garbage");
    // Every name the file could be moved to is taken by an earlier unreadable file.
    for (int i = 0; i < 100; ++i)
        ioskit_test::WriteTextFile(path + ".unreadable" + (i > 0 ? "." + std::to_string(i) : ""), "older");
    CapturedPlatformLog().clear();
    {
        UserDefaults defaults(path);
        defaults.SetInteger("k", 1);
        // The value is accepted in memory, but saving is refused, because writing would destroy
        // the only copy of the unreadable content.
        EXPECT_FALSE(defaults.Synchronize());
    }
    // Log and file are checked after the store is gone, so a write or an extra message during its
    // destruction would show up here too.
    EXPECT_EQ(CapturedPlatformLog(),
              (std::vector<std::string>{"Ignoring unreadable user defaults " + path +
                                            ": XML error: No document element found; the file could not be moved "
                                            "aside and is not written over",
                                        "Could not write user defaults to " + path + ": an unreadable file is there"}));
    EXPECT_EQ(ioskit_test::ReadTextFile(path), "garbage");
}

TEST_F(UserDefaultsTest, DatesAreReadAndWrittenUnchanged)
{
    const std::string path = root + "/dates.plist";
    // This text is compared byte for byte at the end, so it must match the serializer's layout:
    // header, one tab per entry and keys in sorted order.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>firstRun</key>\n\t<date>2026-12-17T06:10:59Z</date>\n"
                             "\t<key>reference</key>\n\t<date>2001-01-01T00:00:00Z</date>\n"
                             "\t<key>score</key>\n\t<integer>3</integer>\n</dict>\n</plist>\n";
    ioskit_test::WriteTextFile(path, text);
    {
        UserDefaults defaults(path);
        const std::optional<Value> firstRun = defaults.ObjectForKey("firstRun");
        ASSERT_TRUE(firstRun.has_value());
        ASSERT_TRUE(firstRun->IsDate());
        // 2026-12-17T06:10:59Z is 1797487859 Unix seconds; the reference date is 978307200.
        EXPECT_EQ(firstRun->DateValue(), 1797487859.0 - 978307200.0);
        EXPECT_EQ(defaults.ObjectForKey("reference")->DateValue(), 0.0);
        // Another key changes; the dates are written back as they were read.
        defaults.SetInteger("score", 4);
        ASSERT_TRUE(defaults.Synchronize());
    }
    std::string expected = text;
    // The searched text is 11 characters long, so the replacement changes the score and leaves the
    // rest of the expected file as it was.
    expected.replace(expected.find("<integer>3<"), 11, "<integer>4<");
    EXPECT_EQ(ioskit_test::ReadTextFile(path), expected);
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndRetriedOnTheNextSynchronize)
{
    const std::string folder = root + "/blocked";
    // A plain file occupies the folder's name, so the folder cannot be created and the write
    // fails.
    ioskit_test::WriteTextFile(folder, "a file where the folder should be");
    UserDefaults defaults(folder + "/prefs.plist");
    defaults.SetInteger("k", 1);
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(CapturedPlatformLog(), (std::vector<std::string>{"Could not write user defaults to " + folder + "/prefs.plist"}));
    std::filesystem::remove(folder);
    // Nothing was set since the failure, so this passes only if the change was still marked as
    // unsaved. The write also has to create the folder, whose name has just become free.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_EQ(UserDefaults(folder + "/prefs.plist").IntegerForKey("k"), 1);
}
}
