// Tests of the asset-file reader on hand-written files: header and metadata forms, refusals, object reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core/ThreadNewLabel.h"
#include "object/PersistentObjectLoader.h"
#include "persistence/tests/AssetFileTestSupport.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Exercises the asset-file reader on byte images built by hand, so the expectations rest on the
// stored layout and not on the asset-file writer. A test takes either the literal version 9 image
// or a FixtureFile with a few fields changed, turns it into bytes and hands them to OpenBytes,
// which opens the file from memory and returns the outcome together with the logged messages.
// Tests that go on to ReadObject depend on the class registration and reference mapping of the
// base fixture, and delete the objects they get back. The last test goes through a real file on
// disk, where messages carry the path and offsets can be shifted.
const char kCorrupted[] = "Failed to read file 'none' because it is corrupted.";
// Logged when the type tree flag is nonzero. It is a warning and not a refusal: the open still
// succeeds and the objects are read as usual.
const char kTypeTreeWarning[] = "Serialized file contains typetrees but the target can't use them. Will ignore typetrees.";

// A refused platform logs this text first and kCorrupted after it. The number is printed as a
// signed value, so a stored 0xFFFFFFFF shows up as -1.
std::string PlatformMessage(int platform)
{
    return "The file can not be loaded because it was created for another build target that is not compatible with "
           "this platform.\nPlease make sure to build asset bundles using the build target platform that it is used "
           "by.\nFile's Build target is: " +
           std::to_string(platform);
}

// A file opened from memory has no path, so its messages name it 'none'. The stored text is quoted
// whole, including a second line if it has one.
std::string VersionMessage(const std::string& actual)
{
    return "Invalid serialized file version. File: \"none\". Expected version: 1.0.0f1. Actual version: " + actual + ".";
}

// Version 9, little-endian metadata, one TextAsset (local ID 3) of 20 bytes and one external reference.
const std::vector<uint8_t> kVersionNineFile = [] {
    // The sizes in the header follow from the fields below: 24 bytes up to the object count, 20
    // for the entry, 4 for the external count, 35 for the external record and 1 for the trailing
    // text make 84. With the 20 header bytes the metadata ends at 104, the padding runs to 108,
    // and 20 data bytes bring the file to 128. A change to any text here has to be carried into
    // these numbers.
    FixtureBytes file;
    file.Big32(84)                           // metadata size
        .Big32(128)                          // file size
        .Big32(9)                            // version
        .Big32(108)                          // data offset
        .Byte(0).Byte(0).Byte(0).Byte(0);    // little-endian metadata, reserved
    file.Text("1.0.0f1")                     // engine version (8 bytes)
        .Little32(9)                         // target platform
        .Little32(0)                         // no type trees
        .Little32(0)                         // 4-byte local IDs
        .Little32(1)                         // object count
        .Little32(3)                         //   local ID
        .Little32(0)                         //   byte start, from the data offset
        .Little32(20)                        //   byte size
        .Little32(49)                        //   type ID
        .Word16(49, false)                   //   class ID
        .Word16(0, false)                    //   not destroyed
        .Little32(1)                         // external reference count
        .Text("")                            //   unused text
        .Little32(0x11111111).Little32(0x22222222).Little32(0x33333333).Little32(0x44444444)  // GUID
        .Little32(2)                         //   type
        .Text("shared.assets")               //   path (14 bytes)
        .Text("")                            // trailing text
        .PadTo(108);                         // up to the data offset
    file.Append(AssetTestObjectBytes(7, "abc", 0, 5));  // 20 bytes at 108
    return file.Bytes();
}();

// The defaults describe the default data of FixtureFile: 20 bytes from the data offset, stored as
// class 49. A nonzero destroyed field keeps the entry in the table but makes the reader treat the
// object as not present.
struct FixtureEntry
{
    int32_t localID = 1;
    uint32_t byteStart = 0;
    uint32_t byteSize = 20;
    int32_t typeID = 49;
    int16_t classID = 49;
    uint16_t destroyed = 0;
};

