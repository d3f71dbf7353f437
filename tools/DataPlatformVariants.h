// DataPlatformVariants: the platform-variant form of a description: one stub collection or font built once per
// asset platform of the toolkit settings, each variant behind a resource holder named by its key, and the settings'
// resource index entries that find them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JSONValue;

// Takes each "platformVariants" member off its stub MonoBehaviour: adds per listed platform a variant (game object,
// transform and a MonoBehaviour of the stub's script carrying the member's "spriteCollection" or "toolkitFont" form
// at the platform's scale) and a holder, appends the index entries to the settings object, and writes the stub's
// hasPlatformVariants, platformNames and platformAssetKeys. Runs before the collection and font forms, which then
// build the variants. False naming the object and the member at fault.
bool TakeDescribedPlatformVariants(JSONValue& document, std::string& outError);

// A holder the form adds: its resource path (the registry's prefix and the key) and its path ID in the file.
struct DescribedVariantHolder
{
    std::string resourcePath;
    int32_t pathID = 0;
};
// The holders the description's variant forms add, as TakeDescribedPlatformVariants will place them.
bool ListDescribedVariantHolders(const JSONValue& document, std::vector<DescribedVariantHolder>& outHolders,
                                 std::string& outError);
// Takes the "variantHolders" member off the ResourceManager: {"description": PATH, "file": N}, PATH a description
// inside the folder built into the file's N-th external; appends an m_Container entry for every holder its variant
// forms add, so Resources.Load finds each under its path.
bool TakeDescribedVariantHolderEntries(JSONValue& document, const std::string& folder, std::string& outError);
