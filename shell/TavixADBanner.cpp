// TavixADBanner: the layout reads the view's size before the pass changes it.
#include "shell/TavixADBanner.h"

#include "core/RequiredHook.h"
#include "kits/ios/Application.h"
#include "kits/ios/PlatformRecords.h"
#include "kits/ios/Screen.h"
#include "kits/ios/View.h"
#include "shell/AdShellCalls.h"
#include "shell/TavixView.h"

#include <cstdio>

namespace
{
// Mode 1: the banner's touches reach the engine as the main view's, in its coordinates.
constexpr int32_t kBannerTouchMode = 1;
// The type argument of initWithParent that asks for a medium rectangle; other values make a
// banner.
constexpr int32_t kAdTypeMediumRectangle = 1;
} // namespace

std::unique_ptr<TavixADBanner> TavixADBanner::initWithParent(ioskit::View& parent, int32_t layout, int32_t type)
{
    std::unique_ptr<TavixADBanner> banner(new TavixADBanner());
    banner->initImpl(parent, layout, type);
    return banner;
}

std::unique_ptr<TavixADBanner> TavixADBanner::initWithParent(ioskit::View& parent, int32_t layout)
{
    return initWithParent(parent, layout, 0);
}

void TavixADBanner::initImpl(ioskit::View& parent, int32_t layout, int32_t type)
{
    // The ad type is fixed here, and isMediumRectangle later reads it back from the view, so the
    // type is not stored a second time.
    _view = std::make_shared<ioskit::AdBannerView>(type == kAdTypeMediumRectangle ? ioskit::AdType::MediumRectangle
                                                                                   : ioskit::AdType::Banner);
    _view->SetContentScaleFactor(ioskit::Screen::Main().Scale());
    // The view starts at the parent's size, and the first layout measures it so: in a parent 480
    // high the centre goes to 480 + 480 = 960, below the edge, and then the fitting size replaces
    // the bounds.
    _view->SetBounds(parent.Bounds());
    _view->SetAutoresizingMask(ioskit::kAutoresizingFlexibleWidth | ioskit::kAutoresizingFlexibleHeight);
    _view->SetDelegate(this);

    _bannerLayout = layout;
    _showingBanner = false;

    // The view must be in the parent before the layout, because layoutBannerImpl returns at once
    // when there is no superview.
    parent.AddSubview(_view);
    const ioskit::Application* application = ioskit::Application::Shared();
    orientBannerImpl(application != nullptr ? application->StatusBarOrientation() : ioskit::InterfaceOrientation::Portrait);
    layoutBannerImpl();

    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    // Both observers capture this as a plain pointer, so the handles are kept for the destructor
    // to remove them.
    _willRotateObserver = center.AddObserver(kTavixViewWillRotate, nullptr,
                                             [this](const ioskit::Notification& n) { orientationWillChange(n); });
    _didRotateObserver = center.AddObserver(kTavixViewDidRotate, nullptr,
                                            [this](const ioskit::Notification& n) { orientationDidChange(n); });

    if (GetEngineCalls().setViewTouchProcessing == nullptr)
        ReportUnsetRequiredHook("EngineCalls.setViewTouchProcessing");
    else
        GetEngineCalls().setViewTouchProcessing(_view.get(), kBannerTouchMode);
}

TavixADBanner::~TavixADBanner()
{
    // The observers go first: their callbacks use this object and _view, which is about to be
    // released.
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    center.RemoveObserver(_willRotateObserver);
    center.RemoveObserver(_didRotateObserver);
    if (_view == nullptr)
        return;
    // The engine knows the view by its raw pointer, so it is told to forget it while the view
    // still exists.
    if (GetEngineCalls().clearViewTouchProcessing == nullptr)
        ReportUnsetRequiredHook("EngineCalls.clearViewTouchProcessing");
    else
        GetEngineCalls().clearViewTouchProcessing(_view.get());
    // The parent, or a caller that took view(), may still own the view after this object, so it
    // must not keep a delegate that is gone.
    _view->SetDelegate(nullptr);
    _view->RemoveFromSuperview();
    _view.reset();
}

bool TavixADBanner::isMediumRectangle() const
{
    return _view != nullptr && _view->GetAdType() == ioskit::AdType::MediumRectangle;
}

