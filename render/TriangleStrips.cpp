// TriangleStrips: strip expansion, triangle adjacency by sorted edges, and the greedy stripifier.
#include "render/TriangleStrips.h"

#include <algorithm>
#include <numeric>

namespace
{
// Turns index strips into triangle lists and triangle lists into one strip. Expansion runs through
// a single template that either counts or writes, so both passes drop the same degenerate
// triangles. Strip building goes the other way: BuildAdjacency links faces across shared edges,
// StripBuilder walks those links from one unused face after another, and ConnectAllStrips chains
// the strips with repeated indices. Position decides winding throughout: a triangle at an odd
// position is read with its first two indices swapped, so each strip must keep the parity of its
// positions in the result.
template <class Index>
uint32_t ExpandStrip(const uint16_t* strip, uint32_t indexCount, Index* out)
{
    uint32_t written = 0;
    for (uint32_t j = 0; j + 2 < indexCount; ++j)
    {
        const uint16_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
        if (a == b || b == c || a == c)
            continue;
        if (out != nullptr)
        {
            const bool odd = (j & 1) != 0;
            out[written + 0] = odd ? b : a;
            out[written + 1] = odd ? a : b;
            out[written + 2] = c;
        }
        written += 3;
    }
    return written / 3;
}

// Its upper two bits read as edge index 3, which no real link has (0 to 2), so it can't be
// mistaken for one.
constexpr uint32_t kNoLink = 0xffffffffu;
// The low 30 bits hold the face, so face numbers must stay below 2^30. Face 5 across its edge 2 is
// stored as 0x80000005.
constexpr uint32_t kLinkFaceMask = 0x3fffffffu;

// refs keep the input order, because HasDirectedEdge reads the winding from it.
struct AdjacentFace
{
    uint32_t refs[3];
    uint32_t links[3];  // per edge {r0, r1}, {r0, r2}, {r1, r2}: neighbour face | its edge index << 30

    // The edge index of {a, b} in either order, or -1.
    int FindEdge(uint32_t a, uint32_t b) const
    {
        const auto is = [&](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
        if (is(refs[0], refs[1]))
            return 0;
        if (is(refs[0], refs[2]))
            return 1;
        if (is(refs[1], refs[2]))
            return 2;
        return -1;
    }
    // The corner off edge {a, b}. A face with repeated indices may have none, and refs[0] is
    // returned: {5, 5, 7} asked for {5, 7} gives 5.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const
    {
        for (uint32_t ref : refs)
            if (ref != a && ref != b)
                return ref;
        return refs[0];
    }
    // The winding's directed edges are r0 to r1, r2 to r0 and r1 to r2.
    bool HasDirectedEdge(uint32_t from, uint32_t to) const
    {
        return (refs[0] == from && refs[1] == to) || (refs[2] == from && refs[0] == to) ||
               (refs[1] == from && refs[2] == to);
    }
};

// One side of a face, its ends ordered by value so that both neighbours give equal records
// whichever way they run.
struct Edge
{
    uint32_t smaller, larger, face;
};

// Links the faces sharing each edge; false when an edge has three or more faces or a face lacks its edge.
bool BuildAdjacency(const uint32_t* indices, uint32_t faceCount, std::vector<AdjacentFace>& faces)
{
    faces.resize(faceCount);
    std::vector<Edge> edges;
    edges.reserve(static_cast<size_t>(faceCount) * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const uint32_t a = indices[3 * f], b = indices[3 * f + 1], c = indices[3 * f + 2];
        faces[f] = {{a, b, c}, {kNoLink, kNoLink, kNoLink}};
        edges.push_back({std::min(a, b), std::max(a, b), f});
        edges.push_back({std::min(a, c), std::max(a, c), f});
        edges.push_back({std::min(b, c), std::max(b, c), f});
    }
    // Sorting, not hashing: equal edges end up side by side, ordered by face.
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        if (x.larger != y.larger)
            return x.larger < y.larger;
        if (x.smaller != y.smaller)
            return x.smaller < y.smaller;
        return x.face < y.face;
    });
    // Each pass takes one run of equal edges: a single edge is a border and keeps kNoLink, two are
    // linked, three or more end the build.
    for (size_t begin = 0; begin < edges.size();)
    {
        size_t end = begin + 1;
        while (end < edges.size() && edges[end].smaller == edges[begin].smaller &&
               edges[end].larger == edges[begin].larger)
            ++end;
        if (end - begin > 2)
            return false;
        if (end - begin == 2)
        {
            const uint32_t f0 = edges[begin].face, f1 = edges[begin + 1].face;
            const int e0 = faces[f0].FindEdge(edges[begin].smaller, edges[begin].larger);
            const int e1 = faces[f1].FindEdge(edges[begin].smaller, edges[begin].larger);
            if (e0 < 0 || e1 < 0)
                return false;
            // Both sides are written, so a walk can cross the edge from either face. A face {5, 5,
            // 7} has {5, 7} twice and links to itself; TrackStrip stops there because it tags a
            // face before following its link.
            faces[f0].links[e0] = f1 | (static_cast<uint32_t>(e1) << 30);
            faces[f1].links[e1] = f0 | (static_cast<uint32_t>(e0) << 30);
        }
        begin = end;
    }
    return true;
}

