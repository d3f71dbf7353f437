// SpriteOutlineGenerator: boundary tracing on the corner lattice, smoothing, simplification and triangulation.
#include "textures/SpriteOutlineGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/ColorRGBA.h"
#include "core/Rect.h"

namespace
{
// 1 / 2457.6 as a float: scales the area per point into the automatic tolerance.
constexpr float kAutoToleranceScale = 0.00040690103f;
// In region pixels. The points compared were rounded to whole pixels by Build, so this only
// absorbs float error.
constexpr float kCollinearDistance = 0.0001f;
// Also the cell size of the search grid in Tessellate. The two must stay equal, or a match could
// lie outside the neighbouring cells.
constexpr float kWeldDistance = 0.00001f;

// Neighbour offsets in counterclockwise order, starting west.
constexpr int32_t kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// TraceNextPath walks these tables by index, so their order decides which side of a boundary it
// follows.
constexpr int32_t kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int32_t Sign(float value)
{
    return (value > 0.0f) - (value < 0.0f);
}

// A step of (0, 0) has no entry and gives -1, which the tracer takes as a reason to stop.
int32_t StepIndex(int32_t dx, int32_t dy)
{
    for (int32_t k = 0; k < 8; ++k)
        if (kStepX[k] == dx && kStepY[k] == dy)
            return k;
    return -1;
}

// Compass direction of a step, counterclockwise from east, so neighbouring numbers are neighbouring directions.
int32_t CompassDirection(float dx, float dy)
{
    static constexpr int32_t kBySigns[3][3] = {
        // dy = -1, 0, +1
        {5, 4, 3},   // dx = -1: south-west, west, north-west
        {6, -1, 2},  // dx = 0: south, none, north
        {7, 0, 1},   // dx = +1: south-east, east, north-east
    };
    // Only the signs count: a step of (3, -2) reads row 2, column 0 and gives 7, south-east. Two
    // equal points give -1.
    return kBySigns[Sign(dx) + 1][Sign(dy) + 1];
}

// Appends the kept indices between two corners, splitting at the farthest point while it stands out of the chord
// by more than half a step. Iterative: long straight-ish runs must not recurse deeply.
void SubdividePath(const LabeledArray<OutlinePoint>& points, uint64_t first, uint64_t second,
                   std::vector<uint64_t>& kept)
{
    const uint64_t count = points.Size();
    std::vector<std::pair<uint64_t, uint64_t>> pending{{first, second}};
    while (!pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        // Each finished piece adds only its end point. Its start was added as the end of the piece
        // before, so a closed chain of runs gets no point twice.
        if (to == (from + 1) % count || to == from)
        {
            kept.push_back(to);
            continue;
        }
        const OutlinePoint& a = points[from];
        const OutlinePoint& b = points[to];
        uint64_t farthest = from;
        float largest = -1.0f;
        // Indices wrap, so a run may pass the end of the array. The test for the end comes after
        // the body so that the last point is measured too.
        for (uint64_t k = from;; k = (k + 1) % count)
        {
            // This is the distance from the chord multiplied by the chord's length; the threshold
            // below is scaled to match, which saves a square root.
            const float d = std::fabs((a.y - b.y) * (points[k].x - a.x) + (b.x - a.x) * (points[k].y - a.y));
            if (d > largest)
            {
                largest = d;
                farthest = k;
            }
            if (k == to)
                break;
        }
        // Dividing both sides by the longer axis of the chord gives the deviation along the
        // shorter axis, compared with 0.5. For a chord from (0, 0) to (4, 1), the point (2, 0)
        // gives 2 against a limit of 2 and does not split; for (0, 0) to (4, 0), the point (2, 1)
        // gives 4 and does. Both ends measure 0, so a split falls strictly between them and the
        // pieces keep shrinking.
        if (largest > std::max(std::fabs(a.y - b.y), std::fabs(b.x - a.x)) * 0.5f)
        {
            // Popped last-in first-out: the first half is handled first.
            pending.push_back({farthest, to});
            pending.push_back({from, farthest});
        }
        else
            kept.push_back(to);
    }
}

// Turns the pixel staircase into longer edges: it cuts the loop into runs of nearly constant
// direction, subdivides each run, then moves the remaining points along their normals. Fewer than
// three points are left alone. False means an allocation failed, and Build then drops the path.
bool SmoothPath(LabeledArray<OutlinePoint>& points, float smoothingOffset)
{
    const uint64_t count = points.Size();
    if (count < 3)
        return true;
    std::vector<uint64_t> corners{0};
    bool flags[8] = {};
    int32_t runDirection = -1;
    for (uint64_t i = 0; i < count; ++i)
    {
        const OutlinePoint& from = points[i];
        const OutlinePoint& to = points[(i + 1) % count];
        const int32_t direction = CompassDirection(to.x - from.x, to.y - from.y);
        // Coincident neighbours have no direction and must not count as a turn.
        if (direction < 0)
            continue;
        flags[direction] = true;
        if (runDirection < 0)
        {
            runDirection = direction;
            continue;
        }
        // Eighths of a full turn from the run's first step. 1 and 7 are 45 degrees to either side,
        // so going from direction 0 to 7 still belongs to the run, while 0 to 2 ends it. A run
        // also ends once it has used three different directions.
        const int32_t turn = (direction - runDirection + 8) % 8;
        if ((turn != 0 && turn != 1 && turn != 7) || std::count(flags, flags + 8, true) >= 3)
        {
            // The corner is the point where the offending step starts. The next run takes its
            // direction from the step after that one.
            corners.push_back(i);
            std::fill(flags, flags + 8, false);
            runDirection = -1;
        }
    }

    std::vector<uint64_t> kept;
    // The last corner is paired with the first, which closes the loop. The kept list therefore
    // ends with point 0 instead of starting with it.
    for (size_t c = 0; c < corners.size(); ++c)
        SubdividePath(points, corners[c], corners[(c + 1) % corners.size()], kept);

    LabeledArray<OutlinePoint> smoothed(points.GetLabel());
    OutlinePoint* slots = smoothed.AppendSlots(kept.size());
    if (slots == nullptr)
        return false;
    for (size_t i = 0; i < kept.size(); ++i)
    {
        slots[i] = OutlinePoint();
        slots[i].x = points[kept[i]].x;
        slots[i].y = points[kept[i]].y;
    }
    // All normals are computed before any point moves, so each one reflects the unshifted outline.
    for (uint64_t i = 0; i < smoothed.Size(); ++i)
        ComputeVertexNormal(smoothed, i);
    for (OutlinePoint& point : smoothed)
    {
        point.x += smoothingOffset * point.normalX;
        point.y += smoothingOffset * point.normalY;
    }
    return CopyOutlinePoints(points, smoothed);
}

// Reads smoothedPoints, so it has to run after Build has filled them. Smoothing can push points
// past the edge of the region, hence the clamp: a minimum of -0.7 becomes 0. A path without points
// gets all zeros.
void TakeBounds(OutlinePath& path)
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (uint64_t i = 0; i < path.smoothedPoints.Size(); ++i)
    {
        const OutlinePoint& point = path.smoothedPoints[i];
        minX = i == 0 ? point.x : std::min(minX, point.x);
        minY = i == 0 ? point.y : std::min(minY, point.y);
        maxX = i == 0 ? point.x : std::max(maxX, point.x);
        maxY = i == 0 ? point.y : std::max(maxY, point.y);
    }
    const float width = static_cast<float>(path.width);
    const float height = static_cast<float>(path.height);
    path.bounds[0] = std::clamp(minX, 0.0f, width);
    path.bounds[1] = std::clamp(minY, 0.0f, height);
    path.bounds[2] = std::clamp(maxX, 0.0f, width);
    path.bounds[3] = std::clamp(maxY, 0.0f, height);
}

