// Delegate: single and multicast delegates; a multicast delegate invokes its list in combine order.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ElementTraits.h"

#include <tuple>
#include <type_traits>

namespace ravlex {

struct Delegate : Object {
    Object* m_target = nullptr;      // null for static methods and plain functions
    void* method_code = nullptr;     // a plain C++ function taking the target first, or null
    void* method_info = nullptr;     // the metadata method (runtime memory), or null
};

struct MulticastDelegate : Delegate {
    ArrayOf<MulticastDelegate*>* delegates = nullptr; // the invocation list when it has more than one entry
};

// Same target and same function or method.
bool DelegateEquals(const Delegate* a, const Delegate* b);
// A delegate of a's class whose list is a's followed by b's; null counts as empty.
MulticastDelegate* DelegateCombine(MulticastDelegate* a, MulticastDelegate* b);
// source without the last occurrence of value's list; null when nothing is left.
MulticastDelegate* DelegateRemove(MulticastDelegate* source, MulticastDelegate* value);
// Each single delegate of the list, in invocation order.
int32_t DelegateInvocationCount(const MulticastDelegate* delegate);
MulticastDelegate* DelegateInvocationAt(MulticastDelegate* delegate, int32_t index);
MulticastDelegate* DelegateClone(MulticastDelegate* delegate);

// System.IAsyncResult: what BeginInvoke answers and EndInvoke takes.
struct IAsyncResult {
    virtual ~IAsyncResult() = default;
    virtual bool get_IsCompleted() = 0;
    virtual Object* get_AsyncState() = 0;
    virtual bool get_CompletedSynchronously() = 0;
};

template <class Signature, class Kind>
struct DelegateOf;
// Marks System.AsyncCallback among the delegates of its signature.
struct AsyncCallbackKind {};
using AsyncCallback = DelegateOf<void(IAsyncResult*), AsyncCallbackKind>;

// Calls a delegate with the arguments BeginInvoke packed, answering the result (boxed for values).
using PackedInvoker = Object* (*)(MulticastDelegate* delegate, ArrayOf<Object*>* arguments);

// Starts the delegate on a thread of its own (attached to the runtime) with the packed arguments. When the
// call ends its result or exception is kept for EndInvoke, the operation completes, then the callback (if
// any) runs on that thread with the operation; an exception of the callback is unhandled there.
IAsyncResult* DelegateBeginInvoke(MulticastDelegate* delegate, ArrayOf<Object*>* arguments, PackedInvoker invoker,
                                  MulticastDelegate* callback, Object* state);
// Waits for the operation BeginInvoke of this delegate answered, then answers its result or raises its
// exception. Null raises ArgumentNullException; an operation of another delegate, or a second EndInvoke,
// InvalidOperationException.
Object* DelegateEndInvoke(MulticastDelegate* delegate, IAsyncResult* result);
// Operations whose thread has not finished yet (tests wait for 0 before they end).
int32_t DelegateAsyncCallsRunning();

namespace detail {

// A native function's parameter for a script argument: texts travel as UTF-8 copies that live for the call,
// enums as their underlying integers, everything else as it is.
template <class A, bool = std::is_enum_v<A>>
struct NativeValue {
    using Type = A;
};
template <class A>
struct NativeValue<A, true> {
    using Type = std::underlying_type_t<A>;
};
template <class A>
struct NativeArgument {
    using Type = typename NativeValue<A>::Type;
    explicit NativeArgument(A value) : value(value) {}
    Type Get() const { return static_cast<Type>(value); }
    A value;
};
template <>
struct NativeArgument<String*> {
    using Type = const char*;
    explicit NativeArgument(String* text) : isNull(text == nullptr), utf8(StringToUtf8(text)) {}
    Type Get() const { return isNull ? nullptr : utf8.c_str(); }
    bool isNull;
    std::string utf8;
};

// An argument as BeginInvoke keeps it: references as they are, values (IntPtr included) boxed as their type.
template <class A>
Object* DelegatePackArgument(const A& argument)
{
    if constexpr (std::is_pointer_v<A> && !std::is_void_v<std::remove_pointer_t<A>>)
        return ElementAsObject(argument);
    else
        return BoxValue(argument);
}
template <class A>
A DelegateUnpackArgument(Object* packed)
{
    if constexpr (std::is_pointer_v<A> && !std::is_void_v<std::remove_pointer_t<A>>) {
        using U = std::remove_cv_t<std::remove_pointer_t<A>>;
        if constexpr (std::is_base_of_v<Object, U>)
            return static_cast<A>(packed);
        else
            return packed ? dynamic_cast<A>(packed) : nullptr;
    } else {
        return UnboxValue<A>(packed);
    }
}

template <class A>
void* DelegateArgumentSlot(A& argument)
{
    if constexpr (std::is_pointer_v<A> && !std::is_void_v<std::remove_pointer_t<A>>) {
        using U = std::remove_cv_t<std::remove_pointer_t<A>>;
        if constexpr (std::is_base_of_v<Object, U>)
            return static_cast<Object*>(const_cast<U*>(argument));
        else
            return argument ? dynamic_cast<Object*>(const_cast<U*>(argument)) : nullptr;
    } else {
        return &argument;
    }
}

template <class R>
R DelegateResultFrom(Object* result)
{
    if constexpr (std::is_void_v<R>) {
        (void)result;
    } else if constexpr (std::is_pointer_v<R>) {
        using U = std::remove_cv_t<std::remove_pointer_t<R>>;
        if constexpr (std::is_base_of_v<Object, U>)
            return static_cast<R>(result);
        else
            return result ? dynamic_cast<R>(result) : nullptr;
    } else {
        return UnboxValue<R>(result);
    }
}

} // namespace detail

// The object a closure delegate is bound to: it holds the lambda's captured values in scanned memory.
struct Closure : Object {
    void* m_state = nullptr; // the lambda object (collected memory, scanned)
};

// Which script delegate type a C++ signature stands for: Action/Func by default; Predicate`1 and
// Comparison`1 share their signatures with a Func but are types of their own.
struct DelegateKindPredicate {};
struct DelegateKindComparison {};

template <class Signature, class Kind = void>
struct DelegateOf;

// A typed delegate: Action`N when R is void, Func`N otherwise (or the type Kind names).
template <class R, class... A, class Kind>
struct DelegateOf<R(A...), Kind> : MulticastDelegate {
    using Function = R (*)(Object* target, A... arguments);

