// GpuProgramParamSet: the description of a GPU program's parameters (values, textures, buffers, constant
// buffers and the built-in state slots) under interned property names, and the size of the value buffer the
// shader run-time writes for it.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/LabeledArray.h"
#include "gfx/BuiltinShaderParams.h"

// A parameter's base type.
enum GpuProgramParamType : int32_t
{
    kParamTypeFloat = 0,
    kParamTypeInt = 1,
    kParamTypeBool = 2,
    kParamTypeHalf = 3,  // Metal constant areas: 16-bit float
    kParamTypeShort = 4, // Metal constant areas: 16-bit integer
};

// Value-buffer bytes per parameter: a vector as 16 bytes, a matrix as a count and 16 floats, a texture as its
// 88-byte bind record, a buffer as 8 bytes.
constexpr int32_t kParamBytesVector = 16;
constexpr int32_t kParamBytesMatrix = 68;
constexpr int32_t kParamBytesTexture = 88;
constexpr int32_t kParamBytesBuffer = 8;

// Constant-buffer index of a key for the set's own list.
constexpr uint32_t kOwnParamListIndex = 0xFFFF;

struct GpuProgramValueParam
{
    int32_t nameIndex = -1;     // interned property name
    int32_t registerIndex = -1; // GL location (or byte offset in a uniform block); -1 unbound
    int32_t arraySize = 1;
    int32_t baseType = kParamTypeFloat;
    uint8_t rows = 1;           // 1 for a vector
    uint8_t columns = 1;        // the dimension of a vector
};

struct GpuProgramTextureParam
{
    int32_t nameIndex = -1;
    int32_t textureUnit = 0;
    int32_t samplerUnit = -1;
    int32_t dimension = 0;
};
static_assert(sizeof(GpuProgramTextureParam) == 16);

struct GpuProgramBufferParam
{
    int32_t nameIndex = -1;
    int32_t registerIndex = -1;
};
static_assert(sizeof(GpuProgramBufferParam) == 8);

struct GpuProgramConstantBuffer
{
    int32_t nameIndex = -1;
    int32_t sizeBytes = 0;
    int32_t binding = -1;
    std::vector<GpuProgramValueParam> params;
};

// The property names a shader's programs use, and the value bytes they add up to.
struct GpuProgramNameSet
{
    std::set<int32_t> names;
    int32_t byteCount = 0;
};

// Interns a property name; the shader run-time installs it. Without it every name is -1.
using PropertyNameInterner = int32_t (*)(const char* name);
void SetPropertyNameInterner(PropertyNameInterner interner);
int32_t InternPropertyName(const char* name);

class GpuProgramParamSet
{
public:
    enum State : int32_t
    {
        kStateNew = 0,
        kStateChanged = 1,
        kStateFinalized = 2,
    };

    GpuProgramParamSet();

    void AddVectorParam(int32_t registerIndex, int32_t baseType, int32_t dimension, const char* name,
                        int32_t constantBuffer, GpuProgramNameSet* nameSet);
    void AddMatrixParam(int32_t registerIndex, int32_t baseType, const char* name, int32_t rows, int32_t columns,
                        int32_t constantBuffer, GpuProgramNameSet* nameSet);
    void AddTextureParam(int32_t textureUnit, int32_t samplerUnit, const char* name, int32_t dimension,
                         GpuProgramNameSet* nameSet);
    void AddBufferParam(int32_t registerIndex, const char* name, GpuProgramNameSet* nameSet);
    // Appends a constant buffer (a uniform block) and gives its index.
    int32_t AddConstantBuffer(int32_t nameIndex, int32_t sizeBytes, int32_t binding);
    void ClearConstantBuffers();

    void Finalize();
    void FinalizeIfChanged()
    {
        if (state == kStateChanged)
            Finalize();
    }

    // Null when absent; outConstantBuffer -1 for the set's own list.
    const GpuProgramValueParam* FindValueParam(int32_t nameIndex, int32_t* outConstantBuffer);
    const GpuProgramTextureParam* FindTextureParam(int32_t nameIndex, int32_t dimension) const;

    const LabeledArray<GpuProgramValueParam>& GetValueParams() const { return valueParams; }
    const LabeledArray<uint64_t>& GetNameKeys() const { return nameKeys; }
    const std::vector<GpuProgramTextureParam>& GetTextureParams() const { return textureParams; }
    const LabeledArray<GpuProgramBufferParam>& GetBufferParams() const { return bufferParams; }
    const std::vector<GpuProgramConstantBuffer>& GetConstantBuffers() const { return constantBuffers; }
    const BuiltinBindings& GetBuiltinBindings() const { return builtins; }
    int32_t GetValueBytes() const { return valueBytes; }
    int32_t GetState() const { return state; }

private:
    LabeledArray<GpuProgramValueParam> valueParams;
    LabeledArray<uint64_t> nameKeys;   // name in bits 0-31, constant buffer 32-47, parameter index 48-63
    std::vector<GpuProgramTextureParam> textureParams;
    LabeledArray<GpuProgramBufferParam> bufferParams;
    std::vector<GpuProgramConstantBuffer> constantBuffers;
    BuiltinBindings builtins;          // the 15 state matrices and "tavix_Scale"
    int32_t valueBytes = 0;
    int32_t state = kStateNew;
};
