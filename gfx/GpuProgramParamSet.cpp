// GpuProgramParamSet: parameter descriptions, their sorted name keys and the value-buffer size.
#include "gfx/GpuProgramParamSet.h"

#include <algorithm>
#include <atomic>

#include "core/RequiredHook.h"

namespace
{
// Atomic, so the pointer can be installed on one thread and read on another without a data race.
// It is null until an interner is installed.
std::atomic<PropertyNameInterner> s_Interner{nullptr};

// Built-in device parameters are not the shader's own properties: they add nothing to its name set.
void AddToNameSet(GpuProgramNameSet* nameSet, int32_t nameIndex, int32_t bytes)
{
    if (nameSet == nullptr)
        return;
    // -1 is let through by hand: as unsigned it is 0xFFFFFFFF, which is at or above the tag and
    // would otherwise be dropped with the built-ins.
    if (nameIndex != -1 && static_cast<uint32_t>(nameIndex) >= kBuiltinVectorTag)
        return;
    // insert().second is true just for a new name, so a name shared by several programs adds its
    // bytes once: a 16-byte vector used by two programs adds 16, not 32.
    if (nameSet->names.insert(nameIndex).second)
        nameSet->byteCount += bytes;
}

// A block index the set does not hold means the set's own list.
int32_t CheckedBlock(const std::vector<GpuProgramConstantBuffer>& buffers, int32_t constantBuffer)
{
    return constantBuffer >= 0 && constantBuffer < static_cast<int32_t>(buffers.size()) ? constantBuffer : -1;
}

uint64_t MakeNameKey(int32_t nameIndex, uint32_t constantBuffer, uint64_t paramIndex)
{
    // The cast to uint32_t keeps a name of -1 from sign-extending over the upper fields. Name 5 in
    // block 2 at index 3 gives 0x0003000200000005. Both indices have 16 bits, and block 0xFFFF is
    // taken by the own list.
    return static_cast<uint32_t>(nameIndex) | (static_cast<uint64_t>(constantBuffer & 0xFFFF) << 32) |
           (paramIndex << 48);
}

bool ByName(const GpuProgramValueParam& a, const GpuProgramValueParam& b)
{
    return a.nameIndex < b.nameIndex;
}
} // namespace

void SetPropertyNameInterner(PropertyNameInterner interner)
{
    s_Interner.store(interner);
}

int32_t InternPropertyName(const char* name)
{
    const PropertyNameInterner interner = s_Interner.load();
    if (interner == nullptr)
    {
        ReportUnsetRequiredHook("propertyNameInterner");
        return -1;
    }
    return interner(name);
}

GpuProgramParamSet::GpuProgramParamSet() : valueParams(kMemDynamicArray), nameKeys(kMemDynamicArray),
                                           bufferParams(kMemDynamicArray)
{
}

// Offers the parameter to the built-in scale slot first. If that takes it, the method returns
// before interning, so the parameter gets no list entry, no value bytes and no name-set entry.
// Otherwise it lands in its block or the own list and the name keys become stale.
void GpuProgramParamSet::AddVectorParam(int32_t registerIndex, int32_t baseType, int32_t dimension,
                                        const char* name, int32_t constantBuffer, GpuProgramNameSet* nameSet)
{
    constantBuffer = CheckedBlock(constantBuffers, constantBuffer);
    if (SetScaleSlot(builtins, name, registerIndex, dimension,
                     constantBuffer >= 0 ? constantBuffers[constantBuffer].nameIndex : -1))
        return;
    GpuProgramValueParam param;
    param.nameIndex = InternPropertyName(name);
    param.registerIndex = registerIndex;
    param.baseType = baseType;
    param.rows = 1;
    param.columns = static_cast<uint8_t>(dimension);
    if (constantBuffer >= 0)
        constantBuffers[constantBuffer].params.push_back(param);
    else
        valueParams.PushBack(param);
    // Each parameter stored counts here, even under a repeated name, whereas the name set counts a
    // name once. One vector, one matrix and one texture make 16 + 68 + 88 = 172.
    valueBytes += kParamBytesVector;
    state = kStateChanged;
    AddToNameSet(nameSet, param.nameIndex, kParamBytesVector);
}

// Follows the same path as AddVectorParam, but the slots tried first are those of the state
// matrices.
void GpuProgramParamSet::AddMatrixParam(int32_t registerIndex, int32_t baseType, const char* name, int32_t rows,
                                        int32_t columns, int32_t constantBuffer, GpuProgramNameSet* nameSet)
{
    constantBuffer = CheckedBlock(constantBuffers, constantBuffer);
    if (SetStateMatrixSlot(builtins, name, registerIndex, rows, columns,
                           constantBuffer >= 0 ? constantBuffer : -1))
        return;
    GpuProgramValueParam param;
    param.nameIndex = InternPropertyName(name);
    param.registerIndex = registerIndex;
    param.baseType = baseType;
    param.rows = static_cast<uint8_t>(rows);
    param.columns = static_cast<uint8_t>(columns);
    if (constantBuffer >= 0)
        constantBuffers[constantBuffer].params.push_back(param);
    else
        valueParams.PushBack(param);
    valueBytes += kParamBytesMatrix;
    state = kStateChanged;
    AddToNameSet(nameSet, param.nameIndex, kParamBytesMatrix);
}