    static DelegateOf* Create(Object* target, Function function)
    {
        DelegateOf* delegate = New<DelegateOf>();
        delegate->m_target = target;
        delegate->method_code = reinterpret_cast<void*>(function);
        return delegate;
    }
    static DelegateOf* Create(Object* target, const Method* method)
    {
        DelegateOf* delegate = New<DelegateOf>();
        delegate->m_target = target;
        delegate->method_info = const_cast<Method*>(method);
        return delegate;
    }

    // A delegate bound to a lambda, as the script compiler binds a closure: the captured values are
    // copied into a Closure object (captures by value only; the collector frees them without running
    // destructors, so they must be trivial). Two Bind calls give two unequal delegates.
    template <class F>
    static DelegateOf* Bind(F closure)
    {
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "a closure captures script references and plain values by value");
        Closure* target = New<Closure>();
        target->m_state = AllocateScanned(sizeof(F));
        new (target->m_state) F(closure);
        return Create(target, &CallClosure<F>);
    }

    // A delegate that wraps a native function: each call converts the texts to UTF-8 copies, calls the
    // function with them and the other arguments (enums as integers), and frees the copies.
    using NativeFunction = R (*)(typename detail::NativeArgument<A>::Type...);
    static DelegateOf* WrapNative(NativeFunction function)
    {
        return Create(BoxValue(reinterpret_cast<void*>(function)), &CallNative);
    }

    // Calls every delegate of the list in order; answers the last one's result.
    R Invoke(A... arguments)
    {
        const int32_t count = DelegateInvocationCount(this);
        for (int32_t i = 0; i + 1 < count; ++i)
            InvokeSingle(DelegateInvocationAt(this, i), arguments...);
        return InvokeSingle(DelegateInvocationAt(this, count - 1), arguments...);
    }

    // The call on a thread of its own: the arguments are packed as objects (values boxed as their own type,
    // an enum as its enumeration), the callback gets the operation when the call has ended.
    IAsyncResult* BeginInvoke(A... arguments, AsyncCallback* callback, Object* state)
    {
        ArrayOf<Object*>* packed = NewArray<Object*>(static_cast<int32_t>(sizeof...(A)));
        int32_t index = 0;
        ((packed->Elements()[index++] = detail::DelegatePackArgument(arguments)), ...);
        (void)index;
        return DelegateBeginInvoke(this, packed, &InvokePacked, static_cast<MulticastDelegate*>(callback), state);
    }
    R EndInvoke(IAsyncResult* result)
    {
        Object* value = DelegateEndInvoke(this, result);
        if constexpr (!std::is_void_v<R>)
            return detail::DelegateResultFrom<R>(value);
        else
            (void)value;
    }

