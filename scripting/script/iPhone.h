// iPhone, iPhoneSettings: the device services scripts reach directly: leaving a file out of backups, and the
// device generation.
#pragma once

#include "kits/ravlex/Object.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct iPhone : ravlex::Object {
    // A path that does not exist changes nothing, silently.
    static void SetNoBackupFlag(ravlex::String* path);
};

struct iPhoneSettings : ravlex::Object {
    // The generation code of the device's hardware model; 0 for a model of no known family.
    static int32_t get_generation();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::iPhone)
RAVLEX_DECLARE_CLASS(TavixEngine::iPhoneSettings)
