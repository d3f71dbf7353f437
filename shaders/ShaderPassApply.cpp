// ShaderPassApply: what a draw asks of a pass (fog, programs, lighting, material, colour, device state objects,
// combiners, the screen grab) and the fingerprint of what its programs read.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"
#include "core/MemoryManager.h"
#include "core/MurmurHash.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/FastPropertyName.h"
#include "shaders/FixedFunctionApply.h"
#include "shaders/GpuProgramParamValues.h"
#include "shaders/GraphicsHelper.h"
#include "shaders/IntShader.h"
#include "shaders/PassApply.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderProgram.h"
#include "shaders/TextureSlot.h"

namespace Shadekiln
{
namespace
{
// Puts one pass's state on the main graphics device ahead of a draw and reduces the values its
// programs read to a 32-bit fingerprint. ApplyPass branches on the pass type: a grab pass copies
// the screen into a texture and returns no bindings, while a normal pass sets its state step by
// step and returns the vertex bindings to draw with. Property values are resolved against the
// sheet during the call. The grab textures, grab host, fog query and stencil switch are file-level
// state shared by all passes. A named grab is reused by later passes until ReleaseGrabTextures or
// ForgetGrabTextures empties the list.
constexpr uint32_t kHashSeed = 0x9747B28Cu;
// Bytes of stack scratch in ComputePropertyHash; a larger fingerprint is built on the heap.
constexpr size_t kStackScratchLimit = 2000;

RenderSettingsFogModeQuery s_FogModeQuery = nullptr;
// While false, ApplyPass leaves the device's stencil state as it finds it and still sets blend,
// depth and raster.
bool s_ApplyStencil = true;
GrabPassHost* s_GrabHost = nullptr;

// One screen copy shared by the grab passes that use the same property name. The texture is a host
// handle, and 0 means none was obtained.
struct NamedGrab
{
    int32_t name;
    int32_t texture;
};
// Host handle of the latest grab without a name, or 0. ApplyGrab replaces it on each such grab, so
// at most one is held at a time.
int32_t s_UnnamedGrab = 0;
LabeledArray<NamedGrab> s_NamedGrabs(kMemDynamicArray);

// Looked up per grab: the name registry is renumbered when the run-time restarts, so a kept index could be stale.
FastPropertyName GrabTextureProperty()
{
    return FastPropertyName("_GrabTexture");
}

// A pass's fixed-function stages read their textures and constant colours from the sheet through this view.
class PassCombinerSheetView final : public CombinerSheetView
{
public:
    explicit PassCombinerSheetView(const PropertySheet* propertySheet) : sheet(propertySheet) {}

    // Copies the stage's resolved texture and colour out. The colour comes from one vector
    // property when the stage names one, otherwise from each component separately. The vector and
    // float lookups are dereferenced directly, so they must yield a pointer even for a property
    // the sheet lacks.
    void ResolveStage(const ShaderCombinerDesc& stage, TextureBinding& outBinding, float outColor[4]) const override
    {
        // Without a slot the binding stays at these defaults, so nothing from a previously
        // resolved stage carries over.
        outBinding = TextureBinding{};
        int32_t source = 0;
        const FastPropertyName textureName(stage.textureProperty);
        if (TextureSlot* slot = PropertySheet::LookupTextureSlot(sheet, textureName, StageDimension(stage), source))
        {
            TextureBindRecord record;
            TextureSlot::PrepareBindData(*slot, textureName, FastPropertyName(stage.matrixProperty), sheet, record);
            outBinding.texture = GpuTextureId{static_cast<uint32_t>(record.textureID)};
            outBinding.flags = record.bits;
            outBinding.mipBias = record.mipBias;
            memcpy(outBinding.matrix, record.matrix, sizeof(outBinding.matrix));
        }
        if (stage.colorProperty >= 0)
        {
            const Vector4f& color = *PropertySheet::LookupVectorValue(sheet, FastPropertyName(stage.colorProperty),
                                                                      source);
            outColor[0] = color.x;
            outColor[1] = color.y;
            outColor[2] = color.z;
            outColor[3] = color.w;
            return;
        }
        // Properties and literals can mix. With constantProperties {7, -1, -1, -1} and
        // constantColor {0, 0.5, 0.5, 1}, the first component is read from property 7 and the
        // others are 0.5, 0.5 and 1.
        for (int32_t component = 0; component < 4; ++component)
        {
            const int32_t property = stage.constantProperties[component];
            outColor[component] = property >= 0
                                      ? *PropertySheet::LookupFloatValue(sheet, FastPropertyName(property), source)
                                      : stage.constantColor[component];
        }
    }

