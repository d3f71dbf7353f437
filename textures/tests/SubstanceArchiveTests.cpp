// Tests of substance archives: the stored form byte by byte, inline and in a resource file, short resource-file
// slices, the linked-data blocks and their release.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"
#include "object/tests/SerializeTestSupport.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/ResourceImage.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"
#include "textures/SubstanceArchive.h"
#include "textures/tests/StoredBytesBuilder.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Takes a substance archive through its write and read paths and its linked-data store, comparing
// the results with bytes built by hand. WriteWithResourceFile returns the object's own data and
// fills a vector with the big arrays; TemporaryFile puts such a vector on disk, and
// ReadWithStreamedImage reads the data back with an image opened on that path. The temporary file
// therefore has to stay alive until the read is over. Package supplies the same predictable bytes
// to both directions.
SubstanceArchive* NewArchive()
{
    return static_cast<SubstanceArchive*>(
        Object::CreateFromClassID(ClassIDs::SubstanceArchive, 0, kMemBaseObject, kCreateObjectDefault));
}

// A file of its own under the test's temporary folder, removed with the object.
struct TemporaryFile
{
    explicit TemporaryFile(const std::vector<uint8_t>& bytes)
    {
        // The process id and the running test's name keep parallel runs and different tests apart.
        // Two of these objects alive in one test would share a path.
        path = testing::TempDir() + "substance-archive-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".resS";
        // The stream is an unnamed temporary, so it is flushed and closed at the end of this
        // statement, before a reader opens the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    std::string path;
};

// The object's data bytes as written with a resource file, which receives the big arrays.
std::vector<uint8_t> WriteWithResourceFile(Object& object, std::vector<uint8_t>& outResourceFile)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    // The resource file has to be set before SerializeWrite, and the stream completed before the
    // cache's bytes are collected.
    writer.SetResourceFile(&outResourceFile);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    return WrittenBytes(cacher);
}

// Reads the data bytes with a streamed resource image of the given file beside them; the bytes read.
size_t ReadWithStreamedImage(const std::vector<uint8_t>& bytes, const std::string& imagePath, Object& object)
{
    ResourceImage image(imagePath, true);
    // The streamed image takes the third slot and the other kinds stay null. It is declared before
    // the reader, so it outlives the read.
    ResourceImage* images[kResourceImageKindCount] = {nullptr, nullptr, &image};
    BlockedBytes blocked(bytes, 16);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    reader.GetStream().SetResourceImages(images);
    object.SerializeRead(reader);
    return reader.GetStream().End();
}

std::vector<uint8_t> Package(uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    // Neighbouring bytes differ, so a shifted or reordered package shows up: Package(5) is A0 to
    // A4. The values wrap to zero after 96 bytes.
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    return bytes;
}
} // namespace

