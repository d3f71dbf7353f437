// Flare: the look of a lens flare (an atlas texture and the quads strung along the line to the screen centre);
// LensFlare: a component whose point or direction shows that flare; FlareLayer: the camera component that makes a
// camera keep flare visibilities.
#include "render/Flare.h"

#include <algorithm>
#include <cmath>

#include "core/DynamicVBO.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/FlareManager.h"
#include "render/RenderSettings.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "textures/Texture.h"

namespace
{
// Turns each flare element into one camera-space quad, and keeps the flare manager informed of
// which flares and cameras exist. A LensFlare holds a manager handle while registered and pushes
// its whole state through UpdateEntry on registration, after loading and when its transform
// changes. Flare::Draw takes a source position and an intensity, applies fog, and writes all
// elements into one dynamic vertex chunk. FlareLayer registers its object's camera by ID and
// remembers that ID for the removal.
constexpr uint32_t kFlareChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kIgnoreLayersBitsFlags = 0x400001;
constexpr int32_t kIgnoreLayersVersion = 2;

uint8_t PackChannel(float value)
{
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and a colour
    // brightened above 1 saturates at 255 instead of wrapping.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void LensFlareOnTransformChanged(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on InitializeClass registering this handler for the LensFlare class. Before
    // the flare has a manager entry, the update does nothing.
    static_cast<LensFlare*>(receiver)->UpdateEntry();
}
} // namespace

template <class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kMetaPlainField);
    transfer.Transfer(m_Position, "m_Position", kMetaPlainField);
    transfer.Transfer(m_Size, "m_Size", kMetaPlainField);
    transfer.Transfer(m_Color, "m_Color", kMetaPlainField);
    TRANSFER(m_UseLightColor);
    TRANSFER(m_Rotate);
    TRANSFER(m_Zoom);
    TRANSFER(m_Fade);
}

Flare::Flare(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_Elements.resize(1);
}

Flare::~Flare() = default;

void Flare::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // -1 in both marks the half-texel sizes as unknown. The loaded data may name another texture,
    // so the next Draw measures again.
    halfTexelU = -1.0f;
    halfTexelV = -1.0f;
}

void Flare::Reset()
{
    Super::Reset();
    m_TextureLayout = 0;
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
}

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kMetaPlainField);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kMetaPlainField);
    transfer.Transfer(m_Elements, "m_Elements", kMetaPlainField);
    TRANSFER(m_UseFog);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)

void Flare::WriteElementQuad(const FlareElement& element, const Vector3f& p, const ColorRGBAf& sourceColor,
                             float intensity, float dx, float dy, FlareVertex* out) const
{
    // z is negative in front of the camera, so s is too: the quads scale with distance and keep their screen size.
    const float s = element.m_Size * p.z * (element.m_Zoom ? intensity * 0.01f : 0.01f);
    // (a, b) is half the quad's diagonal, and the other corners are its quarter turns. Unrotated,
    // a = b = s gives an upright square. Rotated, the diagonal follows the direction from the
    // centre to the source, and 1.4, about the square root of 2, keeps the size nearly the same.
    const float a = element.m_Rotate ? dx * 1.4f * s : s;
    const float b = element.m_Rotate ? dy * 1.4f * s : s;
    // Position 0 lies on the source, 1 on the view axis, and 2 as far out on the opposite side.
    const float cx = (1.0f - element.m_Position) * p.x;
    const float cy = (1.0f - element.m_Position) * p.y;

    // Without the source's colour the element always fades with the intensity, whatever m_Fade says.
    ColorRGBAf color = element.m_Color;
    if (element.m_UseLightColor)
        color = ColorRGBAf(color.r * sourceColor.r, color.g * sourceColor.g, color.b * sourceColor.b,
                           color.a * sourceColor.a);
    if (!element.m_UseLightColor || element.m_Fade)
        color = ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a * intensity);
    const PackedColorRGBA packed(PackChannel(color.r), PackChannel(color.g), PackChannel(color.b),
                                 PackChannel(color.a));

    const FlareAtlasCell cell = GetFlareAtlasCell(m_TextureLayout, element.m_ImageIndex, halfTexelU, halfTexelV);
    // The atlas is addressed with v flipped.
    out[0] = {Vector3f(cx - a, cy - b, p.z), packed, cell.uMax, 1.0f - cell.vMin};
    out[1] = {Vector3f(cx + b, cy - a, p.z), packed, cell.uMin, 1.0f - cell.vMin};
    out[2] = {Vector3f(cx + a, cy + b, p.z), packed, cell.uMin, 1.0f - cell.vMax};
    out[3] = {Vector3f(cx - b, cy + a, p.z), packed, cell.uMax, 1.0f - cell.vMax};
}

