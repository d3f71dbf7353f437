// View: a rectangle in a tree of views: geometry, hierarchy, autoresizing, layout passes, touches and first responder.
#include "kits/ios/View.h"

#include "kits/ios/RunLoop.h"
#include "kits/ios/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ioskit
{
namespace
{
// Maintains a tree of rectangles and carries layout, coordinate conversion, touches and keyboard
// focus through it. A view stores its centre, bounds and transform, and its frame is computed from
// them. A size change goes through SetBounds, which adjusts the subviews and marks the view;
// marked views are laid out when the main run loop ends its turn, or earlier by LayoutIfNeeded.
// Superviews own their subviews, while m_Superview and s_FirstResponderView are raw pointers that
// must be cleared before their target goes away.
View* s_FirstResponderView = nullptr;
std::atomic<bool> s_ViewAnimationsEnabled{true};

// Layout passes hang off the main run loop's turn ends, registered once for the process.
void ViewEnsureLayoutObserver()
{
    // The static's initializer runs once however often the function is called, so a single
    // observer serves all views.
    static const bool registered = [] {
        RunLoop::Main().AddTurnEndObserver([] { View::RunLayoutPass(); });
        return true;
    }();
    (void)registered;
}

// New sizes of one axis of an autoresized view: the change is shared by the flexible parts in proportion
// to their current sizes (equally when they are all zero).
void ViewAutoresizeAxis(double delta, bool flexibleLow, bool flexibleSize, bool flexibleHigh, double& low, double& size,
                        double& high)
{
    const int flexibleCount = int(flexibleLow) + int(flexibleSize) + int(flexibleHigh);
    if (flexibleCount == 0 || delta == 0.0)
        return;
    // Only flexible parts count towards the total. With delta 100, a flexible low of 20 and a
    // flexible size of 80, the shares are 20 and 80, giving 40 and 160, while a fixed high keeps
    // its value.
    const double total = (flexibleLow ? low : 0.0) + (flexibleSize ? size : 0.0) + (flexibleHigh ? high : 0.0);
    auto share = [&](bool flexible, double current) {
        if (!flexible)
            return 0.0;
        return total > 0.0 ? delta * current / total : delta / flexibleCount;
    };
    const double lowShare = share(flexibleLow, low);
    const double sizeShare = share(flexibleSize, size);
    const double highShare = share(flexibleHigh, high);
    low += lowShare;
    size += sizeShare;
    high += highShare;
}
}

// The box around a rectangle's four corners after mapping each.
template <class Mapping>
static Rect ViewBoundingBox(const Rect& rect, Mapping map)
{
    const Point corners[4] = {rect.origin, {rect.MaxX(), rect.MinY()}, {rect.MinX(), rect.MaxY()}, {rect.MaxX(), rect.MaxY()}};
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const Point p = map(corners[i]);
        // The first corner seeds all four limits; starting from the zeros above would stretch the
        // box to include the origin.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    return MakeRect(minX, minY, maxX - minX, maxY - minY);
}

View::View(const Rect& frame)
{
    SetFrame(frame);
}

View::~View()
{
    if (s_FirstResponderView == this)
        s_FirstResponderView = nullptr;
    // Subviews can outlive this view through other shared pointers, and their back pointer would
    // then dangle.
    for (const auto& subview : m_Subviews)
        subview->m_Superview = nullptr;
}

Rect View::Frame() const
{
    const double halfWidth = m_Bounds.size.width * 0.5;
    const double halfHeight = m_Bounds.size.height * 0.5;
    // Without a transform the frame follows directly: centre (50, 40) with bounds of 20 by 10
    // gives origin (40, 35).
    if (m_Transform == AffineTransform::Identity())
        return MakeRect(m_Center.x - halfWidth, m_Center.y - halfHeight, m_Bounds.size.width, m_Bounds.size.height);
    // The bounding box of the turned rectangle.
    return ViewBoundingBox(MakeRect(-halfWidth, -halfHeight, m_Bounds.size.width, m_Bounds.size.height), [this](Point p) {
        const Point turned = m_Transform.Apply(p);
        return Point{turned.x + m_Center.x, turned.y + m_Center.y};
    });
}

void View::SetFrame(const Rect& frame)
{
    m_Center = Point{frame.origin.x + frame.size.width * 0.5, frame.origin.y + frame.size.height * 0.5};
    // The bounds origin is carried over, so moving or resizing a view keeps the offset of its
    // inner coordinates.
    SetBounds(Rect{m_Bounds.origin, frame.size});
}

void View::SetBounds(const Rect& bounds)
{
    const Size oldSize = m_Bounds.size;
    m_Bounds = bounds;
    // A change of origin alone shifts the content but needs no resizing and no layout.
    if (oldSize != bounds.size)
    {
        // m_Bounds already holds the new size here; ResizeSubviews reads it from there and gets
        // only the old one as an argument.
        if (m_AutoresizesSubviews)
            ResizeSubviews(oldSize);
        SetNeedsLayout();
    }
}

void View::ResizeSubviews(const Size& oldSize)
{
    const double deltaWidth = m_Bounds.size.width - oldSize.width;
    const double deltaHeight = m_Bounds.size.height - oldSize.height;
    for (const auto& subview : m_Subviews)
    {
        const uint32_t mask = subview->m_AutoresizingMask;
        if (mask == kAutoresizingNone)
            continue;
        Rect frame = subview->Frame();
        double left = frame.origin.x;
        double width = frame.size.width;
        // The far margins are not stored, so they are worked out from the old size. In a width of
        // 100, a subview at 10 with width 30 has 60 on its right; if the width grows to 200 with
        // only the left margin flexible, the subview moves to 110 and the 60 remain.
        double right = oldSize.width - frame.MaxX();
        double top = frame.origin.y;
        double height = frame.size.height;
        double bottom = oldSize.height - frame.MaxY();
        ViewAutoresizeAxis(deltaWidth, mask & kAutoresizingFlexibleLeftMargin, mask & kAutoresizingFlexibleWidth,
                           mask & kAutoresizingFlexibleRightMargin, left, width, right);
        ViewAutoresizeAxis(deltaHeight, mask & kAutoresizingFlexibleTopMargin, mask & kAutoresizingFlexibleHeight,
                           mask & kAutoresizingFlexibleBottomMargin, top, height, bottom);
        // A changed size passes through SetBounds again, so the resizing carries on down into the
        // subview's own subviews.
        subview->SetFrame(MakeRect(left, top, width, height));
    }
}

bool View::AddSubview(const std::shared_ptr<View>& view)
{
    // Adding an ancestor would close a loop, and the walks along m_Superview would then never end.
    if (view == nullptr || view.get() == this || IsDescendantOf(view.get()))
        return false;
    if (view->m_Superview == this)
    {
        BringSubviewToFront(view.get());
        return true;
    }
    const std::shared_ptr<View> keep = view;
    // The view leaves its old superview before it joins this one. This also makes a first
    // responder within the moved subtree resign.
    view->RemoveFromSuperview();
    m_Subviews.push_back(view);
    view->m_Superview = this;
    SetNeedsLayout();
    // Marks are not passed down, and LayoutTree calls LayoutSubviews only on marked views, so the
    // added view needs its own mark.
    view->SetNeedsLayout();
    return true;
}

void View::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    // The test covers the whole subtree, because a responder deeper down leaves the tree along
    // with this view.
    if (s_FirstResponderView != nullptr && (s_FirstResponderView == this || s_FirstResponderView->IsDescendantOf(this)))
        s_FirstResponderView->ResignFirstResponder();
    // The superview may hold the last reference; keep this view alive until the function returns.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    // The pointer is saved because the member is cleared before the superview's list is updated.
    View* superview = m_Superview;
    m_Superview = nullptr;
    std::erase_if(superview->m_Subviews, [this](const std::shared_ptr<View>& v) { return v.get() == this; });
    superview->SetNeedsLayout();
}

