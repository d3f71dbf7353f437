// Polygon2D: the default square, path count and path replacement, and paths from a sprite's outline.
#include "textures/Polygon2D.h"

#include <cstring>

#include "core/Log.h"
#include "textures/Sprite.h"
#include "textures/SpriteOutline.h"

Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    SetPathCount(1);
    Path& path = *m_Paths[0];
    // SetPathCount keeps an existing first path with its points, so they have to go before the
    // square is added.
    path.FreeStorage();
    path.Reserve(4);
    // A 2 x 2 square around the origin, clockwise from the lower left with y up.
    path.PushBack(Vector2f(-1.0f, -1.0f));
    path.PushBack(Vector2f(-1.0f, 1.0f));
    path.PushBack(Vector2f(1.0f, 1.0f));
    path.PushBack(Vector2f(1.0f, -1.0f));
}

void Polygon2D::SetPathCount(int32_t count)
{
    // A negative count is taken as 0.
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    if (wanted < m_Paths.size())
    {
        // Drops paths from the end; the others keep their points.
        m_Paths.resize(wanted);
        return;
    }
    // Each path is allocated on its own, so growing the vector does not move existing paths.
    while (m_Paths.size() < wanted)
        m_Paths.push_back(std::make_unique<Path>(kMemDynamicArray));
}

void Polygon2D::SetPath(int32_t index, const Path& points)
{
    // Only index 0 creates a missing path; others must already exist.
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    if (index < 0 || index >= GetPathCount())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& path = *m_Paths[index];
    // Setting a path to itself must stop here, as emptying it below would lose the points.
    if (&path == &points)
        return;
    path.ResizeDown(0);
    if (points.Empty())
        return;
    Vector2f* slots = path.AppendSlots(points.Size());
    if (slots != nullptr)
        memcpy(static_cast<void*>(slots), points.Data(), points.Size() * sizeof(Vector2f));
}

void Polygon2D::GenerateFromSprite(const SpriteOutlineSource& sprite, Vector2f offset, int32_t alphaThreshold,
                                   int32_t detectHoles, float detail)
{
    // Old paths go first, so none remains when the new outline has fewer.
    SetPathCount(0);
    GenerateSpriteOutlinePaths(sprite, alphaThreshold, detectHoles, *this, 0, detail);
    if (offset.x != 0.0f || offset.y != 0.0f)
        Translate(offset);
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, Vector2f offset, int32_t alphaThreshold, int32_t detectHoles,
                                   float detail)
{
    GenerateFromSprite(sprite.GetOutlineSource(), offset, alphaThreshold, detectHoles, detail);
}

void Polygon2D::Translate(Vector2f offset)
{
    for (std::unique_ptr<Path>& path : m_Paths)
        for (Vector2f& point : *path)
            point = point + offset;
}
