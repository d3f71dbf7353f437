// TextureCache: CoreVideo's OpenGL ES texture cache: GL textures made from pixel buffers, read back into them
// on a flush.
#pragma once

#include "kits/ios/PixelBuffer.h"

#include <GLES2/gl2.h>

#include <memory>
#include <mutex>
#include <vector>

namespace eagl
{

class EAGLContext;

// The texture belongs to the cache's context and is deleted, in that context, with this object.
class CVOpenGLESTexture
{
public:
    CVOpenGLESTexture(std::shared_ptr<EAGLContext> context, std::shared_ptr<ioskit::CVPixelBuffer> image, GLenum target,
                      GLuint name);
    ~CVOpenGLESTexture();
    CVOpenGLESTexture(const CVOpenGLESTexture&) = delete;
    CVOpenGLESTexture& operator=(const CVOpenGLESTexture&) = delete;

    GLenum Target() const { return m_Target; }
    GLuint Name() const { return m_Name; }
    // Rows run from the image's top row up, the same order as the pixel buffer's, so never flipped.
    bool IsFlipped() const { return false; }
    const std::shared_ptr<ioskit::CVPixelBuffer>& Image() const { return m_Image; }
    // Copies the texture's pixels into the pixel buffer (in the cache's context).
    bool ReadBackIntoImage();

private:
    std::shared_ptr<EAGLContext> m_Context;
    std::shared_ptr<ioskit::CVPixelBuffer> m_Image;
    GLenum m_Target = GL_TEXTURE_2D;
    GLuint m_Name = 0;
};

class CVOpenGLESTextureCache
{
public:
    explicit CVOpenGLESTextureCache(std::shared_ptr<EAGLContext> context) : m_Context(std::move(context)) {}

    const std::shared_ptr<EAGLContext>& Context() const { return m_Context; }
    void Remember(const std::shared_ptr<CVOpenGLESTexture>& texture);
    // The textures still alive.
    std::vector<std::shared_ptr<CVOpenGLESTexture>> LiveTextures();

private:
    std::shared_ptr<EAGLContext> m_Context;
    std::mutex m_Mutex;
    std::vector<std::weak_ptr<CVOpenGLESTexture>> m_Textures;
};

// kCVReturnInvalidArgument without a context.
ioskit::CVReturn CVOpenGLESTextureCacheCreate(std::shared_ptr<EAGLContext> context,
                                              std::shared_ptr<CVOpenGLESTextureCache>* outCache);
// A 2D texture of the image's pixels. The image must be OpenGL ES compatible, 'BGRA', of the given size, and
// asked for as plane 0, GL_RGBA from GL_BGRA_EXT unsigned bytes; anything else fails with nothing made.
ioskit::CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const std::shared_ptr<CVOpenGLESTextureCache>& cache,
                                                              const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                                              GLenum target, GLint internalFormat, GLsizei width,
                                                              GLsizei height, GLenum format, GLenum type, size_t plane,
                                                              std::shared_ptr<CVOpenGLESTexture>* outTexture);
// What was rendered into the cache's textures reaches their pixel buffers.
void CVOpenGLESTextureCacheFlush(const std::shared_ptr<CVOpenGLESTextureCache>& cache, uint64_t options);

} // namespace eagl
