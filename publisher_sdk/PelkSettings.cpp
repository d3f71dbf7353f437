// PelkSettings: a setting's text from the defaults, the SDK bundle's settings document or its address default.
#include "publisher_sdk/PelkSettings.h"

#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/Bundle.h"
#include "kits/ios/Folders.h"
#include "kits/ios/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace pelk
{
namespace
{
// The address default of a setting: the row after "kXSetting" named "kXAddress".
const char* AddressDefault(const char* setting)
{
    for (size_t i = 0; i + 1 < kPelkTexts.size(); ++i)
    {
        const PelkTextEntry& row = kPelkTexts[i];
        if (row.kind != PelkTextKind::Setting || std::strcmp(row.text, setting) != 0)
            continue;
        const std::string_view name = row.constant;
        const std::string address = std::string(name.substr(0, name.size() - std::strlen("Setting"))) + "Address";
        for (const PelkTextEntry& candidate : kPelkTexts)
        {
            if (candidate.kind == PelkTextKind::Address && address == candidate.constant)
                return candidate.text;
        }
    }
    return nullptr;
}

std::string DocumentText(const char* setting)
{
    std::ifstream in(frameworkBundlePath() + "/" + kSettingsDocumentName, std::ios::binary);
    if (!in)
        return {};
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object())
        return {};
    const auto found = document.find(setting);
    return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
}
}

std::string frameworkBundlePath()
{
    return ioskit::Bundle::Main().BundlePath() + "/" + kFrameworkBundleName;
}

std::string libraryFilePath(const char* name)
{
    const std::vector<std::string> folders =
        ioskit::SearchPathForDirectories(ioskit::SearchPathDirectory::Library, true);
    const std::string folder = folders.empty() ? ioskit::HomeFolder() + "/Library" : folders.front();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder + "/" + name;
}

std::string settingText(const char* setting)
{
    const std::optional<ioskit::Value> stored = ioskit::UserDefaults::Standard().ObjectForKey(setting);
    if (stored && stored->IsString() && !stored->StringValue().empty())
        return stored->StringValue();
    std::string text = DocumentText(setting);
    if (!text.empty())
        return text;
    const char* address = AddressDefault(setting);
    return address != nullptr ? address : std::string();
}
}
