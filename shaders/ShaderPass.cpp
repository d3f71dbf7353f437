// ShaderPass: building a run-time pass from the parse tree, its light mode, its support check and the device
// state objects it resolves per state key.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/Log.h"
#include "core/MurmurHash.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/GraphicsCaps.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderProgram.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/ShaderTags.h"
#include "shaders/TextureSlot.h"

namespace Shadekiln
{
namespace
{
// The position of a name is its light mode number: GetLightModeName indexes this table and
// LightModeOfTagValue returns the index it matched. A new mode needs its name at the same position
// as its number, and a kLightModeCount above the number of names would leave null entries, which
// the strlen in EqualsIgnoringCase cannot take.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD",  "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

// Rejects -1, which stands for no property, and every index with one of the top two bits set.
// 0x3FFFFFFF is the highest index that passes.
bool IsUserProperty(int32_t index)
{
    return index != -1 && (static_cast<uint32_t>(index) & 0xC0000000u) == 0;
}

// Folds only the letters a to z, so the answer does not depend on the locale. The lengths are
// compared first, which also keeps the loop within both texts.
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string UpperCased(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return text;
}

// Keeps the order of first appearance. The search is linear, which suits the short name lists it
// is used on.
void AppendUnique(std::vector<int32_t>& list, int32_t value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// The one place where a parsed value becomes a number: a literal when the index is -1, otherwise
// the property's value looked up through the sheet. The lookup's source output is not needed here.
float Resolve(const ParserValue& value, const PropertySheet* sheet)
{
    if (value.propertyIndex == -1)
        return value.value;
    int32_t source = 0;
    return *PropertySheet::LookupFloatValue(sheet, FastPropertyName(value.propertyIndex), source);
}

int32_t TruncClamp(float value, int32_t low, int32_t high)
{
    if (!(value == value))
        return low;
    const float clamped = std::min(std::max(value, static_cast<float>(low)), static_cast<float>(high));
    return static_cast<int32_t>(clamped);
}

// Truncates towards zero, so 1.7 gives 1 and -1.7 gives -1; NaN gives 0.
int32_t TruncToInt(float value)
{
    if (!(value == value))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches every value too large
    // for the cast below.
    if (value >= 2147483647.0f)
        return 2147483647;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal
    // before the minus sign is applied.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

constexpr int32_t kSourceChannelVertex = 0;
constexpr int32_t kTargetChannelVertex = 1;

int32_t LightModeTagID()
{
    static CachedShaderTag tag;
    return GetCachedShaderTagID(tag, "LIGHTMODE");
}

// The light mode a "LightMode" tag value names, or -1 when it names none. The last answer is kept: a tag value
// ID names the same text while the registry life is the same.
int32_t LightModeOfTagValue(int32_t valueID)
{
    // The key is the pair of value ID and registry life, since an ID may name another text in
    // another life. A result of -1 is kept as well, so a tag with an invalid value is not compared
    // with all the names again on the next call.
    static int32_t lastValueID = -1;
    static uint32_t lastLife = 0;
    static int32_t lastLightMode = -1;
    const uint32_t life = GetShaderTagRegistryLife();
    if (valueID == lastValueID && life == lastLife)
        return lastLightMode;
    const std::string value = GetShaderTagName(valueID);
    int32_t lightMode = -1;
    // The loop ends at the first match, because lightMode then stops being negative.
    for (int32_t i = 0; i < kLightModeCount && lightMode < 0; ++i)
        if (EqualsIgnoringCase(value, kLightModeNames[i]))
            lightMode = i;
    lastValueID = valueID;
    lastLife = life;
    lastLightMode = lightMode;
    return lightMode;
}

} // namespace

const char* GetLightModeName(int32_t lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModeNames[lightMode] : "";
}

// Turns the parsed values into the four device descriptions. Each description is reset first, so
// nothing from the caller's earlier use remains. A property can hold any float, so enumerated
// values are clamped to their range here rather than trusted. Every value read here must also be
// listed in RegisterStateProperties.
void ResolveStateDescs(const PassState& state, const PropertySheet* sheet, GfxBlendStateDesc& blend,
                       GfxDepthStateDesc& depth, GfxRasterStateDesc& raster, GfxStencilStateDesc& stencil)
{
    blend = GfxBlendStateDesc{};
    blend.sourceBlend = TruncClamp(Resolve(state.blendSource, sheet), 0, 10);
    blend.destinationBlend = TruncClamp(Resolve(state.blendDestination, sheet), 0, 10);
    blend.sourceBlendAlpha = TruncClamp(Resolve(state.alphaBlendSource, sheet), 0, 10);
    blend.destinationBlendAlpha = TruncClamp(Resolve(state.alphaBlendDestination, sheet), 0, 10);
    blend.blendOperation = TruncClamp(Resolve(state.blendOperation, sheet), 0, 20);
    blend.blendOperationAlpha = TruncClamp(Resolve(state.alphaBlendOperation, sheet), 0, 20);
    blend.renderTargetWriteMask = static_cast<uint8_t>(TruncClamp(Resolve(state.colorMask, sheet), 0, 15));
    blend.alphaTest = TruncClamp(Resolve(state.alphaTest, sheet), 0, 8);
    blend.alphaToMask = Resolve(state.alphaToMask, sheet) != 0.0f ? 1 : 0;
    // Blending is off only when both the colour and the alpha factors are the pair 1 and 0. It is
    // decided on the clamped numbers, so a source factor of 1.5 truncates to 1 and still counts as
    // 1.
    blend.blendEnable = (blend.sourceBlend != 1 || blend.destinationBlend != 0 || blend.sourceBlendAlpha != 1 ||
                         blend.destinationBlendAlpha != 0)
                            ? 1
                            : 0;

    depth = GfxDepthStateDesc{};
    depth.write = Resolve(state.depthWrite, sheet) != 0.0f ? 1 : 0;
    depth.compareFunction = TruncClamp(Resolve(state.depthTest, sheet), 0, 8);

    raster = GfxRasterStateDesc{};
    raster.cullMode = TruncClamp(Resolve(state.cull, sheet), 0, 2);
    // The bias is an integer in the description and loses its fraction, while the slope factor
    // stays a float.
    raster.depthBias = TruncToInt(Resolve(state.offsetUnits, sheet));
    raster.slopeScaledDepthBias = Resolve(state.offsetFactor, sheet);

    stencil = GfxStencilStateDesc{};
    // The masks keep the low eight bits instead of clamping: 255 stays 255, 256 becomes 0 and -1
    // becomes 255.
    stencil.readMask = static_cast<uint8_t>(TruncToInt(Resolve(state.stencilReadMask, sheet)) & 0xff);
    stencil.writeMask = static_cast<uint8_t>(TruncToInt(Resolve(state.stencilWriteMask, sheet)) & 0xff);
    // Group 0 is the general stencil block, 1 the front faces and 2 the back faces. Within a group
    // the order is compare, pass, fail, depth fail, as BuildNormal stores it.
    float groups[3][4];
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t v = 0; v < 4; ++v)
            groups[g][v] = Resolve(state.stencilOps[g][v], sheet);
    // A group counts as unset when it holds exactly 8, 0, 0, 0. The test uses the resolved floats,
    // so a group whose properties happen to give these numbers counts as unset too.
    auto isDefault = [](const float* group) {
        return group[0] == 8.0f && group[1] == 0.0f && group[2] == 0.0f && group[3] == 0.0f;
    };
    const float* front = groups[1];
    const float* back = groups[2];
    // A general group that is set replaces the group of the faces that the cull mode selects: both
    // for 0, the back for 1, the front for 2. With cull mode 2 the front takes group 0 even if a
    // front group was given, and the back keeps group 2.
    if (!isDefault(groups[0]))
    {
        if (raster.cullMode == 0)
            front = back = groups[0];
        else if (raster.cullMode == 1)
            back = groups[0];
        else
            front = groups[0];
    }
    // Either face alone turns the stencil on. A face left at the default keeps the values the
    // description was initialised with.
    if (!isDefault(front))
    {
        stencil.stencilEnable = 1;
        stencil.stencilFuncFront = TruncClamp(front[0], 0, 8);
        stencil.stencilPassOpFront = TruncClamp(front[1], 0, 7);
        stencil.stencilFailOpFront = TruncClamp(front[2], 0, 7);
        stencil.stencilZFailOpFront = TruncClamp(front[3], 0, 7);
    }
    if (!isDefault(back))
    {
        stencil.stencilEnable = 1;
        stencil.stencilFuncBack = TruncClamp(back[0], 0, 8);
        stencil.stencilPassOpBack = TruncClamp(back[1], 0, 7);
        stencil.stencilFailOpBack = TruncClamp(back[2], 0, 7);
        stencil.stencilZFailOpBack = TruncClamp(back[3], 0, 7);
    }
}

// A key without an entry falls back to the first one, which BuildNormal makes for key 0; null
// comes back only when there are no entries. The pointer goes into the vector, so a later
// GetStateSet that adds an entry can invalidate it.
const DeviceStateSet* PassState::FindStateSet(int32_t key) const
{
    for (const DeviceStateSet& set : stateSets)
        if (set.key == key)
            return &set;
    return stateSets.empty() ? nullptr : &stateSets[0];
}

// Adds the entry for a key unless it exists. An existing entry is never resolved again, so the key
// has to stand for the property values: the sheet matters only on the first call for a key.
void PassState::GetStateSet(int32_t key, const PropertySheet* sheet)
{
    for (const DeviceStateSet& set : stateSets)
        if (set.key == key)
            return;
    GfxBlendStateDesc blend;
    GfxDepthStateDesc depth;
    GfxRasterStateDesc raster;
    GfxStencilStateDesc stencil;
    ResolveStateDescs(*this, sheet, blend, depth, raster, stencil);
    DeviceStateSet set;
    set.key = key;
    // Without a device the entry is still added but no state objects are created; IsStateDrawable
    // tests for a missing blend object for this reason.
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
    {
        set.blend = device->CreateBlendState(blend);
        set.depth = device->CreateDepthState(depth);
        set.raster = device->CreateRasterState(raster);
        set.stencil = device->CreateStencilState(stencil);
    }
    stateSets.push_back(set);
}

// Hashes the current values of the listed properties, in list order, into one key. No properties
// gives key 0, the same key as the entry BuildNormal makes. The indices themselves are not hashed,
// so one list must be used in one fixed order for its keys to be comparable.
int32_t IntShader::ComputeStateKey(const std::vector<int32_t>& indices, const PropertySheet* sheet)
{
    if (indices.empty())
        return 0;
    const size_t bytes = indices.size() * sizeof(float);
    float stackValues[480];
    std::unique_ptr<float[]> heapValues;
    float* values = stackValues;
    if (bytes + 15 >= 2000)
    {
        heapValues.reset(new float[indices.size()]);
        values = heapValues.get();
    }
    // The hash runs over the bytes of the floats, so values that differ only in representation,
    // such as 0.0 and -0.0, give different keys.
    for (size_t i = 0; i < indices.size(); ++i)
    {
        int32_t source = 0;
        values[i] = *PropertySheet::LookupFloatValue(sheet, FastPropertyName(indices[i]), source);
    }
    return static_cast<int32_t>(MurmurHash2A(values, static_cast<int32_t>(bytes), 0x9747B28Cu));
}

// Records a property read by the pass's own state or stages. The name goes to usedNames even if
// this pass already references it, because that list is the caller's and has its own duplicates
// check.
void Pass::Reference(const ParserValue& value, uint32_t size, std::vector<int32_t>& usedNames)
{
    if (!IsUserProperty(value.propertyIndex))
        return;
    AppendUnique(usedNames, value.propertyIndex);
    // referencedProperties stays sorted and without duplicates, which the binary search depends
    // on. The size is added only on the first reference, so a float property used for two values
    // adds 4 bytes, not 8.
    auto at = std::lower_bound(referencedProperties.begin(), referencedProperties.end(), value.propertyIndex);
    if (at != referencedProperties.end() && *at == value.propertyIndex)
        return;
    referencedProperties.insert(at, value.propertyIndex);
    referencedSize += size;
}

// The counterpart of Reference for program parameters: the same sorted insert and single size
// count, but without touching usedNames. NoteParamReference has already dropped the indices that
// are not user properties.
void Pass::ReferenceParam(int32_t index, uint32_t size)
{
    auto at = std::lower_bound(referencedProperties.begin(), referencedProperties.end(), index);
    if (at != referencedProperties.end() && *at == index)
        return;
    referencedProperties.insert(at, index);
    referencedSize += size;
}

// One property for the whole colour counts as four floats, 16 bytes, and the components are then
// not looked at. Otherwise each component counts by itself, so a colour with two components from
// different properties adds 8 bytes.
void Pass::ReferenceColor(const ParserColorValue& color, std::vector<int32_t>& usedNames)
{
    if (color.colorPropertyIndex != -1)
    {
        Reference(ParserValue{0.0f, color.colorPropertyIndex}, 16, usedNames);
        return;
    }
    for (const ParserValue& component : color.components)
        Reference(component, 4, usedNames);
}

namespace
{
// Parameter base types the parse tree knows, as the parameter set keeps them: half is a float, short an int.
int32_t ParamBaseType(int32_t parsedType)
{
    switch (parsedType)
    {
    case kParserParamInt:
    case kParserParamShort: return kParamTypeInt;
    case kParserParamBool: return kParamTypeBool;
    default: return kParamTypeFloat;
    }
}

// A user property a program parameter reads, with its value size, for the pass's referenced properties.
using ParamReferences = std::vector<std::pair<int32_t, uint32_t>>;

// Looks up the index by name and keeps user properties only. The list may hold the same property
// several times, as variants often share parameters; ReferenceParam removes the repeats.
void NoteParamReference(ParamReferences& references, const std::string& name, uint32_t size)
{
    const int32_t index = FastPropertyName(name.c_str()).index;
    if (IsUserProperty(index))
        references.emplace_back(index, size);
}

// What the parse tree lists for a sub-program, added to the parameter set the device made: its own vectors and
// matrices, the constant buffers (each made sure of on the device, at its size rounded to 16 bytes), textures and
// buffers. Channel bindings the device left empty come from the text's own, else the position alone.
void FillSubProgramFromParsed(SubProgram& subProgram, const ParserProgram& parsed, GfxDevice& device,
                              ParamReferences& references)
{
    VertexChannelBindings& channels = *subProgram.channels;
    // Bindings the device found itself take precedence; the parsed ones are used only when it
    // bound nothing. A negative source marks a target that the text does not bind.
    if (channels.GetTargetMask() == 0)
    {
        for (int32_t target = 0; target < kParserBindingTargetCount; ++target)
            if (parsed.channels.sourceForTarget[target] >= 0)
                channels.Bind(parsed.channels.sourceForTarget[target], target);
        channels.RecomputeDirectlyWired();
        if (channels.GetTargetMask() == 0)
            channels.Bind(kSourceChannelVertex, kTargetChannelVertex);
    }
    GpuProgramParamSet& params = *subProgram.params[SubProgram::kBaseSlot];
    auto addValues = [&](const std::vector<ParserVectorParam>& vectors, const std::vector<ParserMatrixParam>& matrices,
                         int32_t constantBuffer) {
        // Built-in slots (state matrices, the scale) add no value of their own and reference nothing.
        for (const ParserVectorParam& vector : vectors)
        {
            // The growth in value bytes tells whether the parameter took a value of its own. If it
            // did not, there is no property to reference.
            const int32_t before = params.GetValueBytes();
            params.AddVectorParam(vector.index, ParamBaseType(vector.type), vector.componentCount,
                                  vector.name.c_str(), constantBuffer, nullptr);
            if (params.GetValueBytes() != before)
                NoteParamReference(references, vector.name, kParamBytesVector);
        }
        for (const ParserMatrixParam& matrix : matrices)
        {
            const int32_t before = params.GetValueBytes();
            params.AddMatrixParam(matrix.index, ParamBaseType(matrix.type), matrix.name.c_str(), matrix.rowCount, 4,
                                  constantBuffer, nullptr);
            if (params.GetValueBytes() != before)
                NoteParamReference(references, matrix.name, kParamBytesMatrix);
        }
    };
    // Index -1 means that the values belong to no constant buffer. The loop below passes the index
    // of the buffer just added instead, so a buffer has to be added before its values.
    addValues(parsed.vectorParams, parsed.matrixParams, -1);
    for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        const int32_t nameIndex = FastPropertyName(buffer.name.c_str()).index;
        // Negative sizes count as 0 before rounding up: 20 becomes (20 + 15) & ~15 = 32, 16 stays
        // 16 and 0 stays 0.
        const int32_t size = static_cast<int32_t>((static_cast<uint32_t>(std::max(buffer.byteSize, 0)) + 15u) & ~15u);
        // The binding is matched by name. It stays -1 when the text lists none, and the last match
        // counts if a name is listed twice.
        int32_t binding = -1;
        for (const ParserBufferBinding& bind : parsed.constantBufferBindings)
            if (bind.name == buffer.name)
                binding = bind.index;
        device.RegisterConstantBuffer(nameIndex, size);
        const int32_t index = params.AddConstantBuffer(nameIndex, size, binding);
        addValues(buffer.vectorParams, buffer.matrixParams, index);
    }
    params.Finalize();
    for (const ParserTextureParam& texture : parsed.textureParams)
    {
        params.AddTextureParam(texture.index, texture.sampler, texture.name.c_str(), texture.dimension, nullptr);
        NoteParamReference(references, texture.name, kParamBytesTexture);
    }
    // More textures than the device has units: the variant cannot run here.
    GpuProgram* gpuProgram = subProgram.programs[SubProgram::kBaseSlot];
    // Must run after the textures are added and before BuildProgram asks IsSupported, which sorts
    // the variant into the supported or unsupported list.
    if (gpuProgram != nullptr &&
        static_cast<int32_t>(params.GetTextureParams().size()) > GetGraphicsCaps().maxTextureUnits)
        gpuProgram->SetNotSupported();
    for (const ParserBufferBinding& buffer : parsed.bufferBindings)
    {
        params.AddBufferParam(buffer.index, buffer.name.c_str(), nullptr);
        NoteParamReference(references, buffer.name, kParamBytesBuffer);
    }
}

// A fragment program whose texts are all for other device kinds is absent on this device: there the vertex
// program's texts carry both stages (Metal has a text for each stage, the OpenGL ES devices one for both).
bool IsFragmentProgramForOtherDevices(const ParserPass& parsed, int32_t kind)
{
    // Only a fragment program with a vertex program beside it can be left out; any other program
    // is always built.
    if (kind != kShaderProgramFragment || parsed.programs[kShaderProgramVertex] == nullptr)
        return false;
    const GfxDevice* device = GetMainGfxDeviceNoCheck();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNone;
    // Without a real renderer no text can be judged, so the program is kept.
    if (renderer == kGfxRendererNone)
        return false;
    const ParserProgramList& programs = *parsed.programs[kind];
    return std::none_of(programs.begin(), programs.end(),
                        [&](const ParserProgram* program) { return IsGpuProgramSupported(program->text, renderer); });
}

// One program kind of a pass: a variant per keyword mask, the device's supported sub-program preferred.
Program* BuildProgram(const ParserProgramList& parsed, int32_t kind, int32_t gpuProgramID, ShaderErrorList& errors,
                      const std::string& shaderName, ParamReferences& references)
{
    static const int32_t shadowsNative = GetShaderKeywordIndex("SHADOWS_NATIVE");
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNone;
    std::vector<uint64_t> masks;
    std::vector<std::vector<SubProgram*>> supported;
    std::vector<std::vector<SubProgram*>> unsupported;
    for (const ParserProgram* program : parsed)
    {
        // masks, supported and unsupported grow together, so one ordinal addresses all three. The
        // mask is entered before the checks below; when all its texts are skipped, its lists stay
        // empty and it adds no variant.
        auto found = std::find(masks.begin(), masks.end(), program->keywordMask);
        size_t ordinal = static_cast<size_t>(found - masks.begin());
        if (found == masks.end())
        {
            masks.push_back(program->keywordMask);
            supported.emplace_back();
            unsupported.emplace_back();
        }
        // A variant for native shadow sampling is skipped on a device without shadow samplers. The
        // keyword mask has 64 bits, so the index must lie from 0 to 63 before it can be tested.
        if (renderer != kGfxRendererNone && !GetGraphicsCaps().hasShadowSamplers && shadowsNative >= 0 &&
            shadowsNative < 64 && HasShaderKeywordIndex(program->keywordMask, shadowsNative))
            continue;
        if (renderer != kGfxRendererNone && !IsGpuProgramSupported(program->text, renderer))
            continue;
        if (device == nullptr)
            continue;
        // The name is set just for the time of this creation and cleared right after, so later
        // work does not run under this shader's name.
        SetLoadingShaderName(shaderName);
        SubProgram* subProgram = CreateSubProgram(*device, program->text, errors, nullptr);
        SetLoadingShaderName(std::string());
        // Has to come before the support test, as it can mark the program as not supported. It
        // also notes the parameters of variants that are dropped further down, so their properties
        // count as referenced too.
        FillSubProgramFromParsed(*subProgram, *program, *device, references);
        GpuProgram* gpuProgram = subProgram->programs[SubProgram::kBaseSlot];
        const bool ok = gpuProgram != nullptr && gpuProgram->IsSupported();
        (ok ? supported : unsupported)[ordinal].push_back(subProgram);
    }
    std::vector<std::pair<SubProgram*, uint64_t>> collected;
    // Unsupported sub-programs are kept only for a mask that has no supported one. A mask with two
    // supported and one unsupported contributes two entries; a mask with a single unsupported one
    // contributes that one.
    for (size_t i = 0; i < masks.size(); ++i)
        for (SubProgram* subProgram : supported[i].empty() ? unsupported[i] : supported[i])
            collected.emplace_back(subProgram, masks[i]);
    // Destroys exactly the sub-programs not collected above. The device is not null here, because
    // the lists are filled only after the check for a device.
    for (size_t i = 0; i < masks.size(); ++i)
        if (!supported[i].empty())
            for (SubProgram* subProgram : unsupported[i])
                device->DestroySubProgram(subProgram);
    // The caller owns one reference to the result and has to release it; BuildNormal does so after
    // taking its own for the slot.
    auto* result = new Program(static_cast<int32_t>(collected.size()), kind);
    result->SetGpuProgramID(gpuProgramID);
    for (const auto& [subProgram, mask] : collected)
        result->AddSubProgram(subProgram, mask);
    return result;
}
} // namespace

// Copies the parsed state with its property links intact, records the properties it reads, builds
// the programs and stages, and finally makes the state entry for key 0. Values stay unresolved in
// the pass, so the same pass can give different device states for different sheets.
Pass* Pass::BuildNormal(const ParserPass& parsed, ShaderErrorList& errors, std::vector<int32_t>& usedNames,
                        const std::string& shaderName)
{
    Pass* pass = new Pass();
    pass->type = kNormal;
    PassState& s = pass->state;
    const ParserRenderState& r = parsed.render;
    s.alphaTestReference = r.alphaTestReference;
    s.shininess = r.shininess;
    s.color = r.color;
    s.diffuse = r.diffuse;
    s.ambient = r.ambient;
    s.specular = r.specular;
    s.emission = r.emission;
    s.stencilReference = r.stencilReference;
    s.lighting = r.lighting;
    s.separateSpecular = r.separateSpecular;
    s.fogStart = r.fogStart;
    s.fogEnd = r.fogEnd;
    s.fogDensity = r.fogDensity;
    s.fogColor = r.fogColor;
    s.fogMode = r.fogMode;
    s.colorMaterial = r.colorMaterial;
    s.blendSource = r.blendSource;
    s.blendDestination = r.blendDestination;
    s.alphaBlendSource = r.alphaBlendSource;
    s.alphaBlendDestination = r.alphaBlendDestination;
    s.blendOperation = r.blendOperation;
    s.alphaBlendOperation = r.alphaBlendOperation;
    s.colorMask = r.colorMask;
    s.alphaTest = r.alphaTest;
    s.alphaToMask = r.alphaToMask;
    s.depthWrite = r.zWrite;
    s.depthTest = r.zTest;
    s.cull = r.cull;
    s.offsetUnits = r.offsetUnits;
    s.offsetFactor = r.offsetFactor;
    s.stencilReadMask = r.stencilReadMask;
    s.stencilWriteMask = r.stencilWriteMask;
    // The order general, front, back is the one ResolveStateDescs expects in stencilOps.
    const ParserStencilFaces* faces[3] = {&r.stencil, &r.stencilFront, &r.stencilBack};
    for (int32_t g = 0; g < 3; ++g)
    {
        // The parse tree keeps compare last; the pass keeps it first.
        s.stencilOps[g][0] = faces[g]->compare;
        s.stencilOps[g][1] = faces[g]->pass;
        s.stencilOps[g][2] = faces[g]->fail;
        s.stencilOps[g][3] = faces[g]->zFail;
    }
    // Only values that do not go into the device state objects are referenced here. Blend, depth,
    // raster and the remaining stencil values are collected by RegisterStateProperties.
    for (const ParserValue* value : {&s.alphaTestReference, &s.shininess, &s.stencilReference, &s.fogStart,
                                     &s.fogEnd, &s.fogDensity})
        pass->Reference(*value, 4, usedNames);
    for (const ParserColorValue* color : {&s.color, &s.diffuse, &s.ambient, &s.specular, &s.emission, &s.fogColor})
        pass->ReferenceColor(*color, usedNames);

    pass->channels = r.channels;
    pass->tags = parsed.tags;
    pass->name = parsed.name;

    for (int32_t kind = 0; kind < kParserProgramSlotCount; ++kind)
    {
        // A skipped kind leaves its slot null, which IsSupported and ComputeChannelMask read as no
        // such program.
        if (parsed.programs[kind] == nullptr || IsFragmentProgramForOtherDevices(parsed, kind))
            continue;
        ParamReferences references;
        Program* program =
            BuildProgram(*parsed.programs[kind], kind, r.gpuProgramID, errors, shaderName, references);
        for (const auto& [index, size] : references)
            pass->ReferenceParam(index, size);
        // A program that cannot run is not stored; the flag makes IsStateDrawable reject the whole
        // pass, even if its other programs work.
        if (!program->IsSupported())
            s.programFailed = true;
        else
        {
            // The slot takes its own reference, and the Release below gives up the one from
            // BuildProgram. A stored program is left with the slot's reference, and a failed one
            // loses the builder's.
            program->AddRef();
            s.programs[kind] = program;
            pass->programChannelMask |= program->GetChannelMask();
        }
        program->Release();
    }

    pass->stages.reserve(parsed.stages.size());
    for (const ParserTextureStage& parsedStage : parsed.stages)
    {
        TextureStage stage;
        stage.textureProperty = parsedStage.textureProperty;
        // A stage without a texture or matrix property passes -1, which Reference ignores. A
        // matrix counts as sixteen floats, 64 bytes.
        pass->Reference(ParserValue{0.0f, stage.textureProperty}, 88, usedNames);
        stage.matrixProperty = parsedStage.matrixProperty;
        pass->Reference(ParserValue{0.0f, stage.matrixProperty}, 64, usedNames);
        stage.colorCombiner = parsedStage.colorCombiner;
        stage.alphaCombiner = parsedStage.alphaCombiner;
        // Without a constant colour the stage keeps its initial values, and no property is
        // referenced for it.
        if (parsedStage.hasConstantColor)
        {
            for (int32_t c = 0; c < 4; ++c)
                stage.constantColor.components[c] = parsedStage.constantColor[c];
            stage.constantColor.colorPropertyIndex = parsedStage.constantColorProperty;
            pass->ReferenceColor(stage.constantColor, usedNames);
            stage.hasConstantColor = true;
        }
        pass->stages.push_back(stage);
    }
    // Entry 0: the values against the global sheet, what a draw uses for a key it does not know.
    s.GetStateSet(0, nullptr);
    return pass;
}

// A grab pass has no programs, stages or state entries. With an empty texture name,
// grabTextureName keeps its initial value.
Pass* Pass::BuildGrab(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass();
    pass->type = kGrab;
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    if (!parsed.textureName.empty())
        pass->grabTextureName = FastPropertyName(parsed.textureName.c_str()).index;
    return pass;
}

// ReleaseGpuState may have run before; it nulls what it releases, so the second run does nothing.
// The pass owns ownBindings.
Pass::~Pass()
{
    ReleaseGpuState();
    delete ownBindings;
}

// The last release deletes the pass, so the caller must not use its pointer afterwards.
void Pass::Release()
{
    if (--refCount == 0)
        delete this;
}

// Can be called more than once, since every released pointer is set to null. Afterwards the pass
// looks as if it had no programs, and IsSupported would create its combiners anew.
void Pass::ReleaseGpuState()
{
    for (Program*& program : state.programs)
        if (program != nullptr)
        {
            program->Release();
            program = nullptr;
        }
    if (textureCombiners != nullptr)
        if (GfxDevice* device = GetMainGfxDeviceNoCheck())
            device->DeleteTextureCombiners(textureCombiners);
    textureCombiners = nullptr;
}

// A LightMode tag decides over the lighting state; without the tag, lighting gives the vertex mode
// and no lighting the always mode. Besides returning the mode, this stores lightModeWord, so it
// has to run before that word is read.
int32_t Pass::GetLightMode()
{
    int32_t lightMode = state.lighting ? kLightModeVertex : kLightModeAlways;
    auto tag = tags.find(LightModeTagID());
    if (tag != tags.end())
    {
        lightMode = LightModeOfTagValue(tag->second);
        // An unknown tag value is reported on each call and the pass is then treated as if the
        // mode were ALWAYS.
        if (lightMode < 0)
        {
            ErrorString(("Invalid lightMode: " + GetShaderTagName(tag->second)).c_str());
            lightMode = kLightModeAlways;
        }
    }
    int32_t softVegetation = 0;
    static CachedShaderTag requireOptions;
    auto options = tags.find(GetCachedShaderTagID(requireOptions, "REQUIREOPTIONS"));
    // The option is searched as part of the upper-cased value, so it is found in any letter case
    // and among other options.
    if (options != tags.end() &&
        UpperCased(GetShaderTagName(options->second)).find("SOFTVEGETATION") != std::string::npos)
        softVegetation = 1;
    // The mode sits above bit 16 and the soft vegetation flag in bit 0: FORWARDBASE is 4, so with
    // the flag the word is 4 * 65536 + 1 = 262145.
    lightModeWord = lightMode << 16 | softVegetation;
    return lightMode;
}

// Compares the blend description with the device capabilities. A failed program rejects the pass
// before any state is looked at.
bool Pass::IsStateDrawable() const
{
    if (state.programFailed)
        return false;
    // Without an entry or its blend object there is no description to test, and the state counts
    // as drawable.
    if (state.stateSets.empty() || state.stateSets[0].blend == nullptr)
        return true;
    // Only the first entry is tested, which BuildNormal resolves against the global sheet. Values
    // that a material's sheet gives later do not change the answer.
    const GfxBlendStateDesc& b = state.stateSets[0].blend->desc;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((b.sourceBlend == 3 || b.sourceBlend == 6 || b.destinationBlend == 2 || b.destinationBlend == 4) &&
        !caps.hasColorBlendFactors)
        return false;
    // Without separate alpha blending, the alpha factors and operation must equal the colour ones.
    if (!caps.hasSeparateAlphaBlend &&
        (b.sourceBlendAlpha != b.sourceBlend || b.destinationBlendAlpha != b.destinationBlend ||
         b.blendOperationAlpha != b.blendOperation))
        return false;
    auto among = [](int32_t op, int32_t low, int32_t high) { return op >= low && op <= high; };
    if ((among(b.blendOperation, 1, 2) || among(b.blendOperationAlpha, 1, 2)) && !caps.hasBlendSubtract)
        return false;
    if ((among(b.blendOperation, 3, 4) || among(b.blendOperationAlpha, 3, 4)) && !caps.hasBlendMinMax)
        return false;
    if (among(b.blendOperation, 5, 20) && !caps.hasBlendLogicOps)
        return false;
    return true;
}

namespace
{
RenderTextureSupportQuery s_RenderTextureSupport = nullptr;
}

// Without a query, or after null is set, Pass::IsSupported takes render textures as available.
void SetRenderTextureSupportQuery(RenderTextureSupportQuery query)
{
    s_RenderTextureSupport = query;
}

// Grab passes depend on capabilities alone. Other passes are checked for programs, then for state,
// and a pass without programs last needs texture combiners from the device, which are created here
// and kept. It is therefore more than a query: it can change the pass.
bool Pass::IsSupported(const PropertySheet* sheet, const std::string& shaderName)
{
    (void)sheet;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (type == kGrab)
        return (s_RenderTextureSupport == nullptr || s_RenderTextureSupport()) &&
               caps.npotRenderTextureSupport >= 1 && caps.passSupportSwitchB;
    if (!caps.passSupportSwitchA &&
        (state.programs[kShaderProgramVertex] == nullptr || state.programs[kShaderProgramFragment] == nullptr))
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not "
                      "supported)\n",
                      shaderName.c_str(), name.c_str());
        return false;
    }
    if (!IsStateDrawable())
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Pass '%s' shader state not supported\n",
                      shaderName.c_str(), name.c_str());
        return false;
    }
    // A pass with programs draws without fixed-function texture combiners.
    if (state.programs[kShaderProgramVertex] != nullptr || state.programs[kShaderProgramFragment] != nullptr)
        return true;
    // Combiners from an earlier call are reused. Returning here also keeps combinerDescs unchanged
    // while the device points to it: assigning it again could move the array.
    if (textureCombiners != nullptr)
        return true;
    // The device keeps a pointer to the stages it is given: they live as long as the pass.
    combinerDescs.assign(stages.size(), ShaderCombinerDesc{});
    for (size_t i = 0; i < stages.size(); ++i)
    {
        const TextureStage& stage = stages[i];
        ShaderCombinerDesc& desc = combinerDescs[i];
        desc.textureProperty = stage.textureProperty;
        desc.matrixProperty = stage.matrixProperty;
        desc.colorCombiner = stage.colorCombiner;
        desc.alphaCombiner = stage.alphaCombiner;
        // The colour goes over in both forms, the property for the whole colour and each
        // component's value with its own property index, because the values are not resolved here.
        desc.colorProperty = stage.constantColor.colorPropertyIndex;
        for (int32_t component = 0; component < 4; ++component)
        {
            desc.constantColor[component] = stage.constantColor.components[component].value;
            desc.constantProperties[component] = stage.constantColor.components[component].propertyIndex;
        }
    }
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    // Without a device the combiners stay null, and the pass is reported as unsupported just as
    // when the device refuses them.
    if (device != nullptr)
        textureCombiners = device->CreateTextureCombiners(static_cast<int32_t>(combinerDescs.size()),
                                                          combinerDescs.data(), nullptr);
    if (textureCombiners == nullptr)
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Invalid texture combiner\n", shaderName.c_str());
        return false;
    }
    return true;
}

