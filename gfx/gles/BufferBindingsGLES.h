// BufferBindingsGLES: the vertex and index buffer bindings and the attribute pointers last sent to GL, so that a
// draw does not bind a buffer that is already bound or re-send an attribute pointer GL already holds.
#pragma once

#include <cstdint>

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
uint64_t AttributePointersSerialGLES();
// Another vertex array was bound (its index binding is not the default array's): the index binding is unknown.
void ForgetIndexBufferBindingGLES();
// Every binding and pointer is unknown, so the next call of each kind reaches GL (state invalidation, a new
// context).
void ForgetBufferBindingsGLES();
