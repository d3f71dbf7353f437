// ShaderKeywords: keyword names mapped to bit indices, keyword sets as 64-bit masks, and the keywords on for
// the current draw.
//
// The registry starts with 19 built-in names at fixed indices (the light types at 0-4, which the render
// pipeline switches by clearing those bits and setting one); any other name takes the next index the first
// time it is looked up, up to 64 names in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bit i set: keyword index i is on.
using ShaderKeywordSet = uint64_t;

constexpr int32_t kMaxShaderKeywords = 64;
constexpr int32_t kBuiltinShaderKeywordCount = 19;

// The name's index, registering it when new. A full registry registers nothing and answers
// kMaxShaderKeywords, which is no valid index. Main thread only.
int32_t GetShaderKeywordIndex(const std::string& name);
// Deletes the registry; a later lookup builds it again with the built-in names.
void CleanupShaderKeywordRegistry();
// Names held now (19 before any other name was looked up).
int32_t GetShaderKeywordCount();

// The set with the index's bit added; an index outside 0-63 (the answer of a full registry) adds nothing.
inline ShaderKeywordSet AddShaderKeywordIndex(ShaderKeywordSet set, int32_t index)
{
    if (index < 0 || index >= kMaxShaderKeywords)
        return set;
    return set | (ShaderKeywordSet{1} << index);
}
inline bool HasShaderKeywordIndex(ShaderKeywordSet set, int32_t index)
{
    return index >= 0 && index < kMaxShaderKeywords && ((set >> index) & 1u) != 0;
}
// The OR of every name's bit, registering new names; a name that gets no index adds no bit.
ShaderKeywordSet ShaderKeywordSetFromNames(const std::vector<std::string>& names);

// The keywords on for the current draw; the render pipeline and the material pass set-up change it.
ShaderKeywordSet GetActiveShaderKeywords();
void SetActiveShaderKeywords(ShaderKeywordSet set);
