// Toolbar: a bar of items (system buttons or custom views) laid out left to right; a tap on an item runs its action.
#include "kits/ios/Toolbar.h"

#include "kits/ios/Touch.h"

#include <algorithm>

namespace ioskit
{
// Keeps two vectors in step, the items and one frame per item. SetItems swaps the items, takes the
// old custom views out of the bar, adds the new ones and lays out at once; LayoutSubviews then
// rebuilds the frames from the bar's bounds. A touch that ends is matched against those frames,
// and a hit passes its index on to TriggerItem, so both vectors must keep the same length and
// order.
void Toolbar::SetItems(std::vector<BarButtonItem> items)
{
    for (const BarButtonItem& old : m_Items)
    {
        if (old.customView != nullptr)
            old.customView->RemoveFromSuperview();
    }
    m_Items = std::move(items);
    for (const BarButtonItem& item : m_Items)
    {
        if (item.customView != nullptr)
            AddSubview(item.customView);
    }
    LayoutSubviews();
}

Rect Toolbar::ItemFrame(size_t index) const
{
    return index < m_ItemFrames.size() ? m_ItemFrames[index] : Rect{};
}

bool Toolbar::TriggerItem(size_t index)
{
    if (index >= m_Items.size() || !m_Items[index].action)
        return false;
    // A copy: the action may replace the items.
    const std::function<void()> action = m_Items[index].action;
    action();
    return true;
}

void Toolbar::LayoutSubviews()
{
    // Fixed items take their widths; flexible spaces share what is left.
    const double height = Bounds().size.height;
    double fixedWidth = 2.0 * kMargin;
    int flexibleCount = 0;
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        const BarButtonItem& item = m_Items[i];
        if (i > 0)
            fixedWidth += kSpacing;
        if (item.customView != nullptr)
            fixedWidth += item.customView->Frame().size.width;
        else if (item.systemItem == BarButtonSystemItem::FlexibleSpace)
            ++flexibleCount;
        else
            fixedWidth += kButtonWidth;
    }
    // Two buttons around one space in a bar 320 wide: 24 margins + 16 spacing + 122 buttons = 162,
    // so the space gets 158 and the last button ends at 308. Items too wide for the bar give 0,
    // not a negative width.
    const double flexibleWidth = flexibleCount > 0 ? std::max(0.0, (Bounds().size.width - fixedWidth) / flexibleCount) : 0.0;
    m_ItemFrames.clear();
    double x = kMargin;
    for (const BarButtonItem& item : m_Items)
    {
        double width = kButtonWidth;
        if (item.customView != nullptr)
        {
            const Rect frame = item.customView->Frame();
            width = frame.size.width;
            // A view 30 high in a bar 44 high is centred at y = 7.
            item.customView->SetFrame(MakeRect(x, (height - frame.size.height) * 0.5, width, frame.size.height));
        }
        else if (item.systemItem == BarButtonSystemItem::FlexibleSpace)
            width = flexibleWidth;
        m_ItemFrames.push_back(MakeRect(x, 0.0, width, height));
        x += width + kSpacing;
    }
}

void Toolbar::TouchesEnded(const TouchSet& touches, const Event&)
{
    for (const Touch* touch : touches)
    {
        const Point point = touch->LocationInView(this);
        for (size_t i = 0; i < m_ItemFrames.size(); ++i)
        {
            if (m_ItemFrames[i].Contains(point) && m_Items[i].customView == nullptr)
            {
                TriggerItem(i);
                // Stop here, as the action may have called SetItems, which rebuilds the frames
                // this loop walks.
                return;
            }
        }
    }
}
}
