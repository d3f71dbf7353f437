// ClothRenderer: the cloth's interleaved vertex buffer, its bounds and its pause while unseen.
#include "physics/ClothRenderer.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/Quaternion.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/VBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "physics/InteractiveCloth.h"
#include "serialize/Transfer.h"
#include "shaders/CustomPropertyBlock.h"

namespace
{
// One row per vertex channel: its mask bit and the format, component count and byte size that
// FillVertexBuffer turns into offsets and a stride. The byte sizes must agree with the literal
// sizes that WriteVertices copies, and the row order with its order of writing, or the channels
// read each other's data.
struct ChannelLayout
{
    uint32_t bit;
    uint8_t format;
    uint8_t dimension;
    uint8_t bytes;
};

// Channel order, with each channel's default format: positions, normals, colours, uv, uv2, tangents.
constexpr ChannelLayout kClothChannels[kShaderChannelCount] = {
    {kClothChannelPosition, kVertexFormatFloat, 3, 12}, {kClothChannelNormal, kVertexFormatFloat, 3, 12},
    {kClothChannelColor, kVertexFormatColor, 4, 4},     {kClothChannelUV, kVertexFormatFloat, 2, 8},
    {kClothChannelUV2, kVertexFormatFloat, 2, 8},       {kClothChannelTangent, kVertexFormatFloat, 4, 16},
};

constexpr uint8_t kStreamModeWritableValue = 1;
constexpr uint8_t kStreamModeDynamicValue = 2;

// The cast relies on the registration in InitializeClass, which ties this handler to the
// ClothRenderer class ID.
void ClothBecameVisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<ClothRenderer*>(receiver)->BecameVisible();
}

void ClothBecameInvisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<ClothRenderer*>(receiver)->BecameInvisible();
}
} // namespace

ClothRenderer::ClothRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererCloth, label, mode)
{
}

// The renderer owns the vertex buffer and gives it back through the device. When no device is
// present, the pointer is just cleared.
ClothRenderer::~ClothRenderer()
{
    if (vertexBuffer != nullptr && IsGfxDevicePresent())
        GetMainGfxDevice().DeleteVBO(vertexBuffer);
    vertexBuffer = nullptr;
}

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

template <class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

void ClothRenderer::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Loading may run again on the same object, so an existing buffer is kept. With no channels
    // marked as filled, the first Render that asks for a channel fills the new buffer.
    if (vertexBuffer == nullptr && IsGfxDevicePresent())
    {
        vertexBuffer = GetMainGfxDevice().CreateVBO();
        if (vertexBuffer != nullptr)
        {
            vertexBuffer->SetVertexStreamMode(0, kStreamModeDynamicValue);
            vertexBuffer->SetIndicesDynamic(true);
        }
        filledChannels = 0;
    }
}

// The cloth is looked up on each call instead of being cached, so callers have to handle null,
// both for a renderer without a game object and for a game object without an interactive cloth.
Tavix::InteractiveCloth* ClothRenderer::FindCloth() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<Tavix::InteractiveCloth*>(gameObject->FindComponentDerivedFrom(ClassIDs::InteractiveCloth));
}

// Takes back the pause that BecameInvisible requested, and does nothing if there was none.
// m_PauseWhenNotVisible is not consulted here, so switching the option off while the cloth is
// hidden still lets the pause end.
void ClothRenderer::BecameVisible()
{
    if (!pausedByVisibility)
        return;
    pausedByVisibility = false;
    if (Tavix::InteractiveCloth* cloth = FindCloth())
        cloth->AddPauseRequest(false);
}

void ClothRenderer::BecameInvisible()
{
    // The flag keeps requests paired: a second invisible message while the pause is held adds
    // nothing, so one visible message is enough to balance it.
    if (!m_PauseWhenNotVisible || pausedByVisibility)
        return;
    pausedByVisibility = true;
    if (Tavix::InteractiveCloth* cloth = FindCloth())
        cloth->AddPauseRequest(true);
}

void ClothRenderer::ProcessSimulationResults()
{
    Tavix::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    cloth->ProcessNewVertices();
    // Zero marks the reported vertices as consumed; Render takes a nonzero count as a sign of new
    // results. It is cleared after ProcessNewVertices, and the bounds come last so that they
    // enclose the new positions.
    cloth->reportedVertexCount = 0;
    UpdateBounds();
}

