// RendererAnimationBinding: material slots and material properties of renderers as animation targets.
#include "render/RendererAnimationBinding.h"

#include <string>

#include "core/ColorRGBA.h"
#include "object/AnimationBinding.h"
#include "render/Renderer.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"

namespace
{
// Turns animation curve paths into values that read and write a renderer. GenerateBinding packs
// the path text into one 32-bit attribute, BindValue turns that into bound.value, and the getters
// and setters decode bound.value at each call. The slot binding carries object references and
// writes the renderer's material slots. The property binding carries floats and writes the
// renderer's property block, leaving the materials themselves unchanged. The binding objects hold
// no state of their own, so everything a call needs comes from the BoundProperty.
constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";

// The cast is unchecked: bound.target must be a live Renderer, which is why both bindings are
// registered under the renderer class.
Renderer& TargetRenderer(const BoundProperty& bound)
{
    return *static_cast<Renderer*>(bound.target);
}

// Reference curves naming a material slot: "m_Materials.Array.data[N]".
class RendererMaterialSlotBinding : public IAnimationBinding
{
public:
    // A slot holds a reference, so the float half of the interface answers 0 and ignores writes.
    float GetFloatValue(const BoundProperty&) const override { return 0.0f; }
    void SetFloatValue(const BoundProperty&, float) const override {}
    void SetObjectReferenceValue(const BoundProperty& bound, InstanceID value) const override
    {
        Renderer& renderer = TargetRenderer(bound);
        // Neither bounds nor the material count change: the curve only swaps what a slot holds.
        if (bound.value < static_cast<uint32_t>(renderer.GetMaterialCount()))
            renderer.StoreMaterialSlot(PPtr<Material>(value), static_cast<int32_t>(bound.value));
    }
    // The count is checked at each read because it may have shrunk since binding; a slot past the
    // end reads as 0, no material.
    InstanceID GetObjectReferenceValue(const BoundProperty& bound) const override
    {
        const Renderer& renderer = TargetRenderer(bound);
        if (bound.value >= static_cast<uint32_t>(renderer.GetMaterialCount()))
            return 0;
        return renderer.GetMaterial(static_cast<int32_t>(bound.value)).GetInstanceID();
    }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        const size_t open = attribute.find('[');
        if (attribute.empty() || open == std::string::npos || attribute.find(']') == std::string::npos)
            return false;
        // compare clips to the attribute's length, so a shorter string simply differs. A match
        // also proves that open is the bracket ending the prefix, at index 22, with the digits
        // starting at 23.
        if (attribute.compare(0, sizeof(kMaterialSlotPrefix) - 1, kMaterialSlotPrefix) != 0)
            return false;
        // Leading decimal digits up to the bracket; a sign never makes a slot, so no slot lies before 0.
        uint64_t slot = 0;
        size_t at = open + 1;
        for (; at < attribute.size() && attribute[at] >= '0' && attribute[at] <= '9'; ++at)
        {
            slot = slot * 10 + static_cast<uint64_t>(attribute[at] - '0');
            // Tested after each digit, so the product cannot overflow 64 bits and the slot
            // survives the later casts to int32_t: 2147483647 passes, 2147483648 is refused.
            if (slot > 0x7FFFFFFFu)
                return false;
        }
        // No digit was read, as in "data[]" or "data[-1]", or the curve carries floats rather than
        // references.
        if (at == open + 1 || !isPPtrCurve)
            return false;
        outBinding.attribute = static_cast<uint32_t>(slot);
        return true;
    }
    // The slot is not compared with the renderer's material count here; the getter and setter do
    // that at each call. The returned class tells the caller which kind of object the curve refers
    // to.
    int32_t BindValue(Object&, const GenericBinding& binding, BoundProperty& outBound) const override
    {
        outBound.value = binding.attribute;
        return ClassIDs::Material;
    }
};

