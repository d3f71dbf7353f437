// TextureCache: CoreVideo's OpenGL ES texture cache over pixel buffers in host memory.
#include "kits/eagl/TextureCache.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace eagl
{
namespace
{
// Makes the cache's context current for the scope, restoring the previous one.
class TextureCacheContextScope
{
public:
    // Does nothing when the context is already current, so the destructor then has nothing to
    // restore.
    explicit TextureCacheContextScope(const std::shared_ptr<EAGLContext>& context)
    {
        EAGLContext* current = EAGLContext::CurrentContext();
        if (current == context.get())
            return;
        // A strong reference, which keeps the previous context alive until the scope ends.
        if (current != nullptr)
            m_Previous = current->shared_from_this();
        m_Switched = EAGLContext::SetCurrentContext(context);
    }
    ~TextureCacheContextScope()
    {
        if (m_Switched)
            EAGLContext::SetCurrentContext(m_Previous);
    }
    bool Current() const { return m_Switched || m_Previous == nullptr; }

private:
    std::shared_ptr<EAGLContext> m_Previous;
    bool m_Switched = false;
};

// BGRA <-> RGBA: the same swap both ways.
void TextureCacheSwapRedBlue(std::vector<uint8_t>& bytes)
{
    // Swaps bytes 0 and 2 of each pixel, so 10 20 30 40 becomes 30 20 10 40; leftover bytes short
    // of a whole pixel stay as they are.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        std::swap(bytes[i], bytes[i + 2]);
}
} // namespace

CVOpenGLESTexture::CVOpenGLESTexture(std::shared_ptr<EAGLContext> context, std::shared_ptr<ioskit::CVPixelBuffer> image,
                                     GLenum target, GLuint name)
    : m_Context(std::move(context)), m_Image(std::move(image)), m_Target(target), m_Name(name)
{
}

CVOpenGLESTexture::~CVOpenGLESTexture()
{
    if (m_Name == 0 || m_Context == nullptr)
        return;
    // A texture name means something only to its own context, so the delete runs in that one,
    // whichever context the last owner had current.
    TextureCacheContextScope scope(m_Context);
    gl2.DeleteTextures(1, &m_Name);
}

// OpenGL ES has no call that reads a texture directly, so the texture is attached to a temporary
// framebuffer and read with glReadPixels. If that framebuffer is not complete, this returns false
// and the image keeps its bytes.
bool CVOpenGLESTexture::ReadBackIntoImage()
{
    TextureCacheContextScope scope(m_Context);
    GLint previousFramebuffer = 0;
    gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    gl2.GenFramebuffers(1, &framebuffer);
    gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl2.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Target, m_Name, 0);
    const bool complete = gl2.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    std::vector<uint8_t> pixels(static_cast<size_t>(m_Image->Width()) * m_Image->Height() * 4);
    if (complete)
    {
        GLint previousAlignment = 4;
        gl2.GetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
        // Rows must land without gaps: with an alignment of 8, an image 3 pixels wide and 2 rows
        // high would put its second row at byte 16, not 12, and run past the 24 byte buffer.
        gl2.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl2.ReadPixels(0, 0, static_cast<GLsizei>(m_Image->Width()), static_cast<GLsizei>(m_Image->Height()), GL_RGBA,
                       GL_UNSIGNED_BYTE, pixels.data());
        gl2.PixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    }
    // Runs on both outcomes, so a failed check does not leave the temporary framebuffer bound or
    // undeleted.
    gl2.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    gl2.DeleteFramebuffers(1, &framebuffer);
    if (!complete)
        return false;
    TextureCacheSwapRedBlue(pixels);
    return m_Image->ReplaceBytes(pixels);
}

// Keeps a weak pointer, so the cache does not prolong a texture's life; dropping expired ones at
// each insert stops the list from growing with every texture made.
void CVOpenGLESTextureCache::Remember(const std::shared_ptr<CVOpenGLESTexture>& texture)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_Textures, [](const std::weak_ptr<CVOpenGLESTexture>& t) { return t.expired(); });
    m_Textures.push_back(texture);
}