// Distance from p to the segment a-b, the ends being the nearest points beyond them.
float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    float t = 0.0f;
    // When a and b coincide there is nothing to divide by; t stays 0 and the result is the
    // distance to a.
    if (lengthSquared > 0.0f)
        t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared, 0.0f, 1.0f);
    const float dx = p.x - (a.x + t * abx), dy = p.y - (a.y + t * aby);
    return std::sqrt(dx * dx + dy * dy);
}

// The index must be below the size. Elements move as raw bytes, which suits only types that can be
// copied that way; the ranges overlap, so memmove is required.
template <typename T>
void EraseAt(LabeledArray<T>& array, uint64_t index)
{
    memmove(static_cast<void*>(array.Data() + index), array.Data() + index + 1,
            (array.Size() - index - 1) * sizeof(T));
    array.ResizeDown(array.Size() - 1);
}
} // namespace

// Drops points lying on the segment between their neighbours, including repeated points. Because
// it measures to the segment and not the endless line, a spike survives: in (0, 0), (5, 0), (3, 0)
// the middle point is 2 away from the segment and stays.
void RemoveCollinearPoints(LabeledArray<Vector2f>& points)
{
    // After an erase the next candidate moves into slot i + 1, so the same i is tried again until
    // its neighbour stays.
    for (uint64_t i = 0; i < points.Size(); ++i)
        while (i + 2 < points.Size() && DistanceToSegment(points[i + 1], points[i], points[i + 2]) <= kCollinearDistance)
            EraseAt(points, i + 1);
    // The loop above never tests the first and last points against their neighbours across the
    // seam; these two checks do. The count is taken again because the first erase may have changed
    // it.
    if (points.Size() >= 3 && DistanceToSegment(points[0], points.Back(), points[1]) <= kCollinearDistance)
        EraseAt(points, 0);
    const uint64_t count = points.Size();
    if (count >= 3 && DistanceToSegment(points[count - 1], points[count - 2], points[0]) <= kCollinearDistance)
        EraseAt(points, count - 1);
}

