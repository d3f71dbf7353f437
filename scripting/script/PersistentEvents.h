// PersistentEvents: events that script components and UI controls hold as fields. An event calls its stored calls
// (saved with the component: a target object, a method name and how the argument is supplied), made into callbacks
// at the first invocation after its data was read, and then the callbacks scripts added while the game runs.
//
// The events with arguments are one generic family: ScriptEventOf<T0...>, MethodEventCallbackOf<T1...>,
// EventActionOf<T0...> and CachedArgumentEventCallback<T>. Value-type arguments (float, bool, int, Color, Vector2)
// have bodies of their own; every reference-type argument shares the body over ravlex::Object*, whose classes for
// a given type argument the runtime makes when they are first asked for (MakeGenericInstance), so the shared code
// reads its type arguments from the object's class.
//
// Objects of these classes are made with NewEventObject (or by the runtime), which sets the object's class before
// its constructor runs: the constructors read it.
#pragma once

#include "scripting/script/ISerializationCallbackReceiver.h"
#include "scripting/script/Object.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/MethodReflection.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace TavixEngine::Events {

constexpr const char* kEventsAssembly = "TavixEngine.dll";
constexpr const char* kEventsNamespace = "TavixEngine.Events";

// Constructors of this family never read the object's class: the compiler may treat an object's storage as
// unset until its constructor has run. A class whose constructor needs it takes it as its first parameter
// (ravlex::Class* self), and events learn their type name once they are made (SetEventTypeName).
struct ScriptEventBase;

// A new script object of class klass built by T's constructor (given the class first when it takes it).
template <class T, class... Args>
T* NewEventObjectOfClass(ravlex::Class* klass, Args&&... args)
{
    void* memory = ravlex::AllocateInstance(klass);
    T* object;
    if constexpr (std::is_constructible_v<T, ravlex::Class*, Args...>)
        object = new (memory) T(klass, std::forward<Args>(args)...);
    else
        object = new (memory) T(std::forward<Args>(args)...);
    object->runtimeClass = klass;
    if constexpr (std::is_base_of_v<ScriptEventBase, T>)
        object->SetEventTypeName();
    return object;
}
template <class T, class... Args>
T* NewEventObject(Args&&... args)
{
    return NewEventObjectOfClass<T>(ravlex::ClassOf<T>(), std::forward<Args>(args)...);
}

namespace detail {

// A script constructor of T with parameters A...: the object's class is read before T's constructor runs and given
// to it first when it takes it; the object keeps its class and vtable when the constructor raises.
template <class T, class... A>
struct EventConstructorThunk {
    template <size_t... I>
    static void Construct(ravlex::Object* object, ravlex::Class* klass, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_constructible_v<T, ravlex::Class*, A...>)
            new (static_cast<T*>(object)) T(klass, ravlex::detail::ArgumentFrom<A>(args[I])...);
        else
            new (static_cast<T*>(object)) T(ravlex::detail::ArgumentFrom<A>(args[I])...);
    }
    static ravlex::Object* Invoke(const ravlex::Method&, void* target, void** args)
    {
        auto* object = static_cast<ravlex::Object*>(target);
        ravlex::Class* klass = object->runtimeClass;
        const void* vtable;
        std::memcpy(&vtable, static_cast<void*>(object), sizeof(vtable));
        try {
            Construct(object, klass, args, std::index_sequence_for<A...>{});
        } catch (...) {
            std::memcpy(static_cast<void*>(object), &vtable, sizeof(vtable));
            object->runtimeClass = klass;
            throw;
        }
        object->runtimeClass = klass;
        if constexpr (std::is_base_of_v<ScriptEventBase, T>)
            static_cast<T*>(object)->SetEventTypeName();
        return nullptr;
    }
};

