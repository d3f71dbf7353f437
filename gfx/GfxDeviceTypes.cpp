// GfxDeviceTypes: the CPU skinning job over a SkinMeshInfo record.
#include "gfx/GfxDeviceTypes.h"

#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"
#include "core/VertexKernels.h"

// Null comes back on every path, including a skipped job, so the result says nothing about
// success.
void* DeformSkinnedMeshJob(void* skinMeshInfo)
{
    const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(skinMeshInfo);
    // The layout check keeps the table index below within 0 to 2.
    if (info.outVertices == nullptr || info.sourceBegin == nullptr || info.boneMatrices == nullptr ||
        info.influences == nullptr || info.layout < 0 || info.layout > 2)
        return nullptr;
    // Bone counts 1 and 2 map to rows 0 and 1; 4 and everything else map to row 2.
    const int32_t bonesIndex = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : 2;
    GetVertexKernels().skin[bonesIndex][info.layout](info.boneMatrices, info.sourceBegin, info.sourceEnd,
                                                     info.influences, static_cast<uint8_t*>(info.outVertices));
    return nullptr;
}

void ReleaseSkinMeshBuffers(SkinMeshInfo& info)
{
    if (info.ownedMemory != nullptr)
        FreeWithLabel(info.ownedMemory, kMemDynamicArray);
    // Clearing the pointer makes a second release do nothing.
    info.ownedMemory = nullptr;
}