// Flips the working bits inside a traced path. Each crossed row is toggled from the column of the
// first point up to the path; where two crossings share a row, the common part cancels. With that
// column at 2 and crossings at 5 and 9, columns 2 to 4 and 2 to 8 are toggled, leaving 5 to 8
// flipped. Solid bits inside go out and holes light up, ready to be traced next. The path must not
// be empty.
void SpriteOutlineGenerator::XorPathInterior(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    const size_t n = xs.size();
    const int32_t ref = xs[0];
    int32_t previousLevel = ys[n - 1];
    int32_t extremeX = xs[0];
    size_t j = 0;
    for (;;)
    {
        const int32_t level = ys[j];
        size_t k = j + 1;
        // A run along one row counts as a single crossing, placed at its rightmost x when the path
        // came from below and at its leftmost when it came from above.
        for (; k < n && ys[k] == level; ++k)
            if ((xs[k] > extremeX && previousLevel < level) || (xs[k] < extremeX && previousLevel > level))
                extremeX = xs[k];
        const int32_t from = std::min(extremeX, ref);
        const int32_t to = std::max(extremeX, ref);
        for (int32_t x = from; x < to; ++x)
            m_Working.Toggle(x, level);
        // A run that returns to the level it came from crosses no row: undo its toggles.
        if (k < n && previousLevel != level && ys[k] == previousLevel)
            for (int32_t x = from; x < to; ++x)
                m_Working.Toggle(x, level);
        if (k == n)
            break;
        previousLevel = level;
        extremeX = xs[k];
        j = k;
    }
    // The boundary's own bits are cleared last, whatever the toggles did to them, so the next
    // search cannot start at the same bit again.
    for (size_t i = 0; i < n; ++i)
        m_Working.Clear(xs[i], ys[i]);
}