void View::BringSubviewToFront(View* view)
{
    const auto found = std::find_if(m_Subviews.begin(), m_Subviews.end(), [view](const auto& v) { return v.get() == view; });
    if (found == m_Subviews.end())
        return;
    // The view moves to the end and later ones shift down by one: bringing A forward turns A, B, C
    // into B, C, A. The end of the list is the front, which HitTest relies on.
    std::rotate(found, found + 1, m_Subviews.end());
}

bool View::IsDescendantOf(const View* view) const
{
    // The walk starts at the view itself, so a view counts as its own descendant; a null argument
    // gives false.
    for (const View* v = this; v != nullptr; v = v->m_Superview)
    {
        if (v == view)
            return true;
    }
    return false;
}

View* View::ViewWithTag(int64_t tag)
{
    if (m_Tag == tag)
        return this;
    // The search is depth first: the first subview's whole subtree is tried before the second
    // subview, and the first match wins when tags repeat.
    for (const auto& subview : m_Subviews)
        if (View* found = subview->ViewWithTag(tag))
            return found;
    return nullptr;
}

Window* View::GetWindow()
{
    View* top = this;
    while (top->m_Superview != nullptr)
        top = top->m_Superview;
    // The unchecked cast relies on IsWindow being true only for real Window objects.
    return top->IsWindow() ? static_cast<Window*>(top) : nullptr;
}