void ClothRenderer::UpdateBounds()
{
    Tavix::InteractiveCloth* cloth = FindCloth();
    const uint32_t count = cloth != nullptr ? cloth->simulatedVertexCount : 0;
    const std::vector<Vector3f>* positions = cloth != nullptr ? cloth->currentPositions : nullptr;
    if (count != 0 && positions != nullptr && !positions->empty())
    {
        // The box starts at the first position, not at zero, so the world origin is not pulled
        // into the bounds of a cloth far away from it.
        MinMaxAABB box((*positions)[0], (*positions)[0]);
        // With a render side the current positions count render vertices; the simulated count bounds the loop.
        const size_t shown = std::min<size_t>(std::max<size_t>(count, cloth->renderVertexCount), positions->size());
        // The larger of the two counts is used, cut to the positions actually held: with 100
        // simulated, 120 render vertices and 110 positions, the loop stops at 110. Index 0 is
        // already in the box.
        for (size_t i = 1; i < shown; ++i)
            box.Encapsulate((*positions)[i]);
        bounds = box.ToAABB();
    }
    else
    {
        bounds = AABB();
    }
    // The base class is told that the bounds changed. Clearing clothBoundsDirty, which starts
    // true, ends the forced processing in UpdateTransformInfo.
    MarkBoundsDirty();
    clothBoundsDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    // The cloth's positions are treated as world space, so the matrix stays identity and the
    // bounds serve directly as world bounds. Applying the transform here would move the cloth
    // twice.
    worldMatrix.SetIdentity();
    inverseScale = 1.0f;
    transformKind = 0;
    if (clothBoundsDirty)
        ProcessSimulationResults();
    worldBounds = bounds;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
    {
        localBounds = bounds;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    transform->GetWorldPositionAndRotation(position, rotation);
    // Local bounds undo only position and rotation; the transform's scale takes no part.
    localBounds = InverseTransformAABBByPositionRotation(bounds, position, rotation);
}

void ClothRenderer::Render(int32_t subsetIndex, const VertexChannelBindings& channels)
{
    (void)subsetIndex;
    Tavix::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr || vertexBuffer == nullptr || !IsGfxDevicePresent())
        return;
    if (cloth->simulatedVertexCount == 0 && cloth->reportedVertexCount == 0)
        return;
    const uint32_t requested = channels.GetChannelMask();
    // A refill is needed when a requested channel is not in the buffer, new vertices were
    // reported, or the buffer was lost. For example, requested 7 with filled 3 leaves bit 4, the
    // colours, so the buffer is filled again.
    if ((requested & ~filledChannels) != 0 || cloth->reportedVertexCount != 0 || vertexBuffer->IsVertexBufferLost())
    {
        // New results are processed before the fill, so the buffer receives this step's positions
        // rather than the previous ones.
        if (cloth->reportedVertexCount != 0)
            ProcessSimulationResults();
        FillVertexBuffer(requested);
    }
    GfxDevice& device = GetMainGfxDevice();
    if (const CustomPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(block->GetView());
    vertexBuffer->DrawVBO(channels, 0, cloth->simulatedIndexCount, kPrimitiveTriangles, 0, cloth->renderVertexCount);
}

// Builds the layout from the requested channels the cloth can supply, then uploads vertices and
// indices. The caller must make sure that vertexBuffer exists, as Render does. Without a cloth,
// the whole request comes back as missing.
uint32_t ClothRenderer::FillVertexBuffer(uint32_t requestedChannels)
{
    Tavix::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr)
        return requestedChannels;
    const size_t e = cloth->currentPositions->size();
    // Colours are padded with opaque white to one per position, which is why the colour channel
    // can be offered unconditionally. Existing colours keep their values.
    if (cloth->colors.size() != e)
        cloth->colors.resize(e, 0xFFFFFFFFu);
    uint32_t available = kClothChannelPosition | kClothChannelNormal | kClothChannelColor;
    // UVs, second UVs and tangents are offered only with exactly one entry per position, because
    // WriteVertices indexes them without a range check.
    if (cloth->uv.size() == e)
        available |= kClothChannelUV;
    if (cloth->uv2.size() == e)
        available |= kClothChannelUV2;
    if (cloth->tangents.size() == e)
        available |= kClothChannelTangent;
    missingChannels = requestedChannels & ~available;
    const uint32_t used = requestedChannels & available;

    VertexBufferData data;
    uint32_t stride = 0;
    // Channels are packed in table order without gaps. Position, colour and uv get offsets 0, 12
    // and 16 with a stride of 24; all six give 60, which fits the 8-bit offset and stride fields.
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if ((used & kClothChannels[c].bit) == 0)
            continue;
        data.channels[c].stream = 0;
        data.channels[c].offset = static_cast<uint8_t>(stride);
        data.channels[c].format = kClothChannels[c].format;
        data.channels[c].dimension = kClothChannels[c].dimension;
        stride += kClothChannels[c].bytes;
    }
    // The count is limited to the positions held, since WriteVertices reads one position for each
    // vertex that vertexBytes has room for.
    const uint32_t vertexCount = std::min<uint32_t>(cloth->renderVertexCount, static_cast<uint32_t>(e));
    data.streams[0].channelMask = used;
    data.streams[0].offset = 0;
    data.streams[0].stride = static_cast<uint8_t>(stride);
    vertexBytes.assign(size_t(stride) * vertexCount, 0);
    WriteVertices(vertexBytes.data(), used, stride);
    data.data = vertexBytes.empty() ? nullptr : vertexBytes.data();
    data.dataSize = static_cast<int32_t>(vertexBytes.size());
    data.vertexCount = static_cast<int32_t>(vertexCount);
    vertexBuffer->SetVertexStreamMode(0, kStreamModeWritableValue);
    vertexBuffer->UpdateVertexData(data);
    filledChannels = used;
    ++refillCount;

    IndexBufferData indices;
    indices.indices = cloth->currentIndices->empty() ? nullptr : cloth->currentIndices->data();
    indices.count = static_cast<int32_t>(std::min<size_t>(cloth->renderIndexCount, cloth->currentIndices->size()));
    indices.topologyMask = 1u << kPrimitiveTriangles;
    vertexBuffer->UpdateIndexData(indices);
    return missingChannels;
}

