// FileCacherRead: an asset file on disk read through a small least-recently-used cache of blocks.
#include "serialize/FileCacherRead.h"

#include <climits>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/Log.h"

namespace
{
constexpr int32_t kFileCacherLabelFile = 44;
} // namespace

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, int32_t maxCachedBlocks)
    : m_BlockSize(blockSize), m_MaxCachedBlocks(maxCachedBlocks), m_Path(path)
{
    const int64_t length = ::GetFileLength(path);
    m_FileLength = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    if (!m_File.Open(path, kFileRead, kFileFlagSilent))
    {
        m_FileLength = 0;
        WriteLogEntry(FormatString("Could not open file %s for read", path.c_str()).c_str(), 0, __FILE__, __LINE__,
                      kLogModeError, 0, 0);
    }
}

FileCacherRead::~FileCacherRead()
{
    for (auto& [index, block] : m_Blocks)
        FreeWithLabel(block.memory, kFileCacherLabelFile);
    m_Blocks.clear();
    if (m_File.IsOpen())
        m_File.Close();
}

size_t FileCacherRead::BlockBytes(int32_t blockIndex) const
{
    const size_t blockStart = static_cast<size_t>(blockIndex) * m_BlockSize;
    const size_t fileLength = GetFileLength();
    if (blockStart >= fileLength)
        return 0;
    return fileLength - blockStart < m_BlockSize ? fileLength - blockStart : m_BlockSize;
}

void FileCacherRead::FreeLeastRecentlyUsedBlock()
{
    auto oldest = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.lockCount == 0 && (oldest == m_Blocks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == m_Blocks.end())
        return;
    FreeWithLabel(oldest->second.memory, kFileCacherLabelFile);
    m_Blocks.erase(oldest);
}

void FileCacherRead::LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd)
{
    auto found = m_Blocks.find(blockIndex);
    if (found == m_Blocks.end())
    {
        if (static_cast<int32_t>(m_Blocks.size()) >= m_MaxCachedBlocks)
            FreeLeastRecentlyUsedBlock();
        CachedBlock block;
        block.blockIndex = blockIndex;
        block.memory = static_cast<uint8_t*>(
            AllocWithLabel(m_BlockSize, 16, kFileCacherLabelFile, kAllocateOptionNone, __FILE__, __LINE__));
        const size_t bytes = BlockBytes(blockIndex);
        if (block.memory != nullptr && bytes != 0)
        {
            const int32_t got = m_File.Read(static_cast<int32_t>(static_cast<size_t>(blockIndex) * m_BlockSize),
                                            block.memory, static_cast<int32_t>(bytes));
            // A short read leaves zeros, never stale memory.
            const size_t gotBytes = got > 0 ? static_cast<size_t>(got) : 0;
            if (gotBytes < bytes)
                memset(block.memory + gotBytes, 0, bytes - gotBytes);
        }
        found = m_Blocks.emplace(blockIndex, block).first;
    }
    CachedBlock& block = found->second;
    block.lastUse = ++m_UseCounter;
    ++block.lockCount;
    *outBlockStart = block.memory;
    *outBlockEnd = block.memory != nullptr ? block.memory + BlockBytes(blockIndex) : nullptr;
}

void FileCacherRead::UnlockCacheBlock(int32_t blockIndex)
{
    auto found = m_Blocks.find(blockIndex);
    if (found == m_Blocks.end())
        return;
    if (--found->second.lockCount == 0 && static_cast<int32_t>(m_Blocks.size()) > m_MaxCachedBlocks)
        FreeLeastRecentlyUsedBlock();
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    const size_t fileLength = GetFileLength();
    size_t available = size;
    if (position > fileLength || fileLength - position < size)
    {
        WriteLogEntry("m_FileSize - position < size", 0, __FILE__, __LINE__,
                      kLogModeDontLogToFile | kLogModeFatal | kLogModeError, 0, 0);
        available = position > fileLength ? 0 : fileLength - position;
    }
    int32_t got = 0;
    if (available != 0)
        got = m_File.Read(static_cast<int32_t>(position), destination, static_cast<int32_t>(available));
    const size_t gotBytes = got > 0 ? static_cast<size_t>(got) : 0;
    if (gotBytes < size)
        memset(static_cast<uint8_t*>(destination) + gotBytes, 0, size - gotBytes);
}

const void* FileCacherRead::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}
