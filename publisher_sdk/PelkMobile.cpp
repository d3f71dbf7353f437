// PelkMobile: the one button and the window operations through it.
#include "publisher_sdk/PelkMobile.h"

#include "publisher_sdk/PelkAnalytics.h"
#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkLog.h"

#include "kits/ios/Device.h"

namespace pelk
{
PelkMobile& PelkMobile::shared()
{
    // The instance is made on first use and never deleted, so code that still runs while statics
    // are destroyed can reach it.
    static PelkMobile* mobile = new PelkMobile();
    return *mobile;
}

int32_t PelkMobile::defaultButtonSize()
{
    return ioskit::Device::Current().UserInterfaceIdiom() == ioskit::DeviceIdiom::Pad ? 48 : 32;
}

std::shared_ptr<PelkButton> PelkMobile::pelkButton(int32_t size)
{
    // The lock is held through the check and the creation, so two threads asking at once cannot
    // make two buttons. It is not recursive: code run by createButton must not ask this class for
    // the button.
    PELK_DEBUG("getbutton default, %d", size);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_PelkButton)
    {
        PELK_DEBUG("creating button %d", size);
        m_PelkButton = PelkButton::createButton(size);
    }
    return m_PelkButton;
}

std::shared_ptr<PelkButton> PelkMobile::pelkButton()
{
    const int32_t size = defaultButtonSize();
    PELK_DEBUG("getbutton default, %d", size);
    return pelkButton(size);
}

std::shared_ptr<PelkButton> PelkMobile::getButton()
{
    PELK_DEBUG("getbutton");
    return pelkButton();
}

std::shared_ptr<PelkButton> PelkMobile::getButton(int32_t size)
{
    return pelkButton(size);
}

void PelkMobile::orientButtonToScreen()
{
    pelkButton()->orientButtonToScreen();
}

void PelkMobile::openPelladromeWindow()
{
    pelkButton()->sendOpenWebView();
}

void PelkMobile::openPelladromeWindow(const std::string& target)
{
    pelkButton()->sendOpenWebView(target);
}

void PelkMobile::closePelladromeWindow()
{
    pelkButton()->sendCloseWebView();
}

// Makes the button if there is none yet, unlike isWindowOpenIfMade, which leaves it unmade.
bool PelkMobile::isPelladromeWindowOpen()
{
    return pelkButton()->isPanelOpen();
}

bool PelkMobile::isWindowOpenIfMade() const
{
    std::shared_ptr<PelkButton> button;
    {
        // The lock covers the copy of the pointer and is released before isPanelOpen runs. The
        // copy keeps the button alive even if resetForTesting drops the member meanwhile.
        std::lock_guard<std::mutex> lock(m_Mutex);
        button = m_PelkButton;
    }
    return button && button->isPanelOpen();
}

void PelkMobile::trackPurchase(const std::string& productId)
{
    PelkAnalytics::shared().trackPurchase(productId);
}

void PelkMobile::trackPurchase(const std::string& productId, int32_t quantity)
{
    PelkAnalytics::shared().trackPurchase(productId, quantity);
}

void PelkMobile::resetForTesting()
{
    std::shared_ptr<PelkButton> button;
    {
        // The member is emptied under the lock, while the view is removed after it, so view code
        // that comes back to this class does not deadlock.
        std::lock_guard<std::mutex> lock(shared().m_Mutex);
        button.swap(shared().m_PelkButton);
    }
    if (button)
        button->RemoveFromSuperview();
}
}
