// Polygon2D: a set of closed 2D paths in local units (the last point joins the first); the shape store of polygon
// colliders and the output of sprite outline generation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LabeledArray.h"
#include "core/Vector2.h"

class Sprite;
struct SpriteOutlineSource;

class Polygon2D
{
public:
    using Path = LabeledArray<Vector2f>;

    // The default shape: one path (-1, -1), (-1, 1), (1, 1), (1, -1).
    Polygon2D();
    Polygon2D(const Polygon2D&) = delete;
    Polygon2D& operator=(const Polygon2D&) = delete;

    void Reset();
    int32_t GetPathCount() const { return static_cast<int32_t>(m_Paths.size()); }
    const Path& GetPath(int32_t index) const { return *m_Paths[index]; }
    // Extra paths are destroyed, new paths are empty; a negative count leaves no path.
    void SetPathCount(int32_t count);
    // Copies the points into path index; index 0 of a polygon without paths makes the first path. An index out of
    // range is reported and changes nothing.
    void SetPath(int32_t index, const Path& points);
    // Replaces the paths by the outline of the sprite's alpha (extrude 1), each point moved by offset.
    void GenerateFromSprite(const SpriteOutlineSource& sprite, Vector2f offset, int32_t alphaThreshold,
                            int32_t detectHoles, float detail);
    void GenerateFromSprite(const Sprite& sprite, Vector2f offset, int32_t alphaThreshold, int32_t detectHoles,
                            float detail);
    // Every point of every path moved by offset.
    void Translate(Vector2f offset);

private:
    std::vector<std::unique_ptr<Path>> m_Paths;
};
