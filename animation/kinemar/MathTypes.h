// Kinemar math values: float4 and the translation, rotation and scale transform xform, with their stored forms.
#pragma once

namespace kinemar::math
{
struct float4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const float4&) const = default;

    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// The default is the identity: no translation, the unit quaternion, unit scale (w of t and s included).
struct xform
{
    float4 t{0.0f, 0.0f, 0.0f, 0.0f};
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    float4 s{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const xform&) const = default;

    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(xform) == 48, "12 floats");
} // namespace kinemar::math
