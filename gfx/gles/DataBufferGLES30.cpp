// DataBufferGLES30: buffer operations, and the pool's reuse, hold-back and trim.
#include "gfx/gles/DataBufferGLES30.h"

#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/GLBufferMemory.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>

namespace
{
// Wraps GL buffers and recycles them across frames. A buffer starts as a bare GL name; storage
// comes with the first Upload, or from Update or Map, which allocate the recorded size when there
// is none. Draws stamp a buffer with the pool's frame, and Release compares that stamp with the
// current frame to choose between the in-flight list and the free list of its kind. EndFrame
// advances the frame, frees in-flight buffers and trims idle ones, so without it nothing in flight
// becomes free. The pool owns only what was released to it, not the buffers it has handed out.
const GLenum kDataBufferTargets[kDataBufferKindCount] = {
    GL_ARRAY_BUFFER,         GL_ARRAY_BUFFER,   GL_TRANSFORM_FEEDBACK_BUFFER, GL_ELEMENT_ARRAY_BUFFER,
    GL_ELEMENT_ARRAY_BUFFER, GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER};
// Indexed by DataBufferKind like the targets above, so both tables must keep the order of the
// enum.
const GLenum kDataBufferUsages[kDataBufferKindCount] = {GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STATIC_COPY,
                                                        GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STATIC_DRAW,
                                                        GL_DYNAMIC_DRAW};

bool ValidKind(int32_t kind)
{
    return kind >= 0 && kind < kDataBufferKindCount;
}

// The buffer is bound for one call and unbound after it.
struct ScopedBufferBinding
{
    ScopedBufferBinding(GLenum target, GLuint name) : target(target) { BindBufferGLES(target, name); }
    // Leaves 0 bound, not the buffer that was bound before, so a caller that needs its own binding
    // on this target must bind again.
    ~ScopedBufferBinding() { BindBufferGLES(target, 0); }
    GLenum target;
};
} // namespace

DataBufferGLES30::DataBufferGLES30(DataBufferPool& pool, int32_t size, int32_t kind)
    : pool(&pool), size(size), kind(kind)
{
    if (ValidKind(kind))
    {
        target = kDataBufferTargets[kind];
        usage = kDataBufferUsages[kind];
    }
    else
    {
        ErrorString(FormatString("ERROR: Invalid DataBufferGLES30 binding: %d", kind).c_str());
        ErrorString(FormatString("ERROR: Invalid DataBufferGLES30 usage: %d", kind).c_str());
        // The kind stays invalid, so Release later deletes this buffer instead of pooling it.
        target = GL_COPY_WRITE_BUFFER;
        usage = GL_DYNAMIC_DRAW;
    }
    eagl::gl2.GenBuffers(1, &name);
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (name == 0)
        return;
    // Must come before the delete, because the memory record is looked up by the GL name.
    UnregisterMemory();
    DeleteBuffersGLES(1, &name);
}

void DataBufferGLES30::RegisterMemory()
{
    if (storageAllocated)
        RegisterGLBufferMemory(name, size);
}

void DataBufferGLES30::UnregisterMemory()
{
    if (storageAllocated)
        UnregisterGLBufferMemory(name);
}

void DataBufferGLES30::Upload(int32_t newSize, const void* data)
{
    // Drops the record of the old storage first; on a first upload there is none and this does
    // nothing.
    UnregisterMemory();
    {
        ScopedBufferBinding binding(target, name);
        eagl::gl2.BufferData(target, newSize, data, usage);
    }
    // Set before RegisterMemory, which records this size and skips buffers without storage.
    size = newSize;
    storageAllocated = true;
    frameAllocated = pool->GetFrame();
    RegisterMemory();
}

void DataBufferGLES30::EnsureSize(int32_t wanted)
{
    // Never shrinks. When it does grow, the old contents are lost, since Upload specifies new
    // storage with null data.
    if (storageAllocated && size >= wanted)
        return;
    Upload(wanted, nullptr);
}

void DataBufferGLES30::Update(int32_t offset, int32_t length, const void* data)
{
    if (!storageAllocated)
    {
        // A first write that covers the whole buffer supplies its data while the storage is
        // specified, which saves a second transfer. A partial one needs the full storage to exist
        // first.
        if (offset == 0 && length == size)
        {
            Upload(size, data);
            return;
        }
        Upload(size, nullptr);
    }
    {
        ScopedBufferBinding binding(target, name);
        if (GetGraphicsCaps().bufferUploadSwitch)
        {
            void* mapped = eagl::gl3.MapBufferRange(target, offset, length,
                                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT |
                                                        GL_MAP_UNSYNCHRONIZED_BIT);
            if (mapped != nullptr)
                memcpy(mapped, data, static_cast<size_t>(length));
            eagl::gl3.UnmapBuffer(target);
        }
        else
        {
            eagl::gl2.BufferSubData(target, offset, length, data);
        }
    }
    frameWritten = pool->GetFrame();
}

void* DataBufferGLES30::Map(int32_t offset, int32_t length, uint32_t access)
{
    if (!storageAllocated)
        Upload(size, nullptr);
    // The binding ends on return but the mapping does not: it belongs to the buffer object, and
    // FlushRange and Unmap bind the buffer again to reach it.
    ScopedBufferBinding binding(target, name);
    return eagl::gl3.MapBufferRange(target, offset, length, access);
}

