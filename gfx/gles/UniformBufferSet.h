// UniformBufferSet: the GL uniform buffers behind uniform blocks on the OpenGL ES 3.0 device, one per block
// name and byte size, with a CPU copy that is uploaded when it changed.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kUniformBufferBindingCount = 16;

class UniformBufferSet
{
public:
    // A buffer is known by its block's property name and its byte size together, so neither a size above
    // 65,535 bytes nor a name index above 65,535 can make two blocks share a buffer.
    struct Key
    {
        int32_t nameIndex = -1;
        int32_t sizeBytes = 0;
        bool operator==(const Key&) const = default;
    };
    struct Buffer
    {
        uint8_t* cpuCopy = nullptr;   // sizeBytes bytes, label kMemGfxDevice
        uint32_t glBuffer = 0;
        int16_t binding = -1;         // -1: bound nowhere
        bool dirty = true;
    };

    UniformBufferSet() = default;
    ~UniformBufferSet();
    UniformBufferSet(const UniformBufferSet&) = delete;
    UniformBufferSet& operator=(const UniformBufferSet&) = delete;

    void Init();
    // Frees every buffer; the GL context must still be current.
    void Clear();
    void Create(int32_t nameIndex, int32_t sizeBytes);
    // The context was replaced: every buffer gets a new GL buffer, and its CPU copy is uploaded at the next
    // commit. The old names are not deleted (they may belong to new objects).
    void RecreateAfterContextLoss();
    // The buffer's index, -1 when absent; a binding of 0 or more is kept for Commit.
    int32_t FindAndBind(int32_t nameIndex, int32_t binding, int32_t sizeBytes);
    void ResetBindings();
    void SetBytes(int32_t index, int32_t offset, const void* source, int32_t length);
    // Uploads dirty copies and binds buffers whose binding point holds another buffer.
    void Commit();
    bool HasBuffers() const { return !buffers.empty(); }
    // Someone else bound glBuffer at the binding point (GPU skinning uses point 0).
    void NoteBound(int32_t binding, uint32_t glBuffer)
    {
        if (binding >= 0 && binding < kUniformBufferBindingCount)
            boundAtBinding[binding] = glBuffer;
    }

    int32_t Count() const { return static_cast<int32_t>(keys.size()); }
    const Key& GetKey(int32_t index) const { return keys[index]; }
    const Buffer& GetBuffer(int32_t index) const { return buffers[index]; }

private:
    std::vector<Key> keys;
    std::vector<Buffer> buffers;
    uint32_t boundAtBinding[kUniformBufferBindingCount] = {};
};
