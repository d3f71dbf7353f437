// GUIClipState: the clip stack and GUI matrix of the running GUI call.
#include "text_gui/gui/GUIClipState.h"

#include "core/Log.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "render/CameraRegistry.h"
#include "render/RenderHelpers.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Push relies on nothing here, but SetMatrix tests both the given matrix and its inverse with it,
// since inverting finite but tiny values can still overflow to infinity.
bool IsFiniteMatrix(const Matrix4x4f& matrix)
{
    for (float value : matrix.m_Data)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Infinity passes this test. In Push an infinite left edge makes the clipped width infinity minus
// infinity, which is NaN, so Push tests its result as well as the rectangle it was given.
bool IsNaNRect(const Rectf& rect)
{
    return std::isnan(rect.x) || std::isnan(rect.y) || std::isnan(rect.width) || std::isnan(rect.height);
}

// Nearest whole number, 0 when negative, as a pixel count.
int32_t RoundSizeToPixels(float size)
{
    return std::max(0, GUIClipRoundToPixel(size));
}

// The size of what is drawn into: the active render texture, else the screen.
void TargetSize(float& outWidth, float& outHeight)
{
    // Both stay 0 when there is neither an active render texture nor a camera registry; Apply
    // checks for that before it divides by them.
    outWidth = 0.0f;
    outHeight = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        outWidth = static_cast<float>(active->GetWidth());
        outHeight = static_cast<float>(active->GetHeight());
        return;
    }
    if (const CameraRegistry* registry = GetCameraRegistryPtr())
    {
        outWidth = registry->GetWindowRect().width;
        outHeight = registry->GetWindowRect().height;
    }
}
}

// Treats the point as lying at z = 0 in a column-major matrix, with the translation in elements 12
// and 13, and divides by w so that perspective matrices work too.
Vector2f GUIClipTransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    // Written as a negated comparison so that a NaN w also ends here instead of reaching the
    // division.
    if (!(std::fabs(w) > 1e-7f))
        return Vector2f();
    return Vector2f((m[0] * p.x + m[4] * p.y + m[12]) / w, (m[1] * p.x + m[5] * p.y + m[13]) / w);
}

