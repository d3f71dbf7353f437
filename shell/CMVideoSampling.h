// CMVideoSampling: a frame's image turned into a texture the engine can draw, through a texture cache of the
// selected rendering API. The state keeps the last image and its texture alive while they are in use.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/CVTextureCache.h"

struct CMVideoSampling
{
    CVTextureCacheRef cvTextureCache;
    CVTextureRef cvTextureCacheTexture;
    std::shared_ptr<ioskit::CVPixelBuffer> cvImageBuffer;
    // Without texture caches: the front and back textures of the two-texture upload (0 when unused).
    uint32_t glTex[2] = {0, 0};
};

// Clears the state and makes the texture cache when texture caches are supported, else the two GL textures.
void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// The frame's native texture (GL name, or the Metal texture's address under Metal), 0 when none could be made;
// the frame's size goes to the outputs.
uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const std::shared_ptr<ioskit::CVPixelBuffer>& frame,
                                       int32_t* outWidth, int32_t* outHeight);
uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
// Releases the image, its texture and the cache, in that order, then deletes the two GL textures.
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
