// MpegDecoder: MPEG audio (layers 2 and 3) through libmpg123 with its reader replaced by the ByteSource.
#include "kits/audio/ByteSource.h"
#include "kits/audio/Decoder.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/LibraryDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace audiokit
{
namespace
{
// Decodes MPEG audio to interleaved floats by letting mpg123 pull its bytes through two static
// callbacks that get the decoder object back as their handle. OpenLibrary has to succeed first: it
// fixes m_Rate and m_Channels, which DescribeFormat reports and Read uses to size its frames. Read
// clears m_SawNotReady before each library call and looks at it afterwards, to tell bytes that
// have not arrived from a real end. CloseLibrary drops the handle and may run more than once.
class MpegDecoder final : public LibraryDecoder
{
public:
    // The base destructor can no longer reach this class's override, so the handle has to be freed
    // here.
    ~MpegDecoder() override { CloseLibrary(); }

    Result DescribeFormat(StreamFormat& format) override
    {
        format.type = kSoundTypeMpeg;
        // Describes the sound as 16-bit although Read hands out floats; lengths in PCM bytes
        // follow this description.
        format.format = kSoundFormatPcm16;
        format.bits = 16;
        format.channels = m_Channels;
        // A rate over the limit becomes 0 before the cast, so a large long is not narrowed to a
        // plausible int.
        format.rate = m_Rate > kMaxSoundRate ? 0 : int(m_Rate);
        if (!FormatWithinLimits(format))
            return kErrFormat;
        // The scan walks the whole stream for an exact length and so needs seeking. Without it
        // format.frames keeps the value the caller passed in.
        if (m_Seekable && mpg123_scan(m_Handle) == MPG123_OK)
        {
            const off_t length = mpg123_length(m_Handle);
            format.frames = length >= 0 ? uint64_t(length) : kUnknownFrames;
        }
        return kOk;
    }

    Result Read(float* frames, uint32_t frameCount, uint32_t* framesRead) override
    {
        *framesRead = 0;
        uint32_t done = 0;
        const size_t frameBytes = size_t(m_Channels) * sizeof(float);
        while (done < frameCount)
        {
            // Asked before every library call, so a wait is reported together with the frames
            // already decoded in this call.
            const Result ready = ReadyToDecode(*m_Source);
            if (ready != kOk)
            {
                *framesRead = done;
                return ready;
            }
            m_SawNotReady = false;
            size_t bytes = 0;
            unsigned char* out = reinterpret_cast<unsigned char*>(frames + size_t(done) * size_t(m_Channels));
            const int read = mpg123_read(m_Handle, out, size_t(frameCount - done) * frameBytes, &bytes);
            // mpg123 counts bytes: in stereo a frame is 8 bytes, so 4096 bytes are 512 frames.
            const uint32_t got = uint32_t(bytes / frameBytes);
            for (size_t i = 0; i < size_t(got) * size_t(m_Channels); ++i)
            {
                float& v = frames[size_t(done) * size_t(m_Channels) + i];
                v = std::isfinite(v) ? v : 0.0f;
            }
            done += got;
            if (read == MPG123_OK)
                continue;
            // A new-format answer is no error by itself; when rate and channel count are unchanged
            // the loop goes on filling the buffer.
            if (read == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                // A change of rate or channel count in the middle ends the sound.
                if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || rate != m_Rate ||
                    channels != m_Channels)
                {
                    *framesRead = done;
                    return kErrFileEof;
                }
                continue;
            }
            *framesRead = done;
            // Frames that came along with a failure or a wait are given out as a success. The next
            // call, getting none, reports the reason.
            if (got > 0 && read != MPG123_DONE)
                return kOk;
            // A decoding error without a wait ends the sound just as its proper end does.
            return m_SawNotReady ? kErrNotReady : kErrFileEof;
        }
        *framesRead = done;
        return kOk;
    }

private:
    bool SeekLibrary(uint64_t frame) override { return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0; }

    Result OpenLibrary() override
    {
        static std::once_flag once;
        static int initialized = MPG123_ERR;
        // mpg123_init runs once per process, whichever thread opens a decoder first, and its
        // result is kept for later ones.
        std::call_once(once, [] { initialized = mpg123_init(); });
        if (initialized != MPG123_OK)
            return kErrDecoderInit;
        int error = MPG123_OK;
        m_Handle = mpg123_new(nullptr, &error);
        if (!m_Handle)
            return kErrDecoderInit;
        m_Seekable = m_Source->RandomAccess();
        // A stream whose frames change their properties midway is cut at the change: the decoder's handling of
        // such streams is where its buffer faults have been, and the kit ends a sound there anyway.
        const long flags = MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | (m_Seekable ? 0 : MPG123_NO_PEEK_END);
        mpg123_param(m_Handle, MPG123_FLAGS, flags, 0.0);
        mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 4096, 0.0);
        // Clears the library's default output formats, so the loop below leaves float at the
        // listed rates as the only choice.
        mpg123_format_none(m_Handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(m_Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        // Without a seek callback mpg123 treats the source as a plain forward stream. The reader
        // has to be in place before the handle is opened.
        if (mpg123_replace_reader_handle(m_Handle, ReadBytes, m_Seekable ? SeekBytes : nullptr, nullptr) != MPG123_OK)
            return kErrDecoderInit;
        // Reset here because opening and finding the first frame may already read from the source.
        m_SawNotReady = false;
        if (mpg123_open_handle(m_Handle, this) != MPG123_OK)
            return kErrFormat;
        int encoding = 0;
        if (mpg123_getformat(m_Handle, &m_Rate, &m_Channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_FLOAT_32)
            return m_SawNotReady ? kErrNotReady : kErrFormat;
        // Rate and channel count stay as the first frame set them.
        mpg123_format_none(m_Handle);
        mpg123_format(m_Handle, m_Rate, m_Channels, MPG123_ENC_FLOAT_32);
        return kOk;
    }

    void CloseLibrary() override
    {
        if (m_Handle)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
        // Nulling the handle keeps a second close, such as the destructor's, from freeing it
        // again.
        m_Handle = nullptr;
    }

    static ssize_t ReadBytes(void* self, void* buffer, size_t size)
    {
        return ssize_t(static_cast<MpegDecoder*>(self)->ReadSource(buffer, size));
    }

    static off_t SeekBytes(void* self, off_t offset, int whence)
    {
        ByteSource* source = static_cast<MpegDecoder*>(self)->m_Source;
        // Answers like lseek: the new absolute position, or -1 on failure.
        return SeekWhence(*source, offset, whence) ? off_t(source->Tell()) : off_t(-1);
    }

    mpg123_handle* m_Handle = nullptr;
    long m_Rate = 0;
    int m_Channels = 0;
};
}

Decoder* NewMpegDecoder()
{
    return KitNew<MpegDecoder>(kMemoryNormal);
}
}