// Float curves naming a shader property: "material.NAME" (a float) or "material.NAME.C" (one component of a
// vector, C in xyzw, or of a colour, C in rgba).
class RendererMaterialPropertyBinding : public IAnimationBinding
{
public:
    // The property block is asked first, since it overrides the materials. A block without this
    // property falls through to the material loop.
    float GetFloatValue(const BoundProperty& bound) const override
    {
        const FastPropertyName name(static_cast<int32_t>(bound.value & kMaterialPropertyNameMask));
        const int32_t component = static_cast<int32_t>((bound.value >> kMaterialPropertyComponentShift) & 3u);
        // The top two bits are the kind: the float bit alone gives 2, the colour bit alone gives
        // 1, neither gives 0 for a vector.
        const uint32_t kind = bound.value >> 30;
        if (kind == kMaterialPropertyNothing)
            return 0.0f;
        Renderer& renderer = TargetRenderer(bound);
        if (const CustomPropertyBlock* block = renderer.GetCustomProperties())
        {
            if (kind == kMaterialPropertyVectorComponent)
            {
                if (const float* values = block->FindVector(name))
                    return values[component];
            }
            else if (kind == kMaterialPropertyColorComponent)
            {
                ColorRGBAf color;
                // Indexing from r relies on r, g, b and a being consecutive floats in ColorRGBAf.
                if (block->GetColor(name, color))
                    return (&color.r)[component];
            }
            else if (const float* value = block->FindFloat(name))
                return *value;
        }
        // Not overridden: the first material that has the property answers.
        for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Material* material = renderer.GetMaterial(slot).Resolve();
            if (material == nullptr || !material->HasProperty(name))
                continue;
            if (kind == kMaterialPropertyFloat)
                return material->GetFloat(name);
            // Vector components are read this way too, with x, y, z and w at the indices of r, g,
            // b and a.
            const ColorRGBAf color = material->GetColor(name);
            return (&color.r)[component];
        }
        return 0.0f;
    }
    void SetFloatValue(const BoundProperty& bound, float value) const override
    {
        const FastPropertyName name(static_cast<int32_t>(bound.value & kMaterialPropertyNameMask));
        const int32_t component = static_cast<int32_t>((bound.value >> kMaterialPropertyComponentShift) & 3u);
        Renderer& renderer = TargetRenderer(bound);
        // The block is created before the kind is looked at, so a first write gives the renderer a
        // block whatever the kind.
        CustomPropertyBlock& block = renderer.GetOrCreatePropertyBlock();
        switch (bound.value >> 30)
        {
        case kMaterialPropertyVectorComponent: block.SetComponent(name, 4, component, value); break;
        case kMaterialPropertyColorComponent:
            // Alpha is coverage, never gamma-encoded: only red, green and blue go to linear, as they come back.
            if (component < 3)
                block.SetColorComponent(name, 4, component, value);
            else
                block.SetComponent(name, 4, component, value);
            break;
        case kMaterialPropertyFloat: block.SetFloat(name, value); break;
        default: break;
        }
        // Has to follow the write, so that the hash is taken from the block's new contents.
        renderer.UpdateCustomPropertiesHash();
    }
    void SetObjectReferenceValue(const BoundProperty&, InstanceID) const override {}
    InstanceID GetObjectReferenceValue(const BoundProperty&) const override { return 0; }
    // Examples of the resulting word: "material._Cutoff" gives 0x80000000 | hash,
    // "material._Wind.y" gives 0x10000000 | hash, and "material._Color.a" gives 0x70000000 | hash,
    // from the colour bit plus component 3 shifted by 28.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (isPPtrCurve || attribute.compare(0, sizeof(kMaterialPropertyPrefix) - 1, kMaterialPropertyPrefix) != 0)
            return false;
        const std::string rest = attribute.substr(sizeof(kMaterialPropertyPrefix) - 1);
        const size_t dot = rest.find('.');
        // Without a dot, find returned npos and substr takes the whole rest as the name.
        const std::string propertyName = rest.substr(0, dot);
        // Interned now, so that binding finds the name by its hash.
        FastPropertyName interned;
        interned.Init(propertyName.c_str());
        const uint32_t hash = FastPropertyName::NameHash(propertyName.c_str()) & kMaterialPropertyNameMask;
        if (dot == std::string::npos)
        {
            outBinding.attribute = kMaterialPropertyFloatBit | hash;
            return true;
        }
        // Exactly one character may follow the first dot: "_Color.a" has its dot at 6 and size 8,
        // while "_Color." and "_Color.rgb" are refused.
        if (rest.size() != dot + 2)
            return false;
        uint32_t word = hash;
        uint32_t component = 0;
        // A colour letter sets the colour bit, then falls through to share the index of its vector
        // counterpart.
        switch (rest[dot + 1])
        {
        case 'r': word |= kMaterialPropertyColorBit; [[fallthrough]];
        case 'x': component = 0; break;
        case 'g': word |= kMaterialPropertyColorBit; [[fallthrough]];
        case 'y': component = 1; break;
        case 'b': word |= kMaterialPropertyColorBit; [[fallthrough]];
        case 'z': component = 2; break;
        case 'a': word |= kMaterialPropertyColorBit; [[fallthrough]];
        case 'w': component = 3; break;
        default: return false;
        }
        outBinding.attribute = word | (component << kMaterialPropertyComponentShift);
        return true;
    }
    int32_t BindValue(Object&, const GenericBinding& binding, BoundProperty& outBound) const override
    {
        // A hash no interned name has binds to -1 cut to 28 bits, which no name ever gets.
        const int32_t index = FastPropertyName::FindByNameHash(binding.attribute & kMaterialPropertyNameMask);
        // Kind and component bits are kept and only the name bits change from hash to index:
        // 0x70000000 | hash with index 42 becomes 0x7000002A.
        outBound.value = (binding.attribute & ~kMaterialPropertyNameMask) |
                             (static_cast<uint32_t>(index) & kMaterialPropertyNameMask);
        return kAnimationFloatValue;
    }
};

// Owned here, with the cache given plain pointers. Creation overwrites both without deleting, so
// create and destroy calls must alternate.
RendererMaterialSlotBinding* gMaterialSlotBinding = nullptr;
RendererMaterialPropertyBinding* gMaterialPropertyBinding = nullptr;
} // namespace

void CreateRendererAnimationBindings()
{
    gMaterialSlotBinding = new RendererMaterialSlotBinding();
    gMaterialPropertyBinding = new RendererMaterialPropertyBinding();
    AnimationBindingCache& cache = GetAnimationBindingCache();
    cache.RegisterBinding(ClassIDs::Renderer, kRendererMaterialSlotBindingType, gMaterialSlotBinding);
    cache.RegisterBinding(ClassIDs::Renderer, kRendererMaterialPropertyBindingType, gMaterialPropertyBinding);
}

// Null is registered for both types before the deletes, so the cache is not left to hand out freed
// objects. Clearing the pointers afterwards makes a repeated call delete only null.
void DestroyRendererAnimationBindings()
{
    AnimationBindingCache& cache = GetAnimationBindingCache();
    cache.RegisterBinding(0, kRendererMaterialSlotBindingType, nullptr);
    cache.RegisterBinding(0, kRendererMaterialPropertyBindingType, nullptr);
    delete gMaterialSlotBinding;
    delete gMaterialPropertyBinding;
    gMaterialSlotBinding = nullptr;
    gMaterialPropertyBinding = nullptr;
}
