// TavixPropertySheet: the saved values' stored form, their completion from a shader's defaults and their
// application to a run-time sheet.
#include "shaders/TavixPropertySheet.h"

#include <cstring>
#include <vector>

#include "core/ColorSpace.h"
#include "serialize/Transfer.h"
#include "shaders/ColorConversion.h"
#include "shaders/PropertySheet.h"
#include "shaders/TextureSlot.h"

namespace
{
// Files list entries by name text, whatever order this process interned the names in.
struct PropertyNameTextLess
{
    bool operator()(const FastPropertyName& a, const FastPropertyName& b) const
    {
        // Compares bytes, so upper case sorts before lower case: "_B" comes before "_a".
        return std::strcmp(a.GetName(), b.GetName()) < 0;
    }
};

// The sorted copy lives for this one call and the member map stays as it is. That suits writing
// only: whatever a reader or remapper put into the copy would be lost with it.
template <class TransferFunction, class Value>
void TransferSortedByText(TransferFunction& transfer, std::map<FastPropertyName, Value>& map, const char* name)
{
    std::map<FastPropertyName, Value, PropertyNameTextLess> sorted(map.begin(), map.end());
    transfer.Transfer(sorted, name);
}

// emplace leaves an existing entry alone, so on a shared name the value in the target map wins.
template <class Map>
void MergeMissingEntries(Map& into, const Map& from)
{
    for (const auto& [name, value] : from)
        into.emplace(name, value);
}
} // namespace

template <class TransferFunction>
void TavixPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The remapper writes references back into the maps themselves, so only the plain writer takes sorted copies.
    if constexpr (TransferFunction::kIsWriting && !TransferFunction::kIsRemapping)
    {
        TransferSortedByText(transfer, m_TexEnvs, "m_TexEnvs");
        TransferSortedByText(transfer, m_Floats, "m_Floats");
        TransferSortedByText(transfer, m_Colors, "m_Colors");
    }
    else
    {
        // Same order of maps as the sorted branch; a change to one branch has to be made in the
        // other too.
        TRANSFER(m_TexEnvs);
        TRANSFER(m_Floats);
        TRANSFER(m_Colors);
    }
}

// The body of Transfer is visible only in this source, so other sources link against the
// instantiations made here.
TAVIX_TRANSFER_VISITOR_SLOTS(TAVIX_INSTANTIATE_TRANSFER_SLOT, TavixPropertySheet)

bool TavixPropertySheet::AddMissingDefaults(const Shadekiln::PropertySheet& defaults)
{
    bool added = false;
    // The second member of emplace's result is true only for a new entry, so a name already saved
    // neither changes nor counts as added.
    for (const auto& [name, value] : defaults.GetFloats())
        added |= m_Floats.emplace(name, value).second;

    const auto& textures = defaults.GetTextures();
    for (const auto& [name, value] : defaults.GetVectors())
    {
        bool companion = false;
        // Companions are recognised by address, not by name: a texture entry points at its vectors
        // inside the same sheet. The outer loop must therefore bind by reference, as the address
        // of a copy would match nothing. A vector that merely has a name ending in "_ST" is still
        // saved.
        for (const auto& [textureName, entry] : textures)
            if (entry.scaleOffset == &value || entry.texelSize == &value)
            {
                companion = true;
                break;
            }
        if (!companion)
            added |= m_Colors.emplace(name, ColorRGBAf{value.x, value.y, value.z, value.w}).second;
    }

    for (const auto& [name, entry] : textures)
    {
        if (m_TexEnvs.count(name) != 0)
            continue;
        // Starts with scale 1, offset 0 and no texture set, which is what gets saved when the
        // entry has no slot.
        TavixTexEnv texEnv;
        if (entry.slot != nullptr)
        {
            // The diagonal holds the scale and the fourth column the offset: scale (2, 3) with
            // offset (0.5, 0) stands as 2 at index 0, 3 at 5, 0.5 at 12 and 0 at 13.
            const float* matrix = entry.slot->GetMatrix();
            texEnv.m_Scale = Vector2f(matrix[0], matrix[5]);
            texEnv.m_Offset = Vector2f(matrix[12], matrix[13]);
        }
        m_TexEnvs.emplace(name, texEnv);
        added = true;
    }
    return added;
}

void TavixPropertySheet::ApplyTo(Shadekiln::PropertySheet& sheet) const
{
    // Walk copies of the names: setting values may add companion vectors to the sheet's maps.
    std::vector<FastPropertyName> names;
    for (const auto& [name, value] : sheet.GetFloats())
        if (m_Floats.count(name) != 0)
            names.push_back(name);
    for (FastPropertyName name : names)
        sheet.SetFloat(name, m_Floats.at(name));

    const bool linear = CurrentColorSpace() == kLinearColorSpace;
    names.clear();
    for (const auto& [name, value] : sheet.GetVectors())
        if (m_Colors.count(name) != 0)
            names.push_back(name);
    for (FastPropertyName name : names)
    {
        // A copy, so the conversion below does not touch the saved colour; converting in place
        // would darken it again on each application.
        ColorRGBAf color = m_Colors.at(name);
        // The sheet decides what is a colour. A plain vector saved in the same map, such as a
        // direction, passes through unconverted.
        if (linear && sheet.IsColorProperty(name))
        {
            color.r = GammaToLinear(color.r);
            color.g = GammaToLinear(color.g);
            color.b = GammaToLinear(color.b);
        }
        sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a));
    }

    names.clear();
    for (const auto& [name, entry] : sheet.GetTextures())
        if (m_TexEnvs.count(name) != 0)
            names.push_back(name);
    for (FastPropertyName name : names)
    {
        const TavixTexEnv& texEnv = m_TexEnvs.at(name);
        // Scale and offset are handed over even when the reference resolves to no texture.
        sheet.SetTextureWithScaleOffset(name, FindSlotTexture(texEnv.m_Texture.GetInstanceID()), texEnv.m_Scale.x,
                                        texEnv.m_Scale.y, texEnv.m_Offset.x, texEnv.m_Offset.y);
    }
}

// A texture environment counts as one value: if this sheet has the name with a scale but no
// texture, the other's texture is not taken over.
void TavixPropertySheet::MergeMissing(const TavixPropertySheet& other)
{
    MergeMissingEntries(m_Floats, other.m_Floats);
    MergeMissingEntries(m_Colors, other.m_Colors);
    MergeMissingEntries(m_TexEnvs, other.m_TexEnvs);
}

void TavixPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
