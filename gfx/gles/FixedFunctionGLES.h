// FixedFunctionGLES: passes without a GPU program drawn through generated GLSL: the state key, the program
// object linked from two generated shaders, and the three caches (programs, vertex and fragment shaders).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "gfx/FixedFunctionStateKey.h"
#include "gfx/gles/GLSLUniforms.h"

class GpuProgramParamSet;
class UniformBufferSet;
class GfxDeviceGLES;
struct BuiltinShaderParamValues;
struct GLESFixedFunctionState;
struct GLESTextureUnitState;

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
