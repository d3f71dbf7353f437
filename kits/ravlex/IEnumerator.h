// IEnumerator: the enumeration interfaces, non-generic (collections, coroutines) and generic (typed items).
#pragma once

#include "kits/ravlex/ClassBuilder.h"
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

// IEnumerator<T>: Current as the item itself (the non-generic get_Current answers it boxed).
template <class T>
struct IEnumeratorOf : IEnumerator {
    virtual T Current() = 0;

    static void Describe(ClassBuilder<IEnumeratorOf>& b)
    {
        constexpr uint16_t kAbstract = MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::Abstract;
        b.template Interface<IEnumerator>();
        b.Method("get_Current", &IEnumeratorOf::Current, kAbstract);
    }
};

// IEnumerable<T>: its GetEnumerator answers the typed enumerator (a covariant override of the non-generic one).
template <class T>
struct IEnumerableOf : IEnumerable {
    IEnumeratorOf<T>* GetEnumerator() override = 0;

    static void Describe(ClassBuilder<IEnumerableOf>& b)
    {
        constexpr uint16_t kAbstract = MethodAttributes::Public | MethodAttributes::Virtual | MethodAttributes::Abstract;
        b.template Interface<IEnumerable>();
        b.Method("GetEnumerator", &IEnumerableOf::GetEnumerator, kAbstract);
    }
};

template <class T>
struct ClassDecl<IEnumeratorOf<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<IEnumeratorOf<T>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "IEnumerator", 1),
            {detail::StorageClassOf<T>()}, &IEnumeratorOf<T>::Describe);
    }
};

template <class T>
struct ClassDecl<IEnumerableOf<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<IEnumerableOf<T>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "IEnumerable", 1),
            {detail::StorageClassOf<T>()}, &IEnumerableOf<T>::Describe);
    }
};

// foreach (T item in collection) from C++ over a typed enumerator: MoveNext then Current per step, as a
// script foreach runs; the enumerator raises once the collection changed under it.
template <class T>
class TypedEnumeratorWalk {
public:
    explicit TypedEnumeratorWalk(IEnumeratorOf<T>* enumerator) : enumerator(enumerator),
        more(enumerator && enumerator->MoveNext()) {}
    T operator*() const { return enumerator->Current(); }
    TypedEnumeratorWalk& operator++()
    {
        more = enumerator->MoveNext();
        return *this;
    }
    bool operator!=(const TypedEnumeratorWalk&) const { return more; }

private:
    IEnumeratorOf<T>* enumerator;
    bool more;
};

template <class T>
struct TypedEnumeratorRange {
    IEnumeratorOf<T>* enumerator;
    TypedEnumeratorWalk<T> begin() const { return TypedEnumeratorWalk<T>(enumerator); }
    TypedEnumeratorWalk<T> end() const { return TypedEnumeratorWalk<T>(nullptr); }
};

template <class T>
TypedEnumeratorRange<T> Enumerate(IEnumeratorOf<T>* enumerator)
{
    return {NullCheck(enumerator)};
}

// Any collection whose GetEnumerator answers a typed enumerator: List, HashSet, Dictionary and its Keys
// and Values, or an IEnumerable<T>. A null collection raises NullReferenceException.
template <class C>
    requires requires(C* collection) { Enumerate(collection->GetEnumerator()); }
auto EnumerateItems(C* collection)
{
    return Enumerate(NullCheck(collection)->GetEnumerator());
}

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::IEnumerator)
RAVLEX_DECLARE_CLASS(ravlex::IEnumerable)