// Any version's layout from the tables, so each case changes only what it is about.
struct FixtureFile
{
    uint32_t version = 9;
    bool bigEndian = false;
    std::string engineVersion = "1.0.0f1";
    int32_t platform = 9;
    // Just the flag is written, no tree data follows it. The reader accepts that because it
    // ignores type trees.
    uint32_t typeTrees = 0;
    bool wideIDs = false;
    std::vector<FixtureEntry> entries = {FixtureEntry()};
    // The marker is -100 and not -1 so that small negative counts such as -1 and -5 can be stored
    // as they are and tested for refusal.
    int32_t objectCount = -100;      // stored count; -100 means the number of entries
    int32_t externalCount = -100;
    std::vector<FileIdentifier> externals;
    // This takes 20 bytes, matching the default byteSize: 4 for the value, 4 for the text length,
    // 1 for "x" with 3 of padding, and 8 for the reference.
    std::vector<uint8_t> data = AssetTestObjectBytes(1, "x", 0, 0);
    // Moves the end of the data block without touching the entries, so an entry can be larger than
    // the object or end exactly at the limit.
    uint32_t dataPad = 0;            // bytes after the data

    // Builds the metadata block without the endianness byte, which belongs to the header in
    // version 9 and precedes this block in older files. The fields depend on the version: platform
    // from 8, engine text and ID width flag from 7, the unused text of an external from 6, its
    // GUID and type and the trailing text from 5.
    std::vector<uint8_t> Metadata() const
    {
        FixtureBytes metadata;
        const bool big = bigEndian;
        if (version >= 7)
            metadata.Text(engineVersion);
        if (version >= 8)
            metadata.Word32(static_cast<uint32_t>(platform), big);
        metadata.Word32(typeTrees, big);
        if (version >= 7)
            metadata.Word32(wideIDs ? 1 : 0, big);
        // A stored count may disagree with the number of entries that follow. That is how the
        // count tests produce a table that claims more than the block holds.
        metadata.Word32(static_cast<uint32_t>(objectCount == -100 ? int32_t(entries.size()) : objectCount), big);
        for (const FixtureEntry& entry : entries)
        {
            // The low half is the first word in little-endian order and the second word in
            // big-endian order, so the two words trade places. For ID 4 the little-endian words
            // are 4, 0xDEAD and the big-endian ones 0xDEAD, 4.
            if (wideIDs)
            {
                // The low half holds the ID; the high half is junk the reader must ignore.
                metadata.Word32(big ? 0xDEAD : static_cast<uint32_t>(entry.localID), big);
                metadata.Word32(big ? static_cast<uint32_t>(entry.localID) : 0xDEAD, big);
            }
            else
                metadata.Word32(static_cast<uint32_t>(entry.localID), big);
            metadata.Word32(entry.byteStart, big)
                .Word32(entry.byteSize, big)
                .Word32(static_cast<uint32_t>(entry.typeID), big)
                .Word16(static_cast<uint16_t>(entry.classID), big)
                .Word16(entry.destroyed, big);
        }
        metadata.Word32(static_cast<uint32_t>(externalCount == -100 ? int32_t(externals.size()) : externalCount), big);
        for (const FileIdentifier& external : externals)
        {
            if (version >= 6)
                metadata.Text("unused");
            if (version >= 5)
            {
                for (uint32_t word : external.guid)
                    metadata.Word32(word, big);
                metadata.Word32(static_cast<uint32_t>(external.type), big);
            }
            metadata.Text(external.pathName);
        }
        if (version >= 5)
            metadata.Text("trailing");
        return metadata.Bytes();
    }

    // Version 9: header, metadata, data. Older: header, data (objects count from offset 0), then the
    // endianness byte and metadata at the end.
    std::vector<uint8_t> Bytes() const
    {
        // The metadata is built before the header because the header in front of it stores its
        // size, and in version 9 also the data offset that depends on it.
        const std::vector<uint8_t> metadata = Metadata();
        FixtureBytes file;
        if (version >= 9)
        {
            // Rounds the end of the metadata up to a multiple of 16. The default fixture has 57
            // metadata bytes, so 20 + 57 = 77 becomes a data offset of 80, and with 20 data bytes
            // the file size is 100.
            const uint32_t dataOffset = static_cast<uint32_t>((20 + metadata.size() + 15) & ~size_t(15));
            file.Big32(static_cast<uint32_t>(metadata.size()))
                .Big32(static_cast<uint32_t>(dataOffset + data.size() + dataPad))
                .Big32(version)
                .Big32(dataOffset)
                .Byte(bigEndian ? 1 : 0).Byte(0).Byte(0).Byte(0)
                .Append(metadata)
                .PadTo(dataOffset)
                .Append(data)
                .PadTo(dataOffset + data.size() + dataPad);
            return file.Bytes();
        }
        // The endianness byte in front of the metadata counts towards its size in these versions.
        // The default version 8 file has 57 + 1 = 58 bytes of it, starting at 40, which makes 98
        // in total.
        const uint32_t metadataSize = static_cast<uint32_t>(metadata.size() + 1);
        const uint32_t dataEnd = static_cast<uint32_t>(20 + data.size() + dataPad);
        // The header keeps its 20 bytes, with zeros where version 9 has the data offset and the
        // endianness byte. Header words are big-endian whatever the metadata uses.
        file.Big32(metadataSize).Big32(dataEnd + metadataSize).Big32(version).Big32(0).Big32(0);
        file.Append(data).PadTo(dataEnd).Byte(bigEndian ? 1 : 0).Append(metadata);
        return file.Bytes();
    }
};

