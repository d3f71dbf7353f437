// Corlib: the core library "mscorlib.dll": System.Object, the primitive types, System.ValueType,
// System.Enum, System.Type and System.Attribute.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {

constexpr const char* kCorlibAssembly = "mscorlib.dll";

// Base of every value type's class; never instantiated in C++ (values are plain structs).
struct ValueType : Object {};
struct Enum : ValueType {};
struct Attribute : Object {};

struct String;
struct FieldInfo;
struct PropertyInfo;
template <class E>
struct ArrayOf;
enum class BindingFlags : int32_t;

// System.Type: one per class, created on first use and kept for the process. Its reflection members live in
// Reflection.cpp: fields and properties come in declaration order, the class's own before its bases'.
struct SystemType : Object {
    String* get_Name();
    String* get_FullName();
    String* get_Namespace();
    SystemType* get_BaseType();
    bool get_IsValueType();
    bool get_IsEnum();
    bool get_IsArray();
    bool get_IsPrimitive();
    bool get_IsInterface();
    bool get_IsAbstract();
    bool get_IsGenericType();
    ArrayOf<SystemType*>* GetGenericArguments();
    SystemType* GetGenericTypeDefinition(); // InvalidOperationException for a type that is no generic instance
    SystemType* GetElementType();           // null but for arrays
    bool IsAssignableFrom(SystemType* other);
    bool IsInstanceOfType(Object* object);
    ArrayOf<FieldInfo*>* GetFields();       // public instance and static fields
    ArrayOf<FieldInfo*>* GetFields(BindingFlags flags);
    FieldInfo* GetField(String* name);
    FieldInfo* GetField(String* name, BindingFlags flags);
    ArrayOf<PropertyInfo*>* GetProperties();
    ArrayOf<PropertyInfo*>* GetProperties(BindingFlags flags);
    PropertyInfo* GetProperty(String* name);
    PropertyInfo* GetProperty(String* name, BindingFlags flags);
    // "Namespace.Name" or "Namespace.Name, Assembly": the class of that assembly, or for a bare name the first
    // of that name in load order (the core library first); null when there is none.
    static SystemType* GetType(String* typeName);
};
struct RuntimeType : SystemType {
    Class* typeClass = nullptr; // the class this object stands for (runtime memory, not a script reference)
};

// The reflection type object of a class (both ways); null-safe.
Object* ClassGetTypeObject(Class* klass);
Class* ClassFromSystemType(Object* typeObject);

// Attributes the engine tests on script classes and fields.
struct SerializableAttribute : Attribute {};
struct NonSerializedAttribute : Attribute {};
struct ObsoleteAttribute : Attribute {};
// Marks an enum whose members are bits: its text form names every member a value combines.
struct FlagsAttribute : Attribute {};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Object)
RAVLEX_DECLARE_CLASS(ravlex::ValueType)
RAVLEX_DECLARE_CLASS(ravlex::Enum)
RAVLEX_DECLARE_CLASS(ravlex::Attribute)
RAVLEX_DECLARE_CLASS(ravlex::SystemType)
RAVLEX_DECLARE_CLASS(ravlex::RuntimeType)
RAVLEX_DECLARE_CLASS(ravlex::SerializableAttribute)
RAVLEX_DECLARE_CLASS(ravlex::NonSerializedAttribute)
RAVLEX_DECLARE_CLASS(ravlex::ObsoleteAttribute)
RAVLEX_DECLARE_CLASS(ravlex::FlagsAttribute)
RAVLEX_DECLARE_CLASS(void)
RAVLEX_DECLARE_CLASS(void*) // System.IntPtr
RAVLEX_DECLARE_CLASS(bool)
RAVLEX_DECLARE_CLASS(char16_t)
RAVLEX_DECLARE_CLASS(int8_t)
RAVLEX_DECLARE_CLASS(uint8_t)
RAVLEX_DECLARE_CLASS(int16_t)
RAVLEX_DECLARE_CLASS(uint16_t)
RAVLEX_DECLARE_CLASS(int32_t)
RAVLEX_DECLARE_CLASS(uint32_t)
RAVLEX_DECLARE_CLASS(int64_t)
RAVLEX_DECLARE_CLASS(uint64_t)
RAVLEX_DECLARE_CLASS(float)
RAVLEX_DECLARE_CLASS(double)
