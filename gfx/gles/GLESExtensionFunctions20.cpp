// GLESExtensionFunctions20: the OpenGL ES 2.0 extension table and its multisampling detection.
#include "gfx/gles/GLESExtensionFunctions.h"

#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESVendorDetection.h"

#include <GLES2/gl2ext.h>

#include <string>

namespace
{
// Fills the ES 2.0 table by name, trying vendor spellings where an entry has several, and then
// makes that table the active one. Multisampling is a second pass over the same table: it writes
// entries and capability flags together, so that a flag is raised only when its functions were
// found. Loading has to come first, because it clears the table.
const char* const kEntrySuffixes[] = {"KHR", "OES", "EXT", "NV"};

// The plain name first, then each suffix in turn; the first found is kept.
template <typename Function>
void LookupWithSuffixes(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(LookupGLFunction(name));
    for (const char* suffix : kEntrySuffixes)
    {
        if (entry != nullptr)
            return;
        // For glMapBufferRange the tries are glMapBufferRange, then glMapBufferRangeKHR, OES, EXT
        // and NV. When the last one fails too, the entry is left null.
        entry = reinterpret_cast<Function>(LookupGLFunction((std::string(name) + suffix).c_str()));
    }
}

template <typename Function>
void Lookup(Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(LookupGLFunction(name));
}
} // namespace

void LoadGLES20ExtensionFunctions(GLESExtensionFunctions& table)
{
    // Drops entries of an earlier load, the multisampling ones included, so detection must be run
    // again after each load.
    table = GLESExtensionFunctions{};
    LoadGLESCommonEntryPoints(table);
    LookupWithSuffixes(table.GenQueries, "glGenQueries");
    LookupWithSuffixes(table.DeleteQueries, "glDeleteQueries");
    LookupWithSuffixes(table.BeginQuery, "glBeginQuery");
    LookupWithSuffixes(table.EndQuery, "glEndQuery");
    LookupWithSuffixes(table.GetQueryObjectuiv, "glGetQueryObjectuiv");
    LookupWithSuffixes(table.MapBufferRange, "glMapBufferRange");
    LookupWithSuffixes(table.FlushMappedBufferRange, "glFlushMappedBufferRange");
    LookupWithSuffixes(table.UnmapBuffer, "glUnmapBuffer");
    Lookup(table.GetProgramBinary, "glGetProgramBinaryOES");
    Lookup(table.ProgramBinary, "glProgramBinaryOES");
    LookupWithSuffixes(table.DiscardFramebuffer, "glDiscardFramebufferEXT");
    LookupWithSuffixes(table.MapBuffer, "glMapBufferOES");
    LookupWithSuffixes(table.DrawBuffers, "glDrawBuffersNV");
    SetActiveGLESExtensions(&table);
}

void DetectGLES20Multisampling(GLESExtensionFunctions& table, GraphicsCaps& caps)
{
    if (QueryGLESExtension("GL_APPLE_framebuffer_multisample"))
    {
        Lookup(table.RenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
        Lookup(table.ResolveMultisampleFramebuffer, "glResolveMultisampleFramebufferAPPLE");
        // Storage and resolve are useful only together: with one missing, both go back to null and
        // the flag is not raised.
        if (table.RenderbufferStorageMultisample != nullptr && table.ResolveMultisampleFramebuffer != nullptr)
        {
            caps.hasAppleMultisample = true;
            caps.maxSamplesQuery = GL_MAX_SAMPLES_APPLE;
        }
        else
        {
            table.RenderbufferStorageMultisample = nullptr;
            table.ResolveMultisampleFramebuffer = nullptr;
        }
    }
    const bool img = QueryGLESExtension("GL_IMG_multisampled_render_to_texture");
    if (img || QueryGLESExtension("GL_EXT_multisampled_render_to_texture"))
    {
        // Looked up into locals, so that an incomplete pair leaves the Apple storage entry found
        // above untouched.
        decltype(table.RenderbufferStorageMultisample) storage = nullptr;
        decltype(table.FramebufferTexture2DMultisample) attach = nullptr;
        Lookup(storage, img ? "glRenderbufferStorageMultisampleIMG" : "glRenderbufferStorageMultisampleEXT");
        Lookup(attach, img ? "glFramebufferTexture2DMultisampleIMG" : "glFramebufferTexture2DMultisampleEXT");
        if (storage != nullptr && attach != nullptr)
        {
            // When both kinds are present this storage function and its sample query replace the
            // Apple ones, while the Apple flag and resolve entry stay set.
            table.RenderbufferStorageMultisample = storage;
            table.FramebufferTexture2DMultisample = attach;
            caps.hasMultisampleRenderToTextureExt = true;
            // The query token must come from the same extension as the functions; IMG wins when
            // both are listed.
            caps.maxSamplesQuery = img ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES_EXT;
        }
        else
        {
            table.FramebufferTexture2DMultisample = nullptr;
        }
    }
    caps.hasMultisampleRenderToTexture = caps.hasMultisampleRenderToTextureExt;
    caps.hasMultisampleBuffers = caps.hasAppleMultisample || caps.hasMultisampleRenderToTextureExt;
}
