// Bundle: the application bundle: its folder and the keys of its Info.plist.
#pragma once

#include "kits/ios/Value.h"

#include <mutex>
#include <string>

namespace ioskit
{
class Bundle
{
public:
    static Bundle& Main();

    // The configured bundle path, or the executable's folder.
    std::string BundlePath() const;
    // The Info.plist beside the executable, read on first use; a missing or malformed file gives an empty
    // dictionary (a malformed one is reported to the platform log).
    const Value& InfoDictionary();
    const Value* ObjectForInfoDictionaryKey(const std::string& key);
    // "CFBundleIdentifier" of the Info.plist, or "tavix-player" when it has none.
    std::string BundleIdentifier();
    // The path of "<name>.<type>" in the bundle folder when that file exists, else empty. Names that would
    // leave the folder (a "/" or a leading ".") find nothing.
    std::string PathForResource(const std::string& name, const std::string& type) const;
    // Forgets the cached Info.plist.
    void Reset();

private:
    std::mutex m_Mutex;
    bool m_InfoLoaded = false;
    Value m_Info;
};
}
