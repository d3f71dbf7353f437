// DownloadFixtures: download files written by hand from the format's tables (header fields, directory, the
// 13-byte LZMA header before liblzma's raw LZMA1 data), and a direct run of a download stream over them.
#pragma once

#include "core/Crc32.h"
#include "core/FormatString.h"
#include "network/download/DownloadFormat.h"
#include "network/download/DownloadStream.h"
#include "network/download/FileStream.h"

#include <lzma.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace downloadfixture
{
using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

inline void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

struct Level
{
    uint32_t firstValue = 0;
    uint32_t end = 0;
};

struct HeaderFields
{
    std::string signature = "TavixRaw";
    uint32_t version = 3;
    std::string firstText = "one";
    std::string secondText = "two";
    uint32_t word = 0x01020304;
    uint32_t levelsNeeded = 1;
    std::vector<Level> levels;
    uint32_t completeSize = 0;  // version 2 and up; filled by MakeFile when 0
    uint32_t padding = 0;       // ignored bytes before the data section
    int64_t headerSizeOverride = -1;  // written instead of the real header size
};

// The header bytes, field by field in file order; header size = their length.
inline Bytes MakeHeader(const HeaderFields& fields)
{
    Bytes out;
    PutText(out, fields.signature);                 // 1 signature
    PutU32(out, fields.version);                    // 2 format version
    PutText(out, fields.firstText);                 // 3
    PutText(out, fields.secondText);                // 4
    PutU32(out, fields.word);                       // 5 unnamed word
    const size_t headerSizeAt = out.size();
    PutU32(out, 0);                                 // 6 header size, filled below
    PutU32(out, fields.levelsNeeded);               // 7
    PutU32(out, static_cast<uint32_t>(fields.levels.size())); // 8
    for (const Level& level : fields.levels)        // 9 rows
    {
        PutU32(out, level.firstValue);
        PutU32(out, level.end);
    }
    if (fields.version >= 2)
        PutU32(out, fields.completeSize);           // 10 complete file size
    if (fields.version >= 3)
        PutU32(out, 0xDEADBEEF);                    // 11 reserved, skipped
    out.resize(out.size() + fields.padding, 0xAA);
    const uint32_t size = fields.headerSizeOverride >= 0 ? static_cast<uint32_t>(fields.headerSizeOverride)
                                                         : static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[headerSizeAt + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return out;
}

struct Entry
{
    std::string name;
    Bytes bytes;
};

// Directory then the files back to back; offsets count from the first decoded byte.
inline Bytes MakeDecoded(const std::vector<Entry>& entries)
{
    uint32_t directorySize = 4;
    for (const Entry& entry : entries)
        directorySize += static_cast<uint32_t>(entry.name.size()) + 1 + 8;
    Bytes out;
    PutU32(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = directorySize;
    for (const Entry& entry : entries)
    {
        PutText(out, entry.name);
        PutU32(out, offset);
        PutU32(out, static_cast<uint32_t>(entry.bytes.size()));
        offset += static_cast<uint32_t>(entry.bytes.size());
    }
    for (const Entry& entry : entries)
        Append(out, entry.bytes);
    return out;
}

// Level i closes entry i: its end offset.
inline std::vector<Level> LevelsClosingEach(const std::vector<Entry>& entries)
{
    uint32_t offset = 4;
    for (const Entry& entry : entries)
        offset += static_cast<uint32_t>(entry.name.size()) + 1 + 8;
    std::vector<Level> levels;
    for (const Entry& entry : entries)
    {
        offset += static_cast<uint32_t>(entry.bytes.size());
        levels.push_back({static_cast<uint32_t>(levels.size()) + 7, offset});
    }
    return levels;
}

// The 13-byte LZMA header by hand (lc 3, lp 0, pb 2 is properties byte 0x5D; 8 MiB dictionary; the real size),
// then the raw LZMA1 data of liblzma.
inline Bytes LzmaSection(const Bytes& decoded, uint8_t propertiesByte = 0x5D)
{
    Bytes out = {propertiesByte, 0x00, 0x00, 0x80, 0x00};
    const uint64_t size = decoded.size();
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 0x800000;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const size_t at = out.size();
    out.resize(at + decoded.size() + decoded.size() / 2 + 65536);
    size_t written = at;
    lzma_raw_buffer_encode(filters, nullptr, decoded.data(), decoded.size(), out.data(), &written, out.size());
    out.resize(written);
    return out;
}

// A whole file: header (completeSize filled with the real length when left 0) and the data section.
inline Bytes MakeFile(HeaderFields fields, const Bytes& section)
{
    if (fields.completeSize == 0)
        fields.completeSize = static_cast<uint32_t>(MakeHeader(fields).size() + section.size());
    Bytes file = MakeHeader(fields);
    Append(file, section);
    return file;
}

// Bytes that do not compress: a linear congruential sequence.
inline Bytes Noise(size_t count, uint32_t seed)
{
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

inline uint32_t FilesCrc(const std::vector<Entry>& entries)
{
    uint32_t running = CRC32Begin();
    for (const Entry& entry : entries)
        running = CRC32Update(running, entry.bytes.data(), entry.bytes.size());
    return CRC32End(running);
}

// Polls until the condition holds or five seconds pass; true when it holds.
inline bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct DownloadResult
{
    bool done = false;
    bool failed = false;
    std::string error;
    int32_t levelsComplete = 0;
    std::map<std::string, Bytes> files;
    std::vector<std::string> names;  // list order
};

inline DownloadResult CollectResult(DownloadStream* stream)
{
    DownloadResult result;
    result.done = DownloadStream::IsDone(stream);
    result.failed = stream->Failed();
    result.error = stream->Failed() ? stream->ErrorText() : "";
    result.levelsComplete = stream->LevelsComplete();
    if (FileStream* files = stream->GetFileStream())
    {
        for (const FileEntry& entry : files->Files())
        {
            result.names.push_back(entry.name);
            files->ReadContainedFile(entry.name, result.files[entry.name]);
        }
    }
    return result;
}

// Feeds the whole file in pieces (the last with the final flag), waits for the thread and publishes the levels.
inline DownloadResult RunDownload(const Bytes& file, size_t pieceSize, uint32_t crc = 0)
{
    DownloadStream* stream = DownloadStream::Create(nullptr, 0, crc);
    DownloadStream::Retain(stream);
    size_t at = 0;
    do
    {
        const size_t step = std::min(pieceSize, file.size() - at);
        DownloadStream::FeedData(stream, file.data() + at, static_cast<int32_t>(step), at + step == file.size());
        at += step;
    } while (at < file.size());
    DownloadStream::WaitForThread(stream);
    DownloadResult result = CollectResult(stream);
    DownloadStream::Release(stream);
    return result;
}

// Two contained files; the second spans several stream blocks and memory blocks.
inline const std::vector<Entry>& TwoEntries()
{
    // The second spans several stream blocks and memory blocks.
    static const std::vector<Entry> entries = {{"alpha.txt", Noise(700, 11)}, {"dir/beta.bin", Noise(300000, 12)}};
    return entries;
}

inline Bytes HandStored(const std::vector<Entry>& entries, uint32_t levelsNeeded = 2)
{
    HeaderFields fields;
    fields.levelsNeeded = levelsNeeded;
    fields.levels = LevelsClosingEach(entries);
    return MakeFile(fields, MakeDecoded(entries));
}

inline Bytes HandCompressed(const std::vector<Entry>& entries, uint32_t levelsNeeded = 2)
{
    HeaderFields fields;
    fields.signature = "TavixWeb";
    fields.levelsNeeded = levelsNeeded;
    fields.levels = LevelsClosingEach(entries);
    return MakeFile(fields, LzmaSection(MakeDecoded(entries)));
}


// Bad files, each with the text its download fails with.
struct FailureCase
{
    const char* name;
    Bytes file;
    std::string error;
    int excessLines;  // "Processing more than expected" lines
    uint32_t crc = 0; // expected CRC given to the download
};

inline std::vector<FailureCase> FailureCases()
{
    const std::vector<Entry>& entries = TwoEntries();
    const Bytes decoded = MakeDecoded(entries);
    HeaderFields compressedFields;
    compressedFields.signature = "TavixWeb";
    compressedFields.levels = LevelsClosingEach(entries);
    compressedFields.levelsNeeded = 2;
    HeaderFields storedFields;
    storedFields.levels = LevelsClosingEach(entries);
    storedFields.levelsNeeded = 2;

    std::vector<FailureCase> cases;
    // The first piece after the header holds 12 bytes; a file that is only a header holds none.
    const Bytes section = LzmaSection(decoded);
    cases.push_back({"LZMA header of 12 bytes", MakeFile(compressedFields, Bytes(section.begin(), section.begin() + 12)),
                     FormatString(kDownloadLzmaHeaderTooShort, 12, 13), 0});
    cases.push_back({"only a header", MakeFile(compressedFields, {}), FormatString(kDownloadLzmaHeaderTooShort, 0, 13),
                     0});
    cases.push_back({"refused properties byte", MakeFile(compressedFields, LzmaSection(decoded, 0xFF)),
                     "Invalid Tavix Web File (Couldn't Decode LZMA Header, Error 8, props: ff00008000)", 0});
    Bytes corrupt = LzmaSection(decoded);
    corrupt[13] = 0xFF;  // the range coder's first byte is always 0
    cases.push_back({"corrupt LZMA data", MakeFile(compressedFields, corrupt), kDownloadDecompressionFailure, 0});
    Bytes noNul;
    PutU32(noNul, 1);
    noNul.resize(5000, 'n');
    HeaderFields noNulFields;
    noNulFields.levels = {{0, 5000}};
    cases.push_back({"a directory name without its NUL", MakeFile(noNulFields, noNul), kDownloadCantReadDirectory, 0});
    HeaderFields longHeader = storedFields;
    longHeader.padding = kDownloadBlockSize;
    cases.push_back({"a header longer than one block", MakeFile(longHeader, decoded), kDownloadCantParseHeader, 0});

    // The header says 1000 data bytes fewer than follow (stored longer) or more (stored shorter).
    const size_t headerBytes = MakeHeader(storedFields).size();
    HeaderFields longer = storedFields;
    longer.completeSize = static_cast<uint32_t>(headerBytes + decoded.size() - 200000);
    const Bytes longerFile = MakeFile(longer, decoded);
    // The pieces the thread takes are the blocks of the whole file (the first without the header); each one that
    // ends past the expected size logs once.
    const uint64_t expectedData = longer.completeSize - headerBytes;
    int excessPieces = 0;
    for (uint64_t blockStart = 0, written = 0; blockStart < longerFile.size(); blockStart += kDownloadBlockSize)
    {
        const uint64_t blockEnd = std::min<uint64_t>(blockStart + kDownloadBlockSize, longerFile.size());
        written += blockEnd - std::max<uint64_t>(blockStart, headerBytes);
        excessPieces += written > expectedData ? 1 : 0;
    }
    cases.push_back({"stored longer than the header says", longerFile, kDownloadBadFileLength, excessPieces});
    HeaderFields shorter = storedFields;
    shorter.completeSize = static_cast<uint32_t>(headerBytes + decoded.size() + 1000);
    cases.push_back({"stored shorter than the header says", MakeFile(shorter, decoded), kDownloadBadFileLength, 0});

    Bytes compressedTruncated = HandCompressed(entries);
    compressedTruncated.resize(compressedTruncated.size() - 5000);
    cases.push_back({"compressed data cut short", compressedTruncated, kDownloadBadFileLength, 0});
    HeaderFields version1 = storedFields;
    version1.version = 1;
    cases.push_back({"stored of version 1", MakeFile(version1, decoded),
                     "Invalid Tavix Web File (format version 1 gives no complete file size).", 0});
    HeaderFields belowHeader = storedFields;
    belowHeader.completeSize = 10;
    cases.push_back({"stored complete size below the header size", MakeFile(belowHeader, decoded),
                     FormatString("Invalid Tavix Web File (complete file size 10 is smaller than the header size %u).",
                                  static_cast<unsigned>(headerBytes)),
                     0});
    Bytes hugeSize = LzmaSection(decoded);
    hugeSize[5 + 3] = 0x40;  // decoded size 0x40000000 + the real low bytes
    cases.push_back({"implausible decoded size", MakeFile(compressedFields, hugeSize),
                     FormatString("Invalid Tavix Web File (decoded size %u is larger than 536870912).",
                                  static_cast<unsigned>(0x40000000u | decoded.size())),
                     0});
    cases.push_back({"wrong CRC", HandStored(entries), FormatString(kDownloadCrcMismatch, 0x1234u, FilesCrc(entries)),
                     0, 0x1234u});
    return cases;
}
}
