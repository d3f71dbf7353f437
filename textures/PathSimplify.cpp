// PathSimplify: cost-ordered point removal that only grows the solid side, refusals of self-crossing removals, and
// the final clip of outer paths to their bounds.
#include "textures/PathSimplify.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Vectors no longer than this are treated as having no direction, since dividing by their length
// would give a useless normal.
constexpr float kDegenerateLength = 0.00001f;

uint64_t Previous(uint64_t index, uint64_t count)
{
    // Indices are unsigned, so 0 has to wrap by hand; 0 - 1 would become a huge index.
    return index == 0 ? count - 1 : index - 1;
}

uint64_t Next(uint64_t index, uint64_t count)
{
    return index + 1 == count ? 0 : index + 1;
}

// Float bits mapped so that neighbouring floats differ by 1 and -0 meets +0.
int64_t OrderedBits(float value)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    // Negative floats have the sign bit set and their integers run the wrong way, so they are
    // mirrored: -0 becomes 0 and the negative float next to it -1. The 64-bit result lets the
    // difference of two distant values fit.
    return bits < 0 ? static_cast<int64_t>(INT32_MIN) - bits : bits;
}

bool WithinUlps(float a, float b, int64_t maxUlps)
{
    return std::llabs(OrderedBits(a) - OrderedBits(b)) <= maxUlps;
}

// The doubled signed area of the triangle a, b, c.
float DoubledArea(float ax, float ay, float bx, float by, float cx, float cy)
{
    // Positive for a counterclockwise turn with y up: (0, 0), (1, 0), (0, 1) gives 1.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Bends-into-solid test value shared by convexity and the chord cost.
float ChordValue(const OutlinePoint& prev, const OutlinePoint& cur, const OutlinePoint& next)
{
    // Twice the triangle's area, positive for a right turn. For (0, 0), (1, 1), (2, 0) it is 2:
    // the solid lies to the left of the path, so the chord from prev to next fills a notch.
    return (cur.x - prev.x) * (prev.y - next.y) + (cur.y - prev.y) * (next.x - prev.x);
}

template <typename T>
void EraseAt(LabeledArray<T>& array, uint64_t index)
{
    // The ranges overlap, hence memmove. Later elements move down by one, so a caller that holds
    // indices above this one must lower them.
    memmove(static_cast<void*>(array.Data() + index), array.Data() + index + 1,
            (array.Size() - index - 1) * sizeof(T));
    array.ResizeDown(array.Size() - 1);
}

OutlinePoint PointAt(float x, float y)
{
    OutlinePoint point;
    point.x = x;
    point.y = y;
    return point;
}

enum class ClipSide
{
    Left,
    Right,
    Bottom,
    Top
};

// Points exactly on the edge are inside, so a path that only touches its bounds keeps those
// points.
bool IsInside(const OutlinePoint& point, ClipSide side, float edge)
{
    switch (side)
    {
        case ClipSide::Left: return point.x >= edge;
        case ClipSide::Right: return point.x <= edge;
        case ClipSide::Bottom: return point.y >= edge;
        case ClipSide::Top: return point.y <= edge;
    }
    return true;
}

// (x0, y0) is the end inside the side's kept half when next is inside, else cur.
OutlinePoint Intersection(const OutlinePoint& from, const OutlinePoint& to, ClipSide side, float edge)
{
    // The two ends lie on different sides of the edge, so for Left and Right their x values differ
    // and the slope is usable. From (4, 2) to (0, 0) with a left edge of 1, m is 0.5 and the
    // result is (1, 0.5).
    const float m = (to.y - from.y) / (to.x - from.x);
    if (side == ClipSide::Left || side == ClipSide::Right)
        return PointAt(edge, from.y + m * (edge - from.x));
    // A vertical segment has no finite slope; its crossing with a horizontal edge keeps its x.
    if (std::isinf(m) || std::isnan(m))
        return PointAt(from.x, edge);
    return PointAt(from.x + (edge - from.y) / m, edge);
}

bool ClipAgainst(LabeledArray<OutlinePoint>& points, ClipSide side, float edge)
{
    // One pass of Sutherland-Hodgman clipping against a single side. An edge adds its crossing
    // point when its ends lie on different sides, and its end point when that is inside. A path
    // wholly outside comes out empty.
    LabeledArray<OutlinePoint> clipped(points.GetLabel());
    clipped.Reserve(points.Size() + 4);
    const uint64_t count = points.Size();
    for (uint64_t i = 0; i < count; ++i)
    {
        const OutlinePoint& cur = points[i];
        const OutlinePoint& next = points[Next(i, count)];
        const bool curInside = IsInside(cur, side, edge);
        if (IsInside(next, side, edge))
        {
            // The path enters here, so the crossing point has to go in before next to keep the
            // order.
            if (!curInside && !clipped.PushBack(Intersection(next, cur, side, edge)))
                return false;
            if (!clipped.PushBack(next))
                return false;
        }
        else if (curInside && !clipped.PushBack(Intersection(cur, next, side, edge)))
            return false;
    }
    // The path is replaced only now, so a failure in the loop above leaves it as it was.
    return CopyOutlinePoints(points, clipped);
}
} // namespace

