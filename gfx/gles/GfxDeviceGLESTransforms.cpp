// GfxDeviceGLES (transforms and draw commit): the matrices, the fixed-function lighting, material, colour and
// texture-coordinate state, the vertex buffers both devices make, and the commit every draw runs.
#include "gfx/StateMatrices.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/DrawCommitGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/ColorRGBA.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/UniformBufferSet.h"
#include "gfx/gles/VBOGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// Indices of the fixed-function built-in vectors, looked up once by name.
struct FixedFunctionBuiltins
{
    // Minus one means no index was found for the name; SetBuiltinVector then skips the write, so a
    // missing built-in never indexes the value table.
    int32_t emission = -1;
    int32_t ambient = -1;
    int32_t diffuse = -1;
    int32_t specular = -1;
    int32_t shininess = -1;
    int32_t fogColor = -1;
    int32_t fogParams = -1;
    int32_t alphaReference = -1;
    int32_t lightModelAmbient = -1;
    int32_t fixedColor = -1;
    int32_t unitConstants[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// Kept out of line: the lookups would otherwise make every caller's fast path save and restore registers.
__attribute__((noinline)) FixedFunctionBuiltins FindFixedFunctionBuiltins()
{
    FixedFunctionBuiltins found;
    FindBuiltinVectorParam("_glesFrontMaterial.emission", found.emission);
    FindBuiltinVectorParam("_glesFrontMaterial.ambient", found.ambient);
    FindBuiltinVectorParam("_glesFrontMaterial.diffuse", found.diffuse);
    FindBuiltinVectorParam("_glesFrontMaterial.specular", found.specular);
    FindBuiltinVectorParam("_glesFrontMaterial.shininess", found.shininess);
    FindBuiltinVectorParam("_glesFogColor", found.fogColor);
    FindBuiltinVectorParam("_glesFogParams", found.fogParams);
    FindBuiltinVectorParam("_glesAlphaTestReference", found.alphaReference);
    FindBuiltinVectorParam("glstate_lightmodel_ambient", found.lightModelAmbient);
    FindBuiltinVectorParam("_glesFFColor", found.fixedColor);
    for (int32_t unit = 0; unit < 8; ++unit)
        FindBuiltinVectorParam(("_glesTextureEnvColor" + std::to_string(unit)).c_str(), found.unitConstants[unit]);
    return found;
}

inline const FixedFunctionBuiltins& GetFixedFunctionBuiltins()
{
    static const FixedFunctionBuiltins indices = FindFixedFunctionBuiltins();
    return indices;
}

void SetBuiltinVector(BuiltinShaderParamValues& values, int32_t index, const float v[4])
{
    if (index >= 0)
        values.SetVector(index, v[0], v[1], v[2], v[3]);
}

void CopyColor(float out[4], const ColorRGBAf& color, bool opaque)
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = opaque ? 1.0f : color.a;
}

Matrix4x4f Inverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertGeneral(matrix, inverse);
    return inverse;
}

Matrix4x4f Transposed(const Matrix4x4f& matrix)
{
    Matrix4x4f transposed = matrix;
    transposed.Transpose();
    return transposed;
}
} // namespace

// [SECTION] MATRICES

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    worldMatrix = matrix;
    transformDirty |= kGLESDirtyWorld;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    viewMatrix = matrix;
    memcpy(builtinParams.Matrix(kBuiltinMatrixV), matrix.m_Data, sizeof(matrix.m_Data));
    // The world bit is set too, because this method also replaces the world matrix at its end and
    // the combined world-view matrix depends on both.
    transformDirty |= kGLESDirtyWorld | kGLESDirtyView;
    Matrix4x4f projection;
    // The product uses the projection stored at this moment. SetProjectionMatrix does not refresh
    // it, so the projection has to be set before the view for kBuiltinMatrixVP to match both.
    projection.FromFloats(builtinParams.Matrix(kBuiltinMatrixProjection));
    Matrix4x4f viewProjection;
    MultiplyMatrix4x4(projection, matrix, viewProjection);
    memcpy(builtinParams.Matrix(kBuiltinMatrixVP), viewProjection.m_Data, sizeof(viewProjection.m_Data));
    // A new view resets the world transform to identity, so an object's world matrix must be set
    // after the view, not before.
    worldMatrix.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    projectionMatrix = matrix;
    memcpy(builtinParams.Matrix(kBuiltinMatrixProjection), matrix.m_Data, sizeof(matrix.m_Data));
    transformDirty |= kGLESDirtyProjection;
}

