// BlendshapePropertyBinding: blend-shape weights as the renderer keeps them, and the curve binding that drives them.
#include "render/BlendshapePropertyBinding.h"

#include <climits>

#include "core/Crc32.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "object/ClassRegistry.h"
#include "render/SkinnedMeshRenderer.h"

namespace
{
// Connects animation curves to the blend-shape weights of a skinned mesh renderer. GenerateBinding
// strips the attribute prefix and stores the CRC-32 of the channel name; BindValue later matches
// that hash against the mesh's channels and keeps the channel's index. From then on GetFloatValue
// and SetFloatValue go straight to the renderer's weight methods by index, with no further search.
// Two more methods translate between serialized property paths and attribute names, and a single
// global instance is registered in the binding cache and withdrawn again.
constexpr char kBlendShapeAttributePrefix[] = "blendShape.";
constexpr char kBlendShapeWeightPathPrefix[] = "m_BlendShapeWeights.Array.data[";

BlendshapePropertyBinding* gBlendshapePropertyBinding = nullptr;

SkinnedMeshRenderer& TargetRenderer(const BoundProperty& bound)
{
    // The cast is unchecked. It relies on BindValue, which refuses a target not derived from
    // SkinnedMeshRenderer.
    return *static_cast<SkinnedMeshRenderer*>(bound.target);
}

// The decimal index after the prefix, optionally negative; false when no digits follow or it overflows.
bool ParsePathIndex(const std::string& path, size_t at, int64_t& outIndex)
{
    bool negative = false;
    if (at < path.size() && path[at] == '-')
    {
        negative = true;
        ++at;
    }
    int64_t value = 0;
    size_t digits = 0;
    for (; at < path.size() && path[at] >= '0' && path[at] <= '9'; ++at, ++digits)
    {
        value = value * 10 + (path[at] - '0');
        // Testing after each digit keeps value far from overflowing int64_t: 2147483647 passes,
        // 2147483648 fails.
        if (value > INT_MAX)
            return false;
    }
    if (digits == 0)
        return false;
    outIndex = negative ? -value : value;
    return true;
}
} // namespace

// [SECTION] WEIGHTS

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The stored array may be shorter or longer than the channel count, so the smaller of the two
    // is the limit. With 2 stored weights and 5 channels, index 3 reads as 0.
    const size_t readable = std::min<size_t>(m_BlendShapeWeights.size(), blendShapeCount);
    return index < readable ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    // Nothing is marked dirty: the next skinning picks the weights up.
    if (index >= blendShapeCount)
    {
        ErrorString(FormatString("Array index (%d) is out of bounds (size=%d)", static_cast<int32_t>(index),
                                 static_cast<int32_t>(m_BlendShapeWeights.size()))
                        .c_str());
        return;
    }
    // Grows to the full channel count at once: the other new slots read as 0, as they did before,
    // and later writes need no resize.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(blendShapeCount, 0.0f);
    m_BlendShapeWeights[index] = value;
}

// [SECTION] CURVE BINDING

float BlendshapePropertyBinding::GetFloatValue(const BoundProperty& bound) const
{
    return TargetRenderer(bound).GetBlendShapeWeight(bound.value);
}

void BlendshapePropertyBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    TargetRenderer(bound).SetBlendShapeWeight(bound.value, value);
}

bool BlendshapePropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                GenericBinding& outBinding) const
{
    constexpr size_t kPrefixLength = sizeof(kBlendShapeAttributePrefix) - 1;
    // On failure outBinding is left untouched.
    if (isPPtrCurve || attribute.compare(0, kPrefixLength, kBlendShapeAttributePrefix) != 0)
        return false;
    // Only the part after the prefix is hashed, because BindValue compares it with the channel's
    // own name hash: "blendShape.Smile" stores the hash of "Smile".
    outBinding.attribute = ComputeCrc32(std::string_view(attribute).substr(kPrefixLength));
    return true;
}

int32_t BlendshapePropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundProperty& outBound) const
{
    if (!IsDerivedFrom(target.GetClassID(), ClassIDs::SkinnedMeshRenderer))
        return -1;
    const Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
    if (mesh == nullptr)
        return -1;
    const auto& channels = mesh->m_Shapes.channels;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash != binding.attribute)
            continue;
        // The first match ends the search, so of two channels with equal hashes the one with the
        // lower index is driven.
        outBound.value = static_cast<uint32_t>(i);
        return kAnimationFloatValue;
    }
    return -1;
}

std::string BlendshapePropertyBinding::PropertyPathToAttributeName(Object* target, const std::string& path) const
{
    constexpr size_t kPrefixLength = sizeof(kBlendShapeWeightPathPrefix) - 1;
    int64_t index = -1;
    if (target == nullptr || path.compare(0, kPrefixLength, kBlendShapeWeightPathPrefix) != 0 ||
        !ParsePathIndex(path, kPrefixLength, index) ||
        !IsDerivedFrom(target->GetClassID(), ClassIDs::SkinnedMeshRenderer))
        return std::string();
    const Mesh* mesh = static_cast<SkinnedMeshRenderer*>(target)->GetMesh();
    // A negative index parses successfully, so it has to be rejected here before the cast to an
    // unsigned type.
    if (mesh == nullptr || index < 0 || static_cast<uint64_t>(index) >= mesh->m_Shapes.channels.size())
        return std::string();
    return kBlendShapeAttributePrefix + mesh->m_Shapes.channels[static_cast<size_t>(index)].name;
}

std::string BlendshapePropertyBinding::BoundIndexToPropertyPath(int32_t index) const
{
    // The inverse of the path parsing above: index 3 gives "m_BlendShapeWeights.Array.data[3]".
    return kBlendShapeWeightPathPrefix + std::to_string(index) + "]";
}

void CreateBlendshapePropertyBinding()
{
    // A repeated call keeps the existing instance and only registers it again.
    if (gBlendshapePropertyBinding == nullptr)
        gBlendshapePropertyBinding = TAVIX_NEW(BlendshapePropertyBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassIDs::SkinnedMeshRenderer,
                                               BlendshapePropertyBinding::kBindingTypeIndex,
                                               gBlendshapePropertyBinding);
}

void DestroyBlendshapePropertyBinding()
{
    if (gBlendshapePropertyBinding == nullptr)
        return;
    AnimationBindingCache& cache = GetAnimationBindingCache();
    // Withdraws the registration only if it is still this instance, so another binding under the
    // same index stays. This has to come before the delete, or the cache would keep a dangling
    // pointer.
    if (cache.GetBinding(BlendshapePropertyBinding::kBindingTypeIndex) == gBlendshapePropertyBinding)
        cache.RegisterBinding(ClassIDs::SkinnedMeshRenderer, BlendshapePropertyBinding::kBindingTypeIndex, nullptr);
    TAVIX_DELETE(gBlendshapePropertyBinding, kMemAnimation);
    gBlendshapePropertyBinding = nullptr;
}

BlendshapePropertyBinding* GetBlendshapePropertyBinding()
{
    return gBlendshapePropertyBinding;
}
