// Tests of the binary reader and writer visitors: stored byte layouts, round trips, and refused stored counts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "serialize/MinStoredBytes.h"
#include "serialize/ResourceImage.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Stores as 1 + 1 flag bytes, 2 bytes of padding and a 4-byte int, 8 bytes in all.
struct BoolsAndInt
{
    bool m_A = true;
    bool m_B = false;
    int32_t m_C = 7;
    static const char* GetTypeString() { return "BoolsAndInt"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_B);
        // Moves the position from 2 to 4. Without it the int would start right after the flags and
        // the record would take 6 bytes.
        transfer.Align();
        TRANSFER(m_C);
    }
};

// Stored entirely as 4-byte floats with no count and no padding: 3 + 4 + 16 + 4 + 4 = 31 floats,
// 124 bytes.
struct MathValues
{
    Vector3f m_Position{1, 2, 3};
    Quaternionf m_Rotation{0.5f, -0.5f, 0.25f, 1};
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Color{0.1f, 0.2f, 0.3f, 0.4f};
    Rectf m_Rect{10, 20, 30, 40};
    static const char* GetTypeString() { return "MathValues"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Matrix);
        TRANSFER(m_Color);
        TRANSFER(m_Rect);
    }
};

// A container read from a corrupt count, and a field after it.
template <class Container>
struct ContainerThenInt
{
    Container m_Items;
    // Starts at a value that is neither zero nor stored in the cases, so a field zeroed by a
    // failed stream can be told from one that was never touched.
    int32_t m_After = 99;
    static const char* GetTypeString() { return "ContainerThenInt"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Items);
        TRANSFER(m_After);
    }
};

// Copies each float's bit pattern unchanged, in the host's byte order, so expected layouts are
// compared bit for bit and not by float equality.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values)
    {
        uint8_t word[4];
        memcpy(word, &value, 4);
        bytes.insert(bytes.end(), word, word + 4);
    }
    return bytes;
}

// Joins byte runs in the order given, so one expected layout can mix whole words from
// LittleEndianWords with single characters and padding.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// The cases append the rest, such as "16 > 12]": first the position the refused read would have
// reached, then the limit it passed.
const char kOutOfBounds[] = "The file 'none' is corrupted! Remove it and launch tavix again!\n[Position out of bounds! ";
} // namespace

// The length counts the text's bytes alone, with no terminator and no padding. "hello" is 4 + 5 =
// 9 bytes and is padded to 12, "abcd" ends at 8 and gets no padding, and an embedded zero byte is
// kept because the length rules.
TEST(ByteStream, StringsAreLengthBytesAndPaddingToFour)
{
    struct Case
    {
        std::string text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"hello", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {std::string("a\0b", 3), {3, 0, 0, 0, 'a', 0, 'b', 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        const std::vector<uint8_t> bytes = WriteValueToBytes(text);
        EXPECT_EQ(bytes, c.bytes);
        // With blocks of 4 the length and the text lie in different blocks, and "hello" itself is
        // split over two; with 256 everything sits in one block.
        for (size_t blockSize : {4, 8, 256})
        {
            // Starts non-empty, so the empty string case shows that reading replaces the old text.
            std::string read = "previous";
            // The end position equals the whole size only if the padding after the text is
            // consumed too.
            EXPECT_EQ(ReadValueFromBytes(bytes, read, blockSize), bytes.size());
            EXPECT_EQ(read, c.text);
        }
    }
}

TEST(ByteStream, BoolBoolIntPacksToEightWithAlignment)
{
    BoolsAndInt value;
    const std::vector<uint8_t> bytes = WriteValueToBytes(value);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 7, 0, 0, 0}));

    // Any non-zero byte reads as true.
    BoolsAndInt read;
    // Both flags are cleared first because m_A defaults to true; a true afterwards must come from
    // the bytes.
    read.m_A = false;
    read.m_B = false;
    // The flag bytes are 2 and 1. 0xAA and 0xBB stand where the padding goes: they are skipped
    // whatever they hold, and the int is read from offset 4.
    EXPECT_EQ(ReadValueFromBytes(std::vector<uint8_t>{2, 1, 0xAA, 0xBB, 9, 0, 0, 0}, read), 8u);
    EXPECT_TRUE(read.m_A);
    EXPECT_TRUE(read.m_B);
    EXPECT_EQ(read.m_C, 9);
}

