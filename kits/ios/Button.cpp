// Button: titles and background images by state and touch-up actions.
#include "kits/ios/Button.h"

#include "kits/ios/Image.h"
#include "kits/ios/PixelBuffer.h"
#include "kits/ios/Touch.h"

namespace ioskit
{
std::shared_ptr<Button> Button::ButtonWithType(ButtonType type)
{
    return std::make_shared<Button>(type);
}

std::string Button::TitleForState(uint32_t state) const
{
    // The whole mask is the key: highlighted and selected together (1 | 4 = 5) do not match a
    // title set for 1 and fall back to the normal one. An empty title that was set counts as
    // found.
    auto found = m_Titles.find(state);
    if (found == m_Titles.end())
        found = m_Titles.find(kControlStateNormal);
    return found != m_Titles.end() ? found->second : std::string();
}

void Button::SetBackgroundImage(std::shared_ptr<Image> image, uint32_t state)
{
    if (image == nullptr)
    {
        // Setting null removes the entry, so the state shows the normal image again.
        m_Images.erase(state);
        return;
    }
    std::shared_ptr<CVPixelBuffer> pixels = image->ToPixelBuffer();
    // The pixels are made before this line because the move leaves image empty.
    m_Images[state] = StateImage{std::move(image), std::move(pixels)};
}

const Button::StateImage* Button::StateImageFor(uint32_t state) const
{
    // The pointer returned leads into m_Images and holds until that state's image is erased.
    auto found = m_Images.find(state);
    if (found == m_Images.end())
        found = m_Images.find(kControlStateNormal);
    return found != m_Images.end() ? &found->second : nullptr;
}

std::shared_ptr<Image> Button::BackgroundImageForState(uint32_t state) const
{
    const StateImage* image = StateImageFor(state);
    return image != nullptr ? image->image : nullptr;
}

std::shared_ptr<CVPixelBuffer> Button::ContentImage() const
{
    // Disabled wins over highlighted, so a button disabled in the middle of a touch shows its
    // disabled image at once.
    const uint32_t state = !m_Enabled ? kControlStateDisabled : (m_Highlighted ? kControlStateHighlighted : kControlStateNormal);
    const StateImage* image = StateImageFor(state);
    return image != nullptr ? image->pixels : View::ContentImage();
}

void Button::AddAction(uint32_t events, Action action)
{
    m_Actions.emplace_back(events, std::move(action));
}

void Button::SendActions(uint32_t event)
{
    // An action may add actions or release the button: run a copy, holding the button.
    const auto actions = m_Actions;
    // Null when no shared_ptr owns the button; the actions then run without a hold, and the owner
    // must keep the button alive.
    std::shared_ptr<View> hold = weak_from_this().lock();
    for (const auto& [events, action] : actions)
        if ((events & event) != 0 && action)
            action(*this);
}

void Button::TouchesBegan(const TouchSet& touches, const Event&)
{
    if (touches.empty() || !m_Enabled)
        return;
    // Set before the actions run, so a touch-down action already sees the button highlighted.
    m_Highlighted = true;
    SendActions(kControlEventTouchDown);
}

void Button::TouchesMoved(const TouchSet& touches, const Event&)
{
    // Dragging out of the bounds drops the highlight and dragging back restores it; no action is
    // sent for either.
    if (!touches.empty())
        m_Highlighted = PointInside(touches.front()->LocationInView(this));
}

void Button::TouchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || !m_Enabled)
        return;
    m_Highlighted = false;
    // Where the first touch is released decides the event, whatever path it took since it began.
    const bool inside = PointInside(touches.front()->LocationInView(this));
    SendActions(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Button::TouchesCancelled(const TouchSet&, const Event&)
{
    // Sends no action, so a cancelled touch does not count as a press.
    m_Highlighted = false;
}
}
