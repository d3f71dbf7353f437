// BuiltinPrograms: the program texts and their life on the main device.
#include "shaders/BuiltinPrograms.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/GraphicsHelper.h"
#include "shaders/IntShader.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderParser.h"
#include "shaders/ShaderProgram.h"
#include "shaders/ShaderRunTime.h"

namespace Shadekiln
{
namespace
{
// The engine's own shaders in the shader language. Each pass has one vertex program with a sub-program per
// device kind: the parse keeps those the device's API may use, and the device takes the first text whose prefix
// it can run. Program texts are quoted strings, so they hold no double quote.
const char kColoredShaderText[] = R"(Shader "Hidden/Internal-Colored" {
Properties {
    _Color ("Color", Color) = (1, 1, 1, 1)
}
SubShader {
    Pass {
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _Color;
};
fragment xlatMtlShaderOutput xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = half4(_mtl_u._Color);
    return _mtl_o;
}
"
            }
        }
    }
}
}
)";

// The GLES texts hold both stages, split by VERTEX and FRAGMENT, while Metal takes its fragment
// stage from the separate "fp" program. The position goes through glstate_matrix_mvp, so whoever
// draws a clip-space quad with it has to set the matrices to suit.
const char kBlitShaderText[] = R"(Shader "Hidden/BlitCopy" {
Properties {
    _MainTex ("Texture", any) = "white" {}
}
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off
        Program "vp" {
            SubProgram "gles3 " {
                "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
out vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
#endif
"
            }
            SubProgram "gles " {
                "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv); }
#endif
"
            }
            SubProgram "metal " {
                "metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float4 _glesVertex [[attribute(0)]];
    float4 _glesMultiTexCoord0 [[attribute(1)]];
};
struct xlatMtlShaderOutput {
    float4 gl_Position [[position]];
    float2 uv;
};
struct xlatMtlShaderUniform {
    float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;
    _mtl_o.uv = _mtl_i._glesMultiTexCoord0.xy;
    return _mtl_o;
}
"
            }
        }
        Program "fp" {
            SubProgram "metal " {
                "metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
    float2 uv;
};
struct xlatMtlShaderOutput {
    half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
    float4 _unused;
};
fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]], sampler _mtlsmp__MainTex [[sampler(0)]]) {
    xlatMtlShaderOutput _mtl_o;
    _mtl_o._glesFragData_0 = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv);
    return _mtl_o;
}
"
            }
        }
    }
}
}
)";

// The run-time shaders of the solid-colour and blit texts, registered by name for fallbacks and UsePass, and
// the vertex program of each one's first pass, drawn with directly.
IntShader* s_ColoredShader = nullptr;
IntShader* s_BlitShader = nullptr;
// Each program pointer holds a reference of its own, taken in FirstPassVertexProgram, and has to
// be given back with ReleaseProgram apart from its shader.
Program* s_ColoredProgram = nullptr;
Program* s_BlitProgram = nullptr;
// The texture ID the blit's GL texture is registered under.
GpuTextureId s_BlitTexture;

// Parses and builds the text into its run-time shader for the device; the parse's and build's messages are
// logged. None when the device can run none of its subshaders.
IntShader* BuildBuiltinShader(GfxDevice& device, const char* shaderText)
{
    ShaderErrorList errors;
    std::vector<std::string> dependencies;
    ParserShader* tree = nullptr;
    // The tree comes back through the reference parameter and belongs to this function, which
    // deletes it once the run-time shader is built.
    IntShader* shader =
        ParseAndBuildShader(shaderText, strlen(shaderText), dependencies, true, tree, errors, device.GetRenderer());
    // The name is asked for without an argument, so it is read straight after the parse, before
    // another text is parsed.
    const std::string shaderName = GetParsedShaderName();
    delete tree;
    // Errors only: that no subshader can run here was printed by the support check, pass by pass.
    for (const ShaderError& error : errors.GetEntries())
        if (!error.warning)
            ErrorString(FormatString("Shader error in '%s': %s at line %d", shaderName.c_str(),
                                     error.message.c_str(), error.line)
                            .c_str());
    // Comes after the log loop, so a text that gave no shader still has its errors printed.
    if (shader == nullptr)
        return nullptr;
    shader->PostLoadSetup();
    // Registered under the parsed name; ReleaseShader takes the entry out again before it deletes
    // the shader.
    RegisterBuiltinRunTimeShader(shaderName, shader);
    return shader;
}

