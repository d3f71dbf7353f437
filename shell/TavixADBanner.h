// TavixADBanner: an ad banner or medium rectangle laid out inside a parent view; it pauses the player while the
// user is inside the ad's action and marks the banner events for scripts.
#pragma once

#include "kits/ios/AdBannerView.h"
#include "kits/ios/Geometry.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Orientation.h"

#include <cstdint>
#include <memory>

namespace ioskit
{
struct Error;
struct Notification;
class View;
}

// Layout codes: -1 manual (the centre from positionForUserLayout:); otherwise bits 0-1 vertical (0 top, 1 bottom,
// 2 centre, 3 manual y; a banner reads bit 0 only) and bits 2-3 horizontal for a medium rectangle (0 left, 1 right,
// 2 centre, 3 manual x; a banner is always centred).
constexpr int32_t kTavixADBannerManualLayout = -1;

class TavixADBanner : private ioskit::AdBannerViewDelegate
{
public:
    // Type 0 banner, 1 medium rectangle. The view starts not shown, below the parent.
    static std::unique_ptr<TavixADBanner> initWithParent(ioskit::View& parent, int32_t layout, int32_t type);
    static std::unique_ptr<TavixADBanner> initWithParent(ioskit::View& parent, int32_t layout);
    // dealloc.
    ~TavixADBanner() override;
    TavixADBanner(const TavixADBanner&) = delete;
    TavixADBanner& operator=(const TavixADBanner&) = delete;

    void layoutBanner(int32_t layout);
    void positionForUserLayout(ioskit::Point center);
    void showBanner(bool show);

    float layoutXImpl(const ioskit::View& parent) const;
    float layoutYImpl(const ioskit::View& parent) const;
    void layoutBannerImpl();
    void orientBannerImpl(ioskit::InterfaceOrientation orientation);

    void orientationWillChange(const ioskit::Notification& notification);
    void orientationDidChange(const ioskit::Notification& notification);

    bool bannerViewActionShouldBegin(ioskit::AdBannerView& banner, bool willLeaveApplication);
    void bannerViewActionDidFinish(ioskit::AdBannerView& banner);
    void bannerViewDidLoadAd(ioskit::AdBannerView& banner);
    void bannerViewDidFailToReceiveAdWithError(ioskit::AdBannerView& banner, const ioskit::Error& error);

    const std::shared_ptr<ioskit::AdBannerView>& view() const { return _view; }
    bool adVisible() const { return _showingBanner; }

private:
    TavixADBanner() = default;
    void initImpl(ioskit::View& parent, int32_t layout, int32_t type);
    bool isMediumRectangle() const;

    void BannerViewDidLoadAd(ioskit::AdBannerView& banner) override { bannerViewDidLoadAd(banner); }
    void BannerViewDidFailToReceiveAd(ioskit::AdBannerView& banner, const ioskit::Error& error) override
    {
        bannerViewDidFailToReceiveAdWithError(banner, error);
    }
    bool BannerViewActionShouldBegin(ioskit::AdBannerView& banner, bool willLeaveApplication) override
    {
        return bannerViewActionShouldBegin(banner, willLeaveApplication);
    }
    void BannerViewActionDidFinish(ioskit::AdBannerView& banner) override { bannerViewActionDidFinish(banner); }

    std::shared_ptr<ioskit::AdBannerView> _view;
    ioskit::Point _userLayoutCenter;   // points in the parent, for the manual layouts
    int32_t _bannerLayout = 0;
    bool _showingBanner = false;       // asked to show, and no load failure since
    ioskit::ObserverHandle _willRotateObserver;
    ioskit::ObserverHandle _didRotateObserver;
};