// Registers that constructor (A... empty: replaces the default constructor the runtime registered).
template <class T, class... A>
void RegisterEventConstructor(ravlex::ClassBuilder<T>& b)
{
    ravlex::Class* klass = b.GetClass();
    if constexpr (sizeof...(A) == 0) {
        for (ravlex::Method* method : klass->methods)
            if (method->name == ".ctor" && method->parameters.empty())
                method->invoker = &EventConstructorThunk<T>::Invoke;
    } else {
        ravlex::AddMethod(klass, ".ctor",
                          ravlex::MethodAttributes::Public | ravlex::MethodAttributes::HideBySig |
                              ravlex::MethodAttributes::SpecialName | ravlex::MethodAttributes::RTSpecialName,
                          ravlex::detail::TypeOf<void>(), {ravlex::detail::TypeOf<A>()...},
                          &EventConstructorThunk<T, A...>::Invoke, nullptr, 0);
    }
}

} // namespace detail

// The delegate type of event callbacks: EventAction, EventAction<T0> ... EventAction<T0, T1, T2, T3>.
struct EventActionKind {};
template <class... A>
using EventActionOf = ravlex::DelegateOf<void(A...), EventActionKind>;
using EventAction = EventActionOf<>;

// How a stored call supplies the argument of its method.
enum class EventArgumentMode : int32_t {
    FromEvent = 0,
    NoArgument = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

// The argument values a stored call keeps; the mode says which one is used.
struct EventArgumentCache : ravlex::Object {
    TavixEngine::Object* m_ObjectValue = nullptr;
    ravlex::String* m_ObjectValueTypeName = nullptr; // assembly-qualified name of the object argument's type
    int32_t m_IntValue = 0;
    float m_FloatValue = 0;
    ravlex::String* m_StringValue = nullptr;
    bool m_BoolValue = false;

    EventArgumentCache() = default;
    RAVLEX_STAMP_CONSTRUCTOR(EventArgumentCache, ravlex::Object)

    TavixEngine::Object* get_objectArgument() { return m_ObjectValue; }
    ravlex::String* get_objectArgumentAssemblyTypeName() { return m_ObjectValueTypeName; }
    int32_t get_intArgument() { return m_IntValue; }
    float get_floatArgument() { return m_FloatValue; }
    ravlex::String* get_stringArgument() { return m_StringValue; }
    bool get_boolArgument() { return m_BoolValue; }
};

struct ScriptEventBase;
struct EventCallbackList;

// One listener of an event.
struct EventCallback : ravlex::Object {
    EventCallback() = default;
    // Raises ArgumentNullException naming the target, else the method, when either is null.
    EventCallback(TavixEngine::Object* target, ravlex::MethodInfo* method);
    RAVLEX_STAMP_CONSTRUCTOR(EventCallback, ravlex::Object)

    // Calls the listener with the event's arguments.
    virtual void Invoke(ravlex::ArrayOf<ravlex::Object*>* arguments) = 0;
    // Whether the listener is that method on that target.
    virtual bool Matches(ravlex::Object* target, ravlex::MethodInfo* method) = 0;

    // The delegate's method is static, or its target reference is not null (a destroyed engine object counts as
    // present).
    static bool CanInvoke(ravlex::Delegate* action);
    // A null argument passes; one that is not of the type raises ArgumentException naming both types.
    static void CheckArgument(ravlex::Object* argument, ravlex::SystemType* type);
    static void CheckArgumentOfClass(ravlex::Object* argument, ravlex::Class* type, int32_t index = 0);
    // Whether the delegate's target is that reference and its method that method.
    static bool ActionMatches(ravlex::Delegate* action, ravlex::Object* target, ravlex::MethodInfo* method);
    // Raises the argument-count error of the invoke.
    [[noreturn]] static void RaiseArgumentCount();
};

// The listener of an event without arguments (and of stored calls without an argument).
struct MethodEventCallback : EventCallback {
    EventAction* m_Action = nullptr;

