// ClassBuilder: declarative registration of C++ script classes, deriving field and parameter types and
// field offsets from the C++ members, so a field cannot be registered with the wrong type or offset.
//
// In a header, at global scope, after the class:   RAVLEX_DECLARE_CLASS(game::Enemy)
// In its .cpp, at global scope, each member named once:
//     RAVLEX_DEFINE_CLASS(game::Enemy, "Assembly-CSharp.dll", "Game", "Enemy")
//     {
//         b.Parent<game::Actor>().Flags(ravlex::TypeAttributes::Serializable);
//         RAVLEX_FIELDS(m_Health, m_Speed, m_Target);
//         RAVLEX_FIELD(m_Secret, ravlex::FieldAttributes::Private).Attribute<SerializeField>();
//         RAVLEX_METHODS(Hit, Heal);
//     }
// The engine's message methods (Update, OnTriggerEnter, ...) a class declares register by themselves through
// ImplicitMethods, which the script base class specialises; a registered method whose name is a misspelt
// message is reported. Reference classes derive from ravlex::Object; interfaces are data-free abstract
// classes; any other struct is a value type; a C++ enum is an enum over its underlying type.
//
// What the collector sees. Script objects live on the collected heap, and the collector finds a script
// object only through script fields, script arrays, runtime collections (List, Dictionary, ...), static
// fields and the stacks of attached threads. A script class therefore holds script references only in
// registered fields (ravlex::Ref<T> or T*), arrays and runtime collections; memory of malloc/new, and so the
// buffer of every std:: container, is not scanned, and an object referred to only from there is collected
// while still in use. When a class is finished its registered instance fields must cover its bytes, from
// the end of its parent's fields to sizeof, apart from alignment padding: an unregistered member (a
// pointer, a std::vector) stops the runtime's start with the class and byte range named, since neither the
// serializer nor the liveness walk would see it.
#pragma once

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"
#include "kits/ravlex/Ref.h"

#include <atomic>
#include <cstring>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ravlex {

enum class ClassKind { Reference, ValueType, Enum, Interface };

struct ClassShellDesc {
    const char* assemblyFile = "";
    const char* nameSpace = "";
    const char* name = "";
    ClassKind kind = ClassKind::Reference;
    int32_t sizeBytes = 0;                  // sizeof of the C++ type
    int32_t alignment = 0;                  // alignof of the C++ type; 0: from the size
    bool isAbstract = false;
    bool madeFromData = false;              // no C++ code holds the class (metadata files); see RollBackClassRegistry
    const void* (*stampVtable)() = nullptr; // reads the C++ vtable of the class (StampVtable)
};

// Creates the class in its assembly's image (the assembly is created on first use).
Class* CreateClassShell(const ClassShellDesc& desc);
// A generic instance of the definition with the given arguments, named like the definition.
Class* CreateGenericInstanceShell(Class* definition, std::vector<Class*> arguments, const ClassShellDesc& desc);
// Fills what the description left open (default parent, value-type reference scan) and makes the class
// visible to lookups by name.
void FinishClass(Class* klass);
// The open generic definition "name`N" of the assembly, created on first use.
Class* GenericDefinition(const char* assemblyFile, const char* nameSpace, const char* name, int parameterCount);
Field* AddField(Class* klass, const char* name, const Type* type, uint16_t flags, int32_t offset, void* staticAddress);
Method* AddMethod(Class* klass, const char* name, uint16_t flags, const Type* returnType,
                  std::vector<const Type*> parameters, Invoker invoker, const void* function, size_t functionBytes);
Object* Box(Class* klass, const void* value);

// The checks of a finished class (ClassCheck.cpp): uncovered bytes stop the runtime's start; methods named
// like a message but spelt otherwise are reported.
void CheckClassLayout(Class* klass);
void CheckMessageMethods(Class* klass, std::span<const char* const> messageNames);
// A description that uses another class describes it inside its own, and a class of such a nested description
// may derive from one still being described (a base that refers to a class holding its subclass): its layout is
// checked once the outermost description has finished, when every base holds all its fields.
void BeginClassDescription();
void QueueClassLayoutCheck(Class* klass);
void EndClassDescription();

// Registers the class once the program starts, so lookups by name find it without a C++ reference.
struct ClassAutoRegister {
    explicit ClassAutoRegister(Class* (*get)()) { get(); }
};

