// PelkApiState: the core API's flags and domain, readable from any thread.
#include "publisher_sdk/PelkApiState.h"

#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include <atomic>
#include <mutex>

namespace pelk
{
namespace
{
std::atomic<bool> s_Debug{false};
std::atomic<bool> s_WebViewDebug{false};
std::mutex s_DomainMutex;
std::string s_Domain;
}

bool isDebug()
{
    return s_Debug.load();
}

void setDebug(bool on)
{
    s_Debug.store(on);
}

bool isWebViewDebug()
{
    return s_WebViewDebug.load();
}

void setWebViewDebug(bool on)
{
    s_WebViewDebug.store(on);
}

std::string domain()
{
    std::lock_guard<std::mutex> lock(s_DomainMutex);
    return s_Domain;
}

void setDomain(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_DomainMutex);
    s_Domain = text;
}

bool isLoopbackDomain(const std::string& text)
{
    const std::string host = text.substr(0, text.rfind(':') == std::string::npos ? text.size() : text.rfind(':'));
    return host == "127.0.0.1" || host == "localhost";
}

std::string pelkURL()
{
    // The platform prints a missing domain as "(null)".
    const std::string current = domain();
    std::string scheme = "https";
    if (isLoopbackDomain(current))
    {
        // The loopback stand-in is reached with the scheme of the service address it was given, plain http.
        if (settingText(kProductionHostSetting).rfind("http://", 0) == 0)
            scheme = "http";
    }
    return scheme + "://" + (current.empty() ? kNullText : current);
}
}
