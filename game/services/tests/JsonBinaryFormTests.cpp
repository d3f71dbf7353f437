// The tagged binary form: bytes written by hand from the format table, the tag a leaf's text chooses, every loader
// on the same bytes (the compressed ones made by the system's bzip2 tool), and refusals of damaged and hostile blobs.
#include "game/services/JsonValueNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/tests/JsonTestSupport.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/FileStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using game::JsonArrayNode;
using game::JsonObjectNode;
using game::JsonPendingNode;
using game::JsonValueNode;
using json_test::Leaf;
using json_test::RaisedBy;
using json_test::S;
using json_test::Shape;
using json_test::U8;
namespace names = game::names;

namespace {

using Bytes = std::string;

// The format's fields, little-endian.
Bytes Int32Le(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    return Bytes{static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                 static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
}

// The argument's type sets the width: 1.5f gives four bytes and 1.5 eight. The f suffix in the
// tables therefore decides whether the bytes fit tag 7 or tag 5.
template <class Real>
Bytes RealLe(Real value)
{
    unsigned char raw[sizeof(Real)];
    std::memcpy(raw, &value, sizeof(Real)); // the host is little-endian, as the format
    return Bytes(reinterpret_cast<const char*>(raw), sizeof(Real));
}

// A text: its UTF-8 byte count (below 128 here: one byte), then the bytes.
Bytes TextField(const Bytes& utf8)
{
    // From 128 on the length would need a second byte, because the high bit of a length byte
    // announces another one. The text 007 becomes 03 30 30 37.
    return Bytes(1, static_cast<char>(utf8.size())) + utf8;
}

Bytes Tag(int tag)
{
    return Bytes(1, static_cast<char>(tag));
}

// Saves the node into memory and copies the result out. Building the string from a pointer range
// keeps zero bytes, which a C string would be cut at.
Bytes Written(JsonValueNode* node)
{
    auto* stream = ravlex::New<ravlex::MemoryStream>();
    node->SaveToStream(stream);
    ravlex::ArrayOf<uint8_t>* bytes = stream->ToArray();
    return Bytes(bytes->Elements(), bytes->Elements() + bytes->Length());
}

ravlex::ArrayOf<uint8_t>* ArrayOfBytes(const Bytes& bytes)
{
    ravlex::ArrayOf<uint8_t>* array = ravlex::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

JsonValueNode* ReadBytes(const Bytes& bytes)
{
    return JsonValueNode::LoadFromStream(ravlex::New<ravlex::MemoryStream>(ArrayOfBytes(bytes), false));
}

JsonValueNode* ArrayOfLeaves(std::initializer_list<const char*> texts)
{
    auto* array = ravlex::New<JsonArrayNode>();
    for (const char* text : texts)
        array->Add(Leaf(text));
    return array;
}

// Both directions use a row: the tree is saved and compared with bytes, then bytes is loaded and
// compared with the tree's shape. Because make is a function and not a node, every use gets a new
// tree.
struct BinaryCase {
    const char* name;
    JsonValueNode* (*make)();
    Bytes bytes;
};

// The loader tests pick rows by index: 10 is the object of one entry and 11 the nested object. A
// row inserted above them shifts both, so add new rows at the end. The expected tag depends on the
// text: 1.5 fits the four-byte real, 0.123456789 needs the eight-byte one, and 007 stays text
// since the number 7 would not give its zeros back.
const BinaryCase kBinaryCases[] = {
    {"a text that only looks like a number", [] { return static_cast<JsonValueNode*>(Leaf("007")); },
     Tag(3) + TextField("007")},
    {"a whole number", [] { return static_cast<JsonValueNode*>(Leaf("-7")); }, Tag(4) + Int32Le(-7)},
    {"a short real", [] { return static_cast<JsonValueNode*>(Leaf("1.5")); }, Tag(7) + RealLe(1.5f)},
    {"a long real", [] { return static_cast<JsonValueNode*>(Leaf("0.123456789")); }, Tag(5) + RealLe(0.123456789)},
    {"the true word", [] { return static_cast<JsonValueNode*>(Leaf(names::TrueText)); }, Tag(6) + Bytes(1, '\1')},
    {"the false word", [] { return static_cast<JsonValueNode*>(Leaf(names::FalseText)); }, Tag(6) + Bytes(1, '\0')},
    {"a boolean word in other letters stays text", [] { return static_cast<JsonValueNode*>(Leaf("True")); },
     Tag(3) + TextField("True")},
    {"the empty text", [] { return static_cast<JsonValueNode*>(Leaf("")); }, Tag(3) + Bytes(1, '\0')},
    {"a text of two-byte characters", [] { return static_cast<JsonValueNode*>(Leaf("\xC3\xA9t\xC3\xA9")); },
     Tag(3) + TextField("\xC3\xA9t\xC3\xA9")},
    {"an array", [] { return ArrayOfLeaves({"1", "x"}); }, Tag(1) + Int32Le(2) + Tag(4) + Int32Le(1) + Tag(3) +
                                                                TextField("x")},
    {"an object of one entry", [] {
         // Twelve bytes in all: the tag, four for the count, two for the key, the value's tag and
         // four for its number. The damaged-input test cuts this row at 9 and at 10 bytes.
         JsonValueNode* object = ravlex::New<JsonObjectNode>();
         object->AddWithKey(S("k"), Leaf("1"));
         return object;
     },
     Tag(2) + Int32Le(1) + TextField("k") + Tag(4) + Int32Le(1)},
    {"a nested object", [] {
         // A count covers its own level only: the outer 2 stands for a and z, and b is counted by
         // the inner object. Each key comes before its value's tag.
         JsonValueNode* inner = ravlex::New<JsonObjectNode>();
         inner->AddWithKey(S("b"), Leaf("hi"));
         JsonValueNode* outer = ravlex::New<JsonObjectNode>();
         outer->AddWithKey(S("a"), inner);
         outer->AddWithKey(S("z"), ArrayOfLeaves({}));
         return outer;
     },
     Tag(2) + Int32Le(2) + TextField("a") + Tag(2) + Int32Le(1) + TextField("b") + Tag(3) + TextField("hi") +
         TextField("z") + Tag(1) + Int32Le(0)},
    {"an empty object", [] { return static_cast<JsonValueNode*>(ravlex::New<JsonObjectNode>()); },
     Tag(2) + Int32Le(0)},
    // A placeholder and a bare node are empty text leaves, so the array's count matches what follows.
    {"an array holding a placeholder and a bare node", [] {
         JsonValueNode* array = ravlex::New<JsonArrayNode>();
         array->Add(ravlex::New<JsonPendingNode>(ravlex::New<JsonObjectNode>(), S("k")));
         array->Add(ravlex::New<JsonValueNode>());
         array->Add(Leaf("5"));
         return array;
     },
     Tag(1) + Int32Le(3) + Tag(3) + Bytes(1, '\0') + Tag(3) + Bytes(1, '\0') + Tag(4) + Int32Le(5)},
};

TEST(JsonBinaryForm, WritesTheBytesOfTheFormatTable)
{
    for (const BinaryCase& c : kBinaryCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written(c.make()), c.bytes);
    }
}

TEST(JsonBinaryForm, ReadsEachFormBackWithTheNumbersGeneralText)
{
    for (const BinaryCase& c : kBinaryCases) {
        SCOPED_TRACE(c.name);
        JsonValueNode* read = ReadBytes(c.bytes);
        // What was written reproduces its text under its tag, so it reads back the same (the empty leaves too).
        std::string expected = Shape(c.make());
        // Turns every ? and # into '' one at a time, looking for # only when no ? is left. The
        // loop ends because the replacement holds neither mark. It would also rewrite a case text
        // that contained one, so keep both out of the table's texts.
        for (size_t at; (at = expected.find('?')) != std::string::npos || (at = expected.find('#')) != std::string::npos;)
            expected.replace(at, 1, "''");
        EXPECT_EQ(Shape(read), expected);
    }
    // Numbers written by another writer come back as their general text.
    struct NumberCase {
        Bytes bytes;
        const char* text;
    };
    // A whole number prints without an exponent, a third shows 15 significant digits, and a
    // boolean byte of 2 reads as true, so 1 is not the only true value.
    const NumberCase numbers[] = {
        {Tag(4) + Int32Le(1000000), "1000000"},
        {Tag(7) + RealLe(0.00001f), "1E-05"},
        {Tag(7) + RealLe(2.50f), "2.5"},
        {Tag(5) + RealLe(1e21), "1E+21"},
        {Tag(5) + RealLe(1.0 / 3.0), "0.333333333333333"},
        {Tag(6) + Bytes(1, '\2'), names::TrueText},
        {Tag(6) + Bytes(1, '\0'), names::FalseText},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(U8(ReadBytes(c.bytes)->GetText()), c.text);
    }
}

// Counts this process's descriptors through /proc, so it needs Linux. The iterator's own open
// directory is in every count, which cancels out as long as two counts are compared.
int OpenFileCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class JsonLoaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart. Tests within one process share the
        // name, hence the removal before creation, which also clears what an aborted run with the
        // same id left.
        root = std::filesystem::temp_directory_path() / ("json-loaders-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        ravlex::SetFileRoots({root.string()});
    }
    void TearDown() override
    {
        ravlex::SetFileRoots({});
        std::filesystem::remove_all(root);
    }
    std::string WriteFile(const char* name, const Bytes& bytes)
    {
        const std::filesystem::path path = root / name;
        // The stream is a temporary, flushed and closed at the end of this statement, so the file
        // is complete when its path is returned and adds nothing to a later descriptor count.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // The system's bzip2 tool, not our code, compresses the test's inputs.
    Bytes CompressedBySystemTool(const Bytes& plain)
    {
        const std::string input = WriteFile("plain.bin", plain);
        // -k keeps the plain file and -f overwrites an earlier .bz2, so a test may call this
        // twice. If the tool fails, that is recorded here and the function still goes on to read
        // the output.
        EXPECT_EQ(std::system(("bzip2 -k -f -9 " + input).c_str()), 0);
        std::ifstream in(input + ".bz2", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root;
};

TEST_F(JsonLoaders, EveryLoaderGivesTheSameTreeFromTheSameBytes)
{
    const Bytes plain = kBinaryCases[11].bytes; // the nested object
    const std::string expected = Shape(kBinaryCases[11].make());
    const Bytes compressed = CompressedBySystemTool(plain);
    ASSERT_EQ(compressed.substr(0, 3), "BZh");
    ravlex::String* plainPath = S(WriteFile("tree.bin", plain).c_str());
    ravlex::String* compressedPath = S(WriteFile("tree.bin.bz2", compressed).c_str());
    ravlex::String* plainBase64 = ravlex::Convert::ToBase64String(ArrayOfBytes(plain));
    ravlex::String* compressedBase64 = ravlex::Convert::ToBase64String(ArrayOfBytes(compressed));

    // Taken after every input file is written, so the difference is the loaders' doing alone.
    const int filesBefore = OpenFileCount();
    EXPECT_EQ(Shape(ReadBytes(plain)), expected);
    EXPECT_EQ(Shape(JsonValueNode::LoadFromFile(plainPath)), expected);
    EXPECT_EQ(Shape(JsonValueNode::LoadFromBase64(plainBase64)), expected);
    EXPECT_EQ(Shape(JsonValueNode::LoadFromCompressedStream(
                  ravlex::New<ravlex::MemoryStream>(ArrayOfBytes(compressed), false))),
              expected);
    EXPECT_EQ(Shape(JsonValueNode::LoadFromCompressedFile(compressedPath)), expected);
    EXPECT_EQ(Shape(JsonValueNode::LoadFromCompressedBase64(compressedBase64)), expected);
    EXPECT_EQ(OpenFileCount(), filesBefore) << "every loader closed its file";

    // The stream a loader is given is closed once it has read.
    auto* stream = ravlex::New<ravlex::MemoryStream>(ArrayOfBytes(plain), false);
    JsonValueNode::LoadFromStream(stream);
    EXPECT_FALSE(stream->CanRead());
    // SaveToStream leaves its stream open.
    auto* out = ravlex::New<ravlex::MemoryStream>();
    kBinaryCases[11].make()->SaveToStream(out);
    EXPECT_TRUE(out->CanWrite());
}

TEST_F(JsonLoaders, DamagedInputRaisesItsLayersErrorAndLeavesNoFileOpen)
{
    const Bytes plain = kBinaryCases[10].bytes; // the object of one entry
    Bytes corrupt = CompressedBySystemTool(plain);
    // The block header's magic follows the four-byte stream header.
    corrupt[4] = static_cast<char>(corrupt[4] ^ 0xFF);
    ravlex::String* corruptPath = S(WriteFile("corrupt.bz2", corrupt).c_str());
    // Cuts two of the last number's four bytes, so the tree reads well until its final value.
    ravlex::String* shortPath = S(WriteFile("short.bin", plain.substr(0, plain.size() - 2)).c_str());
    ravlex::String* missingPath = S((root / "missing.bin").c_str());

    const int filesBefore = OpenFileCount();
    // rfind with position 0 looks only at the start, so this is a prefix test that leaves the rest
    // of the message open.
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::LoadFromFile(missingPath); }).rfind("System.IO.FileNotFoundException", 0),
              0u);
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::LoadFromCompressedFile(missingPath); })
                  .rfind("System.IO.FileNotFoundException", 0),
              0u);
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::LoadFromFile(shortPath); }),
              "System.IO.EndOfStreamException: Unable to read beyond the end of the stream.");
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::LoadFromCompressedFile(corruptPath); }),
              "System.IO.IOException: Invalid bzip2 data.");
    EXPECT_EQ(OpenFileCount(), filesBefore) << "the failed loads closed their files";

    EXPECT_EQ(RaisedBy([] { JsonValueNode::LoadFromBase64(S("not base64!")); }).rfind("System.FormatException", 0),
              0u);
    EXPECT_EQ(RaisedBy([] { JsonValueNode::LoadFromCompressedBase64(S("QlpoOQ=")); }).rfind("System.FormatException", 0),
              0u);
    // Nine bytes reach one byte into the number.
    EXPECT_EQ(RaisedBy([&] { ReadBytes(plain.substr(0, 9)); }),
              "System.IO.EndOfStreamException: Unable to read beyond the end of the stream.");
}