namespace detail {

template <class T>
constexpr bool kIsInterface = std::is_polymorphic_v<T> && !std::is_base_of_v<Object, T>;

// The class of a storage type: T* names the class of T, anything else names itself.
template <class M>
Class* StorageClassOf()
{
    using U = std::remove_cv_t<M>;
    if constexpr (kIsRef<U>)
        return ClassOf<typename U::Target>();
    else if constexpr (std::is_pointer_v<U> && !std::is_void_v<std::remove_pointer_t<U>>)
        return ClassOf<std::remove_cv_t<std::remove_pointer_t<U>>>();
    else
        return ClassOf<U>();
}

template <class M>
const Type* TypeOf()
{
    if constexpr (std::is_void_v<M>)
        return &ClassOf<void>()->byval;
    else if constexpr (std::is_lvalue_reference_v<M>)
        return &StorageClassOf<std::remove_reference_t<M>>()->byref;
    else
        return &StorageClassOf<M>()->byval;
}

template <class A>
A ArgumentFrom(void* slot)
{
    if constexpr (std::is_lvalue_reference_v<A>) {
        return *static_cast<std::remove_reference_t<A>*>(slot);
    } else if constexpr (kIsRef<std::remove_cv_t<A>>) {
        return A(ArgumentFrom<typename std::remove_cv_t<A>::Target*>(slot));
    } else if constexpr (std::is_pointer_v<A>) {
        using U = std::remove_cv_t<std::remove_pointer_t<A>>;
        if constexpr (std::is_void_v<U>)
            return *static_cast<A*>(slot); // IntPtr travels by address like every value
        else if constexpr (std::is_base_of_v<Object, U>)
            return static_cast<A>(static_cast<Object*>(slot));
        else
            return slot ? dynamic_cast<A>(static_cast<Object*>(slot)) : nullptr;
    } else {
        return *static_cast<std::remove_cv_t<A>*>(slot);
    }
}

template <class R>
Object* ResultToObject(R&& result)
{
    using U = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (kIsRef<U>) {
        return ResultToObject(result.Get());
    } else if constexpr (std::is_pointer_v<U> && !std::is_void_v<std::remove_pointer_t<U>>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (std::is_base_of_v<Object, P>)
            return const_cast<P*>(result);
        else
            return result ? dynamic_cast<Object*>(const_cast<P*>(result)) : nullptr;
    } else {
        U value = result;
        return Box(StorageClassOf<U>(), &value);
    }
}

// The object a member function runs on: reference classes and interfaces get the object, value types
// the data after the box header.
template <class C>
C* TargetAs(void* target)
{
    if constexpr (std::is_base_of_v<Object, C>)
        return static_cast<C*>(static_cast<Object*>(target));
    else if constexpr (std::is_polymorphic_v<C>)
        return dynamic_cast<C*>(static_cast<Object*>(target));
    else
        return reinterpret_cast<C*>(static_cast<unsigned char*>(target) + sizeof(Object));
}

template <class Fn>
struct Thunk;

template <class R, class... A>
struct Thunk<R (*)(A...)> {
    static constexpr bool kStatic = true;
    using Owner = void;
    static std::vector<const Type*> Parameters() { return {TypeOf<A>()...}; }
    static const Type* Return() { return TypeOf<R>(); }
    template <size_t... I>
    static Object* Call(R (*fn)(A...), void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            fn(ArgumentFrom<A>(args[I])...);
            return nullptr;
        } else {
            return ResultToObject(fn(ArgumentFrom<A>(args[I])...));
        }
    }
    static Object* Invoke(const Method& method, void*, void** args)
    {
        R (*fn)(A...);
        std::memcpy(&fn, method.function, sizeof(fn));
        return Call(fn, args, std::index_sequence_for<A...>{});
    }
};

template <class Fn, class R, class C, class... A>
struct MemberThunk {
    static constexpr bool kStatic = false;
    using Owner = C;
    static std::vector<const Type*> Parameters() { return {TypeOf<A>()...}; }
    static const Type* Return() { return TypeOf<R>(); }
    template <size_t... I>
    static Object* Call(Fn fn, C* self, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>) {
            (self->*fn)(ArgumentFrom<A>(args[I])...);
            return nullptr;
        } else {
            return ResultToObject((self->*fn)(ArgumentFrom<A>(args[I])...));
        }
    }
    static Object* Invoke(const Method& method, void* target, void** args)
    {
        Fn fn;
        std::memcpy(&fn, method.function, sizeof(fn));
        return Call(fn, TargetAs<C>(target), args, std::index_sequence_for<A...>{});
    }
};