// The vertex program of the active subshader's first pass, with a reference for the caller; none without one.
Program* FirstPassVertexProgram(const IntShader* shader)
{
    // A shader without subshaders is turned away before the active one is asked for.
    if (shader == nullptr || shader->GetSubShaderCount() == 0)
        return nullptr;
    const SubShader& subShader = shader->GetActiveSubShader();
    if (subShader.drawnPassCount == 0)
        return nullptr;
    Program* program = subShader.passes[0]->state.programs[kShaderProgramVertex];
    if (program == nullptr || program->GetSubProgramCount() == 0)
        return nullptr;
    // The caller's reference keeps the program alive independently of the shader it was found in.
    program->AddRef();
    return program;
}

// Clears the caller's pointer, so a second call does nothing. The entry is unregistered first,
// because its name is read from the shader and a lookup must not find a deleted object.
void ReleaseShader(IntShader*& shader)
{
    if (shader == nullptr)
        return;
    UnregisterBuiltinRunTimeShader(shader->name);
    delete shader;
    shader = nullptr;
}

// The last reference: its variants go back to the device that made them.
void ReleaseProgram(Program*& program)
{
    if (program == nullptr)
        return;
    // The static pointer is cleared before the release, so code that runs during it finds null and
    // not a program on its way out.
    Program* released = program;
    program = nullptr;
    released->Release();
}

// Looked up at each call and not stored, because the choice depends on the keywords active at that
// moment.
GpuProgramVariantSet* CurrentVariant(Program* program)
{
    return program != nullptr ? program->GetSubProgram(GetActiveShaderKeywords()) : nullptr;
}

// One quad over clip space, position and first uv per vertex, written into the device's per-frame dynamic buffer.
bool WriteBlitQuad(DynamicVBO& dynamic)
{
    // Five floats per vertex, x, y, z, u, v, going round the quad: (-1, -1) has uv (0, 0) and (1,
    // 1) has uv (1, 1). The whole array is copied in one piece, so the channels requested below
    // must match this layout, position and then uv, 20 bytes per vertex.
    static const float kVertices[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    void* vertices = nullptr;
    if (!dynamic.GetChunk(channels, 4, 0, kDynamicQuads, &vertices, nullptr) || vertices == nullptr)
    {
        // The chunk is closed with zero vertices on failure too, so each GetChunk is paired with a
        // ReleaseChunk.
        dynamic.ReleaseChunk(0, 0);
        return false;
    }
    memcpy(vertices, kVertices, sizeof(kVertices));
    // States how many vertices were written, with no indices; the draw itself comes later, from
    // DrawChunk.
    dynamic.ReleaseChunk(4, 0);
    return true;
}
} // namespace

