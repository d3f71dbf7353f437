// RecordingGfxDevice: a device that does no drawing but records every call, with capabilities set by its owner.
#include "gfx/RecordingGfxDevice.h"
#include "gfx/ShaderCombinerDesc.h"

#include "gfx/DynamicBatching.h"

#include <cstring>
#include <deque>
#include <type_traits>

#include "core/ColorRGBA.h"
#include "core/FormatString.h"
#include "gfx/GpuProgram.h"
#include "gfx/RecordingVBO.h"

namespace
{
// Each AppendCallArg overload writes one argument with a leading blank, so a recorded call reads
// as its name followed by blank-separated values. An overload has to be declared above FormatCall:
// the template does not find helpers of this unnamed namespace that come later, and the argument
// would then go through a conversion or fail to compile.
void AppendCallArg(std::string& out, int32_t value)
{
    out += FormatString(" %d", value);
}
void AppendCallArg(std::string& out, uint32_t value)
{
    out += FormatString(" %u", value);
}
void AppendCallArg(std::string& out, uint64_t value)
{
    // uint64_t is unsigned long on some platforms, so the cast is needed to match %llu.
    out += FormatString(" %llu", static_cast<unsigned long long>(value));
}
void AppendCallArg(std::string& out, bool value)
{
    out += value ? " 1" : " 0";
}
void AppendCallArg(std::string& out, float value)
{
    // %g keeps six significant digits and drops trailing zeros: 1.0f reads 1 and 0.25f reads 0.25.
    // Values that differ only beyond the sixth digit read the same.
    out += FormatString(" %g", value);
}
void AppendCallArg(std::string& out, const char* text)
{
    // The quotes set real text apart from the bare null written for a null pointer.
    out += text != nullptr ? FormatString(" \"%s\"", text) : std::string(" null");
}
void AppendCallArg(std::string& out, const void* pointer)
{
    out += pointer != nullptr ? FormatString(" %p", pointer) : std::string(" null");
}
void AppendCallArg(std::string& out, GpuTextureId id)
{
    out += FormatString(" %u", id.value);
}
void AppendCallArg(std::string& out, const GfxRectInt& rect)
{
    out += FormatString(" (%d %d %d %d)", rect.x, rect.y, rect.width, rect.height);
}
void AppendCallArg(std::string& out, const ColorRGBAf& color)
{
    out += FormatString(" (%g %g %g %g)", color.r, color.g, color.b, color.a);
}
void AppendCallArg(std::string& out, const Matrix4x4f& matrix)
{
    // The sixteen elements follow in index order, the first without a blank, so an identity matrix
    // starts " [1 0 0 0 0 1".
    out += " [";
    for (int32_t i = 0; i < 16; ++i)
        out += FormatString(i == 0 ? "%g" : " %g", matrix[i]);
    out += "]";
}
void AppendCallArg(std::string& out, const GfxLight& light)
{
    // Only type, position, range and spot angle are written; lights that differ in anything else
    // read the same in the transcript.
    out += FormatString(" (type %d pos %g %g %g range %g spot %g)", light.type, light.position[0], light.position[1],
                        light.position[2], light.range, light.spotAngle);
}
// A named colour by its property index, else its components: "#index" for a named one, the literal otherwise.
void AppendCallArg(std::string& out, const GfxColorReference& color)
{
    // A property for the whole colour wins: its bare index is written, and the component
    // properties and literals are ignored.
    if (color.colorProperty != -1)
    {
        out += FormatString(" %d", color.colorProperty);
        return;
    }
    out += " (";
    // Each component is decided on its own. With property 12 for the second component and literals
    // 1, 0 and 1 for the others, the text is " (1 #12 0 1)".
    for (int32_t i = 0; i < 4; ++i)
        out += (i == 0 ? "" : " ") + (color.componentProperties[i] != -1 ? FormatString("#%d", color.componentProperties[i])
                                                                          : FormatString("%g", color.literal[i]));
    out += ")";
}
void AppendCallArg(std::string& out, const GfxFloatReference& value)
{
    // A property index other than -1 wins over the literal.
    out += value.property != -1 ? FormatString(" %d", value.property) : FormatString(" %g", value.literal);
}
void AppendCallArg(std::string& out, const GfxFogParams& fog)
{
    out += FormatString(" (mode %d %g %g %g)", fog.mode, fog.start, fog.end, fog.density);
}
void AppendCallArg(std::string& out, const GfxTextureUpload& image)
{
    // Describes the shape of the upload, not its pixels: two images of equal size, format and byte
    // count give the same text.
    out += FormatString(" (%dx%dx%d format %d mips %d bytes %d)", image.width, image.height, image.depth, image.format,
                        image.mipCount, image.dataSizeBytes);
}
void AppendCallArg(std::string& out, const std::string& text)
{
    // No quotes here, unlike the const char* overload. Surface names, and the arrow written in
    // front of a newly created surface, rely on that.
    out += " " + text;
}
// Sends typed pointers to the address form. A const char* still takes the text overload, since a
// non-template is preferred when both match equally, while a byte array comes here and shows as an
// address without being read.
template <typename T>
void AppendCallArg(std::string& out, T* pointer)
{
    AppendCallArg(out, static_cast<const void*>(pointer));
}

template <typename... Args>
std::string FormatCall(const char* name, const Args&... args)
{
    // The fold over the comma operator runs left to right, so arguments appear in call order:
    // FormatCall("DisableLights", 2) gives "DisableLights 2".
    std::string call = name;
    (AppendCallArg(call, args), ...);
    return call;
}

// Gives equal descriptors the same state object, so callers can compare states by pointer. The
// container has to be a deque: its emplace_back leaves existing elements where they are, whereas a
// growing vector would move them and break pointers already handed out. The search is linear.
template <typename State, typename Desc>
const State* FindOrAddState(std::deque<State>& states, const Desc& desc)
{
    for (const State& state : states)
        if (state.desc == desc)
            return &state;
    State& added = states.emplace_back();
    added.desc = desc;
    return &added;
}

// A program that binds nothing; whether it counts as supported is the owner's choice.
class RecordingGpuProgram : public GpuProgram
{
public:
    RecordingGpuProgram(bool supported, int32_t programKind)
    {
        notSupported = !supported;
        kind = programKind;
    }
    void ApplyParameters(const GpuProgramParamSet&, const uint8_t*) override {}
};
} // namespace

