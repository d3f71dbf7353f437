// Tests of MemoryStream, BinaryReader and BinaryWriter, the bzip2 stream and confined file streams.
#include "kits/ravlex/BZip2Stream.h"
#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/FileStream.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <bzlib.h>
#include <filesystem>
#include <unistd.h>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// Reads from the current position until Read answers 0 or less, reusing one chunk. Only the bytes
// just read are appended, because a short read leaves older bytes in the rest of the chunk: "bcde"
// in chunks of 3 arrives as "bcd" and then "e".
std::string ReadAll(Stream* stream, int32_t chunkBytes)
{
    ArrayOf<uint8_t>* chunk = NewArray<uint8_t>(chunkBytes);
    std::string out;
    for (int32_t read; (read = stream->Read(chunk, 0, chunkBytes)) > 0;)
        out.append(chunk->Elements(), chunk->Elements() + read);
    return out;
}

std::string Compressed(const std::string& plain)
{
    // bzip2 asks for an output buffer one percent larger than the input plus 600 bytes, so that
    // data which does not shrink still fits.
    std::string out(plain.size() + plain.size() / 100 + 600, '\0');
    // Goes in as the capacity and comes back as the compressed length, which the resize below cuts
    // the buffer to.
    unsigned int size = static_cast<unsigned int>(out.size());
    // Block size 9 is the largest, verbosity 0 is silent and work factor 0 picks the default. The
    // cast is needed because the C function takes a non-const source.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(plain.data()), static_cast<unsigned int>(plain.size()), 9, 0, 0), BZ_OK);
    out.resize(size);
    return out;
}

// Gives each test fresh folders on disk and points the file roots at them. PathOf builds absolute
// paths from root, so it is of use only once SetUp has run.
class FileRootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("ravlex-files-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(root);
        // Only Data is created. Documents is an allowed root that does not exist yet, and the
        // tests rely on that for the missing-folder error and for CreateDirectory.
        std::filesystem::create_directories(root / "Data");
        // The order matters: a relative path resolves against the first root, Data.
        SetFileRoots({(root / "Data").string(), (root / "Documents").string()});
    }
    void TearDown() override
    {
        // The roots are set through a free function and outlast the fixture object, so they are
        // emptied before their folders vanish.
        SetFileRoots({});
        std::filesystem::remove_all(root);
    }
    String* PathOf(const char* relative) { return StringNew((root / relative).c_str()); }

    std::filesystem::path root;
};

} // namespace

