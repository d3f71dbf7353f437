// TessellationGLU: contours to triangles through the GLU tessellator, the fallback when libtess2 is missing. An
// edge-flag callback makes GLU emit independent triangles only (no fans or strips).
#include "textures/Tessellation.h"

#if TAVIX_HAVE_GLU
#include <GL/glu.h>

#include <array>
#include <deque>
#include <vector>

namespace
{
// State of one polygon, handed to GLU as the polygon data pointer and cast back in each callback
// that needs it.
struct GLUTessellation
{
    LabeledArray<Vector2f>* corners = nullptr;
    // GLU keeps the address of each added vertex until the polygon ends. A deque's push_back
    // leaves existing elements in place, where a growing vector would move them.
    std::deque<std::array<GLdouble, 3>> combined;   // intersections GLU asked for; stable addresses
    bool failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void*)
{
}

// Its registration is what matters, not its body: with an edge-flag callback set, GLU sends plain
// triangles, so OnBegin can ignore the primitive type.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*)
{
}

// Takes one triangle corner; vertexData points at three doubles, from either the input array or
// the combined list.
void GLAPIENTRY OnVertex(void* vertexData, void* polygonData)
{
    auto* state = static_cast<GLUTessellation*>(polygonData);
    const GLdouble* position = static_cast<const GLdouble*>(vertexData);
    if (!state->corners->PushBack(Vector2f(static_cast<float>(position[0]), static_cast<float>(position[1]))))
        state->failed = true;
}

// Called where edges cross or points merge. The stored position goes back through outData and
// later arrives in OnVertex like an input point; the blend weights are not needed because a corner
// is only a position.
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* polygonData)
{
    auto* state = static_cast<GLUTessellation*>(polygonData);
    state->combined.push_back({coords[0], coords[1], coords[2]});
    *outData = state->combined.back().data();
}

void GLAPIENTRY OnError(GLenum, void* polygonData)
{
    static_cast<GLUTessellation*>(polygonData)->failed = true;
}

void GLAPIENTRY OnEnd(void*)
{
}
} // namespace

bool TessellateWithGLU(const TessellationContour* contours, size_t contourCount, LabeledArray<Vector2f>& outCorners)
{
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // The contours lie in the z = 0 plane, so the normal is given and GLU need not work it out
    // from the points.
    gluTessNormal(tess, 0.0, 0.0, 1.0);

    // GLU keeps the vertex pointers until the polygon ends.
    size_t total = 0;
    for (size_t i = 0; i < contourCount; ++i)
        total += contours[i].count;
    // Sized once for all points, so no element moves while GLU holds pointers into it.
    std::vector<std::array<GLdouble, 3>> input(total);

    GLUTessellation state;
    state.corners = &outCorners;
    gluTessBeginPolygon(tess, &state);
    size_t next = 0;
    for (size_t i = 0; i < contourCount; ++i)
    {
        if (contours[i].count == 0)
            continue;
        gluTessBeginContour(tess);
        for (uint32_t p = 0; p < contours[i].count; ++p, ++next)
        {
            input[next] = {contours[i].points[p].x, contours[i].points[p].y, 0.0};
            // The same pointer serves as coordinates and as vertex data, which is how OnVertex
            // gets the position back.
            gluTessVertex(tess, input[next].data(), input[next].data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // An error callback or a failed PushBack only sets the flag, so the outcome is judged here,
    // along with a check for whole triangles.
    return !state.failed && outCorners.Size() % 3 == 0;
}
#else
bool TessellateWithGLU(const TessellationContour*, size_t, LabeledArray<Vector2f>&)
{
    return false;
}
#endif
