// DisplayTestEngine: the engine's half of the display surfaces for shell tests.
#include "shell/tests/DisplayTestEngine.h"

#include "core/ThreadID.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLExtensions.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "shell/RenderingAPISelection.h"

#include <map>
#include <mutex>

namespace
{
// The one state behind all the callbacks. They are lambdas without captures and a plain function,
// so they reach it by name, and tests read and change the same object through TestEngine().
DisplayTestEngineState s_TestEngine;
// Held while a frame completion is recorded, as completions may be reported from a thread other
// than the main one.
std::mutex s_TestEngineCompletionMutex;

// The shell gets the test surface disguised as its own opaque handle type. Such a handle must be
// turned back with AsTestSurface before anything is read from it.
RenderSurfaceBase* AsHandle(TestRenderSurface* surface)
{
    return reinterpret_cast<RenderSurfaceBase*>(surface);
}

// Gives back the same handle when one is passed in, so pointers the shell already holds stay valid
// while the description and GL object are replaced. Only a null handle allocates and raises
// liveSurfaces. The framebuffer is not touched on reuse and keeps its last value until
// setDisplaySurfacesFramebuffer changes it.
RenderSurfaceBase* MakeOrReuse(RenderSurfaceBase* existing, bool color, int32_t api, uint32_t glObject,
                               const DisplaySurfaceDesc& desc)
{
    TestRenderSurface* surface = AsTestSurface(existing);
    if (surface == nullptr)
    {
        surface = new TestRenderSurface;
        ++s_TestEngine.liveSurfaces;
    }
    surface->color = color;
    surface->api = api;
    surface->glObject = glObject;
    surface->desc = desc;
    return AsHandle(surface);
}

// Counterpart of MakeOrReuse: each surface destroyed lowers liveSurfaces by one, so after two
// creations and one destruction it reads 1. A null handle is accepted and leaves the count alone.
void DestroySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    --s_TestEngine.liveSurfaces;
    delete AsTestSurface(surface);
}

// The blit program, built once per context (programs would be shared, but a test may outlive its contexts).
GLuint BlitProgram()
{
    static std::map<eagl::EAGLContext*, GLuint> programs;
    eagl::EAGLContext* context = eagl::EAGLContext::CurrentContext();
    // A context can be freed and a later one can get the same address, so a found entry is used
    // only if its name is still a program in the current context. Otherwise the program is built
    // again and the entry overwritten.
    if (auto found = programs.find(context); found != programs.end() && eagl::gl2.IsProgram(found->second))
        return found->second;
    // Maps clip space to texture space: a corner at -1 gives -1 * 0.5 + 0.5 = 0, and one at 1
    // gives 1.
    const char* vertexSource = "attribute vec2 pos; varying vec2 uv;\n"
                               "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
    const char* fragmentSource = "precision mediump float; varying vec2 uv; uniform sampler2D tex;\n"
                                 "void main() { gl_FragColor = texture2D(tex, uv); }\n";
    auto compile = [](GLenum kind, const char* source) {
        GLuint shader = eagl::gl2.CreateShader(kind);
        eagl::gl2.ShaderSource(shader, 1, &source, nullptr);
        eagl::gl2.CompileShader(shader);
        return shader;
    };
    GLuint program = eagl::gl2.CreateProgram();
    eagl::gl2.AttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    eagl::gl2.AttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    // Attribute locations take effect at linking, so this has to come before LinkProgram.
    // TestBlitGLES feeds its corners to attribute 0 and relies on it.
    eagl::gl2.BindAttribLocation(program, 0, "pos");
    eagl::gl2.LinkProgram(program);
    programs[context] = program;
    return program;
}

