// ComputeShader: stored form, code bytes in place or owned, and the run-time tables built from the lists.
#include "shaders/ComputeShader.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "shaders/FastPropertyNameTransfer.h"

namespace
{
// The code bytes are a "vector" of "UInt8" to every visitor; only the binary reader fills them itself, so that
// they are read in one block or taken in place from a resource image.
template <class TransferFunction>
void TransferComputeShaderCode(ComputeShaderCode& code, TransferFunction& transfer)
{
    // The binary reader takes the direct path, so the bytes never pass through a temporary vector
    // and can stay in place in a resource image.
    if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
        code.Read(transfer);
    else
    {
        // Filled for every visitor: a description that leaves the field out keeps the current bytes.
        std::vector<uint8_t> bytes;
        // The vector starts as a copy of the current bytes. Assign clears its target before
        // copying, so the source handed to it must not be the object's own storage, and this
        // separate copy guarantees that.
        if (code.Size() != 0)
            bytes.assign(code.Data(), code.Data() + code.Size());
        transfer.Transfer(bytes, "code");
        // Only visitors that read copy the vector back. Writers and describers leave the code
        // untouched, so bytes borrowed from an image stay borrowed.
        if constexpr (TransferFunction::kIsReading)
            code.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

// Buffer index of the first constant buffer of that name, or -1.
int32_t FindConstantBuffer(const std::vector<ComputeShaderCB>& buffers, FastPropertyName name)
{
    // A linear search is enough, since callers run it only after the shader has passed the
    // 16-buffer limit. With duplicate names the lowest index wins.
    for (size_t i = 0; i < buffers.size(); ++i)
        if (buffers[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}
} // namespace

template <class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(bindPoint);
}

template <class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    TRANSFER(sampler);
    TRANSFER(bindPoint);
}

template <class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    // Parameters are only carried through serialization here; the run-time tables are built from
    // each buffer's name and byteSize.
    TRANSFER(name);
    TRANSFER(type);
    TRANSFER(offset);
    TRANSFER(arraySize);
    TRANSFER(rowCount);
    TRANSFER(colCount);
}

template <class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(byteSize);
    TRANSFER(params);
}

template <class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    // The order of these calls is part of the stored format. The code block comes last, and its
    // binary form reads from wherever the earlier fields left the stream, so moving a line would
    // misread existing data.
    TRANSFER(name);
    TRANSFER(cbs);
    TRANSFER(textures);
    TRANSFER(builtinSamplers);
    TRANSFER(inBuffers);
    TRANSFER(outBuffers);
    TransferComputeShaderCode(code, transfer);
}

ComputeShaderCode::ComputeShaderCode(ComputeShaderCode&& other) noexcept
    : bytes(other.bytes), sizeBytes(other.sizeBytes), owned(other.owned)
{
    // The source must give up its pointer: its destructor calls Clear, which would otherwise free
    // bytes this object now uses.
    other.bytes = nullptr;
    other.sizeBytes = 0;
    other.owned = false;
}

ComputeShaderCode& ComputeShaderCode::operator=(ComputeShaderCode&& other) noexcept
{
    // Without this test a self-move would free the bytes in Clear and then copy back the emptied
    // fields.
    if (this != &other)
    {
        Clear();
        bytes = other.bytes;
        sizeBytes = other.sizeBytes;
        owned = other.owned;
        other.bytes = nullptr;
        other.sizeBytes = 0;
        other.owned = false;
    }
    return *this;
}

void ComputeShaderCode::Assign(const uint8_t* source, uint32_t size)
{
    // The old bytes go first, so the result is either the full copy or empty, including when size
    // is 0 or the allocation fails.
    Clear();
    if (size == 0)
        return;
    auto* copy = static_cast<uint8_t*>(AllocWithLabel(size, 16, kMemDynamicArray, 0, __FILE__, __LINE__));
    if (copy == nullptr)
        return;
    memcpy(copy, source, size);
    bytes = copy;
    sizeBytes = size;
    owned = true;
}

void ComputeShaderCode::Clear()
{
    // Borrowed bytes are just forgotten, since they belong to the resource image. The cast drops a
    // const that was added only when the allocated block was stored. Resetting the fields makes a
    // second call harmless.
    if (owned && bytes != nullptr)
        FreeWithLabel(const_cast<uint8_t*>(bytes), kMemDynamicArray);
    bytes = nullptr;
    sizeBytes = 0;
    owned = false;
}