// Finds a set working bit, follows the boundary from it, erases that path with XorPathInterior and
// returns it. Paths that are too small, or whose points cannot be allocated, are erased as well
// and the search goes on. False means no set bit is left.
bool SpriteOutlineGenerator::TraceNextPath(std::unique_ptr<OutlinePath>& outPath, int32_t width, int32_t height)
{
    // Every step moves to a set lattice bit, and a boundary visits each bit from at most eight sides.
    const uint64_t stepLimit =
        8 * static_cast<uint64_t>(m_Working.Width()) * static_cast<uint64_t>(m_Working.Height()) + 8;
    std::vector<int32_t> xs, ys;
    for (;;)
    {
        int32_t startX, startY;
        if (!m_Working.FindFirstSet(startX, startY))
            return false;
        // m_Solid is never altered by tracing. A working bit that is set where m_Solid is empty
        // was lit by an earlier toggle, so it belongs to a hole.
        const int32_t sign = m_Solid.Get(startX, startY) ? kOutlineOuter : kOutlineHole;
        xs.clear();
        ys.clear();
        int64_t doubledArea = 0;
        // The walk pretends to have arrived from the west, so the first neighbour it tries is the
        // south-west one.
        int32_t prevX = startX - 1, prevY = startY;
        int32_t curX = startX, curY = startY;
        for (uint64_t step = 0; step < stepLimit; ++step)
        {
            xs.push_back(curX);
            ys.push_back(curY);
            const int32_t back = StepIndex((prevX > curX) - (prevX < curX), (prevY > curY) - (prevY < curY));
            if (back < 0)
                break;
            bool found = false;
            int32_t nextX = 0, nextY = 0;
            // The search starts just past the pixel it came from and reaches that pixel last, so a
            // spur one pixel wide is walked out and back again.
            for (int32_t i = 0; i < 8 && !found; ++i)
            {
                const int32_t k = (back + 1 + i) % 8;
                nextX = curX + kStepX[k];
                nextY = curY + kStepY[k];
                found = m_Working.Get(nextX, nextY);
            }
            if (!found)
                break;
            // Cross products add up to twice the signed area, positive for counterclockwise. This
            // has to come before the test for the start point, or the closing edge would be
            // missing.
            doubledArea += static_cast<int64_t>(curX) * nextY - static_cast<int64_t>(curY) * nextX;
            if (nextX == startX && nextY == startY)
                break;
            prevX = curX;
            prevY = curY;
            curX = nextX;
            curY = nextY;
        }
        // Erasing comes before the size test; a path skipped first would be found again by the
        // next search.
        XorPathInterior(xs, ys);
        const double area = static_cast<double>(doubledArea) * 0.5;
        // The area is measured between lattice points: a block of 3 by 3 set bits encloses 2 * 2 =
        // 4 and is kept, one of 2 by 2 encloses 1 and is dropped.
        if (std::fabs(area) < 4.0)
            continue;
        // Outer paths end up counterclockwise and holes clockwise, so that their windings cancel
        // inside a hole in the non-zero tessellation.
        if ((sign == kOutlineOuter && area < 0.0) || (sign == kOutlineHole && area > 0.0))
        {
            std::reverse(xs.begin(), xs.end());
            std::reverse(ys.begin(), ys.end());
        }
        auto path = std::make_unique<OutlinePath>();
        path->width = width;
        path->height = height;
        path->sign = sign;
        path->area = static_cast<float>(std::fabs(area));
        OutlinePoint* points = path->points.AppendSlots(xs.size());
        if (points == nullptr)
            continue;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            points[i] = OutlinePoint();
            points[i].x = static_cast<float>(xs[i]);
            points[i].y = static_cast<float>(ys[i]);
        }
        outPath = std::move(path);
        return true;
    }
}

