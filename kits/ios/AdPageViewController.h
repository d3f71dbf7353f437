// AdPageViewController: the full-screen page of an ad, presented modally: the creative over the whole page and a
// close button; a finger lifted inside the button dismisses the page and tells its owner.
#pragma once

#include "kits/ios/Geometry.h"
#include "kits/ios/ViewController.h"

#include <functional>
#include <memory>

namespace ioskit
{
class CVPixelBuffer;

// The close button's frame in the page, in points from its top left.
constexpr Rect kAdCloseButtonFrame{{8.0, 24.0}, {44.0, 44.0}};

class AdPageViewController : public ViewController
{
public:
    // onClose runs after the page is dismissed.
    AdPageViewController(std::shared_ptr<CVPixelBuffer> creative, std::function<void()> onClose);

    std::shared_ptr<View> LoadView() override;
    // The close button's lift: dismisses the page (from its presenter), then onClose.
    void CloseTapped();

private:
    std::shared_ptr<CVPixelBuffer> m_Creative;
    std::function<void()> m_OnClose;
};

// Presents the page over the top of the controller's presentation chain. False, with a log line, when refused.
bool PresentAdPage(ViewController& presenter, std::shared_ptr<AdPageViewController> page);
}