TEST_F(TextureTest, SubstanceArchiveStoredFormIsByteExact)
{
    StoredBytesBuilder b;
    b.Text("graph");                                   // m_Name
    b.Word(5);                                         // m_PackageData: count
    for (uint8_t byte : Package(5))
        b.Byte(byte);
    b.Align();                                         // after the array
    // 24 bytes: 4 + 5 + 3 of padding for the name, and the same again for the package.
    const std::vector<uint8_t> expected = b.bytes;

    SubstanceArchive* read = NewArchive();
    ASSERT_EQ(ReadObjectFromBytes(expected, *read, 16, 0), expected.size());
    EXPECT_STREQ(read->GetName(), "graph");
    ASSERT_EQ(read->GetPackageSize(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(read->GetPackageData(), read->GetPackageData() + 5), Package(5));
    EXPECT_FALSE(read->WasPackageInResourceFile());
    EXPECT_EQ(WriteObjectToBytes(*read, 0), expected);

    // An archive filled through its setters must give the same bytes, which tests the writer
    // without relying on what the reader stored.
    SubstanceArchive* made = NewArchive();
    made->SetName("graph");
    ASSERT_TRUE(made->SetPackageData(Package(5).data(), 5));
    EXPECT_EQ(WriteObjectToBytes(*made, 0), expected);
}

TEST_F(TextureTest, SubstanceArchiveWithAnEmptyPackageRoundTrips)
{
    // Four characters need no padding, so the whole form is 4 + 4 + 4 = 12 bytes.
    const std::vector<uint8_t> expected = StoredBytesBuilder().Text("none").Word(0).bytes;
    SubstanceArchive* read = NewArchive();
    ASSERT_EQ(ReadObjectFromBytes(expected, *read, 16, 0), expected.size());
    EXPECT_EQ(read->GetPackageSize(), 0u);
    EXPECT_EQ(WriteObjectToBytes(*read, 0), expected);
    // With a resource file an empty package is still the count alone, and nothing goes to the file.
    std::vector<uint8_t> resourceFile;
    EXPECT_EQ(WriteWithResourceFile(*read, resourceFile), expected);
    EXPECT_TRUE(resourceFile.empty());
}

TEST_F(TextureTest, SubstanceArchiveKeepsItsPackageInTheResourceFileAndReadsItBack)
{
    SubstanceArchive* made = NewArchive();
    made->SetName("graph");
    ASSERT_TRUE(made->SetPackageData(Package(6).data(), 6));
    // Something already in the resource file: the package lands at the next 16-byte boundary.
    std::vector<uint8_t> resourceFile(3, 0xEE);
    const std::vector<uint8_t> data = WriteWithResourceFile(*made, resourceFile);
    EXPECT_EQ(data, StoredBytesBuilder().Text("graph").Word(6).Word(16).bytes);  // count, offset
    // The three bytes already there are padded to 16, and the six package bytes bring the file to
    // 22.
    ASSERT_EQ(resourceFile.size(), 22u);
    EXPECT_EQ(std::vector<uint8_t>(resourceFile.begin() + 16, resourceFile.end()), Package(6));

    const TemporaryFile file(resourceFile);
    SubstanceArchive* read = NewArchive();
    // The end position covers the object's own data alone; the package bytes fetched from the
    // resource file do not move it.
    EXPECT_EQ(ReadWithStreamedImage(data, file.path, *read), data.size());
    EXPECT_TRUE(read->WasPackageInResourceFile());
    ASSERT_EQ(read->GetPackageSize(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(read->GetPackageData(), read->GetPackageData() + 6), Package(6));
}

TEST_F(TextureTest, SubstanceArchiveWhoseResourceSliceIsShortKeepsNoPackage)
{
    // 8 bytes claimed at offset 16 of a 20-byte resource file.
    const std::vector<uint8_t> data = StoredBytesBuilder().Text("cut").Word(8).Word(16).bytes;
    // The claimed slice ends at 16 + 8 = 24, but only four bytes follow offset 16.
    const TemporaryFile file(std::vector<uint8_t>(20, 0x11));
    SubstanceArchive* read = NewArchive();
    LogCapture log;
    // The object's data is still consumed to its end, so a failed slice costs the package and not
    // the position in the stream.
    EXPECT_EQ(ReadWithStreamedImage(data, file.path, *read), data.size());
    EXPECT_EQ(read->GetPackageSize(), 0u);
    EXPECT_FALSE(log.Texts().empty());
}

TEST_F(TextureTest, SubstanceArchiveLinkedDataSavedTwiceKeepsTheFirstAndWarns)
{
    SubstanceArchive* archive = NewArchive();
    const uint8_t first[3] = {1, 2, 3};
    const uint8_t second[3] = {9, 9, 9};
    EXPECT_FALSE(archive->HasLinkedData("Rock"));
    EXPECT_EQ(archive->GetLinkedData("Rock"), nullptr);
    ASSERT_TRUE(archive->SaveLinkedData("Rock", first, 3));
    LogCapture log;
    EXPECT_FALSE(archive->SaveLinkedData("Rock", second, 3));
    EXPECT_EQ(log.Count("Trying to save linked substance data to a package that already has it"), 1);
    ASSERT_TRUE(archive->HasLinkedData("Rock"));
    const uint8_t* kept = archive->GetLinkedData("Rock");
    EXPECT_EQ(std::vector<uint8_t>(kept, kept + 3), std::vector<uint8_t>(first, first + 3));
    // Callers get the block aligned to 32 bytes, though the source arrays are plain byte arrays.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kept) % 32, 0u);
    // Another name is another block.
    EXPECT_TRUE(archive->SaveLinkedData("Rock (Clone)", second, 3));
    // Names are matched whole, so the longer one makes a second block, while the refused save
    // above added none.
    EXPECT_EQ(archive->GetLinkedDataCount(), 2u);
}

TEST_F(TextureTest, DestroyingASubstanceArchiveFreesEveryLinkedDataBlock)
{
    BaseAllocator* allocator = GetAllocatorRegistry().GetAllocatorForLabel(kMemSubstance);
    ASSERT_NE(allocator, nullptr);
    // Taken before the archive exists, so whatever the archive itself draws from this allocator
    // must be given back as well.
    const size_t before = allocator->GetUsedBytes();
    SubstanceArchive* archive = NewArchive();
    const std::vector<uint8_t> block(1000, 7);
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(archive->SaveLinkedData(name, block.data(), 1000));
    // A lower bound, since the allocator may count more than the 3 x 1000 bytes asked for. The
    // check after destruction is exact.
    EXPECT_GE(allocator->GetUsedBytes(), before + 3000);
    DeleteObjectNow(archive);
    EXPECT_EQ(allocator->GetUsedBytes(), before);
}