    // Follows the same choices as ResolveStage but hands out pointers and source codes instead of
    // copied values. The pointers refer to the looked-up storage, so they must not be used after
    // that storage changes or goes away.
    void ResolveStageSources(const ShaderCombinerDesc& stage, CombinerStageSources& outSources) const override
    {
        outSources = CombinerStageSources{};
        const FastPropertyName textureName(stage.textureProperty);
        TextureSlot* slot =
            PropertySheet::LookupTextureSlot(sheet, textureName, StageDimension(stage), outSources.textureSource);
        outSources.slot = slot;
        // A stage fills either colorValue or componentValues, not both. A component with a literal
        // constant keeps its default entry, which tells the reader that there is no property
        // behind it.
        if (stage.colorProperty >= 0)
            outSources.colorValue = &PropertySheet::LookupVectorValue(sheet, FastPropertyName(stage.colorProperty),
                                                                      outSources.colorSource)
                                         ->x;
        else
            for (int32_t component = 0; component < 4; ++component)
                if (stage.constantProperties[component] >= 0)
                    outSources.componentValues[component] = PropertySheet::LookupFloatValue(
                        sheet, FastPropertyName(stage.constantProperties[component]),
                        outSources.componentSources[component]);
        // The matrix named by the stage wins; the slot's own matrix property is used only when the
        // stage names none. With neither, the matrix fields keep their defaults.
        FastPropertyName matrixName(stage.matrixProperty);
        if (!matrixName.IsValid() && slot != nullptr)
            matrixName = slot->GetMatrixProperty();
        if (!matrixName.IsValid())
            return;
        int32_t count = 0;
        // The call is made only for the source it reports, so the returned pointer and the count
        // are dropped. 16 is the number of floats in a 4x4 matrix.
        PropertySheet::LookupArrayValue(sheet, matrixName, 16, count, outSources.matrixSource);
        outSources.matrixName = matrixName.index;
    }

private:
    // A stage the sheet has no texture for samples the default of its dimension, 2D unless declared.
    int32_t StageDimension(const ShaderCombinerDesc& stage) const
    {
        int32_t dimension = -1;
        int32_t texGen = -1;
        PropertySheet::LookupTextureDimensionAndTexGen(sheet, FastPropertyName(stage.textureProperty), dimension,
                                                       texGen);
        return dimension <= kTexDimNone || dimension == kTexDimAny ? kTexDim2D : dimension;
    }

