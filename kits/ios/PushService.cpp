// PushService: payload files turned into property-list values, timed delivery, and the registration's answer.
#include "kits/ios/PushService.h"

#include "kits/ios/Application.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/Folders.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>
#include <sys/random.h>

namespace ioskit
{
namespace
{
// Turns JSON payloads into property-list values, keeps one process-wide configuration and a
// persistent random device token, and schedules payloads on the main run loop. A file passes from
// ReadRemotePayloadFile, which bounds the read, to ParseRemotePayload, which checks size, syntax,
// top-level type and depth before the recursive conversion, and hands out a value once all of it
// has converted. The token lives in a file under the home folder, and one mutex covers reading,
// making and writing it. Delivery looks the application up when the call fires, not when it is
// scheduled.
PushServiceConfig& PushCurrentConfig()
{
    static PushServiceConfig config;
    return config;
}

std::mutex s_DeviceTokenMutex;

// Depth counts containers: a flat object is depth 1. The walk itself is bounded by the file's size.
int PayloadDepth(const nlohmann::json& node)
{
    // Scalars count 0 and an empty container 1, so {"a":{"b":1}} gives 1 for the inner object and
    // 2 for the outer.
    if (!node.is_structured())
        return 0;
    int deepest = 0;
    for (const nlohmann::json& child : node)
        deepest = std::max(deepest, PayloadDepth(child));
    return deepest + 1;
}

// Recurses one call per level, which is why the depth check has to come first. Containers are
// built in locals, so a refused child leaves the parent's outValue untouched.
bool PayloadToValue(const nlohmann::json& node, Value& outValue)
{
    switch (node.type())
    {
    case nlohmann::json::value_t::boolean:
        outValue = Value::Boolean(node.get<bool>());
        return true;
    case nlohmann::json::value_t::number_integer:
        outValue = Value::Integer(node.get<int64_t>());
        return true;
    // The parser stores non-negative integers as unsigned, so a plain 5 arrives here and is
    // brought back to the signed form; 9223372036854775808, one above INT64_MAX, stays unsigned.
    case nlohmann::json::value_t::number_unsigned:
    {
        const uint64_t number = node.get<uint64_t>();
        outValue = number > static_cast<uint64_t>(INT64_MAX) ? Value::Unsigned(number)
                                                             : Value::Integer(static_cast<int64_t>(number));
        return true;
    }
    case nlohmann::json::value_t::number_float:
        outValue = Value::Double(node.get<double>());
        return true;
    case nlohmann::json::value_t::string:
        outValue = Value(node.get<std::string>());
        return true;
    case nlohmann::json::value_t::array:
    {
        Value::ArrayType items;
        items.reserve(node.size());
        for (const nlohmann::json& child : node)
        {
            // The slot is made first and the child converts straight into it; the reference holds
            // because items does not grow again until the call returns.
            items.emplace_back();
            if (!PayloadToValue(child, items.back()))
                return false;
        }
        outValue = Value::Array(std::move(items));
        return true;
    }
    case nlohmann::json::value_t::object:
    {
        Value::DictionaryType entries;
        for (auto entry = node.begin(); entry != node.end(); ++entry)
        {
            if (!PayloadToValue(entry.value(), entries[entry.key()]))
                return false;
        }
        outValue = Value::Dictionary(std::move(entries));
        return true;
    }
    // A JSON null ends here, and its refusal travels up through every enclosing container.
    default:
        return false;
    }
}

std::string DeviceTokenPath()
{
    return HomeFolder() + "/Library/.device_token";
}

// Takes exactly 64 lower-case hexadecimal digits; upper case is refused. A bad digit midway leaves
// the bytes decoded so far in outBytes.
bool DecodeHexToken(const std::string& text, Value::Bytes& outBytes)
{
    if (text.size() != kDeviceTokenBytes * 2)
        return false;
    outBytes.clear();
    for (size_t i = 0; i < text.size(); i += 2)
    {
        unsigned byte = 0;
        for (size_t j = i; j < i + 2; ++j)
        {
            const char c = text[j];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            // The first digit is the high half: "a7" gives 10, then 10 * 16 + 7 = 167.
            byte = byte * 16 + static_cast<unsigned>(digit);
        }
        outBytes.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}
}

bool ParseRemotePayload(std::string_view json, Value& outPayload, std::string& outError)
{
    outPayload = Value();
    // Checked before parsing, so the text that PayloadDepth later walks recursively is at most
    // 2048 bytes long.
    if (json.size() > kMaxRemotePayloadBytes)
    {
        outError = "the payload is " + std::to_string(json.size()) + " bytes, above the limit of " +
                   std::to_string(kMaxRemotePayloadBytes);
        return false;
    }
    // The final false turns exceptions off: a syntax error, or empty text, comes back as a
    // discarded value instead of a throw.
    const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded())
    {
        outError = "the payload is no valid JSON";
        return false;
    }
    if (!document.is_object())
    {
        outError = "the payload is no JSON object";
        return false;
    }
    if (PayloadDepth(document) > kMaxRemotePayloadDepth)
    {
        outError = "the payload is nested deeper than " + std::to_string(kMaxRemotePayloadDepth) + " levels";
        return false;
    }
    Value payload;
    if (!PayloadToValue(document, payload))
    {
        outError = "the payload holds a null, which a property list cannot";
        return false;
    }
    outPayload = std::move(payload);
    return true;
}

bool ReadRemotePayloadFile(const std::string& path, Value& outPayload, std::string& outError)
{
    // Cleared here as well, because a failed read returns without reaching ParseRemotePayload.
    outPayload = Value();
    std::string bytes;
    // One byte more than allowed tells a file over the limit from one that cannot be read.
    if (!ReadWholeFile(path, bytes, kMaxRemotePayloadBytes + 1))
    {
        // The failed read does not say why it failed, so a file that still opens is taken to be
        // too long. Folders are ruled out first because fopen can open one for reading on Linux.
        std::FILE* probe = IsFolder(path) ? nullptr : std::fopen(path.c_str(), "rb");
        if (probe == nullptr)
            outError = "the file cannot be read";
        else
        {
            std::fclose(probe);
            outError = "the payload is above the limit of " + std::to_string(kMaxRemotePayloadBytes) + " bytes";
        }
        return false;
    }
    return ParseRemotePayload(bytes, outPayload, outError);
}

void ConfigurePushService(const PushServiceConfig& config)
{
    // Replaces the whole configuration, so passing one without registrationError clears an error
    // set earlier.
    PushCurrentConfig() = config;
}

const PushServiceConfig& GetPushServiceConfig()
{
    // This refers to the live configuration: a later ConfigurePushService changes what the caller
    // sees through it.
    return PushCurrentConfig();
}

Value::Bytes DeviceToken()
{
    // Held until the token is written, so a second thread asking at the same time reads the first
    // one's file instead of making another token.
    std::lock_guard<std::mutex> lock(s_DeviceTokenMutex);
    const std::string path = DeviceTokenPath();
    std::string stored;
    Value::Bytes token;
    if (ReadWholeFile(path, stored, 128))
    {
        // The file is written with a line end, while DecodeHexToken wants exactly 64 characters.
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (DecodeHexToken(stored, token))
            return token;
        PlatformLog("Replacing malformed device token in %s", path.c_str());
    }
    token.resize(kDeviceTokenBytes);
    size_t filled = 0;
    while (filled < token.size())
    {
        // getrandom may return fewer bytes than asked for, so each pass continues behind those
        // already filled.
        const ssize_t got = getrandom(token.data() + filled, token.size() - filled, 0);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    std::string text;
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t byte : token)
    {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    CreateFolders(ParentFolder(path));
    if (!WriteFileAtomically(path, text + "\n"))
        PlatformLog("Could not keep the device token in %s", path.c_str());
    return token;
}

void DeliverRemoteNotificationAt(double hostSeconds, Value payload)
{
    RunLoop& loop = RunLoop::Main();
    // With the clock at 10, hostSeconds 12 gives a delay of 2, and 7 gives 0.
    const double delay = hostSeconds > loop.Now() ? hostSeconds - loop.Now() : 0.0;
    // The loop's call owns the payload until it fires. If there is no application by then, the
    // payload is dropped.
    loop.PerformAfterDelay(delay, [payload = std::move(payload)] {
        if (Application* application = Application::Shared())
            application->ReceiveRemoteNotification(payload);
    });
}
}