bool CopyOutlinePoints(LabeledArray<OutlinePoint>& destination, const LabeledArray<OutlinePoint>& source)
{
    // Source must be another array, because its points would be lost here otherwise.
    destination.ResizeDown(0);
    if (source.Empty())
        return true;
    OutlinePoint* slots = destination.AppendSlots(source.Size());
    if (slots == nullptr)
        return false;
    memcpy(static_cast<void*>(slots), source.Data(), source.Size() * sizeof(OutlinePoint));
    return true;
}

void ComputeVertexNormal(LabeledArray<OutlinePoint>& points, uint64_t index)
{
    const uint64_t count = points.Size();
    if (count < 3)
        return;
    // Each edge (dx, dy) gives the unit normal (dy, -dx) / length, which points to the right of
    // the path and so away from the solid; the vertex normal is their normalised sum. For (0, 0),
    // (4, 0), (4, 4) the edges give (0, -1) and (1, 0), and the vertex about (0.707, -0.707).
    const OutlinePoint& prev = points[Previous(index, count)];
    const OutlinePoint& next = points[Next(index, count)];
    OutlinePoint& cur = points[index];
    float q1x = 0.0f, q1y = 0.0f, q2x = 0.0f, q2y = 0.0f;
    const float inLength = std::sqrt((cur.x - prev.x) * (cur.x - prev.x) + (cur.y - prev.y) * (cur.y - prev.y));
    // An edge without length adds nothing, so the other edge alone sets the normal.
    if (inLength > kDegenerateLength)
    {
        q1x = (cur.y - prev.y) / inLength;
        q1y = (prev.x - cur.x) / inLength;
    }
    const float outLength = std::sqrt((next.x - cur.x) * (next.x - cur.x) + (next.y - cur.y) * (next.y - cur.y));
    if (outLength > kDegenerateLength)
    {
        q2x = (next.y - cur.y) / outLength;
        q2y = (cur.x - next.x) / outLength;
    }
    const float nx = q1x + q2x;
    const float ny = q1y + q2y;
    const float length = std::sqrt(nx * nx + ny * ny);
    // Where the path turns straight back, the two normals cancel and the result is (0, 0).
    cur.normalX = length > kDegenerateLength ? nx / length : 0.0f;
    cur.normalY = length > kDegenerateLength ? ny / length : 0.0f;
}

void ComputeConvexity(LabeledArray<OutlinePoint>& points, uint64_t index)
{
    const uint64_t count = points.Size();
    if (count < 3)
        return;
    const OutlinePoint& prev = points[Previous(index, count)];
    const OutlinePoint& next = points[Next(index, count)];
    OutlinePoint& cur = points[index];
    // An exactly straight point is decided by the direction from prev to next: upward gives 1 and
    // downward -1, and on a level line leftward gives 1 and rightward -1. So the result is never
    // 0, and SimplifyPath always has one of its two cost functions to choose.
    const float v = ChordValue(prev, cur, next);
    if (v > 0.0f)
        cur.convexity = 1;
    else if (v < 0.0f)
        cur.convexity = -1;
    else if (prev.y - next.y != 0.0f)
        cur.convexity = prev.y - next.y < 0.0f ? 1 : -1;
    else
        cur.convexity = next.x - prev.x < 0.0f ? 1 : -1;
}

