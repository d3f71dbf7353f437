// TavixInterstitialAd: a full-screen ad presented over the game; the player is paused while the main view is gone
// behind it, and the loaded event is marked for scripts.
#pragma once

#include "kits/ios/InterstitialAd.h"
#include "shell/TavixViewControllerBase.h"

#include <cstdint>
#include <memory>

namespace ioskit
{
struct Error;
struct Notification;
class ViewController;
}

// Shared by every interstitial of the process.
enum InterstitialPresentStateValue : int32_t
{
    kInterstitialIdle = 0,
    kInterstitialPresenting = 1,
    kInterstitialEnginePaused = 2,  // the engine is paused behind the ad
};
int32_t GetInterstitialPresentState();
void SetInterstitialPresentState(int32_t state);

class TavixInterstitialAd : private ioskit::InterstitialAdDelegate, private MainViewControllerListener
{
public:
    // The controller is not owned; it must outlive the interstitial.
    static std::unique_ptr<TavixInterstitialAd> initWithController(ioskit::ViewController& controller, bool autoReload);
    // dealloc.
    ~TavixInterstitialAd() override;
    TavixInterstitialAd(const TavixInterstitialAd&) = delete;
    TavixInterstitialAd& operator=(const TavixInterstitialAd&) = delete;

    void show();
    void viewDidDisappear(const ioskit::Notification& notification) override;
    void viewWillAppear(const ioskit::Notification& notification) override;
    void reloadAD();
    void unloadAD();

    void interstitialAdDidLoad(ioskit::InterstitialAd& ad);
    void interstitialAdDidFailWithError(ioskit::InterstitialAd& ad, const ioskit::Error& error);
    void interstitialAdDidUnload(ioskit::InterstitialAd& ad);
    void interstitialAdActionDidFinish(ioskit::InterstitialAd& ad);
    bool interstitialAdActionShouldBegin(ioskit::InterstitialAd& ad, bool willLeaveApplication);

    ioskit::InterstitialAd* view() const { return _view.get(); }

private:
    TavixInterstitialAd() = default;
    void adFinished();
    bool RespondsTo(MainViewListenerCall call) const override
    {
        return call == MainViewListenerCall::ViewDidDisappear || call == MainViewListenerCall::ViewWillAppear;
    }

    void InterstitialAdDidLoad(ioskit::InterstitialAd& ad) override { interstitialAdDidLoad(ad); }
    void InterstitialAdDidFail(ioskit::InterstitialAd& ad, const ioskit::Error& error) override
    {
        interstitialAdDidFailWithError(ad, error);
    }
    void InterstitialAdDidUnload(ioskit::InterstitialAd& ad) override { interstitialAdDidUnload(ad); }
    bool InterstitialAdActionShouldBegin(ioskit::InterstitialAd& ad, bool willLeaveApplication) override
    {
        return interstitialAdActionShouldBegin(ad, willLeaveApplication);
    }
    void InterstitialAdActionDidFinish(ioskit::InterstitialAd& ad) override { interstitialAdActionDidFinish(ad); }

    std::unique_ptr<ioskit::InterstitialAd> _view;        // none after unloadAD
    ioskit::ViewController* _presentController = nullptr;  // not owned
    bool _autoReload = false;
};
