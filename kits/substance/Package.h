// Package: the kit's graph model (inputs and generated outputs) and its two byte forms, packages and linked data.
// The byte layouts are in PackageFormat.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::substance {

enum Generator : uint8_t
{
    kGeneratorSolid = 0,     // p0
    kGeneratorGradient = 1,  // p0 at the left edge to p1 at the right edge
    kGeneratorChecker = 2,   // p0 in cell (0, 0) and every cell whose column + row is even, else p1; p2.x cells a side
    kGeneratorNoise = 3,     // value noise between p0 and p1, seed p2.x, p2.y lattice cells a side
    kGeneratorImage = 4,     // the image input whose UID p0 binds, scaled nearest; p1 where it has none
    kGeneratorShuffled = 5,  // linked data only: channels of other outputs (the output's shuffle)
    kGeneratorLast = 5,
};

constexpr uint32_t kMaxInputs = 256;
constexpr uint32_t kMaxOutputs = 256;
constexpr uint32_t kMaxOutputSide = 2048;
constexpr uint32_t kParameterCount = 4;

// A generator parameter: the constant, or the value of the input whose UID binds it (binding 0: constant).
struct Parameter
{
    uint32_t binding = 0;
    float value[4] = {0, 0, 0, 0};
};

struct PackageInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    float minimum = 0.0f;
    float maximum = 1.0f;
};

struct ShuffleRecord
{
    uint32_t sourceUID[4] = {};
    uint32_t sourceChannel[4] = {};
    float levelLow[4] = {};
    float levelHigh[4] = {};
    uint32_t useLevels = 0;
};

struct PackageOutput
{
    uint32_t uid = 0;
    uint16_t width = 0;   // a power of two, 1 to 2048
    uint16_t height = 0;
    uint8_t generator = kGeneratorSolid;
    uint8_t format = 0;     // OutputFormat
    uint8_t mipCount = 1;   // 0: the full chain
    uint8_t hidden = 0;     // linked data only: kept as a source of a shuffle, not offered as an output
    Parameter parameters[kParameterCount];
    ShuffleRecord shuffle;  // linked data only, with the shuffled generator
};

struct Package
{
    std::vector<PackageInput> inputs;
    std::vector<PackageOutput> outputs;
};

// Package bytes ("TXSP"), as an authoring side writes them.
std::vector<uint8_t> WritePackage(const Package& package);
// False for anything but a well-formed package: truncated, wrong magic or version, counts over the limits,
// unknown kinds, sizes that are not powers of two, UIDs of 0 or used twice, bindings to missing inputs.
bool ReadPackage(const uint8_t* bytes, size_t sizeBytes, Package& outPackage);
// Linked bytes ("TXSL"): as a package, with the hidden flag and each output's shuffle record.
std::vector<uint8_t> WriteLinkedData(const Package& linked);
bool ReadLinkedData(const uint8_t* bytes, size_t sizeBytes, Package& outLinked);

} // namespace tavix::substance
