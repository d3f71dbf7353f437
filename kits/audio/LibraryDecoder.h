// LibraryDecoder: what the decoders over outside libraries share: the read callback that notes bytes not yet
// arrived, and going back to the start of a stream that cannot seek by opening the library again.
#pragma once

#include "kits/audio/ByteSource.h"
#include "kits/audio/Decoder.h"

namespace audiokit
{
class LibraryDecoder : public Decoder
{
public:
    Result Open(ByteSource& source, StreamFormat& format) final
    {
        m_Source = &source;
        const Result opened = OpenLibrary();
        return opened == kOk ? DescribeFormat(format) : opened;
    }

    Result Seek(uint64_t frame) final
    {
        if (m_Seekable)
            return SeekLibrary(frame) ? kOk : kErrFileCouldNotSeek;
        if (frame != 0)
            return kErrFileCouldNotSeek;
        CloseLibrary();
        const Result rewound = m_Source->Seek(0);
        return rewound == kOk ? OpenLibrary() : rewound;
    }

protected:
    // Opens the library on m_Source (setting m_Seekable); 54 when it ran out of bytes that are still to come.
    virtual Result OpenLibrary() = 0;
    virtual void CloseLibrary() = 0;
    virtual bool SeekLibrary(uint64_t frame) = 0;
    virtual Result DescribeFormat(StreamFormat& format) = 0;

    // For the library's read callback.
    size_t ReadSource(void* buffer, size_t size)
    {
        size_t got = 0;
        if (m_Source->Read(buffer, size, &got) == kErrNotReady)
            m_SawNotReady = true;
        return got;
    }

    ByteSource* m_Source = nullptr;
    bool m_Seekable = false;
    bool m_SawNotReady = false;
};
}
