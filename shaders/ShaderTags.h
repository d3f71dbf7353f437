// ShaderTags: tag names and values of subshaders and passes ("Queue", "Transparent") as small integer IDs.
//
// Names and values share one registry and one ID space; texts that differ only in ASCII letter case share an ID.
// IDs count from 0 in the order texts are first seen; the run-time's clean-up empties the registry.
#pragma once

#include <cstdint>
#include <string>

int32_t GetShaderTagID(const std::string& text);
// The text as first registered; "<unknown tag>" for an ID no text has.
std::string GetShaderTagName(int32_t id);
// Which life of the registry its IDs belong to: an ID kept with this number stays valid while it is unchanged.
uint32_t GetShaderTagRegistryLife();
void ClearShaderTags();

// A tag's ID kept by its user across calls, looked up again once the registry has been emptied.
struct CachedShaderTag
{
    int32_t id = -1;
    uint32_t life = 0;   // the registry life the ID belongs to; 0 never looked up
};

inline int32_t GetCachedShaderTagID(CachedShaderTag& tag, const char* name)
{
    const uint32_t life = GetShaderTagRegistryLife();
    if (tag.life != life)
    {
        tag.id = GetShaderTagID(name);
        tag.life = life;
    }
    return tag.id;
}
