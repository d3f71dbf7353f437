// SpriteOutline: the outline paths and tight mesh of a sprite's pixels, cut from its texture and converted to the
// sprite's local units (pivot at the origin).
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector4.h"
#include "object/PPtr.h"

class Polygon2D;
class Texture2D;

// What outline generation needs of a sprite.
struct SpriteOutlineSource
{
    PPtr<Texture2D> texture;
    Rectf rect;                     // the sprite's rectangle in texture pixels
    Vector2f pivotOffset;           // pivot in pixels from the rectangle's centre
    float pixelsToUnits = 100.0f;
    uint32_t extrude = 0;           // the sprite's default outline extrusion in pixels
};

struct SpriteOutlineDesc
{
    SpriteOutlineSource sprite;
    int32_t alphaThreshold = 0;     // solid: alpha above it
    int32_t detectHoles = 0;        // 0: holes are filled
    int32_t extrude = 0;            // pixels the mask grows by; 0 acts as 1, at most 32
    int32_t mode = 1;               // simplification mode
    float detail = 0.0f;            // 0..1, more points towards 1; negative: chosen from the paths
};

// Receives a tight mesh: positions in local units (z 0, uv (0, 0)) and a triangle list whose winding suits the
// sprite renderer. Only called when triangles came out.
class SpriteMeshOutput
{
public:
    virtual ~SpriteMeshOutput() = default;
    virtual void ReplaceMesh(const Vector2f* positions, uint32_t vertexCount, const uint16_t* indices,
                             uint32_t indexCount) = 0;
};

// Each output is filled only when given.
struct SpriteOutlineOutputs
{
    Polygon2D* paths = nullptr;
    SpriteMeshOutput* mesh = nullptr;
    Rectf* rect = nullptr;              // bounds of the outlines in region pixels; (0, 0, w, h) without one
    Vector4f* uvTransform = nullptr;    // (ppu, offset x, ppu, offset y): local units to texture pixels
};

enum class SpriteOutlineResult
{
    Done,
    NoTexture,          // the reference does not resolve: nothing happened, nothing is said
    Unreadable,         // reported; the outputs are as they were
    MeshTooLarge,       // reported; the mesh output is as it was, the others are filled
};

// Nothing happens when the texture reference does not resolve. A texture without readable pixels is reported and
// leaves every output as it was; a mesh of more vertices than 16-bit indices reach is reported and not given.
SpriteOutlineResult GenerateSpriteOutline(const SpriteOutlineDesc& desc, const SpriteOutlineOutputs& outputs);

// The paths alone, mode 1; a negative extrude takes the sprite's own.
void GenerateSpriteOutlinePaths(const SpriteOutlineSource& sprite, int32_t alphaThreshold, int32_t detectHoles,
                                Polygon2D& outPaths, int32_t extrude, float detail);
