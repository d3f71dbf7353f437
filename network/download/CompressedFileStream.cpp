// CompressedFileStream: the LZMA header step and the decoding loop over liblzma's LZMA1 decoder, whose memory
// requests go through LzmaDecoderAlloc and LzmaDecoderFree.
#include "network/download/FileStream.h"

#include "network/download/DownloadFormat.h"

#include "core/FormatString.h"
#include "core/MemoryManager.h"

#include <lzma.h>

#include <algorithm>
#include <cinttypes>
#include <new>

namespace
{
void* DecoderAlloc(void*, size_t count, size_t size)
{
    return LzmaDecoderAlloc(count * size);
}

void DecoderFree(void*, void* block)
{
    LzmaDecoderFree(block);
}

const lzma_allocator kDecoderAllocator = {&DecoderAlloc, &DecoderFree, nullptr};

uint64_t ReadLittleEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

const uint8_t* CompressedFileStream::ReadLzmaHeader(const uint8_t* bytes, size_t& count)
{
    if (count <= kDownloadLzmaHeaderSize - 1)
    {
        SetError(FormatString(kDownloadLzmaHeaderTooShort, static_cast<int>(count),
                              static_cast<int>(kDownloadLzmaHeaderSize)));
        return nullptr;
    }
    const uint64_t totalSize = ReadLittleEndian(bytes + 5, 8) & 0xFFFFFFFFu;
    if (totalSize > kDownloadMaxDecodedSize)
    {
        SetError(FormatString("Invalid Tavix Web File (decoded size %" PRIu64 " is larger than %" PRIu64 ").",
                              totalSize, kDownloadMaxDecodedSize));
        return nullptr;
    }

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret result = lzma_properties_decode(&filters[0], &kDecoderAllocator, bytes, 5);
    auto* stream = new (std::nothrow) lzma_stream{};
    if (result == LZMA_OK && stream == nullptr)
        result = LZMA_MEM_ERROR;
    if (result == LZMA_OK)
    {
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // A dictionary beyond what the data can reach is never used; an outside header must not size memory.
        const uint64_t reach = std::max<uint64_t>(totalSize, kDownloadSharedDictionarySize);
        options->dict_size = static_cast<uint32_t>(std::min<uint64_t>(options->dict_size, reach));
        // The size is known from the header; an end marker at the end is allowed too.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options->ext_size_low = static_cast<uint32_t>(totalSize);
        options->ext_size_high = 0;
        stream->allocator = &kDecoderAllocator;
        result = lzma_raw_decoder(stream, filters);
    }
    if (filters[0].options != nullptr)
        LzmaDecoderFree(filters[0].options);
    if (result != LZMA_OK)
    {
        if (stream != nullptr)
        {
            lzma_end(stream);
            delete stream;
        }
        SetError(FormatString(kDownloadCantDecodeLzmaHeader, static_cast<int>(result), bytes[0], bytes[1], bytes[2],
                              bytes[3], bytes[4]));
        return nullptr;
    }
    m_Decoder = stream;
    m_TotalSize = totalSize;
    m_OutputWindow = static_cast<uint8_t*>(
        AllocWithLabel(kDownloadOutputWindowSize, 16, kMemFile, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_OutputWindow == nullptr)
    {
        // Without a window nothing can be decoded; later pieces must not be taken for a header again.
        ReleaseDecoder();
        SetError(FormatString(kDownloadCantDecodeLzmaHeader, static_cast<int>(LZMA_MEM_ERROR), bytes[0], bytes[1],
                              bytes[2], bytes[3], bytes[4]));
        return nullptr;
    }
    m_DecoderActive = true;
    count -= kDownloadLzmaHeaderSize;
    return bytes + kDownloadLzmaHeaderSize;
}

void CompressedFileStream::Decompress(const uint8_t* bytes, size_t count)
{
    auto* stream = static_cast<lzma_stream*>(m_Decoder);
    m_InputUsed = 0;
    while (!HasError())
    {
        const uint64_t decoded = GetProcessedSize();
        // Near the end the window shrinks to what is left. The decoder knows the size from its set-up, so that is
        // its end hint: liblzma's finish action would refuse the input of later pieces.
        size_t outputLimit = kDownloadOutputWindowSize;
        if (decoded + kDownloadOutputWindowSize > m_TotalSize)
            outputLimit = static_cast<size_t>(m_TotalSize - decoded);
        stream->next_in = bytes + m_InputUsed;
        stream->avail_in = count - m_InputUsed;
        stream->next_out = m_OutputWindow;
        stream->avail_out = outputLimit;
        const lzma_ret result = lzma_code(stream, LZMA_RUN);
        const size_t produced = outputLimit - stream->avail_out;
        const size_t consumed = (count - m_InputUsed) - stream->avail_in;
        // No progress is no error: the rest waits for the next piece (or the length check at the end).
        if (result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR)
        {
            SetError(kDownloadDecompressionFailure);
            break;
        }
        m_InputUsed += consumed;
        if (produced == 0)
            break;
        StoreDecompressed(produced);
        m_DecodedSize.store(decoded + produced, std::memory_order_release);
    }
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (m_DecoderActive)
    {
        Decompress(bytes, count);
        return;
    }
    const uint8_t* data = ReadLzmaHeader(bytes, count);
    if (data != nullptr)
        Decompress(data, count);
}

void CompressedFileStream::ReleaseDecoder()
{
    if (m_OutputWindow != nullptr)
    {
        FreeWithLabel(m_OutputWindow, kMemFile);
        m_OutputWindow = nullptr;
    }
    if (m_Decoder != nullptr)
    {
        auto* stream = static_cast<lzma_stream*>(m_Decoder);
        lzma_end(stream);
        delete stream;
        m_Decoder = nullptr;
    }
    m_DecoderActive = false;
}