template <class R, class C, class... A>
struct Thunk<R (C::*)(A...)> : MemberThunk<R (C::*)(A...), R, C, A...> {};
template <class R, class C, class... A>
struct Thunk<R (C::*)(A...) const> : MemberThunk<R (C::*)(A...) const, R, const C, A...> {};

// The C++ vtable of T. A class with a stamp constructor is stamped through it, which runs none of its
// constructors' code. Any other default-constructible class gets one real instance built by its default
// constructor in collector memory and left alive, so a constructor that hands out `this` hands out a valid
// object; null when that constructor throws (the class then cannot be made without a constructor yet).
template <class T>
const void* StampVtable()
{
    if constexpr (std::is_constructible_v<T, VtableStamp> && !std::is_abstract_v<T>) {
        alignas(T) unsigned char storage[sizeof(T)];
        new (storage) T(VtableStamp{}); // never destroyed: a stamp owns nothing
        const void* vtable;
        std::memcpy(&vtable, storage, sizeof(vtable));
        return vtable;
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        void* memory = AllocateScanned(sizeof(T));
        T* object;
        try {
            object = new (memory) T;
        } catch (...) {
            return nullptr;
        }
        object->runtimeClass = ClassOf<T>();
        const void* vtable;
        std::memcpy(&vtable, memory, sizeof(vtable));
        return vtable;
    } else {
        return nullptr;
    }
}

template <class T>
Object* InvokeDefaultConstructor(const Method& method, void* target, void**)
{
    Object* object = static_cast<Object*>(target);
    Class* klass = object->runtimeClass;
    const void* vtable;
    std::memcpy(&vtable, static_cast<void*>(object), sizeof(vtable));
    try {
        new (static_cast<T*>(object)) T;
    } catch (...) {
        // A constructor that raises leaves the object as it got: a script object of its class.
        std::memcpy(static_cast<void*>(object), &vtable, sizeof(vtable));
        object->runtimeClass = klass;
        throw;
    }
    object->runtimeClass = klass;
    (void)method;
    return nullptr;
}

// A script constructor with arguments: builds T in place by the matching C++ constructor, keeping the
// object's vtable and class when the constructor raises.
template <class T, class... A>
struct ConstructorThunk {
    template <size_t... I>
    static void Construct(Object* object, void** args, std::index_sequence<I...>)
    {
        new (static_cast<T*>(object)) T(ArgumentFrom<A>(args[I])...);
    }
    static Object* Invoke(const Method&, void* target, void** args)
    {
        Object* object = static_cast<Object*>(target);
        Class* klass = object->runtimeClass;
        const void* vtable;
        std::memcpy(&vtable, static_cast<void*>(object), sizeof(vtable));
        try {
            Construct(object, args, std::index_sequence_for<A...>{});
        } catch (...) {
            std::memcpy(static_cast<void*>(object), &vtable, sizeof(vtable));
            object->runtimeClass = klass;
            throw;
        }
        object->runtimeClass = klass;
        return nullptr;
    }
};

template <class T>
ClassShellDesc ShellDescOf(const char* assemblyFile, const char* nameSpace, const char* name)
{
    ClassShellDesc desc;
    desc.assemblyFile = assemblyFile;
    desc.nameSpace = nameSpace;
    desc.name = name;
    desc.sizeBytes = static_cast<int32_t>(sizeof(T));
    desc.alignment = static_cast<int32_t>(alignof(T));
    if constexpr (std::is_enum_v<T>) {
        desc.kind = ClassKind::Enum;
    } else if constexpr (std::is_base_of_v<Object, T>) {
        desc.kind = ClassKind::Reference;
        desc.isAbstract = std::is_abstract_v<T>;
        desc.stampVtable = &StampVtable<T>;
    } else if constexpr (kIsInterface<T>) {
        desc.kind = ClassKind::Interface;
        desc.isAbstract = true;
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "a value type is a plain struct");
        desc.kind = ClassKind::ValueType;
    }
    return desc;
}

} // namespace detail

