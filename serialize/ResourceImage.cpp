// ResourceImage: the bulk-data side file of an asset file, from which classes fetch large arrays by offset and size.
#include "serialize/ResourceImage.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "core/FileUtilities.h"
#include "core/Log.h"

namespace
{
constexpr int32_t kResourceImageLabel = 41;  // "Resource"
} // namespace

const char* const kResourceImageExtensions[kResourceImageKindCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path)
{
    if (streamed)
        return;
    const int64_t length = GetFileLength(path);
    m_Size = length > 0 && length <= INT32_MAX ? static_cast<uint32_t>(length) : 0;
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

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kResourceImageLabel);
}