void View::SetNeedsLayout()
{
    ViewEnsureLayoutObserver();
    // Only a mark is set, so many changes within one turn lead to a single layout.
    m_NeedsLayout = true;
}

void View::LayoutIfNeeded()
{
    LayoutTree();
}

void View::LayoutTree()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a SetNeedsLayout made during LayoutSubviews survives for the
        // next pass.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // A copy: layout may add or remove subviews.
    const std::vector<std::shared_ptr<View>> subviews = m_Subviews;
    // Subviews are visited even when this view was not marked, because a mark does not travel up
    // to its ancestors. The copied pointers also keep a subview alive if layout removes it.
    for (const auto& subview : subviews)
        subview->LayoutTree();
}

void View::RunLayoutPass()
{
    // The pass starts from windows, so a view outside any window keeps its mark until
    // LayoutIfNeeded reaches it.
    for (Window* window : Window::AllWindows())
        window->LayoutTree();
}

Point View::ToSuperview(Point point) const
{
    // The transform works around the middle of the bounds, so the point is first measured from
    // there. With bounds origin (0, 50), size 100 by 100 and centre (50, 50), the point (10, 60)
    // becomes (-40, -40) and, untransformed, lands at (10, 10).
    const Point local{point.x - m_Bounds.origin.x - m_Bounds.size.width * 0.5,
                      point.y - m_Bounds.origin.y - m_Bounds.size.height * 0.5};
    const Point turned = m_Transform.Apply(local);
    return Point{turned.x + m_Center.x, turned.y + m_Center.y};
}

Point View::FromSuperview(Point point) const
{
    // The steps of ToSuperview are undone in reverse order: first the centre, then the transform,
    // then the bounds offset.
    const Point local = m_Transform.Invert().Apply(Point{point.x - m_Center.x, point.y - m_Center.y});
    return Point{local.x + m_Bounds.origin.x + m_Bounds.size.width * 0.5, local.y + m_Bounds.origin.y + m_Bounds.size.height * 0.5};
}

// A window's coordinates are its own; a view outside any window counts its top-most ancestor as the window.
Point View::ToWindow(Point point) const
{
    const View* view = this;
    while (view->m_Superview != nullptr)
    {
        point = view->ToSuperview(point);
        view = view->m_Superview;
    }
    return point;
}

