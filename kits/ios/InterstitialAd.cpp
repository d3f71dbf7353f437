// InterstitialAd: one request per ad object; the owner makes a new object for the next ad.
#include "kits/ios/InterstitialAd.h"

#include "kits/ios/AdPageViewController.h"
#include "kits/ios/AdServer.h"
#include "kits/ios/PlatformLog.h"

namespace ioskit
{
// Carries one ad from request to close: the constructor asks the ad server, an answer with a
// creative goes to Loaded, and from there the ad either expires through Unload or is presented and
// ends in Closed. m_Timer holds first the request's id and then the lifetime timer's. Callbacks
// capture a weak reference to m_Alive and test it before touching the object, since the ad may be
// destroyed while they are pending. A delegate may also destroy the ad, so delegate calls come
// last or are followed by that test.
InterstitialAd::InterstitialAd()
{
    std::weak_ptr<int> alive = m_Alive;
    m_Timer = AdServer::Shared()
                  .Request(AdKind::Interstitial,
                           [this, alive](const AdAnswer& answer) {
                               if (alive.expired())
                                   return;
                               // Cleared before Loaded runs, because Loaded may store the lifetime
                               // timer's id in the same field.
                               m_Timer = 0;
                               if (answer.creative != nullptr)
                               {
                                   Loaded(answer.creative);
                                   return;
                               }
                               // The delegate may release the ad: nothing after its call.
                               if (m_Delegate != nullptr && answer.error.has_value())
                                   m_Delegate->InterstitialAdDidFail(*this, *answer.error);
                           })
                  .id;
}

InterstitialAd::~InterstitialAd()
{
    // Cancels whichever wait is pending, request or lifetime. An ad page still on screen is not
    // covered by this; its close callback finds m_Alive expired.
    RunLoop::Main().InvalidateTimer(TimerHandle{m_Timer});
}

void InterstitialAd::Loaded(std::shared_ptr<CVPixelBuffer> creative)
{
    m_Creative = std::move(creative);
    // A lifetime of zero or less sets no timer, and the creative then stays until it is shown or
    // the ad is destroyed.
    const double lifetime = AdServer::Shared().Schedule().lifetimeSeconds;
    if (lifetime > 0.0)
    {
        std::weak_ptr<int> alive = m_Alive;
        m_Timer = RunLoop::Main()
                      .PerformAfterDelay(lifetime,
                                         [this, alive] {
                                             if (!alive.expired())
                                                 Unload();
                                         })
                      .id;
    }
    // Called after the timer is set, so a delegate that presents the ad right here cancels that
    // timer in PresentFromViewController.
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidLoad(*this);
}

void InterstitialAd::Unload()
{
    m_Timer = 0;
    if (m_ActionInProgress || m_Creative == nullptr)
        return;
    // Dropped before the delegate is told, so IsLoaded is already false inside the callback.
    m_Creative.reset();
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidUnload(*this);
}

bool InterstitialAd::PresentFromViewController(ViewController& controller)
{
    if (m_Creative == nullptr || m_ActionInProgress)
    {
        PlatformLog("ads: the interstitial has no loaded ad to present\n");
        return false;
    }
    std::weak_ptr<int> alive = m_Alive;
    const bool leaves = AdServer::Shared().Schedule().actionLeavesApplication;
    if (m_Delegate != nullptr && !m_Delegate->InterstitialAdActionShouldBegin(*this, leaves))
        return false;
    // The delegate's answer may have been true and the ad still destroyed during the call; no
    // member may be read before this test.
    if (alive.expired())
        return false;
    // The lifetime stops counting once the ad is about to be shown, so Unload does not take the
    // creative from under the page.
    RunLoop::Main().InvalidateTimer(TimerHandle{m_Timer});
    m_Timer = 0;
    m_ActionInProgress = true;
    auto page = std::make_shared<AdPageViewController>(m_Creative, [this, alive] {
        if (!alive.expired())
            Closed();
    });
    if (PresentAdPage(controller, page))
        return true;
    m_ActionInProgress = false;
    return false;
}

// Runs when the page closes. With the creative gone, another PresentFromViewController is refused,
// so an ad is shown to its end once.
void InterstitialAd::Closed()
{
    m_ActionInProgress = false;
    m_Creative.reset();
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionDidFinish(*this);
}
}
