// Fuzz target: arbitrary bytes through every BitStream read; the first byte of each step picks the read.
#include "kits/net/BitStream.h"
#include "kits/net/SystemAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Drives one BitStream through a sequence of reads chosen by the input, ignoring their results so
// that later reads also run on a stream where one has failed. It ends when no selector byte can be
// read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavix::net;
    BitStream stream(data, size);
    uint8_t selector = 0;
    while (stream.Read(selector)) {
        uint8_t buffer[64];
        bool bit;
        uint16_t u16;
        uint32_t u32;
        uint64_t u64;
        double d;
        float f;
        SystemAddress address;
        std::string text;
        switch (selector % 12) {
            case 0: stream.ReadBit(bit); break;
            case 1: stream.Read(u16); break;
            case 2: stream.Read(u32); break;
            case 3: stream.Read(u64); break;
            case 4: stream.Read(d); break;
            case 5: stream.Read(f); break;
            case 6: stream.Read(address); break;
            // The selector also sets the size: 7 asks for 8 bits with the flag false, 139 for 140
            // bits with it true.
            case 7: stream.ReadBits(buffer, selector % (sizeof buffer * 8) + 1, (selector & 0x80) != 0); break;
            // Lengths stay below the 64-byte buffer and can be zero, as with selector 128.
            case 8: stream.ReadAlignedBytes(buffer, selector % sizeof buffer); break;
            case 9: stream.Read(buffer, selector % sizeof buffer); break;
            case 10: StringCompressor::Instance()->DecodeString(text, 4096, stream); break;
            case 11: stream.IgnoreBits(selector % 17); break;
        }
    }
    return 0;
}
