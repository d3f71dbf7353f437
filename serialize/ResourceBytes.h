// ResourceBytes: a byte array (an image's pixels, a sound's samples) that an asset file keeps in its resource file.
//
// Stored form, in the object's data:
//   uint32  offset of the bytes in the resource file beside the asset file ("<asset>.resS")
//   uint32  size in bytes
//   uint32  count of bytes that follow inline, then those bytes and padding to 4; 0 when they lie in the resource
//           file, the size when a writer without a resource file (cloning) keeps them in the data
// The asset file writer puts the bytes into the resource file; the reader reads them from there straight into the
// array's own memory with one read, which is never zero-filled first.
#pragma once

#include <cstdint>
#include <vector>

#include "core/MemoryLabels.h"

class ResourceBytes
{
public:
    static constexpr uint32_t kFromResourceFileOffset = 0;

    ResourceBytes() = default;
    ~ResourceBytes() { Clear(); }
    ResourceBytes(const ResourceBytes& other) { Assign(other.Data(), other.Size()); }
    ResourceBytes& operator=(const ResourceBytes& other);
    ResourceBytes(ResourceBytes&& other) noexcept;
    ResourceBytes& operator=(ResourceBytes&& other) noexcept;

    const uint8_t* Data() const { return m_Bytes; }
    uint8_t* Data() { return m_Bytes; }
    uint32_t Size() const { return m_SizeBytes; }
    bool Empty() const { return m_SizeBytes == 0; }

    // Room for size bytes, left uninitialised; null (and empty) when memory ran out. The old bytes are gone.
    uint8_t* Allocate(uint32_t size);
    void Assign(const void* bytes, uint32_t size);
    void Clear();

    static const char* GetTypeString() { return "ResourceBytes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    uint8_t* m_Bytes = nullptr;  // label Resource, 16-byte aligned
    uint32_t m_SizeBytes = 0;
};

template <class TransferFunction>
void ResourceBytes::Transfer(TransferFunction& transfer)
{
    // The reader and writer move the bytes themselves; every other visitor sees the stored layout.
    if constexpr (requires { transfer.TransferResourceBytes(*this); })
        transfer.TransferResourceBytes(*this);
    else
    {
        uint32_t offset = kFromResourceFileOffset;
        uint32_t size = m_SizeBytes;
        std::vector<uint8_t> inlineBytes;
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(inlineBytes, "m_Inline");
    }
}
