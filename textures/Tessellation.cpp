// Tessellation: the choice of back end.
#include "textures/Tessellation.h"

bool IsTessellatorAvailable(Tessellator tessellator)
{
    switch (tessellator)
    {
        case Tessellator::Libtess2:
#if TAVIX_HAVE_LIBTESS2
            return true;
#else
            return false;
#endif
        case Tessellator::GLU:
#if TAVIX_HAVE_GLU
            return true;
#else
            return false;
#endif
    }
    // Reached only by a value outside the two enumerators, which counts as not linked.
    return false;
}

Tessellator DefaultTessellator()
{
    // GLU is returned without a check of its own; if neither is linked, TessellateNonZero then
    // returns false.
    return IsTessellatorAvailable(Tessellator::Libtess2) ? Tessellator::Libtess2 : Tessellator::GLU;
}

bool TessellateNonZero(Tessellator tessellator, const TessellationContour* contours, size_t contourCount,
                       LabeledArray<Vector2f>& outCorners)
{
    // Both back ends append with PushBack, so old corners must go first.
    outCorners.ResizeDown(0);
    if (!IsTessellatorAvailable(tessellator))
        return false;
    const bool done = tessellator == Tessellator::Libtess2
                          ? TessellateWithLibtess2(contours, contourCount, outCorners)
                          : TessellateWithGLU(contours, contourCount, outCorners);
    // A back end can fail after pushing some corners; they are dropped so that false means empty.
    if (!done)
        outCorners.ResizeDown(0);
    return done;
}