RecordingGfxDevice::RecordingGfxDevice(const RecordingGfxCapabilities& deviceCapabilities)
    : capabilities(deviceCapabilities)
{
    // These three are copied from the capabilities once, here, so a later change to those entries
    // does not reach them. isThreadable later picks the path in SetShadersMainThread.
    renderer = capabilities.renderer;
    isThreadable = capabilities.threadable;
    maxRenderSurfaceSize = capabilities.maxRenderSurfaceSize;
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Frees the surfaces still registered. DestroyRenderSurface takes a surface out of the map
    // when it deletes it, so none is deleted twice.
    for (const auto& [surface, serial] : surfaces)
        delete surface;
}

// The way most methods reach the transcript. With namesOnly set and no observer, "DisableLights 2"
// is stored as "DisableLights"; an observer brings the full text back, for itself and for the
// stored transcript. Methods that call Record with text they built themselves are not shortened.
template <typename... Args>
void RecordingGfxDevice::RecordCall(const char* name, const Args&... args)
{
    // The arguments' text costs more than the call it records; a transcript of names only skips it.
    if (capabilities.namesOnly && !callObserver)
        Record(name);
    else
        Record(FormatCall(name, args...));
}

void RecordingGfxDevice::Record(std::string call)
{
    // The observer has to run first: the next line moves the string into the transcript and leaves
    // it unspecified. Most methods record before they change state, so an observer that looks at
    // the device usually sees it as it was before the call.
    if (callObserver)
        callObserver(call);
    calls.push_back(std::move(call));
}

void RecordingGfxDevice::InvalidateState()
{
    Record("InvalidateState");
}

void RecordingGfxDevice::BeginPluginEvent()
{
    Record("BeginPluginEvent");
}

void RecordingGfxDevice::EndPluginEvent()
{
    Record("EndPluginEvent");
}

void RecordingGfxDevice::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    // Formatted here instead of through RecordCall, so the values stay in the transcript even when
    // namesOnly is set. color must point to four floats.
    Record(FormatString("Clear %u (%g %g %g %g) %g %d", flags, color[0], color[1], color[2], color[3], depth, stencil));
}

void RecordingGfxDevice::SetViewport(const GfxRectInt& rect)
{
    // Written without the parentheses that the GfxRectInt overload of AppendCallArg adds:
    // "SetViewport 0 0 640 480".
    Record(FormatString("SetViewport %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    viewport = rect;
}

// Setting a rectangle also switches the scissor on; there is no separate enable call.
// DisableScissor clears just the flag and keeps the last rectangle.
void RecordingGfxDevice::SetScissorRect(const GfxRectInt& rect)
{
    Record(FormatString("SetScissorRect %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    scissor = rect;
    scissorEnabled = true;
}

void RecordingGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    scissorEnabled = false;
}

void RecordingGfxDevice::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                          int32_t mipLevel, int32_t face)
{
    Record(FormatString("SetRenderTargets %d %d %d", count, mipLevel, face));
    // Slots from count upward are cleared, so no surface of an earlier call stays bound: with
    // count 2, slots 0 and 1 come from colors and slots 2 and 3 become null. colors is read below
    // count only, and entries past the fourth are ignored.
    for (int32_t i = 0; i < 4; ++i)
        activeColors[i] = i < count ? colors[i] : nullptr;
    activeDepth = depth;
}

// An index outside 0 to 3 gives null, the same answer as an empty slot.
RenderSurfaceBase* RecordingGfxDevice::GetActiveColorSurface(int32_t index)
{
    return index >= 0 && index < 4 ? activeColors[index] : nullptr;
}

bool RecordingGfxDevice::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    Record(FormatString("ReadbackPixels %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    // On failure outRGBA is left as it was; the attempt is in the transcript either way.
    if (capabilities.readbackFails)
        return false;
    // Each byte gets the same configured value, four bytes a pixel, so a 2 by 2 rectangle fills 16
    // bytes and outRGBA must have room for them. Casting the width first makes the product size_t,
    // which avoids overflow in 32-bit arithmetic.
    std::memset(outRGBA, capabilities.readbackByte, static_cast<size_t>(rect.width) * rect.height * 4);
    return true;
}

int32_t RecordingGfxDevice::GetPresentMode()
{
    return capabilities.presentMode;
}

void RecordingGfxDevice::BeginFrame()
{
    Record("BeginFrame");
    insideFrame = true;
}

void RecordingGfxDevice::EndFrame()
{
    Record("EndFrame");
    insideFrame = false;
}

void RecordingGfxDevice::PresentToScreen()
{
    Record("PresentToScreen");
    // The callback is optional. It runs after the entry is recorded, so anything it does on this
    // device shows up after "PresentToScreen".
    if (presentCallback != nullptr)
        presentCallback();
}

// Leaves two entries, "PresentFrame" and then "PresentToScreen", and runs the present callback
// once, through PresentToScreen.
void RecordingGfxDevice::PresentFrame()
{
    Record("PresentFrame");
    PresentToScreen();
}

bool RecordingGfxDevice::IsValidState()
{
    return capabilities.validState;
}

// With canRecover set, this makes the device valid again, so the next IsValidState returns true.
// Without it, validState is untouched and each call returns false.
bool RecordingGfxDevice::HandleInvalidState()
{
    Record("HandleInvalidState");
    if (capabilities.canRecover)
        capabilities.validState = true;
    return capabilities.canRecover;
}

void RecordingGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

void RecordingGfxDevice::SetStereoEye(int32_t eye)
{
    Record("SetStereoEye " + std::to_string(eye));
}

std::string RecordingGfxDevice::GetGPUSupportError()
{
    return capabilities.gpuSupportError;
}

void RecordingGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
    GfxDevice::ResetFrameStats();
}

void RecordingGfxDevice::BeginFrameStatsTimer()
{
    Record("BeginFrameStatsTimer");
    GfxDevice::BeginFrameStatsTimer();
}

void RecordingGfxDevice::SetDeviceValue(int32_t value)
{
    // Recorded before it is forwarded, as in most methods that have a base implementation: if the
    // base calls back into this device, the entries that causes follow this one.
    RecordCall("SetDeviceValue", value);
    GfxThreadableDevice::SetDeviceValue(value);
}

void RecordingGfxDevice::SetProjectionFlipped(bool flipped)
{
    RecordCall("SetProjectionFlipped", flipped);
    GfxDevice::SetProjectionFlipped(flipped);
}

// Each request leaves an entry, even when an equal state already exists and is returned again, so
// the transcript counts requests and not distinct states. The descriptor's fields are not written.
const DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendStateDesc& desc)
{
    RecordCall("CreateBlendState");
    return FindOrAddState(blendStates, desc);
}

const DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthStateDesc& desc)
{
    RecordCall("CreateDepthState", desc.write, desc.compareFunction);
    return FindOrAddState(depthStates, desc);
}

const DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilStateDesc& desc)
{
    RecordCall("CreateStencilState");
    return FindOrAddState(stencilStates, desc);
}

const DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterStateDesc& desc)
{
    RecordCall("CreateRasterState", desc.cullMode, desc.depthBias, desc.slopeScaledDepthBias);
    return FindOrAddState(rasterStates, desc);
}

// The sheet goes on to the base class but not into the transcript; the entry holds the state's
// address and the property index.
void RecordingGfxDevice::RecordSetBlendState(const DeviceBlendState* state, int32_t alphaRefProperty,
                                             const ShaderPropertySheet* sheet)
{
    RecordCall("RecordSetBlendState", state, alphaRefProperty);
    GfxThreadableDevice::RecordSetBlendState(state, alphaRefProperty, sheet);
}

void RecordingGfxDevice::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    // The state shows as its address. Equal descriptors share one state object, so equal addresses
    // in the transcript mean equal descriptors for states made by this device.
    RecordCall("SetBlendState", state, alphaRef);
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    RecordCall("SetRasterState", state);
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    RecordCall("SetDepthState", state);
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    RecordCall("SetStencilState", state, stencilRef);
}

void RecordingGfxDevice::SetWireframe(bool wireframe)
{
    RecordCall("SetWireframe", wireframe);
    // The parameter hides the member of the same name, so this-> is needed to reach the member.
    this->wireframe = wireframe;
}

bool RecordingGfxDevice::GetWireframe() const
{
    return wireframe;
}

void RecordingGfxDevice::SetInvertWinding(bool invert)
{
    RecordCall("SetInvertWinding", invert);
}

void RecordingGfxDevice::SetSRGBWrite(bool enable)
{
    RecordCall("SetSRGBWrite", enable);
    sRGBWrite = enable;
}

bool RecordingGfxDevice::GetSRGBWrite()
{
    return sRGBWrite;
}

// Only recorded and forwarded here; worldMatrix itself is written in SetWorldMatrix.
void RecordingGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType)
{
    RecordCall("SetWorldMatrixAndType", matrix, transformType);
    GfxThreadableDevice::SetWorldMatrixAndType(matrix, transformType);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    RecordCall("SetWorldMatrix", matrix);
    worldMatrix = matrix;
}

// Stores the matrix twice: in viewMatrix for the getters, and in the built-in parameter block.
// Both copies have to change together, or readers of the block would see an older view.
void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    RecordCall("SetViewMatrix", matrix);
    viewMatrix = matrix;
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixV), matrix.m_Data, sizeof(matrix.m_Data));
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    RecordCall("SetProjectionMatrix", matrix);
    projectionMatrix = matrix;
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixProjection), matrix.m_Data, sizeof(matrix.m_Data));
    // The flip is applied to the copy in the parameter block only, so GetProjectionMatrix still
    // returns what the caller passed. The copy is written afresh on each call, so repeated calls
    // do not flip it back: an element 5 of 1.5 is stored as -1.5 each time.
    if (projectionFlipped)
    {
        float* stored = builtinParams.Matrix(kBuiltinMatrixProjection);
        stored[5] = -stored[5];
        stored[13] = -stored[13];
    }
}

// Computed anew on each call, starting from the view matrix and multiplying the world matrix in,
// so it needs no update when either one changes. The reference is to a member that the next call
// overwrites; copy it to keep a value.
const Matrix4x4f& RecordingGfxDevice::GetWorldViewMatrix()
{
    worldViewMatrix = viewMatrix;
    worldViewMatrix.MultiplyInPlace(worldMatrix);
    return worldViewMatrix;
}

const Matrix4x4f& RecordingGfxDevice::GetWorldMatrix()
{
    return worldMatrix;
}

const Matrix4x4f& RecordingGfxDevice::GetViewMatrix()
{
    return viewMatrix;
}

const Matrix4x4f& RecordingGfxDevice::GetProjectionMatrix()
{
    return projectionMatrix;
}

// Returns the same matrix as GetProjectionMatrix; this device makes no conversion of its own and
// leaves out the flip held in the parameter block.
const Matrix4x4f& RecordingGfxDevice::GetDeviceProjectionMatrix()
{
    return projectionMatrix;
}

void RecordingGfxDevice::SetInverseScale(float scale)
{
    RecordCall("SetInverseScale", scale);
    GfxThreadableDevice::SetInverseScale(scale);
}

// Recorded only: the flags are neither stored nor passed to the base class.
void RecordingGfxDevice::SetTransformFlags(int32_t normalization, bool oddNegativeScale)
{
    RecordCall("SetTransformFlags", normalization, oddNegativeScale);
}

void RecordingGfxDevice::SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial)
{
    RecordCall("SetFixedLighting", on, separateSpecular, colorMaterial);
}

void RecordingGfxDevice::RecordSetMaterial(const GfxColorReference& ambient, const GfxColorReference& diffuse,
                                           const GfxColorReference& specular, const GfxColorReference& emissive,
                                           const GfxFloatReference& shininess, const ShaderPropertySheet* sheet)
{
    // The references are written unresolved: a named colour or shininess shows its property index,
    // and the sheet that would supply the value is passed on but not recorded.
    RecordCall("RecordSetMaterial", ambient, diffuse, specular, emissive, shininess);
    GfxThreadableDevice::RecordSetMaterial(ambient, diffuse, specular, emissive, shininess, sheet);
}

void RecordingGfxDevice::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                     const ColorRGBAf& emissive, float shininess)
{
    RecordCall("SetMaterial", ambient, diffuse, specular, emissive, shininess);
}

void RecordingGfxDevice::RecordSetColor(const GfxColorReference& color, const ShaderPropertySheet* sheet)
{
    RecordCall("RecordSetColor", color);
    GfxThreadableDevice::RecordSetColor(color, sheet);
}

void RecordingGfxDevice::SetColor(const ColorRGBAf& color)
{
    RecordCall("SetColor", color);
}

TextureCombiners* RecordingGfxDevice::CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                                             const ShaderPropertySheet* sheet)
{
    (void)sheet;
    RecordCall("CreateTextureCombiners", count, combiners);
    // Zero or a negative limit means a device without combiners, and the caller gets null.
    // Otherwise the combiners are built within that number of vertex attributes. The call is
    // recorded in both cases.
    if (capabilities.combinerVertexAttribs <= 0)
        return nullptr;
    return MakeTextureCombinersWithinAttributes(count, combiners, capabilities.combinerVertexAttribs);
}

