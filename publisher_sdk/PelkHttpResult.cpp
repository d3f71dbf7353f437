// PelkHttpResult: one request's outcome.
#include "publisher_sdk/PelkHttpResult.h"

#include "publisher_sdk/PelkTexts.h"

#include <cstdio>
#include <utility>

namespace pelk
{
namespace
{
// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no cut sequence.
bool IsUtf8(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        const uint8_t lead = bytes[at];
        size_t length = 0;
        uint32_t minimum = 0;
        uint32_t code = 0;
        if (lead < 0x80)
        {
            ++at;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
            length = 2, minimum = 0x80, code = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, minimum = 0x800, code = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, minimum = 0x10000, code = lead & 0x07;
        else
            return false;
        if (bytes.size() - at < length)
            return false;
        for (size_t i = 1; i < length; ++i)
        {
            const uint8_t next = bytes[at + i];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}
}

PelkHttpResult::PelkHttpResult(std::optional<ioskit::URLResponse> response, std::optional<std::vector<uint8_t>> data,
                               std::optional<ioskit::Error> error)
    : responseValue(std::move(response)), dataValue(std::move(data)), errorValue(std::move(error))
{
}

int32_t PelkHttpResult::statusCode() const
{
    return responseValue ? responseValue->statusCode : 0;
}

bool PelkHttpResult::succeeded() const
{
    return responseValue && responseValue->statusCode == 200;
}

std::optional<std::string> PelkHttpResult::bodyAsString() const
{
    if (!dataValue || !IsUtf8(*dataValue))
        return std::nullopt;
    return std::string(dataValue->begin(), dataValue->end());
}

std::optional<PelkUtils::Json> PelkHttpResult::bodyAsJson() const
{
    return PelkUtils::parseJSON(bodyAsString());
}

std::string describeError(const std::optional<ioskit::Error>& error)
{
    if (!error)
        return kNullText;
    const std::string& description = error->localizedDescription ? *error->localizedDescription : std::string();
    const int length = std::snprintf(nullptr, 0, kErrorDescriptionFormat, error->domain.c_str(),
                                     static_cast<long long>(error->code), description.c_str());
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, kErrorDescriptionFormat, error->domain.c_str(),
                  static_cast<long long>(error->code), description.c_str());
    return text;
}
}
