#!/usr/bin/env bash
# Writes the seed corpus of SoundDecodeFuzz: short WAV (8, 16, 24-bit, float, extensible), AIFF and raw files made
# from formulas, an Ogg Vorbis file encoded with libvorbisenc, and the MPEG test fixture. Run from this folder.
set -euo pipefail
out=SoundDecodeFuzz
mkdir -p "$out"
python3 - "$out" <<'PY'
import math, struct, sys
out = sys.argv[1]
def wav(name, code, channels, bits, values, extensible=False):
    block = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 0xFFFE if extensible else code, channels, 8000, 8000 * block, block, bits)
    if extensible:
        fmt += struct.pack('<HHI', 22, bits, 4) + struct.pack('<H', code) + bytes.fromhex('000000001000800000aa00389b71')
    body = b'WAVEfmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(values)) + values
    open(f'{out}/{name}', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
n = 64
s = [math.sin(2 * math.pi * 5 * i / n) for i in range(n)]
wav('u8.wav', 1, 1, 8, bytes(int(128 + 100 * v) for v in s))
wav('s16-stereo.wav', 1, 2, 16, b''.join(struct.pack('<hh', int(20000 * v), int(-10000 * v)) for v in s))
wav('s24.wav', 1, 1, 24, b''.join(struct.pack('<i', int(4000000 * v))[:3] for v in s))
wav('f32.wav', 3, 1, 32, b''.join(struct.pack('<f', 0.5 * v) for v in s))
wav('ext16.wav', 1, 1, 16, b''.join(struct.pack('<h', int(20000 * v)) for v in s), extensible=True)
rate = b'\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00'  # 8000 as an 80-bit extended float
common = struct.pack('>hIh', 1, n, 16) + rate
data = b''.join(struct.pack('>h', int(20000 * v)) for v in s)
body = b'AIFFCOMM' + struct.pack('>I', len(common)) + common + b'SSND' + struct.pack('>III', len(data) + 8, 0, 0) + data
open(f'{out}/s16.aiff', 'wb').write(b'FORM' + struct.pack('>I', len(body)) + body)
# Raw bytes: the fuzz target takes format, channels and rate from the first four.
open(f'{out}/raw.pcm', 'wb').write(bytes([2, 1, 0x71, 0x02]) + data)
PY
cat > /tmp/seed-ogg.c <<'C'
#include <math.h>
#include <stdio.h>
#include <vorbis/vorbisenc.h>
int main(void)
{
    vorbis_info vi; vorbis_comment vc; vorbis_dsp_state vd; vorbis_block vb; ogg_stream_state os;
    ogg_page og; ogg_packet op, h0, h1, h2;
    vorbis_info_init(&vi); vorbis_encode_init_vbr(&vi, 1, 8000, 0.0f);
    vorbis_comment_init(&vc); vorbis_analysis_init(&vd, &vi); vorbis_block_init(&vd, &vb); ogg_stream_init(&os, 1);
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&os, &h0); ogg_stream_packetin(&os, &h1); ogg_stream_packetin(&os, &h2);
    while (ogg_stream_flush(&os, &og)) { fwrite(og.header, 1, og.header_len, stdout); fwrite(og.body, 1, og.body_len, stdout); }
    float** buffer = vorbis_analysis_buffer(&vd, 800);
    for (int i = 0; i < 800; ++i) buffer[0][i] = 0.5f * sinf(2.0f * 3.14159265f * 440.0f * i / 8000.0f);
    vorbis_analysis_wrote(&vd, 800); vorbis_analysis_wrote(&vd, 0);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, NULL); vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) {
            ogg_stream_packetin(&os, &op);
            while (ogg_stream_pageout(&os, &og)) { fwrite(og.header, 1, og.header_len, stdout); fwrite(og.body, 1, og.body_len, stdout); }
        }
    }
    while (ogg_stream_flush(&os, &og)) { fwrite(og.header, 1, og.header_len, stdout); fwrite(og.body, 1, og.body_len, stdout); }
    return 0;
}
C
cc -O1 -o /tmp/seed-ogg /tmp/seed-ogg.c -lvorbisenc -lvorbis -logg -lm
/tmp/seed-ogg > "$out/sine.ogg"
rm -f /tmp/seed-ogg /tmp/seed-ogg.c
cp ../../tests/data/sine440.mp3 "$out/sine440.mp3"