// Two equal masks are built: tracing uses up m_Working, while m_Solid keeps the original answer to
// what is solid. If either fails, the result is an empty path list.
void SpriteOutlineGenerator::Build(const PackedColorRGBA* pixels, int32_t width, int32_t height,
                                   int32_t alphaThreshold, int32_t detectHoles, uint32_t extrude, int32_t mode,
                                   float tolerance, float smoothingOffset)
{
    m_Paths.clear();
    if (!m_Solid.Build(pixels, width, height, alphaThreshold, extrude) ||
        !m_Working.Build(pixels, width, height, alphaThreshold, extrude))
        return;

    std::vector<std::unique_ptr<OutlinePath>> traced;
    std::unique_ptr<OutlinePath> path;
    while (TraceNextPath(path, width, height))
        traced.push_back(std::move(path));

    const double quarterRegion = static_cast<double>(width) * static_cast<double>(height) * 0.25;
    float totalArea = 0.0f;
    for (std::unique_ptr<OutlinePath>& candidate : traced)
    {
        // With automatic tolerance, holes must also cover at least a quarter of the region: 1024
        // of the 4096 square pixels in a 64 by 64 region.
        if (candidate->sign == kOutlineHole &&
            (detectHoles == 0 || (tolerance < 0.0f && candidate->area < quarterRegion)))
            continue;
        // A copy of the smoothed outline stays in smoothedPoints, because points is simplified and
        // rounded further down.
        if (!SmoothPath(candidate->points, smoothingOffset) ||
            !CopyOutlinePoints(candidate->smoothedPoints, candidate->points))
            continue;
        TakeBounds(*candidate);
        totalArea += candidate->sign == kOutlineOuter ? candidate->area : -candidate->area;
        m_Paths.push_back(std::move(candidate));
    }

    if (tolerance < 0.0f)
    {
        // Needs the point counts from before simplification, so it runs ahead of the loop that
        // calls SimplifyPath. An outer path counts its points less two, a hole a flat 2. One outer
        // path of 12 points and area 12288 gives 1 - 12288 / 2457.6 / 10 = 0.5; twice the area
        // gives 0.
        float pointBudget = 0.0f;
        for (const std::unique_ptr<OutlinePath>& kept : m_Paths)
            pointBudget += kept->sign == kOutlineHole ? 2.0f : static_cast<float>(kept->points.Size()) - 2.0f;
        tolerance = pointBudget > 0.0f ? std::clamp(1.0f - kAutoToleranceScale * totalArea / pointBudget, 0.0f, 1.0f)
                                       : 0.0f;
    }

    for (std::unique_ptr<OutlinePath>& kept : m_Paths)
    {
        SimplifyPath(*kept, mode, tolerance);
        for (OutlinePoint& point : kept->points)
        {
            // Rounds to whole pixels with halves going up on both sides of zero: 2.5 becomes 3 and
            // -2.5 becomes -2.
            point.x = std::floor(point.x + 0.5f);
            point.y = std::floor(point.y + 0.5f);
        }
    }
}

// The index must be below the path count. False means only that memory ran out; an empty path
// gives true and no points. Collinear points are removed here because rounding can line points up
// or merge them.
bool SpriteOutlineGenerator::GetPath(size_t index, LabeledArray<Vector2f>& outPoints) const
{
    const LabeledArray<OutlinePoint>& points = m_Paths[index]->points;
    outPoints.ResizeDown(0);
    if (points.Empty())
        return true;
    Vector2f* slots = outPoints.AppendSlots(points.Size());
    if (slots == nullptr)
        return false;
    for (uint64_t i = 0; i < points.Size(); ++i)
        slots[i] = Vector2f(points[i].x, points[i].y);
    RemoveCollinearPoints(outPoints);
    return true;
}