// Stands in for the engine's upscaling step: it notes both sizes as text for the tests to compare,
// then really draws the offscreen texture, so that pixels can be checked too.
void TestBlitGLES(uint32_t texture, uint32_t targetWidth, uint32_t targetHeight, uint32_t systemWidth, uint32_t systemHeight)
{
    s_TestEngine.calls.push_back("blit " + std::to_string(targetWidth) + "x" + std::to_string(targetHeight) + " -> " +
                                 std::to_string(systemWidth) + "x" + std::to_string(systemHeight));
    TestRenderSurface* target = AsTestSurface(s_TestEngine.targetColor);
    // Draws into the target the shell selected last, so the shell has to set its system render
    // target before it asks for the blit. Framebuffer 0 is used when no target was set.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, target != nullptr ? target->framebuffer : 0);
    // The viewport has the system size while the texture has the target size, and that difference
    // is what stretches the image.
    eagl::gl2.Viewport(0, 0, static_cast<GLsizei>(systemWidth), static_cast<GLsizei>(systemHeight));
    eagl::gl2.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    eagl::gl2.Clear(GL_COLOR_BUFFER_BIT);
    // Lower left, lower right, upper left, upper right: in this order a strip of two triangles
    // covers the whole viewport.
    static const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    eagl::gl2.UseProgram(BlitProgram());
    // The program's sampler is never assigned and so keeps its initial value 0, which means
    // texture unit 0. The texture must therefore be bound on this unit.
    eagl::gl2.ActiveTexture(GL_TEXTURE0);
    eagl::gl2.BindTexture(GL_TEXTURE_2D, texture);
    // With no array buffer bound, the last argument of VertexAttribPointer is an address in client
    // memory. A buffer left bound would turn it into an offset into that buffer.
    eagl::gl2.BindBuffer(GL_ARRAY_BUFFER, 0);
    eagl::gl2.EnableVertexAttribArray(0);
    eagl::gl2.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    eagl::gl2.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    eagl::gl2.DisableVertexAttribArray(0);
    eagl::gl2.BindTexture(GL_TEXTURE_2D, 0);
}
} // namespace

// Null stays null through the cast, which MakeOrReuse and TestBlitGLES rely on when they test the
// result.
TestRenderSurface* AsTestSurface(RenderSurfaceBase* surface)
{
    return reinterpret_cast<TestRenderSurface*>(surface);
}

DisplayTestEngineState& TestEngine()
{
    return s_TestEngine;
}