    MethodEventCallback() = default;
    MethodEventCallback(TavixEngine::Object* target, ravlex::MethodInfo* method);
    explicit MethodEventCallback(EventAction* action);
    RAVLEX_STAMP_CONSTRUCTOR(MethodEventCallback, EventCallback)

    void Invoke(ravlex::ArrayOf<ravlex::Object*>* arguments) override;
    bool Matches(ravlex::Object* target, ravlex::MethodInfo* method) override;
};

namespace detail {

// An event argument as the listener's parameter takes it: a reference as it is, a value unboxed (null raises
// NullReferenceException).
template <class T>
T EventArgumentAs(ravlex::Object* argument)
{
    if constexpr (std::is_pointer_v<T>)
        return argument;
    else
        return ravlex::UnboxValue<T>(argument);
}
template <class T>
ravlex::Object* EventArgumentFrom(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return value;
    else
        return ravlex::BoxValue(value);
}

template <class T>
constexpr bool kSharedArgument = std::is_same_v<T, ravlex::Object*>;

// The generic definitions of the family, by arity.
ravlex::Class* ScriptEventDefinition(int arity);
ravlex::Class* MethodEventCallbackDefinition(int arity);
ravlex::Class* EventActionDefinition(int arity);
ravlex::Class* CachedArgumentEventCallbackDefinition();

// The type arguments of the object's instance of the definition (its own class or a base).
const std::vector<ravlex::Class*>& TypeArgumentsOf(const ravlex::Class* klass, ravlex::Class* definition);
// An array of the classes' type objects.
ravlex::ArrayOf<ravlex::SystemType*>* TypeArray(const std::vector<ravlex::Class*>& classes);
// The instance of the definition for the arguments; raises InvalidOperationException when the runtime has none.
ravlex::Class* GenericInstanceOrRaise(ravlex::Class* definition, const std::vector<ravlex::Class*>& arguments);

} // namespace detail

// The listener of an event with arguments: MethodEventCallback<T1> ... MethodEventCallback<T1, T2, T3, T4>.
template <class... A>
struct MethodEventCallbackOf : EventCallback {
    static constexpr int kArity = static_cast<int>(sizeof...(A));
    using Action = EventActionOf<A...>;

    Action* m_Action = nullptr;

    MethodEventCallbackOf() = default;
    MethodEventCallbackOf(ravlex::Class* self, TavixEngine::Object* target, ravlex::MethodInfo* method)
        : EventCallback(target, method)
    {
        ravlex::Class* actionClass = detail::GenericInstanceOrRaise(
            detail::EventActionDefinition(kArity), ArgumentClassesOf(self));
        m_Action = static_cast<Action*>(ravlex::DelegateCombine(
            m_Action, ravlex::DelegateCreateForMethod(actionClass, target, method->GetMetadataMethod())));
    }
    explicit MethodEventCallbackOf(Action* action)
    {
        m_Action = static_cast<Action*>(ravlex::DelegateCombine(m_Action, action));
    }
    RAVLEX_STAMP_CONSTRUCTOR(MethodEventCallbackOf, EventCallback)

    static const std::vector<ravlex::Class*>& ArgumentClassesOf(const ravlex::Class* klass)
    {
        return detail::TypeArgumentsOf(klass, detail::MethodEventCallbackDefinition(kArity));
    }
    const std::vector<ravlex::Class*>& ArgumentClasses() const { return ArgumentClassesOf(GetClass()); }

    void Invoke(ravlex::ArrayOf<ravlex::Object*>* arguments) override
    {
        ravlex::NullCheck(arguments);
        if (arguments->Length() != kArity)
            RaiseArgumentCount();
        const std::vector<ravlex::Class*>& types = ArgumentClasses();
        for (int32_t i = 0; i < kArity; ++i)
            CheckArgumentOfClass(arguments->Elements()[i], types[static_cast<size_t>(i)], i);
        if (!CanInvoke(m_Action))
            return;
        InvokeUnpacked(arguments, std::index_sequence_for<A...>{});
    }
    bool Matches(ravlex::Object* target, ravlex::MethodInfo* method) override
    {
        return ActionMatches(m_Action, target, method);
    }

