// Flare: the look of a lens flare (an atlas texture and the quads strung along the line to the screen centre);
// LensFlare: a component whose point or direction shows that flare; FlareLayer: the camera component that makes a
// camera keep flare visibilities.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/Vector3.h"
#include "object/Behaviour.h"
#include "object/NamedObject.h"
#include "object/PPtr.h"
#include "render/BitField.h"
#include "serialize/SerializeObject.h"

class Texture;
class VertexChannelBindings;
struct FlareEntry;

// One corner of an element's quad, in view space: position, packed colour, atlas coordinate.
struct FlareVertex
{
    Vector3f position;
    PackedColorRGBA color;
    float u;
    float v;
};
static_assert(sizeof(FlareVertex) == 24);

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;   // 0 at the source, 1 at the screen centre, beyond 1 past it
    float m_Size = 0.5f;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareElement) == 32);

class Flare : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Flare;

    Flare(MemoryLabel label, ObjectCreationMode mode);
    ~Flare() override;
    int32_t GetClassID() const override { return ClassIDs::Flare; }
    // The half-texel offsets are computed again at the next draw.
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // The elements as one chunk of quads strung from viewPosition (the source in view space, the view matrix being
    // the identity) towards the screen centre; channels are those of the flare pass already set.
    void Draw(const Vector3f& viewPosition, const FlareEntry& entry, const VertexChannelBindings& channels,
              float intensity);
    // The four corners of one element for a source at viewPosition with intensity (fog already applied) and screen
    // direction (dx, dy); uses the half-texel offsets as they stand.
    void WriteElementQuad(const FlareElement& element, const Vector3f& viewPosition, const ColorRGBAf& sourceColor,
                          float intensity, float dx, float dy, FlareVertex* out) const;

    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;

    float halfTexelU = -1.0f;   // -1: not computed yet
    float halfTexelV = -1.0f;
};

// The lens flare's ignore layers as stored: a BitField node of version 2 whose bits carry the flags 0x400001.
struct FlareIgnoreLayers : BitField
{
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareIgnoreLayers) == 4);

class LensFlare : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::LensFlare;

    LensFlare(MemoryLabel label, ObjectCreationMode mode);
    ~LensFlare() override;
    int32_t GetClassID() const override { return ClassIDs::LensFlare; }
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    // Enabled on an active game object: holds an entry of the flare manager.
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();
    // Installs the transform-changed handler.
    static void InitializeClass();

    // Writes the source's place, look and layers into its entry while registered.
    void UpdateEntry();
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    FlareIgnoreLayers m_IgnoreLayers{{6}};
    bool m_Directional = false;

private:
    int32_t m_FlareHandle = -1;
};

class FlareLayer : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::FlareLayer;
    FlareLayer(MemoryLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;
    int32_t GetClassID() const override { return ClassIDs::FlareLayer; }
    // The camera of the same game object starts or stops keeping flare visibilities.
    void AddToManager() override;
    void RemoveFromManager() override;
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

private:
    InstanceID m_Camera = 0;   // the camera whose visibilities it started
};
