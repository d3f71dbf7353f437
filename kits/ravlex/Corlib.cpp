// Corlib: registration of the core library's base classes and primitive types.
#include "kits/ravlex/Corlib.h"

#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/Runtime.h"

#include <cstring>

namespace ravlex {

namespace {

// Builds the class metadata for the core types and links each class to its reflection object. Most
// types go through a definition block that fills a builder with parent, flags, members or a type
// code; void is assembled by hand in ClassDecl<void>::Get, because finishing it leads back to
// itself. ClassGetTypeObject makes a class's type object on first request and caches it in the
// class, and ClassFromSystemType goes the other way. Type codes are written to both the by-value
// and the by-reference descriptor of a class, so the two agree.
void CorlibSetTypeCode(Class* klass, TypeCode code)
{
    klass->byval.code = code;
    klass->byref.code = code;
}

} // namespace

// Returns the same object for a class on each later call, because the first call stores it in
// klass->typeObject. Script code can therefore compare two types by comparing references.
Object* ClassGetTypeObject(Class* klass)
{
    if (!klass)
        return nullptr;
    if (!klass->typeObject) {
        Class* typeClass = ClassOf<RuntimeType>();
        // AllocateRoot receives a size and no type, so no C++ constructor runs here. The vtable
        // pointer has to be copied into the start of the object by hand, or virtual calls on it
        // would have nothing to dispatch through.
        const void* vtable = ClassVtable(typeClass);
        // Type objects live as long as their class: a root the collector never frees.
        RuntimeType* typeObject = static_cast<RuntimeType*>(AllocateRoot(sizeof(RuntimeType)));
        std::memcpy(static_cast<void*>(typeObject), &vtable, sizeof(vtable));
        // Two classes meet here: runtimeClass says what the object itself is, typeClass says what
        // it describes. For the type object of Int32 these are RuntimeType and Int32; for that of
        // RuntimeType both are the same class.
        typeObject->runtimeClass = typeClass;
        typeObject->typeClass = klass;
        // The cache is filled last, once the header and typeClass are in place.
        klass->typeObject = typeObject;
    }
    return klass->typeObject;
}

Class* ClassFromSystemType(Object* typeObject)
{
    // The exact class match is what makes the cast below valid. Null, or an object of another
    // class, gives null instead of a misread typeClass.
    if (!typeObject || typeObject->GetClass() != ClassOf<RuntimeType>())
        return nullptr;
    return static_cast<RuntimeType*>(typeObject)->typeClass;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;
using ravlex::TypeCode;

RAVLEX_DEFINE_CLASS(ravlex::Object, kCorlibAssembly, "System", "Object")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    // The other class with an explicit code in these blocks is a primitive; ValueType, Enum and
    // the attributes set none.
    ravlex::CorlibSetTypeCode(b.GetClass(), TypeCode::Object);
}
RAVLEX_DEFINE_CLASS(ravlex::ValueType, kCorlibAssembly, "System", "ValueType")
{
    b.Parent<ravlex::Object>().Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::Enum, kCorlibAssembly, "System", "Enum")
{
    b.Parent<ravlex::ValueType>().Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::Attribute, kCorlibAssembly, "System", "Attribute")
{
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
}
RAVLEX_DEFINE_CLASS(ravlex::SystemType, kCorlibAssembly, "System", "Type")
{
    using ravlex::ArrayOf;
    using ravlex::BindingFlags;
    using ravlex::FieldInfo;
    using ravlex::PropertyInfo;
    using ravlex::String;
    using Type = ravlex::SystemType;
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Serializable);
    RAVLEX_METHODS(get_Name, get_FullName, get_Namespace, get_BaseType, get_IsValueType, get_IsEnum, get_IsArray,
                   get_IsPrimitive, get_IsInterface, get_IsAbstract, get_IsGenericType, GetGenericArguments,
                   GetGenericTypeDefinition, GetElementType, IsAssignableFrom, IsInstanceOfType, GetType);
    // GetFields and the three lookups below are overloaded, so a bare member pointer would be
    // ambiguous. The cast picks one signature, and both overloads are registered under one name.
    // The list above takes members that have a single signature.
    b.Method("GetFields", static_cast<ArrayOf<FieldInfo*>* (Type::*)()>(&Type::GetFields));
    b.Method("GetFields", static_cast<ArrayOf<FieldInfo*>* (Type::*)(BindingFlags)>(&Type::GetFields));
    b.Method("GetField", static_cast<FieldInfo* (Type::*)(String*)>(&Type::GetField));
    b.Method("GetField", static_cast<FieldInfo* (Type::*)(String*, BindingFlags)>(&Type::GetField));
    b.Method("GetProperties", static_cast<ArrayOf<PropertyInfo*>* (Type::*)()>(&Type::GetProperties));
    b.Method("GetProperties", static_cast<ArrayOf<PropertyInfo*>* (Type::*)(BindingFlags)>(&Type::GetProperties));
    b.Method("GetProperty", static_cast<PropertyInfo* (Type::*)(String*)>(&Type::GetProperty));
    b.Method("GetProperty", static_cast<PropertyInfo* (Type::*)(String*, BindingFlags)>(&Type::GetProperty));
}
RAVLEX_DEFINE_CLASS(ravlex::RuntimeType, kCorlibAssembly, "System", "RuntimeType")
{
    b.Parent<ravlex::SystemType>().Flags(ravlex::TypeAttributes::Sealed);
}
RAVLEX_DEFINE_CLASS(ravlex::SerializableAttribute, kCorlibAssembly, "System", "SerializableAttribute")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}
RAVLEX_DEFINE_CLASS(ravlex::NonSerializedAttribute, kCorlibAssembly, "System", "NonSerializedAttribute")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}
RAVLEX_DEFINE_CLASS(ravlex::ObsoleteAttribute, kCorlibAssembly, "System", "ObsoleteAttribute")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Sealed);
}
RAVLEX_DEFINE_CLASS(ravlex::FlagsAttribute, kCorlibAssembly, "System", "FlagsAttribute")
{
    b.Parent<ravlex::Attribute>().Flags(ravlex::TypeAttributes::Serializable);
}