    static void Describe(ravlex::ClassBuilder<MethodEventCallbackOf>& b);

private:
    template <size_t... I>
    void InvokeUnpacked(ravlex::ArrayOf<ravlex::Object*>* arguments, std::index_sequence<I...>)
    {
        m_Action->Invoke(detail::EventArgumentAs<A>(arguments->Elements()[I])...);
    }
};

// A stored call's callback whose method takes one argument of the stored value: an int, float, string, bool or
// engine object, whatever the event passes.
template <class T>
struct CachedArgumentEventCallback : MethodEventCallbackOf<T> {
    ravlex::ArrayOf<ravlex::Object*>* m_CachedArguments = nullptr;

    CachedArgumentEventCallback() = default;
    CachedArgumentEventCallback(ravlex::Class* self, TavixEngine::Object* target, ravlex::MethodInfo* method, T value)
        : MethodEventCallbackOf<T>(self, target, method)
    {
        m_CachedArguments = ravlex::NewArray<ravlex::Object*>(1);
        m_CachedArguments->Elements()[0] = detail::EventArgumentFrom(value);
    }
    RAVLEX_STAMP_CONSTRUCTOR(CachedArgumentEventCallback, MethodEventCallbackOf<T>)

    void Invoke(ravlex::ArrayOf<ravlex::Object*>*) override { MethodEventCallbackOf<T>::Invoke(m_CachedArguments); }

    static void Describe(ravlex::ClassBuilder<CachedArgumentEventCallback>& b);
};

// One stored call of an event.
struct PersistentEventCall : ravlex::Object {
    TavixEngine::Object* m_TargetObject = nullptr;
    ravlex::String* m_TargetMethod = nullptr;
    int32_t m_ArgumentMode = 0;
    EventArgumentCache* m_ArgumentValues = nullptr;
    int32_t m_ActiveState = 0; // 0 off, any other value on

    PersistentEventCall();
    RAVLEX_STAMP_CONSTRUCTOR(PersistentEventCall, ravlex::Object)

    TavixEngine::Object* get_target() { return m_TargetObject; }
    ravlex::String* get_methodName() { return m_TargetMethod; }
    int32_t get_mode() { return m_ArgumentMode; }
    EventArgumentCache* get_arguments() { return m_ArgumentValues; }

    // A live target and a method name.
    bool IsValid();
    // The callback for this call on the event, or null when the call is off, its method cannot be found or its
    // mode is unknown.
    EventCallback* CreateRuntimeCallback(ScriptEventBase* event);
    // The cached-argument callback made for the object argument's type.
    static EventCallback* CreateObjectArgumentCallback(TavixEngine::Object* target, ravlex::MethodInfo* method,
                                                       EventArgumentCache* arguments);
    // The object argument's type: the cache's type name, looked up in the engine's assembly first, else
    // TavixEngine.Object.
    static ravlex::SystemType* ObjectArgumentType(EventArgumentCache* arguments);
};

// The stored calls of an event.
struct PersistentEventCallGroup : ravlex::Object {
    ravlex::List<PersistentEventCall*>* m_CallEntries = nullptr;

    PersistentEventCallGroup();
    RAVLEX_STAMP_CONSTRUCTOR(PersistentEventCallGroup, ravlex::Object)

    void AddValidCallbacksTo(EventCallbackList* callbacks, ScriptEventBase* event);
};

// The listeners of an event: the callbacks of its stored calls, then those added at run time.
struct EventCallbackList : ravlex::Object {
    ravlex::List<EventCallback*>* m_PersistentCallbacks = nullptr;
    ravlex::List<EventCallback*>* m_RuntimeCallbacks = nullptr;
    ravlex::List<EventCallback*>* m_InvokingCallbacks = nullptr; // this invocation's copy, empty between them

