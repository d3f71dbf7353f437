// BinaryStreamFuzz: reads arbitrary bytes as bzip2 data, and as binary values and strings; every
// failure must be a script exception of the stream layer.
#include "kits/ravlex/BZip2Stream.h"
#include "kits/ravlex/BinaryReader.h"

#include <cstdint>
#include <cstring>

namespace {

ravlex::MemoryStream* BinaryFuzzStream(const uint8_t* data, size_t size)
{
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::NewArray<uint8_t>(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->Elements(), data, size);
    return ravlex::New<ravlex::MemoryStream>(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        ravlex::BZip2Stream* stream = ravlex::New<ravlex::BZip2Stream>(BinaryFuzzStream(data, size));
        ravlex::ArrayOf<uint8_t>* chunk = ravlex::NewArray<uint8_t>(4096);
        int64_t total = 0;
        for (int32_t read; total < (64 << 20) && (read = stream->Read(chunk, 0, chunk->Length())) > 0;)
            total += read;
        stream->Dispose();
    } catch (const ravlex::ScriptException&) {
    }
    try {
        ravlex::BinaryReader* reader = ravlex::New<ravlex::BinaryReader>(BinaryFuzzStream(data, size));
        for (;;) {
            reader->ReadString();
            reader->ReadInt32();
            reader->ReadDouble();
        }
    } catch (const ravlex::ScriptException&) {
    }
    return 0;
}
