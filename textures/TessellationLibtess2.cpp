// TessellationLibtess2: contours to triangles through the system's libtess2.
#include "textures/Tessellation.h"

#if TAVIX_HAVE_LIBTESS2
#include "textures/Libtess2Api.h"

namespace
{
// Deletes the tessellator on every return path, including the early failures.
struct TessellatorOwner
{
    TESStesselator* tess = tessNewTess(nullptr);
    ~TessellatorOwner()
    {
        if (tess != nullptr)
            tessDeleteTess(tess);
    }
};
} // namespace

bool TessellateWithLibtess2(const TessellationContour* contours, size_t contourCount,
                            LabeledArray<Vector2f>& outCorners)
{
    TessellatorOwner owner;
    if (owner.tess == nullptr)
        return false;
    // Each contour is read as two floats per point, one Vector2f apart, so Vector2f must keep x
    // and y first and adjacent.
    for (size_t i = 0; i < contourCount; ++i)
        if (contours[i].count != 0)
            tessAddContour(owner.tess, 2, contours[i].points, sizeof(Vector2f), static_cast<int>(contours[i].count));
    // Asks for polygons of at most 3 corners with 2 floats per vertex; the result is 1 on success.
    if (tessTesselate(owner.tess, kTessWindingNonZero, kTessElementPolygons, 3, 2, nullptr) != 1)
        return false;
    const int vertexCount = tessGetVertexCount(owner.tess);
    const float* vertices = tessGetVertices(owner.tess);
    const int elementCount = tessGetElementCount(owner.tess);
    const int* elements = tessGetElements(owner.tess);
    for (int e = 0; e < elementCount; ++e)
    {
        const int* triangle = elements + e * 3;
        // An unused corner slot holds the undefined index; such an element is no full triangle and
        // is skipped.
        if (triangle[0] == kTessUndefinedIndex || triangle[1] == kTessUndefinedIndex ||
            triangle[2] == kTessUndefinedIndex)
            continue;
        for (int corner = 0; corner < 3; ++corner)
        {
            const int index = triangle[corner];
            // Checked before the read below: vertex 5 takes floats 10 and 11. Returning here can
            // leave earlier triangles in outCorners, which TessellateNonZero clears.
            if (index < 0 || index >= vertexCount)
                return false;
            if (!outCorners.PushBack(Vector2f(vertices[index * 2], vertices[index * 2 + 1])))
                return false;
        }
    }
    return true;
}
#else
bool TessellateWithLibtess2(const TessellationContour*, size_t, LabeledArray<Vector2f>&)
{
    return false;
}
#endif
