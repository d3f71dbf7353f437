// GlesHelper: OpenGL ES display surfaces: the layer's renderbuffer, an offscreen target, a multisampled colour
// buffer and a shared depth buffer, the engine surfaces over them, and resolve, blit, discard and present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace eagl
{
class EAGLContext;
}
struct TavixDisplaySurfaceGLES;

// Set once when graphics start (multisampleSupported by the Metal set-up on Metal).
struct RenderingCapabilities
{
    bool multisampleSupported = false; // also read by the display connections
    bool packedDepthStencilSupported = false;
    bool discardSupported = false;
    bool renderingInitialized = false; // the rendering set-up has run; surfaces are built only after it
};
RenderingCapabilities& GetRenderingCapabilities();

// A new context of the given one's API in its share group.
std::shared_ptr<eagl::EAGLContext> CreateSharedContext(const std::shared_ptr<eagl::EAGLContext>& context);
void SetCurrentEAGLContext(const std::shared_ptr<eagl::EAGLContext>& context);

// When a graphics worker thread holds the device's context, the shell's GL work on another thread borrows it
// for its scope: take runs before the switch (on a thread the context is not current on), give after it. Unset
// (no worker), nothing is borrowed.
struct ContextHandOverHooks
{
    void (*take)() = nullptr;
    void (*give)() = nullptr;
};
void SetContextHandOverHooks(const ContextHandOverHooks& hooks);

// Makes the context current for the scope and the previous one current again after it.
class ScopedCurrentContext
{
public:
    explicit ScopedCurrentContext(const std::shared_ptr<eagl::EAGLContext>& context);
    ~ScopedCurrentContext();
    ScopedCurrentContext(const ScopedCurrentContext&) = delete;
    ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

private:
    std::shared_ptr<eagl::EAGLContext> m_Previous;
    bool m_Switched = false;
    bool m_Borrowed = false;
};

// Prints "OpenGLES error 0x%04X in %s:%i\n" for a pending GL error; execution goes on.
void GLESCheckError(const char* file, int line);

// Reads the capability flags for the API (2 or 3) from the current context.
void InitRenderingGLES(int32_t api);

void CreateSystemRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);
void CreateTargetRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);
void DestroyTargetRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(TavixDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(TavixDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(TavixDisplaySurfaceGLES* surface);

// The main display's render pair becomes the engine's render target before each frame.
void PrepareFrameRenderingGLES(TavixDisplaySurfaceGLES* mainSurface);
void StartFrameRenderingGLES(TavixDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(TavixDisplaySurfaceGLES* surface);
void TeardownRenderingGLES();
// Empties the main display's context as a context loss would: every GL object goes except the display surface's
// own framebuffers, renderbuffers and texture. Returns how many went; 0 without an OpenGL ES main display.
size_t LoseMainDisplayContextObjects();
void PreparePresentGLES(TavixDisplaySurfaceGLES* surface);
void PresentGLES(TavixDisplaySurfaceGLES* surface);
// Runs in PresentGLES, with the surface's context current and before the layer's renderbuffer is presented: what
// the shell draws over the game's frame (a movie's texture). It must leave the GL state as it found it.
using BeforePresentGLESHook = void (*)(TavixDisplaySurfaceGLES* surface);
void SetBeforePresentGLESHook(BeforePresentGLESHook hook);
