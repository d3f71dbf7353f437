// Compute: the kit's pixel work: generators into RGBA bytes, mip chains and the PVRTC 4 bpp encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"

namespace tavix::substance {

// The four resolved parameter values of an output (bindings already replaced by input values).
struct ResolvedParameters
{
    float value[kParameterCount][4] = {};
};

// Level 0 of a generated output as width x height RGBA bytes, row 0 first (v = 0). image is used by the image
// generator and may be null.
void GenerateLevel(const PackageOutput& output, const ResolvedParameters& parameters, const ImageInput* image,
                   std::vector<uint8_t>& outPixels);
// Levels 1.. of a chain by 2 x 2 box averages, appended after level 0 (which pixels holds).
void AppendMipLevels(uint32_t width, uint32_t height, uint32_t mipCount, std::vector<uint8_t>& pixels);
// One RGBA level into PVRTC 4 bpp blocks (at least 8 x 8 pixels, smaller levels repeat their pixels).
void EncodePVRTC4(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* outBlocks);
// Block index parts of the twiddled block order (see PackageFormat.md).
uint32_t TwiddleRow(uint32_t blockRows, uint32_t blockColumns, uint32_t row);
uint32_t TwiddleColumn(uint32_t blockRows, uint32_t blockColumns, uint32_t column);

} // namespace tavix::substance