    EventCallbackList();
    RAVLEX_STAMP_CONSTRUCTOR(EventCallbackList, ravlex::Object)

    void AddPersistent(EventCallback* callback);
    void AddRuntime(EventCallback* callback);
    // Takes every copy of each matching runtime callback out; the stored calls' callbacks stay.
    void RemoveRuntime(ravlex::Object* target, ravlex::MethodInfo* method);
    void ClearPersistent();
    // Calls the listeners as they were when it began, stored calls first; an exception of a listener ends it.
    void InvokeAll(ravlex::ArrayOf<ravlex::Object*>* arguments);
};

// What every event has: its stored calls and its callbacks.
struct ScriptEventBase : ravlex::Object, ISerializationCallbackReceiver {
    EventCallbackList* m_CallbackList = nullptr;
    PersistentEventCallGroup* m_StoredCalls = nullptr;
    ravlex::String* m_EventTypeName = nullptr;
    bool m_StoredCallsDirty = false;

    ScriptEventBase();
    RAVLEX_STAMP_CONSTRUCTOR(ScriptEventBase, ravlex::Object)

    // The method with the event's own parameter types, and a callback of the event's kind for it.
    virtual ravlex::MethodInfo* FindMethodByName(ravlex::String* name, TavixEngine::Object* target) = 0;
    virtual EventCallback* CreateCallbackForMethod(TavixEngine::Object* target, ravlex::MethodInfo* method) = 0;

    void AddRuntimeCallback(EventCallback* callback);
    void RemoveRuntimeCallbacks(ravlex::Object* target, ravlex::MethodInfo* method);
    void InvokeWithArguments(ravlex::ArrayOf<ravlex::Object*>* arguments);
    // The stored calls become callbacks again at the next invocation.
    void MarkStoredCallsDirty();
    void RebuildStoredCallsIfDirty();

    ravlex::MethodInfo* FindMethodForCall(PersistentEventCall* call);
    ravlex::MethodInfo* FindMethodByMode(ravlex::String* name, TavixEngine::Object* target, int32_t mode,
                                         ravlex::SystemType* argumentType);
    // The instance method of that name and exactly those parameter types on the target's class or, when not
    // public there, on one of its bases; null when there is none. A null target raises NullReferenceException.
    static ravlex::MethodInfo* FindCompatibleMethod(ravlex::Object* target, ravlex::String* name,
                                                    ravlex::ArrayOf<ravlex::SystemType*>* parameterTypes);

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    ravlex::String* ToString();
    // m_EventTypeName from the object's class; run once the object is made and after its data was read.
    void SetEventTypeName();
};

// The event without arguments.
struct ScriptEvent : ScriptEventBase {
    ravlex::ArrayOf<ravlex::Object*>* m_InvokeArguments = nullptr;

    ScriptEvent();
    RAVLEX_STAMP_CONSTRUCTOR(ScriptEvent, ScriptEventBase)

    void Invoke();
    void AddAction(EventAction* action);
    void RemoveAction(EventAction* action);
    ravlex::MethodInfo* FindMethodByName(ravlex::String* name, TavixEngine::Object* target) override;
    EventCallback* CreateCallbackForMethod(TavixEngine::Object* target, ravlex::MethodInfo* method) override;
};

// The events with one to four arguments: ScriptEvent<T0> ... ScriptEvent<T0, T1, T2, T3>. Only the one-argument
// form has the typed invoke and the action methods.
template <class... A>
struct ScriptEventOf : ScriptEventBase {
    static constexpr int kArity = static_cast<int>(sizeof...(A));
    using Action = EventActionOf<A...>;
    using Callback = MethodEventCallbackOf<A...>;

    ravlex::ArrayOf<ravlex::Object*>* m_InvokeArguments = nullptr;

    ScriptEventOf() : ScriptEventBase() { m_InvokeArguments = ravlex::NewArray<ravlex::Object*>(kArity); }
    RAVLEX_STAMP_CONSTRUCTOR(ScriptEventOf, ScriptEventBase)