// Strong references let the caller work on the textures after the lock is released, without one
// being destroyed midway.
std::vector<std::shared_ptr<CVOpenGLESTexture>> CVOpenGLESTextureCache::LiveTextures()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::shared_ptr<CVOpenGLESTexture>> live;
    for (const std::weak_ptr<CVOpenGLESTexture>& texture : m_Textures)
        if (std::shared_ptr<CVOpenGLESTexture> alive = texture.lock())
            live.push_back(std::move(alive));
    return live;
}

ioskit::CVReturn CVOpenGLESTextureCacheCreate(std::shared_ptr<EAGLContext> context,
                                              std::shared_ptr<CVOpenGLESTextureCache>* outCache)
{
    if (outCache == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outCache = nullptr;
    if (context == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outCache = std::make_shared<CVOpenGLESTextureCache>(std::move(context));
    return ioskit::kCVReturnSuccess;
}

// Copies the whole image into a new texture. The two share no memory, so what is drawn into the
// texture reaches the image only through ReadBackIntoImage. The output is nulled before the other
// checks, so a failed call does not leave an old texture in it.
ioskit::CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const std::shared_ptr<CVOpenGLESTextureCache>& cache,
                                                              const std::shared_ptr<ioskit::CVPixelBuffer>& image,
                                                              GLenum target, GLint internalFormat, GLsizei width,
                                                              GLsizei height, GLenum format, GLenum type, size_t plane,
                                                              std::shared_ptr<CVOpenGLESTexture>* outTexture)
{
    if (outTexture == nullptr)
        return ioskit::kCVReturnInvalidArgument;
    *outTexture = nullptr;
    if (cache == nullptr || image == nullptr || target != GL_TEXTURE_2D || plane != 0)
        return ioskit::kCVReturnInvalidArgument;
    if (!image->Attributes().openGLESCompatibility)
        return ioskit::kCVReturnPixelBufferNotOpenGLCompatible;
    if (image->PixelFormatType() != ioskit::kCVPixelFormatType_32BGRA || internalFormat != GL_RGBA ||
        format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE)
        return ioskit::kCVReturnInvalidPixelFormat;
    // The sign tests come first because a negative size would turn into a large unsigned number in
    // the casts.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) != image->Width() ||
        static_cast<uint32_t>(height) != image->Height())
        return ioskit::kCVReturnInvalidSize;

    TextureCacheContextScope scope(cache->Context());
    if (!scope.Current())
        return ioskit::kCVReturnInvalidArgument;
    std::vector<uint8_t> pixels = image->CopyBytes();
    // Core OpenGL ES 2.0 takes no BGRA upload, so the bytes are swapped here and sent as GL_RGBA,
    // though callers must pass GL_BGRA_EXT.
    TextureCacheSwapRedBlue(pixels);
    GLint previousTexture = 0;
    gl2.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLint previousAlignment = 4;
    gl2.GetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLuint name = 0;
    gl2.GenTextures(1, &name);
    gl2.BindTexture(GL_TEXTURE_2D, name);
    gl2.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl2.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl2.PixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    gl2.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    // From here the object owns the GL name and deletes it in its destructor.
    auto texture = std::make_shared<CVOpenGLESTexture>(cache->Context(), image, GL_TEXTURE_2D, name);
    cache->Remember(texture);
    *outTexture = std::move(texture);
    return ioskit::kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(const std::shared_ptr<CVOpenGLESTextureCache>& cache, uint64_t)
{
    if (cache == nullptr)
        return;
    // A failed read-back is passed over and the remaining textures still get theirs.
    for (const std::shared_ptr<CVOpenGLESTexture>& texture : cache->LiveTextures())
        texture->ReadBackIntoImage();
}

} // namespace eagl
