// UniformBufferSet: creation, byte updates and committing of the ES 3.0 device's uniform buffers.
#include "gfx/gles/UniformBufferSet.h"

#include <GLES3/gl3.h>

#include <cstring>

#include "core/MemoryManager.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

UniformBufferSet::~UniformBufferSet()
{
    // GL names die with their context; only the CPU copies are ours to free here.
    for (Buffer& buffer : buffers)
        FreeWithLabel(buffer.cpuCopy, kMemGfxDevice);
}

// Empties both lists and forgets which buffer each binding point holds, so the set starts with
// nothing created and nothing assumed bound.
void UniformBufferSet::Init()
{
    keys.clear();
    buffers.clear();
    memset(boundAtBinding, 0, sizeof(boundAtBinding));
}

void UniformBufferSet::Clear()
{
    // GL may hand out a deleted name again. A stale entry here could then equal a new buffer's
    // name, and Commit would skip a bind that is needed.
    memset(boundAtBinding, 0, sizeof(boundAtBinding));
    for (Buffer& buffer : buffers)
    {
        FreeWithLabel(buffer.cpuCopy, kMemGfxDevice);
        if (buffer.glBuffer != 0)
            DeleteBuffersGLES(1, &buffer.glBuffer);
    }
    keys.clear();
    buffers.clear();
}

void UniformBufferSet::Create(int32_t nameIndex, int32_t sizeBytes)
{
    // Name and size must both match, so one block name with sizes 64 and 128 gives two buffers.
    // Creating an existing pair again changes nothing.
    const Key key{nameIndex, sizeBytes};
    for (const Key& existing : keys)
    {
        if (existing == key)
            return;
    }
    if (sizeBytes <= 0)
        return;
    Buffer buffer;
    buffer.cpuCopy = static_cast<uint8_t*>(TAVIX_MALLOC(kMemGfxDevice, static_cast<size_t>(sizeBytes)));
    if (buffer.cpuCopy == nullptr)
        return;
    memset(buffer.cpuCopy, 0, static_cast<size_t>(sizeBytes));
    eagl::gl2.GenBuffers(1, &buffer.glBuffer);
    BindBufferGLES(GL_UNIFORM_BUFFER, buffer.glBuffer);
    eagl::gl2.BufferData(GL_UNIFORM_BUFFER, sizeBytes, nullptr, GL_DYNAMIC_DRAW);
    // The two lists grow together and share indices. Every early return comes before this point,
    // so a failed creation leaves them in step.
    keys.push_back(key);
    buffers.push_back(buffer);
}

void UniformBufferSet::RecreateAfterContextLoss()
{
    // The new context has nothing bound, and its new names may equal the old ones, so the
    // remembered bindings must go before Commit compares against them.
    memset(boundAtBinding, 0, sizeof(boundAtBinding));
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        Buffer& buffer = buffers[i];
        buffer.glBuffer = 0;
        eagl::gl2.GenBuffers(1, &buffer.glBuffer);
        eagl::gl2.BindBuffer(GL_UNIFORM_BUFFER, buffer.glBuffer);
        eagl::gl2.BufferData(GL_UNIFORM_BUFFER, keys[i].sizeBytes, nullptr, GL_DYNAMIC_DRAW);
        buffer.dirty = true;
    }
}

int32_t UniformBufferSet::FindAndBind(int32_t nameIndex, int32_t binding, int32_t sizeBytes)
{
    const Key key{nameIndex, sizeBytes};
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (keys[i] == key)
        {
            if (binding >= 0)
                buffers[i].binding = static_cast<int16_t>(binding);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void UniformBufferSet::ResetBindings()
{
    for (Buffer& buffer : buffers)
        buffer.binding = -1;
}

void UniformBufferSet::SetBytes(int32_t index, int32_t offset, const void* source, int32_t length)
{
    // Subtracting the length, rather than adding it to the offset, keeps the check from
    // overflowing. In a 64-byte buffer, 16 bytes at offset 48 pass and at offset 49 are dropped.
    if (index < 0 || index >= Count() || offset < 0 || length < 0 || offset > keys[index].sizeBytes - length)
        return;
    Buffer& buffer = buffers[index];
    // Rewriting equal bytes leaves the buffer clean, which spares an upload at the next Commit.
    if (memcmp(buffer.cpuCopy + offset, source, static_cast<size_t>(length)) == 0)
        return;
    memcpy(buffer.cpuCopy + offset, source, static_cast<size_t>(length));
    buffer.dirty = true;
}

// Uploading and binding are independent: a dirty buffer without a binding point is still uploaded,
// and a clean one is still bound when its point holds another buffer.
void UniformBufferSet::Commit()
{
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        Buffer& buffer = buffers[i];
        if (buffer.dirty)
        {
            BindBufferGLES(GL_UNIFORM_BUFFER, buffer.glBuffer);
            eagl::gl2.BufferData(GL_UNIFORM_BUFFER, keys[i].sizeBytes, buffer.cpuCopy, GL_DYNAMIC_DRAW);
        }
        if (buffer.binding >= 0 && buffer.binding < kUniformBufferBindingCount &&
            boundAtBinding[buffer.binding] != buffer.glBuffer)
        {
            eagl::gl3.BindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(buffer.binding), buffer.glBuffer);
            boundAtBinding[buffer.binding] = buffer.glBuffer;
        }
        buffer.dirty = false;
    }
}