void SpriteOutlineGenerator::Tessellate(LabeledArray<Vector2f>& outVertices, LabeledArray<int32_t>& outIndices,
                                        Tessellator tessellator) const
{
    // Without paths the outputs are not even cleared, so callers should pass empty arrays, as
    // WriteMesh does.
    if (m_Paths.empty())
        return;
    outVertices.ResizeDown(0);
    outIndices.ResizeDown(0);

    // The contours hold bare pointers into these arrays, so the arrays must live until
    // tessellation is done. Growing this vector moves only the unique_ptrs, not the point data.
    std::vector<std::unique_ptr<LabeledArray<Vector2f>>> contourPoints;
    std::vector<TessellationContour> contours;
    for (size_t i = 0; i < m_Paths.size(); ++i)
    {
        auto points = std::make_unique<LabeledArray<Vector2f>>(kMemDefault);
        if (!GetPath(i, *points) || points->Empty())
            continue;
        contours.push_back({points->Data(), static_cast<uint32_t>(points->Size())});
        contourPoints.push_back(std::move(points));
    }
    LabeledArray<Vector2f> corners(kMemDefault);
    if (!TessellateNonZero(tessellator, contours.data(), contours.size(), corners))
        return;

    // Welding finds the first vertex within the weld distance, as a scan in order would; a grid of cells one weld
    // distance wide limits the search to the neighbouring cells.
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    // The x cell fills the upper half and the y cell the lower; the 32-bit cast stops a negative y
    // from spilling into the upper half. Distant cells may share a key, but that costs only extra
    // comparisons, since positions are checked again below.
    auto cellKey = [](int64_t cx, int64_t cy) { return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cy); };
    for (const Vector2f& corner : corners)
    {
        const int64_t cx = static_cast<int64_t>(std::floor(corner.x / kWeldDistance));
        const int64_t cy = static_cast<int64_t>(std::floor(corner.y / kWeldDistance));
        // Starts as the index a new vertex would get, which doubles as the mark for no match.
        uint64_t found = outVertices.Size();
        for (int64_t nx = cx - 1; nx <= cx + 1; ++nx)
            for (int64_t ny = cy - 1; ny <= cy + 1; ++ny)
            {
                const auto cell = cells.find(cellKey(nx, ny));
                if (cell == cells.end())
                    continue;
                // Taking the smallest index makes the result independent of the order in which
                // cells are visited.
                for (uint32_t v : cell->second)
                    if (v < found && std::fabs(outVertices[v].x - corner.x) <= kWeldDistance &&
                        std::fabs(outVertices[v].y - corner.y) <= kWeldDistance)
                        found = v;
            }
        if (found == outVertices.Size())
        {
            if (!outVertices.PushBack(corner))
                break;
            cells[cellKey(cx, cy)].push_back(static_cast<uint32_t>(found));
        }
        if (!outIndices.PushBack(static_cast<int32_t>(found)))
            break;
    }
    // Each corner yields one index, so a shortfall means an allocation failed above. Both arrays
    // are emptied rather than handing out half a mesh.
    if (outIndices.Size() != corners.Size())
    {
        outVertices.ResizeDown(0);
        outIndices.ResizeDown(0);
        return;
    }
    // Rounding has to wait until welding is finished, because the cells were keyed by the
    // unrounded positions. Vertices that round to the same pixel remain separate.
    for (Vector2f& vertex : outVertices)
        vertex = Vector2f(std::floor(vertex.x + 0.5f), std::floor(vertex.y + 0.5f));
}

// Unites the bounds TakeBounds stored, which describe the smoothed outlines before simplification
// and stay within the region. False without paths leaves outBounds untouched.
bool SpriteOutlineGenerator::GetBounds(Rectf& outBounds) const
{
    if (m_Paths.empty())
        return false;
    // Starting from the first path and not from zero keeps the minimum from sticking at 0.
    float minX = m_Paths[0]->bounds[0], minY = m_Paths[0]->bounds[1];
    float maxX = m_Paths[0]->bounds[2], maxY = m_Paths[0]->bounds[3];
    for (const std::unique_ptr<OutlinePath>& path : m_Paths)
    {
        minX = std::min(minX, path->bounds[0]);
        minY = std::min(minY, path->bounds[1]);
        maxX = std::max(maxX, path->bounds[2]);
        maxY = std::max(maxY, path->bounds[3]);
    }
    outBounds = Rectf(minX, minY, maxX - minX, maxY - minY);
    return true;
}
