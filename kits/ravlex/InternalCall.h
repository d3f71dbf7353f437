// InternalCall: the registry of native functions that script code calls, and the declarative tables
// from which both the native registrars and the script-side wrappers are generated.
//
// One table per bindings file, shared by both sides (it names only script-visible types), one entry per
// call: X(id, signature text, C++ function type), for example
//     X(Transform_INTERNAL_get_position, "TavixEngine.Transform::INTERNAL_get_position(TavixEngine.Vector3&)",
//       void(ravlex::Object*, Vector3*))
// inside "#define TAVIX_TRANSFORM_CALLS(X)".
// Script side, at namespace scope:       RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TRANSFORM_CALLS)
//     then Transform_INTERNAL_get_position(self, &position) resolves once and calls the native function.
// Native side, at namespace scope:        RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TRANSFORM_CALLS, TransformBindings,
//                                                                         RegisterTransformBindings)
//     registers TransformBindings::Transform_INTERNAL_get_position under the signature's name before "(";
//     an implementation of another type does not compile.
#pragma once

#include "kits/ravlex/StackTrace.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ravlex {

// Identity of a C++ function type, so a slot is only ever called with the type it was registered with.
template <class Fn>
const void* InternalCallTypeTag()
{
    static const char tag = 0;
    return &tag;
}

// Stores the function under the exact text; a later registration of the same text replaces it. A null
// type tag registers an untyped function that any wrapper may resolve.
void ScriptRuntimeAddInternalCall(const char* name, const void* function, const void* typeTag = nullptr);
// The function of the whole signature text, else of the text before its first "("; null when neither is
// registered, or when the registered type differs from typeTag (a null typeTag accepts any).
const void* ScriptRuntimeResolveInternalCall(const char* signature, const void* typeTag = nullptr);
// Raises NotSupportedException naming the signature.
[[noreturn]] void RaiseInternalCallNotFound(const char* signature);

// The script-visible name of a signature: its text before the first "(".
std::string InternalCallName(const char* signature);

// How many times ScriptRuntimeResolveInternalCall has run in this process; each wrapper runs it only until its
// slot is filled.
uint64_t InternalCallResolveCount();

// Every name registered while the log lives, in registration order, repeats included. The map keeps only the
// last of a repeated name, so start-up checks read this log to catch two registrars that share a name. One log
// at a time, on the thread that registers.
class InternalCallRegistrationLog {
public:
    InternalCallRegistrationLog();
    ~InternalCallRegistrationLog();
    InternalCallRegistrationLog(const InternalCallRegistrationLog&) = delete;
    InternalCallRegistrationLog& operator=(const InternalCallRegistrationLog&) = delete;

    const std::vector<std::string>& Names() const { return names; }
    // The names registered more than once, each once, in the order of their second registration.
    std::vector<std::string> Repeated() const;

private:
    friend void ScriptRuntimeAddInternalCall(const char*, const void*, const void*);
    std::vector<std::string> names;
};

template <class Fn>
void RegisterInternalCall(const char* signature, Fn* function)
{
    ScriptRuntimeAddInternalCall(InternalCallName(signature).c_str(), reinterpret_cast<const void*>(function),
                                 InternalCallTypeTag<Fn>());
}

template <class Fn>
class InternalCall;

// A script-side wrapper: one shared slot per signature, filled on first use and never cleared. A miss
// leaves the slot empty and raises, so a later call tries again.
template <class R, class... A>
class InternalCall<R(A...)> {
public:
    explicit constexpr InternalCall(const char* signature) : signature(signature) {}

    // Always inlined, so the script function that makes the call keeps its frame (the scope's end follows the
    // call, which therefore never becomes a jump) and traces name it.
    [[gnu::always_inline]] R operator()(A... arguments) const
    {
        Function function = slot.load(std::memory_order_acquire);
        if (!function) {
            // The table stores code addresses as const void*; the const says nothing about the code itself.
            function = reinterpret_cast<Function>(
                const_cast<void*>(ScriptRuntimeResolveInternalCall(signature, InternalCallTypeTag<R(A...)>())));
            if (!function)
                RaiseInternalCallNotFound(signature);
            slot.store(function, std::memory_order_release);
        }
        const NativeCallScope scope; // the native function and the engine code under it show in no trace
        return function(arguments...);
    }

    const char* Signature() const { return signature; }
    // Whether the slot holds its function; a signature that failed to resolve leaves it empty.
    bool IsResolved() const { return slot.load(std::memory_order_acquire) != nullptr; }

private:
    using Function = R (*)(A...);
    const char* signature;
    mutable std::atomic<Function> slot{nullptr};
};

} // namespace ravlex

#define RAVLEX_INTERNAL_CALL_WRAPPER_ENTRY(id, signature, type) inline const ::ravlex::InternalCall<type> id{signature};
#define RAVLEX_INTERNAL_CALL_WRAPPERS(table) table(RAVLEX_INTERNAL_CALL_WRAPPER_ENTRY)

// One registrar per implementation ("Register_<id>") and one for the whole file; used once, in the bindings file's
// source, whose header declares the file registrar.
#define RAVLEX_INTERNAL_CALL_REGISTRAR_ENTRY(id, signature, type) \
    inline void Register_##id() { ::ravlex::RegisterInternalCall<type>(signature, &id); }
#define RAVLEX_INTERNAL_CALL_REGISTRAR_CALL(id, signature, type) Register_##id();
#define RAVLEX_INTERNAL_CALL_REGISTRARS(table, implementations, fileRegistrar) \
    namespace implementations {                                                \
    table(RAVLEX_INTERNAL_CALL_REGISTRAR_ENTRY)                                \
    }                                                                          \
    void fileRegistrar()                                                       \
    {                                                                          \
        using namespace implementations;                                       \
        table(RAVLEX_INTERNAL_CALL_REGISTRAR_CALL)                             \
    }
