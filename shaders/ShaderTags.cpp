// ShaderTags: the case-insensitive tag registry.
#include "shaders/ShaderTags.h"

#include "core/StringUtilities.h"

#include <map>
#include <vector>

namespace
{
// Numbers tag texts and finds a text again by its number. A map ordered without regard to letter
// case leads from text to ID and a vector indexed by ID leads back, so both must grow and empty
// together. A counter moves on at each emptying, which tells holders of cached IDs to look them up
// again.
struct IgnoreCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CompareStringsIgnoreCase(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, int32_t, IgnoreCaseLess>& TagRegistry()
{
    // Allocated once and not deleted, so a clean-up that runs during static destruction can still
    // empty it.
    static auto* registry = new std::map<std::string, int32_t, IgnoreCaseLess>();
    return *registry;
}

// The registry's texts by ID, as first registered.
std::vector<std::string>& TagNames()
{
    static auto* names = new std::vector<std::string>();
    return *names;
}

// Counts the registry's lives: 1 for the first, one more at every clean-up.
uint32_t gTagRegistryLife = 1;
} // namespace

int32_t GetShaderTagID(const std::string& text)
{
    auto& registry = TagRegistry();
    const auto found = registry.find(text);
    if (found != registry.end())
        return found->second;
    // The size before insertion is also the index push_back fills: "Queue" first gets 0,
    // "Transparent" then gets 1, and a later "queue" finds 0.
    const int32_t id = static_cast<int32_t>(registry.size());
    registry.emplace(text, id);
    TagNames().push_back(text);
    return id;
}

std::string GetShaderTagName(int32_t id)
{
    const std::vector<std::string>& names = TagNames();
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : "<unknown tag>";
}

uint32_t GetShaderTagRegistryLife()
{
    return gTagRegistryLife;
}

void ClearShaderTags()
{
    TagRegistry().clear();
    TagNames().clear();
    ++gTagRegistryLife;
}
