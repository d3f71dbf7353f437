// EAGLContext: OpenGL ES contexts on EGL with share groups, drawable storage and present.
//
// There is no default framebuffer headless: a layer's renderbuffer gets ordinary storage of the
// layer's pixel size, the shell's own framebuffer around it is the back buffer, and a present
// reads that renderbuffer back into the drawable's frame image (then blits it to a window).
//
// The shell builds its framebuffers in a surface context and the engine draws into them from the
// main context of the same share group. Framebuffer objects are not shared objects in OpenGL ES,
// but Mesa (checked on 22.3, llvmpipe, ES 2 and ES 3 contexts) keeps framebuffer names in the
// share group: a framebuffer made in one context binds, is complete and draws from the other.
// So the two contexts stay distinct here; the test FramebufferOfSharedContextDrawsInOther keeps
// that finding checked.
#include "kits/eagl/EAGLContext.h"

#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/EGLConnection.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/ios/HostWindow.h"

#include <EGL/egl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace eagl
{
constinit thread_local EAGLContext* detail::tCurrentContextPointer = nullptr;

namespace
{

constexpr GLenum kColorFormatRGBA8 = 0x8058; // GL_RGBA8 (GL_RGBA8_OES on 2.0)

thread_local std::shared_ptr<EAGLContext> tCurrentContext;

// Makes the context current for a scope when it is not, and puts the previous one back after.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(const std::shared_ptr<EAGLContext>& context)
    {
        if (EAGLContext::CurrentContext() == context.get())
            return;
        m_Previous = tCurrentContext;
        m_Switched = EAGLContext::SetCurrentContext(context);
        m_Failed = !m_Switched;
    }
    ~EAGLContextScope()
    {
        if (m_Switched)
            EAGLContext::SetCurrentContext(std::move(m_Previous));
    }
    bool Failed() const { return m_Failed; }

private:
    std::shared_ptr<EAGLContext> m_Previous;
    bool m_Switched = false;
    bool m_Failed = false;
};

GLint QueryInteger(GLenum pname)
{
    GLint value = 0;
    gl2.GetIntegerv(pname, &value);
    return value;
}

GLint QueryRenderbufferInteger(GLenum pname)
{
    GLint value = 0;
    gl2.GetRenderbufferParameteriv(GL_RENDERBUFFER, pname, &value);
    return value;
}

} // namespace

std::shared_ptr<EAGLContext> EAGLContext::Create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    const EGLConnection* connection = GetEGLConnection();
    if (connection == nullptr || (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3))
        return nullptr;
    if (sharegroup == nullptr)
        sharegroup = std::make_shared<EAGLSharegroup>();

    std::lock_guard<std::mutex> lock(sharegroup->m_Lock);
    EGLContext shareWith = sharegroup->m_Members.empty() ? EGL_NO_CONTEXT : sharegroup->m_Members.front();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, static_cast<EGLint>(api), EGL_NONE};
    EGLContext native = eglCreateContext(connection->display, connection->config, shareWith, attributes);
    if (native == EGL_NO_CONTEXT)
        return nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    if (!connection->surfacelessContexts)
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(connection->display, connection->config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE)
        {
            eglDestroyContext(connection->display, native);
            return nullptr;
        }
    }
    sharegroup->m_Members.push_back(native);

    std::shared_ptr<EAGLContext> context(new EAGLContext(api, std::move(sharegroup)));
    context->m_NativeContext = native;
    context->m_NativeSurface = surface;
    return context;
}

EAGLContext::EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
    : m_API(api), m_Sharegroup(std::move(sharegroup))
{
}

