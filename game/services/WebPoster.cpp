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

bool IsUrlUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendPercentEscaped(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The UTF-8 bytes as the runtime's encoder writes them (lone surrogates included), percent-encoded.
std::string EscapeUrlBytes(ravlex::String* text, bool keepSlash)
{
    const std::string bytes = text == nullptr ? std::string() : ravlex::EncodeUtf8(text->View());
    std::string out;
    out.reserve(bytes.size());
    size_t segmentStart = 0;
    for (size_t i = 0; i <= bytes.size(); ++i)
    {
        const bool end = i == bytes.size();
        if (keepSlash && (end || bytes[i] == '/'))
        {
            const std::string_view segment(bytes.data() + segmentStart, i - segmentStart);
            if (segment == "." || segment == "..")
                for (const char dot : segment)
                    AppendPercentEscaped(out, static_cast<unsigned char>(dot));
            else
                for (const char c : segment)
                    IsUrlUnreserved(static_cast<unsigned char>(c)) ? void(out += c)
                                                                 : AppendPercentEscaped(out, static_cast<unsigned char>(c));
            if (!end)
                out += '/';
            segmentStart = i + 1;
            continue;
        }
        if (end)
            break;
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        IsUrlUnreserved(c) ? void(out += static_cast<char>(c)) : AppendPercentEscaped(out, c);
    }
    return out;
}

ravlex::String* PosterSettingOr(const char* setting, ravlex::String* fallback)
{
    ravlex::String* name = ravlex::StringNew(setting);
    return TavixEngine::PlayerPrefs::HasKey(name) ? TavixEngine::PlayerPrefs::GetString(name, fallback) : fallback;
}

} // namespace

WebPoster::WebPoster() : host(ravlex::StringNew(names::PostHostDefault)), key(ravlex::StringEmpty()) {}

void WebPoster::Awake()
{
    host = PosterSettingOr(names::PostHostSetting, host);
    key = PosterSettingOr(names::PostKeySetting, key);
}

void WebPoster::Post(ravlex::String* path, ravlex::String* body)
{
    StartCoroutine_Auto(ravlex::New<WebPostRoutine>(this, path, body));
}

ravlex::String* WebPoster::EscapePath(ravlex::String* path)
{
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
