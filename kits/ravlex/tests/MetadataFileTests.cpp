// Metadata file: written from the registered classes, checked at start-up, damaged files refused.
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/MetadataRecords.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace ravlex;

namespace {

// Overwrites four existing bytes at `at`, lowest byte first, and never grows the vector, so `at +
// 4` must not pass its end. 0x7FFFFFFF becomes FF FF FF 7F.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// 32-bit FNV-1a: each byte is XORed in before the multiplication, and the product wraps modulo
// 2^32. With size 0 the result is the start value 2166136261.
uint32_t Fnv(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Makes an edited file consistent again: payload size at byte 8, checksum at byte 12, both over
// everything from byte 16 on. Without this an edit would be refused at the header, and the deeper
// checks would not be reached. The vector must hold at least the 16 header bytes, or the
// subtraction wraps around.
void Reseal(std::vector<uint8_t>& bytes)
{
    PutU32(bytes, 8, static_cast<uint32_t>(bytes.size() - 16));
    PutU32(bytes, 12, Fnv(bytes.data() + 16, bytes.size() - 16));
}

// Position of the UTF-8 text in the file, or npos.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& text)
{
    // Finds the first occurrence only, so a test that patches the result relies on the wanted
    // record being the first to contain the text. The position is that of the first character,
    // after the u16 length in front of it.
    auto found = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return found == bytes.end() ? std::string::npos : static_cast<size_t>(found - bytes.begin());
}

} // namespace

// Pins the 16-byte header: four magic bytes, then u32 version, payload size and checksum. Then the
// unedited file is compared with the classes it was built from, which must give no difference.
TEST(MetadataFile, HeaderAndRoundTrip)
{
    ClassOf<ravlex_test::Enemy>();
    const std::vector<uint8_t> bytes = BuildMetadataFile();
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RVMD");
    EXPECT_EQ(bytes[4], 4); // format version
    // Joins the little-endian size by hand. The top byte is widened to unsigned before its shift,
    // so a value of 128 or more is not shifted into the sign of an int.
    EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24, bytes.size() - 16);
    // The first assembly is the core library: count, then u16 length 12 and "mscorlib.dll".
    EXPECT_EQ(bytes[20], 12);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 34), "mscorlib.dll");
    std::string difference;
    EXPECT_TRUE(CheckMetadataBytes(bytes, difference)) << difference;
}

// Each edit starts from a fresh copy of the same bytes and keeps all lengths, so the file still
// parses and only the patched value differs from the compiled class.
TEST(MetadataFile, ReportsTheFirstDifference)
{
    std::vector<uint8_t> bytes = BuildMetadataFile();
    // The field record of m_Team: name, type name, u8 code, u16 flags, i32 offset.
    const size_t name = Find(bytes, "m_Team");
    ASSERT_NE(name, std::string::npos);
    // Skips the name (6 characters), the type name's u16 length (2) and its 9 characters, the code
    // (1) and the flags (2): the offset starts 20 bytes after the name.
    const size_t offsetAt = name + 6 + 2 + std::string("Game.Team").size() + 1 + 2;
    std::vector<uint8_t> moved = bytes;
    // Only the lowest byte of the i32 changes, with no carry, so the expected `offset + 4` holds
    // as long as that byte is below 252.
    moved[offsetAt] = static_cast<uint8_t>(moved[offsetAt] + 4);
    Reseal(moved);
    std::string difference;
    EXPECT_FALSE(CheckMetadataBytes(moved, difference));
    const int32_t offset = ClassGetFieldByName(ClassOf<ravlex_test::Enemy>(), "m_Team")->offset;
    EXPECT_EQ(difference, "class 'Game.Enemy' field 'm_Team' has offset " + std::to_string(offset + 4) + ", compiled " +
                              std::to_string(offset));

    std::vector<uint8_t> renamed = bytes;
    // 6 + 2 reaches the first character of the type name, and 5 more pass "Game.", which puts the
    // X over the T.
    renamed[name + 6 + 2 + 5] = 'X'; // "Game.Xeam" as m_Team's type
    Reseal(renamed);
    EXPECT_FALSE(CheckMetadataBytes(renamed, difference));
    EXPECT_EQ(difference, "class 'Game.Enemy' field 'm_Team' has type 'Game.Xeam', compiled 'Game.Team'");

    // Custom attributes decide which fields are stored, so they must match too.
    const size_t attribute = Find(bytes, "TavixEngine.SerializeField");
    ASSERT_NE(attribute, std::string::npos);
    std::vector<uint8_t> unmarked = bytes;
    unmarked[attribute] = 'X';
    Reseal(unmarked);
    EXPECT_FALSE(CheckMetadataBytes(unmarked, difference));
    EXPECT_EQ(difference, "class 'Game.Actor' field 'm_Name' has other custom attributes");
}