// Entries of the older layouts start after the 20 header bytes.
FixtureFile OlderFile(uint32_t version)
{
    FixtureFile file;
    file.version = version;
    // There is no data offset to add in these versions, so an entry left at 0 would point at the
    // header instead of the object.
    file.entries[0].byteStart = 20;
    return file;
}

struct OpenResult
{
    bool ok = false;
    std::vector<std::string> messages;
};

// Opens byte images through the in-memory source and owns those sources. The fixture's members
// outlive the local AssetFile variables of a test body, so the blocks are still there whenever
// such a file reads from them.
class AssetFileReaderTest : public AssetFileTest
{
protected:
    // The bytes stay alive for the rest of the test, as the file reads them on demand.
    OpenResult OpenBytes(const std::vector<uint8_t>& bytes, AssetFile& file, uint32_t options = 0)
    {
        // The capture starts before the open and ends with this function, so the result holds the
        // messages of the open alone. Tests that check the messages of object reads set up a
        // capture of their own.
        LogCapture capture;
        m_Sources.push_back(std::make_unique<MemoryAssetSource>(bytes));
        OpenResult result;
        result.ok = m_Sources.back()->Open(file, options);
        result.messages = LogMessages(capture.Texts());
        return result;
    }

    std::vector<std::unique_ptr<MemoryAssetSource>> m_Sources;
};
} // namespace

TEST_F(AssetFileReaderTest, HandWrittenVersionNineFileReadsItsTablesAndObject)
{
    AssetFile file;
    ASSERT_TRUE(OpenBytes(kVersionNineFile, file).ok);
    EXPECT_EQ(file.GetEngineVersion(), "1.0.0f1");
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    EXPECT_FALSE(file.IsBigEndian());
    EXPECT_TRUE(file.IsLoadedFromMemory());
    // No options were passed to the open, yet the file reports 0x100. The object read below sees
    // the same value with bit 0x1 added.
    EXPECT_EQ(file.GetOptions(), 0x100u);
    ASSERT_EQ(file.GetObjects().Size(), 1u);
    const AssetObjectEntry& entry = file.GetObjects()[0];
    EXPECT_EQ(entry.localID, 3);
    EXPECT_EQ(entry.byteStart, 108u);  // includes the data offset
    EXPECT_EQ(entry.byteSize, 20u);
    EXPECT_EQ(entry.classID, 49);
    ASSERT_EQ(file.GetExternalReferences().size(), 1u);
    const FileIdentifier& external = file.GetExternalReferences()[0];
    EXPECT_EQ(external.pathName, "shared.assets");
    EXPECT_EQ(external.type, 2);
    EXPECT_EQ(external.guid[0], 0x11111111u);
    EXPECT_EQ(external.guid[3], 0x44444444u);

    Object* object = nullptr;
    // The first argument is the local ID in the file and the second the instance ID the new object
    // gets. With true as the fourth argument the object ends up persistent, which the checks below
    // confirm.
    file.ReadObject(3, 40, kCreateObjectDefault, true, object);
    ASSERT_NE(object, nullptr);
    auto* read = static_cast<AssetTestObject*>(object);
    EXPECT_EQ(read->m_Value, 7);
    EXPECT_EQ(read->m_Label, "abc");
    EXPECT_EQ(read->m_Other.GetInstanceID(), 5);  // file 0, path 5 through the manager's mapping
    EXPECT_TRUE(read->IsPersistent());
    EXPECT_EQ(read->GetInstanceID(), 40);
    EXPECT_EQ(FindLoadedObject(40), object);
    EXPECT_EQ(read->readOptions, 0x101u);
    // What the object reads is allocated as its own memory; the thread's plain new is back to its label after.
    EXPECT_EQ(read->readNewLabel, kMemBaseObject);
    EXPECT_EQ(GetThreadNewLabel(), kMemNewDelete);
    EXPECT_EQ(read->GetHideFlags(), 0);
    // The object is registered under instance ID 40 and the test owns it, so it has to go before
    // the next test starts.
    DeleteObjectNow(object);
}

