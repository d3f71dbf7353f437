// ResourceBytes: a byte array (an image's pixels, a sound's samples) that an asset file keeps in its resource file.
#include "serialize/ResourceBytes.h"

#include <cstring>

#include "core/MemoryManager.h"

// Owns one heap block and its length. Copies go through Assign, which gets new room from Allocate
// and copies into it, while moves hand over the block and leave the source empty. Allocate and
// Clear keep the pointer null exactly when the size is 0.
ResourceBytes& ResourceBytes::operator=(const ResourceBytes& other)
{
    if (this != &other)
        Assign(other.Data(), other.Size());
    return *this;
}

ResourceBytes::ResourceBytes(ResourceBytes&& other) noexcept : m_Bytes(other.m_Bytes), m_SizeBytes(other.m_SizeBytes)
{
    other.m_Bytes = nullptr;
    other.m_SizeBytes = 0;
}

ResourceBytes& ResourceBytes::operator=(ResourceBytes&& other) noexcept
{
    if (this != &other)
    {
        // The old block must be freed before its pointer is overwritten, or it would leak.
        Clear();
        m_Bytes = other.m_Bytes;
        m_SizeBytes = other.m_SizeBytes;
        other.m_Bytes = nullptr;
        other.m_SizeBytes = 0;
    }
    return *this;
}

uint8_t* ResourceBytes::Allocate(uint32_t size)
{
    Clear();
    if (size == 0)
        return nullptr;
    m_Bytes = static_cast<uint8_t*>(
        AllocWithLabel(size, 16, kMemResource, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // A failed allocation leaves an empty array, not a null pointer with a length.
    m_SizeBytes = m_Bytes != nullptr ? size : 0;
    return m_Bytes;
}

void ResourceBytes::Assign(const void* bytes, uint32_t size)
{
    if (bytes == m_Bytes && size == m_SizeBytes)
        return;
    if (uint8_t* destination = Allocate(size))
        memcpy(destination, bytes, size);
}

void ResourceBytes::Clear()
{
    if (m_Bytes != nullptr)
        FreeWithLabel(m_Bytes, kMemResource);
    m_Bytes = nullptr;
    m_SizeBytes = 0;
}
