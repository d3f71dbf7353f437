// FixedFunctionMetal: the Metal shading-language texts of fixed-function passes ("ffpMtlVProgMain" and
// "ffpMtlFShaderMain") generated from a state key, and the parameter sets of their uniform structures.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct FixedFunctionStateKey;
class GpuProgramParamSet;

// Bytes of the two uniform structures.
constexpr int32_t kMetalFixedFunctionVertexUniformBytes = 1424;
constexpr int32_t kMetalFixedFunctionFragmentUniformBytes = 80;

// Both stages in one text, or one stage after the two header lines.
std::string GenerateFixedFunctionMetalSource(const FixedFunctionStateKey& key);
std::string GenerateFixedFunctionMetalVertexSource(const FixedFunctionStateKey& key);
std::string GenerateFixedFunctionMetalFragmentSource(const FixedFunctionStateKey& key);
void EmitFixedFunctionMetalVertex(std::ostream& out, const FixedFunctionStateKey& key);
void EmitFixedFunctionMetalFragment(std::ostream& out, const FixedFunctionStateKey& key);
// channel 0 colour and alpha at once, 1 colour, 2 alpha.
void EmitCombinerMetal(std::ostream& out, int32_t unit, uint32_t word, int32_t channel);
void EmitCombinerSourceMetal(std::ostream& out, int32_t unit, int32_t channel, int32_t operand, int32_t source);
// Whether a unit's combiners read its texture (units beyond the count never do).
bool IsTextureUnitSampled(const FixedFunctionStateKey& key, int32_t unit);
// The parameter sets of the vertex and fragment uniform structures.
void BuildFixedFunctionMetalParamSets(GpuProgramParamSet& vertex, GpuProgramParamSet& fragment);