// Halves round up: 2.5 gives 3 and -2.5 gives -2.
int32_t GUIClipRoundToPixel(float value)
{
    // The sum is taken in double because in float 0.49999997 + 0.5 already rounds to 1, which
    // would turn a value below one half into 1.
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    // NaN fails both range comparisons below and would reach the cast, where converting it to an
    // integer is undefined; values outside the int32_t range are clamped for the same reason.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

GUIClipState::GUIClipState()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipState::Begin(GUIEventRecord& event)
{
    m_AbsoluteMouse = event.mousePosition;
    // Read before Apply overwrites the event: a mouse at x = 50 with a delta of 3 was at 47
    // before. Every later clip change works from these two stored points.
    m_PreviousAbsoluteMouse = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Entries.clear();
    GUIClipEntry root;
    // The corner and the scroll offset cancel out, so under the identity matrix root coordinates
    // equal absolute ones, while the area reaches from -10000 to 30000 on both axes.
    root.rect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    m_Entries.push_back(root);
    Apply(event, m_Entries.back());
}

void GUIClipState::End(GUIEventRecord& event)
{
    // An unbalanced stack is reported only for events that are neither ignored nor consumed.
    const int32_t type = event.Type();
    if (m_Entries.size() != 1 && type != kGUIEventIgnored && type != kGUIEventConsumed)
    {
        if (m_Entries.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Only the top goes, also when several are left: the next Begin empties the stack.
    if (!m_Entries.empty())
        m_Entries.pop_back();
    // Gives the event back its absolute position and the delta it had at Begin, up to float
    // rounding, whatever the clips made of them in between.
    event.mousePosition = m_AbsoluteMouse;
    event.delta = m_AbsoluteMouse - m_PreviousAbsoluteMouse;
}

void GUIClipState::Clear()
{
    m_Entries.clear();
}

void GUIClipState::Push(GUIEventRecord& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Entries.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    // A refused push leaves the stack and the event as they were.
    if (m_Entries.size() >= static_cast<size_t>(kMaxDepth))
    {
        char message[96];
        std::snprintf(message, sizeof(message), "GUIClip pushing beyond a depth of %d entries not allowed.",
                      kMaxDepth);
        ErrorString(message);
        return;
    }
    const GUIClipEntry parent = m_Entries.back();
    const Rectf& p = parent.rect;
    const Vector2f& ps = parent.scrollOffset;

    // The rectangle arrives in the parent's local coordinates; adding the parent's corner and
    // scroll offset makes it absolute, like the stored rectangles.
    const float ax = screenRect.x + p.x + ps.x;
    const float ay = screenRect.y + p.y + ps.y;
    const float right = ps.x + p.x + screenRect.x + screenRect.width;
    const float bottom = ps.y + p.y + screenRect.y + screenRect.height;

    GUIClipEntry entry;
    Rectf& r = entry.rect;
    r.x = ax >= p.x ? ax : p.x;
    r.y = ay >= p.y ? ay : p.y;
    // The outer max keeps the width from going negative when the child lies wholly outside: with a
    // parent from 100 to 300 and a child from 400 to 450, the right edge is 300, is raised to 400,
    // and the width is 0.
    const float clippedRight = std::max(std::min(right, p.x + p.width), r.x);
    const float clippedBottom = std::max(std::min(bottom, p.y + p.height), r.y);
    r.width = clippedRight - r.x;
    r.height = clippedBottom - r.y;
    // A rectangle with NaN clips nothing in: empty, at the parent's corner where its own corner is unknown.
    if (IsNaNRect(r) || IsNaNRect(screenRect))
    {
        if (std::isnan(r.x))
            r.x = p.x;
        if (std::isnan(r.y))
            r.y = p.y;
        // With no extent the half-open test in Apply can never report the mouse as inside.
        r.width = 0.0f;
        r.height = 0.0f;
    }

    // What the parent cut off at its left or top edge moves into the scroll offset.
    entry.scrollOffset.x = ax < p.x ? scrollOffset.x + (ax - p.x) : scrollOffset.x;
    // With the parent's top at 100 and the child's at 80, the clipped top is 100 and the offset
    // drops by 20, so local y = 0 still means absolute 80.
    entry.scrollOffset.y = ay < p.y ? scrollOffset.y + (ay - p.y) : scrollOffset.y;

    if (resetOffset)
        entry.renderOffset = Vector2f(entry.scrollOffset.x + r.x + renderOffset.x,
                                      entry.scrollOffset.y + r.y + renderOffset.y);
    else
        entry.renderOffset = parent.renderOffset + renderOffset;

    m_Entries.push_back(entry);
    Apply(event, m_Entries.back());
}

void GUIClipState::Pop(GUIEventRecord& event)
{
    // The root entry can't be popped here; End removes it.
    if (m_Entries.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Entries.pop_back();
    // Applying the parent again brings the mouse, the visible rectangle and, while drawing, the
    // projection back to its coordinates.
    Apply(event, m_Entries.back());
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Entries.empty())
        return Vector2f();
    // The GUI matrix comes first, then the clip's offsets: under the identity matrix, a corner at
    // y = 100 with a scroll offset of -20 takes local y = 5 to 85.
    const GUIClipEntry& top = m_Entries.back();
    return GUIClipTransformPoint(m_Matrix, point) + top.scrollOffset + Vector2f(top.rect.x, top.rect.y);
}

Vector2f GUIClipState::Clip(const Vector2f& absolutePoint) const
{
    if (m_Entries.empty())
        return Vector2f();
    const GUIClipEntry& top = m_Entries.back();
    return GUIClipTransformPoint(m_InverseMatrix, absolutePoint) - top.scrollOffset -
           Vector2f(top.rect.x, top.rect.y);
}

void GUIClipState::SetMatrix(GUIEventRecord& event, const Matrix4x4f& matrix)
{
    // Inverted into a local so that a rejected matrix leaves the stored pair untouched and still
    // matching.
    Matrix4x4f inverse;
    if (!IsFiniteMatrix(matrix) || !Matrix4x4f::InvertGeneral(matrix, inverse) || !IsFiniteMatrix(inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    // Mouse and projection depend on the matrix, so the current clip is applied again at once.
    if (!m_Entries.empty())
        Apply(event, m_Entries.back());
}

void GUIClipState::Apply(GUIEventRecord& event, const GUIClipEntry& entry, float scaleX, float scaleY)
{
    // The entry may live in m_Entries; copied so nothing below depends on the vector.
    const GUIClipEntry e = entry;
    if (!m_Entries.empty())
    {
        // Starts from the stored absolute point, not from the event, so repeated pushes and pops
        // do not build up offsets. Clip reads the top of the stack, so the entry passed in has to
        // be that top.
        event.mousePosition = Clip(m_AbsoluteMouse);
        const Vector2f t = GUIClipTransformPoint(m_InverseMatrix, m_AbsoluteMouse);
        // The far edges are excluded, so a point on the border between two adjoining clips is
        // inside only one.
        const bool inside = e.rect.x <= t.x && t.x < e.rect.x + e.rect.width && e.rect.y <= t.y &&
                            t.y < e.rect.y + e.rect.height;
        m_MouseInside = inside ? -1 : 0;
        // A wheel event keeps its delta. For others the clip offsets cancel out and only the
        // matrix counts: at a GUI scale of 2, a move of 10 pixels becomes 5.
        if (event.Type() != kGUIEventWheelScroll)
            event.delta = event.mousePosition - Clip(m_PreviousAbsoluteMouse);
    }
    // In local coordinates: a scroll offset of -20 means the first 20 units are cut off, so the
    // visible part starts at 20.
    m_VisibleRect = Rectf(-e.scrollOffset.x, -e.scrollOffset.y, e.rect.width, e.rect.height);

    if (event.Type() != kGUIEventDraw)
        return;
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    const float ix = static_cast<float>(GUIClipRoundToPixel(e.rect.x - e.renderOffset.x));
    const float iy = static_cast<float>(GUIClipRoundToPixel(e.rect.y - e.renderOffset.y));
    const float w = static_cast<float>(RoundSizeToPixels(e.rect.width));
    const float h = static_cast<float>(RoundSizeToPixels(e.rect.height));
    float targetWidth = 0.0f;
    float targetHeight = 0.0f;
    TargetSize(targetWidth, targetHeight);
    // Without a target there is nothing to map onto.
    if (!(targetWidth > 0.0f) || !(targetHeight > 0.0f))
        return;
    // The viewport spans the whole target, so the clip's size and place must come from the matrix.
    // With a width of 200 on an 800 target, sx is 0.25; an origin of 100 becomes 25, and 25 of 200
    // is the same eighth as 100 of 800.
    const float sx = w / targetWidth * scaleX;
    const float sy = h / targetHeight * scaleY;

    const Vector2f origin = GUIClipTransformPoint(m_Matrix, Vector2f(ix, iy));
    Matrix4x4f local;
    local.SetScale(Vector3f(sx, sy, 1.0f));
    local[12] = origin.x * sx;
    local[13] = origin.y * sy;

    GfxRectInt viewport;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = GUIClipRoundToPixel(targetWidth);
    viewport.height = GUIClipRoundToPixel(targetHeight);
    device->SetViewport(viewport);

    const Vector2f scrolled = GUIClipTransformPoint(m_Matrix, Vector2f(-e.scrollOffset.x, -e.scrollOffset.y));
    const float left = scrolled.x * sx;
    const float top = scrolled.y * sy;
    Matrix4x4f clipMatrix;
    MultiplyMatrix4x4(local, m_Matrix, clipMatrix);
    // The larger value is passed as the bottom, which makes y grow downwards.
    LoadProjection(clipMatrix, left, left + static_cast<float>(GUIClipRoundToPixel(e.rect.width)),
                   top + static_cast<float>(GUIClipRoundToPixel(e.rect.height)), top);
}

void GUIClipState::LoadProjection(const Matrix4x4f& clipMatrix, float left, float right, float bottom, float top)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    Matrix4x4f ortho;
    ortho.SetOrtho(left, right, bottom, top, -1.0f, 100.0f);
    Matrix4x4f projection;
    MultiplyMatrix4x4(ortho, clipMatrix, projection);
    ApplyHalfTexelOffset(*device, true, projection);
    device->SetProjectionMatrix(projection);
    Matrix4x4f identity;
    // The GUI matrix is already part of the projection, so the view has to stay identity or
    // positions would be transformed further.
    device->SetViewMatrix(identity.SetIdentity());
}