TEST_F(AssetFileReaderTest, HeaderRefusals)
{
    struct HeaderCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool expectOk;
    };
    // One byte short of the 20-byte header, so the reader must refuse before it can take the
    // header fields.
    std::vector<uint8_t> nineteen(kVersionNineFile.begin(), kVersionNineFile.begin() + 19);
    // Overwrites one big-endian header word in a copy, as the vector is passed by value; the
    // shared image stays unchanged for the next case. The word offsets are 0 for the metadata
    // size, 4 for the file size, 8 for the version and 12 for the data offset.
    auto withWord = [](std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        return bytes;
    };
    auto withByte = [](std::vector<uint8_t> bytes, size_t offset, uint8_t value) {
        bytes[offset] = value;
        return bytes;
    };
    FixtureFile older = OlderFile(8);
    std::vector<uint8_t> olderBytes = older.Bytes();
    // The version 9 image is 128 bytes long, so a file size or data offset of 129 is the smallest
    // value out of range, and 200 metadata bytes after the header would end at 220. In the older
    // image the endianness byte sits directly before the metadata: 98 - 57 - 1 = 40. The two
    // unchanged images at the end show that the refusals come from the altered field and not from
    // the fixture.
    const HeaderCase cases[] = {
        {"19-byte source", nineteen, false},
        {"version 1", withWord(kVersionNineFile, 8, 1), false},
        {"version 10", withWord(kVersionNineFile, 8, 10), false},
        {"metadata size all ones", withWord(kVersionNineFile, 0, 0xFFFFFFFF), false},
        {"file size beyond the source", withWord(kVersionNineFile, 4, 129), false},
        {"data offset beyond the file size", withWord(kVersionNineFile, 12, 129), false},
        {"metadata beyond the file size", withWord(kVersionNineFile, 0, 200), false},
        {"endianness byte 2", withByte(kVersionNineFile, 16, 2), false},
        {"older: metadata size 0", withWord(olderBytes, 0, 0), false},
        {"older: metadata larger than the file", withWord(olderBytes, 0, 0x10000), false},
        {"older: endianness byte 2", withByte(olderBytes, olderBytes.size() - older.Metadata().size() - 1, 2), false},
        {"unchanged version 9", kVersionNineFile, true},
        {"unchanged version 8", olderBytes, true},
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssetFile file;
        const OpenResult result = OpenBytes(c.bytes, file);
        EXPECT_EQ(result.ok, c.expectOk);
        // A refused header has no message of its own.
        EXPECT_TRUE(result.messages.empty());
    }
}

TEST_F(AssetFileReaderTest, EveryVersionReadsItsOwnMetadataLayout)
{
    FileIdentifier external;
    external.pathName = "library/other";
    external.type = 3;
    // A value whose bytes all differ, placed in the second GUID word, reveals both a wrong byte
    // order and a word read from the wrong position.
    external.guid[1] = 0xABCD0123;
    for (uint32_t version : {9u, 8u, 7u, 6u, 5u, 4u, 2u})
    {
        SCOPED_TRACE(version);
        FixtureFile fixture = version >= 9 ? FixtureFile() : OlderFile(version);
        fixture.externals = {external};
        // Below version 7 there is no version text, so only a file announcing type trees passes with objects.
        if (version < 7)
            fixture.typeTrees = 1;
        AssetFile file;
        const OpenResult result = OpenBytes(fixture.Bytes(), file);
        ASSERT_TRUE(result.ok);
        // The vector has one element below version 7, where the type tree flag was set above, and
        // none from version 7 on.
        EXPECT_EQ(result.messages, std::vector<std::string>(version < 7 ? 1 : 0, kTypeTreeWarning));
        // A file without a platform field reports -2, the same value as a file that was never
        // opened, and passes the platform check.
        EXPECT_EQ(file.GetTargetPlatform(), version >= 8 ? 9 : -2);
        EXPECT_EQ(file.GetEngineVersion(), version >= 7 ? "1.0.0f1" : "");
        ASSERT_EQ(file.GetExternalReferences().size(), 1u);
        const FileIdentifier& read = file.GetExternalReferences()[0];
        EXPECT_EQ(read.pathName, "library/other");
        // Versions below 5 store just the path of an external, so its type and GUID must come back
        // as zeros.
        EXPECT_EQ(read.type, version >= 5 ? 3 : 0);
        EXPECT_EQ(read.guid[1], version >= 5 ? 0xABCD0123u : 0u);

        Object* object = nullptr;
        file.ReadObject(1, 0, kCreateObjectDefault, false, object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<AssetTestObject*>(object)->m_Label, "x");
        DeleteObjectNow(object);
    }
}

