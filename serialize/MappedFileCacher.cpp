// MappedFileCacher: an asset file on disk seen through one read-only mapping, presented as a single block.
#include "serialize/MappedFileCacher.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "core/File.h"
#include "core/Log.h"

// Opens a regular file, maps it whole for reading, and serves it either as block 0 or by copies
// out of the mapping. Open makes every check and is the only way to get an object, since the
// constructor is private and merely stores the results. The object owns the mapping until its
// destructor unmaps it, so pointers from LockCacheBlock must not outlive it.
MappedFileCacher* MappedFileCacher::Open(const std::string& path)
{
    const int descriptor = open(ToAbsolutePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat status{};
    // Asset files are addressed with 32-bit offsets; longer ones are read (and refused) the ordinary way.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > INT32_MAX)
    {
        close(descriptor);
        return nullptr;
    }
    const size_t length = static_cast<size_t>(status.st_size);
    uint8_t* data = nullptr;
    // mmap rejects a zero length, so an empty file skips it and still opens, with null data.
    if (length != 0)
    {
        void* mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapping == MAP_FAILED)
        {
            close(descriptor);
            return nullptr;
        }
        // Objects are read front to back.
        madvise(mapping, length, MADV_SEQUENTIAL);
        data = static_cast<uint8_t*>(mapping);
    }
    // The mapping stays valid after its descriptor is closed.
    close(descriptor);
    return new MappedFileCacher(path, data, length);
}

// Adding 4 before rounding down makes the block size exceed the length even when that is a
// multiple of 4: 8 gives 12, and 10 gives 12.
MappedFileCacher::MappedFileCacher(const std::string& path, uint8_t* data, size_t fileLength)
    : m_Data(data), m_FileLength(fileLength), m_BlockSize((fileLength + 4) & ~size_t(3)),
      m_Path(path)
{
}

MappedFileCacher::~MappedFileCacher()
{
    if (m_Data != nullptr)
        munmap(m_Data, m_FileLength);
}

void MappedFileCacher::DirectRead(void* destination, size_t position, size_t size)
{
    size_t available = size;
    // Testing position first keeps the subtraction from wrapping. With length 10, position 8 and
    // size 4, two bytes are copied and two zeroed.
    if (position > m_FileLength || m_FileLength - position < size)
    {
        WriteLogEntry("m_FileSize - position < size", 0, __FILE__, __LINE__,
                      kLogModeDontLogToFile | kLogModeFatal | kLogModeError, 0, 0);
        available = position > m_FileLength ? 0 : m_FileLength - position;
    }
    if (available != 0)
        memcpy(destination, m_Data + position, available);
    if (available < size)
        memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}

void MappedFileCacher::LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd)
{
    if (blockIndex != 0 || m_Data == nullptr)
    {
        *outBlockStart = *outBlockEnd = nullptr;
        return;
    }
    *outBlockStart = m_Data;
    *outBlockEnd = m_Data + m_FileLength;
}