TEST(Stream, MemoryStreamGrowsSeeksAndKeepsFixedBuffers)
{
    MemoryStream* stream = New<MemoryStream>();
    stream->Write(ravlex_test::BytesOf("hello"), 0, 5);
    EXPECT_EQ(stream->Position(), 5);
    // Three back from the length of 5 is 2, so the next write replaces the first l of "hello" and
    // the length stays 5.
    EXPECT_EQ(stream->Seek(-3, SeekOrigin::End), 2);
    stream->WriteByte('L');
    EXPECT_EQ(ravlex_test::TextOf(stream->ToArray()), "heLlo");
    // A position past the end is allowed, and the stream grows only at the write: one byte at 8
    // makes the length 9, with 5, 6 and 7 as the gap.
    stream->SetPosition(8);
    stream->WriteByte('!');
    EXPECT_EQ(ravlex_test::TextOf(stream->ToArray()), std::string("heLlo\0\0\0!", 9)); // a gap reads as zeros
    stream->SetLength(2);
    // The position stood at 9 and is pulled back to the new end when the stream is cut.
    EXPECT_EQ(stream->Position(), 2);
    stream->SetPosition(0);
    EXPECT_EQ(stream->ReadByte(), 'h');
    EXPECT_EQ(ReadAll(stream, 4), "e");
    EXPECT_EQ(stream->ReadByte(), -1);

    // A window of 4 bytes from offset 1 of the array. Length and positions count within the
    // window, so position 0 is the b.
    MemoryStream* fixed = New<MemoryStream>(ravlex_test::BytesOf("abcdef"), 1, 4, true);
    EXPECT_EQ(fixed->Length(), 4);
    EXPECT_EQ(ReadAll(fixed, 3), "bcde");
    fixed->SetPosition(3);
    // Position 3 plus 2 bytes would reach 5, past the fixed length of 4.
    EXPECT_EQ(RaisedBy([&] { fixed->Write(ravlex_test::BytesOf("xy"), 0, 2); }), "NotSupportedException: Memory stream is not expandable.");
    EXPECT_EQ(RaisedBy([&] { fixed->Seek(-1, SeekOrigin::Begin); }),
              "IOException: An attempt was made to move the position before the beginning of the stream.");
    MemoryStream* readOnly = New<MemoryStream>(ravlex_test::BytesOf("ab"), false);
    EXPECT_EQ(RaisedBy([&] { readOnly->WriteByte('x'); }), "NotSupportedException: Stream does not support writing.");
    // Offset 1 plus count 2 is 3, more than the array's 2 elements.
    EXPECT_EQ(RaisedBy([&] { stream->Read(ravlex_test::BytesOf("ab"), 1, 2); }),
              "ArgumentException: Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
    stream->Close();
    EXPECT_EQ(RaisedBy([&] { stream->ReadByte(); }), "ObjectDisposedException: Cannot access a closed Stream.");
    // Closing stops reads, but the content can still be taken out with ToArray.
    EXPECT_EQ(ravlex_test::TextOf(stream->ToArray()), "he");
}

TEST(Stream, BinaryReaderReadsLittleEndianValuesAndLengthPrefixedStrings)
{
    // Written by hand from the format: one row per value.
    const std::string fixture(
        "\x01"                              // bool true
        "\xFE\xFF"                          // int16 -2
        "\x78\x56\x34\x12"                  // int32 0x12345678
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"  // int64 max
        "\x00\x00\xC0\x3F"                  // float 1.5
        "\x00\x00\x00\x00\x00\x00\x04\xC0"  // double -2.5
        "\x05h\xC3\xA9llo"                  // length 5, then 5 of the 6 UTF-8 bytes of "héllo"
        , 34);
    BinaryReader* reader = New<BinaryReader>(New<MemoryStream>(ravlex_test::BytesOf(fixture)));
    EXPECT_TRUE(reader->ReadBoolean());
    EXPECT_EQ(reader->ReadInt16(), -2);
    EXPECT_EQ(reader->ReadInt32(), 0x12345678);
    EXPECT_EQ(reader->ReadInt64(), INT64_MAX);
    EXPECT_EQ(reader->ReadSingle(), 1.5f);
    EXPECT_EQ(reader->ReadDouble(), -2.5);
    EXPECT_EQ(StringToUtf8(reader->ReadString()), "h\xC3\xA9ll"); // the length counts bytes, not characters
    // The string took h, the two bytes of é and both l, five bytes for four characters, so the o
    // is still unread.
    EXPECT_EQ(reader->ReadByte(), 'o');
    EXPECT_EQ(RaisedBy([&] { reader->ReadInt32(); }), "EndOfStreamException: Unable to read beyond the end of the stream.");

    // 300 = 0xAC 0x02 in the 7-bit form.
    MemoryStream* buffer = New<MemoryStream>();
    BinaryWriter* writer = New<BinaryWriter>(buffer);
    writer->Write7BitEncodedInt(300);
    // 130 characters, because a length above 127 needs two prefix bytes: 130 is 2 + 1 * 128,
    // written as 0x82 0x01.
    writer->Write(StringNew(std::string(130, 'x').c_str()));
    writer->Write(uint16_t{0xBEEF});
    writer->Write(-1.0f);
    writer->Write(static_cast<int8_t>(-3));
    const std::string written = ravlex_test::TextOf(buffer->ToArray());
    EXPECT_EQ(written.substr(0, 4), "\xAC\x02\x82\x01");
    EXPECT_EQ(written.size(), 4u + 130 + 2 + 4 + 1);
    // Offset 134 skips 4 prefix bytes and 130 characters. Then come 0xBEEF low byte first, -1.0f
    // (0xBF800000) low byte first, and -3 as 0xFD.
    EXPECT_EQ(written.substr(134), std::string("\xEF\xBE\x00\x00\x80\xBF\xFD", 7));
    // Writer and reader share the buffer and its position, which the writer left at the end.
    buffer->SetPosition(0);
    BinaryReader* back = New<BinaryReader>(buffer);
    EXPECT_EQ(back->Read7BitEncodedInt(), 300);
    EXPECT_EQ(back->ReadString()->Length(), 130);
    EXPECT_EQ(back->ReadUInt16(), 0xBEEF);
    EXPECT_EQ(back->ReadSingle(), -1.0f);
    EXPECT_EQ(back->ReadSByte(), -3);

    struct BadCase {
        std::string bytes;
        const char* error;
    };
    // Each byte gives 7 bits, lowest first, and a set top bit means more follow. Four 0xFF bytes
    // fill 28 bits; a fifth of 0x0F completes 0xFFFFFFFF, which is -1, and 0x07 gives 0x7FFFFFFF,
    // the largest length. Literals such as "\x07" "abc" are split because a, b and c would
    // otherwise be read as further hex digits.
    const BadCase bad[] = {
        {"\x80\x80\x80\x80\x80\x01", "FormatException: Too many bytes in what should have been a 7 bit encoded Int32."},
        {"\xFF\xFF\xFF\xFF\x0F", "IOException: BinaryReader encountered an invalid string length of -1 characters."},
        {"\xFF\xFF\xFF\xFF\x07" "abc", "EndOfStreamException: Unable to read beyond the end of the stream."}, // a huge length is not allocated up front
        {"\x04" "ab", "EndOfStreamException: Unable to read beyond the end of the stream."},
    };
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.error);
        BinaryReader* broken = New<BinaryReader>(New<MemoryStream>(ravlex_test::BytesOf(c.bytes)));
        EXPECT_EQ(RaisedBy([&] { broken->ReadString(); }), c.error);
    }
    // Unlike the typed reads, ReadBytes does not raise at the end: asked for 10, it answers the 3
    // bytes there are.
    EXPECT_EQ(ravlex_test::TextOf(New<BinaryReader>(New<MemoryStream>(ravlex_test::BytesOf("abc")))->ReadBytes(10)), "abc");
    // The writer checks its stream when constructed, before any value is written.
    EXPECT_EQ(RaisedBy([] { New<BinaryWriter>(New<MemoryStream>(ravlex_test::BytesOf("ab"), false)); }), "ArgumentException: Stream was not writable.");
}

