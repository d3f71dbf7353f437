// LayerMask: the script value type of a 32-bit layer mask, and the layer names behind it.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// Bit n stands for layer n. Stored script fields of this type are read in place: the layout is one int.
struct LayerMask {
    int32_t m_Mask = 0;

    int32_t get_value() { return m_Mask; }
    void set_value(int32_t value) { m_Mask = value; }
    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    static LayerMask FromInt(int32_t value) { return LayerMask{value}; }

    // The name of layer 0 to 31; another index logs "Layer index out of bounds" and gives "".
    static ravlex::String* LayerToName(int32_t layer);
    // The layer of that name, or -1.
    static int32_t NameToLayer(ravlex::String* name);
    // The bits of the named layers; a name without a layer adds nothing. A null array raises
    // NullReferenceException.
    static int32_t GetMaskOfNames(ravlex::ArrayOf<ravlex::String*>* names);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::LayerMask)