// Deletes the combiners and clears the caller's pointer through the reference, so a second call
// with the same variable deletes null, which does nothing, and records " null".
void RecordingGfxDevice::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    RecordCall("DeleteTextureCombiners", combiners);
    delete combiners;
    combiners = nullptr;
}

void RecordingGfxDevice::SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet)
{
    (void)sheet;
    RecordCall("SetTextureCombiners", combiners);
}

void RecordingGfxDevice::SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture,
                                    int32_t dimension, float mipBias)
{
    RecordCall("SetTexture", stage, unit, sampler, texture, dimension, mipBias);
}

void RecordingGfxDevice::SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap,
                                          int32_t anisotropy, bool hasMips)
{
    RecordCall("SetTextureParams", texture, dimension, filter, wrap, anisotropy, hasMips);
}

// The matrix is left out of the entry; the identity flag is all the transcript says about it.
void RecordingGfxDevice::SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                                             const float matrix[16])
{
    (void)matrix;
    RecordCall("SetTextureTransform", unit, dimension, texGen, identity);
}

void RecordingGfxDevice::SetTextureName(GpuTextureId texture, const char* name)
{
    RecordCall("SetTextureName", texture, name);
}

void RecordingGfxDevice::SetMaterialProperties(const MaterialPropertyBlockView& block)
{
    RecordCall("SetMaterialProperties");
    // The block goes on to the base class, while the entry holds the name alone; its properties
    // cannot be read from the transcript.
    GfxThreadableDevice::SetMaterialProperties(block);
}

GpuProgram* RecordingGfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // It draws nothing, so it builds no programs of its renderer's kind, only the stand-ins its owner asks for.
    RecordCall("CreateGpuProgram");
    // Runs before the null return below, so the owner can fill the output even when no program is
    // made.
    if (capabilities.programOutput)
        capabilities.programOutput(source, output);
    if (capabilities.programs == RecordingGfxCapabilities::Programs::kNone)
        return nullptr;
    // Allocated with new and not kept by this method, so it is for the caller to release. Any
    // setting other than kNone and kSupported gives a program marked as not supported.
    return new RecordingGpuProgram(capabilities.programs == RecordingGfxCapabilities::Programs::kSupported,
                                   capabilities.programKind);
}

void RecordingGfxDevice::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                              const GpuProgramParamSet* const params[kShaderStageCount],
                                              const uint8_t* const paramsBuffer[kShaderStageCount])
{
    // A threadable device leaves the call to the base class and records nothing under this name
    // here. The active programs are then updated when SetShadersThreadable is called.
    if (isThreadable)
    {
        GfxThreadableDevice::SetShadersMainThread(programs, params, paramsBuffer);
        return;
    }
    RecordCall("SetShadersMainThread");
    for (int32_t i = 0; i < kShaderStageCount; ++i)
        activePrograms[i] = programs[i];
}

// A stage is active while the program last set for it is not null. A stage number out of range
// counts as inactive and does not read past the array.
bool RecordingGfxDevice::IsShaderActive(int32_t stage) const
{
    return stage >= 0 && stage < kShaderStageCount && activePrograms[stage] != nullptr;
}

void RecordingGfxDevice::DestroySubProgram(GpuProgramVariantSet* subProgram)
{
    // Just the address is written, so the entry needs nothing from the variant set itself.
    RecordCall("DestroySubProgram", subProgram);
    GfxThreadableDevice::DestroySubProgram(subProgram);
}

void RecordingGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    RecordCall("DestroyGpuProgram", program);
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void RecordingGfxDevice::RegisterConstantBuffer(int32_t identifier, int32_t sizeBytes)
{
    RecordCall("RegisterConstantBuffer", identifier, sizeBytes);
    GfxThreadableDevice::RegisterConstantBuffer(identifier, sizeBytes);
}

void RecordingGfxDevice::DisableLights(int32_t startLight)
{
    RecordCall("DisableLights", startLight);
}

void RecordingGfxDevice::SetLight(int32_t light, const GfxLight& data)
{
    RecordCall("SetLight", light, data);
    // The call is recorded for any index, but the built-in light parameters are computed for
    // lights 0 to 7 only: SetLight with index 8 leaves an entry and changes nothing else.
    if (light >= 0 && light < 8)
        ComputeLightParams(builtinParams, light, data);
}

void RecordingGfxDevice::SetAmbient(const float ambient[4])
{
    // The four values are kept in lastAmbient because the entry below holds the name only.
    for (int i = 0; i < 4; ++i)
        lastAmbient[i] = ambient[i];
    RecordCall("SetAmbient");
}

void RecordingGfxDevice::RecordEnableFog(const GfxFogParams& fog, const GfxColorReference& color,
                                         int32_t fogStartProperty, int32_t fogEndProperty, int32_t fogDensityProperty,
                                         const ShaderPropertySheet* sheet)
{
    // Writes the mode and the three property indices. The colour and the literal distances and
    // density go to the base class but not into the transcript.
    RecordCall("RecordEnableFog", fog.mode, fogStartProperty, fogEndProperty, fogDensityProperty);
    GfxThreadableDevice::RecordEnableFog(fog, color, fogStartProperty, fogEndProperty, fogDensityProperty, sheet);
}

void RecordingGfxDevice::EnableFog(const GfxFogParams& fog)
{
    RecordCall("EnableFog", fog);
}

void RecordingGfxDevice::DisableFog()
{
    RecordCall("DisableFog");
}

// Gives null when the capabilities say that no buffers are made.
VBO* RecordingGfxDevice::CreateVBO()
{
    RecordCall("CreateVBO");
    if (!capabilities.makesBuffers)
        return nullptr;
    // The callback puts the buffer's own calls into this device's transcript, in order with the
    // rest. It captures the device by plain pointer, so the device has to outlive each use of the
    // buffer. It goes straight to Record, so namesOnly does not shorten these entries.
    auto* vbo = new RecordingVBO([this](std::string call) { Record(std::move(call)); });
    AddOwnedVBO(*vbo);
    return vbo;
}

void RecordingGfxDevice::DeleteVBO(VBO* vbo)
{
    RecordCall("DeleteVBO", vbo);
    // Only buffers this device made are its to free.
    delete dynamic_cast<RecordingVBO*>(vbo);
}

// There is no shared dynamic buffer here, so callers must cope with null. The request leaves no
// entry.
DynamicVBO* RecordingGfxDevice::GetDynamicVBO()
{
    return nullptr;
}

void RecordingGfxDevice::BeginSkinning(int32_t maxSkinCount)
{
    RecordCall("BeginSkinning", maxSkinCount);
    GfxThreadableDevice::BeginSkinning(maxSkinCount);
}

