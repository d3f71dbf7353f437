// RendererAnimationBinding: animation curves on any renderer that pick the material of a slot
// ("m_Materials.Array.data[N]") or drive a shader property of its materials ("material._Color.a"), written into
// the renderer's property block.
#pragma once

#include <cstdint>

// Binding-type indices under which the renderer class registers the two bindings.
constexpr int32_t kRendererMaterialSlotBindingType = 21;
constexpr int32_t kRendererMaterialPropertyBindingType = 22;

// Material-property attribute word: bits 0-27 the property (name hash when generated, interned index once
// bound), bits 28-29 the component, bits 30-31 the kind below.
constexpr uint32_t kMaterialPropertyNameMask = 0x0FFFFFFFu;
constexpr uint32_t kMaterialPropertyComponentShift = 28;
constexpr uint32_t kMaterialPropertyColorBit = 1u << 30;
constexpr uint32_t kMaterialPropertyFloatBit = 1u << 31;
enum MaterialPropertyBindingKind : uint32_t
{
    kMaterialPropertyVectorComponent = 0,
    kMaterialPropertyColorComponent = 1,
    kMaterialPropertyFloat = 2,
    kMaterialPropertyNothing = 3,
};

// Made and registered for the renderer class at its initialisation; freed at its cleanup.
void CreateRendererAnimationBindings();
void DestroyRendererAnimationBindings();