void Flare::Draw(const Vector3f& p, const FlareEntry& entry, const VertexChannelBindings& channels, float intensity)
{
    // Measured on first use and kept until the next load. A missing texture gives 0, which also
    // counts as measured.
    if (halfTexelU == -1.0f && halfTexelV == -1.0f)
    {
        const Texture* texture = m_FlareTexture;
        halfTexelU = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
        halfTexelV = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
    }
    float dx = 1.0f, dy = 0.0f;
    const float lengthSquared = p.x * p.x + p.y * p.y;
    // Within about 0.003 of the view axis the direction is ill-defined and the division could blow
    // up, so the x axis is used instead.
    if (lengthSquared > 1e-5f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = p.x / length;
        dy = p.y / length;
    }
    float faded = intensity;
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            faded *= 1.0f - settings->GetFogAmount(p.z);
    if (m_Elements.empty() || !IsGfxDevicePresent())
        return;
    DynamicVBO* dynamic = GetMainGfxDevice().GetDynamicVBO();
    if (dynamic == nullptr)
        return;
    const uint32_t vertexCount = static_cast<uint32_t>(4 * m_Elements.size());
    void* memory = nullptr;
    // Four vertices per element and no indices, so three elements ask for 12 vertices. The
    // channels requested must match the layout of FlareVertex. If no memory is available, the
    // flare is not drawn in this call.
    if (!dynamic->GetChunk(kFlareChannels, vertexCount, 0, kDynamicQuads, &memory, nullptr) || memory == nullptr)
        return;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareElement& element : m_Elements)
    {
        WriteElementQuad(element, p, entry.color, faded, dx, dy, out);
        out += 4;
    }
    // All the vertices requested have been written by now; the chunk is released before it is
    // drawn.
    dynamic->ReleaseChunk(vertexCount, 0);
    dynamic->DrawChunk(channels);
}

void Flare::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Flare, sizeof(Flare), &ProduceObject<Flare>);
}

LensFlare::LensFlare(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

LensFlare::~LensFlare()
{
    // Covers a flare destroyed while still registered. After RemoveFromManager the handle is -1,
    // so the entry is not deleted twice.
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = 6;
    m_Directional = false;
}

void LensFlare::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Passes newly loaded values on to an existing entry. A flare not yet registered needs nothing
    // here, as AddToManager sends the full state.
    if ((mode & 1) == 0 && m_FlareHandle != -1)
        UpdateEntry();
}

void LensFlare::AddToManager()
{
    // The handle must be stored first, because UpdateEntry returns early on -1. Call this only
    // while no handle is held, since the old one is overwritten.
    m_FlareHandle = GetFlareManager().AddFlare();
    UpdateEntry();
}

void LensFlare::RemoveFromManager()
{
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

// Sends every value each time, so a change to any single field needs no call of its own. Without a
// transform the entry keeps what it was last given.
void LensFlare::UpdateEntry()
{
    if (m_FlareHandle == -1)
        return;
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    // A directional flare sends its world-space forward axis here instead of a point; the
    // m_Directional argument tells the manager which of the two it receives.
    const Vector3f place = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                         : transform->GetWorldPosition();
    const Flare* flare = m_Flare;
    // The flare goes by instance ID, 0 when none is set. The layer becomes a one-bit mask, so
    // layer 5 gives 0x20, and & 31 keeps the shift within 32 bits.
    GetFlareManager().UpdateFlare(m_FlareHandle, flare != nullptr ? flare->GetInstanceID() : 0, place, m_Directional,
                                  m_Color, 1u << (owner->GetLayer() & 31u), m_IgnoreLayers.m_Bits, m_Brightness,
                                  m_FadeSpeed);
}

template <class TransferFunction>
void FlareIgnoreLayers::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kIgnoreLayersVersion);
    transfer.Transfer(m_Bits, "m_Bits", kIgnoreLayersBitsFlags);
}

template <class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kMetaPlainField);
    transfer.Transfer(m_Color, "m_Color", kMetaPlainField);
    TRANSFER(m_Brightness);
    TRANSFER(m_FadeSpeed);
    TRANSFER(m_IgnoreLayers);
    TRANSFER(m_Directional);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

void LensFlare::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LensFlare, sizeof(LensFlare), &ProduceObject<LensFlare>);
}

void LensFlare::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::LensFlare, kOnTransformChangedMessage, &LensFlareOnTransformChanged, 0);
}

FlareLayer::FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

FlareLayer::~FlareLayer()
{
    // Needed when the layer is destroyed without RemoveFromManager having run, which would have
    // set m_Camera to 0.
    if (m_Camera != 0)
        GetFlareManager().RemoveCamera(m_Camera);
}

void FlareLayer::AddToManager()
{
    GameObject* owner = GetGameObjectPtr();
    // Only a component of exactly the Camera class counts. Without one nothing is registered.
    Component* camera = owner != nullptr ? owner->FindComponentOfExactClass(ClassIDs::Camera) : nullptr;
    if (camera == nullptr)
        return;
    // Keeping the ID lets the removal work without looking up the camera again, even if that
    // component has gone by then.
    m_Camera = camera->GetInstanceID();
    GetFlareManager().AddCamera(m_Camera);
}

void FlareLayer::RemoveFromManager()
{
    if (m_Camera != 0)
        GetFlareManager().RemoveCamera(m_Camera);
    m_Camera = 0;
}

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    // m_Camera is not transferred: it describes the current registration, and AddToManager finds
    // it anew.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

void FlareLayer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::FlareLayer, sizeof(FlareLayer), &ProduceObject<FlareLayer>);
}
