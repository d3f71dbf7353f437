// ShaderParseTreeJson: a shader's parse tree as a JSON document, for the data tool and for reading trees in tests.
//
// A value is its number, or "[name]" when a property gives it; a colour is its four values, or "[name]" when one
// property gives the whole colour; property indices and tag IDs are written as their texts, so a document does not
// depend on what the process interned before. Combiners and keyword masks are hexadecimal texts.
#pragma once

class JSONValue;

namespace Shadekiln
{
struct ParserShader;

JSONValue ShaderParseTreeToJSON(const ParserShader& shader);
} // namespace Shadekiln
