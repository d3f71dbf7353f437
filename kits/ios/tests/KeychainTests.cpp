// Tests of the keychain file store: the bundle's group, items by class, account and service, the private file and
// files that are not ours.
#include "kits/ios/Keychain.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class KeychainTest : public ioskit_test::HostFixture
{
protected:
    void UseGroup(const std::string& group)
    {
        ioskit_test::WriteTextFile(bundlePath + "/Info.plist",
                                   "<plist version=\"1.0\"><dict><key>Tavix_KeychainAccessGroup</key><string>" +
                                       group + "</string></dict></plist>");
        Reconfigure();
    }

    static ioskit::KeychainItem Item(const std::string& account, const std::string& data = {})
    {
        ioskit::KeychainItem item;
        item.account = account;
        item.valueData = data;
        return item;
    }
};

TEST_F(KeychainTest, TheFolderIsBesideTheHomeUnlessSet)
{
    EXPECT_EQ(ioskit::KeychainFolder(), root + "/Keychains");
    config.keychainPath = root + "/Elsewhere";
    Reconfigure();
    EXPECT_EQ(ioskit::KeychainFolder(), root + "/Elsewhere");
    EXPECT_EQ(ioskit::KeychainFilePath("a.b"), root + "/Elsewhere/a.b.keychain");
}

TEST_F(KeychainTest, OnlyAPlainGroupNameIsUsable)
{
    struct Case {
        const char* group;
        const char* expected;
    };
    const Case cases[] = {
        {"ABCDE12345.com.pelladrome.shared", "ABCDE12345.com.pelladrome.shared"},
        {"team_1-x", "team_1-x"},
        {"../escape", ""},
        {".hidden", ""},
        {"a/b", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        UseGroup(c.group);
        EXPECT_EQ(ioskit::KeychainBundleAccessGroup(), c.expected) << c.group;
    }
    UseGroup("../escape");
    EXPECT_EQ(ioskit::KeychainAdd(Item("user", "v")), ioskit::kKeychainMissingEntitlement);
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.keychain"));
}

TEST_F(KeychainTest, ItemsAreFoundByClassAccountAndServiceInTheOwnGroupOnly)
{
    UseGroup("grp.one");
    EXPECT_EQ(ioskit::KeychainAdd(Item("user", "first")), ioskit::kKeychainSuccess);
    EXPECT_EQ(ioskit::KeychainAdd(Item("user", "again")), ioskit::kKeychainDuplicateItem);
    ioskit::KeychainItem other = Item("user", "internet");
    other.itemClass = ioskit::KeychainClass::InternetPassword;
    EXPECT_EQ(ioskit::KeychainAdd(other), ioskit::kKeychainSuccess);
    ioskit::KeychainItem withService = Item("user", "serviced");
    withService.service = "svc";
    EXPECT_EQ(ioskit::KeychainAdd(withService), ioskit::kKeychainSuccess);

    ioskit::KeychainItem found;
    ASSERT_EQ(ioskit::KeychainCopyMatching(Item("user"), found), ioskit::kKeychainSuccess);
    EXPECT_EQ(found.valueData, "first");
    EXPECT_EQ(found.accessGroup, "grp.one");
    ASSERT_EQ(ioskit::KeychainCopyMatching(withService, found), ioskit::kKeychainSuccess);
    EXPECT_EQ(found.valueData, "serviced");
    EXPECT_EQ(ioskit::KeychainCopyMatching(Item("nobody"), found), ioskit::kKeychainItemNotFound);

    ioskit::KeychainItem foreign = Item("user");
    foreign.accessGroup = "grp.two";
    EXPECT_EQ(ioskit::KeychainCopyMatching(foreign, found), ioskit::kKeychainMissingEntitlement);

    // Bytes of every value, the zero byte among them, come back as they went in.
    const std::string binary("\x00\xff\x10z", 4);
    EXPECT_EQ(ioskit::KeychainUpdate(Item("user"), binary), ioskit::kKeychainSuccess);
    ASSERT_EQ(ioskit::KeychainCopyMatching(Item("user"), found), ioskit::kKeychainSuccess);
    EXPECT_EQ(found.valueData, binary);
    EXPECT_EQ(ioskit::KeychainUpdate(Item("nobody"), "x"), ioskit::kKeychainItemNotFound);

    EXPECT_EQ(ioskit::KeychainDelete(Item("user")), ioskit::kKeychainSuccess);
    EXPECT_EQ(ioskit::KeychainDelete(Item("user")), ioskit::kKeychainItemNotFound);
    EXPECT_EQ(ioskit::KeychainCopyMatching(Item("user"), found), ioskit::kKeychainItemNotFound);
    ASSERT_EQ(ioskit::KeychainCopyMatching(other, found), ioskit::kKeychainSuccess);
    EXPECT_EQ(found.valueData, "internet");
}

TEST_F(KeychainTest, TheGroupFileIsPrivateToTheUser)
{
    UseGroup("grp.one");
    ASSERT_EQ(ioskit::KeychainAdd(Item("user", "v")), ioskit::kKeychainSuccess);
    struct stat info {};
    ASSERT_EQ(stat(ioskit::KeychainFilePath("grp.one").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, AFileThatIsNotOursIsMovedAsideAndAFreshOneStarts)
{
    UseGroup("grp.one");
    const std::string path = ioskit::KeychainFilePath("grp.one");
    const std::string tooLarge(ioskit::kKeychainFileMaxBytes + 1, ' ');
    const char* contents[] = {
        "one line",
        R"({"version": 2, "items": []})",
        R"({"version": 1, "items": [{"class": "genp", "account": "a", "service": "", "data": "0g"}]})",
        R"({"version": 1, "items": {}})",
        tooLarge.c_str(),
    };
    for (const char* content : contents)
    {
        std::filesystem::remove_all(root + "/Keychains");
        std::filesystem::create_directories(root + "/Keychains");
        ioskit_test::WriteTextFile(path, content);
        ioskit_test::CapturedPlatformLog().clear();
        ioskit::KeychainItem found;
        EXPECT_EQ(ioskit::KeychainCopyMatching(Item("a"), found), ioskit::kKeychainItemNotFound)
            << std::string(content).substr(0, 40);
        ASSERT_EQ(ioskit_test::ReadTextFile(path + ".unreadable"), content);
        ASSERT_EQ(ioskit_test::CapturedPlatformLog().size(), 1u);
        EXPECT_NE(ioskit_test::CapturedPlatformLog()[0].find(path + ".unreadable"), std::string::npos);
        EXPECT_EQ(ioskit::KeychainAdd(Item("a", "fresh")), ioskit::kKeychainSuccess);
        ASSERT_EQ(ioskit::KeychainCopyMatching(Item("a"), found), ioskit::kKeychainSuccess);
        EXPECT_EQ(found.valueData, "fresh");
    }
}

TEST_F(KeychainTest, AGroupFileThatCannotBeLockedIsAnInputOutputError)
{
    UseGroup("grp.one");
    std::filesystem::create_directories(ioskit::KeychainFilePath("grp.one") + ".lock");
    ioskit::KeychainItem found;
    EXPECT_EQ(ioskit::KeychainCopyMatching(Item("a"), found), ioskit::kKeychainIOError);
    EXPECT_EQ(ioskit::KeychainAdd(Item("a", "v")), ioskit::kKeychainIOError);
}
}