void DataBufferGLES30::FlushRange(int32_t offset, int32_t length)
{
    ScopedBufferBinding binding(target, name);
    // GL counts this offset from the start of the mapped range, not of the buffer: after Map(256,
    // ...), offset 0 flushes from byte 256.
    eagl::gl3.FlushMappedBufferRange(target, offset, length);
}

void DataBufferGLES30::Unmap()
{
    {
        ScopedBufferBinding binding(target, name);
        eagl::gl3.UnmapBuffer(target);
    }
    frameWritten = pool->GetFrame();
}

void DataBufferGLES30::MarkWritten()
{
    frameWritten = pool->GetFrame();
}

void DataBufferGLES30::ForgetName()
{
    UnregisterMemory();
    // With the name at 0 the destructor makes no GL call, so the memory record has to be dropped
    // here, while the name is still known.
    name = 0;
}

void DataBufferGLES30::Release()
{
    pool->Release(this);
}

bool DataBufferGLES30::IsInUseByGPU() const
{
    // Last used in frame 7, a buffer is busy in frames 7 and 8 and idle from 9. The unsigned
    // subtraction stays right when the frame counter wraps.
    return pool->GetFrame() - frameUsed < 2;
}

// [SECTION] POOL

DataBufferPool& DataBufferPool::Get()
{
    // Lives as long as the process; its buffers are deleted by the trim or at context loss.
    static DataBufferPool* pool = new (kMemGfxDevice, false, 16, __FILE__, __LINE__) DataBufferPool();
    return *pool;
}

DataBufferPool::~DataBufferPool()
{
    for (DataBufferGLES30* buffer : inFlight)
        delete buffer;
    for (auto& list : freeLists)
        for (auto& entry : list)
            delete entry.second;
}

DataBufferGLES30* DataBufferPool::Acquire(int32_t size, int32_t kind)
{
    if (ValidKind(kind))
    {
        auto& list = freeLists[kind];
        auto found = list.lower_bound(size);
        // lower_bound gives the smallest buffer that fits; a request for 1000 accepts sizes 1000
        // to 1999. The 64-bit product cannot overflow for large sizes. A request for 0 never
        // matches and gets a new buffer.
        if (found != list.end() && static_cast<int64_t>(found->first) < 2 * static_cast<int64_t>(size))
        {
            DataBufferGLES30* buffer = found->second;
            list.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, kind);
}

void DataBufferPool::Release(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    // No free list takes a buffer of an unknown kind: it is deleted rather than lost.
    if (!ValidKind(buffer->GetKind()))
    {
        delete buffer;
        return;
    }
    if (buffer->IsInUseByGPU())
        inFlight.push_back(buffer);
    else
        InsertFree(buffer);
}

void DataBufferPool::InsertFree(DataBufferGLES30* buffer)
{
    // The size is the search key, so a buffer must not be resized while it is in a free list. The
    // multimap allows several of equal size.
    freeLists[buffer->GetKind()].emplace(buffer->GetSize(), buffer);
}

void DataBufferPool::EndFrame()
{
    ++frame;
    for (size_t i = 0; i < inFlight.size();)
    {
        DataBufferGLES30* buffer = inFlight[i];
        // The exact opposite of IsInUseByGPU, tested after the frame has advanced.
        if (frame - buffer->GetFrameUsed() > 1)
        {
            // Order does not matter here, so the last entry fills the gap; i stays put so that the
            // moved entry is tested too.
            inFlight[i] = inFlight.back();
            inFlight.pop_back();
            InsertFree(buffer);
            continue;
        }
        ++i;
    }
    if (frame % 10 == 0)
        Trim();
}

void DataBufferPool::Trim()
{
    // Big buffers leave sooner: a small one waits about 59 unused frames, one of 300,000 bytes about 9.
    for (auto& list : freeLists)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES30* buffer = it->second;
            // 60,000 bytes count as 10 frames, so such a buffer goes after 49 idle ones. The cap
            // of 50 leaves even the largest at least 9.
            const float sizeTerm = std::min(static_cast<float>(buffer->GetSize()) * 0.00016666666f, 50.0f);
            const float idle = static_cast<float>(frame - buffer->GetFrameUsed());
            if (idle + sizeTerm >= 59.0f)
            {
                delete buffer;
                it = list.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void DataBufferPool::DropAll()
{
    for (DataBufferGLES30* buffer : inFlight)
    {
        // Without this the destructor would delete a name that may already belong to another
        // buffer in a new context.
        buffer->ForgetName();
        delete buffer;
    }
    inFlight.clear();
    for (auto& list : freeLists)
    {
        for (auto& entry : list)
        {
            entry.second->ForgetName();
            delete entry.second;
        }
        list.clear();
    }
}

void DataBufferPool::DeleteAll()
{
    for (DataBufferGLES30* buffer : inFlight)
        delete buffer;
    inFlight.clear();
    for (auto& list : freeLists)
    {
        for (auto& entry : list)
            delete entry.second;
        list.clear();
    }
}

size_t DataBufferPool::GetFreeCount(int32_t kind) const
{
    return ValidKind(kind) ? freeLists[kind].size() : 0;
}

bool DataBufferPool::IsFree(const DataBufferGLES30* buffer) const
{
    // Compares addresses only and never reads through the pointer. In-flight buffers do not count
    // as free.
    for (const auto& list : freeLists)
        for (const auto& entry : list)
            if (entry.second == buffer)
                return true;
    return false;
}