void TavixADBanner::layoutBanner(int32_t layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

void TavixADBanner::positionForUserLayout(ioskit::Point center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void TavixADBanner::showBanner(bool show)
{
    // Not shown is below the parent, never hidden: a hidden view would not show its next load.
    _view->SetHidden(false);
    // Set before the layout, since layoutYImpl reads the flag to choose between the shown place
    // and the one below the parent.
    _showingBanner = show;
    layoutBannerImpl();
}

float TavixADBanner::layoutXImpl(const ioskit::View& parent) const
{
    const double parentWidth = parent.Bounds().size.width;
    const double width = _view->Bounds().size.width;
    // This test comes before the manual one, so a banner stays centred across even with the manual
    // layout, which then moves it in y only.
    if (!isMediumRectangle())
        return static_cast<float>(parentWidth * 0.5);
    if (_bannerLayout == kTavixADBannerManualLayout)
        return static_cast<float>(_userLayoutCenter.x);
    // Layout 9 is binary 1001: bits 2-3 give 2, the centre, so in a parent 1024 wide x is 512;
    // layoutYImpl takes 1, the bottom, from bits 0-1.
    switch ((_bannerLayout >> 2) & 3)
    {
    case 0: return static_cast<float>(width * 0.5);
    case 1: return static_cast<float>(parentWidth - width * 0.5);
    case 2: return static_cast<float>(parentWidth * 0.5);
    default: return static_cast<float>(_userLayoutCenter.x);
    }
}

float TavixADBanner::layoutYImpl(const ioskit::View& parent) const
{
    const double parentHeight = parent.Bounds().size.height;
    const double height = _view->Bounds().size.height;
    // This is a centre, so the top edge ends half a height below the parent: with a parent of 480
    // and a height of 50, the centre is 530 and the top 505.
    if (!_showingBanner)
        return static_cast<float>(parentHeight + height);
    if (_bannerLayout == kTavixADBannerManualLayout)
        return static_cast<float>(_userLayoutCenter.y);
    // A banner keeps bit 0 alone, so layout 2 puts it at the top, while a medium rectangle is
    // centred by it; the last two cases are reached by medium rectangles only.
    switch (_bannerLayout & (isMediumRectangle() ? 3 : 1))
    {
    case 0: return static_cast<float>(height * 0.5);
    // Half the height is taken off because the result is a centre: a rectangle 250 high in a
    // parent of 768 gets 643, which puts its lower edge at 768.
    case 1: return static_cast<float>(parentHeight - height * 0.5);
    case 2: return static_cast<float>(parentHeight * 0.5);
    default: return static_cast<float>(_userLayoutCenter.y);
    }
}

// Places the view inside its superview, or does nothing without one. The position functions return
// a centre worked out from the current bounds, and the fitting size is applied afterwards.
void TavixADBanner::layoutBannerImpl()
{
    ioskit::View* parent = _view != nullptr ? _view->Superview() : nullptr;
    if (parent == nullptr)
        return;
    // Both coordinates are read before SetBounds, so they belong to the old size; when the fitting
    // size differs, a second pass is needed to place the view by the new one.
    const float x = layoutXImpl(*parent);
    const float y = layoutYImpl(*parent);
    const ioskit::Rect bounds = _view->Bounds();
    const ioskit::Size size = _view->SizeThatFits(parent->Bounds().size);
    _view->SetCenter(ioskit::Point{x, y});
    _view->SetBounds(ioskit::Rect{bounds.origin, size});
    parent->LayoutSubviews();
}

void TavixADBanner::orientBannerImpl(ioskit::InterfaceOrientation)
{
}

void TavixADBanner::orientationWillChange(const ioskit::Notification&)
{
    // Hidden while the parent turns; orientationDidChange brings it back if the banner is showing,
    // and otherwise the next showBanner does.
    _view->SetHidden(true);
}

void TavixADBanner::orientationDidChange(const ioskit::Notification&)
{
    if (_showingBanner)
        _view->SetHidden(false);
    orientBannerImpl(static_cast<ioskit::InterfaceOrientation>(GetContentOrientation()));
    // The parent's autoresizing has stretched the view by the rotation's change of size, and a pass places the view
    // by the size it finds: the first pass brings back the platform's size, the second places the view with it.
    layoutBannerImpl();
    layoutBannerImpl();
}

bool TavixADBanner::bannerViewActionShouldBegin(ioskit::AdBannerView&, bool willLeaveApplication)
{
    // When the action leaves the application, the pause comes from the application controller as
    // the application resigns active, so this pause is for actions shown inside it.
    if (!willLeaveApplication)
        AdSetPlayerPaused(true);
    return true;
}

void TavixADBanner::bannerViewActionDidFinish(ioskit::AdBannerView&)
{
    // The orientation is brought up to date before the player runs again, so its next frames do
    // not start from the one held before the action.
    AdUpdateOrientationFromRootController();
    AdSetPlayerPaused(false);
    AdSignal(&EngineCalls::signalBannerWasClicked, "EngineCalls.signalBannerWasClicked");
}

void TavixADBanner::bannerViewDidLoadAd(ioskit::AdBannerView&)
{
    // A load does not show the banner by itself: _showingBanner changes to true in showBanner
    // alone, so the decision stays with whoever receives this signal.
    AdSignal(&EngineCalls::signalBannerWasLoaded, "EngineCalls.signalBannerWasLoaded");
}

void TavixADBanner::bannerViewDidFailToReceiveAdWithError(ioskit::AdBannerView&, const ioskit::Error& error)
{
    std::printf("ADBannerView error: %s\n", error.localizedDescription.value_or("").c_str());
    std::fflush(stdout);
    // A failed load takes the banner off the screen by moving it below the parent; it stays there
    // until showBanner(true) is called again.
    _showingBanner = false;
    layoutBannerImpl();
}
