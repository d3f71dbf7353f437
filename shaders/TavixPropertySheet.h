// TavixPropertySheet: the property values a material saves with its asset (texture environments, floats,
// colours), keyed by interned name, in the colour space the user works in; applied to the material's run-time
// sheet whenever that sheet is built.
//
// Files name properties by text, never by index (indices depend on the order a process interns names), and list
// each map's entries sorted by that text.
#pragma once

#include <map>

#include "core/ColorRGBA.h"
#include "core/Vector2.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"
#include "serialize/TransferFlags.h"
#include "shaders/FastPropertyNameTransfer.h"
#include "shaders/SlotTexture.h"

namespace Shadekiln
{
class PropertySheet;
}

// A texture with the scale and offset its coordinates get. Stored texture first, then scale and offset.
struct TavixTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "TavixTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Texture);
        transfer.Transfer(m_Scale, "m_Scale", kMetaMathValueType);
        transfer.Transfer(m_Offset, "m_Offset", kMetaMathValueType);
    }
};

class TavixPropertySheet
{
public:
    using TexEnvMap = std::map<FastPropertyName, TavixTexEnv>;
    using FloatMap = std::map<FastPropertyName, float>;
    using ColorMap = std::map<FastPropertyName, ColorRGBAf>;

    static const char* GetTypeString() { return "TavixPropertySheet"; }
    // Version 2. Writing sorts each map by name text; reading keeps the first of duplicate names.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Completes the saved values from a run-time shader's property defaults: floats, vectors (saved among the
    // colours, but never a texture's "_ST" or "_TexelSize" companion) and texture environments with the slot's
    // scale and offset. Entries already saved keep their values. True when anything was added.
    bool AddMissingDefaults(const Shadekiln::PropertySheet& defaults);
    // Sets the saved values the run-time sheet declares into it; colours of colour properties are converted to
    // linear when rendering is linear (alpha never); texture references that do not resolve bind no texture.
    // Saved names the sheet lacks stay saved and change nothing.
    void ApplyTo(Shadekiln::PropertySheet& sheet) const;
    // Adds the other's entries whose names this one lacks.
    void MergeMissing(const TavixPropertySheet& other);
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;   // colour and vector properties, as the user set them
};
