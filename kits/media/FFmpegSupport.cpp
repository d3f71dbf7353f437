// FFmpegSupport: opening containers.
#include "kits/media/FFmpegSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace mediakit
{
// Opens media containers from a file or from memory and turns library error codes into text. For
// memory, OpenContainer gives the library an AVIOContext whose callbacks, ReadMemory and
// SeekMemory, move a MemoryCursor over the shared bytes. The library does not free such a custom
// reader, so FreeMemoryReader does, after a failed open or from CloseContainer. A context that
// opened must therefore be released through CloseContainer, not by the library's call alone.
std::string AVErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

namespace
{
struct MemoryCursor
{
    // Shared ownership keeps the bytes alive for as long as the container is open, even if the
    // source is gone.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    int64_t at = 0;
};

int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* cursor = static_cast<MemoryCursor*>(opaque);
    const int64_t total = static_cast<int64_t>(cursor->bytes->size());
    // A read near the end is cut short: with 1000 bytes and the cursor at 900, a request for 32768
    // gives 100, and the next one gives AVERROR_EOF, since the library does not take 0 as the end.
    const int64_t count = std::min<int64_t>(size, total - cursor->at);
    if (count <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, cursor->bytes->data() + cursor->at, static_cast<size_t>(count));
    cursor->at += count;
    return static_cast<int>(count);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    auto* cursor = static_cast<MemoryCursor*>(opaque);
    const int64_t total = static_cast<int64_t>(cursor->bytes->size());
    // A size query, not a seek: the cursor must stay where it is.
    if (whence & AVSEEK_SIZE)
        return total;
    int64_t target = offset;
    // AVSEEK_FORCE is only a hint that may come combined with the origin, so it is masked off
    // before the switch.
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET: break;
    case SEEK_CUR: target = cursor->at + offset; break;
    case SEEK_END: target = total + offset; break;
    default: return AVERROR(EINVAL);
    }
    // Seeking exactly to the end is allowed; the next read then reports the end. A refused seek
    // leaves the cursor unmoved.
    if (target < 0 || target > total)
        return AVERROR(EINVAL);
    cursor->at = target;
    return target;
}

void FreeMemoryReader(AVIOContext** io)
{
    if (*io == nullptr)
        return;
    delete static_cast<MemoryCursor*>((*io)->opaque);
    // The library may have replaced the buffer given at creation, so the one the context holds now
    // is freed. avio_context_free releases only the context, so this must come first.
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}
}

int OpenContainer(const ContainerSource& source, AVFormatContext** outContext)
{
    *outContext = nullptr;
    // Damaged input is answered through the kit's errors; the libraries' own console chatter is not wanted.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr)
        return AVERROR(ENOMEM);
    AVIOContext* io = nullptr;
    // Bytes take precedence: when they are set, the path is not used.
    if (source.bytes != nullptr)
    {
        const int bufferSize = 32768;
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        io = buffer != nullptr ? avio_alloc_context(buffer, bufferSize, 0, new MemoryCursor{source.bytes, 0}, &ReadMemory,
                                                    nullptr, &SeekMemory)
                               : nullptr;
        if (io == nullptr)
        {
            av_free(buffer);
            avformat_free_context(context);
            return AVERROR(ENOMEM);
        }
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    // Only plain files: the protocol list keeps a crafted name from reaching any other reader of the library.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, source.bytes != nullptr ? "" : source.path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
    {
        // A failed open frees the context but leaves a reader of ours to us.
        FreeMemoryReader(&io);
        return result;
    }
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0)
    {
        // The open succeeded here, so the context and the reader are both live and are released
        // together.
        CloseContainer(&context);
        return result;
    }
    *outContext = context;
    return 0;
}

void CloseContainer(AVFormatContext** context)
{
    if (*context == nullptr)
        return;
    // Taken before the close, which frees the context holding the pointer. For a plain file it
    // stays null, because the library closes its own reader.
    AVIOContext* io = ((*context)->flags & AVFMT_FLAG_CUSTOM_IO) ? (*context)->pb : nullptr;
    avformat_close_input(context);
    FreeMemoryReader(&io);
}
}
