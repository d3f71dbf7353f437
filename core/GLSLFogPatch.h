// GLSLFogPatch: adds fog to a GLSL shader pair by editing its source text, and small GLSL text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum FogMode : int32_t
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

// Declares the fog uniforms "_tavix_FogParams" and "_tavix_FogColor" and the fog varyings, computes the
// fog factor after the vertex shader's gl_Position statement and blends the fragment output at the end of
// its main. True when both sources were patched completely; on false the texts are to be discarded.
bool PatchShaderFog(std::string& vertexSource, std::string& fragmentSource, int32_t fogMode, bool perVertex);

// The number of a "#version" directive that is the first thing after white space from the offset, or 0.
int32_t GetGLSLVersion(const std::string& source, size_t offset);
// The first offset at or after start that is neither white space nor inside a "#" line.
size_t SkipPreprocessorLines(const std::string& source, size_t offset);
// Moves the offset past the next ";" and the line breaks after it; false when there is no ";".
bool FindStatementEnd(const std::string& source, size_t& inOutOffset);
// Replaces every occurrence at or after the offset, going on after each inserted replacement.
void ReplaceAllFrom(std::string& text, const std::string& needle, const std::string& replacement, size_t offset);

// Whether two more varyings fit the device's limit, counting "varying " occurrences.
bool HasRoomForFogVaryings(const std::string& vertexSource);
// The device's varying limit, set by the graphics back end (0 until it does).
void SetMaxVaryingCount(int32_t count);
int32_t GetMaxVaryingCount();

// True for a uniform array: a name ending in "[0]" (at least 4 characters) or an array size above 1.
bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* outEndsWithIndex0);