TEST(Stream, BZip2StreamDecompressesInAnyChunkSize)
{
    std::string plain;
    for (int i = 0; i < 20000; ++i)
        plain += "line " + std::to_string(i * 7919 % 1000) + "\n";
    const std::string packed = Compressed(plain);
    // The text has at least 7 bytes in each of 20000 lines, so even the largest chunk needs
    // several reads and the decompressor must carry its state from one to the next.
    for (int32_t chunk : {1, 1000, 65536}) {
        SCOPED_TRACE(chunk);
        BZip2Stream* stream = New<BZip2Stream>(New<MemoryStream>(ravlex_test::BytesOf(packed)));
        EXPECT_EQ(ReadAll(stream, chunk), plain);
        // Position counts decompressed bytes, not those taken from the packed stream.
        EXPECT_EQ(stream->Position(), static_cast<int64_t>(plain.size()));
        stream->Dispose();
    }
    BinaryReader* reader = New<BinaryReader>(New<BZip2Stream>(New<MemoryStream>(ravlex_test::BytesOf(Compressed(std::string("\x03" "abc", 4))))));
    EXPECT_EQ(StringToUtf8(reader->ReadString()), "abc");

    std::string corrupt = packed;
    // Flips bits in the middle of the packed data, so the header stays valid and the damage shows
    // only while reading.
    corrupt[corrupt.size() / 2] ^= 0x55;
    EXPECT_EQ(RaisedBy([&] { ReadAll(New<BZip2Stream>(New<MemoryStream>(ravlex_test::BytesOf(corrupt))), 4096); }), "IOException: Invalid bzip2 data.");
    // "BZh9" is a well-formed bzip2 header, so it is the text after it that is rejected.
    EXPECT_EQ(RaisedBy([] { ReadAll(New<BZip2Stream>(New<MemoryStream>(ravlex_test::BytesOf("BZh9not bzip2 at all"))), 4096); }),
              "IOException: Invalid bzip2 data.");
    // Data that merely stops early is told apart from corrupt data: it raises the end-of-stream
    // error.
    EXPECT_EQ(RaisedBy([&] { ReadAll(New<BZip2Stream>(New<MemoryStream>(ravlex_test::BytesOf(packed.substr(0, packed.size() - 20)))), 4096); }),
              "EndOfStreamException: Unable to read beyond the end of the stream.");
    EXPECT_EQ(RaisedBy([] { New<BZip2Stream>(New<MemoryStream>())->Seek(0, SeekOrigin::Begin); }),
              "NotSupportedException: This stream does not support seek operations.");
}