// Adds attributes to the field or method just registered.
template <class Member>
class MemberBuilder {
public:
    explicit MemberBuilder(Member* member) : member(member) {}
    template <class A>
    MemberBuilder& Attribute()
    {
        member->attributes.push_back(ClassOf<A>());
        return *this;
    }
    Member* Get() const { return member; }

private:
    Member* member;
};

template <class T>
class ClassBuilder {
public:
    using ClassType = T; // what the member macros name members of

    explicit ClassBuilder(Class* klass) : klass(klass) {}

    Class* GetClass() const { return klass; }

    template <class P>
    ClassBuilder& Parent()
    {
        static_assert(std::is_base_of_v<P, T>, "a script class derives from its C++ parent");
        klass->parent = ClassOf<P>();
        return *this;
    }
    ClassBuilder& Flags(uint32_t typeAttributes)
    {
        klass->flags |= typeAttributes;
        return *this;
    }
    template <class I>
    ClassBuilder& Interface()
    {
        static_assert(std::is_base_of_v<I, T>, "a script class implements its interfaces in C++");
        klass->interfaces.push_back(ClassOf<I>());
        {
            alignas(T) unsigned char storage[sizeof(T)];
            const auto* object = reinterpret_cast<const T*>(storage);
            const auto* subobject = reinterpret_cast<const unsigned char*>(static_cast<const I*>(object));
            klass->interfaceOffsets.push_back(static_cast<int32_t>(subobject - storage));
        }
        return *this;
    }
    template <class A>
    ClassBuilder& ClassAttribute()
    {
        klass->attributes.push_back(ClassOf<A>());
        return *this;
    }
    ClassBuilder& StaticConstructor(void (*constructor)())
    {
        klass->staticConstructor = constructor;
        AddMethod(klass, ".cctor", MethodAttributes::Private | MethodAttributes::Static |
                  MethodAttributes::SpecialName | MethodAttributes::RTSpecialName,
                  detail::TypeOf<void>(), {}, &detail::Thunk<void (*)()>::Invoke, &constructor, sizeof(constructor));
        return *this;
    }

