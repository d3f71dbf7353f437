// TavixViewControllerBase: the root view controller and the main-view listeners.
#include "shell/TavixViewControllerBase.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/View.h"
#include "shell/EngineCalls.h"
#include "shell/KeyboardDelegate.h"
#include "shell/StatusBarAnswers.h"
#include "shell/TavixView.h"

#include <map>
#include <vector>

// Turns the platform's view controller callbacks into calls on the main view and the keyboard, and
// into notifications for listeners. A rotation comes in two halves: the first hands over the new
// orientation, the second lays out the view, lets it rebuild its surface and turns animations back
// on. Appearance changes are posted by name, and AddMainViewListener subscribes a listener to
// those it answers. The observer handles stay in a map keyed by the listener's raw pointer, so a
// listener must be removed before it is destroyed.
const char* const kTavixMainViewWillAppear = "kTavixMainViewWillAppear";
const char* const kTavixMainViewDidAppear = "kTavixMainViewDidAppear";
const char* const kTavixMainViewWillDisappear = "kTavixMainViewWillDisappear";
const char* const kTavixMainViewDidDisappear = "kTavixMainViewDidDisappear";

namespace
{
std::map<MainViewControllerListener*, std::vector<ioskit::ObserverHandle>> s_MainViewListeners;
}

bool TavixViewControllerBase::PrefersStatusBarHidden() const
{
    return InfoPlistPrefersStatusBarHidden();
}

int32_t TavixViewControllerBase::PreferredStatusBarStyle() const
{
    return InfoPlistPreferredStatusBarStyle();
}

void TavixViewControllerBase::WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation, double durationSeconds)
{
    const EngineCalls& calls = GetEngineCalls();
    // Animations are a setting of the whole View class, so this holds until
    // DidRotateFromInterfaceOrientation turns them on again. A missing engine call counts as no OS
    // autorotation and switches them off.
    ioskit::View::SetAnimationsEnabled(calls.getUseOSAutorotation != nullptr && calls.getUseOSAutorotation());
    if (_tavixView != nullptr)
        _tavixView->willRotateTo(InterfaceToScreenOrientation(static_cast<int32_t>(orientation)));
    KeyboardDelegate::StartReorientation();
    ioskit::ViewController::WillRotateToInterfaceOrientation(orientation, durationSeconds);
}

void TavixViewControllerBase::DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation oldOrientation)
{
    // The layout must precede didRotate: it compares the new bounds with the surface size and
    // marks the rebuild that didRotate then carries out.
    if (IsViewLoaded())
        GetView()->LayoutSubviews();
    if (_tavixView != nullptr)
        _tavixView->didRotate();
    ioskit::View::SetAnimationsEnabled(true);
    KeyboardDelegate::FinishReorientation();
    ioskit::ViewController::DidRotateFromInterfaceOrientation(oldOrientation);
}

void TavixViewControllerBase::PostMainViewNotification(const char* name)
{
    const AppControllerFacts& facts = GetAppControllerFacts();
    // Falls back to this controller when the application supplies no root lookup, so the
    // notification still has a sender.
    const void* root = facts.rootViewController != nullptr ? facts.rootViewController() : this;
    ioskit::NotificationCenter::Default().Post(name, root);
}

void TavixViewControllerBase::ViewWillAppear(bool animated)
{
    ioskit::ViewController::ViewWillAppear(animated);
    PostMainViewNotification(kTavixMainViewWillAppear);
}

void TavixViewControllerBase::ViewDidAppear(bool animated)
{
    ioskit::ViewController::ViewDidAppear(animated);
    PostMainViewNotification(kTavixMainViewDidAppear);
}

void TavixViewControllerBase::ViewWillDisappear(bool animated)
{
    ioskit::ViewController::ViewWillDisappear(animated);
    PostMainViewNotification(kTavixMainViewWillDisappear);
}

void TavixViewControllerBase::ViewDidDisappear(bool animated)
{
    ioskit::ViewController::ViewDidDisappear(animated);
    PostMainViewNotification(kTavixMainViewDidDisappear);
}

void AddMainViewListener(MainViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    struct Entry
    {
        MainViewListenerCall call;
        const char* name;
        void (MainViewControllerListener::*method)(const ioskit::Notification&);
    };
    // Pairs each call with its notification and method; a new appearance call needs an entry here
    // to reach listeners.
    static const Entry kEntries[] = {
        {MainViewListenerCall::ViewDidDisappear, kTavixMainViewDidDisappear, &MainViewControllerListener::viewDidDisappear},
        {MainViewListenerCall::ViewWillDisappear, kTavixMainViewWillDisappear, &MainViewControllerListener::viewWillDisappear},
        {MainViewListenerCall::ViewDidAppear, kTavixMainViewDidAppear, &MainViewControllerListener::viewDidAppear},
        {MainViewListenerCall::ViewWillAppear, kTavixMainViewWillAppear, &MainViewControllerListener::viewWillAppear},
    };
    // Creates the list on the first add. Adding a listener again appends a second set of
    // observers, so its methods would run twice per notification; one Remove drops both sets.
    std::vector<ioskit::ObserverHandle>& handles = s_MainViewListeners[listener];
    for (const Entry& entry : kEntries)
    {
        if (!listener->RespondsTo(entry.call))
            continue;
        auto method = entry.method;
        // The null object accepts the notification from any sender, so it arrives whichever
        // controller was posted as root.
        handles.push_back(ioskit::NotificationCenter::Default().AddObserver(
            entry.name, nullptr, [listener, method](const ioskit::Notification& n) { (listener->*method)(n); }));
    }
}

void RemoveMainViewListener(MainViewControllerListener* listener)
{
    auto found = s_MainViewListeners.find(listener);
    // A listener that was never added, null included, or was already removed is ignored.
    if (found == s_MainViewListeners.end())
        return;
    // The observers go before the map entry, which holds the handles needed to remove them.
    for (const ioskit::ObserverHandle& handle : found->second)
        ioskit::NotificationCenter::Default().RemoveObserver(handle);
    s_MainViewListeners.erase(found);
}
