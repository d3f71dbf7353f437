// FixedFunctionStateKey: the condensed fixed-function state that generated programs depend on, shared by the
// OpenGL ES and Metal devices, and the orders of the program, vertex-program and fragment-program caches.
#pragma once

#include <cstdint>

// Flags of the key.
enum FixedFunctionKeyFlags : uint16_t
{
    kFFLighting = 0x01,
    kFFSeparateSpecular = 0x02,
    kFFAllLightsDirectional = 0x04, // also with lighting on and no lights
    kFFPoints = 0x08,
    kFFNoVertexColor = 0x10,        // the constant "_glesFFColor" stands for the vertex colour
    kFFColorMaterialAmbientDiffuse = 0x20,
    kFFColorMaterialEmission = 0x40,
    kFFFeedsNormals = 0x100,        // Metal: some input is fed from the normal channel
};

constexpr int32_t kFixedFunctionMaxUnits = 8;
constexpr int32_t kFixedFunctionMaxLights = 4;   // lights beyond these are not lit

// Everything a generated program depends on. The ES devices build it with every byte 0xFF, then the generation
// modes, the cube mask and the texture-matrix bits zeroed; the Metal device starts from all zeros. Unit fields
// beyond the unit count keep those values and never take part in a comparison.
struct FixedFunctionStateKey
{
    uint32_t colorCombiners[kFixedFunctionMaxUnits];
    uint32_t alphaCombiners[kFixedFunctionMaxUnits];
    int32_t texGen[kFixedFunctionMaxUnits];   // 0 off, 1 sphere map, 2 object linear, 3 eye linear, 4 cube
                                              // reflect, 5 cube normal
    uint32_t lightTypes;     // 4 bits per light (1 directional, 0 spot, 2 point); 0xF absent; all ones unlit
    uint32_t textureMatrix;  // bit 2i: unit i transforms its coordinates; bit 2i+1: projected
    uint16_t flags;          // FixedFunctionKeyFlags
    uint8_t cubeMask;        // bit i: unit i samples a cube texture
    uint8_t unitCount;       // at most 8
    uint8_t lightCount;      // 0 with lighting off
    uint8_t fogMode;         // 0 none, 1 linear, 2 exponential, 3 exponential squared
    uint8_t alphaFunction;   // compare function 1-7; 0 no test in the program

    int32_t LightType(int32_t light) const { return static_cast<int32_t>((lightTypes >> (light * 4)) & 15u); }
    bool UnitTransforms(int32_t unit) const { return (textureMatrix & (1u << (unit * 2))) != 0; }
    bool UnitProjected(int32_t unit) const { return (textureMatrix & (2u << (unit * 2))) != 0; }
    bool UnitIsCube(int32_t unit) const { return (cubeMask & (1u << unit)) != 0; }
};

// The orders of the three caches: each looks only at the fields its object depends on.
struct FixedFunctionProgramKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};
struct FixedFunctionVertexKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};
struct FixedFunctionFragmentKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};


// Lighting on: fills the key's light count (at most 8) and 4-bit light types, and gives the lighting flags (lighting,
// all lights directional, separate specular, the colour-material mode; "Unsupported color material mode" is
// reported for a mode other than 0, 1 and 2).
uint32_t SetFixedFunctionKeyLighting(FixedFunctionStateKey& key, int32_t lightCount, const int32_t* lightTypes,
                                     bool separateSpecular, int32_t colorMaterial);