void InstallDisplayTestEngine()
{
    s_TestEngine = DisplayTestEngineState{};

    // Starts from the calls already installed, so entries not assigned below keep their present
    // behaviour. DisplayFixture therefore runs the base fixture's SetUp before this function.
    EngineCalls calls = GetEngineCalls();
    calls.isPlayerPaused = [] { return s_TestEngine.paused; };
    calls.getUse32BitDisplayBuffer = [] { return s_TestEngine.use32Bit; };
    calls.getUse24BitDepthBuffer = [] { return s_TestEngine.use24Bit; };
    calls.requestResolution = [](uint32_t width, uint32_t height) {
        s_TestEngine.calls.push_back("request " + std::to_string(width) + "x" + std::to_string(height));
    };
    // Width and height fall back separately: a target of 640x0 on a 1334x750 system answers
    // 640x750.
    calls.getTargetResolution = [](int32_t& width, int32_t& height) {
        width = s_TestEngine.targetWidth > 0 ? s_TestEngine.targetWidth : s_TestEngine.systemWidth;
        height = s_TestEngine.targetHeight > 0 ? s_TestEngine.targetHeight : s_TestEngine.systemHeight;
    };
    calls.getSystemResolution = [](int32_t& width, int32_t& height) {
        width = s_TestEngine.systemWidth;
        height = s_TestEngine.systemHeight;
    };
    // Stores what getSystemResolution answers from now on, and with it the fallback of
    // getTargetResolution.
    calls.onUpdateSurfaceSize = [](int32_t width, int32_t height, int32_t orientation) {
        s_TestEngine.systemWidth = width;
        s_TestEngine.systemHeight = height;
        s_TestEngine.orientation = orientation;
    };
    calls.getAntiAliasingSamples = [](int32_t) { return s_TestEngine.antiAliasing; };
    calls.updateDisplayList = [] { s_TestEngine.calls.push_back("update display list"); };
    calls.releaseDisplayBuffers = [](RenderSurfaceBase*, RenderSurfaceBase*) {
        s_TestEngine.calls.push_back("release display buffers");
    };
    calls.setBackBufferSurfaces = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        s_TestEngine.backBufferColor = color;
        s_TestEngine.backBufferDepth = depth;
    };
    calls.queryGLExtension = [](const char* name) { return eagl::HasGLExtension(name); };
    calls.createDisplayColorSurface = [](int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                         const DisplaySurfaceDesc& desc) {
        return MakeOrReuse(existing, true, api, glObject, desc);
    };
    calls.createDisplayDepthSurface = [](int32_t api, RenderSurfaceBase* existing, uint32_t glObject,
                                         const DisplaySurfaceDesc& desc) {
        return MakeOrReuse(existing, false, api, glObject, desc);
    };
    calls.destroyDisplayColorSurface = [](int32_t, RenderSurfaceBase* surface) { DestroySurface(surface); };
    calls.destroyDisplayDepthSurface = [](int32_t, RenderSurfaceBase* surface) { DestroySurface(surface); };
    // Colour and depth share one framebuffer. Both handles are written without a check, so neither
    // may be null.
    calls.setDisplaySurfacesFramebuffer = [](int32_t, RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer) {
        AsTestSurface(color)->framebuffer = framebuffer;
        AsTestSurface(depth)->framebuffer = framebuffer;
    };
    calls.setDisplayRenderTarget = [](int32_t, RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        s_TestEngine.targetColor = color;
        s_TestEngine.targetDepth = depth;
    };
    calls.blitToSystemBufferGLES = &TestBlitGLES;

    calls.setDisplayColorSurfaceMTL = [](RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                         const std::shared_ptr<mtlkit::MTLTexture>& texture,
                                         const std::shared_ptr<mtlkit::MTLTexture>& resolve) {
        // The GL object is 0 because a Metal surface is described by its textures. The surface
        // shares ownership of them until they are set again or it is destroyed, and a null resolve
        // texture clears an earlier one.
        RenderSurfaceBase* handle = MakeOrReuse(existing, true, apiMetal, 0, desc);
        AsTestSurface(handle)->texture = texture;
        AsTestSurface(handle)->second = resolve;
        return handle;
    };
    calls.setDisplayDepthSurfaceMTL = [](RenderSurfaceBase* existing, const DisplaySurfaceDesc& desc,
                                         const std::shared_ptr<mtlkit::MTLTexture>& depth,
                                         const std::shared_ptr<mtlkit::MTLTexture>& stencil) {
        RenderSurfaceBase* handle = MakeOrReuse(existing, false, apiMetal, 0, desc);
        AsTestSurface(handle)->texture = depth;
        AsTestSurface(handle)->second = stencil;
        return handle;
    };
    calls.createEmptyDisplaySurfaceMTL = [](const DisplaySurfaceDesc& desc, bool color) {
        // Passing no existing handle makes this allocate on every call, and the new surface starts
        // without textures.
        return MakeOrReuse(nullptr, color, apiMetal, 0, desc);
    };
    calls.destroyDisplaySurfaceMTL = [](RenderSurfaceBase* surface) { DestroySurface(surface); };
    calls.beginDisplayFrameMTL = [](RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frame) {
        s_TestEngine.calls.push_back("begin frame " + std::to_string(frame));
        s_TestEngine.targetColor = color;
        s_TestEngine.targetDepth = depth;
        // A new command buffer for each frame. getCurrentCommandBufferMTL hands out the one of the
        // frame begun last, or null before the first frame.
        s_TestEngine.commandBuffer = GetMetalCommandQueue()->commandBuffer();
    };
    calls.getCurrentCommandBufferMTL = [] { return s_TestEngine.commandBuffer; };
    calls.frameCompletedMTL = [](uint32_t frame) {
        // One lock covers both pushes, so entry i of completedOnMainThread always belongs to entry
        // i of completedFrames.
        std::lock_guard<std::mutex> lock(s_TestEngineCompletionMutex);
        s_TestEngine.completedFrames.push_back(frame);
        s_TestEngine.completedOnMainThread.push_back(IsMainThread());
    };
    calls.setCurrentDisplayBuffersMTL = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        s_TestEngine.targetColor = color;
        s_TestEngine.targetDepth = depth;
    };
    calls.setDisplayRenderTargetMTL = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        s_TestEngine.targetColor = color;
        s_TestEngine.targetDepth = depth;
    };
    // Unlike the GL version this only records the sizes in the same text form; nothing is drawn.
    calls.blitToSystemBufferMTL = [](const std::shared_ptr<mtlkit::MTLTexture>&, uint32_t targetWidth,
                                     uint32_t targetHeight, uint32_t systemWidth, uint32_t systemHeight) {
        s_TestEngine.calls.push_back("blit " + std::to_string(targetWidth) + "x" + std::to_string(targetHeight) +
                                     " -> " + std::to_string(systemWidth) + "x" + std::to_string(systemHeight));
    };
    // Everything above changed a local copy; the shell sees the new entries from this call on.
    SetEngineCalls(calls);

    AppControllerFacts facts = GetAppControllerFacts();
    facts.isEngineReady = [] { return s_TestEngine.engineReady; };
    facts.setSuppressPresent = [](bool suppress) { s_TestEngine.suppressPresent = suppress; };
    // Frames are only counted, so a test can tell whether and how often the shell asked for one.
    facts.runFrame = [](bool) { ++s_TestEngine.framesRun; };
    SetAppControllerFacts(facts);
}
