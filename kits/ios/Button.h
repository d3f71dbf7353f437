// Button: a view with a type, a title and a background image per control state and actions sent when a touch ends
// inside it.
#pragma once

#include "kits/ios/View.h"

#include <memory>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ioskit
{
class Image;

enum ButtonType : int32_t
{
    kButtonTypeCustom = 0,
    kButtonTypeRoundedRect = 1,
};

enum ControlState : uint32_t
{
    kControlStateNormal = 0,
    kControlStateHighlighted = 1,
    kControlStateDisabled = 2,
    kControlStateSelected = 4,
};

enum ControlEvent : uint32_t
{
    kControlEventTouchDown = 1u << 0,
    kControlEventTouchUpInside = 1u << 6,
    kControlEventTouchUpOutside = 1u << 7,
};

class Button : public View
{
public:
    using Action = std::function<void(Button& sender)>;

    static std::shared_ptr<Button> ButtonWithType(ButtonType type);
    explicit Button(ButtonType type = kButtonTypeCustom) : m_Type(type) {}

    ButtonType Type() const { return m_Type; }
    void SetTitle(const std::string& title, uint32_t state) { m_Titles[state] = title; }
    // The title of the state, or the normal state's when the state has none.
    std::string TitleForState(uint32_t state) const;
    bool IsHighlighted() const { return m_Highlighted; }
    // A disabled button takes no touches and shows its disabled state's image.
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    void SetBackgroundImage(std::shared_ptr<Image> image, uint32_t state);
    // The state's image, or the normal state's when the state has none; null when neither has one.
    std::shared_ptr<Image> BackgroundImageForState(uint32_t state) const;
    // The current state's background image (disabled, highlighted or normal) as the composition draws it; the
    // view's own content image when the button has no background image.
    std::shared_ptr<CVPixelBuffer> ContentImage() const override;

    // The action runs for each of the events in the mask, in the order actions were added.
    void AddAction(uint32_t events, Action action);
    void SendActions(uint32_t event);

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    ButtonType m_Type;
    struct StateImage
    {
        std::shared_ptr<Image> image;
        std::shared_ptr<CVPixelBuffer> pixels;  // made once, when the image is set
    };
    const StateImage* StateImageFor(uint32_t state) const;

    std::map<uint32_t, std::string> m_Titles;
    std::map<uint32_t, StateImage> m_Images;
    bool m_Enabled = true;
    std::vector<std::pair<uint32_t, Action>> m_Actions;
    bool m_Highlighted = false;
};
}