TEST_F(AssetFileReaderTest, TargetPlatformAndEngineVersionChecks)
{
    struct CheckCase
    {
        const char* name;
        std::string engineVersion;
        int32_t platform;
        uint32_t typeTrees;
        size_t objects;
        uint32_t options;
        bool expectOk;
        std::vector<std::string> messages;
    };
    // Two rules meet here. The platform is checked even for a file without objects, as the -1 case
    // shows. The engine version is checked unless the file has no objects, announces type trees or
    // is opened as built-in resources. A text whose second line is exactly "1" passes whatever its
    // first line says, while "10" fails, so a mere prefix match is not enough. In a refusal the
    // specific message comes before the general one.
    const CheckCase cases[] = {
        {"platform 9", "1.0.0f1", 9, 0, 1, 0, true, {}},
        {"platform 8", "1.0.0f1", 8, 0, 1, 0, false, {PlatformMessage(8), kCorrupted}},
        {"platform -1", "1.0.0f1", -1, 0, 0, 0, false, {PlatformMessage(-1), kCorrupted}},
        {"one character off", "1.0.0f2", 9, 0, 1, 0, false, {VersionMessage("1.0.0f2"), kCorrupted}},
        {"one character off, no objects", "1.0.0f2", 9, 0, 0, 0, true, {}},
        {"one character off, built-in resources", "1.0.0f2", 9, 0, 1, kAssetFileOptionBuiltinResources, true, {}},
        {"one character off, type trees", "1.0.0f2", 9, 1, 1, 0, true, {kTypeTreeWarning}},
        {"second line 1", "anything\n1", 9, 0, 1, 0, true, {}},
        {"second line 10", "anything\n10", 9, 0, 1, 0, false, {VersionMessage("anything\n10"), kCorrupted}},
        {"empty text", "", 9, 0, 1, 0, false, {VersionMessage(""), kCorrupted}},
    };
    for (const CheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureFile fixture;
        fixture.engineVersion = c.engineVersion;
        fixture.platform = c.platform;
        fixture.typeTrees = c.typeTrees;
        // Gives either one default entry or none. The data bytes stay in the file in both cases,
        // so just the table differs.
        fixture.entries.resize(c.objects);
        AssetFile file;
        const OpenResult result = OpenBytes(fixture.Bytes(), file, c.options);
        EXPECT_EQ(result.ok, c.expectOk);
        EXPECT_EQ(result.messages, c.messages);
    }
}