namespace
{
// Sources and targets are bit positions in the two masks, and a target is also the index into
// sourceForTarget. Texture stage i has target 5 + i, while target 4 is the generic coordinate that
// is spread over the stages.
constexpr int32_t kSourceVertex = 0;
constexpr int32_t kSourceNormal = 1;
constexpr int32_t kSourceColor = 2;
constexpr int32_t kSourceTexCoord = 3;
constexpr int32_t kTargetVertex = 1;
constexpr int32_t kTargetColor = 2;
constexpr int32_t kTargetNormal = 3;
constexpr int32_t kTargetTexCoord = 4;
constexpr int32_t kTargetTexCoord0 = 5;

// Changes the table and both masks together, so they agree. Binding a target again replaces its
// source in the table, but the mask bits are only ever added.
void Bind(ParserChannelBindings& bindings, int32_t source, int32_t target)
{
    bindings.sourceForTarget[target] = source;
    bindings.targetMask |= 1u << target;
    bindings.sourceMask |= 1u << source;
}
} // namespace

// Returns the vertex sources that the pass and its programs read, one bit each. The bindings are
// completed in place: once the first branch has filled them, a later call finds targetMask set and
// takes one of the other two. With lighting, no colour material and one stage of texGen 0, the
// pass's sources are vertex, normal and texture coordinate: 1 + 2 + 8 = 11.
uint32_t Pass::ComputeChannelMask(const PropertySheet* sheet)
{
    const bool hasVertexProgram = state.programs[kShaderProgramVertex] != nullptr;
    if (channels.targetMask == 0)
    {
        // Fixed function: what lighting, colour material and each stage's coordinate generation read.
        Bind(channels, kSourceVertex, kTargetVertex);
        if (state.lighting)
            Bind(channels, kSourceNormal, kTargetNormal);
        if (state.colorMaterial != 0)
            Bind(channels, kSourceColor, kTargetColor);
        for (size_t i = 0; i < stages.size(); ++i)
        {
            int32_t dimension = -1;
            int32_t texGen = -1;
            PropertySheet::LookupTextureDimensionAndTexGen(sheet, FastPropertyName(stages[i].textureProperty),
                                                           dimension, texGen);
            // Modes 1, 4 and 5 read the normal and mode 2 needs no further channel. Every other
            // result, including the initial -1, reads the texture coordinate into the stage's own
            // target, so stage 2 binds target 7. Stages beyond the last target are left unbound.
            if (texGen == 1 || texGen == 4 || texGen == 5)
                Bind(channels, kSourceNormal, kTargetNormal);
            else if (texGen != 2 && kTargetTexCoord0 + static_cast<int32_t>(i) < kParserBindingTargetCount)
                Bind(channels, kSourceTexCoord, kTargetTexCoord0 + static_cast<int32_t>(i));
        }
        // A fragment program without a vertex program reads what its textures' coordinate generation needs.
        const Program* fragment = state.programs[kShaderProgramFragment];
        // The channels are gathered in a separate set first, so that only the targets it really
        // binds are added to the pass's own.
        if (fragment != nullptr && !hasVertexProgram)
        {
            VertexChannelBindings texGen;
            fragment->BindTexGenChannels(texGen, sheet);
            for (int32_t target = 1; target < kParserBindingTargetCount; ++target)
                if (texGen.GetChannel(target) != kUnboundChannel)
                    Bind(channels, texGen.GetChannel(target), target);
        }
    }
    else if (hasVertexProgram)
    {
        // With a vertex program the generic target is dropped and not spread over the stages.
        channels.sourceForTarget[kTargetTexCoord] = -1;
        channels.targetMask &= ~(1u << kTargetTexCoord);
    }
    else
    {
        const int32_t generic = channels.sourceForTarget[kTargetTexCoord];
        // The source of the generic coordinate is copied to each stage whose texture entry has a
        // slot with texGen 0. A stage without a sheet, entry or slot gets none from here. The
        // generic target is then cleared, so a later call does not spread it again.
        if (generic >= 0)
        {
            for (size_t i = 0; i < stages.size(); ++i)
            {
                const FastPropertyName textureName(stages[i].textureProperty);
                const PropertySheet::TextureEntry* entry =
                    sheet != nullptr ? sheet->FindTextureEntry(textureName) : nullptr;
                if (entry != nullptr && entry->slot != nullptr && entry->slot->GetTexGen() == 0 &&
                    kTargetTexCoord0 + static_cast<int32_t>(i) < kParserBindingTargetCount)
                    Bind(channels, generic, kTargetTexCoord0 + static_cast<int32_t>(i));
            }
            channels.sourceForTarget[kTargetTexCoord] = -1;
            channels.targetMask &= ~(1u << kTargetTexCoord);
        }
        // Added even if the text binds no position, so the vertex source is always in the result
        // of this branch.
        Bind(channels, kSourceVertex, kTargetVertex);
    }
    return channels.sourceMask | programChannelMask;
}