// Needs a device and otherwise leaves everything null, so it can be called again once there is
// one. If either shader already exists it returns at once, which keeps a repeated call from
// overwriting owned pointers.
void CompileBuiltinPrograms()
{
    if (s_ColoredShader != nullptr || s_BlitShader != nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    s_ColoredShader = BuildBuiltinShader(device, kColoredShaderText);
    s_BlitShader = BuildBuiltinShader(device, kBlitShaderText);
    // A shader that could not be built gives a null program here, and the getters then return null
    // for it.
    s_ColoredProgram = FirstPassVertexProgram(s_ColoredShader);
    s_BlitProgram = FirstPassVertexProgram(s_BlitShader);
    // Only the vertex entry is filled, the other stages stay null. The solid-colour program is
    // made current only if it has a variant for the active keywords.
    GpuProgramVariantSet* sets[kShaderStageCount] = {};
    sets[kShaderProgramVertex] = CurrentVariant(s_ColoredProgram);
    if (sets[kShaderProgramVertex] != nullptr)
        GraphicsHelper::SetShaders(device, sets, GetGlobalProperties());
}

// Leaves every pointer null and the texture ID zero, so CompileBuiltinPrograms can build
// everything afresh and the next blit creates a new ID.
void ReleaseBuiltinPrograms()
{
    s_BlitTexture = GpuTextureId{};
    ReleaseProgram(s_ColoredProgram);
    ReleaseProgram(s_BlitProgram);
    ReleaseShader(s_ColoredShader);
    ReleaseShader(s_BlitShader);
}

// Null before compiling, after releasing, or when no variant could be had, so callers have to
// check. The blit getter follows the same rule.
GpuProgramVariantSet* GetBuiltinColoredProgram()
{
    return CurrentVariant(s_ColoredProgram);
}
const char* GetBuiltinBlitShaderText()
{
    return kBlitShaderText;
}

GpuProgramVariantSet* GetBuiltinBlitProgram()
{
    return CurrentVariant(s_BlitProgram);
}

// Returns true only after drawing. Every check that can fail comes before the first change of
// viewport, matrices or render states, so false leaves those as they were.
bool BlitGLTextureToCurrentTarget(uint32_t glTexture, int32_t width, int32_t height)
{
    if (!IsGfxDevicePresent())
        return false;
    GpuProgramVariantSet* blit = CurrentVariant(s_BlitProgram);
    if (blit == nullptr)
        return false;
    GfxDevice& device = GetMainGfxDevice();
    // The static_cast to GfxThreadableDevice further down relies on this test; nothing else checks
    // the type.
    if (!device.IsThreadable())
        return false;
    DynamicVBO* dynamic = device.GetDynamicVBO();
    if (dynamic == nullptr || !WriteBlitQuad(*dynamic))
        return false;
    // One ID is created and reused for later blits, but the GL texture is registered under it on
    // each call, since the caller may pass a different one.
    if (s_BlitTexture.value == 0)
        s_BlitTexture = device.CreateTextureID();
    device.RegisterNativeTexture(s_BlitTexture, glTexture);

    // Viewport and matrices are saved before anything is set, and put back after the draw.
    const GfxRectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    const bool scissor = device.IsScissorEnabled();
    const GfxRectInt scissorRect = device.GetScissorRect();
    // A scissor left on would limit both the clear and the quad to its rectangle.
    if (scissor)
        device.DisableScissor();
    device.SetViewport(GfxRectInt{0, 0, width, height});
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    // These four states stay set after the return, unlike the viewport, the matrices and the
    // scissor; code that draws next has to set its own.
    device.SetBlendState(device.CreateBlendState(GfxBlendStateDesc{}), 0.0f);
    device.SetDepthState(device.CreateDepthState(GfxDepthStateDesc{0, 0}));
    device.SetStencilState(device.CreateStencilState(GfxStencilStateDesc{}), 0);
    device.SetRasterState(device.CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
    const Matrix4x4f identity;
    // The quad's corners are already in clip space, so projection and view must not move them.
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);

    // The value block: no plain values, then the texture's bind record (ID, dimension 2, identity matrix).
    GpuProgramParamSet* params = blit->params[GpuProgramVariantSet::kBaseSlot].get();
    // Done before the sizes are read, so the byte count and the texture list describe the
    // finalized parameters.
    params->FinalizeIfChanged();
    // The count is clamped at zero because a negative one, cast to size_t, would ask for an
    // enormous block. The zero fill also covers the parts of each record that are not written
    // below.
    std::vector<uint8_t> block(static_cast<size_t>(std::max(params->GetValueBytes(), 0)), 0);
    const size_t textureCount = params->GetTextureParams().size();
    const size_t recordBytes = 88;
    // If the block cannot hold all records, none is written. The test also keeps the offset below
    // from wrapping, since it is an unsigned subtraction.
    if (block.size() >= textureCount * recordBytes)
    {
        for (size_t t = 0; t < textureCount; ++t)
        {
            // Records sit at the end of the block, in texture order. With 200 bytes and two
            // textures, the first starts at 200 - 176 = 24 and the second at 200 - 88 = 112.
            uint8_t* record = block.data() + block.size() - (textureCount - t) * recordBytes;
            const uint64_t id = s_BlitTexture.value;
            const uint16_t flags = 2 | 0x100;
            memcpy(record, &id, sizeof(id));
            // Within a record the ID is at offset 0, the flags at 16 and the matrix at 20. They
            // are copied with memcpy because the block is raw bytes, and offset 20 need not suit a
            // wider type.
            memcpy(record + 16, &flags, sizeof(flags));
            memcpy(record + 20, identity.m_Data, sizeof(identity.m_Data));
        }
    }
    // Entries left null mean no program for that stage; only index 1 is filled, with the same
    // index in all four arrays.
    const void* channels[kShaderStageCount] = {};
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParamSet* paramSets[kShaderStageCount] = {};
    const uint8_t* blocks[kShaderStageCount] = {};
    programs[1] = blit->programs[GpuProgramVariantSet::kBaseSlot];
    paramSets[1] = params;
    channels[1] = blit->channels.get();
    // An empty block is passed as null, because data() of an empty vector need not be null.
    blocks[1] = block.empty() ? nullptr : block.data();
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(channels, programs, paramSets, blocks);
    // Draws the four vertices WriteBlitQuad left in the dynamic buffer, so no other chunk may be
    // requested in between.
    dynamic->DrawChunk(*blit->channels);

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetViewport(viewport);
    // Only a scissor that was on was touched above, so one that was off needs nothing here.
    if (scissor)
        device.SetScissorRect(scissorRect);
    return true;
}
} // namespace Shadekiln