TEST(ByteStream, MathTypesStoreTheirFieldsInStoredOrder)
{
    MathValues value;
    // Puts 5, 6, 7 in the last column, so they appear as every fourth float of the first three
    // stored rows. A column by column layout would place them together near the end instead.
    value.m_Matrix.SetTranslate({5, 6, 7});
    const std::vector<uint8_t> bytes = WriteValueToBytes(value);
    // The matrix goes row by row: e00 e01 e02 e03 (translation x last in the first row), ...
    const std::vector<uint8_t> expected = FloatBytes({1, 2, 3,                  //
                                                      0.5f, -0.5f, 0.25f, 1,    //
                                                      1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1,
                                                      0.1f, 0.2f, 0.3f, 0.4f,   //
                                                      10, 20, 30, 40});
    EXPECT_EQ(bytes, expected);

    MathValues read;
    // The defaults of these two fields equal the written values, so they are cleared to make the
    // comparisons below depend on the read.
    read.m_Position = {};
    read.m_Rect = {};
    EXPECT_EQ(ReadValueFromBytes(bytes, read, 8), bytes.size());
    EXPECT_EQ(read.m_Position, value.m_Position);
    // Compares the matrices in memory bit for bit; the next check then asks for row 0, column 3,
    // which does not depend on how the elements are laid out in memory.
    EXPECT_EQ(memcmp(&read.m_Matrix, &value.m_Matrix, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(read.m_Matrix.Get(0, 3), 5.0f);
    EXPECT_EQ(read.m_Rect, value.m_Rect);
    EXPECT_EQ(memcmp(&read.m_Rotation, &value.m_Rotation, 16), 0);
    EXPECT_EQ(memcmp(&read.m_Color, &value.m_Color, 16), 0);
}

// Each container is a 4-byte count and its elements, and byte and short arrays are padded at the
// end: 3 bytes after the count end at 7 and are padded to 8, one short ends at 6 and is padded to
// 8.
TEST(ByteStream, ContainersStoreCountThenElements)
{
    std::vector<uint8_t> small = {1, 2, 3};
    EXPECT_EQ(WriteValueToBytes(small), (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 3, 0}));
    std::vector<int16_t> shorts = {-1};
    EXPECT_EQ(WriteValueToBytes(shorts), (std::vector<uint8_t>{1, 0, 0, 0, 0xFF, 0xFF, 0, 0}));
    std::vector<int32_t> ints = {5, -2};
    EXPECT_EQ(WriteValueToBytes(ints), LittleEndianWords({2, 5, 0xFFFFFFFE}));
    // A set is written in its own sorted order, so 3 comes before 9 although 9 is listed first
    // here.
    std::set<int32_t> numbers = {9, 3};
    EXPECT_EQ(WriteValueToBytes(numbers), LittleEndianWords({2, 3, 9}));
    // Written in key order as well: the count, then for each entry the key's length, the padded
    // key and the value, 4 + 2 * (4 + 4 + 4) = 28 bytes.
    std::map<std::string, int32_t> table = {{"b", 2}, {"a", 1}};
    const std::vector<uint8_t> tableBytes = WriteValueToBytes(table);
    EXPECT_EQ(tableBytes, Concat({LittleEndianWords({2, 1}), {'a', 0, 0, 0}, LittleEndianWords({1, 1}),
                                  {'b', 0, 0, 0}, LittleEndianWords({2})}));
    // A pair has no count of its own, and nothing pads it after the bool, so it ends at 5 bytes.
    std::pair<int32_t, bool> pair = {4, true};
    EXPECT_EQ(WriteValueToBytes(pair), (std::vector<uint8_t>{4, 0, 0, 0, 1}));

    // 12 is a multiple of 4 but not a power of two, so finding a block must not rely on masking
    // the position.
    for (size_t blockSize : {4, 12, 256})
    {
        SCOPED_TRACE(blockSize);
        std::vector<uint8_t> readSmall;
        ReadValueFromBytes(WriteValueToBytes(small), readSmall, blockSize);
        EXPECT_EQ(readSmall, small);
        // The old element must be gone after the read: stored contents replace a container's
        // contents and are not merged into them. The map below starts with an entry for the same
        // reason.
        std::set<int32_t> readNumbers = {100};
        ReadValueFromBytes(WriteValueToBytes(numbers), readNumbers, blockSize);
        EXPECT_EQ(readNumbers, numbers);
        std::map<std::string, int32_t> readTable = {{"z", 26}};
        EXPECT_EQ(ReadValueFromBytes(tableBytes, readTable, blockSize), tableBytes.size());
        EXPECT_EQ(readTable, table);
    }
}

// An empty string takes only its length word, so the array is 4 + (4 + 4) + 4 + (4 + 4) = 24
// bytes. In the expected words, the 0 is the length of "" and the 3 after it that of "xyz".
TEST(ByteStream, StringArrayAlignsEachString)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    writer.WriteStringArray({"ab", "", "xyz"});
    // Finishes the stream before the cacher's bytes are collected.
    writer.GetStream().Complete();
    const std::vector<uint8_t> bytes = WrittenBytes(cacher);
    EXPECT_EQ(bytes, Concat({LittleEndianWords({3, 2}), {'a', 'b', 0, 0}, LittleEndianWords({0, 3}),
                             {'x', 'y', 'z', 0}}));

    BlockedBytes blocked(bytes, 8);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    std::vector<std::string> read;
    reader.ReadStringArray(read);
    EXPECT_EQ(reader.GetStream().End(), bytes.size());
    EXPECT_EQ(read, (std::vector<std::string>{"ab", "", "xyz"}));
}

