// Bundle: the application bundle: its folder and the keys of its Info.plist.
#include "kits/ios/Bundle.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/Host.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/PropertyList.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ioskit
{
namespace
{
// Letters, digits, hyphens and periods, not starting with a period.
bool IsBundleIdentifierWellFormed(const std::string& identifier)
{
    // The empty test comes first so that identifier[0] reads a real character. A length of 255
    // passes and 256 does not.
    if (identifier.empty() || identifier.size() > 255 || identifier[0] == '.')
        return false;
    for (const char c : identifier)
    {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}
}

Bundle& Bundle::Main()
{
    static Bundle mainBundle;
    return mainBundle;
}

std::string Bundle::BundlePath() const
{
    // The configured path is read again on each call, while InfoDictionary keeps what it loaded
    // first, so a changed bundlePath reaches the plist keys only after Reset.
    const std::string& configured = GetHostConfig().bundlePath;
    return configured.empty() ? ExecutableFolder() : configured;
}

const Value& Bundle::InfoDictionary()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_InfoLoaded)
    {
        // Set before the read, so a missing or malformed file is not tried, or logged, again until
        // Reset.
        m_InfoLoaded = true;
        // Stays in place on each failing path below, so key lookups still have a dictionary to
        // search.
        m_Info = Value::Dictionary();
        const std::string path = BundlePath() + "/Info.plist";
        // Tells an absent file, which is passed over silently, from one that is there but cannot
        // be parsed, which is logged.
        if (access(path.c_str(), F_OK) == 0)
        {
            Value read;
            std::string error;
            if (!ReadPropertyListFile(path, read, &error))
                PlatformLog("Ignoring %s: %s", path.c_str(), error.c_str());
            else if (!read.IsDictionary())
                PlatformLog("Ignoring %s: not a dictionary", path.c_str());
            else
                m_Info = std::move(read);
        }
    }
    return m_Info;
}

const Value* Bundle::ObjectForInfoDictionaryKey(const std::string& key)
{
    // The result may point into m_Info, so do not keep it across Reset, which replaces that value.
    return InfoDictionary().Find(key);
}

std::string Bundle::BundleIdentifier()
{
    const Value* identifier = ObjectForInfoDictionaryKey("CFBundleIdentifier");
    if (identifier == nullptr || !identifier->IsString())
        return "tavix-player";
    // The identifier names the defaults file and the home folder, so only a well-formed one is taken.
    if (!IsBundleIdentifierWellFormed(identifier->StringValue()))
    {
        PlatformLog("Ignoring malformed CFBundleIdentifier \"%s\"", identifier->StringValue().c_str());
        return "tavix-player";
    }
    return identifier->StringValue();
}

std::string Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    const std::string file = type.empty() ? name : name + "." + type;
    // An empty name is refused before file[0] is looked at. An embedded NUL is refused because
    // c_str() would end there, and stat would test a different path from the one returned.
    if (name.empty() || file[0] == '.' || file.find('/') != std::string::npos || file.find('\0') != std::string::npos)
        return {};
    const std::string path = BundlePath() + "/" + file;
    struct stat info{};
    // A folder of that name does not count; "icon" with type "png" needs a regular file
    // "icon.png".
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}

void Bundle::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_InfoLoaded = false;
    m_Info = Value();
}
}
