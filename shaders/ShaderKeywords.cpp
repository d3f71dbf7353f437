// ShaderKeywords: the keyword registry and the active keyword set.
#include "shaders/ShaderKeywords.h"

#include <map>

namespace
{
// In index order.
const char* const kBuiltinKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT",           "DIRECTIONAL",           "DIRECTIONAL_COOKIE", "POINT",           "POINT_COOKIE",
    "SHADOWS_OFF",    "SHADOWS_DEPTH",         "SHADOWS_SCREEN",     "SHADOWS_CUBE",    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",       "LIGHTMAP_ON",     "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON",        "SOFTPARTICLES_ON",   "HDR_LIGHT_PREPASS_ON",
};

using KeywordRegistry = std::map<std::string, int32_t>;   // ordered by bytes
// Null until Registry() first runs and again after cleanup, so code reaches the map through
// Registry(), not through this pointer.
KeywordRegistry* s_Registry = nullptr;
// Bits here mean something only against the registry that gave out the indices; cleaning up the
// registry leaves this mask as it is.
ShaderKeywordSet s_ActiveKeywords = 0;

KeywordRegistry& Registry()
{
    if (s_Registry == nullptr)
    {
        s_Registry = new KeywordRegistry();
        // Each built-in takes its position in the array as its index: "SPOT" gets 0 and
        // "HDR_LIGHT_PREPASS_ON" gets 18. Reordering the array would change what existing masks
        // mean.
        for (int32_t index = 0; index < kBuiltinShaderKeywordCount; ++index)
            s_Registry->emplace(kBuiltinKeywordNames[index], index);
    }
    return *s_Registry;
}
} // namespace

int32_t GetShaderKeywordIndex(const std::string& name)
{
    KeywordRegistry& registry = Registry();
    const auto found = registry.find(name);
    if (found != registry.end())
        return found->second;
    // Names are not removed one by one, so indices run without gaps and the size is the next free
    // one. The first name after the built-ins gets 19 and the last that fits gets 63; after that
    // the size stays 64, which is also the answer for a full registry.
    const int32_t count = static_cast<int32_t>(registry.size());
    if (count >= kMaxShaderKeywords)
        return count;
    registry.emplace(name, count);
    return count;
}

void CleanupShaderKeywordRegistry()
{
    delete s_Registry;
    s_Registry = nullptr;
}

int32_t GetShaderKeywordCount()
{
    return static_cast<int32_t>(Registry().size());
}

ShaderKeywordSet ShaderKeywordSetFromNames(const std::vector<std::string>& names)
{
    ShaderKeywordSet set = 0;
    // Bits are ORed in, so repeated names and their order make no difference.
    for (const std::string& name : names)
        set = AddShaderKeywordIndex(set, GetShaderKeywordIndex(name));
    return set;
}

ShaderKeywordSet GetActiveShaderKeywords()
{
    return s_ActiveKeywords;
}

void SetActiveShaderKeywords(ShaderKeywordSet set)
{
    s_ActiveKeywords = set;
}
