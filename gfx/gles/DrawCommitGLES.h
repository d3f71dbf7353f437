// DrawCommitGLES: the draw commit of the ES devices, inline for the draws that run it on every call (and for
// BeforeDrawCall, which every other draw calls). What only some draws need stays out of line.
#pragma once

#include <algorithm>

#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/UniformBufferSet.h"
#include "kits/eagl/GLES2Functions.h"

inline const Matrix4x4f& GfxDeviceGLES::WorldViewMatrix()
{
    // Most draws come with a world matrix of their own.
    if ((transformDirty & (kGLESDirtyWorld | kGLESDirtyView)) != 0) [[likely]]
    {
        MultiplyMatrix4x4(viewMatrix, worldMatrix, modelViewMatrix);
        transformDirty &= ~static_cast<uint32_t>(kGLESDirtyWorld | kGLESDirtyView);
    }
    return modelViewMatrix;
}

inline void GfxDeviceGLES::UploadPlainMVP(int32_t location)
{
    float mvp[16];
    MultiplyMatrix4x4(builtinParams.Matrix(kBuiltinMatrixProjection), modelViewMatrix.m_Data, mvp);
    eagl::gl2.UniformMatrix4fv(location, 1, GL_FALSE, mvp);
}

inline void GfxDeviceGLES::CommitDrawState()
{
    if (bindsTargetsLazily)
        targets.BindPending();
    WorldViewMatrix();
    if (ffState.lighting || fog.mode > 0) [[unlikely]]
        CommitLightingAndFogBuiltins();
    if (alphaReferenceBuiltin >= 0) [[likely]]
    {
        const float reference = cache.alphaReference;
        builtinParams.SetVector(alphaReferenceBuiltin, reference, reference, reference, reference);
    }

    GpuProgramParamSet* applied = nullptr;
    int32_t mode = 0;
    if (fog.mode > 0) [[unlikely]]
        mode = std::min(fog.mode, kGpuProgramFogVariantCount - 1);
    if (currentProgram != nullptr && currentParams != nullptr) [[likely]]
    {
        if (currentProgram->GetGLProgram(mode) == 0) [[unlikely]]
            mode = 0;
        const uint32_t glProgram = currentProgram->GetGLProgram(mode);
        if (glProgram != 0) [[likely]]
        {
            // UseProgramCached's own test, repeated here so that the usual draw makes no call for it.
            if (cache.currentProgram != static_cast<int64_t>(glProgram) || caps.rebindsProgramAlways) [[unlikely]]
                UseProgram(glProgram);
            const BuiltinBindings& table = currentParams->GetBuiltinBindings();
            if (table.onlyPlainMVP) [[likely]]
                UploadPlainMVP(table.matrices[0].registerIndex);
            else
                UploadBuiltinMatrices(*currentParams);
            applied = currentParams;
        }
    }
    else
    {
        CommitFixedFunctionProgram(mode);
    }
    if (materialPropertyNames.Size() != 0 || materialPropertyValues.Size() != 0) [[unlikely]]
        ApplyMaterialProperties(applied, applied != nullptr ? &currentProgram->GetValueCache(mode) : nullptr);
    if (uniformBuffers != nullptr && uniformBuffers->HasBuffers()) [[unlikely]]
        uniformBuffers->Commit();
}