const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix()
{
    return WorldViewMatrix();
}

// [SECTION] FIXED-FUNCTION STATE

void GfxDeviceGLES::SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial)
{
    // Nothing reaches GL here; the fields are read at commit time, and
    // CommitLightingAndFogBuiltins passes the material on only while lighting is on.
    ffState.lighting = on;
    ffState.separateSpecular = separateSpecular;
    ffState.colorMaterial = colorMaterial;
}

void GfxDeviceGLES::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                  const ColorRGBAf& emissive, float shininess)
{
    // The 3.0 device keeps only the diffuse alpha.
    CopyColor(ffState.ambient, ambient, isES3);
    CopyColor(ffState.diffuse, diffuse, false);
    CopyColor(ffState.specular, specular, isES3);
    CopyColor(ffState.emission, emissive, isES3);
    // Maps the 0 to 1 input to an exponent of 0 to 128: 0.5 gives 64, and 2 is clamped and gives
    // 128.
    ffState.shininess = 128.0f * std::clamp(shininess, 0.0f, 1.0f);
}

void GfxDeviceGLES::SetColor(const ColorRGBAf& color)
{
    // The colour is needed twice: the state copy feeds the fixed-function program's colour
    // constant, and ImmediateColor sets it for immediate-mode vertices.
    CopyColor(ffState.color, color, false);
    ImmediateColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceGLES::SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= 8)
        return;
    GLESTextureUnitState& state = ffState.units[unit];
    SetTexGenMode(state, texGen);
    if (identity || matrix == nullptr)
        state.matrix.SetIdentity();
    else
        state.matrix.FromFloats(matrix);
    state.identity = identity;
    state.projected = false;
    // A 2D transform is projective when its bottom row differs from 0, 0, 0, 1, since the
    // resulting fourth coordinate is then no longer a constant 1. A bottom row of 0, 0, 1, 0 sets
    // the flag; plain scaling and offset do not.
    if (dimension == 2 && !identity)
        state.projected = state.matrix.Get(3, 0) != 0.0f || state.matrix.Get(3, 1) != 0.0f ||
                          state.matrix.Get(3, 2) != 0.0f || state.matrix.Get(3, 3) != 1.0f;
    // The masks mirror the unit's two needs flags as they stand after SetTexGenMode, one bit a
    // unit, so unit 2 owns bit value 4. TexGenNeedsPosition and TexGenNeedsNormal answer from
    // them.
    const uint32_t bit = 1u << unit;
    ffState.texGenPositionMask =
        state.needsPosition ? ffState.texGenPositionMask | bit : ffState.texGenPositionMask & ~bit;
    ffState.texGenNormalMask = state.needsNormal ? ffState.texGenNormalMask | bit : ffState.texGenNormalMask & ~bit;
}

void GfxDeviceGLES::SetUnitCombiner(int32_t unit, uint32_t colorCombiner, uint32_t alphaCombiner,
                                      const float constantColor[4])
{
    if (unit < 0 || unit >= 8)
        return;
    GLESTextureUnitState& state = ffState.units[unit];
    state.colorCombiner = colorCombiner;
    state.alphaCombiner = alphaCombiner;
    memcpy(state.constantColor, constantColor, sizeof(state.constantColor));
}

