// BufferBindingsGLES: the vertex and index buffer bindings and the attribute pointers last sent to GL, so that a
// draw does not bind a buffer that is already bound or re-send an attribute pointer GL already holds.
#pragma once

#include <cstdint>

#include "kits/eagl/EAGLContext.h"

namespace buffer_bindings_detail
{
constexpr int64_t kUnknown = -1;
constexpr uint32_t kAttributeLocationCount = 16;
constexpr uint32_t kElementArrayTarget = 0x8893;   // GL_ELEMENT_ARRAY_BUFFER

struct AttributePointer
{
    int64_t buffer = kUnknown;   // the GL_ARRAY_BUFFER bound when the pointer was sent; -1 unknown
    int32_t components = 0;
    uint32_t type = 0;
    bool normalized = false;
    int32_t stride = 0;
    const void* pointer = nullptr;   // offset into the buffer, or a client address with buffer 0
};

struct BufferBindings
{
    const eagl::EAGLContext* context = nullptr;   // the context the record describes; another one forgets it
    int64_t arrayBuffer = kUnknown;
    int64_t elementBuffer = kUnknown;
    uint64_t attributeSerial = 0;   // see AttributePointersSerialGLES; 0 before the first record
    AttributePointer attributes[kAttributeLocationCount];
};

// GL state belongs to the context current on the calling thread: one record per thread, for its context. Read
// inline on every draw.
extern constinit thread_local BufferBindings tBindings;

// A fresh record for the context, with a new serial.
void ResetBindings(const eagl::EAGLContext* context);

inline BufferBindings& Bindings()
{
    BufferBindings& bindings = tBindings;
    const eagl::EAGLContext* current = eagl::EAGLContext::CurrentContext();
    if (current != bindings.context || bindings.attributeSerial == 0) [[unlikely]]
        ResetBindings(current);
    return bindings;
}
} // namespace buffer_bindings_detail

// Every GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER bind of the ES devices goes through here; other targets go
// straight to GL. The bindings are those of the current context's default vertex array.
void BindBufferGLES(uint32_t target, uint32_t name);
// Deletes the buffers; GL resets every binding of a deleted name to 0, and so does the record.
void DeleteBuffersGLES(int32_t count, const uint32_t* names);
// glVertexAttribPointer, skipped when the location already reads the same buffer, layout and address.
void VertexAttribPointerGLES(uint32_t location, int32_t components, uint32_t type, bool normalized, int32_t stride,
                             const void* pointer);
// A number that changes whenever the record of attribute pointers changes or is forgotten (and differs between
// contexts): while it stays, every pointer the record holds is still the one GL holds.
inline uint64_t AttributePointersSerialGLES()
{
    return buffer_bindings_detail::Bindings().attributeSerial;
}
// BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, name), with the draw's usual case (already bound) inline.
inline void BindElementBufferGLES(uint32_t name)
{
    if (buffer_bindings_detail::Bindings().elementBuffer != static_cast<int64_t>(name)) [[unlikely]]
        BindBufferGLES(buffer_bindings_detail::kElementArrayTarget, name);
}
// Another vertex array was bound (its index binding is not the default array's): the index binding is unknown.
void ForgetIndexBufferBindingGLES();
// Every binding and pointer is unknown, so the next call of each kind reaches GL (state invalidation, a new
// context).
void ForgetBufferBindingsGLES();
