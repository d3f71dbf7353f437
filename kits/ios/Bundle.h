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
    // Forgets the cached Info.plist.
    void Reset();

private:
    std::mutex m_Mutex;
    bool m_InfoLoaded = false;
    Value m_Info;
};
}
