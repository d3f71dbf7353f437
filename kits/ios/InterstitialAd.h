// InterstitialAd: a full-screen ad that loads one creative from the ad server and, once loaded, is presented
// modally from a view controller until its close button is tapped.
#pragma once

#include <cstdint>
#include <memory>

namespace ioskit
{
struct Error;
class CVPixelBuffer;
class InterstitialAd;
class ViewController;

// Told on the main run loop, never inside a call of the ad's owner.
class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad(InterstitialAd& /*ad*/) {}
    virtual void InterstitialAdDidFail(InterstitialAd& /*ad*/, const Error& /*error*/) {}
    // A loaded ad not shown within the schedule's lifetime is gone.
    virtual void InterstitialAdDidUnload(InterstitialAd& /*ad*/) {}
    // Asked when the ad is presented; false keeps it from showing.
    virtual bool InterstitialAdActionShouldBegin(InterstitialAd& /*ad*/, bool /*willLeaveApplication*/) { return true; }
    // The ad's page was closed; the ad has been shown and holds no creative any more.
    virtual void InterstitialAdActionDidFinish(InterstitialAd& /*ad*/) {}
};

class InterstitialAd
{
public:
    // Starts loading its creative.
    InterstitialAd();
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    InterstitialAdDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(InterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    bool IsLoaded() const { return m_Creative != nullptr; }
    bool IsActionInProgress() const { return m_ActionInProgress; }

    // Presents the loaded ad's page over the controller (which must be in a window). False, with a log line, when
    // nothing is loaded, the delegate declines, or the presentation is refused.
    bool PresentFromViewController(ViewController& controller);

private:
    void Loaded(std::shared_ptr<CVPixelBuffer> creative);
    void Unload();
    void Closed();

    InterstitialAdDelegate* m_Delegate = nullptr;  // borrowed; the owner clears it before it goes
    std::shared_ptr<CVPixelBuffer> m_Creative;     // the loaded creative; null before the load and after the show
    bool m_ActionInProgress = false;
    uint64_t m_Timer = 0;                          // the pending request or the lifetime's end (0: none)
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);  // answers given after the ad went see it expired
};
}