TEST(ByteStream, TypelessDataKeepsSizeBytesAndPadding)
{
    const std::vector<uint8_t> bytes = {3, 0, 0, 0, 'x', 'y', 'z', 0, 0x2A, 0, 0, 0};
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    uint32_t size = 3;
    writer.TypelessDataSize(size);
    // Writes the three bytes and pads from 7 to 8, so the 42 written next starts on a multiple of
    // 4.
    writer.TypelessDataBytes(size, "xyz");
    writer.GetStream().Write(uint32_t(42));
    writer.GetStream().Complete();
    EXPECT_EQ(WrittenBytes(cacher), bytes);

    // Into a buffer, skipped with a null destination, and size 0 that neither reads nor aligns.
    for (bool skip : {false, true})
    {
        BlockedBytes blocked(bytes, 4);
        ByteStreamReader reader(0);
        reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
        uint32_t readSize = 0;
        reader.TypelessDataSize(readSize);
        char buffer[3] = {};
        // A null destination still moves the stream past the bytes and their padding. If it did
        // not, the value read into after would not be 42.
        reader.TypelessDataBytes(readSize, skip ? nullptr : buffer);
        reader.TypelessDataBytes(0, buffer);
        uint32_t after = 0;
        reader.Transfer(after);
        EXPECT_EQ(readSize, 3u);
        EXPECT_EQ(std::string(buffer, 3), skip ? std::string(3, '\0') : "xyz");
        EXPECT_EQ(after, 42u);
        EXPECT_EQ(reader.GetStream().End(), bytes.size());
    }
}

