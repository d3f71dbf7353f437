// VorbisEncode: an Ogg Vorbis file encoded from mono float samples with the system's encoder, for tests that need
// Ogg bytes without a sample file.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace audiokit_test
{
// Pushes the samples through the encoder in chunks: raw samples become blocks, blocks become
// packets, packets become Ogg pages, and the bytes of each page are appended to one string that
// ends up holding the whole file.
inline std::string EncodeVorbis(const std::vector<float>& mono, int rate)
{
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, 1, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    // A page only points into memory owned by the stream, valid until the next call on it, so
    // header and body are copied out at once.
    auto appendPage = [&] {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing, rather than waiting for a full page, makes the audio packets start on a fresh
    // page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page))
        appendPage();
    auto drain = [&] {
        ogg_packet packet;
        // Samples too few for a block stay buffered in dsp and are picked up by a later call.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage();
            }
        }
    };
    for (size_t done = 0; done < mono.size(); done += 1024)
    {
        // The last chunk may be short: 2500 samples go in as 1024, 1024 and 452.
        const size_t count = std::min<size_t>(1024, mono.size() - done);
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        std::copy(mono.begin() + long(done), mono.begin() + long(done + count), buffer[0]);
        vorbis_analysis_wrote(&dsp, int(count));
        drain();
    }
    // A count of zero tells the encoder that the input has ended, so it must come after the loop;
    // the drain that follows fetches the remaining blocks.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage();
    // Torn down in reverse order of set-up, because the block refers to dsp and dsp refers to
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
}
