// GLESExtensionFunctions30: the OpenGL ES 3.0 table, filled from the core functions.
#include "gfx/gles/GLESExtensionFunctions.h"

#include <GLES3/gl3.h>

// Builds the ES 3.0 table by taking the addresses of core functions directly, while the debug,
// alpha-test and timer entries still come from the lookup by name and may be null. The finished
// table becomes the active one.
void LoadGLES30ExtensionFunctions(GLESExtensionFunctions& table)
{
    // Entries not assigned below stay null, among them MapBuffer, DiscardFramebuffer, DrawBuffers
    // and the two multisampling entries other than the storage one.
    table = GLESExtensionFunctions{};
    LoadGLESCommonEntryPoints(table);
    table.GenQueries = &glGenQueries;
    table.DeleteQueries = &glDeleteQueries;
    table.BeginQuery = &glBeginQuery;
    table.EndQuery = &glEndQuery;
    table.GetQueryObjectuiv = &glGetQueryObjectuiv;
    table.GetProgramBinary = &glGetProgramBinary;
    table.ProgramBinary = &glProgramBinary;
    table.GetActiveUniformBlockiv = &glGetActiveUniformBlockiv;
    table.GetActiveUniformBlockName = &glGetActiveUniformBlockName;
    table.UniformBlockBinding = &glUniformBlockBinding;
    table.GetActiveUniformsiv = &glGetActiveUniformsiv;
    table.BindBufferBase = &glBindBufferBase;
    table.MapBufferRange = &glMapBufferRange;
    table.FlushMappedBufferRange = &glFlushMappedBufferRange;
    table.UnmapBuffer = &glUnmapBuffer;
    table.RenderbufferStorageMultisample = &glRenderbufferStorageMultisample;
    SetActiveGLESExtensions(&table);
}