// Stored counts come from files: one that the bytes left cannot hold sizes nothing, fails the stream like a read
// past the range, and every later field reads as zero.
TEST(ByteStream, CountsBeyondTheBytesLeftAreRefused)
{
    // The container's type differs from case to case, so each case carries its own check function,
    // while the messages are compared in the shared loop.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(const std::vector<uint8_t>&)> check;
        std::vector<std::string> messages;
    };
    // Only two words follow a count of 2^30. Times 4 bytes that is exactly 2^32, which would wrap
    // to 0 in 32-bit arithmetic and look as if it fitted.
    const std::vector<uint8_t> hugeCount = LittleEndianWords({0x40000000, 1, 2});
    // 4 + 0x40000000 * 4 = 4294967300. The message comes twice because the range ends where the
    // source ends, and each of the two limits reports its own violation.
    const std::vector<std::string> expectHuge = {
        std::string(kOutOfBounds) + "4294967300 > 12]", std::string(kOutOfBounds) + "4294967300 > 12]"};
    const Case cases[] = {
        {"vector of ints", hugeCount,
         [](const std::vector<uint8_t>& bytes) {
             ContainerThenInt<std::vector<int32_t>> value;
             // Filled beforehand to show that a refused count empties the container and does not
             // leave the old elements.
             value.m_Items = {1, 2};
             ReadValueFromBytes(bytes, value, 8);
             EXPECT_TRUE(value.m_Items.empty());
             // Zero and not 99: the field was read, but from a stream that had already failed.
             EXPECT_EQ(value.m_After, 0);
         },
         expectHuge},
        {"string", LittleEndianWords({0xFFFFFFFF, 0}),
         [](const std::vector<uint8_t>& bytes) {
             ContainerThenInt<std::string> value;
             value.m_Items = "kept?";
             ReadValueFromBytes(bytes, value, 8);
             EXPECT_EQ(value.m_Items, "");
             EXPECT_EQ(value.m_After, 0);
         },
         {std::string(kOutOfBounds) + "4294967299 > 8]", std::string(kOutOfBounds) + "4294967299 > 8]"}},
        {"map", hugeCount,
         [](const std::vector<uint8_t>& bytes) {
             // A key and a value take 4 bytes each, so an entry needs 8: 4 + 0x40000000 * 8 =
             // 8589934596.
             ContainerThenInt<std::map<int32_t, int32_t>> value;
             ReadValueFromBytes(bytes, value, 8);
             EXPECT_TRUE(value.m_Items.empty());
         },
         {std::string(kOutOfBounds) + "8589934596 > 12]", std::string(kOutOfBounds) + "8589934596 > 12]"}},
        {"vector of strings", LittleEndianWords({3, 0, 0}),
         [](const std::vector<uint8_t>& bytes) {
             // Even an empty string stores a length word, so three strings need 4 + 3 * 4 = 16
             // bytes and the 12 present are too few.
             ContainerThenInt<std::vector<std::string>> value;
             ReadValueFromBytes(bytes, value, 8);
             EXPECT_TRUE(value.m_Items.empty());
         },
         {std::string(kOutOfBounds) + "16 > 12]", std::string(kOutOfBounds) + "16 > 12]"}},
        {"count that fits exactly", LittleEndianWords({2, 1, 2}),
         [](const std::vector<uint8_t>& bytes) {
             std::vector<int32_t> value;
             // 4 + 2 * 4 = 12 equals the range end, which is allowed; only a position beyond the
             // end is refused.
             EXPECT_EQ(ReadValueFromBytes(bytes, value, 8), 12u);
             EXPECT_EQ(value, (std::vector<int32_t>{1, 2}));
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        c.check(c.bytes);
        EXPECT_EQ(LogMessages(capture.Texts()), c.messages);
    }
}

// The stored size 100 would end at 4 + 100 = 104 in a range of 8. Reporting the size as 0 means a
// caller that goes on to size a buffer from it gets an empty one.
TEST(ByteStream, TypelessSizeBeyondTheBytesLeftIsZero)
{
    const std::vector<uint8_t> bytes = LittleEndianWords({100, 0});
    BlockedBytes blocked(bytes, 256);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    LogCapture capture;
    uint32_t size = 0;
    reader.TypelessDataSize(size);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(reader.GetStream().HasError());
    EXPECT_EQ(capture.Count("[Position out of bounds! 104 > 8]"), 2);
}

// Sets up an 8-byte image file in the default slot and leaves the other slots null. m_Image owns
// the image; m_Images only points to it and is what the stream is given.
class ByteStreamResourceImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Per process: test binaries of several build trees may run at once.
        m_Path = testing::TempDir() + "serialize_image_" + std::to_string(getpid()) + ".resS";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the image is made from it.
        std::ofstream(m_Path, std::ios::binary) << "ABCDEFGH";
        m_Image = std::make_unique<ResourceImage>(m_Path, false);
        m_Images[kResourceImageDefault] = m_Image.get();
    }
    void TearDown() override { std::remove(m_Path.c_str()); }

    // Reads a byte vector whose stored form is (count, offset) into the image of the given kind.
    std::vector<uint8_t> ReadImageBytes(uint32_t count, uint32_t offset, int32_t kind)
    {
        // The meaning of the second word depends on the image: with one pending it is an offset
        // into it, without one it is the array's inline data.
        const std::vector<uint8_t> bytes = LittleEndianWords({count, offset});
        BlockedBytes blocked(bytes, 256);
        ByteStreamReader reader(0);
        reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
        reader.GetStream().SetResourceImages(m_Images);
        // Selects one of the images handed over just before, and must come before the vector is
        // read. That read uses the selection up, as the null check after it shows.
        reader.SelectResourceImage(kind);
        // A marker that survives when the range is refused, so callers can tell an untouched
        // vector from an emptied one.
        std::vector<uint8_t> value = {'-'};
        reader.Transfer(value);
        EXPECT_EQ(reader.GetStream().GetPendingResourceImage(), nullptr);
        // Both words are consumed in every case: as count and offset, even when refused, or as a
        // count with two inline bytes and their padding.
        EXPECT_EQ(reader.GetStream().End(), 8u);
        return value;
    }

    std::string m_Path;
    std::unique_ptr<ResourceImage> m_Image;
    ResourceImage* m_Images[kResourceImageKindCount] = {};
};

