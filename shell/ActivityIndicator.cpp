// ActivityIndicator: the spinning wheel over the splash screen while the first scene loads.
#include "shell/ActivityIndicator.h"

#include "kits/ios/Screen.h"

#include <memory>

namespace
{
// Keeps at most one spinner alive in a file-wide shared pointer. Showing makes it, scales it and
// attaches it to a parent; hiding stops it, detaches it and drops the pointer, so a later show
// starts afresh.
std::shared_ptr<ActivityIndicator> s_ActivityIndicator;
}

void ActivityIndicator::Show(ioskit::View* parent)
{
    m_Parent = parent;
    // shared_from_this needs the object to be held by a shared_ptr already, as
    // ShowActivityIndicator does. A null parent skips attaching, yet the animation still starts.
    if (parent != nullptr)
        parent->AddSubview(shared_from_this());
    StartAnimating();
}

void ActivityIndicator::LayoutSubviews()
{
    // A 320 by 480 parent gives the centre 160, 240.
    if (m_Parent != nullptr)
        SetCenter(ioskit::Point{m_Parent->Bounds().size.width / 2.0, m_Parent->Bounds().size.height / 2.0});
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return s_ActivityIndicator.get();
}

void ShowActivityIndicator(ioskit::View* parent, int32_t style)
{
    if (s_ActivityIndicator != nullptr || style < 0)
        return;
    s_ActivityIndicator = std::make_shared<ActivityIndicator>(static_cast<ioskit::ActivityIndicatorStyle>(style));
    s_ActivityIndicator->SetContentScaleFactor(ioskit::Screen::Main().Scale());
    s_ActivityIndicator->Show(parent);
}

void HideActivityIndicator()
{
    if (s_ActivityIndicator == nullptr)
        return;
    s_ActivityIndicator->StopAnimating();
    s_ActivityIndicator->RemoveFromSuperview();
    s_ActivityIndicator.reset();
}
