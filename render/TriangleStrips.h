// TriangleStrips: strips expanded into triangle lists, and triangle lists joined into one strip.
#pragma once

#include <cstdint>
#include <vector>

// Triangle j of a strip uses s[j], s[j+1], s[j+2], the first two swapped for odd j so every triangle keeps the
// winding of the first. Triangles with two equal indices are joins, not triangles of the mesh.

// Non-degenerate triangles of the strip; 0 for fewer than 3 indices.
uint32_t CountStripTriangles(const uint16_t* strip, uint32_t indexCount);
// Writes 3 indices per non-degenerate triangle in strip order; room for 3 × CountStripTriangles is the caller's.
void StripToTriangles(const uint16_t* strip, uint32_t indexCount, uint16_t* outTriangles);
void StripToTriangleList32(const uint16_t* strip, uint32_t indexCount, uint32_t* outTriangles);
// Appends the strip's triangles to the list.
void AppendStripAsTriangles(const uint16_t* strip, uint32_t indexCount, std::vector<uint32_t>& triangles);

// Joins the triangles into one strip whose non-degenerate triangles are exactly the input ones with their
// windings. False with an empty strip for no triangles, and for an edge shared by three or more triangles.
bool Stripify(const uint32_t* triangles, uint32_t indexCount, std::vector<uint32_t>& outStrip);
