// Metadata: the runtime's description of domains, assemblies, images, classes, fields and methods.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ravlex {

struct Object;
struct Class;

enum class StaticConstructorState : uint8_t { NotRun, Running, Done };
struct Image;
struct Method;

// Element-type numbers of ECMA-335 (II.23.1.16).
enum class TypeCode : int32_t {
    End = 0x00, Void = 0x01, Boolean = 0x02, Char = 0x03, I1 = 0x04, U1 = 0x05, I2 = 0x06, U2 = 0x07,
    I4 = 0x08, U4 = 0x09, I8 = 0x0A, U8 = 0x0B, R4 = 0x0C, R8 = 0x0D, String = 0x0E, Ptr = 0x0F,
    ByRef = 0x10, ValueType = 0x11, Class = 0x12, Var = 0x13, Array = 0x14, GenericInst = 0x15,
    TypedByRef = 0x16, I = 0x18, U = 0x19, FnPtr = 0x1B, Object = 0x1C, SzArray = 0x1D, MVar = 0x1E,
};

// TypeAttributes bits of ECMA-335 (II.23.1.15).
namespace TypeAttributes {
constexpr uint32_t Public = 0x1;
constexpr uint32_t Interface = 0x20;
constexpr uint32_t Abstract = 0x80;
constexpr uint32_t Sealed = 0x100;
constexpr uint32_t SpecialName = 0x400;
constexpr uint32_t Serializable = 0x2000;
constexpr uint32_t BeforeFieldInit = 0x100000;
}

// FieldAttributes bits of ECMA-335 (II.23.1.5); access is the low 3 bits.
namespace FieldAttributes {
constexpr uint16_t AccessMask = 0x7;
constexpr uint16_t Private = 0x1;
constexpr uint16_t Family = 0x4;
constexpr uint16_t Public = 0x6;
constexpr uint16_t Static = 0x10;
constexpr uint16_t InitOnly = 0x20;
constexpr uint16_t Literal = 0x40;
constexpr uint16_t NotSerialized = 0x80;
constexpr uint16_t SpecialName = 0x200;
constexpr uint16_t RTSpecialName = 0x400;
}

// MethodAttributes bits of ECMA-335 (II.23.1.10).
namespace MethodAttributes {
constexpr uint16_t Private = 0x1;
constexpr uint16_t Family = 0x4;
constexpr uint16_t Public = 0x6;
constexpr uint16_t Static = 0x10;
constexpr uint16_t Final = 0x20;
constexpr uint16_t Virtual = 0x40;
constexpr uint16_t HideBySig = 0x80;
constexpr uint16_t Abstract = 0x400;
constexpr uint16_t SpecialName = 0x800;
constexpr uint16_t RTSpecialName = 0x1000;
}

// Filter bits of a method search.
namespace MethodFilter {
constexpr int RejectStatic = 1;
constexpr int RejectInstance = 2;
constexpr int RejectWithParameters = 4;
constexpr int DeclaredOnly = 8;
}

// A type as fields, parameters and return values use it: a class seen by value or by reference.
struct Type {
    TypeCode code = TypeCode::End;
    Class* klass = nullptr;
    bool byRef = false;
};

struct Field {
    std::string name;
    Class* parent = nullptr;       // declaring class
    const Type* type = nullptr;
    uint16_t flags = 0;            // FieldAttributes
    int32_t offset = 0;            // bytes from the object start, header included; 0 for statics
    void* staticAddress = nullptr; // storage of a static field (C++ static data, scanned by the collector)
    int64_t literalValue = 0;      // value of a literal (const or enum member) field
    std::vector<Class*> attributes;
};

// Calls a method: target is the object (null for statics), args the argument pointer vector
// (immediate values by address, references as the object itself). Answers the result object,
// boxed for a value return, null for void.
using Invoker = Object* (*)(const Method& method, void* target, void** args);

struct Method {
    std::string name;
    Class* declaringClass = nullptr;
    uint16_t flags = 0;                   // MethodAttributes
    const Type* returnType = nullptr;
    std::vector<const Type*> parameters;
    std::vector<Class*> attributes;
    bool genericDefinition = false;       // an open generic method; searches skip it
    Invoker invoker = nullptr;
    alignas(16) unsigned char function[16] = {}; // the C++ function or member-function pointer the invoker calls

    bool IsStatic() const { return (flags & MethodAttributes::Static) != 0; }
    int ParameterCount() const { return static_cast<int>(parameters.size()); }
};

