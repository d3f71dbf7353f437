// CMVideoSampling: frames into textures through the selected API's texture cache, or through two GL textures
// uploaded in turn when there are no texture caches.
#include "shell/CMVideoSampling.h"

#include <utility>
#include <vector>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "kits/ios/PixelBuffer.h"
#include "player/PlayerBridge.h"
#include "shell/GlesHelper.h"

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->glTex[0] = sampling->glTex[1] = 0;
    if (IsCVTextureCacheSupported())
        sampling->cvTextureCache = CreateCVTextureCache();
    else
    {
        GLuint names[2] = {0, 0};
        glGenTextures(2, names);
        GLESCheckError(__FILE__, __LINE__);
        sampling->glTex[0] = names[0];
        sampling->glTex[1] = names[1];
    }
}

uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const std::shared_ptr<ioskit::CVPixelBuffer>& frame,
                                       int32_t* outWidth, int32_t* outHeight)
{
    sampling->cvImageBuffer.reset();
    if (frame == nullptr)
        return 0;
    const uint32_t width = frame->Width();
    const uint32_t height = frame->Height();
    *outWidth = static_cast<int32_t>(width);
    *outHeight = static_cast<int32_t>(height);

    uintptr_t result = 0;
    if (IsCVTextureCacheSupported())
    {
        // The previous frame's texture goes back to the cache before the new one is made.
        if (sampling->cvTextureCacheTexture != nullptr)
        {
            sampling->cvTextureCacheTexture.reset();
            FlushCVTextureCache(sampling->cvTextureCache);
        }
        sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, frame, width, height);
        result = CMVideoSampling_LastSampledTexture(sampling);
    }
    else if (sampling->glTex[1] != 0)
    {
        // OpenGL ES takes BGRA bytes only with a matching internal format, which the RGBA texture the engine
        // samples is not: the copy is swapped to RGBA, giving the texture the same texels.
        std::vector<uint8_t> bytes = frame->CopyBytes();
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            std::swap(bytes[i], bytes[i + 2]);
        glBindTexture(GL_TEXTURE_2D, sampling->glTex[1]);
        GLESCheckError(__FILE__, __LINE__);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        GLESCheckError(__FILE__, __LINE__);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, bytes.data());
        GLESCheckError(__FILE__, __LINE__);
        std::swap(sampling->glTex[0], sampling->glTex[1]);
        result = sampling->glTex[0];
    }
    sampling->cvImageBuffer = frame;

    const int32_t api = GetSelectedRenderingAPI();
    if (result != 0 && (api == 2 || api == 3))
    {
        const GLuint name = static_cast<GLuint>(result);
        glBindTexture(GL_TEXTURE_2D, name);
        GLESCheckError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLESCheckError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLESCheckError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLESCheckError(__FILE__, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLESCheckError(__FILE__, __LINE__);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLESCheckError(__FILE__, __LINE__);
    }
    return result;
}

uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture != nullptr)
        return GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    // The two-texture path's last upload is the front texture once a frame has been sampled.
    return sampling->cvImageBuffer != nullptr ? sampling->glTex[0] : 0;
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture.reset();
    sampling->cvTextureCache.reset();
    if (sampling->glTex[0] != 0 || sampling->glTex[1] != 0)
    {
        const GLuint names[2] = {sampling->glTex[0], sampling->glTex[1]};
        glDeleteTextures(2, names);
        GLESCheckError(__FILE__, __LINE__);
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}
