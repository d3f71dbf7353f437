// PerlinNoise: stateless two-dimensional gradient noise for the terrain.
#pragma once

// Improved gradient noise in the plane z = 0, roughly -1..1 (not remapped). Negative coordinates mirror the
// positive ones, the pattern repeats every 256 units, and every integer point gives 0.
float PerlinNoise2D(float x, float y);

// The 256-entry permutation the noise hashes with.
const unsigned char* PerlinNoisePermutation();