    // An instance field of T (or of a C++ base of T that the script parent does not declare).
    template <class M, class Owner>
    MemberBuilder<Field> Field(const char* name, M Owner::*member, uint16_t flags = FieldAttributes::Public)
    {
        static_assert(std::is_base_of_v<Owner, T>, "the field is a member of the class");
        M T::*own = member;
        alignas(T) unsigned char storage[sizeof(T)];
        T* object = reinterpret_cast<T*>(storage);
        int32_t offset = static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(object->*own)) - storage);
        if (klass->valueType)
            offset += static_cast<int32_t>(sizeof(Object)); // field offsets count the header, boxed or not
        return MemberBuilder<ravlex::Field>(AddField(klass, name, detail::TypeOf<M>(), flags, offset, nullptr));
    }
    // A pointer to a native (engine) object the script object wraps, registered as an IntPtr field.
    template <class M, class Owner>
    MemberBuilder<ravlex::Field> NativePointerField(const char* name, M* Owner::*member,
                                                    uint16_t flags = FieldAttributes::Private)
    {
        static_assert(std::is_base_of_v<Owner, T>, "the field is a member of the class");
        static_assert(sizeof(M*) == sizeof(void*), "a native pointer");
        M* T::*own = member;
        alignas(T) unsigned char storage[sizeof(T)];
        T* object = reinterpret_cast<T*>(storage);
        int32_t offset = static_cast<int32_t>(reinterpret_cast<unsigned char*>(&(object->*own)) - storage);
        if (klass->valueType)
            offset += static_cast<int32_t>(sizeof(Object));
        return MemberBuilder<ravlex::Field>(AddField(klass, name, detail::TypeOf<void*>(), flags, offset, nullptr));
    }
    template <class M>
    MemberBuilder<ravlex::Field> StaticField(const char* name, M* address, uint16_t flags = FieldAttributes::Public)
    {
        return MemberBuilder<ravlex::Field>(AddField(klass, name, detail::TypeOf<M>(), flags | FieldAttributes::Static,
                                                     0, const_cast<std::remove_cv_t<M>*>(address)));
    }
    // A constant: static literal field with its value in the metadata.
    template <class V>
    MemberBuilder<ravlex::Field> Literal(const char* name, V value, uint16_t flags = FieldAttributes::Public)
    {
        ravlex::Field* field = AddField(klass, name, detail::TypeOf<V>(),
                                        flags | FieldAttributes::Static | FieldAttributes::Literal, 0, nullptr);
        field->literalValue = static_cast<int64_t>(value);
        return MemberBuilder<ravlex::Field>(field);
    }
    // An enum member.
    MemberBuilder<ravlex::Field> Value(const char* name, T value)
    {
        static_assert(std::is_enum_v<T>, "Value declares members of an enum");
        return Literal(name, value);
    }

    // A constructor ".ctor" taking A... (the one without arguments registers by itself).
    template <class... A>
    MemberBuilder<ravlex::Method> Constructor(uint16_t flags = MethodAttributes::Public)
    {
        static_assert(std::is_base_of_v<Object, T> && std::is_constructible_v<T, A...>,
                      "a reference class constructible from the arguments");
        return MemberBuilder<ravlex::Method>(
            AddMethod(klass, ".ctor", flags | MethodAttributes::HideBySig | MethodAttributes::SpecialName |
                      MethodAttributes::RTSpecialName, detail::TypeOf<void>(), {detail::TypeOf<A>()...},
                      &detail::ConstructorThunk<T, A...>::Invoke, nullptr, 0));
    }

    // A method: a member function is an instance method, a plain function a static one.
    template <class Fn>
    MemberBuilder<ravlex::Method> Method(const char* name, Fn function, uint16_t flags = MethodAttributes::Public)
    {
        using Th = detail::Thunk<Fn>;
        if constexpr (!Th::kStatic)
            static_assert(std::is_base_of_v<std::remove_cv_t<typename Th::Owner>, T>, "the method is a member of the class");
        else
            flags |= MethodAttributes::Static;
        return MemberBuilder<ravlex::Method>(AddMethod(klass, name, flags | MethodAttributes::HideBySig, Th::Return(),
                                                       Th::Parameters(), &Th::Invoke, &function, sizeof(function)));
    }
    template <class Fn>
    MemberBuilder<ravlex::Method> VirtualMethod(const char* name, Fn function, uint16_t flags = MethodAttributes::Public)
    {
        return Method(name, function, flags | MethodAttributes::Virtual);
    }
    // An open generic method definition: listed, never found by a search, not callable.
    MemberBuilder<ravlex::Method> GenericMethodDefinition(const char* name, int parameterCount,
                                                          uint16_t flags = MethodAttributes::Public)
    {
        std::vector<const Type*> parameters(static_cast<size_t>(parameterCount), &ClassOf<Object>()->byval);
        ravlex::Method* method = AddMethod(klass, name, flags, &ClassOf<Object>()->byval, parameters, nullptr, nullptr, 0);
        method->genericDefinition = true;
        return MemberBuilder<ravlex::Method>(method);
    }

    // Whether the class itself declares a method of that name.
    bool DeclaresMethod(const char* name) const
    {
        for (const ravlex::Method* method : klass->methods)
            if (method->name == name)
                return true;
        return false;
    }

private:
    Class* klass;
};

// Methods registered on every class below a script base class when the class itself declares them: the
// messages an engine sends by name. The script base class specialises it (constrained on derivation) with
// Register, which uses RAVLEX_MESSAGE_METHOD per name, and Names, the names a registered method is checked
// against for misspellings.
template <class T>
struct ImplicitMethods {
    static void Register(ClassBuilder<T>&) {}
    static std::span<const char* const> Names() { return {}; }
};

namespace detail {

// Whether a member-function pointer type belongs to C itself rather than to a base of C.
template <class Fn, class C>
constexpr bool kDeclaredBy = false;
template <class R, class C, class... A>
constexpr bool kDeclaredBy<R (C::*)(A...), C> = true;
template <class R, class C, class... A>
constexpr bool kDeclaredBy<R (C::*)(A...) const, C> = true;

} // namespace detail

