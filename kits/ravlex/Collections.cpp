// Collections: registration of the enumeration interfaces, comparers, delegates and Hashtable, and the
// helpers the generic collections share.
#include "kits/ravlex/ArraySort.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/IDisposable.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/StringComparer.h"

namespace ravlex {

void RaiseCollectionModified()
{
    Raise<InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
}

void RaiseNotComparable()
{
    Raise<InvalidOperationException>("Failed to compare two elements in the array.",
                                     NewException<ArgumentException>("At least one object must implement IComparable."));
}

void RaiseIndexOutOfRange()
{
    Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
}

bool IsCorlibGenericList(const Class* klass)
{
    return klass && klass->name == "List`1" && klass->image == GetCorlibImage();
}

const Field* GetGenericListItemsField(const Class* klass)
{
    if (!IsCorlibGenericList(klass) || klass->fields.size() < 2)
        return nullptr;
    return klass->fields[1];
}

StringComparer* StringComparer::Ordinal()
{
    static StringComparer** cell = [] {
        StringComparer** root = static_cast<StringComparer**>(AllocateRoot(sizeof(StringComparer*)));
        *root = New<StringComparer>();
        return root;
    }();
    return *cell;
}

StringComparer* StringComparer::OrdinalIgnoreCase()
{
    static StringComparer** cell = [] {
        StringComparer** root = static_cast<StringComparer**>(AllocateRoot(sizeof(StringComparer*)));
        *root = New<StringComparer>();
        (*root)->m_ignoreCase = true;
        return root;
    }();
    return *cell;
}

Dictionary<Object*, Object*>* Hashtable::Table()
{
    if (!m_table)
        m_table = New<Dictionary<Object*, Object*>>();
    return m_table;
}

Hashtable::Hashtable(StringComparer* comparer)
    : m_table(New<Dictionary<Object*, Object*>>(comparer))
{
}

bool Hashtable::ContainsValue(Object* value)
{
    return Table()->ContainsValue(value);
}

IEnumerator* Hashtable::GetEnumerator()
{
    return New<DictionaryEnumerator<Object*, Object*>>(Table(), true);
}

Object* Hashtable::get_Item(Object* key)
{
    Object* value = nullptr;
    Table()->TryGetValue(key, value);
    return value;
}

void Hashtable::set_Item(Object* key, Object* value)
{
    Table()->set_Item(key, value);
}

void Hashtable::Add(Object* key, Object* value)
{
    Table()->Add(key, value);
}

bool Hashtable::ContainsKey(Object* key)
{
    return Table()->ContainsKey(key);
}

void Hashtable::Remove(Object* key)
{
    Table()->Remove(key);
}

void Hashtable::Clear()
{
    Table()->Clear();
}

bool DelegateEquals(const Delegate* a, const Delegate* b)
{
    if (a == b)
        return true;
    return a && b && a->GetClass() == b->GetClass() && a->m_target == b->m_target && a->method_code == b->method_code &&
           a->method_info == b->method_info;
}

int32_t DelegateInvocationCount(const MulticastDelegate* delegate)
{
    if (!delegate)
        return 0;
    return delegate->delegates ? delegate->delegates->Length() : 1;
}

MulticastDelegate* DelegateInvocationAt(MulticastDelegate* delegate, int32_t index)
{
    return delegate->delegates ? delegate->delegates->Elements()[index] : delegate;
}

MulticastDelegate* DelegateClone(MulticastDelegate* delegate)
{
    MulticastDelegate* copy = static_cast<MulticastDelegate*>(ObjectNew(delegate->GetClass()));
    copy->m_target = delegate->m_target;
    copy->method_code = delegate->method_code;
    copy->method_info = delegate->method_info;
    return copy;
}

namespace {

MulticastDelegate* DelegateFromList(MulticastDelegate* prototype, MulticastDelegate* const* list, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return list[0];
    MulticastDelegate* result = DelegateClone(list[count - 1]);
    (void)prototype;
    result->delegates = NewArray<MulticastDelegate*>(count);
    for (int32_t i = 0; i < count; ++i)
        result->delegates->Elements()[i] = list[i];
    return result;
}

} // namespace

MulticastDelegate* DelegateCombine(MulticastDelegate* a, MulticastDelegate* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->GetClass() != b->GetClass())
        Raise<ArgumentException>("Delegates must be of the same type.");
    const int32_t countA = DelegateInvocationCount(a);
    const int32_t countB = DelegateInvocationCount(b);
    ArrayOf<MulticastDelegate*>* list = NewArray<MulticastDelegate*>(countA + countB);
    for (int32_t i = 0; i < countA; ++i)
        list->Elements()[i] = DelegateInvocationAt(a, i);
    for (int32_t i = 0; i < countB; ++i)
        list->Elements()[countA + i] = DelegateInvocationAt(b, i);
    return DelegateFromList(a, list->Elements(), countA + countB);
}