// Keeps only a reference to the faces, which must outlive it. m_Strips is appended to and never
// cleared, so one builder serves one Compute.
class StripBuilder
{
public:
    explicit StripBuilder(const std::vector<AdjacentFace>& faces) : m_Faces(faces) {}

    std::vector<uint32_t> Compute()
    {
        const uint32_t faceCount = static_cast<uint32_t>(m_Faces.size());
        std::vector<uint32_t> connectivity(faceCount);
        for (uint32_t f = 0; f < faceCount; ++f)
            connectivity[f] = static_cast<uint32_t>(
                std::count_if(m_Faces[f].links, m_Faces[f].links + 3, [](uint32_t l) { return l != kNoLink; }));
        m_Tags.assign(faceCount, false);
        // Border faces first, so fewer short strips are left over; equal faces keep their input order.
        std::vector<uint32_t> order(faceCount);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t x, uint32_t y) { return connectivity[x] < connectivity[y]; });
        uint32_t done = 0;
        size_t cursor = 0;
        while (done < faceCount)
        {
            // Tags are never taken back, so the cursor only moves forward. It stays in range
            // because done < faceCount means some face is still untagged, and ComputeBestStrip
            // places at least the start face.
            while (m_Tags[order[cursor]])
                ++cursor;
            done += ComputeBestStrip(order[cursor]);
        }
        return ConnectAllStrips();
    }

