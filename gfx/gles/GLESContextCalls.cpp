// GLESContextCalls: the platform's GL context functions as the devices call them.
#include "gfx/gles/GLESContextCalls.h"

#include "kits/eagl/EAGLContext.h"

namespace
{
// Keeps one installed set of platform context hooks and lets a device be made only when a current
// context of a sufficient API exists.
GLESContextCalls s_GLESContextCalls;
}

void SetGLESContextCalls(const GLESContextCalls& calls)
{
    s_GLESContextCalls = calls;
}

const GLESContextCalls& GetGLESContextCalls()
{
    return s_GLESContextCalls;
}

bool PrepareDeviceGLContext(int rendererKind, int minimumAPI)
{
    // A null hook is skipped, so the already current context decides.
    if (s_GLESContextCalls.prepareContext != nullptr && !s_GLESContextCalls.prepareContext(rendererKind))
        return false;
    const eagl::EAGLContext* context = eagl::EAGLContext::CurrentContext();
    return context != nullptr && static_cast<int>(context->API()) >= minimumAPI;
}
