// Rect: the script API's rectangle, laid out as the engine's Rectf: the corner with the smallest coordinates and
// the extent, which may be negative. Its equality has no tolerance, unlike the vectors'. Only the text form
// allocates.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector2;
struct Vector3;

// The stored field names are the script class's own; they are x, y, width and height.
struct Rect {
    float m_XMin = 0, m_YMin = 0, m_Width = 0, m_Height = 0;

    void Construct(float x, float y, float width, float height);
    void Assign(float x, float y, float width, float height);
    void Set(float x, float y, float width, float height);
    // (xMin, yMin, xMax - xMin, yMax - yMin): a maximum below the minimum gives a negative extent.
    static Rect FromMinMax(float xMin, float yMin, float xMax, float yMax);

    float GetX() const;
    void SetX(float value);
    float GetY() const;
    void SetY(float value);
    float GetWidth() const;
    void SetWidth(float value);
    float GetHeight() const;
    void SetHeight(float value);
    Vector2 GetPosition() const;
    Vector2 GetSize() const;
    // (x + width * 0.5, y + height * 0.5)
    Vector2 GetCenter() const;
    float GetXMin() const;
    float GetYMin() const;
    // width + x, height + y
    float GetXMax() const;
    float GetYMax() const;

    // x <= p.x < x + width and y <= p.y < y + height: the minimum edges inside, the maximum edges outside. A
    // negative extent contains no point, and a NaN coordinate fails.
    bool ContainsPoint(Vector2 point) const;
    // The same on p.x and p.y; p.z is ignored.
    bool ContainsPoint3(Vector3 point) const;

    // Every field equal by plain float comparison: any NaN makes Equal false and NotEqual true.
    static bool Equal(Rect lhs, Rect rhs);
    static bool NotEqual(Rect lhs, Rect rhs);
    // Exact comparison against a boxed Rect, fields in the order x, y, width, height; NaN equals NaN.
    bool EqualsObject(ravlex::Object* other) const;
    // h(x) ^ (h(width) << 2) ^ (h(y) >> 2) ^ (h(height) >> 1)
    int32_t Hash() const;
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Rect)
