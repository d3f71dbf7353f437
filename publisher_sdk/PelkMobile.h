// PelkMobile: the SDK's window control: the one floating button of the process, made at the device's default size
// on first use, and the portal's opening, closing and open state through it; the older purchase reports forward to
// the analytics facade.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace pelk
{
class PelkButton;

class PelkMobile
{
public:
    static PelkMobile& shared();

    // Logs the size; the first call makes the button at that size, later sizes change nothing.
    std::shared_ptr<PelkButton> pelkButton(int32_t size);
    // At the default size: 48 on a pad, 32 otherwise.
    std::shared_ptr<PelkButton> pelkButton();
    std::shared_ptr<PelkButton> getButton();
    std::shared_ptr<PelkButton> getButton(int32_t size);
    static int32_t defaultButtonSize();

    void orientButtonToScreen();
    void openPelladromeWindow();
    void openPelladromeWindow(const std::string& target);
    void closePelladromeWindow();
    bool isPelladromeWindowOpen();
    // Any thread: the same answer without making the button (a button not made yet holds no portal).
    bool isWindowOpenIfMade() const;

    void trackPurchase(const std::string& productId);
    void trackPurchase(const std::string& productId, int32_t quantity);

    // Forgets the button, as a fresh process has none.
    static void resetForTesting();

private:
    mutable std::mutex m_Mutex;  // guards the pointer for the readers of other threads
    std::shared_ptr<PelkButton> m_PelkButton;
};
}