template <class T>
void DescribeClass(Class* klass, void (*describe)(ClassBuilder<T>&))
{
    if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        Invoker invoker = &detail::InvokeDefaultConstructor<T>;
        AddMethod(klass, ".ctor", MethodAttributes::Public | MethodAttributes::HideBySig | MethodAttributes::SpecialName |
                  MethodAttributes::RTSpecialName, detail::TypeOf<void>(), {}, invoker, nullptr, 0);
    }
    if constexpr (std::is_enum_v<T>) {
        klass->elementClass = ClassOf<std::underlying_type_t<T>>();
        AddField(klass, "value__", &klass->elementClass->byval,
                 FieldAttributes::Public | FieldAttributes::SpecialName | FieldAttributes::RTSpecialName,
                 static_cast<int32_t>(sizeof(Object)), nullptr);
    }
    ClassBuilder<T> builder(klass);
    if (describe)
        describe(builder);
    ImplicitMethods<T>::Register(builder);
    FinishClass(klass);
    if constexpr (!std::is_enum_v<T> && !detail::kIsInterface<T>)
        QueueClassLayoutCheck(klass);
    if constexpr (std::is_base_of_v<Object, T>)
        CheckMessageMethods(klass, ImplicitMethods<T>::Names());
}

// The registry's lock (recursive): class descriptions run under it, so a class first used on two threads at
// once is described once, and the second thread waits for the whole description.
void LockClassRegistry();
void UnlockClassRegistry();

namespace detail {

// The shell and its description, once. The registry lock is taken before the shell's static is
// initialised, so every thread takes the lock and a class's initialisation guard in the same order. Another
// thread waits until the description is complete; the describing thread itself gets the shell back at
// once (a class may refer to itself through its fields).
template <class T, class MakeShell>
Class* BuildClassOnce(std::atomic<Class*>& built, MakeShell makeShell, void (*describe)(ClassBuilder<T>&))
{
    if (Class* klass = built.load(std::memory_order_acquire))
        return klass;
    LockClassRegistry();
    static Class* const klass = makeShell();
    static bool describing = false; // guarded by the registry lock
    if (!describing) {
        describing = true;
        BeginClassDescription();
        DescribeClass<T>(klass, describe);
        EndClassDescription();
        built.store(klass, std::memory_order_release);
    }
    UnlockClassRegistry();
    return klass;
}

} // namespace detail

// The class of T, built on first use. A class may refer to itself through its fields: the shell exists
// before the description runs.
template <class T>
Class* BuildClass(const char* assemblyFile, const char* nameSpace, const char* name, void (*describe)(ClassBuilder<T>&))
{
    static std::atomic<Class*> built{nullptr};
    return detail::BuildClassOnce<T>(
        built, [&] { return CreateClassShell(detail::ShellDescOf<T>(assemblyFile, nameSpace, name)); }, describe);
}

template <class T>
Class* BuildGenericInstance(Class* definition, std::vector<Class*> arguments, void (*describe)(ClassBuilder<T>&))
{
    static std::atomic<Class*> built{nullptr};
    return detail::BuildClassOnce<T>(
        built,
        [&] {
            return CreateGenericInstanceShell(definition, std::move(arguments), detail::ShellDescOf<T>("", "", ""));
        },
        describe);
}

} // namespace ravlex

#define RAVLEX_DECLARE_CLASS(T)          \
    namespace ravlex {                   \
    template <>                          \
    struct ClassDecl<T> {                \
        static ::ravlex::Class* Get();   \
    };                                   \
    }

#define RAVLEX_DEFINE_CLASS(T, assemblyFile, nameSpace, name) \
    RAVLEX_DEFINE_CLASS_I(T, assemblyFile, nameSpace, name, __COUNTER__)
#define RAVLEX_DEFINE_CLASS_I(T, assemblyFile, nameSpace, name, id) \
    RAVLEX_DEFINE_CLASS_II(T, assemblyFile, nameSpace, name, id)
