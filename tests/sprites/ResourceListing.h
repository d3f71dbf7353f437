// ResourceListing: an object listed in a test's resource manager under a path, as the data's container lists it
// (paths compare without letter case, so the key is lower-cased).
#pragma once

#include "persistence/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

inline void ListResource(ResourceManager& resources, const std::string& path, int32_t instanceID)
{
    std::string lowered = path;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    PPtr<Object> reference;
    reference.SetInstanceID(instanceID);
    resources.m_Container.emplace(lowered, reference);
}
