// DownloadFileWriter: makes a download file of format version 3 from contained files, one level per file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DownloadPackFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct DownloadPackOptions
{
    bool stored = false;                 // "TavixRaw" instead of LZMA
    int64_t levelsNeeded = -1;           // -1: every level
};

// Layout written:
//   signature, version 3, first text "tavix-data", second text the engine version, unnamed word = decoded data
//   size, header size, levels needed, level count = file count, rows (file count so far, end offset of the file),
//   complete file size, 4 zero bytes; then the data section (LZMA: the 13-byte header with the real size).
//   Decoded data: the directory (count, then name, start, size per file) and the files back to back.
// outCRC is the CRC-32 of the contained files' bytes in directory order, as a download checks it.
bool WriteDownloadFile(const std::vector<DownloadPackFile>& files, const DownloadPackOptions& options,
                       std::vector<uint8_t>& outBytes, uint32_t& outCRC, std::string& outError);
// The LZMA data section of the given decoded bytes: properties, dictionary size, the decoded size (8 bytes), then
// the LZMA1 data (8 MiB dictionary, end marker written).
bool EncodeDownloadLzma(const std::vector<uint8_t>& decoded, std::vector<uint8_t>& outSection, std::string& outError);