    const PropertySheet* sheet;
};

// Toward zero; NaN gives 0 and values beyond the range its ends, where a plain conversion is undefined.
int32_t TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches exactly the values too
    // large for the cast below. In range, 3.9 gives 3 and -3.9 gives -3.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// The sub-program per kind for the active keywords; the error shader's first pass when a GLSL program sits in
// the fragment slot alone (it carries both stages and cannot draw from there).
void ChooseSubPrograms(const PassState& state, const Shader* owner, SubProgram* out[kShaderStageCount])
{
    // Kinds without a program come out null, and callers read null as no program of that kind.
    const ShaderKeywordSet keywords = GetActiveShaderKeywords();
    for (int32_t kind = 0; kind < kShaderStageCount; ++kind)
        out[kind] = state.programs[kind] != nullptr ? state.programs[kind]->GetSubProgram(keywords) : nullptr;
    SubProgram* fragment = out[kShaderProgramFragment];
    // A vertex sub-program or an empty fragment slot means the ordinary choice stands. Only a lone
    // fragment program goes on to the GLSL test.
    if (out[kShaderProgramVertex] != nullptr || fragment == nullptr)
        return;
    const GpuProgram* program = fragment->programs[GpuProgramVariantSet::kBaseSlot];
    if (program == nullptr || program->GetKind() != kGpuProgramKindGLSL)
        return;
    // Every kind is cleared first, so if no usable error shader is found the pass ends up with no
    // programs rather than with the misplaced one.
    for (int32_t kind = 0; kind < kShaderStageCount; ++kind)
        out[kind] = nullptr;
    Shader* errorShader = Shader::GetErrorShader();
    IntShader* errorForm = errorShader != nullptr ? errorShader->GetIntShader() : nullptr;
    if (errorForm != nullptr && errorForm->GetSubShaderCount() > 0 && !errorForm->GetActiveSubShader().passes.empty())
    {
        const PassState& errorState = errorForm->GetActiveSubShader().passes[0]->state;
        for (int32_t kind = 0; kind < kShaderStageCount; ++kind)
        {
            const Program* program = errorState.programs[kind];
            // The first stored sub-program is taken without scoring it against the active
            // keywords.
            out[kind] = program != nullptr && program->GetSubProgramCount() > 0 ? program->GetSubProgramAt(0)
                                                                                  : nullptr;
        }
    }
    // The owner is queued even when no error shader was available to stand in.
    if (owner != nullptr)
        Shader::QueueForReset(*owner);
}
} // namespace

void SetRenderSettingsFogModeQuery(RenderSettingsFogModeQuery query)
{
    s_FogModeQuery = query;
}

int32_t GetRenderSettingsFogMode()
{
    return s_FogModeQuery != nullptr ? s_FogModeQuery() : 0;
}

void SetApplyStencilState(bool apply)
{
    s_ApplyStencil = apply;
}

bool GetApplyStencilState()
{
    return s_ApplyStencil;
}

void SetGrabPassHost(GrabPassHost* host)
{
    s_GrabHost = host;
}

GrabPassHost* GetGrabPassHost()
{
    return s_GrabHost;
}

// Returns every held texture to the host and empties the list, so the next grab of any name copies
// the screen again. Without a host the handles are simply dropped.
void ReleaseGrabTextures()
{
    if (s_GrabHost != nullptr)
    {
        if (s_UnnamedGrab != 0)
            s_GrabHost->ReleaseTemporaryRenderTexture(s_UnnamedGrab);
        for (uint64_t i = 0; i < s_NamedGrabs.Size(); ++i)
            if (s_NamedGrabs[i].texture != 0)
                s_GrabHost->ReleaseTemporaryRenderTexture(s_NamedGrabs[i].texture);
    }
    s_UnnamedGrab = 0;
    s_NamedGrabs.ResizeDown(0);
}

// Drops the handles without calling the host and frees the list's storage. Use it only when the
// textures need no release, since their handles are lost here.
void ForgetGrabTextures()
{
    s_UnnamedGrab = 0;
    s_NamedGrabs.FreeStorage();
}

int32_t GetUnnamedGrabTexture()
{
    return s_UnnamedGrab;
}

int32_t GetNamedGrabTextureCount()
{
    return static_cast<int32_t>(s_NamedGrabs.Size());
}

// Copies the camera's picture into a temporary texture, publishes it as a global texture property
// and gives its slot a matrix that maps view space to texture coordinates. An unnamed grab copies
// on every call; a named one copies only if its name has no texture yet.
void Pass::ApplyGrab()
{
    GrabPassHost* host = s_GrabHost;
    if (host == nullptr || !host->HasCurrentCamera())
        return;
    int32_t width = 0;
    int32_t height = 0;
    // With no active render texture, the size comes from the camera's pixel rectangle. Adding 0.5
    // before the cast rounds to the nearest pixel, so a width of 639.6 gives 640.
    if (!host->GetActiveRenderTextureSize(width, height))
    {
        float rect[4] = {};
        host->GetCameraPixelRect(rect);
        width = static_cast<int32_t>(rect[2] + 0.5f);
        height = static_cast<int32_t>(rect[3] + 0.5f);
    }
    const int32_t format = host->IsCameraHDR() ? 9 : 7;
    auto fill = [host](int32_t texture) {
        if (texture == 0)
            return;
        int32_t rect[4] = {};
        host->GetCameraRenderRect(rect);
        host->GrabPixels(texture, rect);
        host->SetTexelSizeYSign(texture, 0);
    };
    int32_t texture = 0;
    if (grabTextureName == -1)
    {
        // The old texture is released before a new one is requested, so the handle is not lost
        // when it is overwritten.
        if (s_UnnamedGrab != 0)
            host->ReleaseTemporaryRenderTexture(s_UnnamedGrab);
        s_UnnamedGrab = host->GetTemporaryRenderTexture(width, height, 2, format, 0, 0, 1);
        texture = s_UnnamedGrab;
        fill(texture);
    }
    else
    {
        bool found = false;
        // An entry with texture 0 does not count as found, so a name whose allocation failed is
        // tried again on its next grab.
        for (uint64_t i = 0; i < s_NamedGrabs.Size() && !found; ++i)
            if (s_NamedGrabs[i].name == grabTextureName && s_NamedGrabs[i].texture != 0)
            {
                texture = s_NamedGrabs[i].texture;
                found = true;
            }
        if (!found)
        {
            texture = host->GetTemporaryRenderTexture(width, height, 2, format, 0, 0, 1);
            s_NamedGrabs.PushBack(NamedGrab{grabTextureName, texture});
            fill(texture);
        }
    }
    if (texture == 0)
        return;
    // A named grab is published under its own name, an unnamed one under _GrabTexture.
    const int32_t property = grabTextureName == -1 ? GrabTextureProperty().index : grabTextureName;
    host->SetFilterMode(texture, 1);
    TextureSlot* slot = host->SetGlobalTextureWithIdentityMatrix(property, texture);
    if (slot == nullptr)
        return;
    GfxDevice& device = GetMainGfxDevice();
    // The sign decides whether clip y = 1 lands at the top or bottom of the texture: with w = 1,
    // 0.5 maps it to 1 and -0.5 maps it to 0.
    const float s = device.IsProjectionFlipped() ? 0.5f : (host->GetRenderTargetOrientation() != 0 ? 0.5f : -0.5f);
    // Clip space to texture space, column-major.
    const float clipToTexture[16] = {0.5f, 0, 0, 0, 0, s, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    float projection[16] = {};
    host->GetCameraProjectionMatrix(projection);
    float product[16] = {};
    // Computes clipToTexture times projection, so the projection applies first. With w = 1, a clip
    // x of -1 then becomes 0.5 * -1 + 0.5 = 0, and 1 becomes 1.
    for (int32_t column = 0; column < 4; ++column)
        for (int32_t row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int32_t k = 0; k < 4; ++k)
                sum += clipToTexture[k * 4 + row] * projection[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    slot->SetMatrix(product);
    slot->SetTexGen(3);
}

// Returns the bindings the draw must use, or null for a pass that is not a normal one. The pointer
// stays owned by the sub-program or by this pass, so the caller must not delete it.
const VertexChannelBindings* Pass::ApplyPass(int32_t stateKey, const PropertySheet* sheet, const Shader* owner)
{
    if (type == kGrab)
    {
        ApplyGrab();
        return nullptr;
    }
    if (type != kNormal)
        return nullptr;
    GfxDevice& device = GetMainGfxDevice();

    // -1 defers to the render settings, which give 0 when no query is installed; 0 turns fog off.
    // Any other value is a mode of the pass itself.
    const int32_t fogMode = state.fogMode == -1 ? GetRenderSettingsFogMode() : state.fogMode;
    if (fogMode == 0)
        device.DisableFog();
    else
        ApplyFog(device, fogMode, state.fogStart, state.fogEnd, state.fogDensity, state.fogColor,
                                  sheet);

    SubProgram* subPrograms[kShaderStageCount] = {};
    // Must precede the material step and the choice of bindings, since both depend on whether a
    // vertex sub-program was picked.
    ChooseSubPrograms(state, owner, subPrograms);
    GraphicsHelper::SetShaders(device, subPrograms, sheet);

    device.SetFixedLighting(state.lighting, state.separateSpecular, state.colorMaterial);
    // Material values matter to fixed-function lighting and may be read by a vertex program. An
    // unlit pass without one skips them.
    if (state.lighting || subPrograms[kShaderProgramVertex] != nullptr)
        ApplyMaterial(device, state.ambient, state.diffuse, state.specular, state.emission,
                                    state.shininess, sheet);
    ApplyColor(device, state.color, sheet);

    int32_t key = stateKey;
    // The caller's key cannot cover properties outside the declared set, so the key is recomputed
    // from the sheet's current values. GetStateSet runs for its effect, and the same key is then
    // looked up below.
    if (state.usesUndeclaredProperty)
    {
        key = IntShader::ComputeStateKey(state.statePropertyNames, sheet);
        state.GetStateSet(key, sheet);
    }
    const DeviceStateSet* set = state.FindStateSet(key);
    // When no set is found, blend, depth, raster and stencil stay as the device had them.
    if (set != nullptr)
    {
        ApplyBlendState(device, set->blend, state.alphaTestReference, sheet);
        device.SetDepthState(set->depth);
        device.SetRasterState(set->raster);
        if (s_ApplyStencil)
            device.SetStencilState(set->stencil,
                                   TruncateToInt(ResolveFloatReference(state.stencilReference, sheet)));
    }

    // Combiners are the fixed-function substitute for a fragment program. The test asks the
    // device, so it has to come after SetShaders.
    if (!device.IsShaderActive(kShaderProgramFragment))
    {
        const PassCombinerSheetView view(sheet);
        device.SetTextureCombiners(textureCombiners, &view);
    }

    // A vertex sub-program's own channels take precedence over those declared in the pass.
    if (subPrograms[kShaderProgramVertex] != nullptr && subPrograms[kShaderProgramVertex]->channels != nullptr)
        return subPrograms[kShaderProgramVertex]->channels.get();
    // The object is allocated once and refilled on each call, so an earlier returned pointer sees
    // the new contents.
    if (ownBindings == nullptr)
        ownBindings = new VertexChannelBindings();
    *ownBindings = VertexChannelBindings();
    // Target 0 is not visited, and a negative source leaves its target unbound.
    for (int32_t target = 1; target < kParserBindingTargetCount; ++target)
        if (channels.sourceForTarget[target] >= 0)
            ownBindings->Bind(channels.sourceForTarget[target], target);
    return ownBindings;
}

// Hashes the pass address, the material keywords and the parameter values of each sub-program.
// Because the address is part of the input, the result means something only in this process while
// the pass exists. The sub-programs are picked directly, without the error shader fallback.
int32_t Pass::ComputePropertyHash(uint64_t materialKeywords, const PropertySheet* sheet, const Shader* owner)
{
    (void)owner;
    const ShaderKeywordSet keywords = GetActiveShaderKeywords();
    GpuProgramParamSet* params[kShaderStageCount] = {};
    size_t sum = 0;
    for (int32_t kind = 0; kind < kShaderStageCount; ++kind)
    {
        if (state.programs[kind] == nullptr)
            continue;
        SubProgram* sub = state.programs[kind]->GetSubProgram(keywords);
        if (sub == nullptr)
            continue;
        params[kind] = sub->ParamsForFogMode(0);
        if (params[kind] == nullptr)
            continue;
        // Runs before GetValueBytes so that the size is taken from the finished set; the write
        // loop below relies on the same size.
        params[kind]->FinalizeIfChanged();
        // Negative sizes count as 0, matching the write loop, which skips sets without bytes. The
        // sum therefore equals the total distance the write position moves.
        sum += static_cast<size_t>(std::max(params[kind]->GetValueBytes(), 0));
    }
    // The 16 bytes hold the pass address in 0-7 and the keywords in 8-15; values follow from 16.
    const size_t size = 16 + sum;
    alignas(16) uint8_t stackBuffer[kStackScratchLimit];
    uint8_t* heapBuffer = nullptr;
    uint8_t* buffer = stackBuffer;
    // Sizes up to 1984 use the stack: 1984 + 15 = 1999 is below the limit, while 1985 + 15 = 2000
    // goes to the heap.
    if (size + 15 >= kStackScratchLimit)
    {
        heapBuffer = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
        if (heapBuffer == nullptr)
            return 0;
        buffer = heapBuffer;
    }
    // Bytes that no later step writes must hash alike each time, so the buffer cannot start with
    // leftover contents.
    std::memset(buffer, 0, size);
    // Widened to 64 bits so that eight bytes can be copied where pointers are smaller.
    const uint64_t identity = reinterpret_cast<uintptr_t>(this);
    std::memcpy(buffer, &identity, 8);
    std::memcpy(buffer + 8, &materialKeywords, 8);
    uint8_t* at = buffer + 16;
    for (GpuProgramParamSet* set : params)
        if (set != nullptr && set->GetValueBytes() > 0)
        {
            WriteParamValues(*set, sheet, at);
            at += set->GetValueBytes();
        }
    const uint32_t hash = MurmurHash2A(buffer, static_cast<int32_t>(size), kHashSeed);
    if (heapBuffer != nullptr)
        FreeWithLabel(heapBuffer, kMemTempAlloc);
    return static_cast<int32_t>(hash);
}
} // namespace Shadekiln
