// MethodReflection: MethodInfo, the exact instance-method lookup, delegates for a target and method, constructors
// by parameter types and generic instances for type arguments known at run time.
#include "kits/ravlex/MethodReflection.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Reflection.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <atomic>
#include <map>
#include <utility>

namespace ravlex {

namespace {

std::atomic<int64_t> gInstanceMethodLookups{0};

bool IsPrivate(const Method* method)
{
    return (method->flags & 0x7) == MethodAttributes::Private;
}

bool ParametersAre(const Method* method, const std::vector<Class*>& parameterTypes)
{
    if (method->parameters.size() != parameterTypes.size())
        return false;
    for (size_t i = 0; i < parameterTypes.size(); ++i) {
        const Type* parameter = method->parameters[i];
        if (parameter->byRef || parameter->klass != parameterTypes[i])
            return false;
    }
    return true;
}

std::vector<Class*> ClassesOfTypes(ArrayOf<SystemType*>* types)
{
    std::vector<Class*> classes;
    for (int32_t i = 0; i < types->Length(); ++i) {
        SystemType* type = types->Elements()[i];
        if (!type)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: types");
        classes.push_back(ClassFromSystemType(type));
    }
    return classes;
}

// Bodies by definition and arguments, and the classes made to share a body; under the registry lock.
struct GenericInstanceTable {
    std::vector<Class*> bodies;
    std::map<std::pair<const Class*, std::vector<Class*>>, Class*> shared;
};

GenericInstanceTable& GenericInstances()
{
    static GenericInstanceTable* table = new GenericInstanceTable;
    return *table;
}

Class* FindBody(const Class* definition, const std::vector<Class*>& arguments)
{
    for (Class* body : GenericInstances().bodies)
        if (body->genericClass == definition && body->genericArguments == arguments)
            return body;
    return nullptr;
}

// The class with the body's type arguments replaced by the shared class's, through generic instances too.
Class* Substitute(Class* klass, const Class* body, const std::vector<Class*>& arguments)
{
    if (!klass)
        return klass;
    if (klass->rank > 0 && klass->elementClass) {
        Class* element = Substitute(klass->elementClass, body, arguments);
        return element == klass->elementClass ? klass : ArrayClass(element, klass->rank);
    }
    for (size_t i = 0; i < body->genericArguments.size(); ++i)
        if (klass == body->genericArguments[i])
            return arguments[i];
    if (klass->genericClass && klass != body) {
        std::vector<Class*> replaced;
        bool changed = false;
        for (Class* argument : klass->genericArguments) {
            replaced.push_back(Substitute(argument, body, arguments));
            changed = changed || replaced.back() != argument;
        }
        if (changed)
            if (Class* instance = MakeGenericInstance(klass->genericClass, replaced))
                return instance;
    }
    return klass;
}

const Type* SubstituteType(const Type* type, const Class* body, const std::vector<Class*>& arguments)
{
    Class* klass = Substitute(type->klass, body, arguments);
    if (klass == type->klass)
        return type;
    return type->byRef ? &klass->byref : &klass->byval;
}

// A class whose arguments were made from a metadata file is made from data too: it is not kept in the table, so a
// registry rolled back leaves nothing behind that names the classes taken back.
// A value-type argument (only ever from data) keeps the body's layout of references but not its C++ vtable, whose
// code handles its elements as objects.
Class* ShareBody(Class* body, const std::vector<Class*>& arguments)
{
    bool fromData = false;
    bool valueArgument = false;
    for (const Class* argument : arguments) {
        fromData = fromData || argument->madeFromData;
        valueArgument = valueArgument || argument->valueType;
    }
    ClassShellDesc desc;
    desc.madeFromData = fromData;
    desc.kind = ClassKind::Reference;
    desc.sizeBytes = body->instanceSize;
    desc.isAbstract = (body->flags & TypeAttributes::Abstract) != 0;
    desc.stampVtable = valueArgument ? ClassOf<Object>()->stampVtable : body->stampVtable;
    Class* klass = CreateGenericInstanceShell(body->genericClass, arguments, desc);
    if (!fromData)
        GenericInstances().shared[{body->genericClass, arguments}] = klass;
    klass->flags = body->flags;
    klass->parent = Substitute(body->parent, body, arguments);
    klass->interfaces = body->interfaces;
    klass->interfaceOffsets = body->interfaceOffsets;
    klass->attributes = body->attributes;
    klass->hasReferences = body->hasReferences;
    if (!fromData)
        klass->vtable.store(ClassVtable(body), std::memory_order_release);
    for (const Field* field : body->fields) {
        Field* copy = AddField(klass, field->name.c_str(), SubstituteType(field->type, body, arguments), field->flags,
                               field->offset, field->staticAddress);
        copy->literalValue = field->literalValue;
        copy->attributes = field->attributes;
    }
    // A class of data gets no methods: nothing may call code on it, and the registry can take it back.
    for (const Method* method : fromData ? std::vector<Method*>{} : body->methods) {
        std::vector<const Type*> parameters;
        for (const Type* parameter : method->parameters)
            parameters.push_back(SubstituteType(parameter, body, arguments));
        Method* copy = AddMethod(klass, method->name.c_str(), method->flags,
                                 SubstituteType(method->returnType, body, arguments), std::move(parameters),
                                 method->invoker, method->function, sizeof(method->function));
        copy->attributes = method->attributes;
        copy->genericDefinition = method->genericDefinition;
    }
    FinishClass(klass);
    return klass;
}

struct RegistryLock {
    RegistryLock() { LockClassRegistry(); }
    ~RegistryLock() { UnlockClassRegistry(); }
};

} // namespace

// MethodInfo ----------------------------------------------------------------------------------------------

String* MethodInfo::get_Name()
{
    return StringNew(GetMetadataMethod()->name.c_str());
}

SystemType* MethodInfo::get_DeclaringType()
{
    return ClassGetSystemType(GetMetadataMethod()->declaringClass);
}

SystemType* MethodInfo::get_ReturnType()
{
    return ClassGetSystemType(GetMetadataMethod()->returnType->klass);
}

bool MethodInfo::get_IsStatic()
{
    return GetMetadataMethod()->IsStatic();
}

bool MethodInfo::get_IsPublic()
{
    return (GetMetadataMethod()->flags & 0x7) == MethodAttributes::Public;
}

ArrayOf<SystemType*>* MethodInfo::GetParameterTypes()
{
    const Method* method = GetMetadataMethod();
    ArrayOf<SystemType*>* types = NewArray<SystemType*>(method->ParameterCount());
    for (int32_t i = 0; i < method->ParameterCount(); ++i)
        types->Elements()[i] = ClassGetSystemType(method->parameters[static_cast<size_t>(i)]->klass);
    return types;
}

MethodInfo* MethodInfoFor(const Method* method)
{
    if (!method)
        return nullptr;
    MethodInfo* info = New<MethodInfo>();
    info->m_method = const_cast<Method*>(method);
    return info;
}

// Lookups ---------------------------------------------------------------------------------------------------

bool ClassIsPrimitive(const Class* klass)
{
    if (!klass)
        return false;
    switch (klass->byval.code) {
    case TypeCode::Boolean: case TypeCode::Char: case TypeCode::I1: case TypeCode::U1: case TypeCode::I2:
    case TypeCode::U2: case TypeCode::I4: case TypeCode::U4: case TypeCode::I8: case TypeCode::U8:
    case TypeCode::R4: case TypeCode::R8: case TypeCode::I: case TypeCode::U:
        return !klass->enumType;
    default:
        return false;
    }
}

const Method* ClassGetInstanceMethod(const Class* klass, const char* name, const std::vector<Class*>& parameterTypes)
{
    gInstanceMethodLookups.fetch_add(1, std::memory_order_relaxed);
    if (!klass || !name)
        return nullptr;
    for (const Class* current = klass; current; current = current->parent) {
        for (const Method* method : current->methods) {
            if (method->IsStatic() || method->genericDefinition || method->name != name)
                continue;
            if (current != klass && IsPrivate(method))
                continue;
            if (method->name == ".ctor" || method->name == ".cctor")
                continue;
            if (ParametersAre(method, parameterTypes))
                return method;
        }
    }
    return nullptr;
}

MethodInfo* TypeGetInstanceMethod(SystemType* type, String* name, ArrayOf<SystemType*>* types)
{
    if (!type)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    if (!name)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: name");
    if (!types)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: types");
    const std::string text = StringToUtf8(name);
    return MethodInfoFor(ClassGetInstanceMethod(ClassFromSystemType(type), text.c_str(), ClassesOfTypes(types)));
}

int64_t InstanceMethodLookupCount()
{
    return gInstanceMethodLookups.load(std::memory_order_relaxed);
}

SystemType* TypeFindByName(String* typeName)
{
    if (!typeName)
        return nullptr;
    return SystemType::GetType(typeName);
}

String* TypeGetAssemblyQualifiedName(SystemType* type)
{
    const Class* klass = ClassFromSystemType(type);
    if (!klass)
        return nullptr;
    std::string text = klass->FullName();
    if (klass->genericClass) {
        text += "[";
        for (size_t i = 0; i < klass->genericArguments.size(); ++i) {
            if (i > 0)
                text += ",";
            text += "[" + StringToUtf8(TypeGetAssemblyQualifiedName(ClassGetSystemType(klass->genericArguments[i]))) +
                    "]";
        }
        text += "]";
    }
    const std::string assembly = klass->image ? klass->image->name : std::string();
    text += ", " + assembly + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return StringNew(text.c_str());
}

// Delegates and constructors ----------------------------------------------------------------------------------

MulticastDelegate* DelegateCreateForMethod(Class* delegateClass, Object* target, const Method* method)
{
    if (!delegateClass)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: type");
    if (!method)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: method");
    const Method* invoke = ClassFindMethod(delegateClass, "Invoke", -1, MethodFilter::RejectStatic);
    bool fits = invoke != nullptr && ClassIsSubclassOf(delegateClass, ClassOf<MulticastDelegate>()) &&
                invoke->parameters.size() == method->parameters.size() &&
                invoke->returnType->klass == method->returnType->klass;
    // A generic delegate's parameters are its type arguments in order (a result type argument last): a class
    // sharing a body over System.Object cannot tell its parameters apart by their classes.
    const std::vector<Class*>& typeArguments = delegateClass->genericArguments;
    const bool parametersAreArguments =
        fits && !typeArguments.empty() &&
        (typeArguments.size() == invoke->parameters.size() || typeArguments.size() == invoke->parameters.size() + 1);
    for (size_t i = 0; fits && i < method->parameters.size(); ++i) {
        const Type* wanted = method->parameters[i];
        const Class* given = parametersAreArguments ? typeArguments[i] : invoke->parameters[i]->klass;
        fits = wanted->byRef == invoke->parameters[i]->byRef &&
               (wanted->klass == given ||
                (!wanted->klass->valueType && !given->valueType && ClassIsSubclassOf(given, wanted->klass)));
    }
    if (fits && !method->IsStatic() && target && !ClassIsSubclassOf(target->GetClass(), method->declaringClass))
        fits = false;
    if (!fits)
        Raise<ArgumentException>("Error binding to target method.");
    auto* delegate = static_cast<MulticastDelegate*>(ObjectNew(delegateClass));
    if (!delegate)
        Raise<ArgumentException>("Error binding to target method.");
    delegate->m_target = method->IsStatic() ? nullptr : target;
    delegate->method_info = const_cast<Method*>(method->IsStatic() ? method : ObjectGetVirtualMethod(target, method));
    return delegate;
}

const Method* ClassGetConstructor(const Class* klass, const std::vector<Class*>& parameterTypes)
{
    if (!klass)
        return nullptr;
    for (const Method* method : klass->methods)
        if (method->name == ".ctor" && !method->IsStatic() && ParametersAre(method, parameterTypes))
            return method;
    return nullptr;
}

Object* ObjectNewByConstructor(Class* klass, const Method* constructor, void** arguments)
{
    if (!constructor)
        return nullptr;
    Object* object = ObjectNew(klass);
    if (!object)
        return nullptr;
    constructor->invoker(*constructor, object, arguments);
    return object;
}

// Generic instances ------------------------------------------------------------------------------------------

void RegisterGenericInstanceBody(Class* instance)
{
    RegistryLock lock;
    if (!FindBody(instance->genericClass, instance->genericArguments))
        GenericInstances().bodies.push_back(instance);
}

Class* MakeGenericInstance(Class* definition, const std::vector<Class*>& arguments)
{
    if (!definition || arguments.empty())
        return nullptr;
    RegistryLock lock;
    if (Class* body = FindBody(definition, arguments))
        return body;
    auto found = GenericInstances().shared.find({definition, arguments});
    if (found != GenericInstances().shared.end())
        return found->second;
    for (const Class* argument : arguments)
        if (!argument || argument->valueType || argument->genericDefinition)
            return nullptr;
    Class* body = FindBody(definition, std::vector<Class*>(arguments.size(), ClassOf<Object>()));
    return body ? ShareBody(body, arguments) : nullptr;
}

Class* MakeDataListInstance(Class* element)
{
    if (!element || !element->madeFromData || !element->valueType)
        return nullptr;
    Class* definition = GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "List", 1);
    RegistryLock lock;
    Class* body = FindBody(definition, {ClassOf<Object>()});
    return body ? ShareBody(body, {element}) : nullptr;
}

const std::vector<Class*>* ClassGenericArgumentsOf(const Class* klass, const Class* definition)
{
    for (const Class* current = klass; current; current = current->parent)
        if (current->genericClass == definition)
            return &current->genericArguments;
    return nullptr;
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::MethodInfo, ravlex::kCorlibAssembly, "System.Reflection", "MethodInfo")
{
    b.NativePointerField("m_method", &ravlex::MethodInfo::m_method);
    RAVLEX_METHODS(get_Name, get_DeclaringType, get_ReturnType, get_IsStatic, get_IsPublic, GetParameterTypes);
}
