// PelkWebViewController: the full-screen controller that shows the portal: a toolbar (logo, close and menu buttons),
// red borders, a loading spinner, the portal web view in a content view that keeps clear of the on-screen keyboard,
// and the native text field with its send button. The floating button makes one for each opening and presents it
// over the game; the web view attaches to it while it is open. Main thread, but for isOpen.
#pragma once

#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkWebTextField.h"
#include "publisher_sdk/PelkWebView.h"

#include "kits/ios/NotificationCenter.h"
#include "kits/ios/TextInput.h"
#include "kits/ios/ViewController.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
class ActivityIndicatorView;
class Button;
class Image;
class View;
}

namespace pelk
{
class PelkButton;
class PelkWebViewDelegate;

class PelkWebViewController final : public ioskit::ViewController,
                                    public PelkWebViewHost,
                                    public ioskit::TextInputDelegate,
                                    public PelkWebTextFieldDelegate,
                                    public std::enable_shared_from_this<PelkWebViewController>
{
public:
    // The controller with its view hierarchy built (the thirteen steps), the button kept as its responder and the
    // keyboard and text-field notifications observed.
    static std::shared_ptr<PelkWebViewController> initWithResponder(const std::shared_ptr<PelkButton>& responder);
    ~PelkWebViewController() override;

    // The toolbar background image's height, written by every controller at its creation (points).
    static float toolbarHeight();
    // The game bundle's "pelladrome-custom-NAME" image when the game ships one, else the SDK bundle's NAME.
    static std::shared_ptr<ioskit::Image> getToolbarImage(const std::string& name);
    // The panel orientation setting as the platform's interface-orientation mask; 0 for none or an unknown value.
    static uint64_t orientationMaskOfSetting(const std::optional<std::string>& setting);

    // The web view at (0, 0) and the rectangle's size, after the orientation override is read.
    std::shared_ptr<PelkWebView> pelkWebView(const ioskit::Rect& rect);
    void attachWebView(const std::optional<std::string>& target);
    // Any thread: whether the web view is attached; false without one.
    bool isOpen() const;
    void cleanup();
    void refreshCache();
    void sendResizeMessage(bool rotated);
    void resetContentView();
    void keyboardFrameChange(const ioskit::Notification& notification, bool didChange);
    void nativeSendButtonClicked();
    void textFieldModified(ioskit::TextInput& field);

    // PelkWebViewHost.
    void close() override;
    void updateMenuButtonVisibility(bool visible) override;
    void updateLoaderVisibility(bool visible) override;
    void updateChatTextFieldVisibility(bool visible) override;
    void handleNativeTextEntryMessage(const std::optional<PelkUtils::Json>& message) override;
    std::optional<std::string> target() const override { return m_Target; }
    void setTarget(const std::optional<std::string>& target) override { m_Target = target; }

    // The platform's questions and callbacks.
    uint32_t SupportedInterfaceOrientations() const override;
    bool ShouldAutorotate() const override;
    bool ShouldAutorotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation) const override;
    bool PrefersStatusBarHidden() const override { return true; }
    void WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation orientation, double durationSeconds) override;
    void DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation oldOrientation) override;
    bool TextFieldShouldReturn(ioskit::TextField& field) override;
    bool ShouldChangeText(ioskit::TextInput& input, ioskit::TextRange range, const std::string& replacement) override;
    void TextInputDidBeginEditing(ioskit::TextInput& input) override;
    void textFieldDidChangeSelection(PelkWebTextField& field) override;

    // What the tests read.
    bool nativeTextFieldVisible() const { return m_NativeTextFieldVisible; }
    bool rotating() const { return m_Rotating; }
    bool keyboardShowing() const { return m_KeyboardShowing; }
    const std::shared_ptr<PelkWebTextField>& nativeTextField() const { return m_NativeTextField; }
    const std::shared_ptr<ioskit::TextView>& dummyTextField() const { return m_DummyTextField; }
    const std::shared_ptr<ioskit::Button>& nativeSendButton() const { return m_NativeSendButton; }
    std::shared_ptr<PelkWebViewDelegate> delegate() const;
    const std::shared_ptr<ioskit::ActivityIndicatorView>& loadingSpinner() const { return m_LoadingSpinner; }
    const std::shared_ptr<ioskit::Button>& menuButton() const { return m_MenuButton; }
    const std::shared_ptr<ioskit::View>& contentView() const { return m_ContentView; }
    uint64_t orientationOverrideMask() const { return m_OrientationOverrideMask; }

    // The border's colour and width (points).
    static constexpr ioskit::Color kBorderColor{0.65f, 0.0f, 0.0f, 1.0f};
    static constexpr double kBorderWidth = 4.0;
    // The grey behind the page.
    static constexpr float kBackgroundGrey = 229.0f / 255.0f;

private:
    PelkWebViewController() = default;
    void buildView(const std::shared_ptr<PelkButton>& responder);
    std::shared_ptr<PelkWebView> webView() const;
    void stopObserving();

    bool m_NativeTextFieldVisible = false;
    bool m_Rotating = false;
    bool m_KeyboardShowing = false;
    std::optional<std::string> m_Target;
    std::shared_ptr<PelkWebTextField> m_NativeTextField;
    std::shared_ptr<ioskit::TextView> m_DummyTextField;
    std::shared_ptr<ioskit::Button> m_NativeSendButton;
    // Guards the delegate, which isOpen reads from other threads.
    mutable std::mutex m_DelegateMutex;
    std::shared_ptr<PelkWebViewDelegate> m_Delegate;
    // Weak: the button holds the controller.
    std::weak_ptr<PelkButton> m_Responder;
    std::shared_ptr<ioskit::ActivityIndicatorView> m_LoadingSpinner;
    std::shared_ptr<ioskit::Button> m_MenuButton;
    std::shared_ptr<ioskit::View> m_ContentView;
    uint64_t m_OrientationOverrideMask = 0;
    std::vector<ioskit::ObserverHandle> m_Observers;
};
}
