// ShaderParser: one shader text read into its parse tree (the grammar lives in ShaderGrammar.y).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ShaderErrorList;

namespace Shadekiln
{
struct ParserShader;

// The whole text is parsed in one pass; the first syntax error ends the parse. Every message goes to errors,
// whether or not the parse succeeds, so a tree may come back with errors listed. Sub-programs are kept for the
// renderer code (GfxDeviceRenderer) only. None when the text does not parse; nothing built is kept then.
// Main thread only: the parse context and the scanner are process-wide.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int32_t renderer,
                                              ShaderErrorList& errors);

// The name after "Shader" in the text parsed last (also after a failed parse, once the name was read); empty
// before.
const std::string& GetParsedShaderName();
// Puts back a name saved before a nested parse (a shader parsed on demand while another one builds).
void SetParsedShaderName(const std::string& name);

// Whether the last parse ended with token texts still held: every rule hands each text back, so this stays
// false unless a rule loses one.
bool LastShaderParseLeftTokenTexts();
} // namespace Shadekiln
