// SpriteTightMesh: a sprite's geometry that follows its alpha outline instead of its rectangle, with the texture
// rectangle it covers and the transform that maps it back onto the texture.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector4.h"
#include "textures/SpriteOutline.h"

struct SpriteTightMeshSettings
{
    int32_t alphaThreshold = 0;     // solid: alpha above it
    int32_t extrude = 1;            // pixels the outline keeps around the solid ones; 0 acts as 1, at most 32
    float detail = 0.25f;           // 0..1, more points towards 1; negative: chosen from the outline
};

struct SpriteTightMesh
{
    std::vector<Vector2f> positions;    // local units, pivot at the origin
    std::vector<uint16_t> indices;      // triangle list
    Rectf textureRect;                  // texture pixels the outline covers
    Vector2f textureRectOffset;         // textureRect's lower-left corner inside the sprite's rectangle, pixels
    Vector4f uvTransform;               // (ppu, x offset, ppu, y offset): local units to texture pixels
};

// Holes are left out of the mesh. Empty: no pixel is above the threshold, so there is nothing to draw; the other
// results are those of GenerateSpriteOutline.
enum class SpriteTightMeshResult
{
    Built,
    Empty,
    NoTexture,
    Unreadable,
    MeshTooLarge,
};

SpriteTightMeshResult BuildSpriteTightMesh(const SpriteOutlineSource& sprite, const SpriteTightMeshSettings& settings,
                                           SpriteTightMesh& outMesh);
