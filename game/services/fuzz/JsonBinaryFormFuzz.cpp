// JsonBinaryFormFuzz: reads arbitrary bytes as the JSON tree's binary form, plain and as bzip2 data; every failure
// must be a script exception, with memory bounded by the input.
#include "game/services/JsonValueNode.h"

#include "kits/ravlex/Stream.h"

#include <cstdint>
#include <cstring>

namespace {

ravlex::MemoryStream* JsonFuzzStream(const uint8_t* data, size_t size)
{
    ravlex::ArrayOf<uint8_t>* bytes = ravlex::NewArray<uint8_t>(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->Elements(), data, size);
    return ravlex::New<ravlex::MemoryStream>(bytes, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        if (game::JsonValueNode* tree = game::JsonValueNode::LoadFromStream(JsonFuzzStream(data, size)))
            tree->ToIndentedString(ravlex::StringEmpty());
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::JsonValueNode::LoadFromCompressedStream(JsonFuzzStream(data, size));
    } catch (const ravlex::ScriptException&) {
    }
    return 0;
}
