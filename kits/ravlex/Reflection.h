// Reflection: the class library's view of a class's fields and properties (FieldInfo, PropertyInfo), the
// binding flags that select them, and Activator. The System.Type members are declared in Corlib.h.
//
// Fields come in declaration order, the class's own before its bases'. A property is a pair of accessor
// methods named "get_Name" (no parameters) and "set_Name" (one parameter), as script classes register them.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

enum class BindingFlags : int32_t {
    Default = 0,
    IgnoreCase = 1,
    DeclaredOnly = 2,
    Instance = 4,
    Static = 8,
    Public = 16,
    NonPublic = 32,
    FlattenHierarchy = 64,
    InvokeMethod = 0x100,
};
constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

struct FieldInfo : Object {
    void* m_field = nullptr; // the metadata field (runtime memory, lives for the process)

    const Field* GetMetadataField() const { return static_cast<const Field*>(m_field); }
    String* get_Name();
    SystemType* get_FieldType();
    SystemType* get_DeclaringType();
    bool get_IsStatic();
    bool get_IsPublic();
    bool get_IsLiteral();
    // The value (boxed for value types) of the target's field, or of the static field (target ignored; the
    // class's static constructor runs first). A missing or foreign target raises ArgumentException.
    Object* GetValue(Object* target);
    // Null stores a value type's zero; a value of another type raises ArgumentException, a constant
    // FieldAccessException.
    void SetValue(Object* target, Object* value);
};

struct PropertyInfo : Object {
    String* m_name = nullptr;
    void* m_getter = nullptr; // metadata methods (runtime memory); null when the property has none
    void* m_setter = nullptr;

    String* get_Name() { return m_name; }
    SystemType* get_PropertyType();
    SystemType* get_DeclaringType();
    bool get_CanRead() { return m_getter != nullptr; }
    bool get_CanWrite() { return m_setter != nullptr; }
    // Calls the accessor on the target (null for a static property). An exception the accessor raises comes
    // back wrapped in TargetInvocationException; a property without that accessor raises ArgumentException.
    Object* GetValue(Object* target, ArrayOf<Object*>* index);
    void SetValue(Object* target, Object* value, ArrayOf<Object*>* index);
};

// What an exception raised by a member reflection called is wrapped in.
struct TargetInvocationException : Exception {};

struct Activator : Object {
    // A new instance built by the type's constructor without arguments (a value type's zero, boxed). A type
    // without one raises MissingMethodException; an exception of the constructor comes back wrapped in
    // TargetInvocationException.
    static Object* CreateInstance(SystemType* type);
};

// The class's System.Type as the reflection type.
SystemType* ClassGetSystemType(Class* klass);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::BindingFlags)
RAVLEX_DECLARE_CLASS(ravlex::FieldInfo)
RAVLEX_DECLARE_CLASS(ravlex::PropertyInfo)
RAVLEX_DECLARE_CLASS(ravlex::TargetInvocationException)
RAVLEX_DECLARE_CLASS(ravlex::Activator)
