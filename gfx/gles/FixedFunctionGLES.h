// FixedFunctionGLES: passes without a GPU program drawn through generated GLSL: the state key, the program
// object linked from two generated shaders, and the three caches (programs, vertex and fragment shaders).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "gfx/gles/GLSLUniforms.h"

class GpuProgramParamSet;
class UniformBufferSet;
class GfxDeviceGLES;
struct BuiltinShaderParamValues;
struct GLESFixedFunctionState;
struct GLESTextureUnitState;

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
};

constexpr int32_t kFixedFunctionMaxUnits = 8;
constexpr int32_t kFixedFunctionMaxLights = 4;   // lights beyond these are not lit

// Everything a generated program depends on. Built with every byte 0xFF, then the generation modes, the cube
// mask and the texture-matrix bits zeroed; unit fields beyond the unit count keep those values and never take
// part in a comparison.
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

// A unit record's start values: identity matrix, no texture, combiner words all ones, constant colour -1.
void InitTextureUnitRecord(GLESTextureUnitState& unit);
// Stores the generation mode and the needs-position (modes 2, 3) and needs-normal (modes 1, 4, 5) flags.
void SetTexGenMode(GLESTextureUnitState& unit, int32_t mode);

// alphaFunction is the blend state's compare function (-1 unset); alphaTestByExtension when the device tests
// alpha through the vendor extension instead of the program.
void BuildFixedFunctionStateKey(const GLESFixedFunctionState& state, int32_t alphaFunction,
                                bool alphaTestByExtension, int32_t fogMode, FixedFunctionStateKey& outKey);

// One generated program: linked from shaders owned by the shader caches.
class FixedFunctionProgramGLES
{
public:
    // Links; a program that fails to link keeps GL program 0 and draws nothing.
    FixedFunctionProgramGLES(uint32_t vertexShader, uint32_t fragmentShader, GfxDeviceGLES* device);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    // Makes the program current and sends its built-in values.
    void Apply(GfxDeviceGLES& device, const BuiltinShaderParamValues& values, UniformBufferSet* uniformBuffers);
    // The context that owned the name is gone: nothing is deleted.
    void ForgetGLProgram() { glProgram = 0; }

    uint32_t GetGLProgram() const { return glProgram; }
    uint32_t GetVertexShader() const { return vertexShader; }
    uint32_t GetFragmentShader() const { return fragmentShader; }
    const GpuProgramParamSet& GetParams() const { return *params; }
    UniformValueCache& GetValueCache() { return valueCache; }

private:
    UniformValueCache valueCache;
    uint32_t glProgram = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    std::unique_ptr<GpuProgramParamSet> params;
};

// The caches of one ES device class; entries live until Clear.
struct FixedFunctionCachesGLES
{
    std::map<FixedFunctionStateKey, std::unique_ptr<FixedFunctionProgramGLES>, FixedFunctionProgramKeyLess> programs;
    std::map<FixedFunctionStateKey, uint32_t, FixedFunctionVertexKeyLess> vertexShaders;
    std::map<FixedFunctionStateKey, uint32_t, FixedFunctionFragmentKeyLess> fragmentShaders;

    // The program of the key, generated, compiled and linked on a miss for GLSL version 200 or 300.
    FixedFunctionProgramGLES& Find(const FixedFunctionStateKey& key, int32_t glslVersion, GfxDeviceGLES* device);
    // deleteNames false after a context loss: the names belong to the dead context.
    void Clear(bool deleteNames);
};

// The caches of the ES 2.0 (es3 false) or ES 3.0 device class.
FixedFunctionCachesGLES& GetFixedFunctionCaches(bool es3);
