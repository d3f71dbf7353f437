// TavixDisplaySurface: the record of everything needed to draw a frame for one screen, per rendering API,
// and the wanted-surface parameters a rebuild applies.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/RenderSurface.h"

namespace eagl
{
class EAGLContext;
class EAGLDrawable;
}
namespace ioskit
{
class CVPixelBuffer;
}
namespace mtlkit
{
class CAMetalDrawable;
class CAMetalLayer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
}

// Rendering API codes; 0 until one is chosen.
enum : int32_t
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The head shared by both surface kinds. Handles are the engine's and freed through its bridge.
struct TavixDisplaySurfaceBase
{
    RenderSurfaceBase* renderColorBuffer = nullptr; // the engine renders the frame into these two
    RenderSurfaceBase* renderDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr; // the screen's own buffer; set only with an offscreen target
    RenderSurfaceBase* systemDepthBuffer = nullptr; // an empty depth companion, set with systemColorBuffer

    std::shared_ptr<void> cvTextureCache;           // when the offscreen target lives in a pixel buffer
    std::shared_ptr<void> cvTextureCacheTexture;    // the texture made from that pixel buffer
    std::shared_ptr<ioskit::CVPixelBuffer> cvPixelBuffer;

    uint32_t targetWidth = 0;  // rendering resolution, pixels
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0;  // the screen buffer, pixels
    uint32_t systemHeight = 0;
    int32_t msaaSamples = 0;   // 0 or 1: no multisampled target
    int32_t useCVTextureCache = 0;
    int32_t use32bitColor = 0; // else 16-bit colour (OpenGL ES only)
    int32_t use24bitDepth = 0; // 24-bit depth with stencil, else 16-bit depth
    int32_t allowScreenshot = 0; // set on the main surface once graphics run
    int32_t api = 0;

    virtual ~TavixDisplaySurfaceBase() = default;
};

// The target needs a texture of its own: a size other than the screen's, or a pixel buffer behind it.
inline bool SurfaceNeedsOffscreenTarget(const TavixDisplaySurfaceBase& surface)
{
    return surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight ||
           surface.useCVTextureCache != 0;
}

// GL names are 0 when the object does not exist.
struct TavixDisplaySurfaceGLES : TavixDisplaySurfaceBase
{
    eagl::EAGLDrawable* layer = nullptr; // the view's layer; borrowed, the view owns it
    std::shared_ptr<eagl::EAGLContext> context; // shares objects with the main context
    uint32_t layerFramebuffer = 0;
    uint32_t layerColorRenderbuffer = 0; // storage is the layer
    uint32_t offscreenFramebuffer = 0;
    uint32_t offscreenColorTexture = 0;
    uint32_t multisampleFramebuffer = 0;
    uint32_t multisampleColorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0; // attached to whichever framebuffer is drawn into
    uint32_t colorInternalFormat = 0;
    uint32_t depthInternalFormat = 0;
};

struct TavixDisplaySurfaceMTL : TavixDisplaySurfaceBase
{
    std::shared_ptr<mtlkit::CAMetalLayer> layer;
    std::shared_ptr<mtlkit::MTLDevice> device;
    std::shared_ptr<mtlkit::MTLCommandQueue> commandQueue;
    std::shared_ptr<mtlkit::CAMetalDrawable> drawable;   // of the current frame; none between frames
    std::shared_ptr<mtlkit::MTLTexture> drawableTexture; // likewise
    std::shared_ptr<mtlkit::MTLTexture> targetColorRT;   // none when rendering goes straight to the drawable
    std::shared_ptr<mtlkit::MTLTexture> targetAAColorRT; // none without multisampling
    std::shared_ptr<mtlkit::MTLTexture> depthTexture;    // pixel format 252
    std::shared_ptr<mtlkit::MTLTexture> stencilTexture;  // pixel format 253
    uint32_t colorPixelFormat = 0;
};

// What a rebuild of a surface is to produce; a render delegate may change it before it is applied.
struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t targetWidth = 0;  // 0 or less: the screen's width
    int32_t targetHeight = 0; // 0 or less: the screen's height
    bool colorIs32Bit = false;
    bool depthIs24Bit = false;
    bool textureCacheBacked = false;
};
