// Tests of the asset-file writer: the exact bytes of a small file, and what the reader makes of written files.
#include <gtest/gtest.h>

#include "persistence/AssetFileWriter.h"
#include "persistence/tests/AssetFileTestSupport.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Checks the writer in two ways: its output against bytes put together by hand, and its output
// read back through the asset-file reader. Test objects come from Make, are given to the writer
// under local IDs, and are written to memory in one step. The fixture keeps the created objects in
// a list and deletes them when the test ends, so objects that a test reads back are added to the
// same list.
class AssetFileWriterTest : public AssetFileTest
{
protected:
    AssetTestObject* Make(int32_t value, const std::string& label)
    {
        auto* object =
            static_cast<AssetTestObject*>(Object::CreateFromClassID(ClassIDs::TextAsset, 0, 40, kCreateObjectDefault));
        object->m_Value = value;
        object->m_Label = label;
        m_Objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // The objects go before the base class undoes its setup, since they belong to classes that
        // it registered.
        for (Object* object : m_Objects)
            DeleteObjectNow(object);
        AssetFileTest::TearDown();
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(AssetFileWriterTest, SmallFileHasTheTableLayoutByteForByte)
{
    // The three objects cover the possible targets of a reference: first points to an object in
    // the same file, second to one that is never added.
    AssetTestObject* first = Make(7, "abc");
    AssetTestObject* second = Make(-1, "");
    AssetTestObject* runTime = Make(0, "");
    first->m_Other = PPtr<Object>(second);
    second->m_Other = PPtr<Object>(runTime);  // not in any file: stored as null

    AssetFileWriter writer;
    FileIdentifier external;
    external.pathName = "shared.assets";
    external.type = 2;
    external.guid[0] = 0x04030201;
    // Numbering starts at 1 because file 0 in a reference means the file itself.
    EXPECT_EQ(writer.AddExternalReference(external), 1);
    // Added in the order 9, 4 on purpose: the table and the data must come out sorted by local ID.
    EXPECT_TRUE(writer.AddObject(*second, 9));
    EXPECT_TRUE(writer.AddObject(*first, 4));
    // A local ID already in use is refused, and so is 0, which marks a null reference. Neither
    // attempt may leave a trace in the output.
    EXPECT_FALSE(writer.AddObject(*runTime, 4));
    EXPECT_FALSE(writer.AddObject(*runTime, 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));

    FixtureBytes expected;
    // The metadata has 104 bytes, so 20 + 104 = 124 is rounded up to a data offset of 128. The
    // objects take 20 and 16 bytes with 4 of padding between them, which gives 168.
    expected.Big32(104).Big32(168).Big32(9).Big32(128).Big32(0);  // header; metadata little-endian
    expected.Text("1.0.0f1").Little32(9).Little32(0).Little32(0).Little32(2);
    expected.Little32(4).Little32(0).Little32(20).Little32(49).Word16(49, false).Word16(0, false);
    // The second object starts at 24 and not at 20, because object starts are aligned to 8 bytes.
    // The padding is not part of the first object's size.
    expected.Little32(9).Little32(24).Little32(16).Little32(49).Word16(49, false).Word16(0, false);
    expected.Little32(1).Text("").Little32(0x04030201).Little32(0).Little32(0).Little32(0).Little32(2);
    expected.Text("shared.assets").Text("").PadTo(128);
    expected.Append(AssetTestObjectBytes(7, "abc", 0, 9)).PadTo(152);
    expected.Append(AssetTestObjectBytes(-1, "", 0, 0));
    EXPECT_EQ(bytes, expected.Bytes());
}

TEST_F(AssetFileWriterTest, WrittenFileReadsBackWithReferencesInsideAndAcross)
{
    AssetTestObject* first = Make(1, "first");
    AssetTestObject* second = Make(2, "second");
    first->m_Other = PPtr<Object>(second);
    second->m_Other = PPtr<Object>(12345);  // stands for object 6 of the first external file

    AssetFileWriter writer;
    FileIdentifier external;
    external.pathName = "other.assets";
    writer.AddExternalReference(external);
    // The writer knows local IDs just for the objects added to it, so an instance ID that lives in
    // another file needs this entry before writing. Here 12345 is stored as file 1, path 6.
    writer.MapExternalObject(12345, 1, 6);
    writer.AddObject(*first, 1);
    writer.AddObject(*second, 2);
    // Sets the flag in the metadata. The reader answers with its warning and still reads both
    // objects.
    writer.SetTypeTreeFlag(true);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));

    // Declared before the file, so it is destroyed after it and its blocks outlast the reader that
    // uses them.
    MemoryAssetSource source(bytes);
    AssetFile file;
    LogCapture capture;
    ASSERT_TRUE(source.Open(file));
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{
                  "Serialized file contains typetrees but the target can't use them. Will ignore typetrees."});
    EXPECT_EQ(file.GetExternalReferences()[0].pathName, "other.assets");
    Object* readFirst = nullptr;
    Object* readSecond = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, readFirst);
    file.ReadObject(2, 0, kCreateObjectDefault, true, readSecond);
    ASSERT_NE(readFirst, nullptr);
    ASSERT_NE(readSecond, nullptr);
    // Handed to the fixture for deletion, after the null checks.
    m_Objects.push_back(readFirst);
    m_Objects.push_back(readSecond);
    EXPECT_EQ(static_cast<AssetTestObject*>(readFirst)->m_Label, "first");
    // The value comes from the fixture's mapping, 0 * 1000 + 2, and is not the instance ID of the
    // object read into readSecond.
    EXPECT_EQ(static_cast<AssetTestObject*>(readFirst)->m_Other.GetInstanceID(), 2);      // (0, 2)
    EXPECT_EQ(static_cast<AssetTestObject*>(readSecond)->m_Other.GetInstanceID(), 1006);  // (1, 6)
    // The writer's reference mapping is gone once it has written.
    FileReference after;
    // During writing the object was known as path 2. A path ID of 0 afterwards means that later
    // reference lookups no longer go through this writer.
    InstanceIDToFileReference(second->GetInstanceID(), after);
    EXPECT_EQ(after.pathID, 0);
}