EAGLContext::~EAGLContext()
{
    for (auto& [renderbuffer, drawable] : m_Drawables)
        drawable->m_AttachedContext = nullptr;
    const EGLConnection* connection = GetEGLConnection();
    // Reached while current only when the thread that held it ends.
    if (eglGetCurrentContext() == m_NativeContext)
        eglMakeCurrent(connection->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    {
        std::lock_guard<std::mutex> lock(m_Sharegroup->m_Lock);
        std::erase(m_Sharegroup->m_Members, m_NativeContext);
    }
    if (m_NativeSurface != nullptr)
        eglDestroySurface(connection->display, m_NativeSurface);
    eglDestroyContext(connection->display, m_NativeContext);
}

bool EAGLContext::SetCurrentContext(std::shared_ptr<EAGLContext> context)
{
    const EGLConnection* connection = GetEGLConnection();
    if (context == nullptr)
    {
        if (connection != nullptr)
            eglMakeCurrent(connection->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        tCurrentContext.reset();
        detail::tCurrentContextPointer = nullptr;
        return true;
    }
    if (!eglMakeCurrent(connection->display, context->m_NativeSurface, context->m_NativeSurface,
                        context->m_NativeContext))
        return false;
    // Released after the switch, so a context dropped here is no longer current when it dies.
    std::shared_ptr<EAGLContext> previous = std::exchange(tCurrentContext, std::move(context));
    detail::tCurrentContextPointer = tCurrentContext.get();
    return true;
}

bool EAGLContext::RenderbufferStorageFromDrawable(GLenum target, EAGLDrawable* drawable)
{
    if (target != GL_RENDERBUFFER)
        return false;
    EAGLContextScope scope(shared_from_this());
    if (scope.Failed())
        return false;
    const GLuint renderbuffer = static_cast<GLuint>(QueryInteger(GL_RENDERBUFFER_BINDING));
    if (renderbuffer == 0)
        return false;

    if (auto attached = m_Drawables.find(renderbuffer); attached != m_Drawables.end())
        DetachDrawable(*attached->second);
    if (drawable == nullptr)
    {
        gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 0, 0);
        return true;
    }
    if (drawable->m_AttachedContext != nullptr)
        drawable->m_AttachedContext->DetachDrawable(*drawable);

    const int width = drawable->PixelWidth();
    const int height = drawable->PixelHeight();
    const GLenum format =
        drawable->drawableProperties.colorFormat == EAGLColorFormat::RGB565 ? GL_RGB565 : kColorFormatRGBA8;
    gl2.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // Read back rather than taken from glGetError, which would swallow the caller's own errors.
    if (QueryRenderbufferInteger(GL_RENDERBUFFER_WIDTH) != width ||
        QueryRenderbufferInteger(GL_RENDERBUFFER_HEIGHT) != height)
        return false;

    drawable->m_AttachedContext = this;
    drawable->m_AttachedRenderbuffer = renderbuffer;
    m_Drawables[renderbuffer] = drawable;
    return true;
}

bool EAGLContext::PresentRenderbuffer(GLenum target)
{
    if (target != GL_RENDERBUFFER)
        return false;
    EAGLContextScope scope(shared_from_this());
    if (scope.Failed())
        return false;
    const GLuint renderbuffer = static_cast<GLuint>(QueryInteger(GL_RENDERBUFFER_BINDING));
    auto attached = m_Drawables.find(renderbuffer);
    if (renderbuffer == 0 || attached == m_Drawables.end())
        return false;
    EAGLDrawable& drawable = *attached->second;
    if (!ReadRenderbuffer(renderbuffer, drawable))
        return false;
    drawable.m_PresentedFrameCount++;
    if (drawable.window != nullptr)
        drawable.window->Blit(drawable.m_PresentedFrame.width, drawable.m_PresentedFrame.height,
                              drawable.m_PresentedFrame.rgba.data());
    return true;
}

bool EAGLContext::ReadRenderbuffer(GLuint renderbuffer, EAGLDrawable& drawable)
{
    const int width = QueryRenderbufferInteger(GL_RENDERBUFFER_WIDTH);
    const int height = QueryRenderbufferInteger(GL_RENDERBUFFER_HEIGHT);
    if (width <= 0 || height <= 0)
        return false;

    // On 3.x only the read binding and the pack state matter; on 2.0 one binding serves both.
    const bool es3 = DriverMajorVersion() >= 3;
    const GLenum readTarget = es3 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    const GLint previousFramebuffer = QueryInteger(es3 ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING);
    const GLint previousAlignment = QueryInteger(GL_PACK_ALIGNMENT);
    GLint previousPackBuffer = 0;
    GLint previousRowLength = 0;
    GLint previousSkipRows = 0;
    GLint previousSkipPixels = 0;
    if (es3)
    {
        previousPackBuffer = QueryInteger(GL_PIXEL_PACK_BUFFER_BINDING);
        previousRowLength = QueryInteger(GL_PACK_ROW_LENGTH);
        previousSkipRows = QueryInteger(GL_PACK_SKIP_ROWS);
        previousSkipPixels = QueryInteger(GL_PACK_SKIP_PIXELS);
        gl2.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        gl2.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        gl2.PixelStorei(GL_PACK_SKIP_ROWS, 0);
        gl2.PixelStorei(GL_PACK_SKIP_PIXELS, 0);
    }
    gl2.PixelStorei(GL_PACK_ALIGNMENT, 4);

    GLuint readFramebuffer = 0;
    gl2.GenFramebuffers(1, &readFramebuffer);
    gl2.BindFramebuffer(readTarget, readFramebuffer);
    gl2.FramebufferRenderbuffer(readTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    const bool complete = gl2.CheckFramebufferStatus(readTarget) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<uint8_t>& bottomUp = m_ReadBack;
    if (complete)
    {
        bottomUp.resize(static_cast<size_t>(width) * height * 4);
        gl2.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    }

    gl2.BindFramebuffer(readTarget, static_cast<GLuint>(previousFramebuffer));
    gl2.DeleteFramebuffers(1, &readFramebuffer);
    gl2.PixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    if (es3)
    {
        gl2.BindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousPackBuffer));
        gl2.PixelStorei(GL_PACK_ROW_LENGTH, previousRowLength);
        gl2.PixelStorei(GL_PACK_SKIP_ROWS, previousSkipRows);
        gl2.PixelStorei(GL_PACK_SKIP_PIXELS, previousSkipPixels);
    }
    if (!complete)
        return false;

    // GL rows run bottom up; the frame image runs top down.
    HostFrameImage& frame = drawable.m_PresentedFrame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(frame.rgba.data() + row * rowBytes, bottomUp.data() + (height - 1 - row) * rowBytes, rowBytes);
    return true;
}

int EAGLContext::DriverMajorVersion()
{
    if (m_DriverMajorVersion == 0)
    {
        // "OpenGL ES N.M ..."; a 2.0 answer keeps the 2.0 path.
        const char* version = reinterpret_cast<const char*>(gl2.GetString(GL_VERSION));
        int major = 0;
        int minor = 0;
        if (version != nullptr && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major > 0)
            m_DriverMajorVersion = major;
        else
            m_DriverMajorVersion = 2;
    }
    return m_DriverMajorVersion;
}

void EAGLContext::DetachDrawable(EAGLDrawable& drawable)
{
    m_Drawables.erase(drawable.m_AttachedRenderbuffer);
    drawable.m_AttachedContext = nullptr;
    drawable.m_AttachedRenderbuffer = 0;
}

} // namespace eagl
