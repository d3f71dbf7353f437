// View: a rectangle in a tree of views: geometry, hierarchy, autoresizing, layout passes, touches and first responder.
//
// Views are shared objects (std::shared_ptr): a superview holds its subviews, a view controller its view,
// and a view borrows its superview. Geometry follows the platform: the frame is the bounds' size placed
// around the centre in the superview's coordinates, after the transform.
#pragma once

#include "kits/ios/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ioskit
{
class Event;
class Touch;
class ViewController;
class CVPixelBuffer;
class Window;

using TouchSet = std::vector<Touch*>;  // in a stable order: the order the touches began

enum AutoresizingMask : uint32_t
{
    kAutoresizingNone = 0,
    kAutoresizingFlexibleLeftMargin = 1,
    kAutoresizingFlexibleWidth = 2,
    kAutoresizingFlexibleRightMargin = 4,
    kAutoresizingFlexibleTopMargin = 8,
    kAutoresizingFlexibleHeight = 16,
    kAutoresizingFlexibleBottomMargin = 32,
};

constexpr uint64_t kAccessibilityTraitAllowsDirectInteraction = 1u << 13;

// A colour of 0 to 1 components; alpha 0 is clear.
struct Color
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

class View : public std::enable_shared_from_this<View>
{
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry, in points.
    Rect Frame() const;
    void SetFrame(const Rect& frame);
    const Rect& Bounds() const { return m_Bounds; }
    void SetBounds(const Rect& bounds);
    Point Center() const { return m_Center; }
    void SetCenter(Point center) { m_Center = center; }
    const AffineTransform& Transform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }
    double ContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(double scale) { m_ContentScaleFactor = scale > 0.0 ? scale : 1.0; }
    uint32_t AutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }
    bool AutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }

    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    // 0 (transparent) to 1; a view of alpha 0 and its subviews are not drawn.
    double Alpha() const { return m_Alpha; }
    void SetAlpha(double alpha) { m_Alpha = alpha < 0.0 ? 0.0 : (alpha > 1.0 ? 1.0 : alpha); }
    bool IsOpaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    bool ClipsToBounds() const { return m_ClipsToBounds; }
    void SetClipsToBounds(bool clips) { m_ClipsToBounds = clips; }
    // An application's number for the view; 0 by default.
    int64_t Tag() const { return m_Tag; }
    void SetTag(int64_t tag) { m_Tag = tag; }
    // This view when it has the tag, else the first of its subviews' trees, depth first; null when none has.
    View* ViewWithTag(int64_t tag);
    // The layer's border, drawn inside the bounds over the content (width in points; 0: none), and its corner
    // radius (kept, not drawn: the composition draws square corners).
    double BorderWidth() const { return m_BorderWidth; }
    void SetBorderWidth(double width) { m_BorderWidth = width > 0.0 ? width : 0.0; }
    double CornerRadius() const { return m_CornerRadius; }
    void SetCornerRadius(double radius) { m_CornerRadius = radius > 0.0 ? radius : 0.0; }
    const Color& BorderColor() const { return m_BorderColor; }
    void SetBorderColor(const Color& color) { m_BorderColor = color; }
    bool IsUserInteractionEnabled() const { return m_UserInteractionEnabled; }
    void SetUserInteractionEnabled(bool enabled) { m_UserInteractionEnabled = enabled; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool element) { m_AccessibilityElement = element; }
    uint64_t AccessibilityTraits() const { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }

    // An image the view shows over its frame, scaled into it (null: none). Views whose layer draws by itself
    // (a movie) answer their current frame.
    virtual std::shared_ptr<CVPixelBuffer> ContentImage() const { return m_ContentImage; }
    void SetContentImage(std::shared_ptr<CVPixelBuffer> image) { m_ContentImage = std::move(image); }
    // Filled under the content image and the subviews; clear by default.
    const Color& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }

    // Hierarchy. Adding a view that has another superview moves it; adding it to itself or to one of its
    // own subviews is refused.
    View* Superview() const { return m_Superview; }
    const std::vector<std::shared_ptr<View>>& Subviews() const { return m_Subviews; }
    bool AddSubview(const std::shared_ptr<View>& view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);
    bool IsDescendantOf(const View* view) const;
    // The window this view is in, null when it is in none.
    Window* GetWindow();
    virtual bool IsWindow() const { return false; }
    // The controller whose view this is, null for other views.
    ViewController* GetViewController() const { return m_ViewController; }

    // Layout: a view marked for layout is laid out at the end of the run-loop turn (or by LayoutIfNeeded).
    // A bounds size change marks it and, with autoresizing, resizes its subviews by their masks.
    void SetNeedsLayout();
    bool NeedsLayout() const { return m_NeedsLayout; }
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}
    // Lays out every view of every window that is marked; the run loop calls this at the end of each turn.
    static void RunLayoutPass();

    // Coordinates: to or from another view of the same window (null: the window's coordinates).
    Point ConvertPointToView(Point point, const View* view) const;
    Point ConvertPointFromView(Point point, const View* view) const;
    Rect ConvertRectToView(const Rect& rect, const View* view) const;
    Rect ConvertRectFromView(const Rect& rect, const View* view) const;
    // The deepest visible, interactive view under a point in this view's coordinates; null when outside.
    View* HitTest(Point point);
    bool PointInside(Point point) const { return m_Bounds.Contains(point); }

    // Touches; the default passes them up to the superview.
    virtual void TouchesBegan(const TouchSet& touches, const Event& event);
    virtual void TouchesMoved(const TouchSet& touches, const Event& event);
    virtual void TouchesEnded(const TouchSet& touches, const Event& event);
    virtual void TouchesCancelled(const TouchSet& touches, const Event& event);

    // First responder: at most one view at a time.
    virtual bool CanBecomeFirstResponder() const { return false; }
    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;
    static View* FirstResponder();

    // Animations of view changes are off here; the switch is kept because callers turn it around rotations.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

protected:
    virtual void DidBecomeFirstResponder() {}
    virtual void DidResignFirstResponder() {}

private:
    std::shared_ptr<CVPixelBuffer> m_ContentImage;
    Color m_BackgroundColor;
    friend class ViewController;
    void ResizeSubviews(const Size& oldSize);
    void LayoutTree();
    Point ToSuperview(Point point) const;
    Point FromSuperview(Point point) const;
    Point ToWindow(Point point) const;
    Point FromWindow(Point point) const;

    Point m_Center;
    Rect m_Bounds;
    AffineTransform m_Transform;
    double m_ContentScaleFactor = 1.0;
    uint32_t m_AutoresizingMask = kAutoresizingNone;
    bool m_AutoresizesSubviews = true;
    bool m_Hidden = false;
    double m_Alpha = 1.0;
    bool m_Opaque = true;
    bool m_ClipsToBounds = false;
    int64_t m_Tag = 0;
    double m_BorderWidth = 0.0;
    double m_CornerRadius = 0.0;
    Color m_BorderColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_UserInteractionEnabled = true;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    bool m_NeedsLayout = false;
    uint64_t m_AccessibilityTraits = 0;
    View* m_Superview = nullptr;                     // borrowed
    ViewController* m_ViewController = nullptr;      // borrowed; set by the controller
    std::vector<std::shared_ptr<View>> m_Subviews;   // back to front
};
}
