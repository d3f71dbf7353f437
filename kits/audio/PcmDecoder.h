// PcmDecoder: reading and seeking of uncompressed frames at a known place in the source; WAV, AIFF and raw PCM
// find that place in their own ways and share the rest.
#pragma once

#include "kits/audio/Decoder.h"

namespace audiokit
{
class PcmDecoder : public Decoder
{
public:
    Result Read(float* frames, uint32_t frameCount, uint32_t* framesRead) override;
    Result Seek(uint64_t frame) override;

protected:
    // The data's first byte, its frame count, and its layout. False when the frames reach past the source's end.
    bool SetData(ByteSource& source, uint64_t dataOffset, uint64_t frameCount, int channels, PcmLayout layout);

private:
    ByteSource* m_Source = nullptr;
    uint64_t m_DataOffset = 0;
    uint64_t m_Frames = 0;
    uint64_t m_Frame = 0; // next frame Read gives
    int m_Channels = 0;
    int m_FrameBytes = 0;
    PcmLayout m_Layout = PcmLayout::Signed16Le;
};
}
