// ActivityIndicatorView: the spinning wheel; sized by its style, hidden while stopped unless told otherwise.
#include "kits/ios/ActivityIndicatorView.h"

namespace ioskit
{
namespace
{
// Shows and hides a square view as its animation starts and stops: hidden from construction on,
// shown by a start, and hidden again by a stop unless m_HidesWhenStopped is off.
double ActivityIndicatorSide(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::WhiteLarge ? 37.0 : 20.0;
}
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(MakeRect(0.0, 0.0, ActivityIndicatorSide(style), ActivityIndicatorSide(style))), m_Style(style)
{
    SetHidden(true);
}

void ActivityIndicatorView::StartAnimating()
{
    m_Animating = true;
    SetHidden(false);
}

void ActivityIndicatorView::StopAnimating()
{
    m_Animating = false;
    if (m_HidesWhenStopped)
        SetHidden(true);
}

void ActivityIndicatorView::SetHidesWhenStopped(bool hides)
{
    m_HidesWhenStopped = hides;
    // Only hides: turning the setting off leaves a hidden view hidden until StartAnimating or
    // SetHidden shows it.
    if (hides && !m_Animating)
        SetHidden(true);
}
}