MulticastDelegate* DelegateRemove(MulticastDelegate* source, MulticastDelegate* value)
{
    if (!source || !value)
        return source;
    const int32_t sourceCount = DelegateInvocationCount(source);
    const int32_t valueCount = DelegateInvocationCount(value);
    for (int32_t start = sourceCount - valueCount; start >= 0; --start) {
        bool match = true;
        for (int32_t i = 0; i < valueCount && match; ++i)
            match = DelegateEquals(DelegateInvocationAt(source, start + i), DelegateInvocationAt(value, i));
        if (!match)
            continue;
        ArrayOf<MulticastDelegate*>* list = NewArray<MulticastDelegate*>(sourceCount - valueCount);
        int32_t kept = 0;
        for (int32_t i = 0; i < sourceCount; ++i) {
            if (i < start || i >= start + valueCount)
                list->Elements()[kept++] = DelegateInvocationAt(source, i);
        }
        return DelegateFromList(source, list->Elements(), kept);
    }
    return source;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;
namespace RavlexFieldAttributes = ravlex::FieldAttributes;

RAVLEX_DEFINE_CLASS(ravlex::IEnumerator, kCorlibAssembly, "System.Collections", "IEnumerator")
{
    b.Method("MoveNext", &ravlex::IEnumerator::MoveNext, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
    b.Method("get_Current", &ravlex::IEnumerator::get_Current, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
    b.Method("Reset", &ravlex::IEnumerator::Reset, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
}
RAVLEX_DEFINE_CLASS(ravlex::IEnumerable, kCorlibAssembly, "System.Collections", "IEnumerable")
{
    b.Method("GetEnumerator", &ravlex::IEnumerable::GetEnumerator, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
}
RAVLEX_DEFINE_CLASS(ravlex::StringComparer, kCorlibAssembly, "System", "StringComparer")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("_ignoreCase", &ravlex::StringComparer::m_ignoreCase, RavlexFieldAttributes::Private);
    b.Method("Equals", &ravlex::StringComparer::Equals);
    b.Method("GetHashCode", &ravlex::StringComparer::GetHashCode);
}
RAVLEX_DEFINE_CLASS(ravlex::Hashtable, kCorlibAssembly, "System.Collections", "Hashtable")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("table", &ravlex::Hashtable::m_table, RavlexFieldAttributes::Private);
    b.Method("get_Count", &ravlex::Hashtable::Count);
    b.Method("get_Item", &ravlex::Hashtable::get_Item);
    b.Method("set_Item", &ravlex::Hashtable::set_Item);
    b.Method("Add", &ravlex::Hashtable::Add);
    b.Method("ContainsKey", &ravlex::Hashtable::ContainsKey);
    b.Method("Remove", &ravlex::Hashtable::Remove);
    b.Method("Clear", &ravlex::Hashtable::Clear);
    b.Method("Contains", &ravlex::Hashtable::Contains);
    b.Method("ContainsValue", &ravlex::Hashtable::ContainsValue);
    b.Method("GetEnumerator", &ravlex::Hashtable::GetEnumerator);
}
RAVLEX_DEFINE_CLASS(ravlex::DictionaryEntry, kCorlibAssembly, "System.Collections", "DictionaryEntry")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    b.Field("_key", &ravlex::DictionaryEntry::_key, RavlexFieldAttributes::Private);
    b.Field("_value", &ravlex::DictionaryEntry::_value, RavlexFieldAttributes::Private);
    b.Method("get_Key", &ravlex::DictionaryEntry::get_Key);
    b.Method("get_Value", &ravlex::DictionaryEntry::get_Value);
}
RAVLEX_DEFINE_CLASS(ravlex::Delegate, kCorlibAssembly, "System", "Delegate")
{
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
    b.Field("m_target", &ravlex::Delegate::m_target, RavlexFieldAttributes::Private);
    b.Field("method_code", &ravlex::Delegate::method_code, RavlexFieldAttributes::Private);
    b.Field("method_info", &ravlex::Delegate::method_info, RavlexFieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(ravlex::Closure, kCorlibAssembly, "System.Runtime.CompilerServices", "Closure")
{
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Field("state", &ravlex::Closure::m_state, RavlexFieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(ravlex::MulticastDelegate, kCorlibAssembly, "System", "MulticastDelegate")
{
    b.Parent<ravlex::Delegate>().Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
    b.Field("delegates", &ravlex::MulticastDelegate::delegates, RavlexFieldAttributes::Private);
}
// Defined here, beside IEnumerator, so every program that links the core library's collections carries it.
RAVLEX_DEFINE_CLASS(ravlex::IDisposable, kCorlibAssembly, "System", "IDisposable")
{
    b.Method("Dispose", &ravlex::IDisposable::Dispose,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
}