    const std::vector<ravlex::Class*>& ArgumentClasses() const
    {
        return detail::TypeArgumentsOf(GetClass(), detail::ScriptEventDefinition(kArity));
    }

    ravlex::MethodInfo* FindMethodByName(ravlex::String* name, TavixEngine::Object* target) override
    {
        return FindCompatibleMethod(target, name, detail::TypeArray(ArgumentClasses()));
    }
    EventCallback* CreateCallbackForMethod(TavixEngine::Object* target, ravlex::MethodInfo* method) override
    {
        ravlex::Class* klass =
            detail::GenericInstanceOrRaise(detail::MethodEventCallbackDefinition(kArity), ArgumentClasses());
        return NewEventObjectOfClass<Callback>(klass, target, method);
    }

    // The one-argument forms.
    template <class T = void>
        requires(kArity == 1)
    void Invoke(A... argument)
    {
        ((m_InvokeArguments->Elements()[0] = detail::EventArgumentFrom(argument)), ...);
        InvokeWithArguments(m_InvokeArguments);
    }
    template <class T = void>
        requires(kArity == 1)
    void AddAction(Action* action)
    {
        AddRuntimeCallback(CreateCallbackForAction(action));
    }
    template <class T = void>
        requires(kArity == 1)
    void RemoveAction(Action* action)
    {
        ravlex::NullCheck(action);
        RemoveRuntimeCallbacks(action->m_target, ravlex::MethodInfoFor(static_cast<const ravlex::Method*>(action->method_info)));
    }
    // The callback of the action's own type arguments.
    static EventCallback* CreateCallbackForAction(Action* action)
        requires(kArity == 1)
    {
        ravlex::Class* klass = ravlex::ClassOf<Callback>();
        if (action != nullptr && action->GetClass()->genericClass != nullptr)
            klass = detail::GenericInstanceOrRaise(detail::MethodEventCallbackDefinition(kArity),
                                                   action->GetClass()->genericArguments);
        return NewEventObjectOfClass<Callback>(klass, action);
    }

    static void Describe(ravlex::ClassBuilder<ScriptEventOf>& b);
};

// The one-argument events the engine's controls use.
using FloatEvent = ScriptEventOf<float>;
using BoolEvent = ScriptEventOf<bool>;
using ObjectEvent = ScriptEventOf<ravlex::Object*>;

} // namespace TavixEngine::Events

// The generic family's classes: instances of their definitions in the engine's assembly.
namespace ravlex {

template <class... A>
struct ClassDecl<DelegateOf<void(A...), TavixEngine::Events::EventActionKind>> {
    using D = DelegateOf<void(A...), TavixEngine::Events::EventActionKind>;
    static void DescribeBody(ClassBuilder<D>& b)
    {
        D::Describe(b);
        if constexpr (sizeof...(A) > 0)
            RegisterGenericInstanceBody(b.GetClass());
    }
    static Class* Get()
    {
        if constexpr (sizeof...(A) == 0)
            return BuildClass<D>(TavixEngine::Events::kEventsAssembly, TavixEngine::Events::kEventsNamespace,
                                 "EventAction", &DescribeBody);
        else
            return BuildGenericInstance<D>(TavixEngine::Events::detail::EventActionDefinition(sizeof...(A)),
                                           {detail::StorageClassOf<A>()...}, &DescribeBody);
    }
};

template <class... A>
struct ClassDecl<TavixEngine::Events::MethodEventCallbackOf<A...>> {
    static Class* Get()
    {
        using C = TavixEngine::Events::MethodEventCallbackOf<A...>;
        return BuildGenericInstance<C>(TavixEngine::Events::detail::MethodEventCallbackDefinition(sizeof...(A)),
                                       {detail::StorageClassOf<A>()...}, &C::Describe);
    }
};

template <class T>
struct ClassDecl<TavixEngine::Events::CachedArgumentEventCallback<T>> {
    static Class* Get()
    {
        using C = TavixEngine::Events::CachedArgumentEventCallback<T>;
        return BuildGenericInstance<C>(TavixEngine::Events::detail::CachedArgumentEventCallbackDefinition(),
                                       {detail::StorageClassOf<T>()}, &C::Describe);
    }
};

template <class... A>
struct ClassDecl<TavixEngine::Events::ScriptEventOf<A...>> {
    static Class* Get()
    {
        using C = TavixEngine::Events::ScriptEventOf<A...>;
        return BuildGenericInstance<C>(TavixEngine::Events::detail::ScriptEventDefinition(sizeof...(A)),
                                       {detail::StorageClassOf<A>()...}, &C::Describe);
    }
};

} // namespace ravlex

