// PerlinNoise: improved gradient noise evaluated at z = 0.
#include "render/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The published permutation; every terrain made with it depends on these exact values.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int Hash(int index)
{
    return kPermutation[index & 255];
}

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float t, float a, float b)
{
    return a + t * (b - a);
}

// The gradient of the three-dimensional form with dz = 0.
float Gradient(int hash, float dx, float dy)
{
    const int h = hash & 15;
    const float a = h < 8 ? dx : dy;
    const float b = h < 4 ? dy : (h == 12 || h == 14 ? dx : 0.0f);
    return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
}
} // namespace

const unsigned char* PerlinNoisePermutation()
{
    return kPermutation;
}

float PerlinNoise2D(float x, float y)
{
    // An infinite or NaN coordinate has no cell; converting it to an integer is undefined.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    // The remainder is exact, so the cell and fraction equal those of the whole coordinate, also beyond the int range.
    x = std::fmod(std::fabs(x), 256.0f);
    y = std::fmod(std::fabs(y), 256.0f);
    const int cellX = static_cast<int>(x);
    const int cellY = static_cast<int>(y);
    const float fx = std::min(x - static_cast<float>(cellX), 1.0f);
    const float fy = std::min(y - static_cast<float>(cellY), 1.0f);
    const float u = Fade(fx);
    const float v = Fade(fy);
    // The table repeats to 512 entries; indexing modulo 256 reads the same values.
    const int a = Hash(cellX) + cellY;
    const int b = Hash(cellX + 1) + cellY;
    const int aa = Hash(a), ab = Hash(a + 1), ba = Hash(b), bb = Hash(b + 1);
    // The corners are hashed once more, for the z cell (0), as the three-dimensional form does; without it the
    // values would differ from every other use of this noise.
    return Lerp(v, Lerp(u, Gradient(Hash(aa), fx, fy), Gradient(Hash(ba), fx - 1.0f, fy)),
                Lerp(u, Gradient(Hash(ab), fx, fy - 1.0f), Gradient(Hash(bb), fx - 1.0f, fy - 1.0f)));
}
