// StringComparer: the ordinal and ignore-case key comparers of dictionaries.
#pragma once

#include "kits/ravlex/String.h"

namespace ravlex {

struct StringComparer : Object {
    bool m_ignoreCase = false;

    bool Equals(String* a, String* b) const
    {
        return StringEquals(a, b, m_ignoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal);
    }
    int32_t GetHashCode(String* value) const
    {
        return StringHash(value, m_ignoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal);
    }

    static StringComparer* Ordinal();           // shared for the process
    static StringComparer* OrdinalIgnoreCase();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::StringComparer)
