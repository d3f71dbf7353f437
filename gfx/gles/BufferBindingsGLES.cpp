// BufferBindingsGLES: the vertex and index buffer bindings and the attribute pointers last sent to GL.
#include "gfx/gles/BufferBindingsGLES.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2.h>

#include <atomic>

namespace
{
constexpr int64_t kUnknown = -1;
constexpr uint32_t kAttributeLocationCount = 16;

struct AttributePointer
{
    int64_t buffer = kUnknown;   // the GL_ARRAY_BUFFER bound when the pointer was sent; -1 unknown
    int32_t components = 0;
    uint32_t type = 0;
    bool normalized = false;
    int32_t stride = 0;
    const void* pointer = nullptr;   // offset into the buffer, or a client address with buffer 0
};

// Serials of every thread's records come from one counter, so no two records (or states of one) share one.
std::atomic<uint64_t> gNextAttributeSerial{1};

uint64_t NextAttributeSerial()
{
    return gNextAttributeSerial.fetch_add(1, std::memory_order_relaxed);
}

struct BufferBindings
{
    const eagl::EAGLContext* context = nullptr;   // the context the record describes; another one forgets it
    int64_t arrayBuffer = kUnknown;
    int64_t elementBuffer = kUnknown;
    AttributePointer attributes[kAttributeLocationCount];
    uint64_t attributeSerial = 0;   // see AttributePointersSerialGLES; 0 before the first record
};

// GL state belongs to the context current on the calling thread: one record per thread, for its context.
thread_local BufferBindings gBindings;

void ResetBindings(const eagl::EAGLContext* context)
{
    gBindings = BufferBindings{};
    gBindings.context = context;
    gBindings.attributeSerial = NextAttributeSerial();
}

BufferBindings& Bindings()
{
    const eagl::EAGLContext* current = eagl::EAGLContext::CurrentContext();
    if (current != gBindings.context || gBindings.attributeSerial == 0)
        ResetBindings(current);
    return gBindings;
}

int64_t* BindingOf(BufferBindings& bindings, uint32_t target)
{
    if (target == GL_ARRAY_BUFFER)
        return &bindings.arrayBuffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return &bindings.elementBuffer;
    return nullptr;
}
} // namespace

void BindBufferGLES(uint32_t target, uint32_t name)
{
    int64_t* binding = BindingOf(Bindings(), target);
    if (binding != nullptr && *binding == static_cast<int64_t>(name))
        return;
    eagl::gl2.BindBuffer(target, name);
    if (binding != nullptr)
        *binding = name;
}

void DeleteBuffersGLES(int32_t count, const uint32_t* names)
{
    if (count <= 0)
        return;
    eagl::gl2.DeleteBuffers(count, names);
    BufferBindings& bindings = Bindings();
    for (int32_t i = 0; i < count; ++i)
    {
        const int64_t name = names[i];
        if (name == 0)
            continue;
        if (bindings.arrayBuffer == name)
            bindings.arrayBuffer = 0;
        if (bindings.elementBuffer == name)
            bindings.elementBuffer = 0;
        // The default vertex array lets go of the deleted buffer too; its next pointer is sent again.
        for (AttributePointer& attribute : bindings.attributes)
        {
            if (attribute.buffer == name)
            {
                attribute = AttributePointer{};
                bindings.attributeSerial = NextAttributeSerial();
            }
        }
    }
}

void VertexAttribPointerGLES(uint32_t location, int32_t components, uint32_t type, bool normalized, int32_t stride,
                             const void* pointer)
{
    BufferBindings& bindings = Bindings();
    if (location < kAttributeLocationCount && bindings.arrayBuffer != kUnknown)
    {
        AttributePointer& cached = bindings.attributes[location];
        const AttributePointer wanted{bindings.arrayBuffer, components, type, normalized, stride, pointer};
        if (cached.buffer == wanted.buffer && cached.components == components && cached.type == type &&
            cached.normalized == normalized && cached.stride == stride && cached.pointer == pointer)
            return;
        eagl::gl2.VertexAttribPointer(location, components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
        cached = wanted;
        bindings.attributeSerial = NextAttributeSerial();
        return;
    }
    eagl::gl2.VertexAttribPointer(location, components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
    if (location < kAttributeLocationCount)
        bindings.attributes[location] = AttributePointer{};
    bindings.attributeSerial = NextAttributeSerial();
}

uint64_t AttributePointersSerialGLES()
{
    return Bindings().attributeSerial;
}

void ForgetIndexBufferBindingGLES()
{
    Bindings().elementBuffer = kUnknown;
}

void ForgetBufferBindingsGLES()
{
    ResetBindings(eagl::EAGLContext::CurrentContext());
}