private:
    // Walks from face across the edge made by the last two indices, adding one index per face,
    // until it meets a border, a used face or a neighbour wound the wrong way. Returns the index
    // count, which is the number of faces plus 2.
    uint32_t TrackStrip(uint32_t face, uint32_t first, uint32_t second, uint32_t* strip, uint32_t* stripFaces,
                        bool odd, std::vector<bool>& tags) const
    {
        strip[0] = first;
        strip[1] = second;
        uint32_t count = 2;
        uint32_t faceCount = 0;
        uint32_t a = first, b = second;
        for (;;)
        {
            odd = !odd;
            const AdjacentFace& f = m_Faces[face];
            const uint32_t c = f.OppositeVertex(a, b);
            strip[count++] = c;
            stripFaces[faceCount++] = face;
            tags[face] = true;
            const int edge = f.FindEdge(b, c);
            if (edge < 0 || f.links[edge] == kNoLink)
                break;
            const uint32_t next = f.links[edge] & kLinkFaceMask;
            // Consistent neighbours run their shared edge in opposite directions. Because strip
            // winding alternates, the direction wanted from the next face flips at each step, and
            // odd tracks it.
            if (tags[next] || !(odd ? m_Faces[next].HasDirectedEdge(c, b) : m_Faces[next].HasDirectedEdge(b, c)))
                break;
            a = b;
            b = c;
            face = next;
        }
        return count;
    }

    // Tries the start face with each of its three edges, extends each try both ways and keeps the
    // longest; on a tie the earlier edge wins.
    uint32_t ComputeBestStrip(uint32_t start)
    {
        const uint32_t faceCount = static_cast<uint32_t>(m_Faces.size());
        const uint32_t* r = m_Faces[start].refs;
        // Each pair follows the face's winding, which is what a forward walk started with odd =
        // false expects.
        const uint32_t firstEdges[3][2] = {{r[0], r[1]}, {r[2], r[0]}, {r[1], r[2]}};
        std::vector<uint32_t> bestStrip, bestFaces, strip(faceCount + 5), faces(faceCount + 2);
        uint32_t bestLength = 0, bestForward = 0;
        for (const auto& edge : firstEdges)
        {
            // Each try marks a copy, so its backward walk avoids the forward faces while losing
            // tries leave m_Tags untouched.
            std::vector<bool> tags = m_Tags;
            const uint32_t forward = TrackStrip(start, edge[0], edge[1], strip.data(), faces.data(), false, tags);
            // Reversed, the strip ends with the start triangle, and the backward walk can carry on
            // from its last edge.
            std::reverse(strip.begin(), strip.begin() + forward);
            std::reverse(faces.begin(), faces.begin() + (forward - 2));
            // Backward from the start face again, writing over its reversed triangle and past the old beginning.
            const uint32_t backward = TrackStrip(start, strip[forward - 3], strip[forward - 2],
                                                 strip.data() + forward - 3, faces.data() + forward - 3, true, tags);
            // The start triangle is in both counts, hence minus 3: forward 5 and backward 4 give 6
            // indices for 4 faces.
            const uint32_t length = forward + backward - 3;
            if (length > bestLength)
            {
                bestLength = length;
                bestForward = forward;
                bestStrip.assign(strip.begin(), strip.begin() + length);
                bestFaces.assign(faces.begin(), faces.begin() + (length - 2));
            }
        }
        for (uint32_t face : bestFaces)
            m_Tags[face] = true;
        const uint32_t faceTotal = bestLength - 2;
        // The first triangle must come out with the start face's winding.
        if (bestForward % 2 == 1)
        {
            // With an odd forward count the start triangle sits at an even position but reads
            // backwards. At most two triangles remain here, and swapping the middle indices flips
            // both: 2 1 0 3 becomes 2 0 1 3.
            if (bestLength <= 4)
                std::swap(bestStrip[1], bestStrip[2]);
            else
            {
                std::reverse(bestStrip.begin(), bestStrip.end());
                // After the reversal the start triangle is at bestLength - bestForward. If that is
                // odd, a repeated first index moves it to an even position.
                if ((bestLength - bestForward) % 2 == 1)
                    bestStrip.insert(bestStrip.begin(), bestStrip.front());
            }
        }
        m_Strips.push_back(std::move(bestStrip));
        return faceTotal;
    }

    // One strip: degenerate joins between strips, each strip starting at an even position.
    std::vector<uint32_t> ConnectAllStrips()
    {
        std::vector<uint32_t> result;
        for (size_t i = 0; i < m_Strips.size(); ++i)
        {
            const std::vector<uint32_t>& strip = m_Strips[i];
            size_t skip = 0;
            if (i > 0)
            {
                // Repeating the last index and the next first one makes only degenerate triangles
                // between the strips.
                result.push_back(result.back());
                result.push_back(strip.front());
            }
            if (result.size() % 2 == 1)
            {
                // A strip that already opens with a repeat can drop one copy instead of adding
                // another, which keeps its parity with two fewer indices. Otherwise 0 1 2 and 5 6
                // 7 join as 0 1 2 2 5 5 5 6 7, with 5 6 7 at position 6.
                if (strip.size() > 1 && strip[1] == strip[0])
                    skip = 1;
                else
                    result.push_back(strip.front());
            }
            result.insert(result.end(), strip.begin() + static_cast<std::ptrdiff_t>(skip), strip.end());
        }
        return result;
    }

    const std::vector<AdjacentFace>& m_Faces;
    std::vector<bool> m_Tags;
    std::vector<std::vector<uint32_t>> m_Strips;
};
} // namespace

uint32_t CountStripTriangles(const uint16_t* strip, uint32_t indexCount)
{
    // nullptr gives the template no type to deduce Index from, so it is named.
    return ExpandStrip<uint16_t>(strip, indexCount, nullptr);
}

void StripToTriangles(const uint16_t* strip, uint32_t indexCount, uint16_t* outTriangles)
{
    // The output must not overlap the strip: the first triangle's three writes would already
    // change indices the second one reads.
    ExpandStrip(strip, indexCount, outTriangles);
}

void StripToTriangleList32(const uint16_t* strip, uint32_t indexCount, uint32_t* outTriangles)
{
    ExpandStrip(strip, indexCount, outTriangles);
}

void AppendStripAsTriangles(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& triangles)
{
    const size_t oldSize = triangles.size();
    // Sized before the pointer is taken, since growing may move the list.
    triangles.resize(oldSize + 3 * static_cast<size_t>(CountStripTriangles(strip, indexCount)));
    StripToTriangleList32(strip, indexCount, triangles.data() + oldSize);
}

bool Stripify(const uint32_t* triangles, uint32_t indexCount, std::vector<uint32_t>& outStrip)
{
    outStrip.clear();
    // One or two leftover indices are ignored.
    const uint32_t faceCount = indexCount / 3;
    if (faceCount == 0)
        return false;
    std::vector<AdjacentFace> faces;
    if (!BuildAdjacency(triangles, faceCount, faces))
        return false;
    std::vector<uint32_t> strip = StripBuilder(faces).Compute();
    outStrip.assign(strip.begin(), strip.end());
    outStrip.shrink_to_fit();
    return true;
}
