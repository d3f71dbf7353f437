// FixedFunctionGLES: the fixed-function state key, the program object and the three caches of each ES device
// class.
#include "gfx/gles/FixedFunctionGLES.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/FixedFunctionGLSL.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/UniformBufferSet.h"
#include "kits/eagl/GLES2Functions.h"

namespace
{
// The comparison is exact: a tiny rounding difference or a NaN counts as not identity. It relies
// on a default-constructed Matrix4x4f being the identity.
bool MatrixIsIdentity(const Matrix4x4f& matrix)
{
    const Matrix4x4f identity;
    for (int32_t i = 0; i < 16; ++i)
        if (matrix.m_Data[i] != identity.m_Data[i])
            return false;
    return true;
}
} // namespace

// [SECTION] KEY

void InitTextureUnitRecord(GLESTextureUnitState& unit)
{
    unit.matrix.SetIdentity();
    for (float& component : unit.constantColor)
        component = -1.0f;
    unit.mipBias = 1000000.0f;
    unit.glName = 0;
    unit.colorCombiner = 0xFFFFFFFFu;
    unit.alphaCombiner = 0xFFFFFFFFu;
    unit.dimension = 0;
    unit.texGen = -1;
    unit.identity = true;
    unit.projected = false;
    unit.needsPosition = false;
    unit.needsNormal = false;
}

// Modes outside 1 to 5, such as the initial -1, clear both flags.
void SetTexGenMode(GLESTextureUnitState& unit, int32_t mode)
{
    unit.texGen = mode;
    unit.needsPosition = mode == 2 || mode == 3;
    unit.needsNormal = mode == 1 || mode == 4 || mode == 5;
}

void BuildFixedFunctionStateKey(const GLESFixedFunctionState& state, int32_t alphaFunction,
                                bool alphaTestByExtension, int32_t fogMode, FixedFunctionStateKey& outKey)
{
    FixedFunctionStateKey& key = outKey;
    // The fill reaches padding and unused slots too, so equal states build equal keys and
    // leftovers of an earlier key can't split the cache. texGen and the fields built up bit by bit
    // start at zero instead.
    memset(&key, 0xFF, sizeof(key));
    memset(key.texGen, 0, sizeof(key.texGen));
    key.cubeMask = 0;
    key.textureMatrix = 0;

    uint32_t flags = 0;
    if (state.lighting)
    {
        // This assigns flags rather than adding to them, so it has to come before the bits set
        // below.
        flags = SetFixedFunctionKeyLighting(key, state.lightCount, state.lightTypes, state.separateSpecular,
                                            state.colorMaterial);
    }
    else
    {
        key.lightCount = 0;
    }
    if (!state.colorFromChannel)
        flags |= kFFNoVertexColor;

    // Clamped because the count is used to index the per-unit arrays.
    const int32_t units = std::clamp(state.unitsInUse, 0, kFixedFunctionMaxUnits);
    key.unitCount = static_cast<uint8_t>(units);
    for (int32_t unit = 0; unit < units; ++unit)
    {
        const GLESTextureUnitState& record = state.units[unit];
        if (record.dimension == 4)
            key.cubeMask = static_cast<uint8_t>(key.cubeMask | (1u << unit));
        key.colorCombiners[unit] = record.colorCombiner;
        key.alphaCombiners[unit] = record.alphaCombiner;
        key.texGen[unit] = record.texGen;
        // Each unit has two bits: the lower for a texture transform, the upper for projection.
        // Unit 1 with texGen 2 and projected set gives (1 << 2) | (2 << 2) = 12.
        if (record.texGen > 0 || !MatrixIsIdentity(record.matrix))
            key.textureMatrix |= 1u << (unit * 2);
        if (record.projected)
            key.textureMatrix |= 2u << (unit * 2);
    }

    key.fogMode = static_cast<uint8_t>(std::max(fogMode, 0));
    // Only the compare functions that can fail enter the program; "always" tests nothing.
    const bool testsInProgram = alphaFunction >= 1 && alphaFunction <= 7 && !alphaTestByExtension;
    // 0 stands for no test in the program. Function 5 stays 5, but becomes 0 when
    // alphaTestByExtension is set; 8 becomes 0 either way, so those states can share one program.
    key.alphaFunction = static_cast<uint8_t>(testsInProgram ? alphaFunction : 0);
    if (state.topology == 5)
        flags |= kFFPoints;
    key.flags = static_cast<uint16_t>(flags);
}

// [SECTION] PROGRAM