void ComputeShaderCode::Read(ByteStreamReader& reader)
{
    Clear();
    BlockStreamReader& stream = reader.GetStream();
    // A pending resource image means the stream holds just two 32-bit values, count and then
    // offset, in place of the bytes themselves.
    if (stream.GetPendingResourceImage() != nullptr)
    {
        uint32_t count = 0;
        uint32_t offset = 0;
        stream.Read(count);
        stream.Read(offset);
        // The range is checked against the image; the bytes stay where the image holds them.
        const uint8_t* inImage = stream.GetResourceImageData(offset, count);
        // The redirection is used up here whether or not the range was accepted, so it cannot
        // apply to a later field.
        stream.ClearPendingResourceImage();
        if (inImage != nullptr && count != 0)
        {
            // The owned flag is still false from Clear above, which is what keeps these bytes from
            // being freed here.
            bytes = inImage;
            sizeBytes = count;
        }
        reader.Align();
        return;
    }
    uint32_t count = 0;
    stream.Read(count);
    // The count is bounded by the bytes left before anything is allocated.
    if (!stream.CheckCount(count, 1))
        return;
    // When memory runs out the bytes are skipped instead, so the stream still stands at the end of
    // the block and the fields after it read correctly; the code itself stays empty.
    if (count != 0)
    {
        auto* ownedBytes = static_cast<uint8_t*>(AllocWithLabel(count, 16, kMemDynamicArray, 0, __FILE__, __LINE__));
        if (ownedBytes != nullptr)
        {
            reader.ReadRawBytes(ownedBytes, count);
            bytes = ownedBytes;
            sizeBytes = count;
            owned = true;
        }
        else
            stream.Skip(count);
    }
    // Byte blocks can have any length, so the reader is realigned before the next field, on this
    // path and on the image path alike.
    reader.Align();
}

ComputeShader::ComputeShader(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

ComputeShader::~ComputeShader()
{
    // The device objects and raw tables have no owner of their own and must be released
    // explicitly; the serialized lists free themselves afterwards as members.
    ReleaseDeviceResources();
}

void ComputeShader::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Release has to come before create, because creation overwrites the table pointers and
    // handles without looking at what they held.
    ReleaseDeviceResources();
    CreateDeviceResources();
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Kernels, "kernels");
    transfer.Transfer(m_ConstantBuffers, "constantBuffers");
}

IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

bool ComputeShader::FitsRunTimeTables() const
{
    // Every violation is logged before returning, so one load reports all the lists and buffers
    // that are too large instead of only the first.
    bool fits = true;
    if (m_ConstantBuffers.size() > static_cast<size_t>(kMaxComputeShaderEntries))
    {
        ErrorString(FormatString("Compute shader '%s' has %d constant buffers; at most %d are supported", GetName(),
                                 static_cast<int32_t>(m_ConstantBuffers.size()), kMaxComputeShaderEntries)
                        .c_str());
        fits = false;
    }
    for (const ComputeShaderCB& buffer : m_ConstantBuffers)
        if (buffer.byteSize > kMaxComputeConstantBufferBytes)
        {
            ErrorString(FormatString("Compute shader '%s' constant buffer '%s' declares %d bytes; at most %d are supported",
                                     GetName(), buffer.name.IsValid() ? buffer.name.GetName() : "", buffer.byteSize,
                                     kMaxComputeConstantBufferBytes)
                            .c_str());
            fits = false;
        }
    for (const ComputeShaderKernel& kernel : m_Kernels)
    {
        // The four lists share one limit and one message, so they are checked as name and count
        // pairs. The kernel's cbs list is not among them: its entries are placed by constant
        // buffer index, which the first check already bounds.
        const struct
        {
            const char* list;
            size_t count;
        } lists[] = {{"textures", kernel.textures.size()},
                     {"builtinSamplers", kernel.builtinSamplers.size()},
                     {"inBuffers", kernel.inBuffers.size()},
                     {"outBuffers", kernel.outBuffers.size()}};
        for (const auto& entry : lists)
            if (entry.count > static_cast<size_t>(kMaxComputeShaderEntries))
            {
                ErrorString(FormatString("Compute shader '%s' kernel '%s' has %d %s entries; at most %d are supported",
                                         GetName(), kernel.name.IsValid() ? kernel.name.GetName() : "",
                                         static_cast<int32_t>(entry.count), entry.list, kMaxComputeShaderEntries)
                                .c_str());
                fits = false;
            }
    }
    return fits;
}

