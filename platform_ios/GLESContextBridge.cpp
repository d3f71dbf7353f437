// GLESContextBridge: how the OpenGL ES devices reach the shell's GL context.
#include "platform_ios/GLESContextBridge.h"

#include "core/Mutex.h"
#include "kits/eagl/EAGLContext.h"

#include <atomic>
#include <utility>

namespace
{
struct GLESContextBridgeState
{
    Mutex lock;
    GLESContextServices services;
    std::shared_ptr<eagl::EAGLContext> shellContext;       // recorded by the latest GLESContextInit
    std::shared_ptr<eagl::EAGLContext> mainDisplayContext; // fetched once, then reused
};

GLESContextBridgeState& GetGLESContextBridgeState()
{
    static GLESContextBridgeState* state = new GLESContextBridgeState(); // outlives every thread's last call
    return *state;
}

// The surface may not have its context yet on the first ask, so a null answer is asked once more.
std::shared_ptr<eagl::EAGLContext> FetchMainDisplayContext(const GLESContextServices& services)
{
    if (!services.fetchMainDisplayContext)
        return nullptr;
    std::shared_ptr<eagl::EAGLContext> context = services.fetchMainDisplayContext();
    if (context == nullptr)
        context = services.fetchMainDisplayContext();
    return context;
}
} // namespace

void SetGLESContextServices(GLESContextServices services)
{
    GLESContextBridgeState& state = GetGLESContextBridgeState();
    MutexLock lock(state.lock);
    state.services = std::move(services);
    state.shellContext.reset();
    state.mainDisplayContext.reset();
}

bool GLESContextInit(int /*apiLevel*/)
{
    GLESContextBridgeState& state = GetGLESContextBridgeState();
    MutexLock lock(state.lock);
    state.shellContext = state.services.getMainGLESContext ? state.services.getMainGLESContext() : nullptr;

    int width = 0;
    int height = 0;
    if (state.services.setupMainDisplayRendering)
        state.services.setupMainDisplayRendering(width, height);

    state.mainDisplayContext = FetchMainDisplayContext(state.services);
    eagl::EAGLContext::SetCurrentContext(state.mainDisplayContext);

    if (state.services.setCameraWindowRect)
        state.services.setCameraWindowRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    return state.shellContext != nullptr;
}

namespace
{
// Set when the context's objects were lost; the device's next validity check finds it and recovers once.
std::atomic<bool> s_GLESContextRecreated{false};
}

bool GLESContextIsValid()
{
    return !s_GLESContextRecreated.load();
}

bool GLESContextHandleInvalid(bool* outNeedsReset)
{
    *outNeedsReset = s_GLESContextRecreated.exchange(false);
    return true;
}

void GLESContextMarkRecreated()
{
    s_GLESContextRecreated.store(true);
}

void GLESContextMakeCurrent()
{
    GLESContextBridgeState& state = GetGLESContextBridgeState();
    MutexLock lock(state.lock);
    if (state.mainDisplayContext == nullptr)
        state.mainDisplayContext = FetchMainDisplayContext(state.services);
    eagl::EAGLContext::SetCurrentContext(state.mainDisplayContext);
}

void GLESContextClearCurrent()
{
    eagl::EAGLContext::SetCurrentContext(nullptr);
}

void GLESContextDestroy() {}