// Every case must be stopped by a different check, which the exact message proves. Cases aimed at
// checks behind the checksum are resealed; the others leave the header as it was.
TEST(MetadataFile, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = BuildMetadataFile();
    struct DamageCase {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string expected;
    };
    std::vector<uint8_t> flipped = good;
    // One bit of the last payload byte changes and the size stays right, so only the checksum can
    // notice.
    flipped.back() ^= 0x40;
    // The header still states the old payload size while three bytes are gone. The message gives
    // both figures: for a good file of 1000 bytes, a payload of 984 in a file of 997.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
    std::vector<uint8_t> hugeCount = good;
    // Byte 16 is the start of the payload, the assembly count. A count this large has to be
    // refused as such, with the checksum valid.
    PutU32(hugeCount, 16, 0x7FFFFFFF);
    Reseal(hugeCount);
    std::vector<uint8_t> trailing = good;
    // The extra byte is covered by the new size and checksum, so it shows up only once the last
    // assembly has been read.
    trailing.push_back(0);
    Reseal(trailing);
    std::vector<uint8_t> version = good;
    // No reseal is needed: the checksum starts at byte 16 and does not cover the version.
    version[4] = 1;
    const DamageCase cases[] = {
        {"empty", {}, "the file is damaged (it is no metadata file)"},
        {"checksum", flipped, "the file is damaged (checksum mismatch)"},
        {"truncated", truncated, "the file is damaged (payload of " + std::to_string(good.size() - 16) + " bytes in a file of " +
                                     std::to_string(good.size() - 3) + ")"},
        {"assembly count", hugeCount, "the file is damaged (assembly count)"},
        {"trailing bytes", trailing, "the file is damaged (bytes after the last assembly)"},
        {"version", version, "the file is damaged (format version 1, expected 4)"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string difference;
        EXPECT_FALSE(CheckMetadataBytes(c.bytes, difference));
        EXPECT_EQ(difference, c.expected);
    }
}

TEST(MetadataFile, StartUpToleratesAMissingFileAndStopsOnAMismatch)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    // The removal below clears what an earlier run with the same id may have left.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravlex-md-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = MetadataFilePath(folder.string());
    EXPECT_EQ(path, folder.string() + "/Metadata/global-metadata.dat");
    std::string error;
    EXPECT_TRUE(CheckMetadataFile(path, error)); // missing
    // The folder was just removed, so this write also has to create it and its Metadata subfolder.
    ASSERT_TRUE(WriteMetadataFile(path, error)) << error;
    EXPECT_TRUE(CheckMetadataFile(path, error)) << error;

    std::vector<uint8_t> bytes = BuildMetadataFile();
    // Passes "m_" and replaces the H, giving "m_Xealth" with the length unchanged.
    bytes[Find(bytes, "m_Health") + 2] = 'X';
    Reseal(bytes);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // check below opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(CheckMetadataFile(path, error));
    EXPECT_EQ(error, "Metadata file '" + path + "' does not match the compiled-in classes: class 'Game.Actor' field 0 is "
                     "'m_Xealth', compiled 'm_Health'. Rebuild the data with the same program version.");

    // Static, so that the lambda can assign to it without a capture.
    static std::string reported;
    SetMessageHandler([](const char* message) { reported = message; });
    SetDataFolder(folder.string().c_str());
    // A mismatch must return null, pass the same text to the message handler and leave the runtime
    // not started, so that the second start below can succeed once the file is gone.
    EXPECT_EQ(StartRuntime("Ravlex Root Domain"), nullptr);
    EXPECT_EQ(reported, error);
    EXPECT_FALSE(IsRuntimeStarted());
    std::filesystem::remove(path);
    Domain* domain = StartRuntime("Ravlex Root Domain");
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->name, "Ravlex Root Domain");
    EXPECT_TRUE(IsRuntimeStarted());
    SetMessageHandler(nullptr);
    std::filesystem::remove_all(folder);
}

// A parallel build reads the file while the player writes it: a reader sees the whole file or none, and the
// writer leaves nothing else in the folder.
TEST(MetadataFile, AReaderDuringARewriteSeesTheWholeFile)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ravlex-md-rewrite-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = MetadataFilePath(folder.string());
    std::string error;
    // The file exists before the writer thread begins, so from here on a failed open means that a
    // rewrite took it away.
    ASSERT_TRUE(WriteMetadataFile(path, error)) << error;

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // The thread has its own error string; `error` stays with the main thread.
        std::string writeError;
        for (int round = 0; round < 200; ++round)
            EXPECT_TRUE(WriteMetadataFile(path, writeError)) << writeError;
        writing = false;
    });
    int reads = 0;
    std::string fault;
    // Reads for as long as the writer runs, and at least once even if all 200 rounds finish first.
    // The first fault ends the loop.
    while ((writing || reads == 0) && fault.empty()) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            fault = "the file was missing during a rewrite";
            break;
        }
        // The parentheses around the first argument keep this from being parsed as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string difference;
        // A half-written file would disagree with its own header size or checksum, so the ordinary
        // check also detects a torn read.
        if (!CheckMetadataBytes(bytes, difference))
            fault = "read " + std::to_string(reads) + ": " + difference;
        ++reads;
    }
    // Needed on every way out of the loop: destroying a joinable thread ends the process. It also
    // means that no write is under way when the folder is counted.
    writer.join();
    EXPECT_EQ(fault, "");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u);

    // An unwritable place fails with the message and leaves no file aside.
    const std::string blocked = (folder / "Metadata" / "global-metadata.dat" / "inside").string();
    EXPECT_FALSE(WriteMetadataFile(blocked, error));
    EXPECT_EQ(error, "Could not write metadata file '" + blocked + "'");
    std::filesystem::remove_all(folder);
}

