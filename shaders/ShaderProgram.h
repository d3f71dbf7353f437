// ShaderProgram: the compiled variants of one program kind of a pass, one per keyword set, and the pick of the
// variant that best fits the keywords on at draw time.
//
// A pick scores every variant: one point per requested keyword the variant was compiled for, minus 16 per
// keyword it needs that is not requested. The best score wins (the earlier variant on a tie), even a negative
// one, and each distinct request is scored once and then answered from a cache.
#pragma once

#include "core/LabeledArray.h"
#include "core/OpenHashTable.h"
#include "shaders/ShaderKeywords.h"
#include "core/ThreadSharedObject.h"

#include <cstdint>
#include <string>

class GfxDevice;
class ShaderErrorList;
class VertexChannelBindings;
struct GpuProgramNameSet;
struct GpuProgramVariantSet;

namespace Shadekiln
{
class PropertySheet;

// One compiled variant: its GPU program, a parameter set per fog mode and its vertex channel bindings, held in
// the record the device builds fog variants into and destroys (GfxDevice::DestroySubProgram).
using SubProgram = GpuProgramVariantSet;

// Program kinds of a pass.
enum ShaderProgramKind : int32_t
{
    kShaderProgramVertex = 1,
    kShaderProgramFragment = 2,
    kShaderProgramGeometry = 3,
    kShaderProgramHull = 4,
    kShaderProgramDomain = 5,
};

// Builds a sub-program from its program text on the device, which adds the property names the program reads
// to usedNames (may be none). It gets four distinct parameter sets when the device asks for separate ones (one
// per fog mode), else one set for every mode; the set the device filled becomes the first. Errors the device
// reports replace the contents of errors. Never none; the GPU program is none when the device built nothing.
SubProgram* CreateSubProgram(GfxDevice& device, const std::string& source, ShaderErrorList& errors,
                             GpuProgramNameSet* usedNames);
// Binds, for each texture parameter i of the first parameter set, the channel its coordinate generation reads:
// the normal (to input 3) for sphere-map and cube modes (1, 4, 5), nothing for object-linear (2), the texture
// coordinate (to input 5 + i) otherwise. The mode comes from the sheet, else the global sheet.
void BindTexGenChannels(const SubProgram& subProgram, VertexChannelBindings& channels, const PropertySheet* sheet);

class Program : public ThreadSharedObject
{
public:
    // GPU program ID -1 (the pass has none); the pass builder sets it.
    Program(int32_t expectedVariantCount, int32_t programKind);

    // Keeps the sub-program when its GPU program reports itself supported, or on renderer code 4 (no device
    // behind it); otherwise marks the program as having a failed variant and destroys the sub-program. None is
    // ignored.
    void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
    // False with a failed variant, and when nothing was ever offered and there is no GPU program ID.
    bool IsSupported() const;
    // The union of the variants' source-channel masks; also decides UsesShadowKeywords.
    uint32_t GetChannelMask();
    bool UsesShadowKeywords() const { return usesShadowKeywords; }
    // The variant to draw with for the keywords on; none without variants.
    SubProgram* GetSubProgram(ShaderKeywordSet keywords);
    // The scoring itself, without the cache.
    SubProgram* FindBestSubProgram(ShaderKeywordSet keywords) const;
    void BindTexGenChannels(VertexChannelBindings& channels, const PropertySheet* sheet) const;

    void SetGpuProgramID(int32_t id) { gpuProgramID = id; }
    int32_t GetGpuProgramID() const { return gpuProgramID; }
    int32_t GetProgramKind() const { return programKind; }
    int32_t GetSubProgramCount() const { return static_cast<int32_t>(subPrograms.Size()); }
    SubProgram* GetSubProgramAt(int32_t index) const { return subPrograms[static_cast<uint64_t>(index)]; }
    ShaderKeywordSet GetKeywordsAt(int32_t index) const { return keywordSets[static_cast<uint64_t>(index)]; }
    // Requests scored so far, cached or not; each distinct cached request counts once.
    uint64_t GetScoringCount() const { return scoringCount; }
    uint64_t GetCachedPickCount() const { return variantCache.LiveCount(); }

protected:
    // Hands every variant to the main device to destroy.
    ~Program() override;

private:
    struct KeywordSetHash
    {
        uint64_t operator()(ShaderKeywordSet keywords) const;
    };

    void ComputeUsesShadows();

    LabeledArray<SubProgram*> subPrograms;      // owned; parallel to keywordSets
    LabeledArray<ShaderKeywordSet> keywordSets; // what each variant was compiled for
    // Every pick made, none included. The all-ones set is the empty key, so it is never cached.
    OpenHashTable<ShaderKeywordSet, SubProgram*, KeywordSetHash> variantCache;
    int32_t gpuProgramID = -1;
    int32_t programKind = 0;
    bool variantsOffered = false;
    bool hasFailedVariant = false;
    bool usesShadowKeywords = false;
    uint64_t scoringCount = 0;
};
} // namespace Shadekiln
