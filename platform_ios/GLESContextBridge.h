// GLESContextBridge: how the OpenGL ES devices reach the shell's GL context.
#pragma once

#include <functional>
#include <memory>

namespace eagl
{
class EAGLContext;
}

// What the bridge needs of the shell and the camera registry. The shell installs it at start-up,
// before any graphics device is made.
struct GLESContextServices
{
    // The context made when the rendering API was chosen (GetMainGLESContext); null under Metal.
    std::function<std::shared_ptr<eagl::EAGLContext>()> getMainGLESContext;
    // SetupMainDisplayRendering: initialises the main display's rendering, gives the render size in pixels.
    std::function<void(int& outWidth, int& outHeight)> setupMainDisplayRendering;
    // The GL context of the main display's OpenGL ES surface; null while it has none.
    std::function<std::shared_ptr<eagl::EAGLContext>()> fetchMainDisplayContext;
    // CameraRegistry::SetWindowRect on GetCameraRegistry.
    std::function<void(float x, float y, float width, float height)> setCameraWindowRect;
};

// Replaces the services and forgets the main display context kept from earlier ones.
void SetGLESContextServices(GLESContextServices services);

// Run by both ES device factories before the device is built. The API level is not used. True when
// the shell's GL context exists.
bool GLESContextInit(int apiLevel);
// The system never takes a context away on this platform; the host can force a loss (GLESContextMarkRecreated),
// after which the context reads as invalid until the device's recovery asks, once, and is told to rebuild.
bool GLESContextIsValid();
bool GLESContextHandleInvalid(bool* outNeedsReset);
// The context's objects are gone (the host emptied it): the device must rebuild what it holds.
void GLESContextMarkRecreated();
// Makes the main display's GL context current on the calling thread (fetching it the first time),
// or none; the means by which a thread takes or gives up the GL context.
void GLESContextMakeCurrent();
void GLESContextClearCurrent();
// Run last by the ES 3.0 device's destruction; nothing to release here.
void GLESContextDestroy();

// The names the device code calls them by.
inline bool PrepareGLESContext(int rendererKind)
{
    return GLESContextInit(rendererKind);
}
inline void MakeMainGLContextCurrent()
{
    GLESContextMakeCurrent();
}
inline void ClearCurrentGLContext()
{
    GLESContextClearCurrent();
}
inline bool IsGfxContextValid()
{
    return GLESContextIsValid();
}
inline bool QueryGLContextRecreated(bool* outRecreated)
{
    return GLESContextHandleInvalid(outRecreated);
}
inline void ShutdownGLESContext()
{
    GLESContextDestroy();
}