FixedFunctionProgramGLES::FixedFunctionProgramGLES(uint32_t vertex, uint32_t fragment, GfxDeviceGLES* device)
    : vertexShader(vertex), fragmentShader(fragment), params(std::make_unique<GpuProgramParamSet>())
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    glProgram = eagl::gl2.CreateProgram();
    // Attribute locations take effect only at link time, so they are bound before LinkProgram.
    BindAllGLESAttributeLocations(glProgram);
    eagl::gl2.AttachShader(glProgram, vertexShader);
    eagl::gl2.AttachShader(glProgram, fragmentShader);
    eagl::gl2.LinkProgram(glProgram);
    GLint linked = GL_FALSE;
    eagl::gl2.GetProgramiv(glProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        // A failed program keeps the name 0 and gets no value cache; Apply then selects program 0
        // and uploads nothing. The shaders aren't deleted here, because FixedFunctionCachesGLES
        // holds them.
        LogGLSLErrors(glProgram, 2, nullptr);
        eagl::gl2.DeleteProgram(glProgram);
        glProgram = 0;
        return;
    }

    // Uniform1i writes to the program in use, so this one is made current first. Each u_sampler is
    // then tied to the texture unit of the same number; a location of -1 means the program has no
    // such active sampler.
    if (device != nullptr)
        device->UseProgram(glProgram);
    else
        eagl::gl2.UseProgram(glProgram);
    ReflectGLSLUniforms(glProgram, *params, nullptr, false, caps.useUniformBlocksForBuiltins);
    for (int32_t unit = 0; unit < kFixedFunctionMaxUnits; ++unit)
    {
        const std::string name = "u_sampler" + std::to_string(unit);
        const GLint location = eagl::gl2.GetUniformLocation(glProgram, name.c_str());
        if (location != -1)
            eagl::gl2.Uniform1i(location, unit);
    }
    if (device != nullptr)
        for (const GpuProgramConstantBuffer& block : params->GetConstantBuffers())
            device->CreateUniformBuffer(block.nameIndex, block.sizeBytes);
    params->Finalize();
    AllocUniformValueCache(valueCache, *params, -1, -1);
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (glProgram != 0)
    {
        // The device drops the name before GL can hand it out again for another program.
        if (GfxDeviceGLES* device = GetMainGLESDevice())
            device->ForgetProgram(glProgram);
        eagl::gl2.DeleteProgram(glProgram);
    }
    FreeUniformValueCache(valueCache);
}

void FixedFunctionProgramGLES::Apply(GfxDeviceGLES& device, const BuiltinShaderParamValues& values,
                                     UniformBufferSet* uniformBuffers)
{
    device.UseProgram(glProgram);
    if (glProgram == 0)
        return;
    if (GetGraphicsCaps().useUniformBlocksForBuiltins && uniformBuffers != nullptr)
        uniformBuffers->ResetBindings();
    UploadProgramParameters(valueCache, *params, &values, nullptr, uniformBuffers);
}

// [SECTION] CACHES

FixedFunctionProgramGLES& FixedFunctionCachesGLES::Find(const FixedFunctionStateKey& key, int32_t glslVersion,
                                                        GfxDeviceGLES* device)
{
    // A miss finds or creates each shader, then links the two. The key doesn't hold glslVersion,
    // so one cache object has to serve one version; GetFixedFunctionCaches keeps ES 2 and ES 3
    // apart. The returned reference lasts until Clear.
    const auto found = programs.find(key);
    if (found != programs.end())
        return *found->second;

    auto vertex = vertexShaders.find(key);
    if (vertex == vertexShaders.end())
    {
        const bool uniformBlocks = glslVersion >= 300 && GetGraphicsCaps().useUniformBlocksForBuiltins;
        const uint32_t shader = eagl::gl2.CreateShader(GL_VERTEX_SHADER);
        // A text that fails to compile is logged and kept: the key then draws nothing without retrying.
        CompileGLSLShader(shader, 0, GenerateFixedFunctionVertexGLSL(key, glslVersion, uniformBlocks));
        vertex = vertexShaders.emplace(key, shader).first;
    }
    auto fragment = fragmentShaders.find(key);
    if (fragment == fragmentShaders.end())
    {
        const uint32_t shader = eagl::gl2.CreateShader(GL_FRAGMENT_SHADER);
        CompileGLSLShader(shader, 1, GenerateFixedFunctionFragmentGLSL(key, glslVersion));
        fragment = fragmentShaders.emplace(key, shader).first;
    }
    // A program that fails to link is stored too, so later lookups of the key don't link again.
    auto program = std::make_unique<FixedFunctionProgramGLES>(vertex->second, fragment->second, device);
    return *programs.emplace(key, std::move(program)).first->second;
}

void FixedFunctionCachesGLES::Clear(bool deleteNames)
{
    // Names are forgotten before programs.clear(), because the program destructor deletes any name
    // that isn't 0. Pass true only while the context that owns the names is current, and false
    // once they died with it.
    for (auto& [key, program] : programs)
        if (!deleteNames)
            program->ForgetGLProgram();
    programs.clear();
    if (deleteNames)
    {
        for (const auto& [key, shader] : vertexShaders)
            eagl::gl2.DeleteShader(shader);
        for (const auto& [key, shader] : fragmentShaders)
            eagl::gl2.DeleteShader(shader);
    }
    vertexShaders.clear();
    fragmentShaders.clear();
}

FixedFunctionCachesGLES& GetFixedFunctionCaches(bool es3)
{
    // Built on first use and shared by the whole process, so devices of the same ES class use the
    // same programs and shaders.
    static FixedFunctionCachesGLES caches[2];
    return caches[es3 ? 1 : 0];
}
