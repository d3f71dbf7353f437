// GpuProgram: the device program a shader's sub-program becomes, the kind test on the program text's prefix,
// and what program creation hands back to the shader that asked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GpuProgramParamSet;
class VertexChannelBindings;
struct GpuProgramNameSet;

enum GpuProgramKind : int32_t
{
    kGpuProgramKindNone = -1,
    kGpuProgramKindGLSL = 6,
};

// Fog modes 0-3 index a program's fog variants.
constexpr int32_t kGpuProgramFogVariantCount = 4;

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Takes the values WriteParamValues wrote for the program's parameter set.
    virtual void ApplyParameters(const GpuProgramParamSet& params, const uint8_t* values) = 0;
    virtual bool IsSupported() const { return !notSupported; }

    int32_t GetKind() const { return kind; }
    // A program the device built but cannot run with what the caller knows (too many textures for the units).
    void SetNotSupported() { notSupported = true; }

protected:
    int32_t kind = kGpuProgramKindNone;
    bool notSupported = false;     // building the program for this device failed
    bool secondFlag = false;
    int32_t reservedWord = 0;
};

// A program the GL devices build from source text.
class GpuProgramGL : public GpuProgram
{
public:
    const std::string& GetSourceText() const { return sourceText; }

protected:
    std::string sourceText;
    uint32_t glPrograms[kGpuProgramFogVariantCount] = {};   // GL program name per fog mode; 0 = not created
};

// What creating a program hands back. The shader that asked takes over the parameter set and the channel
// bindings; errors are texts for its error list.
struct CreateGpuProgramOutput
{
    bool separateParamSets = false;     // one parameter set per fog mode
    std::unique_ptr<GpuProgramParamSet> params;
    std::unique_ptr<VertexChannelBindings> channels;
    GpuProgramNameSet* nameSet = nullptr;   // borrowed; the shader's property names, or none
    std::vector<std::string> errors;

    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    // Made on first request, then the same object.
    GpuProgramParamSet& CreateParams();
    VertexChannelBindings& CreateChannels();
};

// Whether a device of the renderer code could use the program text, decided on its prefix alone.
bool IsGpuProgramSupported(const std::string& source, int32_t renderer);
// The program for the text on a device of the renderer code, or null; only an empty text and a text without a
// known prefix add an error to the output.
GpuProgram* CreateGpuProgramFromSource(const std::string& source, CreateGpuProgramOutput& output, int32_t renderer);

// The program makers of the device back ends, set once by the executable's device registration. The text is
// what follows the kind's prefix.
using GpuProgramMaker = GpuProgram* (*)(const std::string& text, CreateGpuProgramOutput& output);
void SetGLSLProgramMaker(GpuProgramMaker maker);
void SetMetalProgramMaker(GpuProgramMaker maker);

// The name of the shader being loaded, which program build errors name; empty outside shader loading.
void SetLoadingShaderName(const std::string& name);
const std::string& GetLoadingShaderName();

// The sub-program of one stage as a shader holds it: the program per fog mode and the base program at
// kBaseSlot, each with its parameter set. The holder owns the parameter sets and the bindings and destroys the
// programs through the device.
struct GpuProgramVariantSet
{
    static constexpr int32_t kBaseSlot = 9;
    GpuProgram* programs[kBaseSlot + 1] = {};
    std::unique_ptr<GpuProgramParamSet> params[kBaseSlot + 1];
    std::unique_ptr<VertexChannelBindings> channels;
    bool separateParamSets = false;

    GpuProgramVariantSet();
    ~GpuProgramVariantSet();
    // The parameter set the fog mode (0-3) draws with: the mode's own when it has one, else the base program's,
    // so a sub-program without separate sets answers one set for every mode.
    GpuProgramParamSet* ParamsForFogMode(int32_t fogMode) const;
    GpuProgramVariantSet(const GpuProgramVariantSet&) = delete;
    GpuProgramVariantSet& operator=(const GpuProgramVariantSet&) = delete;
};
