// ContextLoss: empties the current context as losing it would, so that code keeping stale GL names shows it.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <vector>

namespace eagl
{

// Objects that outlive the loss: the display's own, which the windowing layer keeps.
struct ContextLossKeepList
{
    std::vector<GLuint> textures;
    std::vector<GLuint> renderbuffers;
    std::vector<GLuint> framebuffers;
};

// Deletes every texture, buffer, renderbuffer, framebuffer, program and shader of the current context (and, on
// an OpenGL ES 3.0 context, every vertex array, transform feedback, sampler and query) except the kept ones.
// Names GL hands out afterwards may be the deleted ones again. Returns how many objects went; 0 without a
// current context.
size_t LoseCurrentContextObjects(const ContextLossKeepList& keep);

} // namespace eagl
