// BuiltinPrograms: the program texts and their life on the main device.
#include "shaders/BuiltinPrograms.h"

#include <string>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/GraphicsHelper.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderProgram.h"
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

// The solid-colour program: one variant, for no keywords.
Program* s_ColoredProgram = nullptr;
} // namespace

void CompileBuiltinPrograms()
{
    if (s_ColoredProgram != nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    auto* program = new Program(1, kShaderProgramVertex);
    ShaderErrorList errors;
    GpuProgramNameSet usedNames;
    for (const char* text : kColoredProgramTexts)
    {
        if (!IsGpuProgramSupported(text, device.GetRenderer()))
            continue;
        SetLoadingShaderName("Hidden/Internal-Colored");
        SubProgram* subProgram = CreateSubProgram(device, text, errors, &usedNames);
        SetLoadingShaderName(std::string());
        program->AddSubProgram(subProgram, 0);
        break;
    }
    if (!program->IsSupported() || program->GetSubProgramCount() == 0)
    {
        program->Release();
        return;
    }
    program->GetChannelMask();
    s_ColoredProgram = program;
    GpuProgramVariantSet* sets[kShaderStageCount] = {};
    sets[kShaderProgramVertex] = s_ColoredProgram->GetSubProgram(GetActiveShaderKeywords());
    if (sets[kShaderProgramVertex] != nullptr)
        GraphicsHelper::SetShaders(device, sets, GetGlobalProperties());
}

void ReleaseBuiltinPrograms()
{
    if (s_ColoredProgram == nullptr)
        return;
    // The last reference: its variants go back to the device that made them.
    Program* program = s_ColoredProgram;
    s_ColoredProgram = nullptr;
    program->Release();
}

GpuProgramVariantSet* GetBuiltinColoredProgram()
{
    return s_ColoredProgram != nullptr ? s_ColoredProgram->GetSubProgram(GetActiveShaderKeywords()) : nullptr;
}
} // namespace Shadekiln
