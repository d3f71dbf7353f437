// ResourceImage: the bulk-data side file of an asset file, from which classes fetch large arrays by offset and size.
#pragma once

#include <cstdint>
#include <string>

// Kinds by the side file's extension.
enum ResourceImageKind : int32_t
{
    kResourceImageGPU = 0,       // "resG", read whole
    kResourceImageDefault = 1,   // "res", read whole
    kResourceImageStreamed = 2,  // "resS", only the path is kept; data is streamed from it
    kResourceImageKindCount = 3,
};

// Extension of each kind's side file, in kind order.
extern const char* const kResourceImageExtensions[kResourceImageKindCount];

class ResourceImage
{
public:
    // A short or failed read of a whole image is reported and the image keeps its (zeroed) buffer. A streamed
    // image keeps its path and size; its bytes are read where they are needed (ReadBytes).
    ResourceImage(const std::string& path, bool streamed);
    // A whole image copied from bytes already in memory (a resource file held in a download); `path` names it in
    // messages only.
    ResourceImage(const std::string& path, const uint8_t* bytes, size_t size);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    // The side file's length in bytes (for a streamed image, as it was when the image was made).
    uint32_t GetSize() const { return m_Size; }
    // Bytes [offset, offset + size) straight into the destination: a copy from a whole image, one read of the
    // file (kept open after the first) for a streamed one. False when the range leaves the image or the file
    // gives fewer bytes; the destination is then left as it is.
    bool ReadBytes(uint32_t offset, uint32_t size, void* destination);
    const std::string& GetPath() const { return m_Path; }
    bool IsStreamed() const { return m_Data == nullptr; }

private:
    uint8_t* m_Data = nullptr;  // owned, 16-byte aligned; null for a streamed image
    uint32_t m_Size = 0;
    std::string m_Path;
    int m_Descriptor = -1;      // a streamed image's file, opened by the first read
};
