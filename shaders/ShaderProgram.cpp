// ShaderProgram: sub-program creation on the device, the variant pick and its cache.
#include "shaders/ShaderProgram.h"

#include <bit>
#include <climits>
#include <memory>

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/VertexChannelBindings.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderErrorList.h"

namespace Shadekiln
{
namespace
{
// Builds sub-programs on the device, stores them as variants next to their keyword sets, and picks
// the best match for a requested set. CreateSubProgram returns a record that the caller owns;
// AddSubProgram takes it over and either keeps or destroys it. subPrograms and keywordSets are
// parallel arrays, so index i must refer to the same variant in both. GetSubProgram scores the
// variants once per keyword set and then answers from a cache whose pointers are borrowed from the
// array.
constexpr ShaderKeywordSet kUncachableKeywords = ~ShaderKeywordSet{0};

// Vertex channels and shader inputs the coordinate generation binds.
constexpr int32_t kChannelNormal = 1;
constexpr int32_t kChannelTexCoord = 3;
constexpr int32_t kInputNormal = 3;
constexpr int32_t kInputTexCoord0 = 5;

// Modes that change which vertex channel feeds a texture. Any other value, including the -1 that
// BindTexGenChannels starts from, means plain texture coordinates.
enum TexGenMode : int32_t
{
    kTexGenSphereMap = 1,
    kTexGenObjectLinear = 2,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

// Without a device the record goes as the device would destroy it.
void DestroySubProgramOnMainDevice(SubProgram* subProgram)
{
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
    {
        device->DestroySubProgram(subProgram);
        return;
    }
    // The program is a raw pointer and must be deleted by hand; the channels and parameter sets
    // are held by smart pointers and go with the record.
    delete subProgram->programs[SubProgram::kBaseSlot];
    delete subProgram;
}
} // namespace

// The caller owns the result, which is returned even when the device reports errors.
SubProgram* CreateSubProgram(GfxDevice& device, const std::string& source, ShaderErrorList& errors,
                             GpuProgramNameSet* usedNames)
{
    auto subProgram = std::make_unique<SubProgram>();
    subProgram->channels = std::make_unique<VertexChannelBindings>();

    CreateGpuProgramOutput output;
    output.nameSet = usedNames;
    subProgram->programs[SubProgram::kBaseSlot] = device.CreateGpuProgram(source, output);

    // Slot 0 draws with the base set; separate sets give fog modes 1-3 their own, which the device fills when
    // it builds the fog variants.
    subProgram->separateParamSets = output.separateParamSets;
    subProgram->params[SubProgram::kBaseSlot] = output.params != nullptr ? std::move(output.params)
                                                                         : std::make_unique<GpuProgramParamSet>();
    if (output.separateParamSets)
        for (int32_t fogMode = 1; fogMode < kGpuProgramFogVariantCount; ++fogMode)
            subProgram->params[fogMode] = std::make_unique<GpuProgramParamSet>();
    // If the device supplies no channels, the empty bindings made above remain, so the field is
    // not null.
    if (output.channels != nullptr)
        subProgram->channels = std::move(output.channels);
    // Earlier entries are cleared only when there are new messages; otherwise the list is left as
    // it was.
    if (!output.errors.empty())
    {
        errors.Clear();
        for (const std::string& message : output.errors)
            AddShaderError(errors, message, -1, false);
    }
    return subProgram.release();
}

// Binds the vertex inputs that the textures of the base parameter set need, according to each
// texture's coordinate generation.
void BindTexGenChannels(const SubProgram& subProgram, VertexChannelBindings& channels, const PropertySheet* sheet)
{
    const GpuProgramParamSet* params = subProgram.params[SubProgram::kBaseSlot].get();
    if (params == nullptr)
        return;
    int32_t index = 0;
    for (const GpuProgramTextureParam& texture : params->GetTextureParams())
    {
        int32_t dimension = -1;
        int32_t texGen = -1;
        PropertySheet::LookupTextureDimensionAndTexGen(sheet, FastPropertyName(texture.nameIndex), dimension, texGen);
        switch (texGen)
        {
        case kTexGenSphereMap:
        case kTexGenCubeReflect:
        case kTexGenCubeNormal: channels.Bind(kChannelNormal, kInputNormal); break;
        case kTexGenObjectLinear: break;
        default: channels.Bind(kChannelTexCoord, kInputTexCoord0 + index); break;
        }
        // Counts every texture, including those that take no coordinate. With a sphere map first
        // and a plain texture second, the second binds to input 5 + 1 = 6.
        ++index;
    }
}

uint64_t Program::KeywordSetHash::operator()(ShaderKeywordSet keywords) const
{
    uint64_t h = keywords + (keywords << 12) + 0x7ED55D16u;
    h ^= h >> 19;
    h ^= 0xC761C23Cu;
    h = h + (h << 5) + 0x165667B1u;
    return h;
}

Program::Program(int32_t expectedVariantCount, int32_t kind)
    : subPrograms(kMemDynamicArray), keywordSets(kMemDynamicArray), programKind(kind)
{
    if (expectedVariantCount > 0)
    {
        subPrograms.Reserve(static_cast<uint64_t>(expectedVariantCount));
        keywordSets.Reserve(static_cast<uint64_t>(expectedVariantCount));
    }
    // The map marks free cells with this key, so the all-ones set cannot be stored; GetSubProgram
    // handles that set without the cache.
    variantCache.SetEmptyKey(kUncachableKeywords, nullptr);
}

Program::~Program()
{
    for (SubProgram* subProgram : subPrograms)
        DestroySubProgramOnMainDevice(subProgram);
}

// Takes ownership whatever the outcome, so the pointer may already be destroyed on return. Without
// a device, or with the null renderer, a variant is kept even if its program is missing or
// unsupported.
void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
{
    if (subProgram == nullptr)
        return;
    // Set before the checks, so IsSupported can tell a program that was given no variants from one
    // whose variants failed.
    variantsOffered = true;
    const GpuProgram* gpuProgram = subProgram->programs[SubProgram::kBaseSlot];
    const GfxDevice* device = GetMainGfxDeviceNoCheck();
    const bool noDevice = device == nullptr || device->GetRenderer() == kGfxRendererNone;
    if ((gpuProgram != nullptr && gpuProgram->IsSupported()) || noDevice)
    {
        if (subPrograms.PushBack(subProgram) && keywordSets.PushBack(keywords))
            return;
        // Out of memory: the arrays stay parallel and the variant goes as if it had failed.
        subPrograms.ResizeDown(keywordSets.Size());
    }
    hasFailedVariant = true;
    DestroySubProgramOnMainDevice(subProgram);
}

// One failed variant makes the whole program unsupported, even if others were stored. With no
// variant offered, a valid gpuProgramID is enough.
bool Program::IsSupported() const
{
    if (!variantsOffered && gpuProgramID == -1)
        return false;
    return !hasFailedVariant;
}

// Joins the channels of all variants, so vertex data built to this mask suits whichever one is
// picked. It also refreshes usesShadowKeywords.
uint32_t Program::GetChannelMask()
{
    ComputeUsesShadows();
    uint32_t mask = 0;
    for (const SubProgram* subProgram : subPrograms)
        if (subProgram->channels != nullptr)
            mask |= subProgram->channels->GetChannelMask();
    return mask;
}

// Returns the closest variant, not necessarily an exact match. The result is null only when there
// are no variants, and it stays owned by this program.
SubProgram* Program::GetSubProgram(ShaderKeywordSet keywords)
{
    if (gpuProgramID == -1 && subPrograms.Empty())
        return nullptr;
    if (keywords == kUncachableKeywords)
    {
        ++scoringCount;
        return FindBestSubProgram(keywords);
    }
    const auto cached = variantCache.Find(keywords);
    if (cached != variantCache.End())
        return cached->value;
    ++scoringCount;
    SubProgram* best = FindBestSubProgram(keywords);
    // A failed insert (out of memory) only costs a later rescoring.
    variantCache.Insert(keywords, best);
    return best;
}

SubProgram* Program::FindBestSubProgram(ShaderKeywordSet keywords) const
{
    SubProgram* best = nullptr;
    int32_t bestScore = INT_MIN;
    for (uint64_t i = 0; i < subPrograms.Size(); ++i)
    {
        const ShaderKeywordSet variant = keywordSets[i];
        // A shared keyword adds 1 and one the variant needs but the request lacks costs 16. For
        // request 0b011, variant 0b001 scores 1, 0b000 scores 0 and 0b101 scores 1 - 16 = -15.
        const int32_t score = std::popcount(keywords & variant) - 16 * std::popcount(~keywords & variant);
        // The strict comparison lets the earliest variant win a tie. Starting at INT_MIN lets even
        // a negative score be chosen.
        if (score > bestScore)
        {
            bestScore = score;
            best = subPrograms[i];
        }
    }
    return best;
}

void Program::BindTexGenChannels(VertexChannelBindings& channels, const PropertySheet* sheet) const
{
    for (const SubProgram* subProgram : subPrograms)
        Shadekiln::BindTexGenChannels(*subProgram, channels, sheet);
}

void Program::ComputeUsesShadows()
{
    // Looked up on the first call only, so these keyword indices must not change while the process
    // runs.
    static const int32_t shadowDepth = GetShaderKeywordIndex("SHADOWS_DEPTH");
    static const int32_t shadowCube = GetShaderKeywordIndex("SHADOWS_CUBE");
    static const int32_t shadowScreen = GetShaderKeywordIndex("SHADOWS_SCREEN");
    const ShaderKeywordSet shadowBits =
        AddShaderKeywordIndex(AddShaderKeywordIndex(AddShaderKeywordIndex(0, shadowDepth), shadowCube), shadowScreen);
    // Reset first, so the flag reflects only the keyword sets stored now.
    usesShadowKeywords = false;
    for (ShaderKeywordSet keywords : keywordSets)
        if ((keywords & shadowBits) != 0)
            usesShadowKeywords = true;
}
} // namespace Shadekiln
