// GizmosBindings: the internal calls of TavixEngine.Gizmos, shared by the script-side wrappers and the engine's
// registrar. Vectors, the colour and the matrix go by the address of the script's copy.
#pragma once

#include "kits/ravlex/InternalCall.h"

namespace TavixEngine {
// Lists the drawing calls once, as a macro that takes another macro and applies it to each entry,
// so that the wrappers and the registrar cannot drift apart. The three value types are only
// declared, because the entries mention them solely through pointers; code that creates or reads
// such a value has to include its full header.
struct Color;
struct Matrix4x4;
struct Vector3;
} // namespace TavixEngine

// Each entry gives X a function name, the script signature as text and the C++ function type. An
// ampersand in the text pairs with a pointer in the type, so both must change together. The commas
// between parameters sit inside parentheses or a string literal, which keeps every entry at three
// macro arguments.
#define TAVIX_GIZMOS_CALLS(X)                                                                                       \
    X(Gizmos_INTERNAL_CALL_DrawLine,                                                                                \
      "TavixEngine.Gizmos::INTERNAL_CALL_DrawLine(TavixEngine.Vector3&,TavixEngine.Vector3&)",                      \
      void(TavixEngine::Vector3*, TavixEngine::Vector3*))                                                           \
    X(Gizmos_INTERNAL_CALL_DrawWireCube,                                                                            \
      "TavixEngine.Gizmos::INTERNAL_CALL_DrawWireCube(TavixEngine.Vector3&,TavixEngine.Vector3&)",                  \
      void(TavixEngine::Vector3*, TavixEngine::Vector3*))                                                           \
    X(Gizmos_INTERNAL_CALL_DrawCube,                                                                                \
      "TavixEngine.Gizmos::INTERNAL_CALL_DrawCube(TavixEngine.Vector3&,TavixEngine.Vector3&)",                      \
      void(TavixEngine::Vector3*, TavixEngine::Vector3*))                                                           \
    X(Gizmos_INTERNAL_set_color, "TavixEngine.Gizmos::INTERNAL_set_color(TavixEngine.Color&)",                      \
      void(TavixEngine::Color*))                                                                                    \
    X(Gizmos_INTERNAL_set_matrix, "TavixEngine.Gizmos::INTERNAL_set_matrix(TavixEngine.Matrix4x4&)",                \
      void(TavixEngine::Matrix4x4*))
