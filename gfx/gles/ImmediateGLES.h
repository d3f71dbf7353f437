// ImmediateGLES: the vertex layouts immediate-mode drawing hands to GL on the OpenGL ES devices.
#pragma once

#include <cstddef>
#include <cstdint>

// One vertex as the ES 2.0 device sends it (124 bytes).
struct ImmediateVertexGLES
{
    float position[3];
    float normal[3];
    uint8_t color[4];          // red, green, blue, alpha
    float texCoords[8][3];     // units 0-7
};
static_assert(sizeof(ImmediateVertexGLES) == 124);
static_assert(offsetof(ImmediateVertexGLES, normal) == 12 && offsetof(ImmediateVertexGLES, color) == 24 &&
              offsetof(ImmediateVertexGLES, texCoords) == 28);

// The ES 3.0 device's vertex (412 bytes): the same first 124 bytes, then units 8-31.
struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412);
static_assert(offsetof(ImmediateVertexGLES30, texCoords) == 28);

// Vertices collected before a batch is drawn: a batch is cut once at least this many are there and the
// primitive is complete.
constexpr int32_t kImmediateFlushVertexCount = 2044;
