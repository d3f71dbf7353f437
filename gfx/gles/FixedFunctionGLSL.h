// FixedFunctionGLSL: the vertex and fragment GLSL texts that reproduce the fixed-function pipeline for a state
// key: transform, up to four vertex lights, colour material, coordinate generation, combiners, fog, alpha test.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct FixedFunctionStateKey;

// glslVersion 200 (OpenGL ES 2.0) or 300 (OpenGL ES 3.0); uniformBlocks wraps the matrices in blocks.
std::string GenerateFixedFunctionVertexGLSL(const FixedFunctionStateKey& key, int32_t glslVersion,
                                            bool uniformBlocks);
std::string GenerateFixedFunctionFragmentGLSL(const FixedFunctionStateKey& key, int32_t glslVersion);

// Combiner word layout: bits 0-1 source B, 2-7 operand B, 8-15 operation (bit 15 clear) or, with bit 15 set,
// 8-9 source C, 11-12 operand C, 13-14 extended operation (0 lerp, 1 multiply-add, 3 multiply-subtract);
// 16-17 source A, 18-23 operand A, 24-31 scale. Channel 0 writes all four components, 1 colour, 2 alpha.
void EmitCombinerGLSL(std::ostringstream& out, int32_t unit, uint32_t word, int32_t channel);
// Sources: 0 previous, 1 texture, 2 constant colour, 3 vertex colour. Operands: 0 colour, 1 alpha, 2 one minus
// colour, 3 one minus alpha, larger as it is.
void EmitCombinerSourceGLSL(std::ostringstream& out, int32_t unit, int32_t channel, int32_t operand,
                            int32_t source);
