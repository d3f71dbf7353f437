// AdBannerView: an ad view of one of two types that loads creatives from the ad server, shows the current one as
// its content image, and begins a full-screen action when tapped.
#pragma once

#include "kits/ios/View.h"

#include <cstdint>
#include <memory>

namespace ioskit
{
struct Error;
class AdBannerView;

enum class AdType : int32_t
{
    Banner = 0,
    MediumRectangle = 1,
};

// Told on the main run loop, never inside a call of the view's owner.
class AdBannerViewDelegate
{
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void BannerViewDidLoadAd(AdBannerView& /*banner*/) {}
    virtual void BannerViewDidFailToReceiveAd(AdBannerView& /*banner*/, const Error& /*error*/) {}
    // False keeps the action from beginning.
    virtual bool BannerViewActionShouldBegin(AdBannerView& /*banner*/, bool /*willLeaveApplication*/) { return true; }
    virtual void BannerViewActionDidFinish(AdBannerView& /*banner*/) {}
};

// The platform's sizes, in points.
constexpr double kAdBannerPhonePortraitHeight = 50.0;
constexpr double kAdBannerPhoneLandscapeHeight = 32.0;
constexpr double kAdBannerPadHeight = 66.0;
constexpr Size kAdMediumRectangleSize{300.0, 250.0};

class AdBannerView : public View
{
public:
    // Starts loading its first creative.
    explicit AdBannerView(AdType type = AdType::Banner);
    ~AdBannerView() override;

    AdType GetAdType() const { return m_Type; }
    AdBannerViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(AdBannerViewDelegate* delegate) { m_Delegate = delegate; }
    bool IsBannerLoaded() const { return m_Loaded; }
    bool IsBannerViewActionInProgress() const { return m_ActionInProgress; }

    // A banner fills the width it is given, at the device's height for the orientation that size has (landscape
    // when wider than tall); a medium rectangle is always 300 x 250.
    Size SizeThatFits(Size size) const;

    // The touches go on to the superview; a finger lifted inside a loaded banner begins its action.
    void TouchesEnded(const TouchSet& touches, const Event& event) override;

private:
    // The next request, after delaySeconds (0: at once); its answer comes after the server's latency.
    void RequestAd(double delaySeconds);
    void AnswerArrived(const struct AdAnswer& answer);
    void BeginAction();
    void ActionFinished();

    AdType m_Type;
    AdBannerViewDelegate* m_Delegate = nullptr;  // borrowed; the owner clears it before it goes
    bool m_Loaded = false;
    bool m_ActionInProgress = false;
    uint64_t m_Request = 0;                      // the pending request or refresh timer (0: none)
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);  // answers given after the view went see it expired
};
}