void ComputeChordCost(LabeledArray<OutlinePoint>& points, uint64_t index)
{
    const uint64_t count = points.Size();
    if (count <= 2)
        return;
    OutlinePoint& cur = points[index];
    const float v = ChordValue(points[Previous(index, count)], cur, points[Next(index, count)]);
    // -0 and values within rounding of +0 count as a straight point: removing it costs nothing.
    if (v > 0.0f || WithinUlps(v, 0.0f, 10))
    {
        // The cost is twice the area that the solid gains, the same measure that ComputeMoveCost
        // uses, so both kinds of point can be ranked together.
        cur.removalCost = v;
        cur.moveDistance = 0.0f;
    }
    else
        cur.removalCost = -1.0f;
}

void ComputeMoveCost(LabeledArray<OutlinePoint>& points, uint64_t index)
{
    const uint64_t count = points.Size();
    // The point, its two neighbours on each side and the edges between them must be distinct,
    // which takes five points. On a shorter path the old cost stays.
    if (count <= 4)
        return;
    const uint64_t prevIndex = Previous(index, count);
    const uint64_t nextIndex = Next(index, count);
    const OutlinePoint& prev = points[prevIndex];
    const OutlinePoint& next = points[nextIndex];
    const OutlinePoint& before = points[Previous(prevIndex, count)];
    const OutlinePoint& after = points[Next(nextIndex, count)];
    // A chord past a point that bends out would cut solid away. Instead, both neighbours slide
    // outward along their normals by the same distance t, until the line between them runs through
    // cur. This needs up-to-date normals on prev and next.
    OutlinePoint& cur = points[index];

    // Parallel, perpendicular or opposed normals give no sound new edge through cur.
    const float dot = prev.normalX * next.normalX + prev.normalY * next.normalY;
    if (dot < 0.0f || WithinUlps(dot, 0.0f, 10) || WithinUlps(dot, 1.0f, 10))
    {
        cur.removalCost = -1.0f;
        return;
    }

    // t with cur on the line through prev + t * Np and next + t * Nn: E t^2 - F t + G = 0.
    const float e = prev.normalY * next.normalX - next.normalY * prev.normalX;
    // Example: prev (0, 0) with normal (-0.6, -0.8), cur (2, -1), next (4, 0) with normal (0.6,
    // -0.8). Then e = -0.96, f = 2 and g = 4, the roots are about -3.33 and 1.25, and t = 1.25
    // moves the neighbours to (-0.75, -1) and (4.75, -1), level with cur.
    const float f = prev.normalY * (prev.x - next.x) - (prev.y - next.y) * prev.normalX +
                    (next.normalX - prev.normalX) * (cur.y - prev.y) - (next.normalY - prev.normalY) * (cur.x - prev.x);
    const float g = (prev.x - next.x) * (cur.y - prev.y) - (prev.y - next.y) * (cur.x - prev.x);
    float t;
    // Without the squared term the equation is linear and t = g / f; if f vanishes as well, there
    // is no single distance to use.
    if (std::fabs(e) < 0.00001f)
    {
        if (std::fabs(f) <= 0.00001f)
        {
            cur.removalCost = -1.0f;
            return;
        }
        t = g / f;
    }
    else
    {
        const float d = f * f - 4.0f * e * g;
        // No real root: no distance brings the three points into line.
        if (d < 0.0f)
        {
            cur.removalCost = -1.0f;
            return;
        }
        const float root = std::sqrt(d);
        const float r1 = (0.5f / e) * (f + root);
        const float r2 = (0.5f / e) * (f - root);
        // Of two positive roots the smaller moves the neighbours less. Otherwise the larger is
        // taken, and if that one is negative too, the point is refused below.
        t = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    // A negative distance would pull the neighbours into the solid and take area away.
    if (t < 0.0f)
    {
        cur.removalCost = -1.0f;
        return;
    }

    const float movedPrevX = prev.x + t * prev.normalX;
    const float movedPrevY = prev.y + t * prev.normalY;
    const float movedNextX = next.x + t * next.normalX;
    const float movedNextY = next.y + t * next.normalY;
    // Doubled areas of the four triangles between the old and the new path: two beside cur, and
    // two along the edges to before and after. In the example above, the first two are 2.75 each.
    cur.removalCost = DoubledArea(next.x, next.y, cur.x, cur.y, movedNextX, movedNextY) +
                      DoubledArea(movedPrevX, movedPrevY, cur.x, cur.y, prev.x, prev.y) +
                      DoubledArea(before.x, before.y, movedPrevX, movedPrevY, prev.x, prev.y) +
                      DoubledArea(movedNextX, movedNextY, after.x, after.y, next.x, next.y);
    cur.moveDistance = t;
}

bool SegmentCrossesPath(const LabeledArray<OutlinePoint>& points, float ax, float ay, float bx, float by)
{
    const uint64_t count = points.Size();
    for (uint64_t k = 0; k < count; ++k)
    {
        const OutlinePoint& p = points[k];
        const OutlinePoint& q = points[Next(k, count)];
        // Edges that share an end with the segment meet it there without crossing.
        if ((p.x == ax && p.y == ay) || (q.x == bx && q.y == by) || (p.x == bx && p.y == by) ||
            (q.x == ax && q.y == ay))
            continue;
        // Solves a + s * d = p + u * e with cross products. For the segment (0, 0) to (2, 2) and
        // the edge (0, 2) to (2, 0), den is -8 and s and u are both 0.5, so they cross.
        const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
        const double ex = static_cast<double>(q.x) - p.x, ey = static_cast<double>(q.y) - p.y;
        const double wx = static_cast<double>(ax) - p.x, wy = static_cast<double>(ay) - p.y;
        const double den = dx * ey - dy * ex;
        // Nearly parallel lines have no single crossing point, so such an edge is passed over,
        // even one lying on the segment.
        if (std::fabs(den) < 0.00001)
            continue;
        const double s = (wy * ex - wx * ey) / den;
        const double u = (dx * wy - dy * wx) / den;
        // The ends are included, so touching counts as crossing.
        if (s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

bool RemoveCheapestPoint(OutlinePath& path)
{
    LabeledArray<OutlinePoint>& points = path.points;
    const uint64_t attempts = points.Size();
    if (attempts < 5)
        return false;
    // Each refused candidate is marked with -1 and drops out of the search, so this many attempts
    // are enough to try them all.
    for (uint64_t attempt = 0; attempt < attempts; ++attempt)
    {
        const uint64_t count = points.Size();
        uint64_t best = count;
        float bestCost = 0.0f;
        for (uint64_t i = 0; i < count; ++i)
        {
            if (points[i].removalCost < 0.0f)
                continue;
            // Costs passed on by removed neighbours make a point dearer, which spreads removals
            // along the path instead of wearing down one place. On a tie the lower index wins.
            const float cost = points[i].removalCost + points[i].accumulatedCost;
            if (best == count || cost < bestCost)
            {
                best = i;
                bestCost = cost;
            }
        }
        if (best == count)
            return false;

        const uint64_t prevIndex = Previous(best, count);
        const uint64_t nextIndex = Next(best, count);
        OutlinePoint& cur = points[best];
        OutlinePoint& prev = points[prevIndex];
        OutlinePoint& next = points[nextIndex];
        if (cur.convexity >= 1)
        {
            if (SegmentCrossesPath(points, prev.x, prev.y, next.x, next.y))
            {
                // The mark holds until the point is listed for an update again, that is, until a
                // removal nearby changes its surroundings.
                cur.removalCost = -1.0f;
                continue;
            }
            // Both neighbours carry the full cost of the removed point, not half each.
            prev.accumulatedCost += cur.removalCost;
            next.accumulatedCost += cur.removalCost;
            path.updateList.PushBack(static_cast<int32_t>(prevIndex));
            path.updateList.PushBack(static_cast<int32_t>(nextIndex));
        }
        else
        {
            const uint64_t beforeIndex = Previous(prevIndex, count);
            const uint64_t afterIndex = Next(nextIndex, count);
            const OutlinePoint& before = points[beforeIndex];
            const OutlinePoint& after = points[afterIndex];
            const float t = cur.moveDistance;
            const float movedPrevX = prev.x + t * prev.normalX, movedPrevY = prev.y + t * prev.normalY;
            const float movedNextX = next.x + t * next.normalX, movedNextY = next.y + t * next.normalY;
            // All three new edges are tested before anything is moved, so a refusal leaves the
            // points in place.
            if (SegmentCrossesPath(points, before.x, before.y, movedPrevX, movedPrevY) ||
                SegmentCrossesPath(points, movedPrevX, movedPrevY, movedNextX, movedNextY) ||
                SegmentCrossesPath(points, movedNextX, movedNextY, after.x, after.y))
            {
                cur.removalCost = -1.0f;
                continue;
            }
            prev.x = movedPrevX;
            prev.y = movedPrevY;
            next.x = movedNextX;
            next.y = movedNextY;
            prev.accumulatedCost += cur.removalCost;
            next.accumulatedCost += cur.removalCost;
            // The outer two are listed as well, because the edges that reach them have changed
            // direction.
            path.updateList.PushBack(static_cast<int32_t>(beforeIndex));
            path.updateList.PushBack(static_cast<int32_t>(prevIndex));
            path.updateList.PushBack(static_cast<int32_t>(nextIndex));
            path.updateList.PushBack(static_cast<int32_t>(afterIndex));
        }
        EraseAt(points, best);
        // Erasing moved the later points down by one. With best = 3, the listed 2 stays and 4
        // becomes 3.
        for (int32_t& listed : path.updateList)
            if (static_cast<uint64_t>(listed) > best)
                --listed;
        return true;
    }
    return false;
}

void ClipPathToBounds(OutlinePath& path)
{
    if (path.points.Empty())
        return;
    // Each side clips the result of the one before. The bounds are stored as min x, min y, max x,
    // max y, hence the indices 0, 2, 1, 3.
    ClipAgainst(path.points, ClipSide::Left, path.bounds[0]);
    ClipAgainst(path.points, ClipSide::Right, path.bounds[2]);
    ClipAgainst(path.points, ClipSide::Bottom, path.bounds[1]);
    ClipAgainst(path.points, ClipSide::Top, path.bounds[3]);
}

void SimplifyPath(OutlinePath& path, int32_t mode, float tolerance)
{
    if (!CopyOutlinePoints(path.points, path.smoothedPoints))
        return;
    const uint64_t count = path.points.Size();
    if (count >= 5 && mode == 1)
    {
        // Written so that a NaN tolerance counts as 0 rather than reaching the integer conversion.
        const float kept = 1.0f - (tolerance > 0.0f ? std::min(tolerance, 1.0f) : 0.0f);
        // 40 points at tolerance 0.25 give a target of 30.
        const uint64_t target = static_cast<uint64_t>(static_cast<float>(count) * kept);
        const uint64_t limit = std::max<uint64_t>(target, 5);
        path.updateList.ResizeDown(0);
        // In the first round each point needs its normal, convexity and cost; later rounds redo
        // only what RemoveCheapestPoint has listed.
        for (uint64_t i = 0; i < count; ++i)
            path.updateList.PushBack(static_cast<int32_t>(i));
        for (;;)
        {
            // Normals and convexity of all listed points come before any cost, because
            // ComputeMoveCost reads the normals of the neighbours and the convexity picks the cost
            // function.
            for (int32_t listed : path.updateList)
            {
                ComputeVertexNormal(path.points, listed);
                ComputeConvexity(path.points, listed);
            }
            for (int32_t listed : path.updateList)
            {
                if (path.points[listed].convexity >= 1)
                    ComputeChordCost(path.points, listed);
                else
                    ComputeMoveCost(path.points, listed);
            }
            // Must be empty before the removal, which appends the points it touched and then
            // shifts the indices in the list.
            path.updateList.ResizeDown(0);
            const uint64_t before = path.points.Size();
            // The size is taken before the removal, so the loop ends one below the limit: a limit
            // of 30 leaves 29 points, the lowest limit of 5 leaves 4.
            if (!RemoveCheapestPoint(path) || before <= limit)
                break;
        }
        path.updateList.ResizeDown(0);
    }
    // Removals may have pushed points of an outer path past its bounds. This runs in every mode;
    // holes are not clipped.
    if (path.sign == kOutlineOuter)
        ClipPathToBounds(path);
}