void GpuProgramParamSet::AddTextureParam(int32_t textureUnit, int32_t samplerUnit, const char* name,
                                         int32_t dimension, GpuProgramNameSet* nameSet)
{
    GpuProgramTextureParam param;
    param.nameIndex = InternPropertyName(name);
    param.textureUnit = textureUnit;
    param.samplerUnit = samplerUnit;
    param.dimension = dimension;
    textureParams.push_back(param);
    valueBytes += kParamBytesTexture;
    state = kStateChanged;
    AddToNameSet(nameSet, param.nameIndex, kParamBytesTexture);
}

void GpuProgramParamSet::AddBufferParam(int32_t registerIndex, const char* name, GpuProgramNameSet* nameSet)
{
    GpuProgramBufferParam param;
    param.nameIndex = InternPropertyName(name);
    param.registerIndex = registerIndex;
    bufferParams.PushBack(param);
    valueBytes += kParamBytesBuffer;
    state = kStateChanged;
    AddToNameSet(nameSet, param.nameIndex, kParamBytesBuffer);
}

// A block must be added before its parameters: the index returned here is what the Add methods
// take, and an index not yet in the list sends the parameter to the own list.
int32_t GpuProgramParamSet::AddConstantBuffer(int32_t nameIndex, int32_t sizeBytes, int32_t binding)
{
    GpuProgramConstantBuffer buffer;
    buffer.nameIndex = nameIndex;
    buffer.sizeBytes = sizeBytes;
    buffer.binding = binding;
    constantBuffers.push_back(std::move(buffer));
    state = kStateChanged;
    return static_cast<int32_t>(constantBuffers.size()) - 1;
}

void GpuProgramParamSet::ClearConstantBuffers()
{
    constantBuffers.clear();
    // The old keys may still name removed blocks, so the next lookup has to rebuild them before it
    // follows one.
    state = kStateChanged;
}

void GpuProgramParamSet::Finalize()
{
    if (state == kStateChanged)
    {
        nameKeys.ResizeDown(0);
        // Each list is sorted before its keys are made, because a key stores the parameter's
        // position; sorting afterwards would leave keys pointing at other parameters.
        std::stable_sort(valueParams.begin(), valueParams.end(), ByName);
        for (uint64_t i = 0; i < valueParams.Size(); ++i)
            nameKeys.PushBack(MakeNameKey(valueParams[i].nameIndex, kOwnParamListIndex, i));
        for (size_t buffer = 0; buffer < constantBuffers.size(); ++buffer)
        {
            std::vector<GpuProgramValueParam>& params = constantBuffers[buffer].params;
            std::stable_sort(params.begin(), params.end(), ByName);
            for (size_t i = 0; i < params.size(); ++i)
                nameKeys.PushBack(MakeNameKey(params[i].nameIndex, static_cast<uint32_t>(buffer), i));
        }
        // Compares names as signed numbers, like ByName, so -1 comes first. Own-list keys were
        // pushed first and the sort is stable, so for a name held in several places the own list
        // comes first, then the lowest block.
        std::stable_sort(nameKeys.begin(), nameKeys.end(), [](uint64_t a, uint64_t b) {
            return static_cast<int32_t>(a & 0xFFFFFFFFu) < static_cast<int32_t>(b & 0xFFFFFFFFu);
        });
    }
    state = kStateFinalized;
}

// Not const, because stale keys are rebuilt first. The first matching key wins. The pointer
// returned refers into a parameter list, so a later Add or sort may invalidate it.
const GpuProgramValueParam* GpuProgramParamSet::FindValueParam(int32_t nameIndex, int32_t* outConstantBuffer)
{
    FinalizeIfChanged();
    for (const uint64_t key : nameKeys)
    {
        if (static_cast<int32_t>(key & 0xFFFFFFFFu) != nameIndex)
            continue;
        const uint32_t buffer = static_cast<uint32_t>(key >> 32) & 0xFFFF;
        const uint64_t index = key >> 48;
        if (buffer == kOwnParamListIndex)
        {
            if (outConstantBuffer != nullptr)
                *outConstantBuffer = -1;
            return &valueParams[index];
        }
        if (outConstantBuffer != nullptr)
            *outConstantBuffer = static_cast<int32_t>(buffer);
        return &constantBuffers[buffer].params[index];
    }
    return nullptr;
}

// Textures stay in the order they were added and have no keys, so no Finalize is needed. Name and
// dimension must both match, so one name can stand for textures of different dimensions.
const GpuProgramTextureParam* GpuProgramParamSet::FindTextureParam(int32_t nameIndex, int32_t dimension) const
{
    for (const GpuProgramTextureParam& param : textureParams)
    {
        if (param.nameIndex == nameIndex && param.dimension == dimension)
            return &param;
    }
    return nullptr;
}
