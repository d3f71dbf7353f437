// Tests of byte arrays kept in the resource file beside an asset file: written by the writer and the description
// build, read back through the persistent manager with one read each, refused when the file does not hold them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>

#include "core/FormatString.h"
#include "object/ClassRegistry.h"
#include "persistence/AssetFileDescription.h"
#include "persistence/AssetFileDump.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/tests/PersistentManagerTestSupport.h"
#include "serialize/ResourceBytes.h"
#include "serialize/Transfer.h"
#include "tests/support/LogCapture.h"

namespace
{
// An image-like class: a width and its pixel bytes.
class ResourceTestImage : public Object
{
    using Super = Object;

public:
    ResourceTestImage(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    // Takes over the Texture2D ID. It has to agree with the ID registered in RegisterExtraClasses,
    // because loading and the "class": "Texture2D" entries of the descriptions create this type
    // through the registry.
    int32_t GetClassID() const override { return ClassIDs::Texture2D; }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Width = 0;
    ResourceBytes m_Pixels;
};

// The order of transfer is the stored layout that the tests index by hand: the width at byte 0,
// then for the pixels the offset at 4, the size at 8 and the count of inline bytes at 12.
template <class TransferFunction>
void ResourceTestImage::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Width);
    TRANSFER(m_Pixels);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceTestImage)

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    // Keeps the low eight bits of the sum, so the sequence repeats after 256 bytes. Different
    // seeds give arrays that differ from the first byte on: seed 0 starts 0, 7, 14 and seed 1
    // starts 1, 8, 15. Bytes taken from the wrong array are therefore noticed.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

// The stream buffer iterators read raw bytes and skip no whitespace. A file that cannot be opened
// gives an empty vector and no error, so callers check the size or the contents.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The object must be a ResourceTestImage and not null, since the cast checks neither. The bytes
// are copied out, so the result stays valid after the object is unloaded.
std::vector<uint8_t> PixelsOf(const Object* object)
{
    const ResourceBytes& pixels = static_cast<const ResourceTestImage*>(object)->m_Pixels;
    return std::vector<uint8_t>(pixels.Data(), pixels.Data() + pixels.Size());
}

class ResourceBytesTest : public PersistentManagerTest
{
protected:
    void RegisterExtraClasses() override
    {
        ClassRegistry::AddClass(ClassIDs::Texture2D, ClassIDs::Object, "Texture2D", sizeof(ResourceTestImage),
                                &ProduceObject<ResourceTestImage>, false);
    }

    // Images of the given sizes (local IDs 1, 2, ...) written as "images.assets" with its resource file.
    void WriteImages(const std::vector<size_t>& sizes)
    {
        AssetFileWriter writer;
        std::vector<Object*> images;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            auto* image = static_cast<ResourceTestImage*>(
                Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
            // The width equals the local ID, which lets a test tell from the object's data which
            // image it is looking at.
            image->m_Width = static_cast<int32_t>(i + 1);
            const std::vector<uint8_t> pixels = Pattern(sizes[i], static_cast<uint8_t>(i));
            image->m_Pixels.Assign(pixels.data(), static_cast<uint32_t>(pixels.size()));
            writer.AddObject(*image, static_cast<int32_t>(i + 1));
            images.push_back(image);
        }
        ASSERT_TRUE(writer.WriteToFile(m_Folder + "/images.assets"));
        // With the source images unloaded, the two files are what later loads have to get the
        // pixels from.
        for (Object* image : images)
            UnloadObjectNow(image);
    }

    // The path is given without the folder, unlike the one handed to the writer, and is the same
    // name that the tests use for CloseFile and FindLoadedAssetFile.
    Object* Load(int32_t localID)
    {
        return Manager().LoadObject(Manager().InstanceIDFromPathAndLocalID("images.assets", localID));
    }

    // The object data of the file's first object starts at the header's data offset (big-endian at 12).
    static size_t FirstObjectData(const std::vector<uint8_t>& file)
    {
        // Each byte is widened before the shift, because as an int a byte of 128 or more shifted
        // by 24 would run into the sign bit. The bytes 0, 0, 16, 0 give 4096. Only the header is
        // big-endian here; the object's words are copied in native order.
        return (size_t(file[12]) << 24) | (size_t(file[13]) << 16) | (size_t(file[14]) << 8) | size_t(file[15]);
    }
};
} // namespace

