// GLES3Functions: the table of entry points OpenGL ES 3.0 adds to those of GLES2Functions.
#pragma once

#include <GLES3/gl3.h>

namespace eagl
{

// X(name) for each function glName that OpenGL ES 3.0 adds to 2.0.
// clang-format off
#define EAGL_GLES3_ENTRIES(X) \
    X(ReadBuffer) X(DrawRangeElements) X(TexImage3D) X(TexSubImage3D) X(CopyTexSubImage3D) X(CompressedTexImage3D) \
    X(CompressedTexSubImage3D) X(GenQueries) X(DeleteQueries) X(IsQuery) X(BeginQuery) X(EndQuery) \
    X(GetQueryiv) X(GetQueryObjectuiv) X(UnmapBuffer) X(GetBufferPointerv) X(DrawBuffers) X(UniformMatrix2x3fv) \
    X(UniformMatrix3x2fv) X(UniformMatrix2x4fv) X(UniformMatrix4x2fv) X(UniformMatrix3x4fv) X(UniformMatrix4x3fv) X(BlitFramebuffer) \
    X(RenderbufferStorageMultisample) X(FramebufferTextureLayer) X(MapBufferRange) X(FlushMappedBufferRange) X(BindVertexArray) X(DeleteVertexArrays) \
    X(GenVertexArrays) X(IsVertexArray) X(GetIntegeri_v) X(BeginTransformFeedback) X(EndTransformFeedback) X(BindBufferRange) \
    X(BindBufferBase) X(TransformFeedbackVaryings) X(GetTransformFeedbackVarying) X(VertexAttribIPointer) X(GetVertexAttribIiv) X(GetVertexAttribIuiv) \
    X(VertexAttribI4i) X(VertexAttribI4ui) X(VertexAttribI4iv) X(VertexAttribI4uiv) X(GetUniformuiv) X(GetFragDataLocation) \
    X(Uniform1ui) X(Uniform2ui) X(Uniform3ui) X(Uniform4ui) X(Uniform1uiv) X(Uniform2uiv) \
    X(Uniform3uiv) X(Uniform4uiv) X(ClearBufferiv) X(ClearBufferuiv) X(ClearBufferfv) X(ClearBufferfi) \
    X(GetStringi) X(CopyBufferSubData) X(GetUniformIndices) X(GetActiveUniformsiv) X(GetUniformBlockIndex) X(GetActiveUniformBlockiv) \
    X(GetActiveUniformBlockName) X(UniformBlockBinding) X(DrawArraysInstanced) X(DrawElementsInstanced) X(FenceSync) X(IsSync) \
    X(DeleteSync) X(ClientWaitSync) X(WaitSync) X(GetInteger64v) X(GetSynciv) X(GetInteger64i_v) \
    X(GetBufferParameteri64v) X(GenSamplers) X(DeleteSamplers) X(IsSampler) X(BindSampler) X(SamplerParameteri) \
    X(SamplerParameteriv) X(SamplerParameterf) X(SamplerParameterfv) X(GetSamplerParameteriv) X(GetSamplerParameterfv) X(VertexAttribDivisor) \
    X(BindTransformFeedback) X(DeleteTransformFeedbacks) X(GenTransformFeedbacks) X(IsTransformFeedback) X(PauseTransformFeedback) X(ResumeTransformFeedback) \
    X(GetProgramBinary) X(ProgramBinary) X(ProgramParameteri) X(InvalidateFramebuffer) X(InvalidateSubFramebuffer) X(TexStorage2D) \
    X(TexStorage3D) X(GetInternalformativ)
// clang-format on

// Kept apart from the 2.0 table so that code for a 2.0 device sees the 2.0 headers only.
struct GLES3Functions
{
#define EAGL_GLES3_MEMBER(name) decltype(&::gl##name) name = &::gl##name;
    EAGL_GLES3_ENTRIES(EAGL_GLES3_MEMBER)
#undef EAGL_GLES3_MEMBER
};

// The process's table: call as eagl::gl3.BindVertexArray(vao).
extern GLES3Functions gl3;

} // namespace eagl
