// GfxDeviceGLES (programs): fog variants, binding programs with their values, the current-program cache
// and the uniform buffers of both OpenGL ES devices.
#include "gfx/gles/GfxDeviceGLES.h"

#include <memory>

#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/GlslGpuProgramGLES.h"
#include "gfx/gles/UniformBufferSet.h"

GpuProgram* GfxDeviceGLES::PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode)
{
    GpuProgram* base = set.programs[GpuProgramVariantSet::kBaseSlot];
    if (base == nullptr || fogMode < 0 || fogMode >= kGpuProgramFogVariantCount)
        return nullptr;
    set.programs[fogMode] = base;
    if (fogMode == 0 || base->GetKind() != kGpuProgramKindGLSL)
        return base;
    // One GLSL object holds every variant; the set keeps the parameters each variant reflected.
    auto* program = static_cast<GlslGpuProgramGLES*>(base);
    if (set.channels == nullptr)
        set.channels = std::make_unique<VertexChannelBindings>();
    auto params = std::make_unique<GpuProgramParamSet>();
    if (program->GetFogVariant(fogMode, *params, *set.channels) == fogMode)
        set.params[fogMode] = std::move(params);
    else
        set.params[fogMode].reset();   // the mode draws with the fog-less program, so with the base set
    return base;
}

void GfxDeviceGLES::SetShadersThreadable(const void* const[kShaderStageCount],
                                           GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParamSet* const params[kShaderStageCount],
                                           const uint8_t* const paramsBuffer[kShaderStageCount])
{
    const GpuProgram* applied = nullptr;
    currentProgram = nullptr;
    currentParams = nullptr;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        GpuProgram* program = programs[stage];
        // A GLSL program serves the vertex and the fragment stage at once.
        if (program == nullptr || program == applied || params[stage] == nullptr || !program->IsSupported() ||
            program->GetKind() != kGpuProgramKindGLSL)
            continue;
        static_cast<GlslGpuProgramGLES*>(program)->ApplyForFog(*this, *params[stage], paramsBuffer[stage]);
        applied = program;
        // The draw commit makes it current again and looks per-draw properties up in its set, which the
        // lookups may finalize.
        currentProgram = static_cast<GlslGpuProgramGLES*>(program);
        currentParams = const_cast<GpuProgramParamSet*>(params[stage]);
    }
}

void GfxDeviceGLES::UseProgram(uint32_t program)
{
    UseProgramCached(cache, program, caps.rebindsProgramAlways);
}

void GfxDeviceGLES::ForgetProgram(uint32_t program)
{
    if (cache.currentProgram == static_cast<int64_t>(program))
        cache.currentProgram = -1;
}

void GfxDeviceGLES::CreateUniformBuffer(int32_t nameIndex, int32_t sizeBytes)
{
    if (uniformBuffers != nullptr)
        uniformBuffers->Create(nameIndex, sizeBytes);
}
