// Reflection: System.Type's members, FieldInfo, PropertyInfo and Activator over the runtime's metadata.
// Sections: member selection and value conversion helpers, System.Type, FieldInfo, PropertyInfo, Activator,
// class registration.
#include "kits/ravlex/Reflection.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <cstring>
#include <string>
#include <vector>

namespace ravlex {

namespace {

bool HasFlag(BindingFlags flags, BindingFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

// The class a System.Type member runs on (type objects are made by the runtime only, one per class).
Class* SelfClass(SystemType* self)
{
    return ClassFromSystemType(self);
}

constexpr BindingFlags kPublicMembers = BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public;

// Whether a member of the given access and staticness, declared on a class `depth` bases up from the
// reflected one, passes the flags. Inherited private members never pass; inherited statics only when the
// hierarchy is flattened.
bool MemberPasses(BindingFlags flags, bool isPublic, bool isPrivate, bool isStatic, int depth)
{
    if (!HasFlag(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance))
        return false;
    if (!HasFlag(flags, isPublic ? BindingFlags::Public : BindingFlags::NonPublic))
        return false;
    if (depth > 0) {
        if (HasFlag(flags, BindingFlags::DeclaredOnly) || isPrivate)
            return false;
        if (isStatic && !HasFlag(flags, BindingFlags::FlattenHierarchy))
            return false;
    }
    return true;
}

bool FieldPasses(const Field* field, BindingFlags flags, int depth)
{
    const uint16_t access = field->flags & FieldAttributes::AccessMask;
    return MemberPasses(flags, access == FieldAttributes::Public, access == FieldAttributes::Private,
                        (field->flags & FieldAttributes::Static) != 0, depth);
}

bool NameMatches(const std::string& memberName, const String* name, BindingFlags flags)
{
    String* candidate = StringNew(memberName.c_str());
    return StringEquals(candidate, name, HasFlag(flags, BindingFlags::IgnoreCase) ? StringComparison::OrdinalIgnoreCase
                                                                                  : StringComparison::Ordinal);
}

template <class Info>
ArrayOf<Info*>* ToArray(const std::vector<Info*>& items)
{
    ArrayOf<Info*>* array = NewArray<Info*>(static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        array->Elements()[i] = items[i];
    return array;
}

FieldInfo* NewFieldInfo(const Field* field)
{
    FieldInfo* info = New<FieldInfo>();
    info->m_field = const_cast<Field*>(field);
    return info;
}

std::vector<FieldInfo*> CollectFields(Class* klass, BindingFlags flags)
{
    std::vector<FieldInfo*> fields;
    int depth = 0;
    for (Class* current = klass; current; current = current->parent, ++depth) {
        for (const Field* field : current->fields)
            if (FieldPasses(field, flags, depth))
                fields.push_back(NewFieldInfo(field));
    }
    return fields;
}

// A property as its accessors: "get_Name" without parameters, "set_Name" with one.
struct PropertyAccessors {
    std::string name;
    const Method* getter = nullptr;
    const Method* setter = nullptr;
};

const char* PropertyNameOf(const Method* method)
{
    if (method->genericDefinition)
        return nullptr;
    const std::string& name = method->name;
    if (name.size() > 4 && name.compare(0, 4, "get_") == 0 && method->ParameterCount() == 0)
        return name.c_str() + 4;
    if (name.size() > 4 && name.compare(0, 4, "set_") == 0 && method->ParameterCount() == 1)
        return name.c_str() + 4;
    return nullptr;
}

bool AccessorPasses(const Method* method, BindingFlags flags, int depth)
{
    const uint16_t access = method->flags & 0x7;
    return MemberPasses(flags, access == MethodAttributes::Public, access == MethodAttributes::Private,
                        method->IsStatic(), depth);
}

// Properties of the class and its bases in declaration order (of their first accessor); a derived class's
// accessor hides the base's of the same name.
std::vector<PropertyAccessors> CollectProperties(Class* klass, BindingFlags flags)
{
    std::vector<PropertyAccessors> properties;
    int depth = 0;
    for (Class* current = klass; current; current = current->parent, ++depth) {
        const size_t inheritedFrom = properties.size();
        for (const Method* method : current->methods) {
            const char* propertyName = PropertyNameOf(method);
            if (!propertyName)
                continue;
            PropertyAccessors* entry = nullptr;
            bool hidden = false;
            for (size_t i = 0; i < properties.size(); ++i) {
                if (properties[i].name != propertyName)
                    continue;
                if (i < inheritedFrom)
                    hidden = true;
                else
                    entry = &properties[i];
                break;
            }
            if (hidden || !AccessorPasses(method, flags, depth))
                continue;
            if (!entry) {
                properties.push_back({propertyName, nullptr, nullptr});
                entry = &properties.back();
            }
            const bool isGetter = method->name[0] == 'g';
            (isGetter ? entry->getter : entry->setter) = method;
        }
    }
    return properties;
}

PropertyInfo* NewPropertyInfo(const PropertyAccessors& accessors)
{
    PropertyInfo* info = New<PropertyInfo>();
    info->m_name = StringNew(accessors.name.c_str());
    info->m_getter = const_cast<Method*>(accessors.getter);
    info->m_setter = const_cast<Method*>(accessors.setter);
    return info;
}

[[noreturn]] void RaiseCannotConvert(Object* value, Class* klass)
{
    const std::string text = "Object of type '" + value->GetClass()->FullName() + "' cannot be converted to type '" +
                             klass->FullName() + "'.";
    Raise<ArgumentException>(text.c_str());
}

// The storage of the field in the target (or the static storage).
unsigned char* FieldAddress(const Field* field, Object* target)
{
    if (field->flags & FieldAttributes::Static) {
        RunClassConstructor(field->parent);
        return static_cast<unsigned char*>(field->staticAddress);
    }
    if (!target)
        Raise<ArgumentException>("Non-static field requires a target.");
    if (!ClassIsSubclassOf(target->GetClass(), field->parent)) {
        const std::string text = "Field '" + field->name + "' defined on type '" + field->parent->FullName() +
                                 "' is not a field on the target object which is of type '" +
                                 target->GetClass()->FullName() + "'.";
        Raise<ArgumentException>(text.c_str());
    }
    return reinterpret_cast<unsigned char*>(target) + field->offset;
}

[[noreturn]] void RaiseWrapped(Exception* exception)
{
    Raise(NewException<TargetInvocationException>("Exception has been thrown by the target of an invocation.",
                                                  exception));
}

// The class library's widening of primitive values that reflection applies (an Int32 fits an Int64 field,
// a Single a Double one); narrowing and any other pair is refused. Writes the converted value to out.
bool WidenPrimitive(Object* value, Class* target, void* out)
{
    const TypeCode from = value->GetClass()->byval.code;
    const TypeCode to = target->byval.code;
    const void* data = UnboxUnchecked(value);
    // Source ranks: which targets each source widens to, as bits of the target code.
    auto bit = [](TypeCode code) { return 1u << static_cast<uint32_t>(code); };
    const uint32_t floats = bit(TypeCode::R4) | bit(TypeCode::R8);
    uint32_t allowed = 0;
    switch (from) {
    case TypeCode::U1:
        allowed = bit(TypeCode::Char) | bit(TypeCode::U2) | bit(TypeCode::I2) | bit(TypeCode::U4) | bit(TypeCode::I4) |
                  bit(TypeCode::U8) | bit(TypeCode::I8) | floats;
        break;
    case TypeCode::I1: allowed = bit(TypeCode::I2) | bit(TypeCode::I4) | bit(TypeCode::I8) | floats; break;
    case TypeCode::U2:
    case TypeCode::Char:
        allowed = bit(TypeCode::U4) | bit(TypeCode::I4) | bit(TypeCode::U8) | bit(TypeCode::I8) | floats |
                  (from == TypeCode::U2 ? bit(TypeCode::Char) : bit(TypeCode::U2));
        break;
    case TypeCode::I2: allowed = bit(TypeCode::I4) | bit(TypeCode::I8) | floats; break;
    case TypeCode::U4: allowed = bit(TypeCode::U8) | bit(TypeCode::I8) | floats; break;
    case TypeCode::I4: allowed = bit(TypeCode::I8) | floats; break;
    case TypeCode::U8:
    case TypeCode::I8: allowed = floats; break;
    case TypeCode::R4: allowed = bit(TypeCode::R8); break;
    default: return false;
    }
    if (!(allowed & bit(to)) || target->enumType || value->GetClass()->enumType)
        return false;
    // Every source fits a 64-bit integer or a double without loss.
    bool isReal = from == TypeCode::R4;
    double real = 0;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    switch (from) {
    case TypeCode::U1: unsignedValue = *static_cast<const uint8_t*>(data); break;
    case TypeCode::I1: signedValue = *static_cast<const int8_t*>(data); break;
    case TypeCode::U2: unsignedValue = *static_cast<const uint16_t*>(data); break;
    case TypeCode::Char: unsignedValue = *static_cast<const char16_t*>(data); break;
    case TypeCode::I2: signedValue = *static_cast<const int16_t*>(data); break;
    case TypeCode::U4: unsignedValue = *static_cast<const uint32_t*>(data); break;
    case TypeCode::I4: signedValue = *static_cast<const int32_t*>(data); break;
    case TypeCode::U8: unsignedValue = *static_cast<const uint64_t*>(data); break;
    case TypeCode::I8: signedValue = *static_cast<const int64_t*>(data); break;
    default: real = *static_cast<const float*>(data); break;
    }
    const bool isUnsigned = from == TypeCode::U1 || from == TypeCode::U2 || from == TypeCode::Char ||
                            from == TypeCode::U4 || from == TypeCode::U8;
    auto store = [&](auto typed) {
        using V = decltype(typed);
        V converted = isReal ? static_cast<V>(real) : isUnsigned ? static_cast<V>(unsignedValue) : static_cast<V>(signedValue);
        std::memcpy(out, &converted, sizeof(converted));
    };
    switch (to) {
    case TypeCode::Char: store(char16_t{}); break;
    case TypeCode::U2: store(uint16_t{}); break;
    case TypeCode::I2: store(int16_t{}); break;
    case TypeCode::U4: store(uint32_t{}); break;
    case TypeCode::I4: store(int32_t{}); break;
    case TypeCode::U8: store(uint64_t{}); break;
    case TypeCode::I8: store(int64_t{}); break;
    case TypeCode::R4: store(float{}); break;
    default: store(double{}); break;
    }
    return true;
}

// The argument slot of a value passed to a parameter of the class: the object itself for references, the
// address of an unboxed copy (zero for null, widened for a smaller primitive) for value types.
void* ArgumentSlot(Object* value, Class* klass)
{
    if (!klass->valueType) {
        if (value && !ClassIsSubclassOf(value->GetClass(), klass))
            RaiseCannotConvert(value, klass);
        return value;
    }
    void* copy = AllocateScanned(static_cast<size_t>(klass->valueSize > 0 ? klass->valueSize : 1));
    if (!value)
        return copy;
    const bool sameRepresentation = ClassIsSubclassOf(value->GetClass(), klass) ||
                                    (klass->enumType && value->GetClass() == klass->elementClass) ||
                                    (value->GetClass()->enumType && value->GetClass()->elementClass == klass);
    if (sameRepresentation)
        std::memcpy(copy, UnboxUnchecked(value), static_cast<size_t>(klass->valueSize));
    else if (!WidenPrimitive(value, klass, copy))
        RaiseCannotConvert(value, klass);
    return copy;
}

} // namespace

SystemType* ClassGetSystemType(Class* klass)
{
    return static_cast<SystemType*>(ClassGetTypeObject(klass));
}

// System.Type -----------------------------------------------------------------------------------------

String* SystemType::get_Name()
{
    return StringNew(SelfClass(this)->name.c_str());
}

String* SystemType::get_FullName()
{
    Class* klass = SelfClass(this);
    if (klass->genericDefinition)
        return StringNew(klass->FullName().c_str());
    return StringNew(TypeGetName(&klass->byval).c_str());
}

String* SystemType::get_Namespace()
{
    return StringNew(SelfClass(this)->nameSpace.c_str());
}

SystemType* SystemType::get_BaseType()
{
    return ClassGetSystemType(SelfClass(this)->parent);
}

bool SystemType::get_IsValueType()
{
    return SelfClass(this)->valueType;
}

bool SystemType::get_IsEnum()
{
    return SelfClass(this)->enumType;
}

bool SystemType::get_IsArray()
{
    return SelfClass(this)->rank > 0;
}

bool SystemType::get_IsPrimitive()
{
    switch (SelfClass(this)->byval.code) {
    case TypeCode::Boolean: case TypeCode::Char: case TypeCode::I1: case TypeCode::U1: case TypeCode::I2:
    case TypeCode::U2: case TypeCode::I4: case TypeCode::U4: case TypeCode::I8: case TypeCode::U8:
    case TypeCode::R4: case TypeCode::R8: case TypeCode::I: case TypeCode::U:
        return true;
    default:
        return false;
    }
}

bool SystemType::get_IsInterface()
{
    return SelfClass(this)->interfaceType;
}

bool SystemType::get_IsAbstract()
{
    return (SelfClass(this)->flags & TypeAttributes::Abstract) != 0;
}

bool SystemType::get_IsGenericType()
{
    Class* klass = SelfClass(this);
    return klass->genericDefinition || klass->genericClass != nullptr;
}

ArrayOf<SystemType*>* SystemType::GetGenericArguments()
{
    Class* klass = SelfClass(this);
    ArrayOf<SystemType*>* arguments = NewArray<SystemType*>(static_cast<int32_t>(klass->genericArguments.size()));
    for (size_t i = 0; i < klass->genericArguments.size(); ++i)
        arguments->Elements()[i] = ClassGetSystemType(klass->genericArguments[i]);
    return arguments;
}

SystemType* SystemType::GetGenericTypeDefinition()
{
    Class* klass = SelfClass(this);
    if (klass->genericDefinition)
        return this;
    if (!klass->genericClass)
        Raise<InvalidOperationException>("Operation is not valid due to the current state of the object.");
    return ClassGetSystemType(klass->genericClass);
}

SystemType* SystemType::GetElementType()
{
    Class* klass = SelfClass(this);
    return klass->rank > 0 ? ClassGetSystemType(klass->elementClass) : nullptr;
}

bool SystemType::IsAssignableFrom(SystemType* other)
{
    Class* klass = SelfClass(this);
    Class* otherClass = ClassFromSystemType(other);
    return otherClass && ClassIsSubclassOf(otherClass, klass);
}

bool SystemType::IsInstanceOfType(Object* object)
{
    Class* klass = SelfClass(this);
    return object && ClassIsSubclassOf(object->GetClass(), klass);
}

ArrayOf<FieldInfo*>* SystemType::GetFields()
{
    return GetFields(kPublicMembers);
}

ArrayOf<FieldInfo*>* SystemType::GetFields(BindingFlags flags)
{
    return ToArray(CollectFields(SelfClass(this), flags));
}

FieldInfo* SystemType::GetField(String* name)
{
    return GetField(name, kPublicMembers);
}

FieldInfo* SystemType::GetField(String* name, BindingFlags flags)
{
    Class* klass = SelfClass(this);
    if (!name)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: name");
    int depth = 0;
    for (Class* current = klass; current; current = current->parent, ++depth) {
        for (const Field* field : current->fields)
            if (NameMatches(field->name, name, flags) && FieldPasses(field, flags, depth))
                return NewFieldInfo(field);
    }
    return nullptr;
}

ArrayOf<PropertyInfo*>* SystemType::GetProperties()
{
    return GetProperties(kPublicMembers);
}

ArrayOf<PropertyInfo*>* SystemType::GetProperties(BindingFlags flags)
{
    std::vector<PropertyInfo*> properties;
    for (const PropertyAccessors& accessors : CollectProperties(SelfClass(this), flags))
        properties.push_back(NewPropertyInfo(accessors));
    return ToArray(properties);
}

PropertyInfo* SystemType::GetProperty(String* name)
{
    return GetProperty(name, kPublicMembers);
}

PropertyInfo* SystemType::GetProperty(String* name, BindingFlags flags)
{
    Class* klass = SelfClass(this);
    if (!name)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: name");
    for (const PropertyAccessors& accessors : CollectProperties(klass, flags))
        if (NameMatches(accessors.name, name, flags))
            return NewPropertyInfo(accessors);
    return nullptr;
}

SystemType* SystemType::GetType(String* typeName)
{
    if (!typeName)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: typeName");
    const std::string text = StringToUtf8(typeName);
    const size_t comma = text.find(',');
    auto trim = [](std::string part) {
        const size_t first = part.find_first_not_of(" \t");
        const size_t last = part.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
    };
    const std::string fullName = trim(text.substr(0, comma));
    std::string assemblyName;
    if (comma != std::string::npos) {
        const std::string rest = text.substr(comma + 1);
        assemblyName = trim(rest.substr(0, rest.find(','))); // ", Version=..." and the like follow
    }
    if (fullName.empty())
        return nullptr;
    const size_t dot = fullName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);

    if (!assemblyName.empty()) {
        Image* image = AssemblyGetImage(OpenAssembly(GetDomain(), assemblyName.c_str()));
        return ClassGetSystemType(ClassFromName(image, nameSpace.c_str(), name.c_str()));
    }
    std::vector<const Image*> images;
    images.push_back(GetCorlibImage());
    LockClassRegistry();
    for (const Assembly* assembly : GetDomain()->assemblies)
        if (&assembly->image != images.front())
            images.push_back(&assembly->image);
    UnlockClassRegistry();
    for (const Image* image : images)
        if (Class* klass = ClassFromName(image, nameSpace.c_str(), name.c_str()))
            return ClassGetSystemType(klass);
    return nullptr;
}

// FieldInfo ---------------------------------------------------------------------------------------------

String* FieldInfo::get_Name()
{
    return StringNew(GetMetadataField()->name.c_str());
}

SystemType* FieldInfo::get_FieldType()
{
    return ClassGetSystemType(GetMetadataField()->type->klass);
}

SystemType* FieldInfo::get_DeclaringType()
{
    return ClassGetSystemType(GetMetadataField()->parent);
}

bool FieldInfo::get_IsStatic()
{
    return (GetMetadataField()->flags & FieldAttributes::Static) != 0;
}

bool FieldInfo::get_IsPublic()
{
    return (GetMetadataField()->flags & FieldAttributes::AccessMask) == FieldAttributes::Public;
}

bool FieldInfo::get_IsLiteral()
{
    return (GetMetadataField()->flags & FieldAttributes::Literal) != 0;
}

Object* FieldInfo::GetValue(Object* target)
{
    const Field* field = GetMetadataField();
    Class* klass = field->type->klass;
    if (field->flags & FieldAttributes::Literal) {
        if (!klass->valueType)
            return nullptr; // only numbers and enum members are constants here
        // Constants keep their value in the metadata, as a 64-bit integer of the field's type.
        unsigned char bytes[8] = {};
        std::memcpy(bytes, &field->literalValue, sizeof(bytes));
        return Box(klass, bytes);
    }
    unsigned char* address = FieldAddress(field, target);
    if (!address)
        return nullptr;
    return Box(klass, address);
}

void FieldInfo::SetValue(Object* target, Object* value)
{
    const Field* field = GetMetadataField();
    if (field->flags & FieldAttributes::Literal)
        Raise<FieldAccessException>("Cannot set a constant field.");
    Class* klass = field->type->klass;
    unsigned char* address = FieldAddress(field, target);
    if (!address)
        return;
    if (!klass->valueType) {
        if (value && !ClassIsSubclassOf(value->GetClass(), klass))
            RaiseCannotConvert(value, klass);
        std::memcpy(address, &value, sizeof(value));
        return;
    }
    std::memcpy(address, ArgumentSlot(value, klass), static_cast<size_t>(klass->valueSize));
}

// PropertyInfo ------------------------------------------------------------------------------------------

SystemType* PropertyInfo::get_PropertyType()
{
    if (const Method* getter = static_cast<const Method*>(m_getter))
        return ClassGetSystemType(getter->returnType->klass);
    const Method* setter = static_cast<const Method*>(m_setter);
    return setter ? ClassGetSystemType(setter->parameters[0]->klass) : nullptr;
}

SystemType* PropertyInfo::get_DeclaringType()
{
    const Method* accessor = static_cast<const Method*>(m_getter ? m_getter : m_setter);
    return accessor ? ClassGetSystemType(accessor->declaringClass) : nullptr;
}

Object* PropertyInfo::GetValue(Object* target, ArrayOf<Object*>*)
{
    const Method* getter = static_cast<const Method*>(m_getter);
    if (!getter) {
        const std::string text = "Get Method not found for '" + StringToUtf8(m_name) + "'";
        Raise<ArgumentException>(text.c_str());
    }
    if (!getter->IsStatic() && !target)
        Raise<ArgumentException>("Non-static method requires a target.");
    Exception* exception = nullptr;
    Object* result = RuntimeInvoke(getter, getter->IsStatic() ? nullptr : target, nullptr, &exception);
    if (exception)
        RaiseWrapped(exception);
    return result;
}

void PropertyInfo::SetValue(Object* target, Object* value, ArrayOf<Object*>*)
{
    const Method* setter = static_cast<const Method*>(m_setter);
    if (!setter) {
        const std::string text = "Set Method not found for '" + StringToUtf8(m_name) + "'";
        Raise<ArgumentException>(text.c_str());
    }
    if (!setter->IsStatic() && !target)
        Raise<ArgumentException>("Non-static method requires a target.");
    void* args[1] = {ArgumentSlot(value, setter->parameters[0]->klass)};
    Exception* exception = nullptr;
    RuntimeInvoke(setter, setter->IsStatic() ? nullptr : target, args, &exception);
    if (exception)
        RaiseWrapped(exception);
}

// Activator ---------------------------------------------------------------------------------------------

Object* Activator::CreateInstance(SystemType* type)
{
    if (!type)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: type");
    Class* klass = ClassFromSystemType(type);
    if (klass->valueType) {
        std::vector<unsigned char> zero(static_cast<size_t>(klass->valueSize > 0 ? klass->valueSize : 1));
        return Box(klass, zero.data());
    }
    if (klass->interfaceType || (klass->flags & TypeAttributes::Abstract) || klass->genericDefinition) {
        const std::string text = "Cannot create an abstract class '" + klass->FullName() + "'.";
        Raise<MissingMethodException>(text.c_str());
    }
    // Texts and arrays have their size in their value: they are made by their own operations, never this way.
    const bool hasConstructor =
        klass != ClassOf<String>() && klass->rank == 0 &&
        ClassFindMethod(klass, ".ctor", 0, MethodFilter::RejectStatic | MethodFilter::DeclaredOnly) != nullptr;
    Object* object = hasConstructor ? ObjectNew(klass) : nullptr;
    if (!object) {
        const std::string text = "Default constructor not found for type " + klass->FullName();
        Raise<MissingMethodException>(text.c_str());
    }
    Exception* exception = nullptr;
    ObjectInvokeDefaultConstructor(object, &exception);
    if (exception)
        RaiseWrapped(exception);
    return object;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::BindingFlags, kCorlibAssembly, "System.Reflection", "BindingFlags")
{
    using ravlex::BindingFlags;
    b.ClassAttribute<ravlex::FlagsAttribute>();
    b.Value("Default", BindingFlags::Default);
    b.Value("IgnoreCase", BindingFlags::IgnoreCase);
    b.Value("DeclaredOnly", BindingFlags::DeclaredOnly);
    b.Value("Instance", BindingFlags::Instance);
    b.Value("Static", BindingFlags::Static);
    b.Value("Public", BindingFlags::Public);
    b.Value("NonPublic", BindingFlags::NonPublic);
    b.Value("FlattenHierarchy", BindingFlags::FlattenHierarchy);
}

RAVLEX_DEFINE_CLASS(ravlex::FieldInfo, kCorlibAssembly, "System.Reflection", "FieldInfo")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    RAVLEX_NATIVE_POINTER_FIELD(m_field);
    RAVLEX_METHODS(get_Name, get_FieldType, get_DeclaringType, get_IsStatic, get_IsPublic, get_IsLiteral, GetValue,
                   SetValue);
}

RAVLEX_DEFINE_CLASS(ravlex::PropertyInfo, kCorlibAssembly, "System.Reflection", "PropertyInfo")
{
    b.Flags(ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELD(m_name, ravlex::FieldAttributes::Private);
    RAVLEX_NATIVE_POINTER_FIELD(m_getter);
    RAVLEX_NATIVE_POINTER_FIELD(m_setter);
    RAVLEX_METHODS(get_Name, get_PropertyType, get_DeclaringType, get_CanRead, get_CanWrite, GetValue, SetValue);
}

RAVLEX_DEFINE_CLASS(ravlex::TargetInvocationException, kCorlibAssembly, "System.Reflection",
                    "TargetInvocationException")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable | ravlex::TypeAttributes::Sealed);
}

RAVLEX_DEFINE_CLASS(ravlex::Activator, kCorlibAssembly, "System", "Activator")
{
    b.Flags(ravlex::TypeAttributes::Sealed);
    RAVLEX_METHODS(CreateInstance);
}
