// Delegate: single and multicast delegates; a multicast delegate invokes its list in combine order.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"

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

namespace detail {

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

    // Calls every delegate of the list in order; answers the last one's result.
    R Invoke(A... arguments)
    {
        const int32_t count = DelegateInvocationCount(this);
        for (int32_t i = 0; i + 1 < count; ++i)
            InvokeSingle(DelegateInvocationAt(this, i), arguments...);
        return InvokeSingle(DelegateInvocationAt(this, count - 1), arguments...);
    }

    static void Describe(ClassBuilder<DelegateOf>& b)
    {
        b.template Parent<MulticastDelegate>().Flags(TypeAttributes::Sealed | TypeAttributes::Serializable);
        b.VirtualMethod("Invoke", &DelegateOf::Invoke);
    }

private:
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

RAVLEX_DECLARE_CLASS(ravlex::Delegate)
RAVLEX_DECLARE_CLASS(ravlex::MulticastDelegate)
RAVLEX_DECLARE_CLASS(ravlex::Closure)
