// Nullable: the core library's Nullable`1, a value type that may hold no value. It boxes to null when it
// holds none and to its value's box otherwise, as the runtime boxes it.
#pragma once

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <type_traits>

namespace ravlex {

template <class T>
struct Nullable {
    static_assert(!std::is_pointer_v<T>, "Nullable holds a value type");

    bool hasValue = false; // declared first: the stored layout is the flag, then the value at its alignment
    T value{};

    Nullable() = default;
    Nullable(T given) : hasValue(true), value(given) {}

    bool HasValue() const { return hasValue; }
    T Value() const
    {
        if (!hasValue)
            Raise<InvalidOperationException>("Nullable object must have a value.");
        return value;
    }
    T GetValueOrDefault() const { return hasValue ? value : T{}; }
    T GetValueOrDefault(T defaultValue) const { return hasValue ? value : defaultValue; }
    // Two without a value are equal; one with a value equals the same value only.
    bool Equals(Nullable other) const
    {
        if (hasValue != other.hasValue)
            return false;
        return !hasValue || ValueEquals(ClassOf<T>(), &value, &other.value);
    }
    int32_t GetHashCode() const { return hasValue ? ValueGetHashCode(ClassOf<T>(), &value) : 0; }
    // "" without a value, else the value's text.
    String* ToString() const { return hasValue ? ObjectToString(BoxValue(value)) : StringNew(""); }
    // The box of a Nullable: null, or the boxed value (never a boxed Nullable).
    Object* Box() const { return hasValue ? BoxValue(value) : nullptr; }
    // Unboxing null gives no value; a box of another type raises InvalidCastException.
    static Nullable Unbox(Object* boxed) { return boxed ? Nullable(UnboxValue<T>(boxed)) : Nullable(); }

    static void Describe(ClassBuilder<Nullable>& b)
    {
        b.Flags(TypeAttributes::Serializable);
        b.Field("hasValue", &Nullable::hasValue, FieldAttributes::Private);
        b.Field("value", &Nullable::value, FieldAttributes::Private);
        b.Method("get_HasValue", &Nullable::HasValue);
        b.Method("get_Value", &Nullable::Value);
        b.Method("GetValueOrDefault", static_cast<T (Nullable::*)() const>(&Nullable::GetValueOrDefault));
        b.Method("GetValueOrDefault", static_cast<T (Nullable::*)(T) const>(&Nullable::GetValueOrDefault));
        b.Method("ToString", &Nullable::ToString, MethodAttributes::Public | MethodAttributes::Virtual);
    }
};

template <class T>
struct ClassDecl<Nullable<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<Nullable<T>>(GenericDefinition(kCorlibAssembly, "System", "Nullable", 1),
                                                 {ClassOf<T>()}, &Nullable<T>::Describe);
    }
};

} // namespace ravlex