TEST_F(ResourceBytesTest, WriterPutsTheBytesIntoTheResourceFileAndTheManagerReadsThemBack)
{
    // Three bytes leave a gap that has to be padded up to 16, the large array follows it, and the
    // empty one comes last. The total of 100016 also shows that nothing is padded after the last
    // array that has bytes.
    WriteImages({3, 100000, 0});
    // Each array starts at a multiple of 16 in the resource file; the empty one takes no room.
    const std::vector<uint8_t> resource = ReadBytes(m_Folder + "/images.assets.resS");
    ASSERT_EQ(resource.size(), 16u + 100000u);
    EXPECT_EQ(std::vector<uint8_t>(resource.begin(), resource.begin() + 3), Pattern(3, 0));
    EXPECT_EQ(std::vector<uint8_t>(resource.begin() + 16, resource.end()), Pattern(100000, 1));
    // The object's data: width, offset, size, no inline bytes.
    const std::vector<uint8_t> asset = ReadBytes(m_Folder + "/images.assets");
    const size_t data = FirstObjectData(asset);
    uint32_t stored[4] = {};
    // Copied with memcpy because the position within the byte vector need not be aligned for a
    // uint32_t.
    memcpy(stored, &asset[data], sizeof(stored));
    EXPECT_EQ(std::vector<uint32_t>(stored, stored + 4), (std::vector<uint32_t>{1, 0, 3, 0}));

    // Capturing starts after the writing, so the empty log checked at the end speaks for the three
    // loads, including that of the empty array.
    LogCapture capture;
    EXPECT_EQ(PixelsOf(Load(1)), Pattern(3, 0));
    EXPECT_EQ(PixelsOf(Load(2)), Pattern(100000, 1));
    EXPECT_TRUE(PixelsOf(Load(3)).empty());
    EXPECT_EQ(capture.All(), "");
}

TEST_F(ResourceBytesTest, BytesTheResourceFileDoesNotHoldAreRefusedBeforeAnythingIsSized)
{
    const struct
    {
        const char* name;
        // Spoils files that were just written. Each message holds a %s that is filled in with the
        // test folder at the comparison, as the folder is known only at run time.
        std::function<void(const std::string& folder)> damage;
        std::string message;
    } cases[] = {
        {"no resource file", [](const std::string& folder) { std::remove((folder + "/images.assets.resS").c_str()); },
         "Resource image for '%s/images.assets' couldn't be loaded!"},
        {"shortened resource file",
         [](const std::string& folder) {
             const std::string path = folder + "/images.assets.resS";
             std::vector<uint8_t> bytes = ReadBytes(path);
             bytes.resize(100);
             // The temporary stream is destroyed at the end of the statement, which flushes and
             // closes the file before the image is loaded.
             std::ofstream(path, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()), 100);
         },
         "Resource image data out of range in '%s/images.assets.resS' (offset 0, size 5000, image size 100)"},
        {"stored size of 4 GB",
         [](const std::string& folder) {
             const std::string path = folder + "/images.assets";
             std::vector<uint8_t> bytes = ReadBytes(path);
             const uint32_t huge = 0xFFFFFFF0u;
             // Skips the width and the offset, four bytes each, to overwrite the stored size with
             // 4294967280. The resource file itself stays intact at 5000 bytes, so only the
             // comparison of the two can refuse it.
             memcpy(&bytes[FirstObjectData(bytes) + 8], &huge, 4);
             std::ofstream(path, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
         },
         "Resource image data out of range in '%s/images.assets.resS' (offset 0, size 4294967280, image size 5000)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written anew for each case, which undoes the damage of the case before.
        WriteImages({5000});
        c.damage(m_Folder);
        LogCapture capture;
        Object* image = Load(1);
        ASSERT_NE(image, nullptr);
        // A refused array costs only the pixels: the object still loads, its array is empty and
        // the width stored ahead of it is kept.
        EXPECT_TRUE(PixelsOf(image).empty());
        EXPECT_EQ(static_cast<ResourceTestImage*>(image)->m_Width, 1);
        EXPECT_EQ(capture.Count(FormatString(c.message.c_str(), m_Folder.c_str())), 1) << capture.All();
        // Both the object and the open file are dropped, otherwise the next case could be answered
        // from memory and not from the newly damaged files.
        UnloadObjectNow(image);
        Manager().CloseFile("images.assets");
    }
}

// A writer without a resource file (cloning, bytes in memory) keeps the bytes in the object's data.
TEST_F(ResourceBytesTest, WithoutAResourceFileTheBytesStayInTheData)
{
    auto* image = static_cast<ResourceTestImage*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> pixels = Pattern(6, 9);
    image->m_Pixels.Assign(pixels.data(), 6);
    AssetFileWriter writer;
    writer.AddObject(*image, 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));
    UnloadObjectNow(image);
    const size_t data = FirstObjectData(bytes);
    uint32_t stored[4] = {};
    memcpy(stored, &bytes[data], sizeof(stored));
    // Width 0, offset 0, size 6 and six inline bytes. With a resource file the last count would be
    // 0, so this word tells a reader where the bytes are.
    EXPECT_EQ(std::vector<uint32_t>(stored, stored + 4), (std::vector<uint32_t>{0, 0, 6, 6}));

    MemoryAssetSource source(bytes);
    AssetFile file;
    ASSERT_TRUE(source.Open(file));
    Object* read = nullptr;
    // Read straight from the opened AssetFile without the persistent manager, as the data exists
    // only in memory.
    file.ReadObject(1, 0, kCreateObjectDefault, false, read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PixelsOf(read), pixels);
    UnloadObjectNow(read);
}

