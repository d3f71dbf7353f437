// GraphicsCaps: the record's defaults, the derived flag and the whole-word search the extension checks use.
#include "gfx/GraphicsCaps.h"

#include <cstring>

namespace
{
GraphicsCaps s_GraphicsCaps;
int32_t (*s_PhysicalMemoryQuery)() = nullptr;

// The end of a word: the end of the list or a blank.
bool IsWordEnd(char c)
{
    // Clearing bit 0x20 turns a blank (0x20) into 0, so one test covers both the blank and the
    // terminating null.
    return (static_cast<unsigned char>(c) & ~0x20u) == 0;
}
} // namespace

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}

void InitGraphicsCapsDefaults(GraphicsCaps& caps)
{
    caps = GraphicsCaps{};
    for (int32_t format = 0; format <= 14; ++format)
        caps.textureFormatSupported[format] = true;
    caps.renderTextureFormatSupported[7] = true;
    caps.renderTextureFormatSupported[9] = true;
}

void UpdateDerivedCaps(GraphicsCaps& caps)
{
    const int32_t memoryMB = QueryPhysicalMemoryForCaps();
    // An unknown memory size (0) counts as enough; 449 MB does not.
    caps.fullFeatureSet = caps.shaderLevel >= 30 && caps.hasRenderToTexture && caps.renderTextureFormatSupported[1] &&
                          caps.hasDepthStencilTexture && caps.hasTwoSidedStencil &&
                          (memoryMB == 0 || memoryMB >= 450);
}

void SetPhysicalMemoryQuery(int32_t (*query)())
{
    s_PhysicalMemoryQuery = query;
}

int32_t QueryPhysicalMemoryForCaps()
{
    return s_PhysicalMemoryQuery != nullptr ? s_PhysicalMemoryQuery() : 0;
}

float EstimateVideoMemoryMB(int32_t physicalMemoryMB)
{
    // This also stops negatives: as unsigned, -5 would stay above each power of two and the loop
    // would not end. 900 MB rounds up to 1024 and gives 256.
    if (physicalMemoryMB <= 1)
        return 0.0f;
    uint32_t rounded = 1;
    while (rounded < static_cast<uint32_t>(physicalMemoryMB))
        rounded <<= 1;
    return static_cast<float>(rounded / 4);
}

bool FindWholeWord(const char* list, const char* word)
{
    if (list == nullptr || word == nullptr || word[0] == '\0' || std::strchr(word, ' ') != nullptr)
        return false;
    const size_t length = std::strlen(word);
    // Each retry starts one character later. In "abc ab", the word "ab" first hits inside "abc",
    // fails the end test, then matches the last word.
    for (const char* found = std::strstr(list, word); found != nullptr; found = std::strstr(found + 1, word))
    {
        const bool starts = found == list || found[-1] == ' ';
        if (starts && IsWordEnd(found[length]))
            return true;
    }
    return false;
}

// The record holds its defaults before main runs.
namespace
{
// s_GraphicsCaps is defined above in the same source file, so it is constructed before this
// initializer writes to it.
const bool s_GraphicsCapsDefaultsSet = [] {
    InitGraphicsCapsDefaults(s_GraphicsCaps);
    return true;
}();
} // namespace