struct Class {
    std::string nameSpace;                // empty for none
    std::string name;                     // "List`1" for generic definitions and their instances
    Image* image = nullptr;
    Class* parent = nullptr;
    std::vector<Class*> interfaces;       // declared ones; inherited ones are found through the parent
    std::vector<int32_t> interfaceOffsets; // where the C++ subobject of each declared interface (its vtable pointer) sits
    uint32_t flags = 0;                   // TypeAttributes
    int32_t instanceSize = 0;             // bytes of an instance including the 16-byte header (boxed size for value types)
    int32_t valueSize = 0;                // bytes of a value: the raw size for value types, 8 for references
    int32_t alignment = 8;                // alignment of a value (of its C++ type for value types)
    int32_t elementSize = 0;              // array classes: bytes of one element
    bool valueType = false;               // values are stored inline (structs, primitives, enums)
    bool enumType = false;
    bool interfaceType = false;
    bool genericDefinition = false;       // an open generic type definition
    bool hasReferences = true;            // instances hold references the collector must scan
    bool madeFromData = false;            // made from a metadata file: no C++ code holds it, so it may be unregistered
    int32_t rank = 0;                     // array classes: 1 for one-dimensional
    Class* elementClass = nullptr;        // array classes: the element; enums: the underlying integer class
    Class* genericClass = nullptr;        // generic instances: their definition
    std::vector<Class*> genericArguments; // generic instances: the type arguments
    std::vector<Field*> fields;           // declaration order
    std::vector<Method*> methods;         // declaration order
    std::vector<Class*> attributes;       // custom attribute classes
    const Method* finalizer = nullptr;    // "Finalize" of the class or its nearest base; null for none
    void (*staticConstructor)() = nullptr;
    std::atomic<StaticConstructorState> staticConstructorState{StaticConstructorState::NotRun};
    pthread_t staticConstructorThread{};  // the thread running it while Running
    std::atomic<const void*> vtable{nullptr}; // C++ vtable pointer stamped into new instances (ClassVtable)
    const void* (*stampVtable)() = nullptr;   // finds the vtable on first allocation
    Type byval;
    Type byref;
    Object* typeObject = nullptr;         // the System.Type object, created on first use, never collected
    std::vector<Class*> arrayClasses;     // arrays of this element class, by rank - 1
    uint32_t token = 0;                   // position in the image, from 1
    // The class's own "Equals"(Object) and "GetHashCode"() (declared here or on a base below System.Object),
    // found on the first equality test; null keeps the default rule (values by value, objects by identity).
    const Method* equalsMethod = nullptr;
    const Method* hashCodeMethod = nullptr;
    bool equalityResolved = false;

    std::string FullName() const;
};

struct Assembly;

struct Image {
    std::string name;                     // assembly name without ".dll"
    Assembly* assembly = nullptr;
    std::vector<Class*> classes;          // registration order
};

struct Assembly {
    std::string fileName;                 // as the game's data names it: "Assembly-CSharp.dll"
    Image image;
};

struct Domain {
    std::string name;
    std::vector<Assembly*> assemblies;    // load order; the core library first
};

// Class queries.
bool ClassIsSubclassOf(const Class* klass, const Class* parent); // equal, derived, or implementing
bool ClassHasAttribute(const Class* klass, const Class* attribute);
const Field* ClassGetFieldByName(const Class* klass, const char* name);
// The first declared method matching name, parameter count (-1 any) and MethodFilter bits, searching
// the base classes unless DeclaredOnly is set; null when there is none.
const Method* ClassFindMethod(const Class* klass, const char* name, int parameterCount, int filterFlags);
// Every declared method passing the filter, derived classes before their bases unless DeclaredOnly.
void ClassCollectMethods(const Class* klass, std::vector<const Method*>& outMethods, int filterFlags);
bool FieldHasAttribute(const Field* field, const Class* attribute);
bool MethodHasAttribute(const Method* method, const Class* attribute);
// For a virtual, non-final method: the override the object's class uses; otherwise the method itself.
const Method* ObjectGetVirtualMethod(const Object* object, const Method* method);
// The element class for array types, else the type's class.
Class* TypeGetClassOrElementClass(const Type* type);
// Full name ("System.Int32", "Game.Enemy[]", "System.Collections.Generic.List`1<System.Int32>", "TavixEngine.Vector3&").
std::string TypeGetName(const Type* type);
bool IsPublicFieldAccess(uint16_t flags);

} // namespace ravlex