TEST_F(AssetFileReaderTest, EntryRangesAndCountsOutsideTheBlockFailTheOpen)
{
    struct RangeCase
    {
        const char* name;
        uint32_t version;
        uint32_t byteStart;
        uint32_t byteSize;
        uint32_t dataPad;
        int32_t objectCount;
        int32_t externalCount;
        bool expectOk;
    };
    // With 4 bytes of padding the data block has 24 bytes, so size 24 ends on the limit and 25 is
    // one too far. In version 8 the start counts from the beginning of the file: 20 + 24 = 44 is
    // where the metadata begins. Values from 0x80000000 up are negative as signed 32-bit numbers.
    // A count of INT32_MAX times 20 bytes per entry does not fit in 32 bits, so a limit check done
    // with such a product could wrap around and let it through.
    const RangeCase cases[] = {
        {"ends exactly at the limit", 9, 0, 24, 4, -100, -100, true},
        {"ends one byte further", 9, 0, 25, 4, -100, -100, false},
        {"negative size", 9, 0, 0x80000000u, 0, -100, -100, false},
        {"negative start", 9, 0x80000000u, 4, 0, -100, -100, false},
        {"older: ends exactly where the metadata starts", 8, 20, 24, 4, -100, -100, true},
        {"older: runs into the metadata", 8, 20, 25, 4, -100, -100, false},
        {"negative object count", 9, 0, 20, 0, -1, -100, false},
        {"object count beyond the block", 9, 0, 20, 0, 1000, -100, false},
        {"object count at INT32_MAX", 9, 0, 20, 0, INT32_MAX, -100, false},
        {"negative external count", 9, 0, 20, 0, -100, -5, false},
        {"external count beyond the block", 9, 0, 20, 0, -100, 3, false},
    };
    for (const RangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixtureFile fixture = c.version >= 9 ? FixtureFile() : OlderFile(c.version);
        fixture.entries[0].byteStart = c.byteStart;
        fixture.entries[0].byteSize = c.byteSize;
        fixture.dataPad = c.dataPad;
        fixture.objectCount = c.objectCount;
        fixture.externalCount = c.externalCount;
        AssetFile file;
        const OpenResult result = OpenBytes(fixture.Bytes(), file);
        EXPECT_EQ(result.ok, c.expectOk);
        // Unlike the header refusals, an error in the tables is reported, and with the general
        // message alone.
        EXPECT_EQ(result.messages, std::vector<std::string>(c.expectOk ? 0 : 1, kCorrupted));
    }
}

TEST_F(AssetFileReaderTest, WideLocalIDsTakeTheLowHalfOfEightBytes)
{
    FixtureFile fixture;
    fixture.wideIDs = true;
    fixture.entries = {FixtureEntry{}, FixtureEntry{}};
    fixture.entries[0].localID = 4;
    fixture.entries[1].localID = 9;
    // The reader turns class ID 1012 into 1011 in both ID fields of an entry, which the
    // expectations at the end check. The size of 0 keeps the entry within the data, as nothing is
    // read from it here.
    fixture.entries[1].classID = 1012;
    fixture.entries[1].typeID = 1012;
    fixture.entries[1].byteSize = 0;
    const std::vector<uint8_t> metadata = fixture.Metadata();
    // Version text 8, platform 4, flags 8, count 4, two 24-byte entries, external count 4, trailing text 9.
    EXPECT_EQ(metadata.size(), 8u + 4 + 8 + 4 + 48 + 4 + 9);
    AssetFile file;
    ASSERT_TRUE(OpenBytes(fixture.Bytes(), file).ok);
    ASSERT_EQ(file.GetObjects().Size(), 2u);
    EXPECT_EQ(file.GetObjects()[0].localID, 4);
    EXPECT_EQ(file.GetObjects()[1].localID, 9);
    EXPECT_EQ(file.GetObjects()[1].classID, 1011);
    EXPECT_EQ(file.GetObjects()[1].typeID, 1011);
    EXPECT_EQ(file.GetHighestLocalID(), 9);
}

TEST_F(AssetFileReaderTest, BigEndianMetadataIsSwappedAndItsObjectsAreRefused)
{
    // Only destroyed entries: the file opens, and every integer of its metadata was swapped.
    FixtureFile fixture;
    fixture.bigEndian = true;
    fixture.wideIDs = true;
    fixture.entries[0].localID = 6;
    // A destroyed entry leaves nothing to read, and that is what lets a big-endian file open at
    // all.
    fixture.entries[0].destroyed = 1;
    FileIdentifier external;
    external.pathName = "big";
    external.type = 7;
    external.guid[0] = 0x01020304;
    fixture.externals = {external};
    AssetFile file;
    const OpenResult opened = OpenBytes(fixture.Bytes(), file);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(file.IsBigEndian());
    EXPECT_EQ(file.GetObjects()[0].localID, 6);
    // Without the swap this would be 0x14000000 and not 20, and the stored platform 9 would
    // already have failed the open.
    EXPECT_EQ(file.GetObjects()[0].byteSize, 20u);
    EXPECT_EQ(file.GetExternalReferences()[0].type, 7);
    EXPECT_EQ(file.GetExternalReferences()[0].guid[0], 0x01020304u);

    // An object to read: no reader can swap its bytes, so the file is refused instead of giving a default object.
    fixture.entries[0].destroyed = 0;
    AssetFile refused;
    const OpenResult result = OpenBytes(fixture.Bytes(), refused);
    EXPECT_FALSE(result.ok);
    // This refusal logs its own message and is not followed by the general one about corruption.
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"The file 'none' stores its objects big-endian, which this platform cannot read."});
}