void ClothRenderer::WriteVertices(uint8_t* destination, uint32_t usedChannels, uint32_t stride)
{
    Tavix::InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr || stride == 0)
        return;
    // The vertex count is derived from vertexBytes, so the caller must size that vector first and
    // pass its start as destination. The zero stride was turned away above, before this division.
    const uint32_t count = static_cast<uint32_t>(vertexBytes.size() / stride);
    const std::vector<Vector3f>& positions = *cloth->currentPositions;
    const std::vector<Vector3f>& normals = *cloth->currentNormals;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* at = destination + size_t(i) * stride;
        // Copies one value and moves the write position past it, so the calls below must stay in
        // the channel order of the table.
        auto put = [&at](const void* value, size_t bytes) {
            std::memcpy(at, value, bytes);
            at += bytes;
        };
        if ((usedChannels & kClothChannelPosition) != 0)
            put(&positions[i], 12);
        if ((usedChannels & kClothChannelNormal) != 0)
        {
            // Normals may be fewer than positions; the vertices beyond them get a zero normal
            // instead of a read past the end.
            const Vector3f zero(0.0f, 0.0f, 0.0f);
            put(i < normals.size() ? &normals[i] : &zero, 12);
        }
        if ((usedChannels & kClothChannelColor) != 0)
            put(&cloth->colors[i], 4);
        if ((usedChannels & kClothChannelUV) != 0)
            put(&cloth->uv[i], 8);
        if ((usedChannels & kClothChannelUV2) != 0)
            put(&cloth->uv2[i], 8);
        if ((usedChannels & kClothChannelTangent) != 0)
            put(&cloth->tangents[i], 16);
    }
}

void ClothRenderer::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ClothRenderer, sizeof(ClothRenderer), &ProduceObject<ClothRenderer>);
}

void ClothRenderer::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::ClothRenderer, kOnBecameVisibleMessage, &ClothBecameVisible, 0);
    RegisterMessageHandler(ClassIDs::ClothRenderer, kOnBecameInvisibleMessage, &ClothBecameInvisible, 0);
}
