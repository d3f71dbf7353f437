// PelkFuzzHome: the scratch home and bundle a fuzz target's SDK runs in, made once per process under /tmp.
#pragma once

#include "kits/ios/Host.h"

#include <cstdlib>
#include <string>

#include <stdlib.h>

namespace pelk_fuzz
{
// The pattern names the folder, e.g. "/tmp/pelk-session-fuzz-XXXXXX"; a folder that cannot be made ends the run.
inline void UseScratchHome(const char* pattern)
{
    std::string folder = pattern;
    const char* root = mkdtemp(folder.data());
    if (root == nullptr)
        std::abort();
    ioskit::HostConfig config;
    config.homePath = std::string(root) + "/Home";
    config.bundlePath = std::string(root) + "/Bundle";
    ioskit::ConfigureHost(config);
}
}
