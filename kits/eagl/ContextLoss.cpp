// ContextLoss: every object of the current context is found by asking GL about each name and deleted.
#include "kits/eagl/ContextLoss.h"

#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <algorithm>

namespace eagl
{
namespace
{
// Drivers hand out small names first; the scan reaches twice past the highest name found, at least this far.
constexpr GLuint kMinimumScannedName = 4096;
// Bounds the scan when a driver hands out very large names, and keeps name * 2 far from
// overflowing.
constexpr GLuint kMaximumScannedName = 1u << 22;

// Walks the names upwards from 1, as 0 is never an object name, and moves the end of the scan
// further out as objects turn up. Returns the number deleted, without the kept ones.
template <typename IsObject, typename DeleteObject>
size_t DeleteObjectsOfKind(IsObject isObject, DeleteObject deleteObject, const std::vector<GLuint>& keep)
{
    size_t deleted = 0;
    GLuint limit = kMinimumScannedName;
    for (GLuint name = 1; name <= limit; ++name)
    {
        if (isObject(name) != GL_TRUE)
            continue;
        // A find at 100 leaves the limit at 4096, since 200 is less; a find at 3000 raises it to
        // 6000. This comes before the keep check so that a kept object extends the scan too.
        limit = std::min(kMaximumScannedName, std::max(limit, name * 2));
        if (std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        deleteObject(name);
        ++deleted;
    }
    return deleted;
}
} // namespace

size_t LoseCurrentContextObjects(const ContextLossKeepList& keep)
{
    EAGLContext* context = EAGLContext::CurrentContext();
    if (context == nullptr)
        return 0;
    // Passed for the kinds of object that the keep list has no entry for.
    const std::vector<GLuint> none;
    // A program in use would only be marked for deletion.
    gl2.UseProgram(0);
    size_t deleted = 0;
    deleted += DeleteObjectsOfKind(gl2.IsTexture, [](GLuint n) { gl2.DeleteTextures(1, &n); }, keep.textures);
    deleted += DeleteObjectsOfKind(gl2.IsBuffer, [](GLuint n) { gl2.DeleteBuffers(1, &n); }, none);
    deleted += DeleteObjectsOfKind(gl2.IsFramebuffer, [](GLuint n) { gl2.DeleteFramebuffers(1, &n); },
                                   keep.framebuffers);
    deleted += DeleteObjectsOfKind(gl2.IsRenderbuffer, [](GLuint n) { gl2.DeleteRenderbuffers(1, &n); },
                                   keep.renderbuffers);
    // Programs go before shaders: a shader still attached to a program would only be marked for
    // deletion, while deleting the program detaches it.
    deleted += DeleteObjectsOfKind(gl2.IsProgram, [](GLuint n) { gl2.DeleteProgram(n); }, none);
    deleted += DeleteObjectsOfKind(gl2.IsShader, [](GLuint n) { gl2.DeleteShader(n); }, none);
    // Decided by the API the context was created with, not by the driver's version.
    if (context->API() >= kEAGLRenderingAPIOpenGLES3)
    {
        // With the default vertex array bound, none of those deleted next is the current one.
        // Buffers deleted above that another vertex array still refers to give up their storage
        // only when that array goes.
        gl3.BindVertexArray(0);
        deleted += DeleteObjectsOfKind(gl3.IsVertexArray, [](GLuint n) { gl3.DeleteVertexArrays(1, &n); }, none);
        // Puts the default object back in place before the others are deleted, as for vertex
        // arrays.
        gl3.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        deleted += DeleteObjectsOfKind(gl3.IsTransformFeedback,
                                       [](GLuint n) { gl3.DeleteTransformFeedbacks(1, &n); }, none);
        deleted += DeleteObjectsOfKind(gl3.IsSampler, [](GLuint n) { gl3.DeleteSamplers(1, &n); }, none);
        deleted += DeleteObjectsOfKind(gl3.IsQuery, [](GLuint n) { gl3.DeleteQueries(1, &n); }, none);
    }
    return deleted;
}

} // namespace eagl