void GfxDeviceGLES::SetTexture(int32_t, int32_t unit, int32_t, GpuTextureId texture, int32_t dimension,
                                 float mipBias)
{
    if (unit < 0 || unit >= 8)
        return;
    const uint32_t name = GetNativeTextureID(texture);
    GLESTextureUnitState& state = ffState.units[unit];
    if (isES3)
    {
        // On the 3.0 device a missing texture or dimension 1 leaves the unit as it was, its mip
        // bias included.
        if (dimension == 1 || name == 0)
            return;
        // A non-finite bias means keep the current one; ApplyMaterialProperties passes infinity
        // for that.
        if (std::isfinite(mipBias))
            state.mipBias = mipBias;
        // The recorded name counts only for a unit below unitsInUse; a higher unit gets a real
        // bind whatever its record says. Returning here also spares the ActiveTexture call, which
        // the 2.0 path below makes before the same test.
        if (unit < ffState.unitsInUse && state.glName == name)
            return;
    }
    if (unit != ffState.activeUnit)
    {
        eagl::gl2.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        ffState.activeUnit = unit;
    }
    if (unit < ffState.unitsInUse && state.glName == name)
        return;
    // Dimension 4 is a cube map, 2 a 2D texture and 3 a 3D texture on the 3.0 device alone; other
    // values give 0 and bind nothing.
    const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP
                          : dimension == 2 ? GL_TEXTURE_2D
                          : (isES3 && dimension == 3) ? GLenum(GL_TEXTURE_3D_OES)
                                                      : GLenum(0);
    if (target != 0)
        eagl::gl2.BindTexture(target, name);
    // A high-water mark: binding unit 3 makes it at least 4, and a later bind to unit 0 leaves it
    // there.
    ffState.unitsInUse = std::max(ffState.unitsInUse, unit + 1);
    state.glName = name;
    state.dimension = dimension;
    // Minus one marks a unit with no generation mode yet; the first texture moves it to mode 0,
    // while a mode set earlier is kept.
    if (state.texGen == -1)
        state.texGen = 0;
    const uint32_t bit = 1u << unit;
    ffState.texGenPositionMask =
        state.needsPosition ? ffState.texGenPositionMask | bit : ffState.texGenPositionMask & ~bit;
    ffState.texGenNormalMask = state.needsNormal ? ffState.texGenNormalMask | bit : ffState.texGenNormalMask & ~bit;
}

void GfxDeviceGLES::BindTexture2DDirect(int32_t unit, uint32_t glTexture)
{
    if (unit < 0 || unit >= 8)
        return;
    if (unit != ffState.activeUnit)
    {
        eagl::gl2.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        ffState.activeUnit = unit;
    }
    // Binds without comparing names first, then records the name so that a later SetTexture of the
    // same texture can skip its bind.
    eagl::gl2.BindTexture(GL_TEXTURE_2D, glTexture);
    GLESTextureUnitState& state = ffState.units[unit];
    state.glName = glTexture;
    state.dimension = 2;
    if (state.texGen == -1)
        state.texGen = 0;
    ffState.unitsInUse = std::max(ffState.unitsInUse, unit + 1);
}

bool GfxDeviceGLES::TexGenNeedsPosition(int32_t unit) const
{
    return unit >= 0 && unit < 8 && (ffState.texGenPositionMask & (1u << unit)) != 0;
}

bool GfxDeviceGLES::TexGenNeedsNormal(int32_t unit) const
{
    return unit >= 0 && unit < 8 && (ffState.texGenNormalMask & (1u << unit)) != 0;
}

