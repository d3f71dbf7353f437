// MpegDecoder: MPEG audio (layers 2 and 3) through libmpg123 with its reader replaced by the ByteSource.
#include "kits/audio/ByteSource.h"
#include "kits/audio/Decoder.h"
#include "kits/audio/KitMemory.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace audiokit
{
namespace
{
constexpr size_t kReadAheadBytes = 16384;

class MpegDecoder final : public Decoder
{
public:
    ~MpegDecoder() override { Clear(); }

    Result Open(ByteSource& source, StreamFormat& format) override
    {
        m_Source = &source;
        const Result opened = OpenHandle();
        if (opened != kOk)
            return opened;
        format.type = kSoundTypeMpeg;
        format.format = kSoundFormatPcm16;
        format.bits = 16;
        format.channels = m_Channels;
        format.rate = m_Rate > kMaxSoundRate ? 0 : int(m_Rate);
        if (!FormatWithinLimits(format))
            return kErrFormat;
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
            const Result ready = m_Source->Prefetch(kReadAheadBytes);
            if (ready != kOk)
            {
                *framesRead = done;
                return ready == kErrNotReady ? kErrNotReady : kErrFileEof;
            }
            m_SawNotReady = false;
            size_t bytes = 0;
            unsigned char* out = reinterpret_cast<unsigned char*>(frames + size_t(done) * size_t(m_Channels));
            const int read = mpg123_read(m_Handle, out, size_t(frameCount - done) * frameBytes, &bytes);
            const uint32_t got = uint32_t(bytes / frameBytes);
            for (size_t i = 0; i < size_t(got) * size_t(m_Channels); ++i)
            {
                float& v = frames[size_t(done) * size_t(m_Channels) + i];
                v = std::isfinite(v) ? v : 0.0f;
            }
            done += got;
            if (read == MPG123_OK)
                continue;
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
            if (got > 0 && read != MPG123_DONE)
                return kOk;
            return m_SawNotReady ? kErrNotReady : kErrFileEof;
        }
        *framesRead = done;
        return kOk;
    }

    Result Seek(uint64_t frame) override
    {
        if (m_Seekable)
            return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? kOk : kErrFileCouldNotSeek;
        if (frame != 0)
            return kErrFileCouldNotSeek;
        Clear();
        const Result rewound = m_Source->Seek(0);
        if (rewound != kOk)
            return rewound;
        return OpenHandle();
    }

private:
    Result OpenHandle()
    {
        static std::once_flag once;
        static int initialized = MPG123_ERR;
        std::call_once(once, [] { initialized = mpg123_init(); });
        if (initialized != MPG123_OK)
            return kErrDecoderInit;
        int error = MPG123_OK;
        m_Handle = mpg123_new(nullptr, &error);
        if (!m_Handle)
            return kErrDecoderInit;
        m_Seekable = m_Source->RandomAccess();
        mpg123_param(m_Handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS | (m_Seekable ? 0 : MPG123_NO_PEEK_END),
                     0.0);
        mpg123_param(m_Handle, MPG123_RESYNC_LIMIT, 4096, 0.0);
        mpg123_format_none(m_Handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(m_Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_replace_reader_handle(m_Handle, ReadBytes, m_Seekable ? SeekBytes : nullptr, nullptr) != MPG123_OK)
            return kErrDecoderInit;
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

    void Clear()
    {
        if (m_Handle)
        {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
        m_Handle = nullptr;
    }

    static ssize_t ReadBytes(void* self, void* buffer, size_t size)
    {
        MpegDecoder* decoder = static_cast<MpegDecoder*>(self);
        size_t got = 0;
        const Result read = decoder->m_Source->Read(buffer, size, &got);
        if (read == kErrNotReady)
            decoder->m_SawNotReady = true;
        return ssize_t(got);
    }

    static off_t SeekBytes(void* self, off_t offset, int whence)
    {
        ByteSource* source = static_cast<MpegDecoder*>(self)->m_Source;
        int64_t base = 0;
        if (whence == SEEK_CUR)
            base = int64_t(source->Tell());
        else if (whence == SEEK_END)
            base = int64_t(source->Size());
        const int64_t target = base + int64_t(offset);
        if (target < 0 || source->Seek(uint64_t(target)) != kOk)
            return -1;
        return off_t(target);
    }

    ByteSource* m_Source = nullptr;
    mpg123_handle* m_Handle = nullptr;
    bool m_Seekable = false;
    bool m_SawNotReady = false;
    long m_Rate = 0;
    int m_Channels = 0;
};
}

Decoder* NewMpegDecoder()
{
    return KitNew<MpegDecoder>(kMemoryNormal);
}
}
