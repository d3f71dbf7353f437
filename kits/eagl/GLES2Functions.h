// GLES2Functions: the table of OpenGL ES 2.0 entry points every GL call of the engine goes through.
#pragma once

#include <GLES2/gl2.h>

namespace eagl
{

// X(name) for each OpenGL ES 2.0 core function glName.
// clang-format off
#define EAGL_GLES2_ENTRIES(X) \
    X(ActiveTexture) X(AttachShader) X(BindAttribLocation) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) \
    X(BindTexture) X(BlendColor) X(BlendEquation) X(BlendEquationSeparate) X(BlendFunc) X(BlendFuncSeparate) \
    X(BufferData) X(BufferSubData) X(CheckFramebufferStatus) X(Clear) X(ClearColor) X(ClearDepthf) \
    X(ClearStencil) X(ColorMask) X(CompileShader) X(CompressedTexImage2D) X(CompressedTexSubImage2D) X(CopyTexImage2D) \
    X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers) X(DeleteFramebuffers) \
    X(DeleteProgram) X(DeleteRenderbuffers) X(DeleteShader) X(DeleteTextures) X(DepthFunc) X(DepthMask) \
    X(DepthRangef) X(DetachShader) X(Disable) X(DisableVertexAttribArray) X(DrawArrays) X(DrawElements) \
    X(Enable) X(EnableVertexAttribArray) X(Finish) X(Flush) X(FramebufferRenderbuffer) X(FramebufferTexture2D) \
    X(FrontFace) X(GenBuffers) X(GenerateMipmap) X(GenFramebuffers) X(GenRenderbuffers) X(GenTextures) \
    X(GetActiveAttrib) X(GetActiveUniform) X(GetAttachedShaders) X(GetAttribLocation) X(GetBooleanv) X(GetBufferParameteriv) \
    X(GetError) X(GetFloatv) X(GetFramebufferAttachmentParameteriv) X(GetIntegerv) X(GetProgramiv) X(GetProgramInfoLog) \
    X(GetRenderbufferParameteriv) X(GetShaderiv) X(GetShaderInfoLog) X(GetShaderPrecisionFormat) X(GetShaderSource) X(GetString) \
    X(GetTexParameterfv) X(GetTexParameteriv) X(GetUniformfv) X(GetUniformiv) X(GetUniformLocation) X(GetVertexAttribfv) \
    X(GetVertexAttribiv) X(GetVertexAttribPointerv) X(Hint) X(IsBuffer) X(IsEnabled) X(IsFramebuffer) \
    X(IsProgram) X(IsRenderbuffer) X(IsShader) X(IsTexture) X(LineWidth) X(LinkProgram) \
    X(PixelStorei) X(PolygonOffset) X(ReadPixels) X(ReleaseShaderCompiler) X(RenderbufferStorage) X(SampleCoverage) \
    X(Scissor) X(ShaderBinary) X(ShaderSource) X(StencilFunc) X(StencilFuncSeparate) X(StencilMask) \
    X(StencilMaskSeparate) X(StencilOp) X(StencilOpSeparate) X(TexImage2D) X(TexParameterf) X(TexParameterfv) \
    X(TexParameteri) X(TexParameteriv) X(TexSubImage2D) X(Uniform1f) X(Uniform1fv) X(Uniform1i) \
    X(Uniform1iv) X(Uniform2f) X(Uniform2fv) X(Uniform2i) X(Uniform2iv) X(Uniform3f) \
    X(Uniform3fv) X(Uniform3i) X(Uniform3iv) X(Uniform4f) X(Uniform4fv) X(Uniform4i) \
    X(Uniform4iv) X(UniformMatrix2fv) X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram) X(ValidateProgram) \
    X(VertexAttrib1f) X(VertexAttrib1fv) X(VertexAttrib2f) X(VertexAttrib2fv) X(VertexAttrib3f) X(VertexAttrib3fv) \
    X(VertexAttrib4f) X(VertexAttrib4fv) X(VertexAttribPointer) X(Viewport)
// clang-format on

// One pointer per entry point, starting at the library's own function. Test tools swap entries
// (tracing, capability overrides) and put them back, so callers never notice the difference.
struct GLES2Functions
{
#define EAGL_GLES2_MEMBER(name) decltype(&::gl##name) name = &::gl##name;
    EAGL_GLES2_ENTRIES(EAGL_GLES2_MEMBER)
#undef EAGL_GLES2_MEMBER
};

// The process's table: call as eagl::gl2.Clear(GL_COLOR_BUFFER_BIT).
extern GLES2Functions gl2;

} // namespace eagl
