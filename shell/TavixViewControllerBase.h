// TavixViewControllerBase: the root view controller: turns interface rotations into main-view and keyboard
// calls and announces the main view's appearance; the fixed-orientation controllers and the main-view listeners.
#pragma once

#include "kits/ios/ViewController.h"

#include <cstdint>

namespace ioskit
{
struct Notification;
}
class TavixView;

// Posted on the default centre with the application's root view controller as object.
extern const char* const kTavixMainViewWillAppear;
extern const char* const kTavixMainViewDidAppear;
extern const char* const kTavixMainViewWillDisappear;
extern const char* const kTavixMainViewDidDisappear;

class TavixViewControllerBase : public ioskit::ViewController
{
public:
    TavixViewControllerBase() = default;

    void assignTavixView(TavixView* view) { _tavixView = view; }
    TavixView* tavixView() const { return _tavixView; }

    bool PrefersStatusBarHidden() const override;
    int32_t PreferredStatusBarStyle() const override;
    void WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation, double durationSeconds) override;
    void DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation oldOrientation) override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

private:
    void PostMainViewNotification(const char* name);

    TavixView* _tavixView = nullptr; // not retained
};

// Platform masks: bit n for interface orientation n.
class TavixPortraitOnlyViewController : public TavixViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override { return 2; }
};
class TavixPortraitUpsideDownOnlyViewController : public TavixViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override { return 4; }
};
// The engine's landscape left is the platform's interface orientation 3.
class TavixLandscapeLeftOnlyViewController : public TavixViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override { return 8; }
};
class TavixLandscapeRightOnlyViewController : public TavixViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() const override { return 16; }
};

enum class MainViewListenerCall
{
    ViewDidDisappear,
    ViewWillDisappear,
    ViewDidAppear,
    ViewWillAppear,
};

// Other shell objects that follow the main view's appearance; every method is optional.
class MainViewControllerListener
{
public:
    virtual ~MainViewControllerListener() = default;
    virtual bool RespondsTo(MainViewListenerCall call) const = 0;
    virtual void viewDidDisappear(const ioskit::Notification&) {}
    virtual void viewWillDisappear(const ioskit::Notification&) {}
    virtual void viewDidAppear(const ioskit::Notification&) {}
    virtual void viewWillAppear(const ioskit::Notification&) {}
};

// Observes the main-view notifications whose methods the listener answers; Remove drops all four.
void AddMainViewListener(MainViewControllerListener* listener);
void RemoveMainViewListener(MainViewControllerListener* listener);
