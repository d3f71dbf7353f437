// BufferBindingsGLES: the vertex and index buffer bindings and the attribute pointers last sent to GL.
#include "gfx/gles/BufferBindingsGLES.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2.h>

#include <atomic>

using namespace buffer_bindings_detail;

// Avoids repeating GL calls by keeping a per-thread record of the buffer bindings and attribute
// pointers last sent. The functions compare a request with the record, call GL when it differs or
// cannot be judged, and then store the new state. Changes to the attribute records draw a fresh
// serial, so an unchanged serial means unchanged pointers. Code that alters these bindings by
// another route has to call the matching Forget function, or a needed call could be skipped.
constinit thread_local BufferBindings buffer_bindings_detail::tBindings;
static_assert(kElementArrayTarget == GL_ELEMENT_ARRAY_BUFFER);

namespace
{
// Serials of every thread's records come from one counter, so no two records (or states of one) share one.
std::atomic<uint64_t> gNextAttributeSerial{1};

uint64_t NextAttributeSerial()
{
    // Relaxed order is enough, since only the uniqueness of the number matters and no other data
    // is published with it.
    return gNextAttributeSerial.fetch_add(1, std::memory_order_relaxed);
}

int64_t* BindingOf(BufferBindings& bindings, uint32_t target)
{
    if (target == GL_ARRAY_BUFFER)
        return &bindings.arrayBuffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return &bindings.elementBuffer;
    // Other targets have no record, so their binds go to GL each time.
    return nullptr;
}
} // namespace

void buffer_bindings_detail::ResetBindings(const eagl::EAGLContext* context)
{
    tBindings = BufferBindings{};
    tBindings.context = context;
    // Drawn after the assignment above, which would overwrite it.
    tBindings.attributeSerial = NextAttributeSerial();
}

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
        // GL ignores name 0 here, and matching it would wrongly drop attributes recorded with no
        // buffer bound.
        if (name == 0)
            continue;
        // GL resets the current bindings of a deleted buffer to 0, and the record follows.
        // Otherwise a new buffer given the same name would seem already bound and its bind would
        // be skipped.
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
    // GL ties an attribute pointer to the array buffer bound at the call, so nothing can be
    // compared while that binding is unknown.
    if (location < kAttributeLocationCount && bindings.arrayBuffer != kUnknown)
    {
        AttributePointer& cached = bindings.attributes[location];
        const AttributePointer wanted{bindings.arrayBuffer, components, type, normalized, stride, pointer};
        // The buffer is part of the comparison because the same offset in another buffer means
        // different data.
        if (cached.buffer == wanted.buffer && cached.components == components && cached.type == type &&
            cached.normalized == normalized && cached.stride == stride && cached.pointer == pointer)
            return;
        eagl::gl2.VertexAttribPointer(location, components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
        cached = wanted;
        bindings.attributeSerial = NextAttributeSerial();
        return;
    }
    eagl::gl2.VertexAttribPointer(location, components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
    // The old entry no longer describes what GL holds, so it is cleared.
    if (location < kAttributeLocationCount)
        bindings.attributes[location] = AttributePointer{};
    bindings.attributeSerial = NextAttributeSerial();
}

void ForgetIndexBufferBindingGLES()
{
    // Only the index binding is forgotten; the array binding, attributes and serial stay valid.
    Bindings().elementBuffer = kUnknown;
}

void ForgetBufferBindingsGLES()
{
    ResetBindings(eagl::EAGLContext::CurrentContext());
}
