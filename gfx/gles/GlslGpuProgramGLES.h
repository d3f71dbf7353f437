// GlslGpuProgramGLES: the GPU program of the OpenGL ES devices: a GLSL text cut into its vertex and fragment
// parts, linked (or loaded from the program-binary cache) with the engine's attribute locations, reflected
// into a parameter set, and rebuilt on demand with fog code for each fog mode.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/GpuProgram.h"
#include "gfx/gles/GLSLUniforms.h"

class GfxDeviceGLES;
class GpuProgramParamSet;
class VertexChannelBindings;
struct GLESStateCache;
struct GpuProgramNameSet;

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    // The text after the "!!GLES" or "!!GLES3" prefix; fills the output's channel bindings and parameter set.
    GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    // The devices apply GLSL programs themselves (ApplyForFog).
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}

    bool Create(const std::string& source, VertexChannelBindings& channels);
    // Builds fog variant fogMode into its GL program, which must exist.
    bool CompileProgramVariant(int32_t fogMode, const std::string& vertexText, const std::string& fragmentText,
                               VertexChannelBindings& channels);
    // The fog mode whose program is ready, or 0 when that variant cannot be built.
    int32_t GetFogVariant(int32_t fogMode, GpuProgramParamSet& params, VertexChannelBindings& channels);
    // Makes the variant of the device's fog mode current and sends the values; the mode used, 0 without a
    // program.
    int32_t ApplyForFog(GfxDeviceGLES& device, const GpuProgramParamSet& params, const uint8_t* values);
    void ReflectAndBind(uint32_t glProgram, GpuProgramParamSet& params, GpuProgramNameSet* nameSet);

    uint32_t GetGLProgram(int32_t fogMode) const { return glPrograms[fogMode]; }
    // What each variant's uniforms last received; per-draw values go through it too.
    UniformValueCache& GetValueCache(int32_t fogMode) { return caches[fogMode]; }
    const std::string& GetVertexText() const { return vertexText; }
    // The context was replaced: every live program builds its GL programs again from its texts, the fog
    // variants it had included, with uniform values sent anew at the next draw.
    static void RebuildAllAfterContextLoss();
    static size_t LiveCount();
    bool HasFogVariantFailed(int32_t fogMode) const { return fogVariantFailed[fogMode]; }
    int32_t GetFogColorLocation(int32_t fogMode) const { return fogColorLocations[fogMode]; }
    int32_t GetFogParamsLocation(int32_t fogMode) const { return fogParamsLocations[fogMode]; }

private:
    void DeleteVariant(int32_t fogMode);
    // Patches the fog code in and builds variant fogMode with its fog locations; false, with the variant
    // deleted, when it cannot be built.
    bool BuildFogVariant(int32_t fogMode, VertexChannelBindings& channels);
    void RebuildAfterContextLoss();

    UniformValueCache caches[kGpuProgramFogVariantCount];
    std::string vertexText;                                   // of fog variant 0, once built
    uint32_t vertexShaders[kGpuProgramFogVariantCount] = {};
    uint32_t fragmentShaders[kGpuProgramFogVariantCount] = {};
    int32_t fogColorLocations[kGpuProgramFogVariantCount] = {-1, -1, -1, -1};
    int32_t fogParamsLocations[kGpuProgramFogVariantCount] = {-1, -1, -1, -1};
    bool fogVariantFailed[kGpuProgramFogVariantCount] = {};
};

// The program maker the OpenGL ES devices register.
GpuProgram* MakeGlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output);

// The text between "#ifdef <name>" and its matching "#endif"; empty when there is none. The remainder (when
// given) loses the section and the one character after its "#endif".
std::string ExtractShaderSection(const std::string& name, const std::string& text, std::string* remainder);
bool BindGLESAttributeLocations(const std::string& vertexText, VertexChannelBindings& channels, uint32_t program);
// Binds every engine attribute name to its location, for programs whose texts are known to use only those.
void BindAllGLESAttributeLocations(uint32_t program);
void CopyAttributeLocations(uint32_t targetProgram, uint32_t sourceProgram);
// kind 0 vertex, 1 fragment.
bool CompileGLSLShader(uint32_t shader, int32_t kind, const std::string& text);
// kind 0 vertex, 1 fragment, 2 program; text may be null. 0 when the info log is empty.
int32_t LogGLSLErrors(uint32_t object, int32_t kind, const char* text);
// The fragment text with the precision line after its leading directive lines.
std::string InsertFragmentPrecision(const std::string& fragmentText, bool highp);
// Makes the program current through the state cache.
void UseProgramCached(GLESStateCache& state, uint32_t program, bool rebindAlways);
