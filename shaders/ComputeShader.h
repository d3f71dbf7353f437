// ComputeShader: an asset of compiled compute kernels with their binding lists, and the per-kernel run-time tables
// and constant-buffer block built from them once loaded.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "object/NamedObject.h"
#include "shaders/FastPropertyName.h"

class ByteStreamReader;
struct ComputeProgram;

// The run-time tables hold this many entries: constant buffers per shader, and entries of each of a kernel's
// textures, builtinSamplers, inBuffers and outBuffers lists.
constexpr int32_t kMaxComputeShaderEntries = 16;
// A constant buffer declares at most this many bytes (the devices' limit for one buffer), so a shader's block is
// at most 16 x 64 KiB however large the sizes its file claims.
constexpr int32_t kMaxComputeConstantBufferBytes = 65536;

// A named binding of a kernel: a constant buffer, texture or buffer and the slot it is bound to.
struct ComputeShaderResource
{
    FastPropertyName name;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    FastPropertyName name;
    int32_t type = 0;
    int32_t offset = 0;     // bytes into its constant buffer
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A kernel's compiled code: bytes owned under the "DynamicArray" label, or borrowed in place from the asset file's
// resource image when the reader was redirected there (then never freed here; the image outlives the object).
class ComputeShaderCode
{
public:
    ComputeShaderCode() = default;
    ~ComputeShaderCode() { Clear(); }
    ComputeShaderCode(const ComputeShaderCode&) = delete;
    ComputeShaderCode& operator=(const ComputeShaderCode&) = delete;
    ComputeShaderCode(ComputeShaderCode&& other) noexcept;
    ComputeShaderCode& operator=(ComputeShaderCode&& other) noexcept;

    const uint8_t* Data() const { return bytes; }
    uint32_t Size() const { return sizeBytes; }
    bool OwnsStorage() const { return owned; }

    // A copy under the label; empty when memory ran out.
    void Assign(const uint8_t* source, uint32_t size);
    void Clear();
    // The binary reader's form: a counted byte block read in one go, or (count, offset) into the pending image.
    void Read(ByteStreamReader& reader);

private:
    const uint8_t* bytes = nullptr;
    uint32_t sizeBytes = 0;
    bool owned = false;
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;       // constant buffers by name, with their bind points
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    ComputeShaderCode code;                        // stored as "vector" of "UInt8", aligned to 4 after

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One kernel's bindings, built after loading. Handles are the device's; 0 is none.
struct ComputeShaderKernelRecord
{
    ComputeProgram* program = nullptr;
    int32_t constantBufferBindPoints[kMaxComputeShaderEntries] = {};  // by the shader's buffer index; -1 unused
    int32_t textureBindPoints[kMaxComputeShaderEntries] = {};         // by position in the textures list
    uint64_t textureHandles[kMaxComputeShaderEntries] = {};
    uint32_t builtinSamplers[kMaxComputeShaderEntries] = {};          // sampler << 16 | bindPoint
    int32_t inBufferBindPoints[kMaxComputeShaderEntries] = {};
    uint64_t inBufferHandles[kMaxComputeShaderEntries] = {};
    int32_t outBufferBindPoints[kMaxComputeShaderEntries] = {};
    uint64_t outBufferHandles[2][kMaxComputeShaderEntries] = {};
};

class ComputeShader : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::ComputeShader;

    ComputeShader(MemoryLabel label, ObjectCreationMode mode);
    ~ComputeShader() override;

    int32_t GetClassID() const override { return ClassIDs::ComputeShader; }
    // Finishing after load or creation (any mode): the run-time state is rebuilt, the earlier one released
    // first, so finishing twice leaves one set of device resources.
    void OnAfterLoad(int32_t mode) override;

    // The NamedObject part, then "kernels" and "constantBuffers".
    DECLARE_OBJECT_SERIALIZE()

    // Asks the main device for one program per kernel and the constant buffers, and builds the tables. A shader
    // beyond the 16-entry tables is reported and gets no tables and no device resources.
    void CreateDeviceResources();
    void ReleaseDeviceResources();

    std::vector<ComputeShaderKernel>& GetKernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& GetConstantBuffers() { return m_ConstantBuffers; }
    std::span<const ComputeShaderKernelRecord> GetKernelRecords() const
    {
        return {kernelRecords, static_cast<size_t>(kernelRecordCount)};
    }
    std::span<const uint8_t> GetConstantBufferData() const
    {
        return {constantBufferData, static_cast<size_t>(constantBufferDataSize)};
    }
    const int32_t* GetConstantBufferOffsets() const { return constantBufferOffsets; }
    const int32_t* GetConstantBufferSizes() const { return constantBufferSizes; }
    const uint64_t* GetConstantBufferHandles() const { return constantBufferHandles; }

    static void RegisterClass();

private:
    bool FitsRunTimeTables() const;

    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;

    ComputeShaderKernelRecord* kernelRecords = nullptr;  // label Shader; kernelRecordCount entries
    int32_t kernelRecordCount = 0;
    uint8_t* constantBufferData = nullptr;               // label Shader; every buffer back to back, zero-filled
    int32_t constantBufferDataSize = 0;                  // bytes
    int32_t constantBufferOffsets[kMaxComputeShaderEntries] = {};
    int32_t constantBufferSizes[kMaxComputeShaderEntries] = {};
    uint64_t constantBufferHandles[kMaxComputeShaderEntries] = {};
    int32_t constantBufferHandleCount = -1;              // buffers the device was asked for; -1 not asked
};