// Builds the whole expected message. The offset is where the refused field starts: 1 for a count
// or length right after the first tag, 5 for a key length after tag and count.
std::string BinaryError(const char* what, int64_t number, int64_t offset)
{
    return std::string("System.Exception: ") + what + std::to_string(number) + names::kJsonAtOffset +
           std::to_string(offset);
}

TEST(JsonBinaryForm, HostileBlobsAreRefusedBeforeTheyCostMemory)
{
    const int32_t limit = names::kJsonDepthLimit;
    Bytes deep;
    for (int i = 0; i < 100000; ++i)
        deep += Tag(1) + Int32Le(1);
    struct HostileCase {
        const char* name;
        Bytes bytes;
        std::string raised;
    };
    // The nesting row fails at the first level past the limit: as many arrays as the limit, five
    // bytes each, come before it, so its tag is at 5 * limit. In the negative length, four groups
    // of seven one bits and a last group of four make 32 ones, which is -1. The key row's byte
    // string carries an explicit length, or it would end at its zero.
    const HostileCase cases[] = {
        {"unknown tag", Tag(9), std::string("System.Exception: ") + names::UnknownTagMessage + "9"},
        {"tag zero inside an array", Tag(1) + Int32Le(1) + Tag(0),
         std::string("System.Exception: ") + names::UnknownTagMessage + "0"},
        {"negative array count", Tag(1) + Int32Le(-1), BinaryError(names::kJsonBinaryNegativeCount, -1, 1)},
        {"negative object count", Tag(2) + Int32Le(INT32_MIN),
         BinaryError(names::kJsonBinaryNegativeCount, INT32_MIN, 1)},
        {"the largest count over ten bytes", Tag(1) + Int32Le(INT32_MAX) + Bytes(10, '\3'),
         BinaryError(names::kJsonBinaryCountPastEnd, INT32_MAX, 1)},
        // Each entry takes at least two bytes: five entries cannot fit in nine.
        {"an object count past the end", Tag(2) + Int32Le(5) + Bytes(9, '\0'),
         BinaryError(names::kJsonBinaryCountPastEnd, 5, 1)},
        {"a text length past the end", Tag(3) + Bytes(1, '\5') + "abc",
         BinaryError(names::kJsonBinaryLengthPastEnd, 5, 1)},
        {"a key length past the end", Tag(2) + Int32Le(1) + Bytes("\x7F\x01\x00", 3) + "k",
         BinaryError(names::kJsonBinaryLengthPastEnd, 127, 5)},
        {"a 7-bit length of five continuation bytes", Tag(3) + Bytes(5, '\x80') + Bytes(1, '\1'),
         "System.FormatException: Too many bytes in what should have been a 7 bit encoded Int32."},
        {"a negative 7-bit length", Tag(3) + Bytes("\xFF\xFF\xFF\xFF\x0F", 5),
         BinaryError(names::kJsonBinaryNegativeCount, -1, 1)},
        {"nesting 100,000 deep", deep, BinaryError(names::kJsonBinaryTooDeep, limit + 1, 5 * limit)},
        {"nothing at all", Bytes(), "System.IO.EndOfStreamException: Unable to read beyond the end of the stream."},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy([&] { ReadBytes(c.bytes); }), c.raised);
    }
    // At the limit the nesting still reads.
    Bytes atLimit;
    for (int i = 0; i < limit; ++i)
        atLimit += Tag(1) + Int32Le(1);
    atLimit += Tag(4) + Int32Le(3);
    JsonValueNode* tree = ReadBytes(atLimit);
    // Goes down one child per level to the leaf, which itself does not count as a level. A broken
    // chain would end in a placeholder, whose GetInt gives 0 rather than 3.
    for (int i = 0; i < limit; ++i)
        tree = tree->GetAt(0);
    EXPECT_EQ(tree->GetInt(), 3);
}

TEST_F(JsonLoaders, AStreamThatCannotTellItsLengthEndsAHugeCountAtItsEnd)
{
    // Through bzip2 the reader cannot see how many bytes remain: the count is not trusted to size anything, and
    // the read ends where the data does.
    Bytes plain = Written(ArrayOfLeaves({"1", "2"}));
    // Bytes 1 to 4 are the array's count, after its tag. Two children follow, so the read of a
    // third meets the end of the data.
    plain.replace(1, 4, Int32Le(INT32_MAX));
    // The count is changed before compression, so the bzip2 data is intact and the error comes
    // from the tree reader.
    ravlex::String* base64 = ravlex::Convert::ToBase64String(ArrayOfBytes(CompressedBySystemTool(plain)));
    EXPECT_EQ(RaisedBy([&] { JsonValueNode::LoadFromCompressedBase64(base64); }),
              "System.IO.EndOfStreamException: Unable to read beyond the end of the stream.");
}

} // namespace
