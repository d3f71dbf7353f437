// CVTextureCache: textures that share a pixel buffer's image, for either rendering API.
#include "shell/CVTextureCache.h"

#include "core/Log.h"
#include "kits/eagl/TextureCache.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/metal/TextureCache.h"
#include "shell/DisplayManager.h"
#include "shell/RenderingAPISelection.h"
#include "shell/TavixDisplaySurface.h"

#include <GLES2/gl2ext.h>

namespace
{
// Wraps the Metal and OpenGL ES texture caches behind one set of functions that pick the kit by
// the selected rendering API. A pixel buffer and a cache give a texture sharing the buffer's
// image, and the getters turn that texture into a GL name or a Metal texture. Cache and texture
// references do not record which kit made them, so the API selected at creation must still be
// selected whenever they are used. The support flag turns creation and flushing off.
bool s_CVTextureCacheSupported = true;

bool CVTextureCacheUsesMetal()
{
    return SelectedRenderingAPI() == apiMetal;
}

// Only writes an assert entry to the log; the getters that call it then return 0 or null
// themselves.
void CVTextureCacheAssert(const char* condition)
{
    WriteLogEntry(condition, 0, __FILE__, __LINE__, kLogModeAssert, 0, 0);
}
} // namespace

bool IsCVTextureCacheSupported()
{
    return s_CVTextureCacheSupported;
}

void SetCVTextureCacheSupported(bool supported)
{
    s_CVTextureCacheSupported = supported;
}

CVTextureCacheRef CreateCVTextureCache()
{
    if (!IsCVTextureCacheSupported())
        return nullptr;
    ioskit::CVReturn status = ioskit::kCVReturnSuccess;
    CVTextureCacheRef cache;
    if (CVTextureCacheUsesMetal())
    {
        // The kit call needs a pointer of its own type to fill, so the result lands in a typed
        // local first and is then stored in the general reference.
        std::shared_ptr<mtlkit::CVMetalTextureCache> metalCache;
        status = mtlkit::CVMetalTextureCacheCreate(GetMetalDevice(), &metalCache);
        cache = metalCache;
    }
    else
    {
        std::shared_ptr<eagl::CVOpenGLESTextureCache> glCache;
        status = eagl::CVOpenGLESTextureCacheCreate(GetMainDisplayGLContext(), &glCache);
        cache = glCache;
    }
    if (status != ioskit::kCVReturnSuccess)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(const CVTextureCacheRef& cache)
{
    if (!IsCVTextureCacheSupported())
        return;
    // The static casts check nothing at run time. They hold because the cache was made under the
    // same API that is selected here.
    if (CVTextureCacheUsesMetal())
        mtlkit::CVMetalTextureCacheFlush(std::static_pointer_cast<mtlkit::CVMetalTextureCache>(cache), 0);
    else
        eagl::CVOpenGLESTextureCacheFlush(std::static_pointer_cast<eagl::CVOpenGLESTextureCache>(cache), 0);
}

CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                             uint32_t width, uint32_t height)
{
    // A null image or cache gives a null texture, so callers can pass on the result of a failed
    // creation without testing it first.
    if (!IsCVTextureCacheSupported() || cache == nullptr || image == nullptr)
        return nullptr;
    ioskit::CVReturn status = ioskit::kCVReturnSuccess;
    CVTextureRef texture;
    if (CVTextureCacheUsesMetal())
    {
        std::shared_ptr<mtlkit::CVMetalTexture> metalTexture;
        status = mtlkit::CVMetalTextureCacheCreateTextureFromImage(std::static_pointer_cast<mtlkit::CVMetalTextureCache>(cache),
                                                                   image, mtlkit::MTLPixelFormatBGRA8Unorm, width, height, 0,
                                                                   &metalTexture);
        texture = metalTexture;
    }
    else
    {
        std::shared_ptr<eagl::CVOpenGLESTexture> glTexture;
        // The buffer's bytes are in BGRA order, which GL_BGRA_EXT describes, while GL_RGBA is the
        // format of the texture. The 0 before the output selects the first plane.
        status = eagl::CVOpenGLESTextureCacheCreateTextureFromImage(
            std::static_pointer_cast<eagl::CVOpenGLESTextureCache>(cache), image, GL_TEXTURE_2D, GL_RGBA,
            static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &glTexture);
        texture = glTexture;
    }
    if (status != ioskit::kCVReturnSuccess)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(const CVTextureRef& texture)
{
    if (!IsCVTextureCacheSupported())
        return 0;
    // A GL name has no meaning under Metal, so asking for one there is logged as an assert and
    // answered with 0.
    if (CVTextureCacheUsesMetal())
    {
        CVTextureCacheAssert("TavixSelectedRenderingAPI() != apiMetal");
        return 0;
    }
    return texture != nullptr ? std::static_pointer_cast<eagl::CVOpenGLESTexture>(texture)->Name() : 0;
}

std::shared_ptr<mtlkit::MTLTexture> GetMetalTextureFromCVTextureCache(const CVTextureRef& texture)
{
    // The mirror case: a Metal texture can only be had while Metal is selected.
    if (!CVTextureCacheUsesMetal())
    {
        CVTextureCacheAssert("TavixSelectedRenderingAPI() == apiMetal");
        return nullptr;
    }
    return texture != nullptr ? std::static_pointer_cast<mtlkit::CVMetalTexture>(texture)->Texture() : nullptr;
}

uintptr_t GetTextureFromCVTextureCache(const CVTextureRef& texture)
{
    // Under Metal the texture's address serves as the handle. It carries no ownership, so the
    // caller has to keep the texture reference for as long as it uses the number.
    if (CVTextureCacheUsesMetal())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture).get());
    return GetGLTextureFromCVTextureCache(texture);
}

