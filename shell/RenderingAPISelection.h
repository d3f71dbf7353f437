// RenderingAPISelection: the one choice of the rendering API at launch (Metal, OpenGL ES 3.0, OpenGL ES 2.0)
// and the platform objects that come with it.
#pragma once

#include <cstdint>
#include <memory>

namespace eagl
{
class EAGLContext;
}
namespace mtlkit
{
class FrameworkBundle;
class MTLCommandQueue;
class MTLDevice;
}

// Tries the candidates in order (Metal from system 8.0, OpenGL ES 3.0 from 7.0, OpenGL ES 2.0 always), each
// only when the player setting admits it; the first that can be made is chosen. Returns the choice, 0 when none
// could be made. A second call is a programming error: it asserts and keeps the first choice.
int32_t SelectRenderingAPI();
// The chosen API; 0 before the choice. The engine reads it through the bridge's shell callback.
int32_t SelectedRenderingAPI();
// renderingAPI: the choice, asserting when there is none yet.
int32_t RenderingAPI();
// Forgets the choice and its objects (a new launch on the host).
void ResetRenderingAPISelection();

// The EAGL context made by the choice (null under Metal).
std::shared_ptr<eagl::EAGLContext> GetMainGLESContext();
// The Metal framework bundle and the system default device loaded by the choice (null otherwise).
std::shared_ptr<mtlkit::FrameworkBundle> GetMetalBundle();
std::shared_ptr<mtlkit::MTLDevice> GetMetalDevice();
// The main display surface's command queue.
std::shared_ptr<mtlkit::MTLCommandQueue> GetMetalCommandQueue();