bool RecordingGfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* destination)
{
    RecordCall("SkinMesh", destination);
    // The result is the base class's answer. The entry names the destination only, not the skin
    // data.
    return GfxThreadableDevice::SkinMesh(skin, destination);
}

void RecordingGfxDevice::EndSkinning()
{
    RecordCall("EndSkinning");
    GfxThreadableDevice::EndSkinning();
}

void RecordingGfxDevice::DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology)
{
    // The channel mask stands in for the bindings, which have no text form of their own here.
    RecordCall("DynamicBatchBegin", channels.GetChannelMask(), topology);
    GfxThreadableDevice::DynamicBatchBegin(channels, topology);
}

// The index pointer is left out of the entry, so the text does not depend on where the caller's
// array lies in memory. The counts and the offset are written.
bool RecordingGfxDevice::DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                             uint32_t byteOffset, uint32_t indexCount)
{
    RecordCall("DynamicBatchAddMesh", firstVertex, vertexCount, byteOffset, indexCount);
    return GfxThreadableDevice::DynamicBatchAddMesh(firstVertex, vertexCount, indices, byteOffset, indexCount);
}

void RecordingGfxDevice::DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType)
{
    // The buffer is not named in the entry, just the matrix and the transform type.
    RecordCall("DynamicBatchEnd", matrix, transformType);
    GfxThreadableDevice::DynamicBatchEnd(vbo, matrix, transformType);
}

bool RecordingGfxDevice::DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask,
                                                      uint32_t vertexCount, uint32_t indexCount, int32_t topology)
{
    RecordCall("DynamicBatchBeginTransformed", channelMask, vertexCount, indexCount, topology);
    return GfxThreadableDevice::DynamicBatchBeginTransformed(channels, channelMask, vertexCount, indexCount, topology);
}

bool RecordingGfxDevice::DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                                        uint32_t firstVertex, uint32_t vertexCount,
                                                        const uint16_t* indices, uint32_t byteOffset,
                                                        uint32_t indexCount)
{
    RecordCall("DynamicBatchAddTransformedMesh", matrix, firstVertex, vertexCount, byteOffset, indexCount);
    return GfxThreadableDevice::DynamicBatchAddTransformedMesh(matrix, vertices, firstVertex, vertexCount, indices,
                                                               byteOffset, indexCount);
}

void RecordingGfxDevice::DynamicBatchEndTransformed(int32_t transformType)
{
    RecordCall("DynamicBatchEndTransformed", transformType);
    GfxThreadableDevice::DynamicBatchEndTransformed(transformType);
}

bool RecordingGfxDevice::DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices,
                                                          uint32_t vertexCount, const uint16_t* indices,
                                                          uint32_t indexCount, uint32_t color)
{
    // The entry leaves out the vertex and index pointers; both are passed on to the base class.
    RecordCall("DynamicBatchAddTransformedSprite", matrix, vertexCount, indexCount, color);
    return GfxThreadableDevice::DynamicBatchAddTransformedSprite(matrix, spriteVertices, vertexCount, indices,
                                                                 indexCount, color);
}

void RecordingGfxDevice::AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    RecordCall("AddBatchStats", primitives, vertices, drawCalls);
    GfxThreadableDevice::AddBatchStats(primitives, vertices, drawCalls);
}

// GPU skinning has no object on this device, so callers get null. The other GPU skinning methods
// record what they are given and do not look into it.
GPUSkinningInfo* RecordingGfxDevice::CreateGPUSkinningInfo()
{
    RecordCall("CreateGPUSkinningInfo");
    return nullptr;
}

void RecordingGfxDevice::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    RecordCall("DeleteGPUSkinningInfo", info);
}

void RecordingGfxDevice::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    RecordCall("SkinOnGPU", info, lastThisFrame);
    // Counted although nothing is skinned, so the frame statistics agree with the number of
    // recorded calls.
    ++frameStats.gpuSkinnedMeshes;
}

void RecordingGfxDevice::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                                              bool dirty)
{
    RecordCall("UpdateSkinSourceData", info, vertices, influences, dirty);
}

void RecordingGfxDevice::UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses)
{
    // poses appears as an address, so the transcript shows how many bones were sent but not their
    // matrices.
    RecordCall("UpdateSkinBonePoses", info, boneCount, poses);
}

// Gives a surface a name that can be compared between runs: "#3" for the third one this device
// made, "null" for none. A surface that is not in the map falls back to its address, which can
// change from run to run.
std::string RecordingGfxDevice::SurfaceName(const RenderSurfaceBase* surface) const
{
    if (surface == nullptr)
        return "null";
    auto found = surfaces.find(surface);
    return found != surfaces.end() ? FormatString("#%d", found->second) : FormatString("%p", surface);
}

// Common part of both create methods. The device owns the result through the surfaces map until
// DestroyRenderSurface or the destructor deletes it. Dimension and format are not stored in the
// surface; the callers only record them.
RenderSurfaceBase* RecordingGfxDevice::MakeSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                   int32_t samples, uint32_t flags, bool color)
{
    if (capabilities.refusesRenderSurfaces)
        return nullptr;
    auto* surface = new RenderSurfaceBase;
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->flags = flags;
    surface->colorSurface = color ? 1 : 0;
    // Incremented before use, so the first surface is #1. The counter does not go back when a
    // surface is destroyed, so a name is not reused for a later one.
    surfaces[surface] = ++surfaceSerial;
    return surface;
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                                int32_t samples, int32_t dimension,
                                                                int32_t depthFormat, uint32_t createFlags)
{
    // Made before the call is recorded, because the entry ends with the new surface's name, for
    // example "-> #1". When surfaces are refused it ends "-> null".
    RenderSurfaceBase* surface = MakeSurface(texture, width, height, samples, createFlags, false);
    RecordCall("CreateRenderDepthSurface", texture, width, height, samples, dimension, depthFormat, createFlags,
               std::string("->"), SurfaceName(surface));
    return surface;
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                                int32_t samples, int32_t dimension, int32_t format,
                                                                uint32_t createFlags)
{
    RenderSurfaceBase* surface = MakeSurface(texture, width, height, samples, createFlags, true);
    // The arrow is wrapped in std::string so that it takes the unquoted overload; a plain literal
    // would be written in quotes.
    RecordCall("CreateRenderColorSurface", texture, width, height, samples, dimension, format, createFlags,
               std::string("->"), SurfaceName(surface));
    return surface;
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // The name has to be read before the surface leaves the map; afterwards SurfaceName would find
    // no serial and give an address.
    RecordCall("DestroyRenderSurface", SurfaceName(surface));
    // erase returns 0 for a surface this device did not make, and such a surface is not deleted.
    if (surfaces.erase(surface) != 0)
        delete surface;
    // Empties each slot the surface was bound to, so GetActiveColorSurface does not hand out a
    // destroyed surface.
    for (RenderSurfaceBase*& active : activeColors)
        if (active == surface)
            active = nullptr;
    if (activeDepth == surface)
        activeDepth = nullptr;
    // The caller's pointer is cleared last, because the comparisons above still need its old
    // value.
    surface = nullptr;
}

