// AdPageViewController: a page view that swallows touches, with one button view on it.
#include "kits/ios/AdPageViewController.h"

#include "kits/ios/PixelBuffer.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Touch.h"
#include "kits/ios/View.h"

namespace ioskit
{
namespace
{
// A white cross on dark grey, so the button shows on any creative.
std::shared_ptr<CVPixelBuffer> CloseButtonImage()
{
    constexpr uint32_t side = 22;
    CVPixelBufferAttributes attributes;
    attributes.width = side;
    attributes.height = side;
    std::shared_ptr<CVPixelBuffer> buffer;
    if (CVPixelBufferCreate(side, side, kCVPixelFormatType_32BGRA, attributes, &buffer) != kCVReturnSuccess)
        return nullptr;
    std::vector<uint8_t> bgra(side * side * 4);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            const bool cross = (x >= 5 && x < side - 5) && (x == y || x + 1 == y || x + y == side - 1 || x + y == side);
            const uint8_t value = cross ? 255 : 48;
            uint8_t* pixel = &bgra[(y * side + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = value;
            pixel[3] = 255;
        }
    buffer->ReplaceBytes(bgra);
    return buffer;
}

class CloseButton : public View
{
public:
    explicit CloseButton(AdPageViewController* owner) : View(kAdCloseButtonFrame), m_Owner(owner)
    {
        SetContentImage(CloseButtonImage());
    }

    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesCancelled(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet& touches, const Event&) override
    {
        for (Touch* touch : touches)
        {
            if (PointInside(touch->LocationInView(this)))
            {
                // The controller owns the view, so it is alive while its button takes touches.
                m_Owner->CloseTapped();
                return;
            }
        }
    }

private:
    AdPageViewController* m_Owner;  // borrowed: the owner of the page this button is on
};

// The page covers the game: touches outside the button go nowhere.
class PageView : public View
{
public:
    using View::View;
    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet&, const Event&) override {}
    void TouchesCancelled(const TouchSet&, const Event&) override {}
};
} // namespace

AdPageViewController::AdPageViewController(std::shared_ptr<CVPixelBuffer> creative, std::function<void()> onClose)
    : m_Creative(std::move(creative)), m_OnClose(std::move(onClose))
{
}

std::shared_ptr<View> AdPageViewController::LoadView()
{
    auto view = std::make_shared<PageView>(Screen::Main().Bounds());
    view->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    view->SetContentImage(m_Creative);
    view->AddSubview(std::make_shared<CloseButton>(this));
    return view;
}

void AdPageViewController::CloseTapped()
{
    ViewController* presenter = PresentingViewController();
    if (presenter == nullptr)
        return;
    // The presenter lets the page go; the last reference goes on the next turn, after the tap's calls returned.
    std::shared_ptr<ViewController> keep = presenter->SharedPresentedViewController();
    std::function<void()> onClose = m_OnClose;
    presenter->DismissViewController(false);
    RunLoop::Main().DispatchAsync([keep] {});
    if (onClose)
        onClose();
}

bool PresentAdPage(ViewController& presenter, std::shared_ptr<AdPageViewController> page)
{
    ViewController* top = &presenter;
    while (top->PresentedViewController() != nullptr)
        top = top->PresentedViewController();
    if (top->PresentViewController(std::move(page), false))
        return true;
    PlatformLog("ads: the ad page cannot be presented\n");
    return false;
}
}
