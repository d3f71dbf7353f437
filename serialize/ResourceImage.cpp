// ResourceImage: the bulk-data side file of an asset file, from which classes fetch large arrays by offset and size.
#include "serialize/ResourceImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "core/CheckedSize.h"
#include "core/MemoryManager.h"
#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/Log.h"

namespace
{
// Keeps a side file either as one memory block or, when streamed, as a path and a length whose
// bytes are read from disk on request. Both constructors settle the size first, and ReadBytes
// checks a range against it before it copies from the block or reads the file. The descriptor
// opened by the first streamed read stays open until the destructor closes it.
constexpr int32_t kResourceImageLabel = 41;  // "Resource"
} // namespace

const char* const kResourceImageExtensions[kResourceImageKindCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path)
{
    const int64_t length = GetFileLength(path);
    // A length above INT32_MAX counts as 0, which keeps the cast to int32_t in the read below
    // within range.
    m_Size = length > 0 && length <= INT32_MAX ? static_cast<uint32_t>(length) : 0;
    if (streamed)
        return;
    // An empty file still gets one byte, so that m_Data isn't null and the image doesn't count as
    // streamed.
    m_Data = static_cast<uint8_t*>(AllocWithLabel(m_Size != 0 ? m_Size : 1, 16, kResourceImageLabel,
                                                           kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
    {
        m_Size = 0;
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    if (!ReadFileIntoBuffer(path, m_Data, static_cast<int32_t>(m_Size)))
    {
        memset(m_Data, 0, m_Size);
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::ResourceImage(const std::string& path, const uint8_t* bytes, size_t size) : m_Path(path)
{
    m_Size = size <= INT32_MAX ? static_cast<uint32_t>(size) : 0;
    m_Data = static_cast<uint8_t*>(AllocWithLabel(m_Size != 0 ? m_Size : 1, 16, kResourceImageLabel,
                                                           kAllocateOptionNone, __FILE__, __LINE__));
    // A size over INT32_MAX became 0 above, so the mismatch tells it from a truly empty input.
    if (m_Data == nullptr || m_Size != size)
    {
        if (m_Data != nullptr)
            FreeWithLabel(m_Data, kResourceImageLabel);
        m_Data = nullptr;
        m_Size = 0;
        ErrorString("Resource image couldn't be loaded completely");
        return;
    }
    if (m_Size != 0)
        memcpy(m_Data, bytes, m_Size);
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kResourceImageLabel);
    if (m_Descriptor >= 0)
        close(m_Descriptor);
}

bool ResourceImage::ReadBytes(uint32_t offset, uint32_t size, void* destination)
{
    if (!RangeInside(offset, size, m_Size))
        return false;
    if (size == 0)
        return true;
    if (m_Data != nullptr)
    {
        memcpy(destination, m_Data + offset, size);
        return true;
    }
    if (m_Descriptor < 0)
        m_Descriptor = open(ToAbsolutePath(m_Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Descriptor < 0)
        return false;
    // One read in the usual case; a signal or a very large size can split it.
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size)
    {
        // Each pass asks for what is left: if 60 of 100 bytes came first, the next call wants 40
        // at offset + 60. A result of 0 means the file ended early.
        const ssize_t got = pread(m_Descriptor, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}
