// RendererBindings: the internal calls of TavixEngine.Renderer, GeometryUtility and Screen, shared by the
// script-side wrappers and the engine's registrars. Material lists cross as script arrays, bounds as centre and
// extents, frustum planes as normal and distance.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Bounds.h"
#include "scripting/script/Matrix4x4.h"

#include <cstdint>

// Lists the internal calls once as rows of an identifier, a full signature text and a C++ function
// type; the user passes its own macro as X, so wrappers and registrars can be built from the same
// rows. A row's text and type have to agree by hand, since nothing here compares them. Instance
// calls take the script object first, so set_enabled(System.Boolean) becomes void(Object*, bool);
// the GeometryUtility row has no such argument and its two parameters map one to one. A reference
// such as Bounds& crosses as a pointer. Screen's rows form a list of their own.
#define TAVIX_RENDERER_CALLS(X)                                                                                     \
    X(Renderer_get_enabled, "TavixEngine.Renderer::get_enabled()", bool(ravlex::Object*))                           \
    X(Renderer_set_enabled, "TavixEngine.Renderer::set_enabled(System.Boolean)", void(ravlex::Object*, bool))       \
    X(Renderer_get_material, "TavixEngine.Renderer::get_material()", ravlex::Object*(ravlex::Object*))              \
    X(Renderer_set_material, "TavixEngine.Renderer::set_material(TavixEngine.Material)",                            \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(Renderer_get_sharedMaterial, "TavixEngine.Renderer::get_sharedMaterial()", ravlex::Object*(ravlex::Object*))  \
    X(Renderer_set_sharedMaterials, "TavixEngine.Renderer::set_sharedMaterials(TavixEngine.Material[])",            \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Renderer_get_materials, "TavixEngine.Renderer::get_materials()", ravlex::Array*(ravlex::Object*))             \
    X(Renderer_set_materials, "TavixEngine.Renderer::set_materials(TavixEngine.Material[])",                        \
      void(ravlex::Object*, ravlex::Array*))                                                                        \
    X(Renderer_INTERNAL_get_bounds, "TavixEngine.Renderer::INTERNAL_get_bounds(TavixEngine.Bounds&)",               \
      void(ravlex::Object*, TavixEngine::Bounds*))                                                                  \
    X(Renderer_get_isVisible, "TavixEngine.Renderer::get_isVisible()", bool(ravlex::Object*))                       \
    X(Renderer_get_sortingLayerID, "TavixEngine.Renderer::get_sortingLayerID()", int32_t(ravlex::Object*))          \
    X(Renderer_get_sortingOrder, "TavixEngine.Renderer::get_sortingOrder()", int32_t(ravlex::Object*))              \
    X(GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes,                                                         \
      "TavixEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(TavixEngine.Plane[],TavixEngine.Matrix4x4&)", \
      void(ravlex::Array*, TavixEngine::Matrix4x4*))

// The screen lives with the player, above the render stack, so it has a registrar of its own.
#define TAVIX_SCREEN_CALLS(X)                                                                                       \
    X(Screen_get_width, "TavixEngine.Screen::get_width()", int32_t())                                               \
    X(Screen_get_height, "TavixEngine.Screen::get_height()", int32_t())                                             \
    X(Screen_get_dpi, "TavixEngine.Screen::get_dpi()", float())
