// VorbisDecoder: Ogg Vorbis through libvorbisfile's callback I/O, reading from the ByteSource.
#include "kits/audio/ByteSource.h"
#include "kits/audio/Decoder.h"
#include "kits/audio/KitMemory.h"
#include "kits/audio/LibraryDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace audiokit
{
namespace
{
// Decodes Ogg Vorbis by handing libvorbisfile a set of C callbacks that lead back to this object
// and on to its byte source. OpenLibrary starts the library, DescribeFormat then notes the channel
// count, and Read depends on that count to lay out its output. The library takes a short read for
// the end of the file, so m_SawNotReady is cleared before library calls and consulted after them
// to tell a waiting source from a real end.
class VorbisDecoder final : public LibraryDecoder
{
public:
    // Closing has to happen here: once this destructor is done, a base destructor could no longer
    // reach this class's override.
    ~VorbisDecoder() override { CloseLibrary(); }

    Result DescribeFormat(StreamFormat& format) override
    {
        const vorbis_info* info = ov_info(&m_File, -1);
        if (!info)
            return kErrFormat;
        format.type = kSoundTypeOggVorbis;
        // This is the format reported for the sound; Read itself delivers floats.
        format.format = kSoundFormatPcm16;
        format.bits = 16;
        format.channels = info->channels;
        // An excessive rate becomes 0 before the narrowing to int, so the limit check cannot be
        // handed a wrapped value.
        format.rate = info->rate > kMaxSoundRate ? 0 : int(info->rate);
        if (!FormatWithinLimits(format))
            return kErrFormat;
        m_Channels = info->channels;
        // Only a seekable file can give a total. Otherwise format.frames stays as the caller set
        // it.
        if (m_Seekable)
        {
            const ogg_int64_t total = ov_pcm_total(&m_File, -1);
            format.frames = total >= 0 ? uint64_t(total) : kUnknownFrames;
        }
        return kOk;
    }

    Result Read(float* frames, uint32_t frameCount, uint32_t* framesRead) override
    {
        *framesRead = 0;
        uint32_t done = 0;
        while (done < frameCount)
        {
            const Result ready = ReadyToDecode(*m_Source);
            if (ready != kOk)
            {
                *framesRead = done;
                return ready;
            }
            m_SawNotReady = false;
            float** planes = nullptr;
            int section = 0;
            // The cap keeps the int cast in range. The library may return fewer frames than
            // requested, so the outer loop goes on until the request is filled.
            const long got = ov_read_float(&m_File, &planes, int(std::min<uint32_t>(frameCount - done, 4096)),
                                           &section);
            // A hole is a gap in the data, not an end: no frames came out, but decoding can
            // continue.
            if (got == OV_HOLE)
                continue;
            if (got <= 0)
            {
                *framesRead = done;
                return m_SawNotReady ? kErrNotReady : kErrFileEof;
            }
            // Links of a chained stream may differ in format, so the info is fetched for the
            // section these frames came from.
            const vorbis_info* info = ov_info(&m_File, section);
            if (!info || info->channels != m_Channels)
            {
                // A chained stream that changes its channel count ends the sound here.
                *framesRead = done;
                return kErrFileEof;
            }
            for (long f = 0; f < got; ++f)
                for (int c = 0; c < m_Channels; ++c)
                {
                    const float v = planes[c][f];
                    // Turns separate channel planes into interleaved frames and replaces NaN or
                    // infinity with silence. In stereo with done 2, f 1 and c 1, the sample goes
                    // to index (2 + 1) * 2 + 1 = 7.
                    frames[(size_t(done) + size_t(f)) * size_t(m_Channels) + size_t(c)] = std::isfinite(v) ? v : 0.0f;
                }
            done += uint32_t(got);
        }
        *framesRead = done;
        return kOk;
    }

private:
    bool SeekLibrary(uint64_t frame) override { return ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0; }

    Result OpenLibrary() override
    {
        m_Seekable = m_Source->RandomAccess();
        // Without a seek callback the library treats the input as unseekable. The missing close
        // callback means ov_clear leaves the source open.
        ov_callbacks callbacks{ReadBytes, m_Seekable ? SeekBytes : nullptr, nullptr, TellBytes};
        m_SawNotReady = false;
        const int opened = ov_open_callbacks(this, &m_File, nullptr, 0, callbacks);
        if (opened != 0)
            return m_SawNotReady ? kErrNotReady : kErrFormat;
        // Set only after a successful open, so CloseLibrary never clears a file that failed to
        // open.
        m_HaveFile = true;
        return kOk;
    }

    void CloseLibrary() override
    {
        if (m_HaveFile)
            ov_clear(&m_File);
        m_HaveFile = false;
    }

    static size_t ReadBytes(void* buffer, size_t size, size_t count, void* self)
    {
        // Follows fread and returns whole items, not bytes: 10 bytes read with a size of 4 count
        // as 2.
        return size == 0 ? 0 : static_cast<VorbisDecoder*>(self)->ReadSource(buffer, size * count) / size;
    }

    static int SeekBytes(void* self, ogg_int64_t offset, int whence)
    {
        return SeekWhence(*static_cast<VorbisDecoder*>(self)->m_Source, offset, whence) ? 0 : -1;
    }

    static long TellBytes(void* self)
    {
        return long(static_cast<VorbisDecoder*>(self)->m_Source->Tell());
    }

    OggVorbis_File m_File{};
    bool m_HaveFile = false;
    int m_Channels = 0;
};
}

Decoder* NewVorbisDecoder()
{
    return KitNew<VorbisDecoder>(kMemoryNormal);
}
}
