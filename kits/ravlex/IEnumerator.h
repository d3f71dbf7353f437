// IEnumerator: the non-generic enumeration interface (collections, coroutines).
#pragma once

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"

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

// foreach over an enumerator from C++: for (Object* item : Enumerate(table->GetEnumerator())). Each
// step is MoveNext then Current, as a script foreach runs; a null enumerator raises NullReferenceException.
class EnumeratorWalk {
public:
    explicit EnumeratorWalk(IEnumerator* enumerator) : enumerator(enumerator), more(enumerator && enumerator->MoveNext()) {}
    Object* operator*() const { return enumerator->get_Current(); }
    EnumeratorWalk& operator++()
    {
        more = enumerator->MoveNext();
        return *this;
    }
    bool operator!=(const EnumeratorWalk&) const { return more; }

private:
    IEnumerator* enumerator;
    bool more;
};

struct EnumeratorRange {
    IEnumerator* enumerator;
    EnumeratorWalk begin() const { return EnumeratorWalk(enumerator); }
    EnumeratorWalk end() const { return EnumeratorWalk(nullptr); }
};

inline EnumeratorRange Enumerate(IEnumerator* enumerator)
{
    return {NullCheck(enumerator)};
}

inline EnumeratorRange Enumerate(IEnumerable* enumerable)
{
    return {NullCheck(NullCheck(enumerable)->GetEnumerator())};
}

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::IEnumerator)
RAVLEX_DECLARE_CLASS(ravlex::IEnumerable)