TEST_F(ByteStreamResourceImageTest, ByteArrayTakesItsBytesFromThePendingImage)
{
    EXPECT_EQ(m_Image->GetSize(), 8u);
    LogCapture capture;
    // Four bytes from offset 2 of "ABCDEFGH" are C to F.
    EXPECT_EQ(ReadImageBytes(4, 2, kResourceImageDefault), (std::vector<uint8_t>{'C', 'D', 'E', 'F'}));
    // Offset 0 and size 8 end exactly at the image's size, the largest range that is accepted.
    EXPECT_EQ(ReadImageBytes(8, 0, kResourceImageDefault).size(), 8u);
    EXPECT_TRUE(capture.Texts().empty());
}

// The first two cases end at 9, one byte past the image. In the third, 0xFFFFFFFF + 2 wraps to 1
// in 32 bits, so a plain 32-bit sum would seem to lie inside.
TEST_F(ByteStreamResourceImageTest, RangesOutsideTheImageAreRefused)
{
    struct Case
    {
        uint32_t count;
        uint32_t offset;
        const char* message;
    };
    const Case cases[] = {
        {4, 5, "(offset 5, size 4, image size 8)"},
        {1, 8, "(offset 8, size 1, image size 8)"},
        {2, 0xFFFFFFFF, "(offset 4294967295, size 2, image size 8)"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        // The vector keeps its old content, unlike a refused count in the stream, which empties
        // the container.
        EXPECT_EQ(ReadImageBytes(c.count, c.offset, kResourceImageDefault), std::vector<uint8_t>{'-'});
        EXPECT_EQ(LogMessages(capture.Texts()),
                  std::vector<std::string>{"Resource image data out of range in '" + m_Path + "' " + c.message});
    }
}

TEST_F(ByteStreamResourceImageTest, WithoutAnImageArraysReadFromTheStream)
{
    // No image of the selected kind: nothing is pending and the array is stored inline.
    LogCapture capture;
    // The slot of this kind is null. 0x4241 is stored as 41 42 00 00, so a count of 2 takes the
    // first two bytes and the zeros are the padding.
    EXPECT_EQ(ReadImageBytes(2, 0x4241, kResourceImageGPU), (std::vector<uint8_t>{0x41, 0x42}));
    EXPECT_TRUE(capture.Texts().empty());

    // A class asking for image data with no image pending gets null and the message with the source path.
    const std::vector<uint8_t> bytes(4);
    BlockedBytes blocked(bytes, 256);
    BlockStreamReader stream;
    stream.Init(&blocked.Cacher(), 0, bytes.size());
    EXPECT_EQ(stream.GetResourceImageData(0, 1), nullptr);
    stream.End();
    EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{"Resource image for 'none' couldn't be loaded!"});
}

