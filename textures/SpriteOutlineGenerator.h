// SpriteOutlineGenerator: traces the alpha mask of an RGBA32 pixel region into closed outline paths in lattice
// units, smooths and simplifies them so that they only ever grow the solid area, and triangulates them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LabeledArray.h"
#include "core/Vector2.h"
#include "textures/OutlineBitGrid.h"
#include "textures/PathSimplify.h"
#include "textures/Tessellation.h"

struct PackedColorRGBA;
struct Rectf;

class SpriteOutlineGenerator
{
public:
    SpriteOutlineGenerator() = default;
    SpriteOutlineGenerator(const SpriteOutlineGenerator&) = delete;
    SpriteOutlineGenerator& operator=(const SpriteOutlineGenerator&) = delete;

    // pixels: width x height RGBA32 values, row 0 first. Solid pixels have alpha above the threshold (unsigned).
    // extrude grows the mask by that many pixels first (0: not at all). A negative tolerance asks for one computed
    // from the paths, and also drops holes smaller than a quarter of the region. The smoothing offset moves every
    // smoothed point that far out of the solid side.
    void Build(const PackedColorRGBA* pixels, int32_t width, int32_t height, int32_t alphaThreshold,
               int32_t detectHoles, uint32_t extrude, int32_t mode, float tolerance, float smoothingOffset);

    size_t GetPathCount() const { return m_Paths.size(); }
    const OutlinePath& GetOutlinePath(size_t index) const { return *m_Paths[index]; }
    // The path's points without those lying on the segment between their neighbours. False when memory ran out.
    bool GetPath(size_t index, LabeledArray<Vector2f>& outPoints) const;
    // Nothing with no path. Else both outputs are replaced: welded vertices (rounded to whole lattice units) and
    // three indices per triangle. Both stay empty when the tessellator failed.
    void Tessellate(LabeledArray<Vector2f>& outVertices, LabeledArray<int32_t>& outIndices,
                    Tessellator tessellator = DefaultTessellator()) const;
    // The union of the paths' bounds; false with no path.
    bool GetBounds(Rectf& outBounds) const;

private:
    bool TraceNextPath(std::unique_ptr<OutlinePath>& outPath, int32_t width, int32_t height);
    void XorPathInterior(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys);

    std::vector<std::unique_ptr<OutlinePath>> m_Paths;   // in the order found
    OutlineBitGrid m_Solid;
    OutlineBitGrid m_Working;
};

// Removes, walking from the start, every point within 0.0001 of the segment joining its neighbours, then the first
// and the last point when they lie on the closing segments.
void RemoveCollinearPoints(LabeledArray<Vector2f>& points);