#define RAVLEX_DEFINE_CLASS_II(T, assemblyFile, nameSpace, name, id)                                  \
    static void RavlexDescribe##id(::ravlex::ClassBuilder<T>& b);                                     \
    ::ravlex::Class* ::ravlex::ClassDecl<T>::Get()                                                    \
    {                                                                                                 \
        return ::ravlex::BuildClass<T>(assemblyFile, nameSpace, name, &RavlexDescribe##id);           \
    }                                                                                                 \
    static const ::ravlex::ClassAutoRegister RavlexRegister##id(&::ravlex::ClassDecl<T>::Get);        \
    static void RavlexDescribe##id([[maybe_unused]] ::ravlex::ClassBuilder<T>& b)

// Member registration inside a RAVLEX_DEFINE_CLASS body, naming each member once: the registered name is the
// C++ member's name. RAVLEX_FIELD and RAVLEX_METHOD take optional attribute flags and answer the member's
// builder (for .Attribute<A>()); the plural forms register public members.
#define RAVLEX_FIELD(member, ...) \
    b.Field(#member, &::std::remove_reference_t<decltype(b)>::ClassType::member __VA_OPT__(, ) __VA_ARGS__)
#define RAVLEX_METHOD(member, ...) \
    b.Method(#member, &::std::remove_reference_t<decltype(b)>::ClassType::member __VA_OPT__(, ) __VA_ARGS__)
#define RAVLEX_VIRTUAL_METHOD(member, ...) \
    b.VirtualMethod(#member, &::std::remove_reference_t<decltype(b)>::ClassType::member __VA_OPT__(, ) __VA_ARGS__)
#define RAVLEX_NATIVE_POINTER_FIELD(member, ...)                                                          \
    b.NativePointerField(#member, &::std::remove_reference_t<decltype(b)>::ClassType::member __VA_OPT__(, ) \
                         __VA_ARGS__)
#define RAVLEX_FIELDS(...) RAVLEX_FOR_EACH(RAVLEX_FIELD_ONE, __VA_ARGS__)
#define RAVLEX_METHODS(...) RAVLEX_FOR_EACH(RAVLEX_METHOD_ONE, __VA_ARGS__)
#define RAVLEX_FIELD_ONE(member) RAVLEX_FIELD(member);
#define RAVLEX_METHOD_ONE(member) RAVLEX_METHOD(member);

// Inside ImplicitMethods<T>::Register(ClassBuilder<T>& b): registers T's member function `name` when T itself
// declares it (one overload, not inherited) and the description did not register it already.
#define RAVLEX_MESSAGE_METHOD(name)                                                              \
    if constexpr (requires { &T::name; }) {                                                      \
        if constexpr (::ravlex::detail::kDeclaredBy<decltype(&T::name), T>) {                    \
            if (!b.DeclaresMethod(#name))                                                        \
                b.Method(#name, &T::name);                                                       \
        }                                                                                        \
    }

// RAVLEX_FOR_EACH(m, a, b, c) expands to m(a) m(b) m(c), for up to 256 arguments.
#define RAVLEX_PARENS ()
#define RAVLEX_EXPAND(...) RAVLEX_EXPAND4(RAVLEX_EXPAND4(RAVLEX_EXPAND4(RAVLEX_EXPAND4(__VA_ARGS__))))
#define RAVLEX_EXPAND4(...) RAVLEX_EXPAND3(RAVLEX_EXPAND3(RAVLEX_EXPAND3(RAVLEX_EXPAND3(__VA_ARGS__))))
#define RAVLEX_EXPAND3(...) RAVLEX_EXPAND2(RAVLEX_EXPAND2(RAVLEX_EXPAND2(RAVLEX_EXPAND2(__VA_ARGS__))))
#define RAVLEX_EXPAND2(...) RAVLEX_EXPAND1(RAVLEX_EXPAND1(RAVLEX_EXPAND1(RAVLEX_EXPAND1(__VA_ARGS__))))
#define RAVLEX_EXPAND1(...) __VA_ARGS__
#define RAVLEX_FOR_EACH(macro, ...) __VA_OPT__(RAVLEX_EXPAND(RAVLEX_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define RAVLEX_FOR_EACH_HELPER(macro, first, ...) \
    macro(first) __VA_OPT__(RAVLEX_FOR_EACH_AGAIN RAVLEX_PARENS(macro, __VA_ARGS__))
#define RAVLEX_FOR_EACH_AGAIN() RAVLEX_FOR_EACH_HELPER

// Checks a field offset at compile time (script classes are not standard-layout, so offsetof warns).
#define RAVLEX_STATIC_ASSERT_OFFSET(T, member, offset)                                   \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
    static_assert(offsetof(T, member) == (offset), #T "::" #member " sits at " #offset);     \
    _Pragma("GCC diagnostic pop")


// Class definitions describe fields and methods of the built-in types; their declarations come with the macros.
#include "kits/ravlex/Corlib.h"
