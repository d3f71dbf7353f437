// Tests of the shared data store: the stored form of an item, the access group of the bundle, the unusable store
// and the items it clears.
#include "publisher_sdk/PelkSharedDataStore.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Keychain.h"
#include "publisher_sdk/PelladromeAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace
{
using pelk::PelkUtils::Bytes;
namespace store = pelk::PelkSharedDataStore;

// 36 bytes, none repeated, so a key taken short or reordered deciphers to something else.
const char* const kStoreTestKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20212223";

// The bytes 0 to 35, which is kStoreTestKeyHex in binary form. Tests use it to take stored values
// apart without going through the settings, so the two must be changed together.
Bytes StoreTestKey()
{
    Bytes key;
    for (uint8_t i = 0; i < 36; ++i)
        key.push_back(i);
    return key;
}

Bytes StoreTestBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// SetUp writes a valid key into the settings, UseBundle then starts the store as one particular
// app, and RawItem and PutRawItem reach the keychain behind the store's back. Tests that call only
// rc4, encodeItem or decodeItem pass the key themselves and need no bundle.
class PelkSharedDataStoreTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        // Written after the base set-up and before any UseBundle, which copies this file into the
        // bundle it makes.
        WriteSdkFile("settings.json", std::string(R"({"sdk.shared_store_key": ")") + kStoreTestKeyHex + "\"}");
    }

    void TearDown() override
    {
        // The store keeps the group and key it was started with, so it is reset before the next
        // test brings its own bundle.
        store::resetForTesting();
        SdkTestFixture::TearDown();
    }

    // A bundle of its own (its Info.plist naming the group, or none) and a home of its own beside the others, so
    // every bundle of a test shares the default keychain folder.
    void UseBundle(const std::string& name, const std::string& group)
    {
        const std::string bundle = root + "/" + name;
        std::filesystem::create_directories(bundle + "/PelladromeSDK.bundle");
        // Overwriting lets a test come back to an earlier bundle name, and takes whatever
        // settings.json holds now. A test that wants another key must write it before calling
        // UseBundle.
        std::filesystem::copy_file(sdkBundlePath + "/settings.json", bundle + "/PelladromeSDK.bundle/settings.json",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream plist(bundle + "/Info.plist", std::ios::trunc);
        plist << "<plist version=\"1.0\"><dict>";
        // An empty group leaves the key out of the plist altogether, instead of writing it with an
        // empty value.
        if (!group.empty())
            plist << "<key>Tavix_KeychainAccessGroup</key><string>" << group << "</string>";
        plist << "</dict></plist>";
        // Closed by hand so that the text is flushed to the file before the host is configured and
        // the store reads its group.
        plist.close();
        ioskit::HostConfig config;
        config.bundlePath = bundle;
        config.homePath = root + "/Home-" + name;
        ioskit::ConfigureHost(config);
        // The order matters: the host must point at the new bundle first, then the old bundle's
        // state is dropped, and only then does init take up the new group and key.
        store::resetForTesting();
        store::init();
    }

    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        // Counts lines, not occurrences. Tests expect exactly 1, which catches a repeated line as
        // well as a missing one.
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    // The keychain's raw value of an item of the group.
    static std::string RawItem(const std::string& group, const std::string& name)
    {
        ioskit::KeychainItem query;
        query.account = name;
        query.accessGroup = group;
        ioskit::KeychainItem found;
        // Only an expectation, so after a miss the helper goes on and returns an empty value; the
        // caller's own check then fails too.
        EXPECT_EQ(ioskit::KeychainCopyMatching(query, found), ioskit::kKeychainSuccess) << name;
        return found.valueData;
    }

    static void PutRawItem(const std::string& name, const std::string& value)
    {
        // The item names no access group, so UseBundle has to run first. The value goes in as
        // given, without the store's encoding.
        ioskit::KeychainItem item;
        item.account = name;
        item.valueData = value;
        ASSERT_EQ(ioskit::KeychainAdd(item), ioskit::kKeychainSuccess);
    }
};