    static void Describe(ClassBuilder<DelegateOf>& b)
    {
        b.template Parent<MulticastDelegate>().Flags(TypeAttributes::Sealed | TypeAttributes::Serializable);
        b.VirtualMethod("Invoke", &DelegateOf::Invoke);
        b.VirtualMethod("BeginInvoke", &DelegateOf::BeginInvoke);
        b.VirtualMethod("EndInvoke", &DelegateOf::EndInvoke);
    }

private:
    static R CallNative(Object* target, A... arguments)
    {
        NativeFunction function = reinterpret_cast<NativeFunction>(UnboxValue<void*>(target));
        return function(detail::NativeArgument<A>(arguments).Get()...);
    }
    static Object* InvokePacked(MulticastDelegate* delegate, ArrayOf<Object*>* arguments)
    {
        return InvokeUnpacked(static_cast<DelegateOf*>(delegate), arguments, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static Object* InvokeUnpacked(DelegateOf* delegate, ArrayOf<Object*>* arguments, std::index_sequence<I...>)
    {
        (void)arguments;
        if constexpr (std::is_void_v<R>) {
            delegate->Invoke(detail::DelegateUnpackArgument<A>(arguments->Elements()[I])...);
            return nullptr;
        } else {
            return detail::DelegatePackArgument<R>(
                delegate->Invoke(detail::DelegateUnpackArgument<A>(arguments->Elements()[I])...));
        }
    }
    template <class F>
    static R CallClosure(Object* target, A... arguments)
    {
        return (*static_cast<F*>(static_cast<Closure*>(target)->m_state))(arguments...);
    }
    static R InvokeSingle(MulticastDelegate* single, A&... arguments)
    {
        if (single->method_code)
            return reinterpret_cast<Function>(single->method_code)(single->m_target, arguments...);
        const Method* method = static_cast<const Method*>(single->method_info);
        void* slots[sizeof...(A) + 1] = {detail::DelegateArgumentSlot(arguments)...};
        Object* result = method->invoker(*method, single->m_target, slots);
        if constexpr (!std::is_void_v<R>)
            return detail::DelegateResultFrom<R>(result);
    }
};

template <class R, class... A, class Kind>
struct ClassDecl<DelegateOf<R(A...), Kind>> {
    static Class* Get()
    {
        using D = DelegateOf<R(A...), Kind>;
        if constexpr (std::is_same_v<Kind, DelegateKindPredicate>) {
            static_assert(sizeof...(A) == 1 && std::is_same_v<R, bool>, "Predicate<T> is bool(T)");
            return BuildGenericInstance<D>(GenericDefinition(kCorlibAssembly, "System", "Predicate", 1),
                                           {detail::StorageClassOf<A>()...}, &D::Describe);
        } else if constexpr (std::is_same_v<Kind, DelegateKindComparison>) {
            static_assert(sizeof...(A) == 2 && std::is_same_v<R, int32_t>, "Comparison<T> is int32_t(T, T)");
            return BuildGenericInstance<D>(GenericDefinition(kCorlibAssembly, "System", "Comparison", 1),
                                           {detail::StorageClassOf<std::tuple_element_t<0, std::tuple<A...>>>()},
                                           &D::Describe);
        } else {
            constexpr bool isAction = std::is_void_v<R>;
            std::vector<Class*> arguments = {detail::StorageClassOf<A>()...};
            if constexpr (!isAction)
                arguments.push_back(detail::StorageClassOf<R>());
            const int count = static_cast<int>(arguments.size());
            if (count == 0)
                return BuildClass<D>(kCorlibAssembly, "System", "Action", &D::Describe);
            Class* definition = GenericDefinition(count > 1 || !isAction ? "System.Core.dll" : kCorlibAssembly, "System",
                                                  isAction ? "Action" : "Func", count);
            return BuildGenericInstance<D>(definition, std::move(arguments), &D::Describe);
        }
    }
};

using Action = DelegateOf<void()>;
// Action<T1...>, Func<T1..., TResult> (written with the result first), Predicate<T>, Comparison<T>.
template <class... A>
using ActionOf = DelegateOf<void(A...)>;
template <class R, class... A>
using FuncOf = DelegateOf<R(A...)>;
template <class T>
using Predicate = DelegateOf<bool(T), DelegateKindPredicate>;
template <class T>
using Comparison = DelegateOf<int32_t(T, T), DelegateKindComparison>;

} // namespace ravlex

namespace ravlex {
// System.AsyncCallback is a delegate type of its own, not an Action`1.
template <>
struct ClassDecl<AsyncCallback> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Delegate)
RAVLEX_DECLARE_CLASS(ravlex::MulticastDelegate)
RAVLEX_DECLARE_CLASS(ravlex::IAsyncResult)
RAVLEX_DECLARE_CLASS(ravlex::Closure)
