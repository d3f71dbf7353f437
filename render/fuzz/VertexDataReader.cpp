// Fuzz target: the stored form of vertex data over outside bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "render/VertexData.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
int FuzzVertexDataSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Every channel iterator of what was read stays inside the block it points into.
void CheckChannelsInsideBlock(const VertexData& data)
{
    if (data.GetDataPointer() == nullptr)
        return;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const StrideIterator it = data.GetChannel(c);
        if (it.pointer == nullptr || data.GetVertexCount() == 0)
            continue;
        const ChannelInfo& info = data.GetChannelInfo(c);
        const size_t begin = static_cast<size_t>(it.pointer - data.GetDataPointer());
        const size_t end = begin + static_cast<size_t>(it.stride) * (data.GetVertexCount() - 1) +
                           static_cast<size_t>(GetChannelFormatSize(info.format)) * info.dimension;
        if (end > data.GetDataSize())
            std::abort();
        // Touch the first and last byte so the sanitizer sees any read outside the allocation.
        volatile uint8_t first = data.GetDataPointer()[begin];
        volatile uint8_t last = data.GetDataPointer()[end - 1];
        (void)first;
        (void)last;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (SetConsolePrintHook(&FuzzVertexDataSilentConsole), true);
    (void)silenced;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    VertexData vertexData;
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    vertexData.SerializeRead(reader);
    CheckChannelsInsideBlock(vertexData);
    // Resizing what was read converts every channel it kept without leaving the blocks.
    vertexData.Resize(vertexData.GetVertexCount() % 64, vertexData.GetChannelMask(), kStreamLayoutSplit,
                      kChannelFormatsFloat);
    CheckChannelsInsideBlock(vertexData);
    return 0;
}
