// MethodReflection: methods as reflection objects (MethodInfo), the instance-method lookup by name and exact
// parameter types, delegates made for a target and a method, constructors found and run by their parameter
// types, and generic instances made for type arguments known only at run time.
//
// Generic instances. A C++ generic script class registers its instances as bodies (RegisterGenericInstanceBody):
// one per value-type argument, and one over System.Object that every reference-type argument shares. Asking for
// an instance the program has no body of (MakeGenericInstance with reference arguments) gives a class of its own,
// made once, whose instances run the shared body's code: its fields, methods and C++ vtable are the shared
// body's, with the type arguments replaced. Code of a shared body reads its type arguments from the object's
// class (ClassGenericArgumentsOf), never from its C++ template arguments. Its arguments all being System.Object, a
// shared class's member types are replaced by class, not by position: a generic delegate's parameters are therefore
// taken from its type arguments. A class made for arguments from a metadata file is made from data too (no methods,
// not kept), so the registry can take it back with them.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>
#include <vector>

namespace ravlex {

// System.Reflection.MethodInfo: one metadata method.
struct MethodInfo : Object {
    void* m_method = nullptr; // the metadata method (runtime memory, lives for the process)

    const Method* GetMetadataMethod() const { return static_cast<const Method*>(m_method); }
    String* get_Name();
    SystemType* get_DeclaringType();
    SystemType* get_ReturnType();
    bool get_IsStatic();
    bool get_IsPublic();
    // The parameters' types in order (a new array each call).
    ArrayOf<SystemType*>* GetParameterTypes();
};

// A new MethodInfo for the method; null for null.
MethodInfo* MethodInfoFor(const Method* method);

// Whether the class is one of the primitive types (bool, char, the integers, the floats, IntPtr, UIntPtr).
bool ClassIsPrimitive(const Class* klass);

// The instance method (public or not; static methods never) named exactly so whose parameters have exactly these
// classes, as the default binder finds it on the type: the class's own methods, then the public and protected
// ones its bases declare (a base class's private methods are not the class's). Null when there is none.
const Method* ClassGetInstanceMethod(const Class* klass, const char* name, const std::vector<Class*>& parameterTypes);
// The same for script code: Type.GetMethod(name, Instance | Public | NonPublic, default binder, types, null).
// A null type, name or type array raises ArgumentNullException.
MethodInfo* TypeGetInstanceMethod(SystemType* type, String* name, ArrayOf<SystemType*>* types);
// How many instance-method lookups ran since the process started (callers check that a lookup does not run on a
// path that should only use what an earlier one found).
int64_t InstanceMethodLookupCount();

// The type of the name ("Ns.Name" or "Ns.Name, Assembly, Version=..."), case-sensitive; null instead of raising.
SystemType* TypeFindByName(String* typeName);
// "Ns.Name, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null" (generic instances with their
// arguments in brackets).
String* TypeGetAssemblyQualifiedName(SystemType* type);

// A delegate of the delegate class for the method on the target (a virtual method bound to the target's
// override). Raises ArgumentException "Error binding to target method." when the method's parameters and result
// do not fit the delegate's Invoke (each parameter the same class, or for references a class the delegate's
// parameter derives from), when an instance method's target is not of its class, and ArgumentNullException for a
// null delegate class or method.
MulticastDelegate* DelegateCreateForMethod(Class* delegateClass, Object* target, const Method* method);
template <class D>
D* DelegateCreateForMethod(Object* target, const Method* method)
{
    return static_cast<D*>(DelegateCreateForMethod(ClassOf<D>(), target, method));
}

// The constructor of the class whose parameters have exactly these classes; null when there is none.
const Method* ClassGetConstructor(const Class* klass, const std::vector<Class*>& parameterTypes);
// A new object of the class built by that constructor with the arguments (values by address, references as the
// objects); null when the class cannot be made.
Object* ObjectNewByConstructor(Class* klass, const Method* constructor, void** arguments);

// Registers a generic instance the program has code for (its C++ description calls this).
void RegisterGenericInstanceBody(Class* instance);
// The instance of the definition for the arguments: the registered body of exactly those arguments, else, when
// every argument is a reference type and a body over System.Object is registered, a class sharing its code (made
// once per argument list). Null when neither exists.
Class* MakeGenericInstance(Class* definition, const std::vector<Class*>& arguments);
// The core library's List`1 over a struct or enum made from a metadata file, for programs that only move data: the
// list of objects' fields with the struct's items array, no methods, no C++ code. Null for any other element.
Class* MakeDataListInstance(Class* element);
// The type arguments with which the class, or the nearest of its bases, instantiates the definition; null when
// none does.
const std::vector<Class*>* ClassGenericArgumentsOf(const Class* klass, const Class* definition);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::MethodInfo)
