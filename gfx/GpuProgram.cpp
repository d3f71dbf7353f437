// GpuProgram: the kind test and program creation by the text's prefix.
#include "gfx/GpuProgram.h"

#include <atomic>
#include <cstring>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/RequiredHook.h"
#include "gfx/GfxDevice.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"

namespace
{
// Null until a back end registers. Being atomic, a maker can be stored on one thread and loaded on
// another without a lock.
std::atomic<GpuProgramMaker> s_GLSLMaker{nullptr};
std::atomic<GpuProgramMaker> s_MetalMaker{nullptr};

// A local static is built on first use, so even code running during static initialisation finds a
// valid, empty name.
std::string& LoadingShaderName()
{
    static std::string name;
    return name;
}

// "!!GLSL" and "!!GLES" differ at the fifth character, so GLES texts pass this test.
bool IsDesktopGLProgram(const std::string& source)
{
    for (const char* prefix : {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL"})
    {
        if (source.starts_with(prefix))
            return true;
    }
    return false;
}

// Program texts of platforms this engine never runs on.
bool IsOtherPlatformProgram(const std::string& source)
{
    // Order is irrelevant, as every match gives the same answer: "vs_4_0_level_9_1" matches its
    // own entry and "vs_4_0" alike.
    static const char* const kPrefixes[] = {
        "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0",
        "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360",
        "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vs", "sce_ps",
        "sce_hs", "sce_ds", "sce_gs"};
    for (const char* prefix : kPrefixes)
    {
        if (source.starts_with(prefix))
            return true;
    }
    return false;
}

constexpr char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

GpuProgram* MakeWith(const std::atomic<GpuProgramMaker>& maker, const char* hookName, const std::string& text,
                     CreateGpuProgramOutput& output)
{
    // Loaded once, so the pointer tested is the pointer called even if a store happens in between.
    const GpuProgramMaker make = maker.load();
    if (make == nullptr)
    {
        ReportUnsetRequiredHook(hookName);
        return nullptr;
    }
    return make(text, output);
}
} // namespace

// Defined here, where the parameter set and channel bindings are complete types; unique_ptr cannot
// destroy a type that is only declared.
CreateGpuProgramOutput::CreateGpuProgramOutput() = default;
CreateGpuProgramOutput::~CreateGpuProgramOutput() = default;

GpuProgramParamSet& CreateGpuProgramOutput::CreateParams()
{
    // A null params after creation therefore means that no maker asked for a set.
    if (params == nullptr)
        params = std::make_unique<GpuProgramParamSet>();
    return *params;
}

VertexChannelBindings& CreateGpuProgramOutput::CreateChannels()
{
    if (channels == nullptr)
        channels = std::make_unique<VertexChannelBindings>();
    return *channels;
}

GpuProgramVariantSet::GpuProgramVariantSet() = default;
GpuProgramVariantSet::~GpuProgramVariantSet() = default;

GpuProgramParamSet* GpuProgramVariantSet::ParamsForFogMode(int32_t fogMode) const
{
    // Mode 2 with an empty slot 2 falls back to slot 9, as does a mode outside the range. The
    // result is null if the base slot is empty too.
    if (fogMode >= 0 && fogMode < kBaseSlot && params[fogMode] != nullptr)
        return params[fogMode].get();
    return params[kBaseSlot].get();
}

bool IsGpuProgramSupported(const std::string& source, int32_t renderer)
{
    // This comes first, so the none renderer accepts even texts rejected below.
    if (renderer == kGfxRendererNone)
        return true;
    if (IsDesktopGLProgram(source))
        return false;
    // Must precede the "!!GLES" test, which a "!!GLES3" text would also pass.
    if (source.starts_with("!!GLES3"))
        return renderer == kGfxRendererGLES30;
    if (source.starts_with("!!GLES"))
        return renderer == kGfxRendererGLES20 || renderer == 10;
    if (source.starts_with("!!ATIfs1.0"))
    {
        ConsolePrintf("%s", kATIMessage);
        return false;
    }
    if (IsOtherPlatformProgram(source))
        return false;
    if (source.starts_with("metal_vs") || source.starts_with("metal_fs"))
        return renderer == kGfxRendererMetal;
    // Unknown and empty texts count as supported here; CreateGpuProgramFromSource is what turns
    // them into errors.
    return true;
}

// A known prefix on the wrong renderer gives null with no error added, so null alone does not mean
// a broken text.
GpuProgram* CreateGpuProgramFromSource(const std::string& source, CreateGpuProgramOutput& output, int32_t renderer)
{
    if (IsDesktopGLProgram(source))
        return nullptr;
    // Drops the seven characters of "!!GLES3"; the shorter prefix below drops six.
    if (source.starts_with("!!GLES3"))
        return renderer == kGfxRendererGLES30 ? MakeWith(s_GLSLMaker, "glslProgramMaker", source.substr(7), output)
                                              : nullptr;
    if (source.starts_with("!!GLES"))
        return renderer == kGfxRendererGLES20 || renderer == 10
                   ? MakeWith(s_GLSLMaker, "glslProgramMaker", source.substr(6), output)
                   : nullptr;
    if (source.starts_with("!!ATIfs1.0"))
    {
        ConsolePrintf("%s", kATIMessage);
        return nullptr;
    }
    if (IsOtherPlatformProgram(source))
        return nullptr;
    // Metal text is handed over whole, prefix included.
    if (source.starts_with("metal_vs") || source.starts_with("metal_fs"))
        return renderer == kGfxRendererMetal ? MakeWith(s_MetalMaker, "metalProgramMaker", source, output)
                                             : nullptr;
    // An exact match, unlike the prefix tests: "!!error x" ends up as unrecognized instead.
    if (source == "!!error")
    {
        ConsolePrintf("%s", "Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (source.empty())
    {
        output.errors.emplace_back("Empty program string");
        return nullptr;
    }
    // At most ten characters are quoted, and substr accepts shorter texts: "fooprogram_x" is
    // reported as "fooprogram ...".
    output.errors.push_back(FormatString("Unrecognized program string: %s ...", source.substr(0, 10).c_str()));
    return nullptr;
}

void SetGLSLProgramMaker(GpuProgramMaker maker)
{
    s_GLSLMaker.store(maker);
}

void SetMetalProgramMaker(GpuProgramMaker maker)
{
    s_MetalMaker.store(maker);
}

void SetLoadingShaderName(const std::string& name)
{
    LoadingShaderName() = name;
}

// The reference is to the shared string, so it shows later SetLoadingShaderName calls; copy it to
// keep a name.
const std::string& GetLoadingShaderName()
{
    return LoadingShaderName();
}
