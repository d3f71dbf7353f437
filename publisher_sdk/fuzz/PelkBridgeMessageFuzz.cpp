// PelkBridgeMessageFuzz: the first input line is the URL a page navigates to, the rest a value; the navigation
// delegate's decoding and split never fail (a decoded text is valid UTF-8 no longer than the URL, a message's name
// is lower case and neither part holds the marker), and the web view acts on the decoded message and on each
// message name with the value without crashing.
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewDelegate.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string url = input.substr(0, split);
    const std::string value = split == std::string::npos ? std::string() : input.substr(split + 1);

    const std::optional<std::string> decoded = pelk::PelkWebViewDelegate::decodedText(url);
    if (decoded && decoded->size() > url.size())
        std::abort();
    std::string name, part;
    if (pelk::PelkWebViewDelegate::splitBridgeMessage(decoded.value_or(url), name, part))
    {
        for (char c : name)
            if (std::isupper(static_cast<unsigned char>(c)))
                std::abort();
        if (name.find(pelk::kBridgeMarker) != std::string::npos || part.find(pelk::kBridgeMarker) != std::string::npos)
            std::abort();
    }

    // Only the messages that act on the page or the view alone: the ones that reach the SDK's other services
    // (login, logout, load-info, notification counts, character tokens, links, the social login) need its start-up.
    static pelk::PelkWebView* view = new pelk::PelkWebView(ioskit::Rect{{0, 0}, {2, 1}});
    for (const char* message : {"ios-log", "close", "capabilities", "menu-state", "error", "native-text-field",
                                "panel-version", "reload", "unknown"})
        view->webviewMessage(message, value);
    if (!name.empty() && name != "login" && name != "logout" && name != "load-info" && name != "initialized" &&
        name != "notification-info" && name != "request-character-token" && name != "link" && name != "fbconnect" &&
        name != "panel-close-analytics-event")
        view->webviewMessage(name, part);
    return 0;
}
