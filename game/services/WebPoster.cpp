// WebPoster: the host and key from the settings, the escaping of the caller's path, and one routine per post.
#include "game/services/WebPoster.h"

#include "game/names/ServiceNames.h"
#include "game/services/WebPostRoutine.h"

#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Encoding.h"

#include <string>
#include <string_view>

namespace game {

namespace {

// Turns a caller's path and the key into URL text and starts one WebPostRoutine per post. The
// constructor sets defaults, Awake replaces them with stored settings, and Post passes the
// component itself to the routine, which reads host, key and timeout from it and calls the two
// escape methods while it builds the address. Both methods share one byte escaper and differ only
// in how it treats '/' and dot segments.
bool IsUrlUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Unsigned, so a byte above 0x7F still shifts to an index of 0 to 15: 0xE9 gives %E9.
void AppendPercentEscaped(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The UTF-8 bytes as the runtime's encoder writes them (lone surrogates included), percent-encoded; with keepSlash
// the '/' separators stay and a "." or ".." segment is encoded whole.
std::string EscapeUrlBytes(ravlex::String* text, bool keepSlash)
{
    const std::string bytes = text == nullptr ? std::string() : ravlex::EncodeUtf8(text->View());
    std::string out;
    out.reserve(bytes.size());
    size_t segmentStart = 0;
    while (segmentStart <= bytes.size())
    {
        size_t segmentEnd = keepSlash ? bytes.find('/', segmentStart) : std::string::npos;
        if (segmentEnd == std::string::npos)
            segmentEnd = bytes.size();
        const std::string_view segment(bytes.data() + segmentStart, segmentEnd - segmentStart);
        // A dot is unreserved, so this flag alone turns a/../b into a/%2E%2E/b.
        const bool dots = keepSlash && (segment == "." || segment == "..");
        for (const char c : segment)
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (IsUrlUnreserved(byte) && !dots)
                out += c;
            else
                AppendPercentEscaped(out, byte);
        }
        if (segmentEnd == bytes.size())
            break;
        out += '/';
        segmentStart = segmentEnd + 1;
    }
    return out;
}

ravlex::String* PosterSettingOr(const char* setting, ravlex::String* fallback)
{
    ravlex::String* name = ravlex::StringNew(setting);
    // HasKey decides, not the text, so a setting stored as empty still replaces the fallback.
    return TavixEngine::PlayerPrefs::HasKey(name) ? TavixEngine::PlayerPrefs::GetString(name, fallback) : fallback;
}

} // namespace

WebPoster::WebPoster() : host(ravlex::StringNew(names::PostHostDefault)), key(ravlex::StringEmpty()) {}

void WebPoster::Awake()
{
    // The present value is the fallback, so an unset setting leaves it as it is.
    host = PosterSettingOr(names::PostHostSetting, host);
    key = PosterSettingOr(names::PostKeySetting, key);
}

void WebPoster::Post(ravlex::String* path, ravlex::String* body)
{
    StartCoroutine_Auto(ravlex::New<WebPostRoutine>(this, path, body));
}

ravlex::String* WebPoster::EscapePath(ravlex::String* path)
{
    // A NUL has become %00 by now, so c_str() cuts nothing off.
    return ravlex::StringNew(EscapeUrlBytes(path, true).c_str());
}

ravlex::String* WebPoster::EscapeQueryValue(ravlex::String* value)
{
    return ravlex::StringNew(EscapeUrlBytes(value, false).c_str());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::WebPoster, "Assembly-CSharp.dll", "TavixGame", "WebPoster")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(host, key, timeout);
    RAVLEX_METHODS(Awake, Post, EscapePath, EscapeQueryValue);
}