namespace {

// A file of one assembly with one class of one int field and no methods, written from the format table; version 4
// adds the class's defaults block after its methods.
std::vector<uint8_t> HandWrittenFile(uint32_t version, const std::vector<uint8_t>* defaults)
{
    // The bytes do not come from BuildMetadataFile, so the reader is held to the layout itself.
    // The helpers below only append, which makes the order of the calls the order in the file.
    std::vector<uint8_t> bytes = {'R', 'V', 'M', 'D'};
    auto u8 = [&](uint8_t value) { bytes.push_back(value); };
    auto u16 = [&](uint16_t value) {
        u8(static_cast<uint8_t>(value));
        u8(static_cast<uint8_t>(value >> 8));
    };
    auto u32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>(value >> (8 * i)));
    };
    auto text = [&](const std::string& value) {
        u16(static_cast<uint16_t>(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
    };
    u32(version);
    // Room for payload size and checksum, filled in by Reseal at the end.
    u32(0);
    u32(0);
    u32(1);            // assemblies
    text("Game.dll");
    u32(1);            // classes
    text("Game");
    text("Crate");
    text("System.Object");
    u32(0x2001);       // public, serializable
    u32(24);           // instance size
    u32(8);            // value size
    u8(0x12);          // class
    u8(0);             // kind bits
    u32(0);            // interfaces
    u32(0);            // attributes
    u32(1);            // fields
    text("m_Size");
    text("System.Int32");
    u8(0x08);
    u16(0x0006);       // public
    u32(16);           // offset
    u32(0);            // attribute names
    u32(0);            // attribute texts
    u32(0);            // methods
    // Null writes no block at all, while an empty vector writes a block of length 0. The 21 bytes
    // of defaults used below add 25 bytes to the file.
    if (defaults != nullptr) {
        u32(static_cast<uint32_t>(defaults->size()));
        bytes.insert(bytes.end(), defaults->begin(), defaults->end());
    }
    Reseal(bytes);
    return bytes;
}

} // namespace

// Format 3 files (before defaults) still read, with no defaults; format 4 carries each class's defaults block.
TEST(MetadataFile, TheFormerVersionReadsWithoutDefaultsAndTheCurrentOneCarriesThem)
{
    // A record of one field, m_Size, raw 4 bytes: 7.
    const std::vector<uint8_t> defaults = {1, 0, 0, 0, 6, 0, 'm', '_', 'S', 'i', 'z', 'e', 1, 4, 0, 0, 0, 7, 0, 0, 0};
    const std::vector<uint8_t> none;
    // `block` points at the vectors above, which outlive the table. With version 4 and no block,
    // the reader looks for a length where the data ends; with version 3 it does not read the
    // block, which is then left over.
    struct Case {
        const char* name;
        uint32_t version;
        const std::vector<uint8_t>* block;
        bool reads;
        std::string error;
        std::vector<uint8_t> kept;
    } cases[] = {
        {"version 3, no block", 3, nullptr, true, "", {}},
        {"version 4 with defaults", 4, &defaults, true, "", defaults},
        {"version 4 with an empty block", 4, &none, true, "", {}},
        {"version 4 without its block", 4, nullptr, false, "data runs past the end", {}},
        {"version 3 with a block after it", 3, &defaults, false, "bytes after the last assembly", {}},
        {"version 5", 5, &defaults, false, "format version 5, expected 4", {}},
    };
    for (const Case& test : cases) {
        std::vector<AssemblyRecord> assemblies;
        std::string error;
        EXPECT_EQ(ParseMetadataRecords(HandWrittenFile(test.version, test.block), assemblies, error), test.reads)
            << test.name;
        EXPECT_EQ(error, test.error) << test.name;
        if (!test.reads)
            continue;
        // ASSERT rather than EXPECT, because the lines below index into these vectors.
        ASSERT_EQ(assemblies.size(), 1u) << test.name;
        ASSERT_EQ(assemblies[0].classes.size(), 1u) << test.name;
        const ClassRecord& crate = assemblies[0].classes[0];
        EXPECT_EQ(crate.FullName(), "Game.Crate") << test.name;
        ASSERT_EQ(crate.fields.size(), 1u) << test.name;
        EXPECT_EQ(crate.fields[0].name, "m_Size") << test.name;
        EXPECT_EQ(crate.fields[0].offset, 16) << test.name;
        EXPECT_EQ(crate.defaults, test.kept) << test.name;
    }
}