// Collects the user properties that the device state depends on. The state's own list is rebuilt
// on each call, while shaderStateNames only gains names, so it can gather them over several
// passes.
void Pass::RegisterStateProperties(const PropertySheet* defaults, std::vector<int32_t>& shaderStateNames)
{
    state.statePropertyNames.clear();
    state.usesUndeclaredProperty = false;
    // These values and the stencil groups below are the ones ResolveStateDescs reads. A value
    // added there but not here would leave its property out of statePropertyNames.
    std::vector<const ParserValue*> values = {
        &state.alphaTest,        &state.blendSource,         &state.blendDestination, &state.alphaBlendSource,
        &state.alphaBlendDestination, &state.colorMask,      &state.alphaToMask,      &state.blendOperation,
        &state.alphaBlendOperation, &state.depthWrite,       &state.depthTest,        &state.cull,
        &state.offsetUnits,      &state.offsetFactor,        &state.stencilReadMask,  &state.stencilWriteMask};
    for (auto& group : state.stencilOps)
        for (const ParserValue& value : group)
            values.push_back(&value);
    for (const ParserValue* value : values)
    {
        // Literal values and built-in properties are left out; only user properties are listed or
        // checked for a declaration.
        if (!IsUserProperty(value->propertyIndex))
            continue;
        AppendUnique(state.statePropertyNames, value->propertyIndex);
        // FindFloat answers a default for any name, so only presence tells a declared property.
        if (defaults == nullptr || !defaults->HasProperty(FastPropertyName(value->propertyIndex)))
            state.usesUndeclaredProperty = true;
    }
    for (int32_t index : state.statePropertyNames)
        AppendUnique(shaderStateNames, index);
}
} // namespace Shadekiln
