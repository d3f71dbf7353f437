// GUIClipState: the clip stack and GUI matrix of the running GUI call. Every change of the innermost clip moves
// the current event's pointer into the clip's local space and, on draw events, points the device at the clip.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Rect.h"
#include "core/Vector2.h"

#include <cstdint>
#include <vector>

struct GUIEventRecord;

struct GUIClipEntry
{
    Rectf rect;            // absolute and already cut to the parent
    Vector2f scrollOffset;  // local origin relative to rect's corner; grows by what the parent cut off
    Vector2f renderOffset;  // where drawing for this entry has its origin
};

class GUIClipState
{
public:
    // Deeper pushes are refused, so a script that never pops cannot exhaust memory.
    static constexpr int32_t kMaxDepth = 4096;

    GUIClipState();

    // Brackets one GUI call: the root entry (local equals screen) and identity matrices; End checks the balance.
    void Begin(GUIEventRecord& event);
    void End(GUIEventRecord& event);
    // Empties the stack without checks (after a script exception).
    void Clear();

    void Push(GUIEventRecord& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(GUIEventRecord& event);

    // Local point to screen, and back; (0, 0) with an empty stack.
    Vector2f Unclip(const Vector2f& point) const;
    Vector2f Clip(const Vector2f& absolutePoint) const;

    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    const Matrix4x4f& GetInverseMatrix() const { return m_InverseMatrix; }
    // A matrix without an inverse (or with NaN or infinite elements) is refused and the current one kept.
    void SetMatrix(GUIEventRecord& event, const Matrix4x4f& matrix);

    // The innermost entry becomes current: pointer into its space and, for draw events, the device set-up.
    void Apply(GUIEventRecord& event, const GUIClipEntry& entry, float scaleX = 1.0f, float scaleY = 1.0f);

    int32_t GetDepth() const { return static_cast<int32_t>(m_Entries.size()); }
    const GUIClipEntry& GetEntry(int32_t index) const { return m_Entries[static_cast<size_t>(index)]; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMouse; }

private:
    void LoadProjection(const Matrix4x4f& clipMatrix, float left, float right, float bottom, float top);

    std::vector<GUIClipEntry> m_Entries;  // index 0 is the root while a GUI call runs
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMouse;          // the event's screen-space pointer, saved by Begin
    Vector2f m_PreviousAbsoluteMouse;  // the absolute pointer minus the event's delta
    Rectf m_VisibleRect;               // (-scroll.x, -scroll.y, width, height) of the innermost entry
    int32_t m_MouseInside = 0;         // 0 or -1
};

// The GUI's perspective point transform (z = 0); (0, 0) when |w| is not above 1e-7.
Vector2f GUIClipTransformPoint(const Matrix4x4f& matrix, const Vector2f& point);
// floor(value + 0.5) as a whole pixel: NaN gives 0 and values beyond the int range saturate.
int32_t GUIClipRoundToPixel(float value);