void GfxDeviceGLES::DisableLights(int32_t startLight)
{
    // The count is kept between 0 and caps.maxLights. With startLight 2 and a limit of 4 it
    // becomes 2, and lights 2 and 3 are blanked; a negative value blanks all four.
    ffState.lightCount = std::min(std::max(startLight, 0), caps.maxLights);
    for (int32_t light = std::max(startLight, 0); light <= 3; ++light)
    {
        builtinParams.SetVector(kBuiltinVectorLightColor0 + light, 0.0f, 0.0f, 0.0f, 0.0f);
        builtinParams.SetVector(kBuiltinVectorLightPosition0 + light, 0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GfxDeviceGLES::SetLight(int32_t light, const GfxLight& data)
{
    if (light < 0 || light > 3)
        return;
    ffState.lightTypes[light] = data.type;
    ComputeLightParams(builtinParams, light, data);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    memcpy(ffState.globalAmbient, ambient, sizeof(ffState.globalAmbient));
    SetBuiltinVector(builtinParams, GetFixedFunctionBuiltins().lightModelAmbient, ambient);
}

// [SECTION] VERTEX BUFFERS

VBO* GfxDeviceGLES::CreateVBO()
{
    VBO* vbo = new GLES2VBO(*this);
    AddOwnedVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    // The buffer leaves the device's list in its destructor.
    delete vbo;
}

uint32_t GfxDeviceGLES::QuadIndexBuffer()
{
    // Makes the name at first use; it neither binds the buffer nor gives it data, which is left to
    // the caller.
    if (quadIndexBuffer == 0)
        eagl::gl2.GenBuffers(1, &quadIndexBuffer);
    return quadIndexBuffer;
}

// [SECTION] COMMIT

void GfxDeviceGLES::BeforeDrawCall()
{
    CommitDrawState();
}

void GfxDeviceGLES::InitCommitBuiltins()
{
    alphaReferenceBuiltin = GetFixedFunctionBuiltins().alphaReference;
}

// Out of line, so that draws without lighting or fog run through a short commit.
__attribute__((noinline)) void GfxDeviceGLES::CommitLightingAndFogBuiltins()
{
    const FixedFunctionBuiltins& builtins = GetFixedFunctionBuiltins();
    if (ffState.lighting)
    {
        SetBuiltinVector(builtinParams, builtins.emission, ffState.emission);
        SetBuiltinVector(builtinParams, builtins.ambient, ffState.ambient);
        SetBuiltinVector(builtinParams, builtins.diffuse, ffState.diffuse);
        SetBuiltinVector(builtinParams, builtins.specular, ffState.specular);
        const float shininess[4] = {ffState.shininess, ffState.shininess, ffState.shininess, ffState.shininess};
        SetBuiltinVector(builtinParams, builtins.shininess, shininess);
    }
    if (fog.mode > 0)
    {
        SetBuiltinVector(builtinParams, builtins.fogColor, fog.color);
        float params[4] = {1.2011224f * fog.density, 1.442695f * fog.density, 0.0f, 0.0f};
        const float range = fog.end - fog.start;
        // Linear fog alone fills the last two, for a factor of distance * params[2] + params[3].
        // Start 10 and end 60 give -0.02 and 1.2, so the factor is 1 at distance 10 and 0 at 60. A
        // range near zero keeps both at 0 and avoids a division by zero.
        if (fog.mode == 1 && std::fabs(range) > 1e-4f)
        {
            params[2] = -1.0f / range;
            params[3] = fog.end / range;
        }
        SetBuiltinVector(builtinParams, builtins.fogParams, params);
    }
}

void GfxDeviceGLES::CommitFixedFunctionProgram(int32_t fogMode)
{
    const FixedFunctionBuiltins& builtins = GetFixedFunctionBuiltins();
    SetBuiltinVector(builtinParams, builtins.fixedColor, ffState.color);
    // These writes precede Apply, which receives builtinParams and has to find this draw's colours
    // in it.
    for (int32_t unit = 0; unit < std::min(ffState.unitsInUse, 8); ++unit)
        SetBuiltinVector(builtinParams, builtins.unitConstants[unit], ffState.units[unit].constantColor);
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKey(ffState, cache.alphaFunction, caps.hasAlphaTestQCOM, fogMode, key);
    // Equal keys share one program, so state that alters the generated shader has to be part of
    // the key; the version is 300 or 200 to suit the device.
    FixedFunctionProgramGLES& program = GetFixedFunctionCaches(isES3).Find(key, isES3 ? 300 : 200, this);
    // Apply comes before the matrix upload, since glUniform calls act on the program in use.
    program.Apply(*this, builtinParams, uniformBuffers.get());
    // A program that failed to link stays cached with no GL program and draws nothing.
    if (program.GetGLProgram() != 0)
        UploadBuiltinMatrices(program.GetParams());
}

void GfxDeviceGLES::UploadBuiltinMatrices(const GpuProgramParamSet& params)
{
    const BuiltinBindings& table = params.GetBuiltinBindings();
    // A program that needs nothing but the model-view-projection matrix skips the whole table.
    if (table.onlyPlainMVP)
    {
        UploadPlainMVP(table.matrices[0].registerIndex);
        return;
    }
    const bool normalize = cache.normalizationMode == 1;
    const float inverseScale = builtinParams.scale[3];
    Matrix4x4f projection;
    projection.FromFloats(builtinParams.Matrix(kBuiltinMatrixProjection));

    // Sends one matrix to wherever the program keeps it. A negative register means the program
    // does not use it; a constantBuffer of -1 means a plain uniform, and another value is an index
    // into the program's block list.
    const auto upload = [&](const BuiltinMatrixSlot& slot, const Matrix4x4f& value, bool normalMatrix) {
        if (slot.registerIndex < 0)
            return;
        if (slot.constantBuffer != -1)
        {
            const auto& blocks = params.GetConstantBuffers();
            if (uniformBuffers == nullptr || slot.constantBuffer < 0 ||
                slot.constantBuffer >= static_cast<int32_t>(blocks.size()))
                return;
            const GpuProgramConstantBuffer& block = blocks[static_cast<size_t>(slot.constantBuffer)];
            // The block's name, binding point and size select a buffer in the device's set; a
            // negative result means none can be used, and the matrix is skipped.
            const int32_t index = uniformBuffers->FindAndBind(block.nameIndex, block.binding, block.sizeBytes);
            if (index < 0)
                return;
            if (!normalMatrix)
            {
                // Inside a block the register serves as a byte offset, and a whole matrix takes 64
                // bytes.
                uniformBuffers->SetBytes(index, slot.registerIndex, value.m_Data, 64);
                return;
            }
            // A 3 x 3 matrix in a block takes three columns padded to 16 bytes.
            for (int32_t column = 0; column < 3; ++column)
                uniformBuffers->SetBytes(index, slot.registerIndex + column * 16, value.m_Data + column * 4, 12);
            return;
        }
        if (normalMatrix)
        {
            // Picks the upper 3 by 3 part out of the column-major 4 by 4 matrix, leaving out
            // elements 3, 7 and 11 and the translation column.
            const float upper[9] = {value[0], value[1], value[2], value[4], value[5],
                                    value[6], value[8], value[9], value[10]};
            eagl::gl2.UniformMatrix3fv(slot.registerIndex, 1, GL_FALSE, upper);
            return;
        }
        eagl::gl2.UniformMatrix4fv(slot.registerIndex, 1, GL_FALSE, value.m_Data);
    };

    const BuiltinMatrixSlot* slots = table.matrices;
    // The register is tested before the product is worked out, as upload would discard it anyway;
    // the inverses below follow the same pattern.
    if (slots[0].registerIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrix4x4(projection, modelViewMatrix, mvp);
        upload(slots[0], mvp, false);
    }
    upload(slots[1], modelViewMatrix, false);
    upload(slots[2], worldMatrix, false);
    if (slots[3].registerIndex >= 0)
        upload(slots[3], Inverse(ScaledUpper3x3(worldMatrix, normalize, inverseScale)), false);
    if (slots[4].registerIndex >= 0)
        upload(slots[4], Transposed(modelViewMatrix), false);
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven
    // scaling. Slots 5 and 14 share the result, so the costly inverse runs once if either is in
    // use.
    Matrix4x4f inverseTransposed;
    if (slots[5].registerIndex >= 0 || slots[14].registerIndex >= 0)
        inverseTransposed = Transposed(Inverse(ScaledUpper3x3(modelViewMatrix, normalize, inverseScale)));
    if (slots[5].registerIndex >= 0)
        upload(slots[5], inverseTransposed, false);
    for (int32_t unit = 0; unit < 8; ++unit)
    {
        const BuiltinMatrixSlot& slot = slots[6 + unit];
        if (slot.registerIndex < 0)
            continue;
        Matrix4x4f texture;
        const GLESTextureUnitState& state = ffState.units[unit];
        if (unit < ffState.unitsInUse)
            texture = FixedFunctionTextureMatrix(state.texGen, state.identity, state.matrix, modelViewMatrix, worldMatrix);
        upload(slot, texture, false);
    }
    if (slots[14].registerIndex >= 0)
    {
        Matrix4x4f normal = inverseTransposed;
        normal[12] = normal[13] = normal[14] = 0.0f;
        upload(slots[14], normal, true);
    }
    const BuiltinVectorSlot& scale = table.scale;
    if (scale.registerIndex >= 0 && scale.constantBuffer == -1)
    {
        // The call has to match the uniform's component count; glUniform4fv on a vec2 would be a
        // GL error and leave the uniform unchanged.
        switch (scale.dimension)
        {
        case 1: eagl::gl2.Uniform1fv(scale.registerIndex, 1, builtinParams.scale); break;
        case 2: eagl::gl2.Uniform2fv(scale.registerIndex, 1, builtinParams.scale); break;
        case 3: eagl::gl2.Uniform3fv(scale.registerIndex, 1, builtinParams.scale); break;
        default: eagl::gl2.Uniform4fv(scale.registerIndex, 1, builtinParams.scale); break;
        }
    }
}

void GfxDeviceGLES::ApplyMaterialProperties(GpuProgramParamSet* params, UniformValueCache* valueCache)
{
    // Without a parameter set or value cache nothing is uploaded, but the lists are still emptied
    // at the end, so the properties cannot leak into the next draw.
    if (params != nullptr && valueCache != nullptr)
    {
        // An empty array is not indexed; the null pointer makes the checks below skip records that
        // ask for values.
        const float* values = materialPropertyValues.Size() > 0 ? &materialPropertyValues[0] : nullptr;
        const int64_t valueCount = static_cast<int64_t>(materialPropertyValues.Size());
        for (uint64_t i = 0; i < materialPropertyNames.Size(); ++i)
        {
            const MaterialPropertyRecord& property = materialPropertyNames[i];
            if (property.textureDimension != 0)
            {
                // A texture record's value holds its texture ID's bits; it binds over the pass's texture on the
                // unit the program samples that name from.
                const GpuProgramTextureParam* texture =
                    params->FindTextureParam(property.nameIndex, property.textureDimension);
                if (texture == nullptr || property.valueOffset < 0 || property.valueOffset >= valueCount ||
                    values == nullptr)
                    continue;
                GpuTextureId id;
                // The float storage carries the identifier's raw bits, so it is copied bytewise
                // and not converted as a number.
                memcpy(&id.value, values + property.valueOffset, sizeof(id.value));
                SetTexture(kShaderStageFragment, texture->textureUnit, texture->samplerUnit, id,
                           property.textureDimension, std::numeric_limits<float>::infinity());
                continue;
            }
            const bool matrix = property.rows == 4 && property.columns == 4;
            const bool vector = property.rows == 1 && property.columns >= 1 && property.columns <= 4;
            // A matrix at offset 8 needs 24 values in the array. The sum is 64-bit so that a huge
            // offset cannot wrap around and pass the test.
            const int64_t needed = static_cast<int64_t>(property.valueOffset) + (matrix ? 16 : property.columns);
            // A record pointing past the values it came with is skipped, never read.
            if ((!matrix && !vector) || property.valueOffset < 0 || needed > valueCount || values == nullptr)
                continue;
            int32_t block = -1;
            const GpuProgramValueParam* param = params->FindValueParam(property.nameIndex, &block);
            // Parameters inside a uniform block are skipped, since the glUniform calls below reach
            // plain uniforms only.
            if (param == nullptr || param->registerIndex < 0 || block != -1)
                continue;
            const float* value = values + property.valueOffset;
            if (matrix && param->rows == 4 && param->columns == 4)
            {
                eagl::gl2.UniformMatrix4fv(param->registerIndex, 1, GL_FALSE, value);
            }
            else if (vector && param->rows == 1 && param->arraySize == 1 && param->columns >= 1 &&
                     param->columns <= 4)
            {
                // Record and uniform may differ in width: two values for a four-component uniform
                // arrive as x, y, 0, 0, while surplus components are left out, since the uniform's
                // column count decides the upload.
                float padded[4] = {};
                memcpy(padded, value, static_cast<size_t>(property.columns) * sizeof(float));
                SetUniformCached(*valueCache, param->columns, param->baseType != kParamTypeFloat,
                                 param->registerIndex, padded);
            }
        }
    }
    // The properties serve one draw only.
    materialPropertyNames.ResizeDown(0);
    materialPropertyValues.ResizeDown(0);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The commit must never reach a destroyed program.
    if (program != nullptr && program == static_cast<GpuProgram*>(currentProgram))
    {
        // The parameter set goes together with the program, as SetShadersThreadable sets the two
        // as a pair.
        currentProgram = nullptr;
        currentParams = nullptr;
    }
    GfxThreadableDevice::DestroyGpuProgram(program);
}
