// CVTextureCache: textures that share a pixel buffer's image, for either rendering API (the selected one
// decides), over the platform's texture caches.
#pragma once

#include <cstdint>
#include <memory>

namespace ioskit
{
class CVPixelBuffer;
}
namespace mtlkit
{
class MTLTexture;
}
struct TavixDisplaySurfaceBase;

// Caches and their textures are the platform's objects of the selected API, held by these pointers; the caller
// owns what a create returns.
using CVTextureCacheRef = std::shared_ptr<void>;
using CVTextureRef = std::shared_ptr<void>;

// The system-version flag set at start; true on every supported version.
bool IsCVTextureCacheSupported();
void SetCVTextureCacheSupported(bool supported);

// Null when unsupported or when the platform refuses ("Error at CVOpenGLESTextureCacheCreate: %d" for both APIs).
CVTextureCacheRef CreateCVTextureCache();
void FlushCVTextureCache(const CVTextureCacheRef& cache);
// A texture of the image, or null (unsupported, no cache or image, or refused with
// "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d").
CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                             uint32_t width, uint32_t height);
// 0 when unsupported; a programming error under Metal.
uint32_t GetGLTextureFromCVTextureCache(const CVTextureRef& texture);
// A programming error under OpenGL ES.
std::shared_ptr<mtlkit::MTLTexture> GetMetalTextureFromCVTextureCache(const CVTextureRef& texture);
// The Metal texture's address under Metal, else the GL texture name.
uintptr_t GetTextureFromCVTextureCache(const CVTextureRef& texture);
// A 'BGRA' buffer compatible with the selected API, backed like an IOSurface.
std::shared_ptr<ioskit::CVPixelBuffer> CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height);
// A texture that rendering can go into and the CPU can read: the buffer is handed out first.
CVTextureRef CreateReadableRTFromCVTextureCache(const CVTextureCacheRef& cache, uint32_t width, uint32_t height,
                                                std::shared_ptr<ioskit::CVPixelBuffer>* outPixelBuffer);
bool IsCVTextureFlipped(const CVTextureRef& texture);

// For a display surface whose target is to live in a pixel buffer: makes and keeps its cache, buffer and texture.
// False when the surface does not ask for that or no cache could be made; the caller then makes a plain texture.
bool CreateSurfaceTargetFromCVTextureCache(TavixDisplaySurfaceBase& surface);
