// BuiltinPrograms: the program texts and their life on the main device.
#include "shaders/BuiltinPrograms.h"

#include <memory>
#include <string>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/GraphicsHelper.h"
#include "shaders/ShaderRunTime.h"

namespace Shadekiln
{
namespace
{
// One text per device kind; the device takes the first whose prefix it can use.
const char* const kColoredProgramTexts[] = {
    "!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "in vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = _Color; }\n"
    "#endif\n",
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform vec4 _Color;\n"
    "void main() { gl_FragColor = _Color; }\n"
    "#endif\n",
};

std::unique_ptr<GpuProgramVariantSet> s_ColoredProgram;
} // namespace

void CompileBuiltinPrograms()
{
    if (s_ColoredProgram != nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    for (const char* text : kColoredProgramTexts)
    {
        if (!IsGpuProgramSupported(text, device.GetRenderer()))
            continue;
        SetLoadingShaderName("Hidden/Internal-Colored");
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(text, output);
        SetLoadingShaderName(std::string());
        if (program == nullptr)
            return;
        auto set = std::make_unique<GpuProgramVariantSet>();
        set->programs[GpuProgramVariantSet::kBaseSlot] = program;
        set->params[GpuProgramVariantSet::kBaseSlot] = std::move(output.params);
        set->channels = std::move(output.channels);
        set->separateParamSets = output.separateParamSets;
        s_ColoredProgram = std::move(set);
        break;
    }
    if (s_ColoredProgram == nullptr || !s_ColoredProgram->programs[GpuProgramVariantSet::kBaseSlot]->IsSupported())
        return;
    GpuProgramVariantSet* sets[kShaderStageCount] = {};
    sets[1] = s_ColoredProgram.get();
    GraphicsHelper::SetShaders(device, sets, GetGlobalProperties());
}

void ReleaseBuiltinPrograms()
{
    if (s_ColoredProgram == nullptr)
        return;
    // Variants share the base object; the device destroys it once.
    GpuProgram* base = s_ColoredProgram->programs[GpuProgramVariantSet::kBaseSlot];
    if (IsGfxDevicePresent())
        GetMainGfxDevice().DestroyGpuProgram(base);
    s_ColoredProgram.reset();
}

GpuProgramVariantSet* GetBuiltinColoredProgram()
{
    return s_ColoredProgram.get();
}
} // namespace Shadekiln