// Works in two steps, creating the shell and then finishing it, and each step runs once however
// often the getter is called.
ravlex::Class* ravlex::ClassDecl<void>::Get()
{
    // FinishClass stays outside this initializer because it can call Get again, and re-entering
    // the initialization of a local static is undefined behaviour.
    static Class* klass = [] {
        ClassShellDesc desc;
        desc.assemblyFile = kCorlibAssembly;
        desc.nameSpace = "System";
        desc.name = "Void";
        desc.kind = ClassKind::ValueType;
        Class* created = CreateClassShell(desc);
        CorlibSetTypeCode(created, TypeCode::Void);
        return created;
    }();
    static bool finished = false; // finishing reaches System.Object, whose constructor returns void
    if (!finished) {
        // Set before the call, so a nested Get returns the shell at once instead of finishing it
        // again without end. That inner caller sees a class whose finishing is still under way.
        finished = true;
        FinishClass(klass);
    }
    return klass;
}
// Constructed during static initialization. It is handed the getter's address, not a finished
// class.
static const ravlex::ClassAutoRegister s_corlibVoidRegister(&ravlex::ClassDecl<void>::Get);

// The builder b comes from the definition macro that this one expands to. T is the C++ type, while
// name and code are what scripts and metadata see, so the three must be kept in step: int8_t goes
// with "SByte" and I1.
#define RAVLEX_CORLIB_PRIMITIVE(T, name, code)                       \
    RAVLEX_DEFINE_CLASS(T, kCorlibAssembly, "System", name)          \
    {                                                                \
        ravlex::CorlibSetTypeCode(b.GetClass(), code);               \
    }

RAVLEX_CORLIB_PRIMITIVE(void*, "IntPtr", TypeCode::I)
RAVLEX_CORLIB_PRIMITIVE(bool, "Boolean", TypeCode::Boolean)
RAVLEX_CORLIB_PRIMITIVE(char16_t, "Char", TypeCode::Char)
RAVLEX_CORLIB_PRIMITIVE(int8_t, "SByte", TypeCode::I1)
RAVLEX_CORLIB_PRIMITIVE(uint8_t, "Byte", TypeCode::U1)
RAVLEX_CORLIB_PRIMITIVE(int16_t, "Int16", TypeCode::I2)
RAVLEX_CORLIB_PRIMITIVE(uint16_t, "UInt16", TypeCode::U2)
RAVLEX_CORLIB_PRIMITIVE(int32_t, "Int32", TypeCode::I4)
RAVLEX_CORLIB_PRIMITIVE(uint32_t, "UInt32", TypeCode::U4)
RAVLEX_CORLIB_PRIMITIVE(int64_t, "Int64", TypeCode::I8)
RAVLEX_CORLIB_PRIMITIVE(uint64_t, "UInt64", TypeCode::U8)
RAVLEX_CORLIB_PRIMITIVE(float, "Single", TypeCode::R4)
RAVLEX_CORLIB_PRIMITIVE(double, "Double", TypeCode::R8)
