// ClothRenderer: draws the interactive cloth of its game object from one interleaved vertex buffer, keeps its bounds
// around the simulated positions, and pauses the cloth while nobody sees it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/AABB.h"
#include "render/Renderer.h"
#include "serialize/SerializeObject.h"

class VBO;

namespace Tavix
{
class InteractiveCloth;
}

// Vertex channel mask bits of the cloth's buffer (vertex channels 0 to 5).
enum ClothChannelBit : uint32_t
{
    kClothChannelPosition = 1,
    kClothChannelNormal = 2,
    kClothChannelColor = 4,
    kClothChannelUV = 8,
    kClothChannelUV2 = 16,
    kClothChannelTangent = 32,
};

class ClothRenderer : public Renderer
{
    using Super = Renderer;

public:
    static constexpr int32_t kClassID = ClassIDs::ClothRenderer;

    ClothRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ClothRenderer() override;
    int32_t GetClassID() const override { return ClassIDs::ClothRenderer; }
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;
    DECLARE_OBJECT_SERIALIZE()

    // Handlers of "OnBecameVisible" and "OnBecameInvisible".
    void BecameVisible();
    void BecameInvisible();

    void ProcessSimulationResults();
    void UpdateBounds();
    // The channels asked for that the cloth cannot supply.
    uint32_t FillVertexBuffer(uint32_t requestedChannels);
    void WriteVertices(uint8_t* destination, uint32_t usedChannels, uint32_t stride);

    VBO* GetVertexBuffer() const { return vertexBuffer; }
    uint32_t GetFilledChannels() const { return filledChannels; }
    uint32_t GetMissingChannels() const { return missingChannels; }
    const AABB& GetClothBounds() const { return bounds; }
    bool IsPausedByVisibility() const { return pausedByVisibility; }
    uint64_t GetRefillCount() const { return refillCount; }

    static void RegisterClass();
    static void InitializeClass();

    bool m_PauseWhenNotVisible = true;

private:
    Tavix::InteractiveCloth* FindCloth() const;

    VBO* vertexBuffer = nullptr;
    uint32_t filledChannels = 0;
    uint32_t missingChannels = 0;
    AABB bounds{};
    bool pausedByVisibility = false;
    bool clothBoundsDirty = true;
    uint64_t refillCount = 0;           // fills of the vertex buffer since construction
    std::vector<uint8_t> vertexBytes;   // the interleaved copy the buffer is filled from
};