TEST_F(PelkSharedDataStoreTest, Rc4GivesThePublishedKeystreamAndDeciphersWithTheSameCall)
{
    // The cipher's published vectors: key "Key" over "Plaintext", key "Wiki" over "pedia".
    const Bytes first = store::rc4(StoreTestBytes("Key"), StoreTestBytes("Plaintext"));
    EXPECT_EQ(first, (Bytes{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    EXPECT_EQ(store::rc4(StoreTestBytes("Wiki"), StoreTestBytes("pedia")), (Bytes{0x10, 0x21, 0xBF, 0x04, 0x20}));
    // RC4 XORs the data with a keystream, so enciphering twice restores it. The keystream must
    // start anew on each call: state left over from the two calls above would give other bytes
    // here.
    EXPECT_EQ(store::rc4(StoreTestBytes("Key"), first), StoreTestBytes("Plaintext"));
}

TEST_F(PelkSharedDataStoreTest, TheStoredFormIsTheFramedTextEncipheredPackedAndEncoded)
{
    // The expected length prefix, low byte first.
    struct Case {
        std::string text;
        uint8_t lengthLow;
        uint8_t lengthHigh;
    };
    // 300 bytes of two-byte characters: the length counts bytes; 70000 wraps to 70000 - 65536 = 4464 = 0x1170.
    std::string accented;
    // 150 characters of 2 bytes are 300 = 0x012C, stored as 2C then 01. Counting characters would
    // store 150 = 0x96 instead.
    for (int i = 0; i < 150; ++i)
        accented += "\xc3\xa9";
    std::string large(70000, 'x');
    // Both replacements keep the size at 70000. The marks at the two ends show that neither the
    // start nor the tail is lost when the length wraps.
    large.replace(0, 5, "first");
    large.replace(large.size() - 4, 4, "last");
    const Case cases[] = {
        {"", 0x00, 0x00},
        {R"({"id": 77, "username": "ada"})", 29, 0x00},
        {accented, 0x2C, 0x01},
        {large, 0x70, 0x11},
    };
    for (const Case& c : cases)
    {
        // The lines below undo the layers by hand in reverse: base64, then raw deflate (-15 means
        // no zlib header or checksum), then RC4, then the two length bytes. Checking only
        // encodeItem against decodeItem would miss a change made to both, which would leave items
        // already stored unreadable.
        const std::optional<std::string> value = store::encodeItem(c.text, StoreTestKey());
        ASSERT_TRUE(value.has_value()) << c.text.size();
        const std::optional<Bytes> packed = pelk::PelkUtils::zlibInflate(pelk::PelkUtils::base64Decode(*value), -15);
        ASSERT_TRUE(packed.has_value()) << c.text.size();
        const Bytes framed = store::rc4(StoreTestKey(), *packed);
        // The full text is stored even when its length does not fit the prefix: 70000 gives 70002
        // bytes.
        ASSERT_EQ(framed.size(), c.text.size() + 2);
        EXPECT_EQ(framed[0], c.lengthLow) << c.text.size();
        EXPECT_EQ(framed[1], c.lengthHigh) << c.text.size();
        EXPECT_EQ(std::string(framed.begin() + 2, framed.end()), c.text);
        // For the large text the prefix says 4464, yet all 70000 bytes must come back, so
        // decodeItem cannot cut the text at the prefix.
        EXPECT_EQ(store::decodeItem(*value, StoreTestKey()), c.text) << c.text.size();
    }
}

TEST_F(PelkSharedDataStoreTest, AValueThatDoesNotDecodeReadsAsNoneWithItsLine)
{
    pelk::setDebug(true);
    // This one inflates well but yields a single byte, too short for the two length bytes. It gets
    // past unpacking and fails at the next stage, which has its own log line.
    const std::optional<Bytes> oneByte = pelk::PelkUtils::zlibDeflate(Bytes{0x41}, -15);
    ASSERT_TRUE(oneByte.has_value());
    struct Case {
        std::string value;
        const char* line;
    };
    // The first three fail before any deciphering: one is outside the base64 alphabet, two are
    // base64 of something that is no deflate stream. They therefore share the decompress line.
    const Case cases[] = {
        {"!!!!", pelk::kKeyStoreDecompressLog},
        // 0x07: a last block of the reserved type, so no raw deflate.
        {pelk::PelkUtils::base64Encode(Bytes{0x07, 0x00}), pelk::kKeyStoreDecompressLog},
        {pelk::PelkUtils::base64Encode(StoreTestBytes("not a deflate stream at all")), pelk::kKeyStoreDecompressLog},
        {pelk::PelkUtils::base64Encode(*oneByte), pelk::kKeyStoreDecryptLog},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, since three of them expect the same text and the count would
        // otherwise add up.
        ClearLog();
        EXPECT_EQ(store::decodeItem(c.value, StoreTestKey()), std::nullopt) << c.value;
        EXPECT_EQ(CountLines(c.line), 1u) << c.value;
    }
}

TEST_F(PelkSharedDataStoreTest, AnItemThatInflatesPastTheBoundReadsAsNone)
{
    pelk::setDebug(true);
    // Of the 3 extra bytes two make room for the length prefix and the third goes past the text
    // limit. Zeros pack very small, so the bound has to act on the inflated size, not on that of
    // the stored value.
    const std::optional<Bytes> huge = pelk::PelkUtils::zlibDeflate(Bytes(store::kItemMaxBytes + 3, 0), -15);
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(store::decodeItem(pelk::PelkUtils::base64Encode(*huge), StoreTestKey()), std::nullopt);
    EXPECT_EQ(CountLines(pelk::kKeyStoreDecompressLog), 1u);
}

TEST_F(PelkSharedDataStoreTest, BundlesOfOneGroupShareItemsAndAnotherGroupSeesNone)
{
    UseBundle("GameA", "TEAM.com.pelladrome.shared");
    EXPECT_EQ(store::accessGroup(), "TEAM.com.pelladrome.shared");
    store::setItem("session_expired", std::string(R"({"id": 77, "expired": "true"})"));
    store::setItem("empty", std::string());
    // Read from the keychain directly, to show that the item lies under the group and in encoded
    // form.
    const std::string raw = RawItem("TEAM.com.pelladrome.shared", "session_expired");
    EXPECT_EQ(store::decodeItem(raw, StoreTestKey()), R"({"id": 77, "expired": "true"})");
    // The empty text is two zero length bytes, read back as the empty text, not as none.
    const std::optional<Bytes> emptyPacked =
        pelk::PelkUtils::zlibInflate(pelk::PelkUtils::base64Decode(RawItem("TEAM.com.pelladrome.shared", "empty")), -15);
    ASSERT_TRUE(emptyPacked.has_value());
    EXPECT_EQ(store::rc4(StoreTestKey(), *emptyPacked), (Bytes{0, 0}));

    UseBundle("GameB", "TEAM.com.pelladrome.shared");
    EXPECT_EQ(store::getItem("session_expired"), R"({"id": 77, "expired": "true"})");
    // An empty text and an item never written are different answers; the next line shows the other
    // one.
    EXPECT_EQ(store::getItem("empty"), std::string());
    EXPECT_EQ(store::getItem("never_written"), std::nullopt);
    store::setItem("session_expired", std::string("changed by B"));

    UseBundle("OtherMaker", "OTHER.com.elsewhere");
    EXPECT_EQ(store::getItem("session_expired"), std::nullopt);
    // The same item name in another group. If groups were mixed up, this write would replace the
    // value that GameA reads below.
    store::setItem("session_expired", std::string("other"));

    UseBundle("GameA", "TEAM.com.pelladrome.shared");
    // GameA was started afresh, so B's value comes from the shared keychain and not from anything
    // A remembered.
    EXPECT_EQ(store::getItem("session_expired"), "changed by B");
    struct stat info {};
    ASSERT_EQ(stat(ioskit::KeychainFilePath("TEAM.com.pelladrome.shared").c_str(), &info), 0);
    // Only the owner may read or write the group's file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PelkSharedDataStoreTest, WithoutAUsableGroupOrKeyReadsAreNoneWritesDroppedAndTheWarningComesOnce)
{
    // A null keyJson leaves settings.json as it is. The cases run in order and a written key
    // stays, so a new case relying on the valid key from SetUp must come before the two that
    // replace it.
    struct Case {
        const char* group;
        const char* keyJson;
        const char* line;
    };
    // The group becomes part of a file path, so "../outside" must be refused. The keys fail in two
    // ways: "0011" is 2 bytes instead of 36, and the last has the right length but starts with
    // "zz", which is not hexadecimal.
    const Case cases[] = {
        {"", nullptr, pelk::kKeychainUnavailableLog},
        {"../outside", nullptr, pelk::kKeychainUnavailableLog},
        {"TEAM.shared", R"({"sdk.shared_store_key": "0011"})", pelk::kSharedStoreKeyInvalidLog},
        {"TEAM.shared", R"({"sdk.shared_store_key": "zz0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20212223"})",
         pelk::kSharedStoreKeyInvalidLog},
    };
    for (const Case& c : cases)
    {
        if (c.keyJson != nullptr)
            WriteSdkFile("settings.json", c.keyJson);
        ClearLog();
        // The pointer difference is the case's index, giving Bundle-0 to Bundle-3, a new folder
        // and home for each case.
        UseBundle(std::string("Bundle-") + std::to_string(&c - cases), c.group);
        // A bad key also takes away a valid group: the store is usable with both or not at all.
        EXPECT_EQ(store::accessGroup(), std::nullopt) << c.group;
        store::setItem("item", std::string("value"));
        store::setItem("item", std::string("again"));
        EXPECT_EQ(store::getItem("item"), std::nullopt);
        EXPECT_EQ(store::getItem("item"), std::nullopt);
        EXPECT_EQ(CountLines(c.line), 1u) << c.group;
        // For a bad key the general line comes in addition to the key's own line. For a bad group
        // it is the same line counted twice. Two writes and two reads must not repeat it.
        EXPECT_EQ(CountLines(pelk::kKeychainUnavailableLog), 1u) << c.group;
        // The group's own seed item may be there; the dropped writes are not.
        ioskit::KeychainItem query;
        query.account = "item";
        ioskit::KeychainItem found;
        EXPECT_NE(ioskit::KeychainCopyMatching(query, found), ioskit::kKeychainSuccess) << c.group;
    }
}

TEST_F(PelkSharedDataStoreTest, AnItemOfRandomBytesReadsAsNoneAndAWriteReplacesIt)
{
    UseBundle("GameA", "TEAM.shared");
    // The length 12 is needed because the second byte is zero: without it the string would end
    // after the first byte.
    PutRawItem("session_expired", std::string("\x9c\x00\xff\x13garbage\x01", 12));
    int status = 0;
    EXPECT_EQ(store::getItem("session_expired", &status), std::nullopt);
    // The keychain read itself worked; it was the value that did not decode, and that is not
    // reported as a keychain error.
    EXPECT_EQ(status, 0);
    store::setItem("session_expired", std::string("mark"));
    EXPECT_EQ(store::getItem("session_expired"), "mark");
    // Writing no value is ignored: it does not delete the item. Removal goes through
    // clearSharedData.
    store::setItem("session_expired", std::nullopt);
    EXPECT_EQ(store::getItem("session_expired"), "mark");
}

TEST_F(PelkSharedDataStoreTest, AKeychainThatFailsTheReadIsToldApartFromAnAbsentItem)
{
    UseBundle("GameA", "TEAM.shared");
    int status = 0;
    EXPECT_EQ(store::getItem("absent", &status), std::nullopt);
    EXPECT_EQ(status, 0);
    // A folder where the lock file belongs: the keychain cannot take its lock.
    std::filesystem::remove(ioskit::KeychainFilePath("TEAM.shared") + ".lock");
    // A folder cannot be created over an existing file, which is why the lock file is removed
    // first.
    std::filesystem::create_directories(ioskit::KeychainFilePath("TEAM.shared") + ".lock");
    EXPECT_EQ(store::getItem("absent", &status), std::nullopt);
    // Both reads give no value, and only the status separates "nothing stored" (0) from "could not
    // look". A caller that ignores it would take a failing keychain for an empty one.
    EXPECT_EQ(status, ioskit::kKeychainIOError);
}

TEST_F(PelkSharedDataStoreTest, ClearingRemovesOnlyTheSdksOwnItems)
{
    // Two of the item names are built from the domain, so it is set before any name is used. The
    // third, session_expired, carries no domain.
    pelk::setDomain("api.example.test");
    UseBundle("GameA", "TEAM.shared");
    EXPECT_EQ(store::userDataItemName(), "api.example.test.user_data");
    EXPECT_EQ(store::cookiesItemName(), "api.example.test.cookies");
    const std::string own[] = {"api.example.test.user_data", "session_expired", "api.example.test.cookies"};
    for (const std::string& name : own)
        store::setItem(name, "of " + name);
    // Same group but not one of the SDK's names, so clearing by group alone would wrongly remove
    // it.
    store::setItem("another.app.token", std::string("kept"));
    ioskit::KeychainItem password;
    // Same account name as an SDK item but another item class: the clearing must match the class
    // too.
    password.itemClass = ioskit::KeychainClass::InternetPassword;
    password.account = "session_expired";
    password.valueData = "kept too";
    ASSERT_EQ(ioskit::KeychainAdd(password), ioskit::kKeychainSuccess);

    store::clearSharedData();
    for (const std::string& name : own)
        EXPECT_EQ(store::getItem(name), std::nullopt) << name;
    EXPECT_EQ(store::getItem("another.app.token"), "kept");
    ioskit::KeychainItem found;
    ASSERT_EQ(ioskit::KeychainCopyMatching(password, found), ioskit::kKeychainSuccess);
    EXPECT_EQ(found.valueData, "kept too");
    // The domain was set for the whole process, not for this store, so it is undone here to keep
    // it out of later tests.
    pelk::setDomain(std::string());
}
}
