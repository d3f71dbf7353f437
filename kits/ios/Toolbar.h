// Toolbar: a bar of items (system buttons or custom views) laid out left to right; a tap on an item runs its action.
#pragma once

#include "kits/ios/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ioskit
{
enum class BarButtonSystemItem : int32_t
{
    Done = 0,
    Cancel = 1,
    FlexibleSpace = 5,
};

struct BarButtonItem
{
    BarButtonSystemItem systemItem = BarButtonSystemItem::Done;
    std::shared_ptr<View> customView;  // when set, the item is this view (at its own width)
    std::function<void()> action;

    static BarButtonItem System(BarButtonSystemItem item, std::function<void()> action)
    {
        return BarButtonItem{item, nullptr, std::move(action)};
    }
    static BarButtonItem Custom(std::shared_ptr<View> view) { return BarButtonItem{BarButtonSystemItem::Done, std::move(view), {}}; }
};

class Toolbar : public View
{
public:
    static constexpr double kMargin = 12.0;        // points at either end
    static constexpr double kSpacing = 8.0;        // between items
    static constexpr double kButtonWidth = 61.0;   // a system button

    using View::View;

    const std::vector<BarButtonItem>& Items() const { return m_Items; }
    // Custom views become subviews of the bar.
    void SetItems(std::vector<BarButtonItem> items);
    // The item's rectangle in the bar after layout; empty for an index out of range.
    Rect ItemFrame(size_t index) const;
    // Runs the item's action as a tap would; false for an index out of range or an item without action.
    bool TriggerItem(size_t index);

    void LayoutSubviews() override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesBegan(const TouchSet&, const Event&) override {}
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesCancelled(const TouchSet&, const Event&) override {}

private:
    std::vector<BarButtonItem> m_Items;
    std::vector<Rect> m_ItemFrames;
};
}