void RecordingGfxDevice::SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                         int32_t mipLevel, int32_t face, uint32_t flags)
{
    std::string colorNames;
    // Joins the colour surfaces into one comma-separated argument. Two colours with a depth
    // surface, everything else zero, read "SetRenderTarget 2 #1,#2 #3 0 0 0".
    for (int32_t i = 0; i < count; ++i)
        colorNames += (i == 0 ? "" : ",") + SurfaceName(colors[i]);
    RecordCall("SetRenderTarget", count, colorNames, SurfaceName(depth), mipLevel, face, flags);
    GfxThreadableDevice::SetRenderTarget(count, colors, depth, mipLevel, face, flags);
}

// Recorded only, with both surfaces shown by address and not by serial. No pixels are copied.
void RecordingGfxDevice::ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RecordCall("ResolveRenderTexture", color, depth);
}

void RecordingGfxDevice::TouchRenderSurface(RenderSurfaceBase* surface)
{
    RecordCall("TouchRenderSurface", SurfaceName(surface));
}

void RecordingGfxDevice::ResetActiveSurfaceMarks()
{
    RecordCall("ResetActiveSurfaceMarks");
    GfxThreadableDevice::ResetActiveSurfaceMarks();
}

void RecordingGfxDevice::ResetSurfaceMark(RenderSurfaceBase* surface)
{
    RecordCall("ResetSurfaceMark", surface);
    GfxThreadableDevice::ResetSurfaceMark(surface);
}

void RecordingGfxDevice::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RecordCall("ResolveColorSurface", SurfaceName(source), SurfaceName(destination));
    GfxThreadableDevice::ResolveColorSurface(source, destination);
}

void RecordingGfxDevice::SetBackBufferColorSurface(RenderSurfaceBase* surface)
{
    RecordCall("SetBackBufferColorSurface", surface);
    GfxThreadableDevice::SetBackBufferColorSurface(surface);
}

void RecordingGfxDevice::SetBackBufferDepthSurface(RenderSurfaceBase* surface)
{
    RecordCall("SetBackBufferDepthSurface", surface);
    GfxThreadableDevice::SetBackBufferDepthSurface(surface);
}

// A plain query: the base class answers it and no entry is left.
bool RecordingGfxDevice::IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t format,
                                                      int32_t depthFormat)
{
    return GfxThreadableDevice::IsRenderSurfaceSizeSupported(width, height, format, depthFormat);
}

void RecordingGfxDevice::ReservedSurfaceOp(RenderSurfaceBase* surface, int32_t a, int32_t b)
{
    RecordCall("ReservedSurfaceOp", SurfaceName(surface), a, b);
    GfxThreadableDevice::ReservedSurfaceOp(surface, a, b);
}

GpuTextureId RecordingGfxDevice::CreateTextureID()
{
    // Here the base class runs first, because the entry contains the ID it returns.
    const GpuTextureId id = GfxThreadableDevice::CreateTextureID();
    RecordCall("CreateTextureID", id);
    return id;
}

void RecordingGfxDevice::FreeTextureID(GpuTextureId id)
{
    RecordCall("FreeTextureID", id);
    GfxThreadableDevice::FreeTextureID(id);
}

uint64_t RecordingGfxDevice::WrapNativeTexture(uint64_t nativeObject)
{
    RecordCall("WrapNativeTexture", nativeObject);
    return GfxThreadableDevice::WrapNativeTexture(nativeObject);
}

void RecordingGfxDevice::RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue)
{
    RecordCall("RegisterNativeTexture", id, nativeValue);
    GfxThreadableDevice::RegisterNativeTexture(id, nativeValue);
}

void RecordingGfxDevice::UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image)
{
    // The image is described by size, format and byte count. Nothing is stored, so its pixels
    // cannot be read back from this device.
    RecordCall("UploadTexture2D", texture, dimension, image);
}

void RecordingGfxDevice::UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes,
                                                int32_t mip, const GfxRectInt& rect, int32_t format, int32_t colorSpace)
{
    // data is written as an address and not read; sizeBytes, mip and rect tell which part was
    // meant.
    RecordCall("UploadTextureSubData2D", texture, data, sizeBytes, mip, rect, format, colorSpace);
}

void RecordingGfxDevice::UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image)
{
    RecordCall("UploadTextureCube", texture, image);
}

void RecordingGfxDevice::UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image)
{
    RecordCall("UploadTexture3D", texture, image);
}

void RecordingGfxDevice::DeleteTexture(GpuTextureId texture)
{
    RecordCall("DeleteTexture", texture);
}

void RecordingGfxDevice::ReservedQuery(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& outFirst,
                                       int32_t& outSecond)
{
    // Recorded before the base class is asked, so the two output values are not part of the entry.
    RecordCall("ReservedQuery", a, b, c, d);
    GfxThreadableDevice::ReservedQuery(a, b, c, d, outFirst, outSecond);
}

void RecordingGfxDevice::ReservedUpload(int32_t a, int32_t b, int32_t c, int32_t d, const uint8_t* bytes,
                                        int32_t length, int32_t e)
{
    RecordCall("ReservedUpload", a, b, c, d, bytes, length, e);
    GfxThreadableDevice::ReservedUpload(a, b, c, d, bytes, length, e);
}

void RecordingGfxDevice::ReservedNotify()
{
    RecordCall("ReservedNotify");
    GfxThreadableDevice::ReservedNotify();
}

// Returns the current number and then moves on. If GetNextCPUFence gives 5, the next insert
// returns 5 and GetNextCPUFence gives 6 from then on.
uint32_t RecordingGfxDevice::InsertCPUFence()
{
    RecordCall("InsertCPUFence");
    return nextFence++;
}

// Tells which number the next InsertCPUFence will return without using it up, and leaves no entry.
uint32_t RecordingGfxDevice::GetNextCPUFence()
{
    return nextFence;
}

void RecordingGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    RecordCall("WaitOnCPUFence", fence);
    GfxThreadableDevice::WaitOnCPUFence(fence);
}

void RecordingGfxDevice::AcquireContext()
{
    RecordCall("AcquireContext");
    GfxThreadableDevice::AcquireContext();
}

void RecordingGfxDevice::ReleaseContext()
{
    RecordCall("ReleaseContext");
    GfxThreadableDevice::ReleaseContext();
}

void RecordingGfxDevice::ImmediateShape(int32_t kind, float centerX, float centerY, float centerZ, float size)
{
    RecordCall("ImmediateShape", kind, centerX, centerY, centerZ, size);
    GfxThreadableDevice::ImmediateShape(kind, centerX, centerY, centerZ, size);
}

void RecordingGfxDevice::ImmediateVertex(float x, float y, float z)
{
    RecordCall("ImmediateVertex", x, y, z);
    // Positions are also kept as numbers, in the order given. Normals, colours and texture
    // coordinates exist in the transcript only.
    immediateVertices.push_back(Vector3f{x, y, z});
}

void RecordingGfxDevice::ImmediateNormal(float x, float y, float z)
{
    RecordCall("ImmediateNormal", x, y, z);
}

void RecordingGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    RecordCall("ImmediateColor", r, g, b, a);
}

void RecordingGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    RecordCall("ImmediateTexCoordAll", x, y, z);
}

void RecordingGfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    RecordCall("ImmediateTexCoord", unit, x, y, z);
}

void RecordingGfxDevice::ImmediateBegin(int32_t primitive)
{
    RecordCall("ImmediateBegin", primitive);
    // Vertices are dropped at the start of a shape and not in ImmediateEnd, so the last shape's
    // positions remain available after it has ended.
    immediateVertices.clear();
}

void RecordingGfxDevice::ImmediateEnd()
{
    RecordCall("ImmediateEnd");
}

// Reports success without writing to the image, so its pixels stay as the caller left them.
// ReadbackPixels, in contrast, fills its output and can be set to fail.
bool RecordingGfxDevice::ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width,
                                       int32_t height, int32_t destX, int32_t destY)
{
    (void)image;
    RecordCall("ReadbackImage", left, bottom, width, height, destX, destY);
    return true;
}

void RecordingGfxDevice::GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                                               int32_t height)
{
    RecordCall("GrabIntoRenderSurface", SurfaceName(surface), x, y, width, height);
}

void RecordingGfxDevice::BeforeDrawCall()
{
    RecordCall("BeforeDrawCall");
}

void RecordingGfxDevice::ReservedHook()
{
    RecordCall("ReservedHook");
    GfxThreadableDevice::ReservedHook();
}

// The four texture-generation queries answer no in every case, because SetTextureTransform records
// its texGen value but does not keep it. They leave no entries.
bool RecordingGfxDevice::TexGenNeedsPosition(int32_t unit) const
{
    (void)unit;
    return false;
}

bool RecordingGfxDevice::TexGenNeedsNormal(int32_t unit) const
{
    (void)unit;
    return false;
}

bool RecordingGfxDevice::AnyTexGenNeedsPosition() const
{
    return false;
}

bool RecordingGfxDevice::AnyTexGenNeedsNormal() const
{
    return false;
}

void RecordingGfxDevice::ReservedSetting(uint64_t value)
{
    RecordCall("ReservedSetting", value);
    GfxThreadableDevice::ReservedSetting(value);
}

void RecordingGfxDevice::EndFrameStatsTimer()
{
    RecordCall("EndFrameStatsTimer");
    GfxThreadableDevice::EndFrameStatsTimer();
}

void RecordingGfxDevice::SaveFrameStats()
{
    RecordCall("SaveFrameStats");
    GfxThreadableDevice::SaveFrameStats();
}

void RecordingGfxDevice::RestoreFrameStats()
{
    RecordCall("RestoreFrameStats");
    GfxThreadableDevice::RestoreFrameStats();
}

void RecordingGfxDevice::SyncStats()
{
    RecordCall("SyncStats");
    GfxThreadableDevice::SyncStats();
}

// The target size comes from the capabilities, not from the bound surface, so binding another
// render target does not change the answer.
int32_t RecordingGfxDevice::GetCurrentTargetWidth() const
{
    return capabilities.targetWidth;
}

int32_t RecordingGfxDevice::GetCurrentTargetHeight() const
{
    return capabilities.targetHeight;
}

void RecordingGfxDevice::ReservedHookB()
{
    RecordCall("ReservedHookB");
    GfxThreadableDevice::ReservedHookB();
}

void RecordingGfxDevice::ReservedHookC()
{
    RecordCall("ReservedHookC");
    GfxThreadableDevice::ReservedHookC();
}

// Recorded only; the states, surfaces and programs held here are left as they are.
void RecordingGfxDevice::RecreateResources()
{
    RecordCall("RecreateResources");
}

// Both default-format queries take the base class's answer and leave no entry.
int32_t RecordingGfxDevice::GetDefaultRenderTextureFormat() const
{
    return GfxThreadableDevice::GetDefaultRenderTextureFormat();
}

int32_t RecordingGfxDevice::GetDefaultHDRRenderTextureFormat() const
{
    return GfxThreadableDevice::GetDefaultHDRRenderTextureFormat();
}

// There is no native device behind this one, and so no native texture pointer either; both getters
// give null.
void* RecordingGfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* RecordingGfxDevice::GetNativeTexturePointer(GpuTextureId id)
{
    (void)id;
    return nullptr;
}

void RecordingGfxDevice::IssuePluginEvent(int32_t eventID)
{
    RecordCall("IssuePluginEvent", eventID);
    GfxThreadableDevice::IssuePluginEvent(eventID);
}

uint32_t RecordingGfxDevice::CreateSecondaryID()
{
    // The base class supplies the ID before the call is recorded, since the ID is part of the
    // entry.
    const uint32_t id = GfxThreadableDevice::CreateSecondaryID();
    RecordCall("CreateSecondaryID", id);
    return id;
}

void RecordingGfxDevice::FreeSecondaryID(uint32_t id)
{
    RecordCall("FreeSecondaryID", id);
    GfxThreadableDevice::FreeSecondaryID(id);
}

void RecordingGfxDevice::ReservedDataUpload(uint64_t handle, const uint8_t* bytes, int32_t length)
{
    // The bytes are shown as an address with their length; the base class receives the data
    // itself.
    RecordCall("ReservedDataUpload", handle, bytes, length);
    GfxThreadableDevice::ReservedDataUpload(handle, bytes, length);
}

