// LineRenderer: a stored polyline drawn as a band that always faces the camera, its width and colour running from
// the first point to the last; the band is built anew at every draw in the device's per-frame buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/LabelledAllocator.h"
#include "core/Vector3.h"
#include "render/Renderer.h"

// The stored band parameters of a line.
struct LineParameters
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    PackedColorRGBA m_StartColor;
    PackedColorRGBA m_EndColor;

    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LineRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = ClassIDs::LineRenderer;
    using PositionArray = std::vector<Vector3f, LabelledAllocator<Vector3f, kMemRenderer>>;

    LineRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~LineRenderer() override;

    int32_t GetClassID() const override { return ClassIDs::LineRenderer; }
    // Joins the scene only with at least two points.
    void OnAfterLoad(int32_t mode) override;
    // A line from (0, 0, 0) to (0, 0, 1), opaque white, in world space.
    void Reset() override;
    // m_Positions, m_Parameters, m_UseWorldSpace.
    DECLARE_OBJECT_SERIALIZE()

    // The bounds enclose the points only, not the band's width.
    void UpdateTransformInfo() override;
    void SyncSceneRegistration() override;
    // Nothing under two points, without a current camera or without room in the device's per-frame buffer.
    void Render(int32_t subsetIndex, const VertexChannelBindings& channels) override;

    const PositionArray& GetPositions() const { return m_Positions; }
    const LineParameters& GetParameters() const { return m_Parameters; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }

    static void RegisterClass();
    static void InitializeClass();

private:
    PositionArray m_Positions;
    LineParameters m_Parameters;
    bool m_UseWorldSpace = false;
};
