// LightProbes: the baked probes that light moving objects: probe positions with nine spherical-harmonics
// coefficients per channel, and a tetrahedral mesh over them closed by open outer cells that run the hull
// triangles out along per-probe hull rays. An object finds its cell by walking from the cell it used last.
#pragma once

#include <cstdint>
#include <string>

#include "core/LabeledArray.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "object/NamedObject.h"
#include "serialize/SerializeObject.h"

class ByteStreamReader;
class Renderer;

constexpr int32_t kLightProbeCoefficientCount = 27;   // nine coefficients x (r, g, b), coefficient k of channel c at 3k + c

struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];
};

// One cell. indices[3] >= 0: an inner tetrahedron whose matrix columns 0-2 map (p - position of indices[3]) to the
// first three weights. indices[3] < 0: an outer cell over the hull triangle indices[0..2] whose matrix rows, dotted
// with (p, 1), give the coefficients of the polynomial in t (-1 cubic, any other negative value quadratic).
// Neighbour i lies across the face opposite vertex i.
struct LightProbeTetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    float matrix[12];   // 3x4, column by column: e00, e10, e20, e01, ... e23

    float Element(int32_t row, int32_t column) const { return matrix[column * 3 + row]; }
};

class LightProbes : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::LightProbes;

    LightProbes(MemoryLabel label, ObjectCreationMode mode);
    ~LightProbes() override;
    int32_t GetClassID() const override { return ClassIDs::LightProbes; }

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // Blends the SH of the cell holding position into sh. The walk starts at tetrahedronIndex, else at the
    // renderer's remembered cell, else at cell 0; the cell found is written back to both. Without cells: zero SH,
    // index -1 and zero weights.
    void Interpolate(const Vector3f& position, Renderer* renderer, float sh[kLightProbeCoefficientCount],
                     int32_t& tetrahedronIndex, Vector4f& outWeights, float& outT) const;
    // The walk alone: ends in the cell whose weights are all >= 0, on a cell the walk swings back to, at a
    // neighbour that leaves the mesh, or after as many steps as there are cells.
    void FindTetrahedron(const Vector3f& position, int32_t& tetrahedronIndex, Vector4f& outWeights,
                         float& outT) const;
    void ComputeWeights(const LightProbeTetrahedron& cell, const Vector3f& position, Vector4f& outWeights) const;
    void ComputeOuterCellWeights(const LightProbeTetrahedron& cell, const Vector3f& position, Vector4f& outWeights,
                                 float& outT) const;

    uint64_t GetProbeCount() const { return bakedPositions.Size(); }
    uint64_t GetTetrahedronCount() const { return tetrahedra.Size(); }
    const LabeledArray<Vector3f>& GetPositions() const { return bakedPositions; }
    const LabeledArray<LightProbeCoefficients>& GetCoefficients() const { return bakedCoefficients; }
    const LabeledArray<LightProbeTetrahedron>& GetTetrahedra() const { return tetrahedra; }
    const LabeledArray<Vector3f>& GetHullRays() const { return hullRays; }

    // Replaces the probe data from code (copies); false, with the asset left empty and one error naming it, when
    // the data does not hold together (see Validate).
    bool SetProbeData(const Vector3f* positions, const LightProbeCoefficients* coefficients, uint64_t probeCount,
                      const LightProbeTetrahedron* cells, uint64_t cellCount, const Vector3f* rays,
                      uint64_t rayCount);

    // The asset's four arrays in stored order.
    enum StoredArray : int32_t
    {
        kStoredPositions = 0,
        kStoredCoefficients = 1,
        kStoredTetrahedra = 2,
        kStoredHullRays = 3,
    };
    // One array from a byte stream: when the reader has a resource image pending, a count and a byte offset, and
    // the array then uses the image's bytes in place without owning them; otherwise inline (a count, then the
    // elements). Storage the array owned before is freed.
    void ReadStoredArray(ByteStreamReader& reader, StoredArray which);
    // Refuses faulty data: one error naming the asset, and every array emptied. True when the data is sound.
    bool CheckLoadedData();

private:
    template <class TransferFunction>
    void TransferArrays(TransferFunction& transfer);
    // Every probe index names a probe, every neighbour a cell (or -1), there is one coefficient set per probe and
    // one hull ray per probe when outer cells exist. Empty when it is sound; otherwise the fault.
    std::string Validate() const;

    LabeledArray<Vector3f> bakedPositions;
    LabeledArray<LightProbeCoefficients> bakedCoefficients;
    LabeledArray<LightProbeTetrahedron> tetrahedra;
    LabeledArray<Vector3f> hullRays;
};

// The probes named by the current scene's lightmap settings; null without settings or probes.
LightProbes* GetLightProbes();
// What callers test for "the scene has light probes": probes exist and have at least one cell.
bool SceneHasLightProbes();
// The renderer (by instance ID; 0 for an intermediate renderer) when it takes the scene's probe lighting: a live
// component renderer with m_UseLightProbes set in a scene whose probes have cells. Null otherwise.
Renderer* FindLightProbeRenderer(InstanceID rendererID);
