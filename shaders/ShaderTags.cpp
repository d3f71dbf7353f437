// ShaderTags: the case-insensitive tag registry.
#include "shaders/ShaderTags.h"

#include "core/StringUtilities.h"

#include <map>

namespace
{
struct IgnoreCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CompareStringsIgnoreCase(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, int32_t, IgnoreCaseLess>& TagRegistry()
{
    static auto* registry = new std::map<std::string, int32_t, IgnoreCaseLess>();
    return *registry;
}
} // namespace

int32_t GetShaderTagID(const std::string& text)
{
    auto& registry = TagRegistry();
    const auto found = registry.find(text);
    if (found != registry.end())
        return found->second;
    const int32_t id = static_cast<int32_t>(registry.size());
    registry.emplace(text, id);
    return id;
}

std::string GetShaderTagName(int32_t id)
{
    for (const auto& [text, value] : TagRegistry())
        if (value == id)
            return text;
    return "<unknown tag>";
}

void ClearShaderTags()
{
    TagRegistry().clear();
}
