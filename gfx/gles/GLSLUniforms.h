// GLSLUniforms: reflection of a linked GLSL program's uniforms and uniform blocks into a parameter set, and the
// per-program value cache that keeps unchanged uniform values away from GL.
#pragma once

#include <cstdint>

class GpuProgramParamSet;
class UniformBufferSet;
struct BuiltinShaderParamValues;
struct GpuProgramNameSet;

// The engine parameter a GLSL built-in uniform stands for, or null.
const char* FindGLSLBuiltinAlias(const char* glslName);

// Registers the program's uniforms (and, with uniform blocks in use, its blocks) in the set. With
// assignSamplers each sampler gets the next texture unit and a texture parameter; the program must be current.
void ReflectGLSLUniforms(uint32_t program, GpuProgramParamSet& params, GpuProgramNameSet* nameSet,
                         bool assignSamplers, bool useUniformBlocks);

// One 16-byte entry per uniform location: the last four 32-bit values sent there.
struct UniformValueCache
{
    uint32_t* entries = nullptr;   // 16-byte aligned; all-ones until a value was sent
    int32_t count = 0;
};

// Room for every plain vector location of the set, its scale vector and the two fog locations (-1 absent).
void AllocUniformValueCache(UniformValueCache& cache, const GpuProgramParamSet& params, int32_t fogParamsLocation,
                            int32_t fogColorLocation);
void FreeUniformValueCache(UniformValueCache& cache);

// Sends the first componentCount (1-4) values unless they equal, bit for bit, what the location holds. Integer
// uniforms take the values truncated toward zero. A location outside the cache is sent uncached.
void SetUniformCached(UniformValueCache& cache, int32_t componentCount, bool integer, int32_t location,
                      const float values[4]);

// Sends the set's vector and matrix values: from the value stream (advanced past them) when given, else from
// the device's built-in block. Uniforms inside blocks go to the buffer set when one is given.
// The set must be finalized.
void UploadProgramParameters(UniformValueCache& cache, const GpuProgramParamSet& params,
                             const BuiltinShaderParamValues* table, const uint8_t** stream,
                             UniformBufferSet* uniformBuffers);
