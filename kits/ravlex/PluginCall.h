// PluginCall: native plugin functions that script code calls by their exported name, with the marshalling the
// platform applies to functions of the executable itself, and the declarative tables both sides are made from.
//
// Marshalling, per script type:
//   bool             crosses as an int32_t, nonzero for true, both ways;
//   ravlex::String*  as an argument: a fresh NUL-terminated UTF-8 copy (null for null), freed after the call;
//                    as a result: the function's malloc'd UTF-8 text, copied into a script string, then given to
//                    free() (null gives null);
//   int32_t, int64_t, float, double cross unchanged;
//   a record (a script value type declared with RAVLEX_PLUGIN_RECORD) by address: a pointer to its native struct,
//                    filled field by field for the call (texts as fresh UTF-8 copies, null for null, freed after
//                    the call; flags as int32_t, nonzero for true); a null record crosses as null.
//
// A record's fields are one table, X(kind, name) a line with kind Text, Int32 or Flag, and
//     RAVLEX_PLUGIN_RECORD(ScriptType, NativeType, TABLE)
// declares both structs from it at global scope, fields in table order: the script side's (String*, int32_t,
// bool) and the native side's (const char*, int32_t, int32_t, with C layout). Each side expands it from its own
// spelling of the table, so the two expansions are one definition as long as the spellings are equal.
//
// One table per area, one entry per function: X(id, "exported name", script-side function type), for example
//     X(CheckInternetConnection, "_CheckInternetConnection", bool())
// Script side, at namespace scope:  RAVLEX_PLUGIN_CALL_WRAPPERS(TABLE), then CheckInternetConnection() calls it.
// Native side, once:                RAVLEX_PLUGIN_CALL_REGISTRARS(TABLE, Implementations, RegisterTableCalls)
//     registers Implementations::CheckInternetConnection, whose C type (here int32_t()) the marshalling fixes: an
//     implementation of another type does not compile.
// A call whose name is not registered raises NotSupportedException naming it.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace ravlex {

void ScriptRuntimeAddPluginFunction(const char* name, const void* function, const void* typeTag);
// Null when the name is not registered or was registered with another C type.
const void* ScriptRuntimeResolvePluginFunction(const char* name, const void* typeTag);
[[noreturn]] void RaisePluginFunctionNotFound(const char* name);

template <class T>
struct PluginMarshal {
    using ArgType = T;
    using ReturnType = T;
    struct Argument {
        explicit Argument(T v) : value(v) {}
        ArgType value;
    };
    static T FromNative(ReturnType value) { return value; }
};

template <>
struct PluginMarshal<bool> {
    using ArgType = int32_t;
    using ReturnType = int32_t;
    struct Argument {
        explicit Argument(bool v) : value(v ? 1 : 0) {}
        ArgType value;
    };
    static bool FromNative(int32_t value) { return value != 0; }
};

template <>
struct PluginMarshal<String*> {
    using ArgType = const char*;
    using ReturnType = char*;
    struct Argument {
        explicit Argument(String* v) : copy(v ? strdup(StringToUtf8(v).c_str()) : nullptr), value(copy) {}
        ~Argument() { std::free(copy); }
        Argument(const Argument&) = delete;
        Argument& operator=(const Argument&) = delete;
        char* copy;
        ArgType value;
    };
    static String* FromNative(char* text)
    {
        String* string = text ? StringNew(text) : nullptr;
        std::free(text);
        return string;
    }
};

// What a record's script type crosses as; RAVLEX_PLUGIN_RECORD specialises it.
template <class Script>
struct PluginRecordTraits;

// The text copies of one record argument, freed after the call.
class PluginRecordTexts {
public:
    PluginRecordTexts() = default;
    PluginRecordTexts(const PluginRecordTexts&) = delete;
    PluginRecordTexts& operator=(const PluginRecordTexts&) = delete;
    ~PluginRecordTexts()
    {
        for (char* copy : copies)
            std::free(copy);
    }
    const char* Copy(String* text)
    {
        if (!text)
            return nullptr;
        char* copy = strdup(StringToUtf8(text).c_str());
        copies.push_back(copy);
        return copy;
    }

private:
    std::vector<char*> copies;
};

template <class Script>
    requires requires { typename PluginRecordTraits<Script>::Native; }
struct PluginMarshal<Script*> {
    using Native = typename PluginRecordTraits<Script>::Native;
    using ArgType = const Native*;
    struct Argument {
        explicit Argument(Script* record) : value(record ? &native : nullptr)
        {
            if (record)
                PluginRecordTraits<Script>::ToNative(*record, native, texts);
        }
        Argument(const Argument&) = delete;
        Argument& operator=(const Argument&) = delete;
        PluginRecordTexts texts;
        Native native{};
        ArgType value;
    };
};

template <class Fn>
struct PluginNativeType;
template <class R, class... A>
struct PluginNativeType<R(A...)> {
    using Type = typename PluginMarshal<R>::ReturnType(typename PluginMarshal<A>::ArgType...);
};
template <class... A>
struct PluginNativeType<void(A...)> {
    using Type = void(typename PluginMarshal<A>::ArgType...);
};