namespace TavixEngine::Events {

template <class... A>
void MethodEventCallbackOf<A...>::Describe(ravlex::ClassBuilder<MethodEventCallbackOf>& b)
{
    b.template Parent<EventCallback>();
    b.Field("m_Action", &MethodEventCallbackOf::m_Action, ravlex::FieldAttributes::Private);
    detail::RegisterEventConstructor<MethodEventCallbackOf, TavixEngine::Object*, ravlex::MethodInfo*>(b);
    if constexpr (kArity == 1)
        b.template Constructor<Action*>();
    b.VirtualMethod("Invoke", &MethodEventCallbackOf::Invoke);
    b.VirtualMethod("Matches", &MethodEventCallbackOf::Matches);
    ravlex::RegisterGenericInstanceBody(b.GetClass());
}

template <class T>
void CachedArgumentEventCallback<T>::Describe(ravlex::ClassBuilder<CachedArgumentEventCallback>& b)
{
    b.template Parent<MethodEventCallbackOf<T>>();
    b.Field("m_CachedArguments", &CachedArgumentEventCallback::m_CachedArguments, ravlex::FieldAttributes::Private);
    detail::RegisterEventConstructor<CachedArgumentEventCallback, TavixEngine::Object*, ravlex::MethodInfo*, T>(b);
    b.VirtualMethod("Invoke", &CachedArgumentEventCallback::Invoke);
    ravlex::RegisterGenericInstanceBody(b.GetClass());
}

template <class... A>
void ScriptEventOf<A...>::Describe(ravlex::ClassBuilder<ScriptEventOf>& b)
{
    b.template Parent<ScriptEventBase>().Flags(ravlex::TypeAttributes::Serializable);
    b.Field("m_InvokeArguments", &ScriptEventOf::m_InvokeArguments, ravlex::FieldAttributes::Private);
    detail::RegisterEventConstructor<ScriptEventOf>(b);
    b.VirtualMethod("FindMethodByName", &ScriptEventOf::FindMethodByName, ravlex::MethodAttributes::Family);
    b.VirtualMethod("CreateCallbackForMethod", &ScriptEventOf::CreateCallbackForMethod, ravlex::MethodAttributes::Family);
    if constexpr (kArity == 1) {
        b.Method("Invoke", &ScriptEventOf::template Invoke<void>);
        b.Method("AddAction", &ScriptEventOf::template AddAction<void>);
        b.Method("RemoveAction", &ScriptEventOf::template RemoveAction<void>);
        b.Method("CreateCallbackForAction", &ScriptEventOf::CreateCallbackForAction, ravlex::MethodAttributes::Private);
    }
    ravlex::RegisterGenericInstanceBody(b.GetClass());
}

} // namespace TavixEngine::Events

RAVLEX_DECLARE_CLASS(TavixEngine::Events::EventArgumentMode)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::EventArgumentCache)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::EventCallback)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::MethodEventCallback)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::PersistentEventCall)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::PersistentEventCallGroup)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::EventCallbackList)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::ScriptEventBase)
RAVLEX_DECLARE_CLASS(TavixEngine::Events::ScriptEvent)
