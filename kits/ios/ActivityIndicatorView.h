// ActivityIndicatorView: the spinning wheel; sized by its style, hidden while stopped unless told otherwise.
#pragma once

#include "kits/ios/View.h"

#include <cstdint>

namespace ioskit
{
enum class ActivityIndicatorStyle : int32_t
{
    WhiteLarge = 0,
    White = 1,
    Gray = 2,
};

class ActivityIndicatorView : public View
{
public:
    // Large: 37 points square; the others 20.
    explicit ActivityIndicatorView(ActivityIndicatorStyle style);

    ActivityIndicatorStyle Style() const { return m_Style; }
    void StartAnimating();
    void StopAnimating();
    bool IsAnimating() const { return m_Animating; }
    bool HidesWhenStopped() const { return m_HidesWhenStopped; }
    void SetHidesWhenStopped(bool hides);

private:
    ActivityIndicatorStyle m_Style;
    bool m_Animating = false;
    bool m_HidesWhenStopped = true;
};
}
