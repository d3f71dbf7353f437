// AdBannerView: one request or refresh wait at a time; the next request goes a refresh interval after each answer.
#include "kits/ios/AdBannerView.h"

#include "kits/ios/AdPageViewController.h"
#include "kits/ios/AdServer.h"
#include "kits/ios/Device.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"

namespace ioskit
{
// Keeps the banner supplied in a loop: the constructor requests at once, and AnswerArrived takes
// the creative, books the next request through RequestAd and then tells the delegate. A tap goes
// another way, from TouchesEnded through BeginAction to a full-screen page, whose closing comes
// back to ActionFinished. Callbacks that may outlive the view hold a weak pointer to m_Alive and
// check it before they use a member.
AdBannerView::AdBannerView(AdType type) : m_Type(type)
{
    RequestAd(0.0);
}

AdBannerView::~AdBannerView()
{
    RunLoop::Main().InvalidateTimer(TimerHandle{m_Request});
}

Size AdBannerView::SizeThatFits(Size size) const
{
    if (m_Type == AdType::MediumRectangle)
        return kAdMediumRectangleSize;
    if (Device::Current().UserInterfaceIdiom() == DeviceIdiom::Pad)
        return Size{size.width, kAdBannerPadHeight};
    // Equal sides count as portrait: on a phone 320 x 320 gives 320 x 50, and 480 x 320 gives 480
    // x 32.
    return Size{size.width, size.width > size.height ? kAdBannerPhoneLandscapeHeight : kAdBannerPhonePortraitHeight};
}

void AdBannerView::RequestAd(double delaySeconds)
{
    const AdKind kind = m_Type == AdType::MediumRectangle ? AdKind::MediumRectangle : AdKind::Banner;
    std::weak_ptr<int> alive = m_Alive;
    const auto answer = [this, alive](const AdAnswer& result) {
        if (!alive.expired())
            AnswerArrived(result);
    };
    if (delaySeconds <= 0.0)
    {
        m_Request = AdServer::Shared().Request(kind, answer).id;
        return;
    }
    // m_Request first holds the timer and, once that fires, the request it sends, so the
    // destructor has the id of whichever is pending.
    m_Request = RunLoop::Main()
                    .PerformAfterDelay(delaySeconds,
                                       [this, alive, kind, answer] {
                                           if (!alive.expired())
                                               m_Request = AdServer::Shared().Request(kind, answer).id;
                                       })
                    .id;
}

void AdBannerView::AnswerArrived(const AdAnswer& answer)
{
    // A failed answer leaves the earlier creative and m_Loaded as they were, so a banner that
    // loaded once stays tappable.
    if (answer.creative != nullptr)
    {
        SetContentImage(answer.creative);
        m_Loaded = true;
    }
    RequestAd(AdServer::Shared().Schedule().refreshSeconds);
    // The delegate may release the view: nothing after its call.
    if (m_Delegate == nullptr)
        return;
    if (answer.error.has_value())
        m_Delegate->BannerViewDidFailToReceiveAd(*this, *answer.error);
    else
        m_Delegate->BannerViewDidLoadAd(*this);
}

void AdBannerView::TouchesEnded(const TouchSet& touches, const Event& event)
{
    bool inside = false;
    for (Touch* touch : touches)
        inside = inside || PointInside(touch->LocationInView(this));
    // Handlers further up may release the view during the base call, so m_Alive is checked before
    // m_Loaded is read.
    std::weak_ptr<int> alive = m_Alive;
    View::TouchesEnded(touches, event);
    if (inside && !alive.expired() && m_Loaded && !m_ActionInProgress)
        BeginAction();
}

void AdBannerView::BeginAction()
{
    const bool leaves = AdServer::Shared().Schedule().actionLeavesApplication;
    std::weak_ptr<int> alive = m_Alive;
    if (m_Delegate != nullptr && !m_Delegate->BannerViewActionShouldBegin(*this, leaves))
        return;
    if (alive.expired())
        return;
    if (leaves)
    {
        // The ad's page would open in another application; this one goes on running.
        PlatformLog("ads: the banner's action leaves the application\n");
        return;
    }
    Window* window = GetWindow();
    ViewController* presenter = window != nullptr ? window->RootViewController() : nullptr;
    if (presenter == nullptr)
    {
        PlatformLog("ads: the banner is in no window with a root view controller\n");
        // The delegate has already agreed to the action, so it is told of the end even though no
        // page was shown.
        ActionFinished();
        return;
    }
    auto page = std::make_shared<AdPageViewController>(ContentImage(), [this, alive] {
        if (!alive.expired())
            ActionFinished();
    });
    m_ActionInProgress = true;
    if (!PresentAdPage(*presenter, page))
        ActionFinished();
}

void AdBannerView::ActionFinished()
{
    m_ActionInProgress = false;
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(*this);
}
}
