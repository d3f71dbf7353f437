// EAGLContext: OpenGL ES contexts on EGL with share groups, drawable storage and present.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace eagl
{

class EAGLDrawable;

enum EAGLRenderingAPI : int
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// Contexts of one share group see each other's textures, buffers, programs, renderbuffers and
// framebuffers. A group lives as long as a context or a holder keeps it.
class EAGLSharegroup
{
public:
    EAGLSharegroup() = default;
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;
    std::mutex m_Lock;
    std::vector<void*> m_Members; // EGLContext of each live context; a new one shares with the first
};

class EAGLContext;
namespace detail
{
// The calling thread's current context as a plain pointer, kept by SetCurrentContext: read on every draw, and a
// plain pointer needs no per-thread set-up check.
extern constinit thread_local EAGLContext* tCurrentContextPointer;
} // namespace detail

class EAGLContext : public std::enable_shared_from_this<EAGLContext>
{
public:
    // A context of the API in a new share group, or in the given one. Null when EGL cannot make one
    // (no display, or an API other than 2 and 3).
    static std::shared_ptr<EAGLContext> Create(EAGLRenderingAPI api,
                                               std::shared_ptr<EAGLSharegroup> sharegroup = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI API() const { return m_API; }
    const std::shared_ptr<EAGLSharegroup>& Sharegroup() const { return m_Sharegroup; }

    // Makes the context current on the calling thread, which keeps it alive until another is made
    // current; null makes none current. False, with the current context unchanged, when EGL refuses
    // (the context is current on another thread).
    static bool SetCurrentContext(std::shared_ptr<EAGLContext> context);
    static EAGLContext* CurrentContext() { return detail::tCurrentContextPointer; }

    // renderbufferStorage:fromDrawable: for the renderbuffer bound in this context. With a drawable
    // it gets storage of the drawable's pixel size and colour format; with null it is detached (and
    // left with no storage). False for a target other than GL_RENDERBUFFER, no bound renderbuffer,
    // or storage GL would not give.
    bool RenderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable);

    // presentRenderbuffer: reads the bound renderbuffer back into its drawable's frame image and
    // shows it in the drawable's window when it has one. GL state the read touches is restored.
    // False when the target is not GL_RENDERBUFFER or the bound renderbuffer has no drawable.
    bool PresentRenderbuffer(GLenum target);

private:
    friend class EAGLDrawable;

    EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup);
    bool ReadRenderbuffer(GLuint renderbuffer, EAGLDrawable& drawable);
    int DriverMajorVersion();
    void DetachDrawable(EAGLDrawable& drawable);

    EAGLRenderingAPI m_API;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    void* m_NativeContext = nullptr;             // EGLContext
    void* m_NativeSurface = nullptr;             // EGLSurface: a 1x1 pbuffer where contexts need a surface
    int m_DriverMajorVersion = 0;                // of the GL the driver gave (may exceed m_API); 0 until asked
    std::map<GLuint, EAGLDrawable*> m_Drawables; // renderbuffer name -> the drawable backing it
    // The bottom-up read of the last present, kept so a frame's read neither allocates nor clears a frame's worth
    // of memory.
    std::vector<uint8_t> m_ReadBack;
};

} // namespace eagl