TEST(ResourceImage, UnreadableFileIsReported)
{
    LogCapture capture;
    ResourceImage image(testing::TempDir() + "no_such_image.res", false);
    EXPECT_EQ(image.GetSize(), 0u);
    // Checked before the streamed image is made, so the one expected message belongs to the
    // missing file alone.
    EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{"Resource image couldn't be loaded completely"});
    ResourceImage streamed("anything.resS", true);
    EXPECT_TRUE(streamed.IsStreamed());
    EXPECT_EQ(streamed.GetPath(), "anything.resS");
}

namespace
{
// An element shaped like an input axis: two texts, three floats, an int and a flag (25 bytes at the least).
struct AxisLike
{
    std::string m_Name;
    std::string m_Description;
    float m_Gravity = 0;
    float m_Dead = 0;
    float m_Sensitivity = 0;
    int32_t m_Type = 0;
    bool m_Invert = false;
    static const char* GetTypeString() { return "AxisLike"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Description);
        TRANSFER(m_Gravity);
        TRANSFER(m_Dead);
        TRANSFER(m_Sensitivity);
        TRANSFER(m_Type);
        TRANSFER(m_Invert);
        // Pads after the flag so that the next element starts on a multiple of 4. The 25-byte
        // minimum leaves this padding out, which keeps it a lower bound: an element with empty
        // texts really takes 28.
        transfer.Align();
    }
};

// A structure holding a container and a nested structure: 4 + 12 + 25.
struct Holder
{
    std::vector<int32_t> m_Values = {1, 2, 3};
    Vector3f m_Position;
    AxisLike m_Axis;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Values);
        TRANSFER(m_Position);
        TRANSFER(m_Axis);
    }
};

// The figure is the high-water mark of the process and does not fall when memory is freed, so a
// large buffer that was sized and released again still shows in it.
size_t PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes.
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}
} // namespace

TEST(ByteStream, StructuresTakeTheMinimumTheirTransferStores)
{
    EXPECT_EQ(MinStoredBytes<AxisLike>(), 25u);
    EXPECT_EQ(MinStoredBytes<Holder>(), 41u);  // the vector counts as its count alone, whatever it holds
    // A pair adds up its two sides, 4 + 25 here and 4 + 4 for the int and string below.
    EXPECT_EQ((MinStoredBytes<std::pair<int32_t, AxisLike>>()), 29u);
    EXPECT_EQ((MinStoredBytes<std::pair<int32_t, std::string>>()), 8u);
    // The minimum of a vector is its count word, since it may be empty, so the 25 bytes of its
    // element type play no part.
    EXPECT_EQ(MinStoredBytes<std::vector<AxisLike>>(), 4u);
    EXPECT_EQ(MinStoredBytes<Vector3f>(), 12u);
}

// A count of structures is bounded by the structure's real minimum: a count that would pass at one byte per
// element, and size the container before anything is read, is refused.
TEST(ByteStream, StructureCountsAreBoundedByTheirStoredMinimum)
{
    // An axis with empty texts takes 28 bytes stored (25 and the padding).
    const std::vector<uint8_t> oneAxis = LittleEndianWords({0, 0, 0, 0, 0, 0, 0});
    struct Case
    {
        const char* name;
        uint32_t count;
        int32_t axesStored;
        bool expectRead;
        std::string message;
    };
    // Three axes and the count make 4 + 3 * 28 = 88 bytes, which leaves 84 for elements, room for
    // at most three at 25 each. A count of 20 needs 4 + 20 * 25 = 504 and a count of 4 needs 104.
    const Case cases[] = {
        {"count of the stored axes", 3, 3, true, ""},
        {"count below the stored axes", 1, 3, true, ""},
        {"count that fits only at one byte per element", 20, 3, false,
         std::string(kOutOfBounds) + "504 > 88]"},
        {"count one past what the bytes can hold", 4, 3, false, std::string(kOutOfBounds) + "104 > 88]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = LittleEndianWords({c.count});
        for (int32_t i = 0; i < c.axesStored; ++i)
            bytes.insert(bytes.end(), oneAxis.begin(), oneAxis.end());
        LogCapture capture;
        // Starts with one element, so a size of 0 after a refused count shows that the vector was
        // cleared.
        std::vector<AxisLike> axes(1);
        ReadValueFromBytes(bytes, axes, 64);
        EXPECT_EQ(axes.size(), c.expectRead ? c.count : 0u);
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message, c.message};
        EXPECT_EQ(LogMessages(capture.Texts()), expected);
    }
}