void ComputeShader::CreateDeviceResources()
{
    // This must run first: the loops below write into fixed 16-entry arrays with no bounds checks
    // of their own. A shader that fails keeps the empty state that the release left.
    if (!FitsRunTimeTables())
        return;
    // No device (the data tool): the tables are built and every program and handle stays none.
    GfxDevice* device = GetMainGfxDeviceNoCheck();

    kernelRecordCount = static_cast<int32_t>(m_Kernels.size());
    if (kernelRecordCount != 0)
    {
        void* memory = AllocWithLabel(sizeof(ComputeShaderKernelRecord) * m_Kernels.size(),
                                      alignof(ComputeShaderKernelRecord), kMemShader, 0, __FILE__, __LINE__);
        kernelRecords = static_cast<ComputeShaderKernelRecord*>(memory);
        // With the count at zero the loops below skip the kernels, and the kernel record span is
        // empty instead of covering a null pointer.
        if (kernelRecords == nullptr)
            kernelRecordCount = 0;
        // The allocation is raw memory, so each record is constructed in place to give its handles
        // and program their zero defaults. The records hold only plain values, which is why
        // release can free the block without running destructors.
        for (int32_t i = 0; i < kernelRecordCount; ++i)
            new (&kernelRecords[i]) ComputeShaderKernelRecord();
    }
    for (int32_t k = 0; k < kernelRecordCount; ++k)
    {
        const ComputeShaderKernel& kernel = m_Kernels[k];
        ComputeShaderKernelRecord& record = kernelRecords[k];
        if (device != nullptr)
            record.program = device->CreateComputeProgram(kernel.code.Data(), static_cast<int32_t>(kernel.code.Size()));
        // The default of 0 would read as a real slot, so each entry is set to -1 before the
        // kernel's own bindings are filled in.
        for (int32_t& bindPoint : record.constantBufferBindPoints)
            bindPoint = -1;
        for (const ComputeShaderResource& cb : kernel.cbs)
        {
            // The table is indexed by the shader's buffer order, not the kernel's list order. If a
            // kernel lists only the shader's third buffer at slot 5, entry 2 becomes 5 and the
            // others stay -1. A name that matches no buffer is ignored.
            const int32_t index = FindConstantBuffer(m_ConstantBuffers, cb.name);
            if (index >= 0)
                record.constantBufferBindPoints[index] = cb.bindPoint;
        }
        for (size_t i = 0; i < kernel.textures.size(); ++i)
            record.textureBindPoints[i] = kernel.textures[i].bindPoint;
        // Both values share one word: sampler 2 at bind point 3 becomes 0x00020003.
        for (size_t i = 0; i < kernel.builtinSamplers.size(); ++i)
            record.builtinSamplers[i] = (static_cast<uint32_t>(kernel.builtinSamplers[i].sampler) << 16) |
                                        static_cast<uint32_t>(kernel.builtinSamplers[i].bindPoint);
        for (size_t i = 0; i < kernel.inBuffers.size(); ++i)
            record.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
        for (size_t i = 0; i < kernel.outBuffers.size(); ++i)
            record.outBufferBindPoints[i] = kernel.outBuffers[i].bindPoint;
    }

    const int32_t bufferCount = static_cast<int32_t>(m_ConstantBuffers.size());
    // Bounded by the per-buffer limit checked above: at most 16 x 64 KiB.
    int32_t totalBytes = 0;
    // Each buffer starts where the previous one ends. Sizes 256, 64 and 1024 give offsets 0, 256
    // and 320 and a total of 1344 bytes.
    for (int32_t j = 0; j < bufferCount; ++j)
    {
        constantBufferOffsets[j] = totalBytes;
        constantBufferSizes[j] = m_ConstantBuffers[j].byteSize;
        // A negative size from a file lays out as empty rather than moving later buffers backwards.
        totalBytes += m_ConstantBuffers[j].byteSize > 0 ? m_ConstantBuffers[j].byteSize : 0;
    }
    if (totalBytes != 0)
    {
        constantBufferData = static_cast<uint8_t*>(
            AllocWithLabel(static_cast<size_t>(totalBytes), 16, kMemShader, 0, __FILE__, __LINE__));
        if (constantBufferData != nullptr)
        {
            // The size is recorded only once the block exists, so the data span is empty if the
            // allocation failed.
            memset(constantBufferData, 0, static_cast<size_t>(totalBytes));
            constantBufferDataSize = static_cast<int32_t>(totalBytes);
        }
    }
    if (device != nullptr)
    {
        // The count is kept so that release hands back exactly as many handles as were requested.
        // It is recorded even when it is 0, which differs from -1, meaning the device was never
        // asked.
        device->CreateComputeConstantBuffers(bufferCount, constantBufferSizes, constantBufferHandles);
        constantBufferHandleCount = bufferCount;
    }
}

void ComputeShader::ReleaseDeviceResources()
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    // Programs are destroyed before the records are freed, because the records hold the only
    // pointers to them. Without a device only the memory is released.
    for (int32_t k = 0; k < kernelRecordCount; ++k)
        if (device != nullptr)
            device->DestroyComputeProgram(kernelRecords[k].program);
    if (kernelRecords != nullptr)
        FreeWithLabel(kernelRecords, kMemShader);
    kernelRecords = nullptr;
    kernelRecordCount = 0;
    if (device != nullptr && constantBufferHandleCount >= 0)
        device->DestroyComputeConstantBuffers(constantBufferHandleCount, constantBufferHandles);
    // Everything returns to its initial values, so a repeated release finds nothing to do and the
    // handle getter exposes no stale handles.
    for (uint64_t& handle : constantBufferHandles)
        handle = 0;
    constantBufferHandleCount = -1;
    if (constantBufferData != nullptr)
        FreeWithLabel(constantBufferData, kMemShader);
    constantBufferData = nullptr;
    constantBufferDataSize = 0;
}

void ComputeShader::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ComputeShader, sizeof(ComputeShader), &ProduceObject<ComputeShader>);
}