TEST_F(FileRootFixture, FilesOpenOnlyInsideTheAllowedFolders)
{
    File::WriteAllText(StringNew("notes.txt"), StringNew("h\xC3\xA9llo")); // relative: the first folder
    EXPECT_TRUE(std::filesystem::exists(root / "Data" / "notes.txt"));
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Data/notes.txt"))), "h\xC3\xA9llo");
    EXPECT_TRUE(File::Exists(StringNew("notes.txt")));

    FileStream* stream = New<FileStream>(PathOf("Data/log.bin"), FileMode::Create, FileAccess::ReadWrite);
    BinaryWriter* writer = New<BinaryWriter>(stream);
    writer->Write(int32_t{7});
    writer->Write(StringNew("seven"));
    // 4 bytes for the int, 1 for the length prefix and 5 for "seven".
    EXPECT_EQ(stream->Length(), 10);
    stream->SetPosition(0);
    BinaryReader* reader = New<BinaryReader>(stream);
    EXPECT_EQ(reader->ReadInt32(), 7);
    EXPECT_EQ(StringToUtf8(reader->ReadString()), "seven");
    reader->Close();
    // Closing the reader also closed the file stream beneath it.
    EXPECT_EQ(RaisedBy([&] { stream->Length(); }), "ObjectDisposedException: Cannot access a closed file.");
    FileStream* append = New<FileStream>(PathOf("Data/log.bin"), FileMode::Append);
    append->WriteByte('!');
    append->Dispose();
    EXPECT_EQ(ravlex_test::TextOf(File::ReadAllBytes(StringNew("log.bin"))).back(), '!');

    // The link sits inside an allowed folder but points to root, which is not allowed, so the path
    // has to be judged by where it leads.
    std::filesystem::create_symlink(root, root / "Data" / "up");
    const std::string outside = (root / "secret.txt").string();
    struct DeniedCase {
        std::string path;
        std::string shown;
    };
    // The second field is the path as the message shows it: as the caller wrote it, with neither
    // ".." nor links resolved.
    const DeniedCase denied[] = {
        {"../secret.txt", "../secret.txt"},
        {outside, outside},
        {"up/secret.txt", "up/secret.txt"},                       // a link does not lead out
        {(root / "Data/../secret.txt").string(), (root / "Data/../secret.txt").string()},
        {(root / "Database/x").string(), (root / "Database/x").string()}, // a name prefix is no folder
    };
    for (const DeniedCase& c : denied) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RaisedBy([&] { File::WriteAllText(StringNew(c.path.c_str()), StringNew("x")); }),
                  "UnauthorizedAccessException: Access to the path '" + c.shown + "' is denied.");
        // Asking about a denied path answers false instead of raising.
        EXPECT_FALSE(File::Exists(StringNew(c.path.c_str())));
    }
    // Checked on the disk itself, to show that none of the refused writes got through.
    EXPECT_FALSE(std::filesystem::exists(root / "secret.txt"));

    EXPECT_EQ(RaisedBy([&] { New<FileStream>(PathOf("Data/missing.txt"), FileMode::Open); }),
              "FileNotFoundException: Could not find file '" + (root / "Data/missing.txt").string() + "'.");
    // Documents is allowed but was never created, so the error is a missing folder and not a
    // denied path.
    EXPECT_EQ(RaisedBy([&] { New<FileStream>(PathOf("Documents/a.txt"), FileMode::Create); }),
              "DirectoryNotFoundException: Could not find a part of the path '" + (root / "Documents/a.txt").string() + "'.");
    EXPECT_EQ(RaisedBy([&] { New<FileStream>(PathOf("Data/notes.txt"), FileMode::CreateNew); }),
              "IOException: The file '" + (root / "Data/notes.txt").string() + "' already exists.");
    // Opening for reading succeeds; the refusal comes from the write.
    EXPECT_EQ(RaisedBy([&] { New<FileStream>(PathOf("Data/notes.txt"), FileMode::Open, FileAccess::Read)->WriteByte(1); }),
              "NotSupportedException: Stream does not support writing.");
    File::Delete(StringNew("notes.txt"));
    // Deleting a file that is already gone raises nothing.
    File::Delete(StringNew("notes.txt"));
    EXPECT_FALSE(File::Exists(StringNew("notes.txt")));

    // Without roots every path is refused, even log.bin, which was readable above.
    SetFileRoots({});
    EXPECT_EQ(RaisedBy([] { File::ReadAllBytes(StringNew("log.bin")); }), "UnauthorizedAccessException: Access to the path 'log.bin' is denied.");
}

