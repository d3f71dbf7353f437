// EAGLTestSupport: the shell's framebuffer around a drawable's renderbuffer, as the kit's tests build it.
#pragma once

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/EAGLDrawable.h"
#include "kits/eagl/GLES2Functions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace eagl::test
{

struct ShellFramebuffer
{
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    bool storageGiven = false;
    GLenum status = 0;
};

// In the current context: a renderbuffer with the drawable's storage, in a framebuffer of its own.
inline ShellFramebuffer MakeShellFramebuffer(EAGLContext& context, EAGLDrawable& drawable)
{
    ShellFramebuffer shell;
    gl2.GenRenderbuffers(1, &shell.renderbuffer);
    gl2.BindRenderbuffer(GL_RENDERBUFFER, shell.renderbuffer);
    shell.storageGiven = context.RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &drawable);
    gl2.GenFramebuffers(1, &shell.framebuffer);
    gl2.BindFramebuffer(GL_FRAMEBUFFER, shell.framebuffer);
    gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shell.renderbuffer);
    shell.status = gl2.CheckFramebufferStatus(GL_FRAMEBUFFER);
    return shell;
}

// A new context of the API, current on the calling thread; null when either step fails.
inline std::shared_ptr<EAGLContext> MakeCurrentContext(EAGLRenderingAPI api)
{
    std::shared_ptr<EAGLContext> context = EAGLContext::Create(api);
    if (context == nullptr || !EAGLContext::SetCurrentContext(context))
        return nullptr;
    return context;
}

// Tests that run in one current API 3 context, given up again at the end.
class CurrentContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = MakeCurrentContext(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override { EAGLContext::SetCurrentContext(nullptr); }

    std::shared_ptr<EAGLContext> context;
};

inline std::array<uint8_t, 4> ReadPixel(int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    gl2.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

inline std::array<uint8_t, 4> FramePixel(const HostFrameImage& frame, int x, int y)
{
    const uint8_t* bytes = frame.PixelAt(x, y);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

} // namespace eagl::test
