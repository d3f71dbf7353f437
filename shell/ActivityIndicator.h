// ActivityIndicator: the spinning wheel over the splash screen while the first scene loads.
#pragma once

#include "kits/ios/ActivityIndicatorView.h"

#include <cstdint>

class ActivityIndicator : public ioskit::ActivityIndicatorView
{
public:
    using ioskit::ActivityIndicatorView::ActivityIndicatorView;

    // Keeps the parent (borrowed), joins it and starts spinning.
    void Show(ioskit::View* parent);
    // Centred in the parent.
    void LayoutSubviews() override;

    static ActivityIndicator* Instance();

private:
    ioskit::View* m_Parent = nullptr;  // borrowed; the indicator is hidden before its parent goes
};

// Nothing when an indicator is shown already or the style (a platform indicator style) is negative.
void ShowActivityIndicator(ioskit::View* parent, int32_t style);
void HideActivityIndicator();
