// Flare: the look of a lens flare (an atlas texture and the quads strung along the line to the screen centre);
// LensFlare: a component whose point or direction shows that flare; FlareLayer: the camera component that makes a
// camera keep flare visibilities.
#include "render/Flare.h"

#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/FlareManager.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "textures/Texture.h"

namespace
{
void LensFlareOnTransformChanged(Object* receiver, int32_t, MessageData&)
{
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
    if ((mode & 1) == 0 && m_FlareHandle != -1)
        UpdateEntry();
}

void LensFlare::AddToManager()
{
    m_FlareHandle = GetFlareManager().AddFlare();
    UpdateEntry();
}

void LensFlare::RemoveFromManager()
{
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void LensFlare::UpdateEntry()
{
    if (m_FlareHandle == -1)
        return;
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f place = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                         : transform->GetWorldPosition();
    const Flare* flare = m_Flare;
    GetFlareManager().UpdateFlare(m_FlareHandle, flare != nullptr ? flare->GetInstanceID() : 0, place, m_Directional,
                                  m_Color, 1u << (owner->GetLayer() & 31u), m_IgnoreLayers.m_Bits, m_Brightness,
                                  m_FadeSpeed);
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
    if (m_Camera != 0)
        GetFlareManager().RemoveCamera(m_Camera);
}

void FlareLayer::AddToManager()
{
    GameObject* owner = GetGameObjectPtr();
    Component* camera = owner != nullptr ? owner->FindComponentOfExactClass(ClassIDs::Camera) : nullptr;
    if (camera == nullptr)
        return;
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
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

void FlareLayer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::FlareLayer, sizeof(FlareLayer), &ProduceObject<FlareLayer>);
}
