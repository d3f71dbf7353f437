// GLESExtensionFunctions: the entry points OpenGL ES 2.0 offers only through extensions and 3.0 in its core,
// one table per device; every caller goes through the table the device made active.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

struct GraphicsCaps;

struct GLESExtensionFunctions
{
    using DebugCallback = void(GL_APIENTRY*)(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                             const GLchar* message, const void* userParam);

    void(GL_APIENTRY* PushGroupMarker)(GLsizei length, const GLchar* marker) = nullptr;
    void(GL_APIENTRY* PopGroupMarker)() = nullptr;
    void(GL_APIENTRY* AlphaFuncQCOM)(GLenum function, GLclampf reference) = nullptr;
    void(GL_APIENTRY* QueryCounter)(GLuint id, GLenum target) = nullptr;
    void(GL_APIENTRY* GetQueryObjectui64v)(GLuint id, GLenum pname, uint64_t* params) = nullptr;
    void(GL_APIENTRY* DebugMessageControl)(GLenum source, GLenum type, GLenum severity, GLsizei count,
                                           const GLuint* ids, GLboolean enabled) = nullptr;
    void(GL_APIENTRY* DebugMessageCallback)(DebugCallback callback, const void* userParam) = nullptr;
    void(GL_APIENTRY* GenQueries)(GLsizei count, GLuint* ids) = nullptr;
    void(GL_APIENTRY* DeleteQueries)(GLsizei count, const GLuint* ids) = nullptr;
    void(GL_APIENTRY* BeginQuery)(GLenum target, GLuint id) = nullptr;
    void(GL_APIENTRY* EndQuery)(GLenum target) = nullptr;
    void(GL_APIENTRY* GetQueryObjectuiv)(GLuint id, GLenum pname, GLuint* params) = nullptr;
    void(GL_APIENTRY* GetProgramBinary)(GLuint program, GLsizei bufferSize, GLsizei* length, GLenum* binaryFormat,
                                        void* binary) = nullptr;
    void(GL_APIENTRY* ProgramBinary)(GLuint program, GLenum binaryFormat, const void* binary, GLint length) = nullptr;
    // ES 3.0 only.
    void(GL_APIENTRY* GetActiveUniformBlockiv)(GLuint program, GLuint blockIndex, GLenum pname,
                                               GLint* params) = nullptr;
    void(GL_APIENTRY* GetActiveUniformBlockName)(GLuint program, GLuint blockIndex, GLsizei bufferSize,
                                                 GLsizei* length, GLchar* name) = nullptr;
    void(GL_APIENTRY* UniformBlockBinding)(GLuint program, GLuint blockIndex, GLuint binding) = nullptr;
    void(GL_APIENTRY* GetActiveUniformsiv)(GLuint program, GLsizei count, const GLuint* indices, GLenum pname,
                                           GLint* params) = nullptr;
    void(GL_APIENTRY* BindBufferBase)(GLenum target, GLuint index, GLuint buffer) = nullptr;
    void*(GL_APIENTRY* MapBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length,
                                       GLbitfield access) = nullptr;
    void(GL_APIENTRY* FlushMappedBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length) = nullptr;
    GLboolean(GL_APIENTRY* UnmapBuffer)(GLenum target) = nullptr;
    // ES 2.0 only.
    void*(GL_APIENTRY* MapBuffer)(GLenum target, GLenum access) = nullptr;
    void(GL_APIENTRY* DiscardFramebuffer)(GLenum target, GLsizei count, const GLenum* attachments) = nullptr;
    void(GL_APIENTRY* DrawBuffers)(GLsizei count, const GLenum* buffers) = nullptr;
    // Multisampling: core in 3.0; on 2.0 filled by the multisampling detection.
    void(GL_APIENTRY* RenderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalFormat,
                                                      GLsizei width, GLsizei height) = nullptr;
    void(GL_APIENTRY* ResolveMultisampleFramebuffer)() = nullptr;
    void(GL_APIENTRY* FramebufferTexture2DMultisample)(GLenum target, GLenum attachment, GLenum textureTarget,
                                                       GLuint texture, GLint level, GLsizei samples) = nullptr;
};

// The table of the device being made or in use; never null (an empty table before any device).
GLESExtensionFunctions& ActiveGLESExtensions();
void SetActiveGLESExtensions(GLESExtensionFunctions* table);

// An entry point by name: the program's own symbols first, then the platform's GL loader (which finds the
// entries a dispatching GL library does not export). Null when neither knows it.
void* LookupGLFunction(const char* name);
// The entries both devices share: debug markers, the alpha-test function, timer queries, debug output.
void LoadGLESCommonEntryPoints(GLESExtensionFunctions& table);

// The ES 2.0 table (ES 2.0 sources) and its multisampling detection into the record.
void LoadGLES20ExtensionFunctions(GLESExtensionFunctions& table);
void DetectGLES20Multisampling(GLESExtensionFunctions& table, GraphicsCaps& caps);
// The ES 3.0 table (ES 3.0 sources).
void LoadGLES30ExtensionFunctions(GLESExtensionFunctions& table);
