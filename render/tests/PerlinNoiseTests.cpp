// Tests of the two-dimensional gradient noise against an independent three-dimensional reference in doubles.
#include "render/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace
{
// The improved-noise reference as published, in three dimensions and double precision.
class ReferenceNoise
{
public:
    // The table is stored twice in a row so that sums need no wrapping: a byte plus a cell index
    // is at most 255 + 255 = 510, and the + 1 for the next corner reaches 511, the last element.
    // The values come from the code under test, so the comparison covers the arithmetic and the
    // table has a test of its own.
    ReferenceNoise()
    {
        for (int i = 0; i < 256; ++i)
            p[i] = p[i + 256] = PerlinNoisePermutation()[i];
    }
    double Noise(double x, double y, double z) const
    {
        // The cell indices must be taken before the lines below reduce the coordinates to their
        // fractions.
        const int X = static_cast<int>(std::floor(x)) & 255, Y = static_cast<int>(std::floor(y)) & 255,
                  Z = static_cast<int>(std::floor(z)) & 255;
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        const double u = Fade(x), v = Fade(y), w = Fade(z);
        const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z,
                  BB = p[B + 1] + Z;
        // Blends along x, then y, then z. At z = 0 the weight w is Fade(0) = 0, so the second half
        // drops out.
        return Lerp(w,
                    Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                         Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
                    Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                         Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
    }

private:
    // Runs from 0 at 0 to 1 at 1, through 0.125 x (0.5 x -12 + 10) = 0.5 at the middle.
    static double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double t, double a, double b) { return a + t * (b - a); }
    // The low four bits pick two axes and their signs. For h = 5, u is x and v is z; bit 0 is set
    // and bit 1 clear, giving -x + z.
    static double Grad(int hash, double x, double y, double z)
    {
        const int h = hash & 15;
        const double u = h < 8 ? x : y, v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }
    int p[512];
};
} // namespace

TEST(PerlinNoise, PermutationHoldsEveryByteOnce)
{
    // A set drops duplicates, so 256 entries left means no value repeats.
    std::set<int> seen(PerlinNoisePermutation(), PerlinNoisePermutation() + 256);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(PerlinNoisePermutation()[0], 151);
    EXPECT_EQ(PerlinNoisePermutation()[255], 180);
}

TEST(PerlinNoise, MatchesTheReferenceAtZZero)
{
    const ReferenceNoise reference;
    int nonZero = 0;
    for (int i = 0; i <= 300; ++i)
        for (int j = 0; j <= 40; ++j)
        {
            const float x = i * 0.37f, y = j * 1.13f + 0.05f;
            const double expected = reference.Noise(x, y, 0.0);
            ASSERT_NEAR(PerlinNoise2D(x, y), expected, 1e-6) << x << ", " << y;
            // Counts the samples that are clearly not zero, out of 301 x 41 = 12341.
            nonZero += std::fabs(expected) > 1e-3;
        }
    EXPECT_GT(nonZero, 10000);  // the grid is not all lattice points
}

TEST(PerlinNoise, LatticeMirrorAndPeriod)
{
    // At whole coordinates the offset to the deciding corner is zero, so its gradient contributes
    // exactly 0.
    for (int x = -300; x <= 300; x += 7)
        for (int y = -20; y <= 600; y += 13)
            EXPECT_EQ(PerlinNoise2D(float(x), float(y)), 0.0f) << x << ", " << y;
    // These values are exact in binary and stay exact after adding 256, 512 or 65536, so the
    // comparisons can demand equality.
    for (float x : {0.25f, 1.5f, 17.75f, 200.125f})
        for (float y : {0.5f, 3.25f, 99.875f})
        {
            EXPECT_EQ(PerlinNoise2D(-x, -y), PerlinNoise2D(x, y));
            // Negating one axis alone also changes nothing, so each axis is mirrored separately.
            EXPECT_EQ(PerlinNoise2D(-x, y), PerlinNoise2D(x, y));
            EXPECT_EQ(PerlinNoise2D(x + 256.0f, y), PerlinNoise2D(x, y));
            EXPECT_EQ(PerlinNoise2D(x, y + 512.0f), PerlinNoise2D(x, y));
            EXPECT_EQ(PerlinNoise2D(x + 65536.0f, y), PerlinNoise2D(x, y));
        }
    // Far and non-finite coordinates stay defined.
    EXPECT_EQ(PerlinNoise2D(3.0e20f, 0.5f), PerlinNoise2D(std::fmod(3.0e20f, 256.0f), 0.5f));
    // One non-finite coordinate is enough to give 0. A NaN result would fail, as it equals
    // nothing.
    EXPECT_EQ(PerlinNoise2D(std::numeric_limits<float>::infinity(), 0.5f), 0.0f);
    EXPECT_EQ(PerlinNoise2D(0.5f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