TEST_F(AssetFileReaderTest, ObjectReadsReportMismatchesAndKeepTheObject)
{
    FixtureFile fixture;
    fixture.entries = {FixtureEntry{}, FixtureEntry{}, FixtureEntry{}, FixtureEntry{}};
    // 1: 4 bytes more than the object reads; 2: a script object of the same; 3: an unknown class; 4: destroyed.
    fixture.data = AssetTestObjectBytes(5, "ab", 1, 9);
    fixture.dataPad = 4;
    fixture.entries[0].byteSize = 24;
    // Copies the start and size, so both entries read the same 24 bytes; the local ID and class
    // must be set after the copy. Reading consumes 20 bytes of the 24, and the 4 left over cause
    // the mismatch message.
    fixture.entries[1] = fixture.entries[0];
    fixture.entries[1].localID = 2;
    fixture.entries[1].classID = 114;
    fixture.entries[2].localID = 3;
    fixture.entries[2].classID = 77;
    fixture.entries[3].localID = 4;
    fixture.entries[3].destroyed = 1;
    AssetFile file;
    ASSERT_TRUE(OpenBytes(fixture.Bytes(), file).ok);

    // Started after the open, so it collects the messages of the five reads in their order.
    // Destroyed and absent objects add nothing to it.
    LogCapture capture;
    Object* first = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, first);
    Object* script = nullptr;
    file.ReadObject(2, 0, kCreateObjectDefault, true, script);
    Object* unknown = nullptr;
    file.ReadObject(3, 0, kCreateObjectDefault, true, unknown);
    Object* destroyed = nullptr;
    file.ReadObject(4, 0, kCreateObjectDefault, true, destroyed);
    Object* absent = nullptr;
    file.ReadObject(5, 0, kCreateObjectDefault, true, absent);
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{
                  "Mismatched serialization in the builtin class 'TextAsset'. (Read 20 bytes but expected 24 bytes)",
                  "A script behaviour has a different serialization layout when loading. (Read 20 bytes but expected "
                  "24 bytes)\nDid you #ifdef TAVIX_EDITOR a section of your serialized properties in any of your "
                  "scripts?",
                  "Could not produce class with ID 77"}));
    // A size mismatch is reported but the object is kept with the values it has read. In the
    // unknown class case there is no object to keep, so the pointer stays null.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<AssetTestObject*>(first)->m_Label, "ab");
    // The stored reference is file 1, path 9, which the fixture maps to 1 * 1000 + 9.
    EXPECT_EQ(static_cast<AssetTestObject*>(first)->m_Other.GetInstanceID(), 1009);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(destroyed, nullptr);
    EXPECT_EQ(absent, nullptr);
    DeleteObjectNow(first);
    DeleteObjectNow(script);
}

TEST_F(AssetFileReaderTest, GivenObjectIsReadInPlaceAndBuiltinObjectsAreHidden)
{
    AssetFile file;
    ASSERT_TRUE(OpenBytes(kVersionNineFile, file, kAssetFileOptionBuiltinResources).ok);
    // Passing a non-null object makes ReadObject fill it instead of creating one, so the pointer
    // must come back unchanged.
    Object* object = Object::CreateFromClassID(ClassIDs::TextAsset, 0, 40, kCreateObjectDefault);
    Object* given = object;
    file.ReadObject(3, 0, kCreateObjectDefault, false, object);
    EXPECT_EQ(object, given);
    EXPECT_EQ(static_cast<AssetTestObject*>(object)->m_Value, 7);
    EXPECT_EQ(object->GetHideFlags(), 15);
    // The fourth argument was false, so the object is not marked persistent although it was read
    // from a file.
    EXPECT_FALSE(object->IsPersistent());
    // Differs from the 0x101 of the plain version 9 read by the bit 0x1000000.
    EXPECT_EQ(static_cast<AssetTestObject*>(object)->readOptions, 0x1000101u);
    DeleteObjectNow(object);
}