void RecordingGfxDevice::ReservedReadback(uint64_t a, uint64_t b, uint64_t c)
{
    RecordCall("ReservedReadback", a, b, c);
    GfxThreadableDevice::ReservedReadback(a, b, c);
}

void RecordingGfxDevice::ReservedCopy(uint64_t a, uint64_t b, uint32_t value)
{
    RecordCall("ReservedCopy", a, b, value);
    GfxThreadableDevice::ReservedCopy(a, b, value);
}

void RecordingGfxDevice::ReservedBindA(int32_t index, uint64_t handle)
{
    RecordCall("ReservedBindA", index, handle);
    GfxThreadableDevice::ReservedBindA(index, handle);
}

void RecordingGfxDevice::ReservedBindB(int32_t index, uint64_t handle)
{
    RecordCall("ReservedBindB", index, handle);
    GfxThreadableDevice::ReservedBindB(index, handle);
}

void RecordingGfxDevice::ReservedUnbind()
{
    RecordCall("ReservedUnbind");
    GfxThreadableDevice::ReservedUnbind();
}

ComputeProgram* RecordingGfxDevice::CreateComputeProgram(const uint8_t* code, int32_t length)
{
    RecordCall("CreateComputeProgram", code, length);
    return GfxThreadableDevice::CreateComputeProgram(code, length);
}

void RecordingGfxDevice::DestroyComputeProgram(ComputeProgram*& program)
{
    RecordCall("DestroyComputeProgram", program);
    // Clears the caller's pointer through the reference. The call is not passed to the base class.
    program = nullptr;
}

void RecordingGfxDevice::CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, uint64_t* outHandles)
{
    // Written before the base class runs. sizes and outHandles appear as addresses, so neither the
    // sizes nor any handle can be read from the entry.
    RecordCall("CreateComputeConstantBuffers", count, sizes, outHandles);
    GfxThreadableDevice::CreateComputeConstantBuffers(count, sizes, outHandles);
}

void RecordingGfxDevice::DestroyComputeConstantBuffers(int32_t count, const uint64_t* handles)
{
    RecordCall("DestroyComputeConstantBuffers", count, handles);
    GfxThreadableDevice::DestroyComputeConstantBuffers(count, handles);
}

void RecordingGfxDevice::ReservedComputeA(uint64_t a, uint64_t b, uint64_t c, int32_t d)
{
    RecordCall("ReservedComputeA", a, b, c, d);
    GfxThreadableDevice::ReservedComputeA(a, b, c, d);
}

void RecordingGfxDevice::ReservedComputeB(uint64_t handle)
{
    RecordCall("ReservedComputeB", handle);
    GfxThreadableDevice::ReservedComputeB(handle);
}

void RecordingGfxDevice::ReservedComputeC(int32_t count, const uint64_t* handles, uint64_t a, uint64_t b,
                                          const uint8_t* bytes, const int32_t* indicesA, const int32_t* indicesB,
                                          const int32_t* indicesC)
{
    // All arrays in this call show as addresses; count is the only length in the entry.
    RecordCall("ReservedComputeC", count, handles, a, b, bytes, indicesA, indicesB, indicesC);
    GfxThreadableDevice::ReservedComputeC(count, handles, a, b, bytes, indicesA, indicesB, indicesC);
}

void RecordingGfxDevice::ReservedComputeD(int32_t handleCount, const uint64_t* handles, int32_t valueCount,
                                          const int32_t* values)
{
    // Each array is preceded by its length, and the contents of both are left out.
    RecordCall("ReservedComputeD", handleCount, handles, valueCount, values);
    GfxThreadableDevice::ReservedComputeD(handleCount, handles, valueCount, values);
}

void RecordingGfxDevice::ReservedComputeE(uint64_t handle, int32_t a, int32_t b, int32_t c)
{
    RecordCall("ReservedComputeE", handle, a, b, c);
    GfxThreadableDevice::ReservedComputeE(handle, a, b, c);
}

void RecordingGfxDevice::ReservedComputeF(int32_t a, int32_t b, int32_t c)
{
    RecordCall("ReservedComputeF", a, b, c);
    GfxThreadableDevice::ReservedComputeF(a, b, c);
}

void RecordingGfxDevice::ReservedComputeG(int32_t a, int32_t b, int32_t c)
{
    RecordCall("ReservedComputeG", a, b, c);
    GfxThreadableDevice::ReservedComputeG(a, b, c);
}

int32_t RecordingGfxDevice::ReservedQueryB()
{
    RecordCall("ReservedQueryB");
    return GfxThreadableDevice::ReservedQueryB();
}

int32_t RecordingGfxDevice::ReservedQueryC(int32_t count)
{
    RecordCall("ReservedQueryC", count);
    return GfxThreadableDevice::ReservedQueryC(count);
}

// Answered by the base class and not recorded, so combinerVertexAttribs plays no part in this
// method.
bool RecordingGfxDevice::IsCombinerSupported(const ShaderCombinerDesc& combiner)
{
    return GfxThreadableDevice::IsCombinerSupported(combiner);
}

// Recorded only: textures and unitColors show as addresses, and nothing is bound or forwarded.
void RecordingGfxDevice::SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                                       const float* unitColors)
{
    RecordCall("SetTextureCombinersThreadable", combiners, textures, unitColors);
}

void RecordingGfxDevice::SetShadersThreadable(const void* const channels[kShaderStageCount],
                                              GpuProgram* const programs[kShaderStageCount],
                                              const GpuProgramParamSet* const params[kShaderStageCount],
                                              const uint8_t* const paramsBuffer[kShaderStageCount])
{
    RecordCall("SetShadersThreadable");
    (void)channels, (void)params, (void)paramsBuffer;
    // Replaces the program of each stage, with null marking a stage as unused. IsShaderActive
    // reads this array, so it gives the right answer on the threadable path too, where
    // SetShadersMainThread returns early.
    for (int32_t i = 0; i < kShaderStageCount; ++i)
        activePrograms[i] = programs[i];
}

// No patched program is made here; the caller gets null for any fog mode, and the entry shows the
// set by address together with the mode.
GpuProgram* RecordingGfxDevice::PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode)
{
    RecordCall("PatchProgramForFog", &set, fogMode);
    return nullptr;
}

int32_t RecordingGfxDevice::RegisterNativeTextureThreadable(GpuTextureId texture, uint64_t nativeObject)
{
    RecordCall("RegisterNativeTextureThreadable", texture, nativeObject);
    // The returned number is the base class's result and is not part of the entry.
    return GfxThreadableDevice::RegisterNativeTextureThreadable(texture, nativeObject);
}