// Ten million axes announced in ten megabytes: refused before anything is sized, so the peak resident memory
// barely moves (sized first, they would take more than a gigabyte).
TEST(ByteStream, HugeStructureCountDoesNotGrowMemory)
{
    // Ten million bytes follow the count, so a bound of one byte per element would let the count
    // through exactly. With 25 bytes each it needs 250000004.
    std::vector<uint8_t> bytes(4 + 10'000'000, 0);
    const uint32_t count = 10'000'000;
    memcpy(bytes.data(), &count, 4);
    // Taken after the input buffer is allocated and filled, so its ten megabytes are already part
    // of the starting figure.
    const size_t peakBefore = PeakResidentBytes();
    LogCapture capture;
    std::vector<AxisLike> axes;
    ReadValueFromBytes(bytes, axes, 7168);
    EXPECT_TRUE(axes.empty());
    EXPECT_EQ(capture.Count("[Position out of bounds! 250000004 > 10000004]"), 2);
    // The margin of 100 megabytes leaves room for ordinary allocations while staying far below
    // what ten million elements would take.
    EXPECT_LT(PeakResidentBytes(), peakBefore + 100u * 1024u * 1024u);
}

// While a file's objects lie in a preallocated range, a reference into the same file is computed from the range;
// one whose path ID lies outside the file's local IDs (negative, past the highest, or so large that doubling it
// leaves 32 bits) is no object of the file: it reads as empty, and the first such path ID is kept for the message.
TEST(ByteStream, SameFileReferencesOutsideThePreallocatedRangeReadAsEmpty)
{
    // An accepted path ID maps to 1000 + 2 * pathID, so 1 gives 1002 and the highest, 4, gives
    // 1008. Path ID 0 is the null reference: it reads as empty too but is not reported as outside.
    const struct
    {
        int32_t pathID;
        InstanceID expected;
        bool outside;
    } cases[] = {{1, 1002, false}, {4, 1008, false}, {0, 0, false},          {5, 0, true},
                 {-1, 0, true},    {INT32_MIN, 0, true}, {INT32_MAX, 0, true}, {1 << 30, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pathID);
        // Two references of two words each, a file index and a path ID. The first uses the case's
        // path ID; the second is always 2 and resolves to 1000 + 2 * 2 = 1004.
        const std::vector<uint8_t> bytes = LittleEndianWords({0, static_cast<uint32_t>(c.pathID), 0, 2});
        BlockedBytes blocked(bytes, 256);
        ByteStreamReader reader(kTransferFileReferences);
        // The first instance ID base and the highest local path ID, set before any reference is
        // read.
        reader.SetSameFileIDRange(1000, 4);
        reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
        EXPECT_EQ(reader.ReadPPtrInstanceID(), c.expected);
        // A later reference in range still resolves, and the first outside one is the one reported.
        EXPECT_EQ(reader.ReadPPtrInstanceID(), 1004);
        // Its value is checked only for the outside cases, where it must be replaced by the path
        // ID that was refused.
        int32_t reported = 12345;
        EXPECT_EQ(reader.GetOutOfFileReference(reported), c.outside);
        if (c.outside)
        {
            EXPECT_EQ(reported, c.pathID);
        }
        reader.GetStream().End();
    }
}
