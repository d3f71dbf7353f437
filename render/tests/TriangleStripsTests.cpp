// Tests of strip expansion and the stripifier, down to random meshes whose triangles must survive with their windings.
#include "render/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using Triangles = std::vector<std::array<uint32_t, 3>>;

// Takes a strip of 16-bit references and gives a triangle list of 32-bit ones, starting from an
// empty list because the call appends.
std::vector<uint32_t> Expand32(const std::vector<uint16_t>& strip)
{
    std::vector<uint32_t> out;
    AppendStripAsTriangles(strip.data(), static_cast<uint32_t>(strip.size()), out);
    return out;
}

// Each triangle rotated so its smallest reference comes first (keeps the winding), then sorted.
Triangles Canonical(const std::vector<uint32_t>& indices)
{
    Triangles out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        std::array<uint32_t, 3> t = {indices[i], indices[i + 1], indices[i + 2]};
        // Rotation, unlike sorting, keeps the two windings apart: {2, 1, 3} becomes {1, 3, 2},
        // while its reverse {3, 1, 2} becomes {1, 2, 3}.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The expansion reads 16-bit references, so the strip is narrowed first. This needs references
// below 65536; the largest random grid has 13 * 13 = 169 vertices.
std::vector<uint32_t> TrianglesOfStrip(const std::vector<uint32_t>& strip)
{
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    return Expand32(narrow);
}
} // namespace

TEST(TriangleStrips, StripsExpandToTheirRealTriangles)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    // Every second triangle of a strip swaps its first two references to keep the winding, so 0,
    // 1, 2, 3 gives (0, 1, 2) and (2, 1, 3). Triangles with a repeated reference are left out but
    // still count for the alternation: in the first case 2, 3, 4 starts at the odd position 3 and
    // comes out as (3, 2, 4).
    const Case cases[] = {
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {{5, 5, 5, 5}, {}},
        {{0, 1}, {}},
        {{0}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.strip));
        const uint32_t count = static_cast<uint32_t>(c.strip.size());
        EXPECT_EQ(CountStripTriangles(c.strip.data(), count), c.triangles.size() / 3);
        // One element more than needed holds a marker that must survive, which shows that the
        // expansion stops at the count CountStripTriangles gave.
        std::vector<uint16_t> narrow(c.triangles.size() + 1, 0xbeef);
        StripToTriangles(c.strip.data(), count, narrow.data());
        EXPECT_EQ(std::vector<uint32_t>(narrow.begin(), narrow.end() - 1), c.triangles);
        EXPECT_EQ(narrow.back(), 0xbeef);  // nothing past the triangles
        std::vector<uint32_t> wide(c.triangles.size());
        StripToTriangleList32(c.strip.data(), count, wide.data());
        EXPECT_EQ(wide, c.triangles);
        // Appending keeps what the list held.
        std::vector<uint32_t> list = {7, 8, 9};
        AppendStripAsTriangles(c.strip.data(), count, list);
        std::vector<uint32_t> expected = {7, 8, 9};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(list, expected);
    }
}

TEST(TriangleStrips, StripifyJoinsStripsAndRefusesNonManifoldEdges)
{
    struct Case
    {
        std::vector<uint32_t> triangles;
        bool ok;
        std::vector<uint32_t> strip;
    };
    // In the third case the strips are joined by repeating the last reference 1 and the first
    // reference 5. One more 5 puts the second strip at the even position 6; at position 5 its
    // triangle would come out with the winding reversed.
    const Case cases[] = {
        {{0, 1, 2}, true, {2, 0, 1}},
        {{0, 1, 2, 2, 1, 3}, true, {3, 2, 1, 0}},
        {{0, 1, 2, 3, 4, 5}, true, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        {{0, 1, 2, 1, 0, 3, 0, 1, 4}, false, {}},  // three faces on the edge {0, 1}
        {{}, false, {}},
        {{0, 1}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.triangles));
        // Starts with a leftover value, so a success must replace the contents and a refusal must
        // empty them.
        std::vector<uint32_t> strip = {42};
        EXPECT_EQ(Stripify(c.triangles.data(), static_cast<uint32_t>(c.triangles.size()), strip), c.ok);
        EXPECT_EQ(strip, c.strip);
        if (c.ok)
        {
            // The result must carry no spare capacity.
            EXPECT_EQ(strip.capacity(), strip.size());
            EXPECT_EQ(Canonical(TrianglesOfStrip(strip)), Canonical(c.triangles));
        }
    }
}

TEST(TriangleStrips, StripifyKeepsEveryTriangleOfRandomManifoldMeshes)
{
    // The seed is traced, so a failing mesh can be built again from its number.
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // A grid of quads, each split along a random diagonal, some triangles removed, all wound the same way.
        const uint32_t width = 1 + random() % 12, height = 1 + random() % 12;
        std::vector<uint32_t> triangles;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                // With width 3, the quad at x 1, y 1 has a = 1 * 4 + 1 = 5, b = 6, c = 9 and d =
                // 10.
                const uint32_t a = y * (width + 1) + x, b = a + 1, c = a + width + 1, d = c + 1;
                const bool diagonal = random() % 2 == 0;
                // Both splits run along the shared diagonal in opposite directions, a to d against
                // d to a, or b to c against c to b. This gives the quad one winding and no edge
                // more than two triangles.
                const std::array<uint32_t, 3> first = diagonal ? std::array<uint32_t, 3>{a, b, d}
                                                               : std::array<uint32_t, 3>{a, b, c};
                const std::array<uint32_t, 3> second = diagonal ? std::array<uint32_t, 3>{a, d, c}
                                                                : std::array<uint32_t, 3>{b, d, c};
                for (const auto& t : {first, second})
                    if (random() % 8 != 0)
                    {
                        // Any rotation of the references keeps the winding.
                        const uint32_t r = random() % 3;
                        triangles.insert(triangles.end(), {t[r], t[(r + 1) % 3], t[(r + 2) % 3]});
                    }
            }
        // A small grid can lose all its triangles, and Stripify refuses an empty list.
        if (triangles.empty())
            continue;
        // Shuffle the faces and relabel the vertices.
        std::vector<uint32_t> order(triangles.size() / 3);
        std::iota(order.begin(), order.end(), 0u);
        std::shuffle(order.begin(), order.end(), random);
        // Labels cover all grid vertices, also those whose triangles were removed, so the
        // references may have gaps. Faces move as a whole, which leaves their windings alone.
        std::vector<uint32_t> labels((width + 1) * (height + 1));
        std::iota(labels.begin(), labels.end(), 0u);
        std::shuffle(labels.begin(), labels.end(), random);
        std::vector<uint32_t> input;
        for (uint32_t f : order)
            for (int k = 0; k < 3; ++k)
                input.push_back(labels[triangles[3 * f + k]]);

        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(input.data(), static_cast<uint32_t>(input.size()), strip));
        ASSERT_EQ(Canonical(TrianglesOfStrip(strip)), Canonical(input));
    }
}