TEST_F(FileRootFixture, MoveReplaceAndCreateDirectoryStayInsideTheAllowedFolders)
{
    // Creates the missing Documents and Content on the way; the move to Documents/moved.txt below
    // needs that folder.
    Directory::CreateDirectory(PathOf("Documents/Content/deep"));
    Directory::CreateDirectory(PathOf("Documents/Content/deep"));  // an existing folder is no error
    EXPECT_TRUE(std::filesystem::is_directory(root / "Documents" / "Content" / "deep"));
    EXPECT_EQ(RaisedBy([&] { Directory::CreateDirectory(PathOf("Elsewhere")); }),
              "UnauthorizedAccessException: Access to the path '" + (root / "Elsewhere").string() + "' is denied.");

    File::WriteAllText(PathOf("Data/new.txt"), StringNew("new"));
    File::WriteAllText(PathOf("Data/old.txt"), StringNew("old"));
    // Move does not overwrite. The refused call leaves new.txt in place, and the next Move uses
    // it.
    EXPECT_EQ(RaisedBy([&] { File::Move(PathOf("Data/new.txt"), PathOf("Data/old.txt")); }),
              "IOException: Cannot create a file when that file already exists.");
    File::Move(PathOf("Data/new.txt"), PathOf("Documents/moved.txt"));
    EXPECT_FALSE(File::Exists(PathOf("Data/new.txt")));
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Documents/moved.txt"))), "new");

    // The destination takes over the source's content, its former content goes to the backup path,
    // and the source file is gone afterwards.
    File::Replace(PathOf("Documents/moved.txt"), PathOf("Data/old.txt"), PathOf("Data/old.bak"));
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Data/old.txt"))), "new");
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Data/old.bak"))), "old");
    EXPECT_FALSE(File::Exists(PathOf("Documents/moved.txt")));
    File::WriteAllText(PathOf("Data/third.txt"), StringNew("third"));
    // With a null backup the replaced "new" is dropped, and old.bak keeps the "old" of the earlier
    // call.
    File::Replace(PathOf("Data/third.txt"), PathOf("Data/old.txt"), nullptr);
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Data/old.txt"))), "third");
    EXPECT_EQ(StringToUtf8(File::ReadAllText(PathOf("Data/old.bak"))), "old") << "no backup asked";

    // The destination of a Replace must exist already, and the message names it rather than the
    // source.
    EXPECT_EQ(RaisedBy([&] { File::Replace(PathOf("Data/old.txt"), PathOf("Data/none.txt"), nullptr); }),
              "FileNotFoundException: Could not find file '" + (root / "Data/none.txt").string() + "'.");
    EXPECT_EQ(RaisedBy([&] { File::Move(PathOf("Data/none.txt"), PathOf("Data/x.txt")); }),
              "FileNotFoundException: Could not find file '" + (root / "Data/none.txt").string() + "'.");
    EXPECT_EQ(RaisedBy([&] { File::Move(PathOf("Data/old.txt"), PathOf("secret.txt")); }),
              "UnauthorizedAccessException: Access to the path '" + (root / "secret.txt").string() + "' is denied.");
    // Neither the failed Replace nor the denied Move took the source file away.
    EXPECT_TRUE(File::Exists(PathOf("Data/old.txt")));
}
