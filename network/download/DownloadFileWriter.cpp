// DownloadFileWriter: the header fields in file order, the directory, and liblzma's raw LZMA1 encoder.
#include "network/download/DownloadFileWriter.h"

#include "core/Crc32.h"
#include "scripting/ApplicationScriptHooks.h"

#include <lzma.h>

namespace
{
// Most significant byte first: 0x0000012C gives 00 00 01 2C.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The closing zero byte is the + 1 per name in the directory size below.
void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

constexpr uint32_t kFormatVersion = 3;
}

// Builds the 13 bytes that ReadLzmaHeader takes off again, followed by raw LZMA1 data. outSection
// is usable only when the result is true, since a failed encode leaves it partly filled.
bool EncodeDownloadLzma(const std::vector<uint8_t>& decoded, std::vector<uint8_t>& outSection, std::string& outError)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6) != 0)
    {
        outError = "the LZMA encoder refused its preset";
        return false;
    }
    // Must be set before the properties are encoded, because they carry the dictionary size the
    // decoder reads back.
    options.dict_size = 0x800000;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t properties[5] = {};
    if (lzma_properties_encode(filters, properties) != LZMA_OK)
    {
        outError = "the LZMA encoder refused its properties";
        return false;
    }
    outSection.assign(properties, properties + 5);
    const uint64_t size = decoded.size();
    // Low byte first, unlike the numbers of the download header: a size of 300 gives 2C 01 and six
    // zero bytes.
    for (int i = 0; i < 8; ++i)
        outSection.push_back(static_cast<uint8_t>(size >> (8 * i)));
    const size_t headerBytes = outSection.size();
    outSection.resize(headerBytes + lzma_stream_buffer_bound(decoded.size()) + 4096);
    // lzma_raw_buffer_encode takes this as the position to write at and moves it forward. Starting
    // at 13 keeps the header, and the final value is the full length to trim to.
    size_t written = headerBytes;
    const lzma_ret result = lzma_raw_buffer_encode(filters, nullptr, decoded.data(), decoded.size(),
                                                   outSection.data(), &written, outSection.size());
    if (result != LZMA_OK)
    {
        outError = "the LZMA encoder failed (error " + std::to_string(static_cast<int>(result)) + ")";
        return false;
    }
    outSection.resize(written);
    return true;
}

// outBytes is assigned last, so a failure leaves it as it was; outCRC may have changed by then. An
// empty file list is accepted and gives a directory holding just the count 0.
bool WriteDownloadFile(const std::vector<DownloadPackFile>& files, const DownloadPackOptions& options,
                       std::vector<uint8_t>& outBytes, uint32_t& outCRC, std::string& outError)
{
    const uint32_t levelCount = static_cast<uint32_t>(files.size());
    const uint32_t levelsNeeded = options.levelsNeeded < 0 ? levelCount : static_cast<uint32_t>(options.levelsNeeded);
    // Compares the 64-bit option, not the narrowed copy: 4294967297 would have become 1 above, but
    // is refused here.
    if (options.levelsNeeded > static_cast<int64_t>(levelCount))
    {
        outError = "levels needed (" + std::to_string(options.levelsNeeded) + ") is more than the level count (" +
                   std::to_string(levelCount) + ")";
        return false;
    }

    std::vector<uint8_t> directory;
    PutBigEndian(directory, levelCount);
    // Start offsets include the directory, so its size is needed before the first entry is
    // written. For "a" with 10 bytes and "bc" with 5 it is 4 + 10 + 11 = 25, which puts "a" at
    // 25..35 and "bc" at 35..40.
    uint64_t directorySize = 4;
    for (const DownloadPackFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    uint64_t offset = directorySize;
    std::vector<uint32_t> ends;
    for (const DownloadPackFile& file : files)
    {
        // The sum is taken in 64 bits and can't wrap, so the 32-bit casts below keep their values.
        if (offset + file.bytes.size() > UINT32_MAX)
        {
            outError = "the contained files pass 4 GiB";
            return false;
        }
        PutText(directory, file.name);
        PutBigEndian(directory, static_cast<uint32_t>(offset));
        PutBigEndian(directory, static_cast<uint32_t>(file.bytes.size()));
        offset += file.bytes.size();
        ends.push_back(static_cast<uint32_t>(offset));
    }
    std::vector<uint8_t> decoded = std::move(directory);
    uint32_t running = CRC32Begin();
    for (const DownloadPackFile& file : files)
    {
        // Appended in directory order, which is what makes the offsets above true. The CRC leaves
        // the directory out, as ContainedFilesCrc does on the receiving side.
        decoded.insert(decoded.end(), file.bytes.begin(), file.bytes.end());
        running = CRC32Update(running, file.bytes.data(), file.bytes.size());
    }
    outCRC = CRC32End(running);

    std::vector<uint8_t> section;
    if (options.stored)
        section = decoded;
    else if (!EncodeDownloadLzma(decoded, section, outError))
        return false;

    // The header size is known once its own fields are laid out: the texts are fixed before the sizes.
    std::vector<uint8_t> header;
    PutText(header, options.stored ? "TavixRaw" : "TavixWeb");
    PutBigEndian(header, kFormatVersion);
    PutText(header, "tavix-data");
    PutText(header, kTavixVersionText);
    PutBigEndian(header, static_cast<uint32_t>(decoded.size()));
    // The texts before it vary in length, so the field's position is remembered and a zero holds
    // its place until the size is known.
    const size_t headerSizeAt = header.size();
    PutBigEndian(header, 0);
    PutBigEndian(header, levelsNeeded);
    PutBigEndian(header, levelCount);
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        // With the two files above the rows are (1, 35) and (2, 40); the ends are offsets in the
        // decoded data, also when the section is compressed.
        PutBigEndian(header, i + 1);
        PutBigEndian(header, ends[i]);
    }
    const size_t completeSizeAt = header.size();
    PutBigEndian(header, 0);
    PutBigEndian(header, 0);  // reserved
    const uint64_t completeSize = header.size() + section.size();
    if (completeSize > UINT32_MAX)
    {
        outError = "the download file passes 4 GiB";
        return false;
    }
    // Both placeholders are already counted in header.size(), so filling them in changes no
    // length. The bytes go in the same order as PutBigEndian writes them.
    const uint32_t headerSize = static_cast<uint32_t>(header.size());
    for (int i = 0; i < 4; ++i)
    {
        header[headerSizeAt + i] = static_cast<uint8_t>(headerSize >> (24 - 8 * i));
        header[completeSizeAt + i] = static_cast<uint8_t>(static_cast<uint32_t>(completeSize) >> (24 - 8 * i));
    }
    outBytes = std::move(header);
    outBytes.insert(outBytes.end(), section.begin(), section.end());
    return true;
}
