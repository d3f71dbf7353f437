// IEnumerator: the non-generic enumeration interface (collections, coroutines).
#pragma once

#include "kits/ravlex/Corlib.h"

namespace ravlex {

struct IEnumerator {
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual Object* get_Current() = 0; // boxed for value elements
    virtual void Reset() = 0;
};

struct IEnumerable {
    virtual ~IEnumerable() = default;
    virtual IEnumerator* GetEnumerator() = 0; // the full object behind it is a script object
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::IEnumerator)
RAVLEX_DECLARE_CLASS(ravlex::IEnumerable)
