// Delegate: single and multicast delegates; a multicast delegate invokes its list in combine order.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"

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

template <class Signature>
struct DelegateOf;

// A typed delegate: Action`N when R is void, Func`N otherwise.
template <class R, class... A>
struct DelegateOf<R(A...)> : MulticastDelegate {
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

template <class R, class... A>
struct ClassDecl<DelegateOf<R(A...)>> {
    static Class* Get()
    {
        constexpr bool isAction = std::is_void_v<R>;
        std::vector<Class*> arguments = {detail::StorageClassOf<A>()...};
        if constexpr (!isAction)
            arguments.push_back(detail::StorageClassOf<R>());
        const int count = static_cast<int>(arguments.size());
        if (count == 0)
            return BuildClass<DelegateOf<R(A...)>>(kCorlibAssembly, "System", "Action", &DelegateOf<R(A...)>::Describe);
        Class* definition = GenericDefinition(count > 1 || !isAction ? "System.Core.dll" : kCorlibAssembly, "System",
                                              isAction ? "Action" : "Func", count);
        return BuildGenericInstance<DelegateOf<R(A...)>>(definition, std::move(arguments), &DelegateOf<R(A...)>::Describe);
    }
};

using Action = DelegateOf<void()>;

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Delegate)
RAVLEX_DECLARE_CLASS(ravlex::MulticastDelegate)
