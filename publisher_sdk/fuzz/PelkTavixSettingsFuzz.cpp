// PelkTavixSettingsFuzz: feeds arbitrary bytes to the engine wrapper's record conversion as its two JSON texts (the
// marketing options before the first NUL, the attribution event tokens after it): the settings always write, every
// copied option carries the marketing prefix, every copied token is a text under the attribution prefix, and the
// record's own keys keep their values.
#include "publisher_sdk/PelkTavixSettings.h"
#include "publisher_sdk/PelkTexts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using pelk::PelkUtils::Json;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string options = bytes.substr(0, split);
    const std::string tokens = split == std::string::npos ? std::string() : bytes.substr(split + 1);

    PelkTavixSettings record{};
    record.domain = "fuzz.test";
    record.messagingAppId = 41;
    record.messagingOptionsJSON = options.c_str();
    record.attributionEventTokensJSON = tokens.c_str();
    const Json settings = pelk::convertTavixSettings(&record).settings;

    PelkTavixSettings plain{};
    plain.domain = record.domain;
    plain.messagingAppId = record.messagingAppId;
    const Json base = pelk::convertTavixSettings(&plain).settings;
    for (const auto& [key, value] : settings.items())
    {
        const bool messaging = key.rfind(pelk::messaging_, 0) == 0;
        const bool attribution = key.rfind(pelk::attribution_, 0) == 0;
        if (base.contains(key) && !messaging && !attribution && base.at(key) != value)
            std::abort();
        if (!base.contains(key) && !messaging && !attribution)
            std::abort();
        if (attribution && !base.contains(key) && !value.is_string())
            std::abort();
    }
    // Parsed texts are UTF-8, so the settings write without replacement.
    (void)settings.dump();
    return 0;
}