std::shared_ptr<ioskit::CVPixelBuffer> CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height)
{
    ioskit::CVPixelBufferAttributes attributes;
    attributes.pixelFormatType = ioskit::kCVPixelFormatType_32BGRA;
    attributes.width = width;
    attributes.height = height;
    // Exactly one of the two compatibility flags is true, following the API selected now, so a
    // buffer made under one API is not marked for the other.
    attributes.metalCompatibility = CVTextureCacheUsesMetal();
    attributes.openGLESCompatibility = !CVTextureCacheUsesMetal();
    attributes.ioSurfaceBacked = true;
    std::shared_ptr<ioskit::CVPixelBuffer> buffer;
    ioskit::CVPixelBufferCreate(width, height, ioskit::kCVPixelFormatType_32BGRA, attributes, &buffer);
    return buffer;
}

CVTextureRef CreateReadableRTFromCVTextureCache(const CVTextureCacheRef& cache, uint32_t width, uint32_t height,
                                                std::shared_ptr<ioskit::CVPixelBuffer>* outPixelBuffer)
{
    std::shared_ptr<ioskit::CVPixelBuffer> buffer = CreatePixelBufferForCVTextureCache(width, height);
    // Handed out before the texture is made, so the caller receives the buffer even if the texture
    // then comes back null.
    if (outPixelBuffer != nullptr)
        *outPixelBuffer = buffer;
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

bool IsCVTextureFlipped(const CVTextureRef& texture)
{
    // No texture counts as not flipped.
    if (texture == nullptr)
        return false;
    if (CVTextureCacheUsesMetal())
        return std::static_pointer_cast<mtlkit::CVMetalTexture>(texture)->IsFlipped();
    return std::static_pointer_cast<eagl::CVOpenGLESTexture>(texture)->IsFlipped();
}

bool CreateSurfaceTargetFromCVTextureCache(TavixDisplaySurfaceBase& surface)
{
    // With the flag set, a new cache replaces the one the surface held. With it clear, a cache
    // already on the surface is used, and without one the result is false.
    if (surface.useCVTextureCache)
        surface.cvTextureCache = CreateCVTextureCache();
    if (surface.cvTextureCache == nullptr)
        return false;
    // The target size must be set on the surface beforehand, since it sizes both the pixel buffer
    // and the texture. The surface keeps the buffer next to the texture that shares its image.
    surface.cvTextureCacheTexture =
        CreateReadableRTFromCVTextureCache(surface.cvTextureCache, surface.targetWidth, surface.targetHeight, &surface.cvPixelBuffer);
    return true;
}
