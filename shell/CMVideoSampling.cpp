// CMVideoSampling: frames into textures through the selected API's texture cache.
#include "shell/CMVideoSampling.h"

#include "kits/ios/PixelBuffer.h"

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    if (IsCVTextureCacheSupported())
        sampling->cvTextureCache = CreateCVTextureCache();
}

uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const std::shared_ptr<ioskit::CVPixelBuffer>& frame,
                                       int32_t* outWidth, int32_t* outHeight)
{
    if (frame == nullptr)
        return 0;
    const uint32_t width = frame->Width();
    const uint32_t height = frame->Height();
    *outWidth = static_cast<int32_t>(width);
    *outHeight = static_cast<int32_t>(height);
    // The previous frame's texture goes back to the cache before the new one is made.
    sampling->cvTextureCacheTexture.reset();
    sampling->cvImageBuffer = frame;
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, frame, width, height);
    return CMVideoSampling_LastSampledTexture(sampling);
}

uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture.reset();
    sampling->cvTextureCache.reset();
}
