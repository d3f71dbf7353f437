// PelkWebTextField: the native text field the portal page lays over itself (its chat box): the page's update
// message applied key by key in a fixed order, the state reported back to the page, the submit, and the length rule
// typing keeps to. Lengths and selections count the platform's text positions (UTF-16 code units).
#pragma once

#include "publisher_sdk/PelkJson.h"

#include "kits/ios/TextInput.h"

#include <cstdint>
#include <string>

namespace pelk
{
class PelkWebTextField;
class PelkWebView;

// What a field's delegate may answer beside the platform's text-input delegate.
class PelkWebTextFieldDelegate
{
public:
    virtual ~PelkWebTextFieldDelegate() = default;
    virtual void textFieldDidChangeSelection(PelkWebTextField& field) = 0;
};

class PelkWebTextField : public ioskit::TextField
{
public:
    // No border, a clear background, the default autocorrection and keyboard, the send return key, a clear button
    // while editing, the content centred vertically.
    explicit PelkWebTextField(const ioskit::Rect& frame = {});

    bool supportNativeSendButton() const { return m_SupportNativeSendButton; }
    int32_t maxLength() const { return m_MaxLength; }

    // The page's "native-text-field" object, every key optional; a key of the wrong type counts as absent (or, for
    // a style key, takes the style's default).
    void handleUpdateMessage(const PelkUtils::Json& update);
    // "value", "visible" (1 or 0), "selection_start" and "selection_length".
    PelkUtils::Json infoPayload() const;
    // "native-text-field" with the info payload and "submit": true; nothing without a web view.
    void sendSubmitMessage(PelkWebView* webView);
    // Submits; answers false, so the field keeps its text.
    bool textFieldShouldReturn(PelkWebView* webView);
    // Whether typing may replace the range (bytes of the text) with the replacement: the resulting length stays
    // within maxLength, or the replacement holds a line break, or it deletes.
    bool shouldChangeCharactersInRange(ioskit::TextRange range, const std::string& replacement) const;

    // An integer colour: red (v >> 16) & 255, green (v >> 8) & 255, blue v & 255, each over 255, opaque.
    static ioskit::Color colorOfInteger(int64_t value);

    // The style's defaults.
    static constexpr double kDefaultBorderWidth = 1.0;
    static constexpr double kDefaultBorderRadius = 5.0;
    static constexpr double kDefaultFontSize = 14.0;
    static constexpr const char* kDefaultFontFamily = "Helvetica Neue";
    // The platform's rounded-rectangle border style.
    static constexpr int64_t kRoundedRectBorderStyle = 3;

protected:
    void SelectionDidChange() override;

private:
    void applyStyle(const PelkUtils::Json& style);

    bool m_SupportNativeSendButton = false;
    int32_t m_MaxLength = 0;
};
}