Point View::FromWindow(Point point) const
{
    std::vector<const View*> chain;
    for (const View* view = this; view->m_Superview != nullptr; view = view->m_Superview)
        chain.push_back(view);
    // The chain was collected from this view upwards, but the conversion has to begin at the
    // outermost view, hence the reverse walk. The top-most ancestor is left out because its
    // coordinates are the starting ones.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->FromSuperview(point);
    return point;
}

Point View::ConvertPointToView(Point point, const View* view) const
{
    const Point inWindow = ToWindow(point);
    // A null view stands for window coordinates. Two views need the same top-most ancestor for the
    // result to relate them.
    return view != nullptr ? view->FromWindow(inWindow) : inWindow;
}

Point View::ConvertPointFromView(Point point, const View* view) const
{
    const Point inWindow = view != nullptr ? view->ToWindow(point) : point;
    return FromWindow(inWindow);
}

Rect View::ConvertRectToView(const Rect& rect, const View* view) const
{
    // The result is the box around the mapped corners, so under a rotation it can be larger than
    // the rectangle itself.
    return ViewBoundingBox(rect, [&](Point p) { return ConvertPointToView(p, view); });
}

Rect View::ConvertRectFromView(const Rect& rect, const View* view) const
{
    return ViewBoundingBox(rect, [&](Point p) { return ConvertPointFromView(p, view); });
}

View* View::HitTest(Point point)
{
    // As on the device, a view all but transparent takes no touches.
    if (m_Hidden || m_Alpha < 0.01 || !m_UserInteractionEnabled || !PointInside(point))
        return nullptr;
    // Searched from the end, so of overlapping subviews the front one gets the touch. Since this
    // view has already accepted the point, a subview is not hit where PointInside rejected it.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        if (View* hit = (*it)->HitTest((*it)->FromSuperview(point)))
            return hit;
    }
    return this;
}

void View::TouchesBegan(const TouchSet& touches, const Event& event)
{
    // The default passes the touches one level up, and they are dropped at the top of the tree;
    // the other three phases do the same.
    if (m_Superview != nullptr)
        m_Superview->TouchesBegan(touches, event);
}

void View::TouchesMoved(const TouchSet& touches, const Event& event)
{
    if (m_Superview != nullptr)
        m_Superview->TouchesMoved(touches, event);
}

void View::TouchesEnded(const TouchSet& touches, const Event& event)
{
    if (m_Superview != nullptr)
        m_Superview->TouchesEnded(touches, event);
}

void View::TouchesCancelled(const TouchSet& touches, const Event& event)
{
    if (m_Superview != nullptr)
        m_Superview->TouchesCancelled(touches, event);
}

bool View::BecomeFirstResponder()
{
    if (s_FirstResponderView == this)
        return true;
    // Asked before anything changes, so a refusal leaves the current responder in place.
    if (!CanBecomeFirstResponder())
        return false;
    // The old responder learns of its resignation with this view already in place, so a hand-over between
    // two text inputs keeps the keyboard up.
    View* old = s_FirstResponderView;
    s_FirstResponderView = this;
    if (old != nullptr)
        old->DidResignFirstResponder();
    DidBecomeFirstResponder();
    return true;
}

bool View::ResignFirstResponder()
{
    // Not being the first responder counts as success, so a repeated call does no harm and sends
    // no second notice.
    if (s_FirstResponderView != this)
        return true;
    // Cleared before the notice, so IsFirstResponder is already false inside it and a new
    // responder chosen there is not overwritten.
    s_FirstResponderView = nullptr;
    DidResignFirstResponder();
    return true;
}

bool View::IsFirstResponder() const
{
    return s_FirstResponderView == this;
}

View* View::FirstResponder()
{
    return s_FirstResponderView;
}

void View::SetAnimationsEnabled(bool enabled)
{
    // One switch for the whole process, not for a single view; being atomic, it can be set and
    // read on different threads.
    s_ViewAnimationsEnabled.store(enabled);
}

bool View::AreAnimationsEnabled()
{
    return s_ViewAnimationsEnabled.load();
}
}