// The description names the bytes by file; its dump names the part of the resource file, and builds the same files.
TEST_F(ResourceBytesTest, DescriptionTakesBytesFromAFileAndItsDumpBuildsTheSameFiles)
{
    const std::vector<uint8_t> pixels = Pattern(40000, 3);
    std::ofstream(m_Folder + "/pixels.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // Runs the whole path from JSON text to files. The data folder is set before Load, because
    // Load already opens the files that the description names and resolves them against that
    // folder.
    const auto build = [this](const std::string& text, const std::string& output) {
        JSONValue document;
        std::string error;
        EXPECT_TRUE(ParseJSON(text, document, error)) << error;
        AssetFileDescription description;
        description.SetDataFileFolder(m_Folder);
        EXPECT_TRUE(description.Load(document, error)) << error;
        AssetFileWriter writer;
        description.AddToWriter(writer);
        EXPECT_TRUE(writer.WriteToFile(m_Folder + "/" + output));
        return error;
    };
    // The three forms are a whole file, a part of it and literal bytes. In the resource file they
    // start at 0, 40000 and 40016: 40000 is already a multiple of 16, while 40004 has to be
    // rounded up.
    build(R"({"objects": [{"class": "Texture2D", "fields": {"m_Width": 2, "m_Pixels": {"file": "pixels.bin"}}},
                          {"class": "Texture2D", "fields": {"m_Pixels": {"file": "pixels.bin", "offset": 8,
                                                                          "size": 4}}},
                          {"class": "Texture2D", "fields": {"m_Pixels": {"bytes": [1, 2, 255]}}}]})",
          "images.assets");
    EXPECT_EQ(PixelsOf(Load(1)), pixels);
    EXPECT_EQ(PixelsOf(Load(2)), std::vector<uint8_t>(pixels.begin() + 8, pixels.begin() + 12));
    EXPECT_EQ(PixelsOf(Load(3)), (std::vector<uint8_t>{1, 2, 255}));

    // The manager stays locked from finding the file until the dump is finished, because the
    // pointer belongs to the manager. The loads above are what made the file a loaded one.
    Manager().Lock();
    AssetFile* file = Manager().FindLoadedAssetFile("images.assets");
    ASSERT_NE(file, nullptr);
    const std::string dump = WriteJSON(DumpAssetFileToJSON(*file));
    Manager().Unlock();
    EXPECT_NE(dump.find(R"("m_Pixels": {
          "file": "images.assets.resS",
          "offset": 40000,
          "size": 4
        })"),
              std::string::npos)
        << dump;
    // The dump refers to images.assets.resS for its pixels, so the output gets another name;
    // otherwise the build would write over the file it reads from. Byte equality of both files
    // then shows that the dump loses nothing.
    build(dump, "rebuilt.assets");
    EXPECT_EQ(ReadBytes(m_Folder + "/rebuilt.assets"), ReadBytes(m_Folder + "/images.assets"));
    EXPECT_EQ(ReadBytes(m_Folder + "/rebuilt.assets.resS"), ReadBytes(m_Folder + "/images.assets.resS"));

    const struct
    {
        const char* value;
        // Only a part of the expected message. In the range case 39999 + 2 = 40001 is one byte
        // more than the file holds.
        const char* error;
    } refused[] = {
        {R"({"file": "missing.bin"})", "cannot open"},
        {R"({"file": "pixels.bin", "offset": 39999, "size": 2})", "holds 40000 bytes, not 2 from offset 39999"},
        {R"({"bytes": [256]})", "bytes: element 0 is not a byte value"},
        {R"({"path": "pixels.bin"})", "unknown member \"path\""},
        {R"({"file": "../pixels.bin"})", "file: \"../pixels.bin\" is not a path inside the description's folder"},
        {R"({"file": "/etc/hostname"})", "file: \"/etc/hostname\" is not a path inside the description's folder"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.value);
        JSONValue document;
        std::string error;
        // The text must parse, so that the refusal below comes from the description's own checks
        // and not from a syntax error.
        ASSERT_TRUE(ParseJSON(std::string(R"({"objects": [{"class": "Texture2D", "fields": {"m_Pixels": )") +
                                  c.value + "}}]}",
                              document, error));
        AssetFileDescription description;
        description.SetDataFileFolder(m_Folder);
        EXPECT_FALSE(description.Load(document, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
