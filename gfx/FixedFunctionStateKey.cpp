// FixedFunctionStateKey: the orders of the three fixed-function caches.
#include "gfx/FixedFunctionStateKey.h"

#include <algorithm>

#include "core/Log.h"

namespace
{
// Compares field by field as unsigned numbers; the first difference decides.
struct FieldComparison
{
    // Stays 0 while all pairs are equal. The pairs (1, 2) and then (5, 3) give -1: the second pair
    // no longer counts.
    int32_t result = 0;
    FieldComparison& operator()(uint32_t a, uint32_t b)
    {
        if (result == 0 && a != b)
            result = a < b ? -1 : 1;
        return *this;
    }
};

void CompareUnits(FieldComparison& compare, const FixedFunctionStateKey& a, const FixedFunctionStateKey& b)
{
    // Equal unit counts by now (the count is compared first); units beyond it never take part.
    const int32_t units = std::min<int32_t>(a.unitCount, kFixedFunctionMaxUnits);
    // A result that is already decided, such as by different unit counts, skips the loop, so a's
    // count holds for both keys whenever units are compared.
    for (int32_t unit = 0; unit < units && compare.result == 0; ++unit)
    {
        compare(static_cast<uint32_t>(a.texGen[unit]), static_cast<uint32_t>(b.texGen[unit]));
        compare(a.colorCombiners[unit], b.colorCombiners[unit]);
        compare(a.alphaCombiners[unit], b.alphaCombiners[unit]);
    }
}

} // namespace

// Every field of the key takes part. unitCount has to be compared before CompareUnits runs, which
// relies on it.
bool FixedFunctionProgramKeyLess::operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const
{
    FieldComparison compare;
    compare(a.lightTypes, b.lightTypes)(a.textureMatrix, b.textureMatrix)(a.cubeMask, b.cubeMask)(a.unitCount,
                                                                                                    b.unitCount);
    compare(a.lightCount, b.lightCount)(a.fogMode, b.fogMode)(a.alphaFunction, b.alphaFunction)(a.flags, b.flags);
    CompareUnits(compare, a, b);
    return compare.result < 0;
}

// Leaves out alphaFunction, so keys that differ only in it find the same vertex entry. A field
// that starts to affect the vertex program must be added here, or the cache would return an entry
// made for another state.
bool FixedFunctionVertexKeyLess::operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const
{
    FieldComparison compare;
    compare(a.lightTypes, b.lightTypes)(a.textureMatrix, b.textureMatrix)(a.cubeMask, b.cubeMask)(a.unitCount,
                                                                                                    b.unitCount);
    compare(a.lightCount, b.lightCount)(a.fogMode, b.fogMode)(a.flags, b.flags);
    CompareUnits(compare, a, b);
    return compare.result < 0;
}

// Leaves out the lights, texture matrices and flags: keys that differ only there share one
// fragment entry.
bool FixedFunctionFragmentKeyLess::operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const
{
    FieldComparison compare;
    compare(a.cubeMask, b.cubeMask)(a.unitCount, b.unitCount)(a.fogMode, b.fogMode)(a.alphaFunction,
                                                                                    b.alphaFunction);
    CompareUnits(compare, a, b);
    return compare.result < 0;
}


// key.flags is left untouched; the caller has to store the returned flags.
uint32_t SetFixedFunctionKeyLighting(FixedFunctionStateKey& key, int32_t lightCount, const int32_t* lightTypes,
                                     bool separateSpecular, int32_t colorMaterial)
{
    uint32_t flags = kFFLighting;
    const int32_t lights = std::clamp(lightCount, 0, 8);
    key.lightCount = static_cast<uint8_t>(lights);
    bool allDirectional = true;
    for (int32_t light = 0; light < lights; ++light)
    {
        const uint32_t type = static_cast<uint32_t>(lightTypes[light]) & 15u;
        // Clears the light's four bits before setting them, since the key may start as all ones.
        // Types 1 and 2 over all ones give 0xFFFFFF21; the bits past the light count keep their
        // starting value.
        key.lightTypes = (key.lightTypes & ~(15u << (light * 4))) | (type << (light * 4));
        allDirectional = allDirectional && type == 1;
    }
    if (allDirectional)
        flags |= kFFAllLightsDirectional;
    if (separateSpecular)
        flags |= kFFSeparateSpecular;
    if (colorMaterial == 1)
        flags |= kFFColorMaterialEmission;
    else if (colorMaterial == 2)
        flags |= kFFColorMaterialAmbientDiffuse;
    else if (colorMaterial != 0)
        ErrorString("Unsupported color material mode");
    return flags;
}
