// TextGeneratorBindings: the internal calls of TavixEngine.TextGenerator, shared by the script-side wrappers and
// the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

namespace TavixEngine {
// Lists the text generator's internal calls once, as entries of wrapper name, managed signature
// and C++ function type. A user of the list passes its own macro as X, which is then expanded for
// each entry; TextGenerator.cpp gets its wrapper functions that way. Because the users expand the
// same list, a call added or changed here changes for all of them together. Nothing here checks
// the signature text against the C++ type, so the two have to be edited as a pair.
struct Color;
// Both structs are used below only through pointers, so declaring them is enough and the header
// need not include their definitions.
struct Rect;
} // namespace TavixEngine

// The adjacent literals join into one string, so each piece must carry its own commas and no stray
// spaces. The font style and the anchor are named by their enum types here but cross as int32_t in
// the function type.
#define TAVIX_TEXT_GENERATOR_POPULATE_SIGNATURE                                                                     \
    "TavixEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(TavixEngine.TextGenerator,System.String,"       \
    "TavixEngine.Font,TavixEngine.Color&,System.Int32,System.Single,System.Single,TavixEngine.FontStyle,"           \
    "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"             \
    "TavixEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean)"

// For an instance method the function type starts with the object itself, which the text leaves
// out: get_vertexCount() has an empty list but takes one pointer. The Populate call names the
// generator in its text, so there both sides have the same 21 parameters.
#define TAVIX_TEXT_GENERATOR_CALLS(X)                                                                               \
    X(TextGenerator_Init, "TavixEngine.TextGenerator::Init()", void(ravlex::Object*))                               \
    X(TextGenerator_Dispose_cpp, "TavixEngine.TextGenerator::Dispose_cpp()", void(ravlex::Object*))                 \
    X(TextGenerator_INTERNAL_CALL_Populate_Internal_cpp, TAVIX_TEXT_GENERATOR_POPULATE_SIGNATURE,                   \
      bool(ravlex::Object*, ravlex::String*, ravlex::Object*, TavixEngine::Color*, int32_t, float, float, int32_t,   \
           bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool))         \
    X(TextGenerator_INTERNAL_get_rectExtents, "TavixEngine.TextGenerator::INTERNAL_get_rectExtents(TavixEngine.Rect&)", \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(TextGenerator_get_vertexCount, "TavixEngine.TextGenerator::get_vertexCount()", int32_t(ravlex::Object*))      \
    X(TextGenerator_GetVerticesInternal, "TavixEngine.TextGenerator::GetVerticesInternal(System.Object)",           \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(TextGenerator_GetVerticesArray, "TavixEngine.TextGenerator::GetVerticesArray()",                              \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(TextGenerator_get_characterCount, "TavixEngine.TextGenerator::get_characterCount()",                          \
      int32_t(ravlex::Object*))                                                                                     \
    X(TextGenerator_GetCharactersInternal, "TavixEngine.TextGenerator::GetCharactersInternal(System.Object)",       \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(TextGenerator_GetCharactersArray, "TavixEngine.TextGenerator::GetCharactersArray()",                          \
      ravlex::Object*(ravlex::Object*))                                                                             \
    X(TextGenerator_get_lineCount, "TavixEngine.TextGenerator::get_lineCount()", int32_t(ravlex::Object*))          \
    X(TextGenerator_GetLinesInternal, "TavixEngine.TextGenerator::GetLinesInternal(System.Object)",                 \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(TextGenerator_GetLinesArray, "TavixEngine.TextGenerator::GetLinesArray()", ravlex::Object*(ravlex::Object*))  \
    X(TextGenerator_get_fontSizeUsedForBestFit, "TavixEngine.TextGenerator::get_fontSizeUsedForBestFit()",          \
      int32_t(ravlex::Object*))