template <class Fn>
class PluginCall;

// The script-side wrapper: resolves its function once, then marshals each call.
template <class R, class... A>
class PluginCall<R(A...)> {
public:
    using NativeType = typename PluginNativeType<R(A...)>::Type;

    explicit constexpr PluginCall(const char* name) : name(name) {}

    R operator()(A... arguments) const
    {
        NativeType* function = slot.load(std::memory_order_acquire);
        if (!function) {
            function = reinterpret_cast<NativeType*>(
                const_cast<void*>(ScriptRuntimeResolvePluginFunction(name, InternalCallTypeTag<NativeType>())));
            if (!function)
                RaisePluginFunctionNotFound(name);
            slot.store(function, std::memory_order_release);
        }
        // Each argument's native form lives until the call has returned.
        const std::tuple<typename PluginMarshal<A>::Argument...> native(arguments...);
        const NativeCallScope scope;
        if constexpr (std::is_void_v<R>)
            std::apply([function](const auto&... argument) { function(argument.value...); }, native);
        else
            return PluginMarshal<R>::FromNative(
                std::apply([function](const auto&... argument) { return function(argument.value...); }, native));
    }

    const char* Name() const { return name; }

private:
    const char* name;
    mutable std::atomic<NativeType*> slot{nullptr};
};

template <class ScriptFn>
void RegisterPluginFunction(const char* name, typename PluginNativeType<ScriptFn>::Type* function)
{
    using NativeType = typename PluginNativeType<ScriptFn>::Type;
    ScriptRuntimeAddPluginFunction(name, reinterpret_cast<const void*>(function), InternalCallTypeTag<NativeType>());
}

} // namespace ravlex

#define RAVLEX_PLUGIN_RECORD_SCRIPT_Text(name) ::ravlex::String* name = nullptr;
#define RAVLEX_PLUGIN_RECORD_SCRIPT_Int32(name) int32_t name = 0;
#define RAVLEX_PLUGIN_RECORD_SCRIPT_Flag(name) bool name = false;
#define RAVLEX_PLUGIN_RECORD_NATIVE_Text(name) const char* name;
#define RAVLEX_PLUGIN_RECORD_NATIVE_Int32(name) int32_t name;
#define RAVLEX_PLUGIN_RECORD_NATIVE_Flag(name) int32_t name;
#define RAVLEX_PLUGIN_RECORD_COPY_Text(name) native.name = texts.Copy(script.name);
#define RAVLEX_PLUGIN_RECORD_COPY_Int32(name) native.name = script.name;
#define RAVLEX_PLUGIN_RECORD_COPY_Flag(name) native.name = script.name ? 1 : 0;
#define RAVLEX_PLUGIN_RECORD_SCRIPT_FIELD(kind, name) RAVLEX_PLUGIN_RECORD_SCRIPT_##kind(name)
#define RAVLEX_PLUGIN_RECORD_NATIVE_FIELD(kind, name) RAVLEX_PLUGIN_RECORD_NATIVE_##kind(name)
#define RAVLEX_PLUGIN_RECORD_COPY_FIELD(kind, name) RAVLEX_PLUGIN_RECORD_COPY_##kind(name)
#define RAVLEX_PLUGIN_RECORD(ScriptType, NativeType, table)                                                \
    extern "C" {                                                                                           \
    struct NativeType {                                                                                    \
        table(RAVLEX_PLUGIN_RECORD_NATIVE_FIELD)                                                           \
    };                                                                                                     \
    }                                                                                                      \
    struct ScriptType {                                                                                    \
        table(RAVLEX_PLUGIN_RECORD_SCRIPT_FIELD)                                                           \
    };                                                                                                     \
    template <>                                                                                            \
    struct ravlex::PluginRecordTraits<ScriptType> {                                                        \
        using Native = NativeType;                                                                         \
        static void ToNative(const ScriptType& script, NativeType& native, ::ravlex::PluginRecordTexts& texts) \
        {                                                                                                  \
            (void)texts;                                                                                   \
            table(RAVLEX_PLUGIN_RECORD_COPY_FIELD)                                                         \
        }                                                                                                  \
    };

#define RAVLEX_PLUGIN_CALL_WRAPPER_ENTRY(id, name, type) inline const ::ravlex::PluginCall<type> id{name};
#define RAVLEX_PLUGIN_CALL_WRAPPERS(table) table(RAVLEX_PLUGIN_CALL_WRAPPER_ENTRY)

#define RAVLEX_PLUGIN_CALL_REGISTRAR_CALL(id, name, type) ::ravlex::RegisterPluginFunction<type>(name, &id);
#define RAVLEX_PLUGIN_CALL_REGISTRARS(table, implementations, fileRegistrar) \
    void fileRegistrar()                                                     \
    {                                                                        \
        using namespace implementations;                                     \
        table(RAVLEX_PLUGIN_CALL_REGISTRAR_CALL)                             \
    }