TEST_F(AssetFileReaderTest, TableQueriesAndDestroyMarks)
{
    FixtureFile fixture;
    fixture.entries = {FixtureEntry{}, FixtureEntry{}, FixtureEntry{}};
    fixture.entries[0].localID = 2;
    fixture.entries[1].localID = 5;
    fixture.entries[1].classID = 77;  // no factory
    fixture.entries[2].localID = 8;
    fixture.entries[2].destroyed = 1;
    AssetFile file;
    ASSERT_TRUE(OpenBytes(fixture.Bytes(), file).ok);
    std::vector<int32_t> loadable;
    // Lists the objects that can really be created: 5 is left out because its class has no
    // factory, and 8 because it is destroyed. IsObjectPresent looks at the destroyed mark alone,
    // so 5 still counts as present.
    file.ListLoadableObjects(loadable);
    EXPECT_EQ(loadable, std::vector<int32_t>{2});
    EXPECT_TRUE(file.IsObjectPresent(2));
    EXPECT_TRUE(file.IsObjectPresent(5));
    EXPECT_FALSE(file.IsObjectPresent(8));
    EXPECT_FALSE(file.IsObjectPresent(3));
    EXPECT_EQ(file.GetObjectClassID(5), 77);
    EXPECT_FALSE(file.IsDirty());

    // The return value tells whether the object was in the table. Marking an unknown ID still
    // records it, so the table becomes 2, 3, 5, 8 and stays sorted by local ID.
    EXPECT_TRUE(file.MarkObjectDestroyed(2));
    EXPECT_FALSE(file.MarkObjectDestroyed(3));  // inserted in order, marked destroyed
    EXPECT_TRUE(file.IsDirty());
    ASSERT_EQ(file.GetObjects().Size(), 4u);
    EXPECT_EQ(file.GetObjects()[1].localID, 3);
    EXPECT_EQ(file.GetObjects()[1].destroyed, 1);
    EXPECT_FALSE(file.IsObjectPresent(2));
    // Destroyed entries count as well, so 8 stays the highest ID.
    EXPECT_EQ(file.GetHighestLocalID(), 8);

    FileIdentifier added;
    added.pathName = "added";
    file.AddExternalReference(added);
    // The address is taken after the first addition and compared after 3000 more, enough to make a
    // plain vector reallocate. Code that holds a reference to a record relies on it staying in
    // place.
    const FileIdentifier* first = &file.GetExternalReferences()[0];
    for (int i = 0; i < 3000; ++i)
        file.AddExternalReference(added);
    EXPECT_EQ(&file.GetExternalReferences()[0], first);  // records never move
    EXPECT_EQ(file.GetExternalReferences().size(), 3001u);

    AssetFile empty;
    EXPECT_EQ(empty.GetHighestLocalID(), 0);
    EXPECT_EQ(empty.GetTargetPlatform(), -2);
}

TEST_F(AssetFileReaderTest, FileOnDiskNamesItsPathInMessages)
{
    FixtureFile fixture;
    fixture.platform = 4;
    // The process ID in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = testing::TempDir() + "asset_file_reader_" + std::to_string(::getpid()) + ".assets";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the reader
        // opens the path.
        std::ofstream stream(path, std::ios::binary);
        const std::vector<uint8_t> bytes = fixture.Bytes();
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    LogCapture capture;
    AssetFile file;
    ResourceImage* const images[kResourceImageKindCount] = {};
    EXPECT_FALSE(file.InitializeRead(path, images, 7168, 2, 0, 0));
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{PlatformMessage(4), "Failed to read file '" + path + "' because it is corrupted."}));
    std::remove(path.c_str());

    // The same bytes behind a start offset: every offset counts from it.
    fixture.platform = 9;
    // The filler cannot pass for a header, so the open succeeds only if reading starts at byte 16.
    // The stored offsets remain relative to that point: the data offset of 80 means byte 96 of the
    // file on disk.
    std::vector<uint8_t> shifted(16, 0xAB);
    const std::vector<uint8_t> bytes = fixture.Bytes();
    shifted.insert(shifted.end(), bytes.begin(), bytes.end());
    {
        std::ofstream stream(path, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(shifted.data()), static_cast<std::streamsize>(shifted.size()));
    }
    AssetFile offsetFile;
    ASSERT_TRUE(offsetFile.InitializeRead(path, images, 7168, 2, 0, 16));
    Object* object = nullptr;
    offsetFile.ReadObject(1, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<AssetTestObject*>(object)->m_Label, "x");
    DeleteObjectNow(object);
    std::remove(path.c_str());
}
