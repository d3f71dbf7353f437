// Boxing: boxed values, unboxing with type checks, casts, equality and enum texts.
#include "kits/ravlex/Boxing.h"

#include "kits/ravlex/Exception.h"

#include <cstring>

namespace ravlex {

namespace {

const Class* BoxingUnderlying(const Class* klass)
{
    return klass->enumType ? klass->elementClass : klass;
}

int64_t BoxingReadInteger(const void* data, TypeCode code)
{
    switch (code) {
    case TypeCode::Boolean: return *static_cast<const bool*>(data) ? 1 : 0;
    case TypeCode::Char: return *static_cast<const char16_t*>(data);
    case TypeCode::I1: return *static_cast<const int8_t*>(data);
    case TypeCode::U1: return *static_cast<const uint8_t*>(data);
    case TypeCode::I2: return *static_cast<const int16_t*>(data);
    case TypeCode::U2: return *static_cast<const uint16_t*>(data);
    case TypeCode::I4: return *static_cast<const int32_t*>(data);
    case TypeCode::U4: return *static_cast<const uint32_t*>(data);
    case TypeCode::I8: return *static_cast<const int64_t*>(data);
    case TypeCode::U8: return static_cast<int64_t>(*static_cast<const uint64_t*>(data));
    default: return 0;
    }
}

} // namespace

Object* Box(Class* klass, const void* value)
{
    if (!klass->valueType)
        return *static_cast<Object* const*>(value); // a reference boxes to itself
    if (!klass->vtable)
        klass->vtable = ClassOf<Object>()->probeVtable();
    void* memory = AllocateInstance(klass);
    std::memcpy(memory, &klass->vtable, sizeof(klass->vtable));
    Object* object = static_cast<Object*>(memory);
    object->runtimeClass = klass;
    std::memcpy(static_cast<unsigned char*>(memory) + sizeof(Object), value, static_cast<size_t>(klass->valueSize));
    return object;
}

void* UnboxUnchecked(Object* object)
{
    return reinterpret_cast<unsigned char*>(object) + sizeof(Object);
}

void* Unbox(Object* object, Class* klass)
{
    if (!object)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    const Class* actual = object->GetClass();
    if (actual != klass && !(actual->valueType && klass->valueType && BoxingUnderlying(actual) == BoxingUnderlying(klass)))
        Raise<InvalidCastException>("Specified cast is not valid.");
    return UnboxUnchecked(object);
}

bool ObjectEquals(Object* a, Object* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->GetClass() != b->GetClass())
        return false;
    const Class* klass = a->GetClass();
    if (klass == ClassOf<String>())
        return StringEquals(static_cast<String*>(a), static_cast<String*>(b));
    if (klass->valueType)
        return std::memcmp(UnboxUnchecked(a), UnboxUnchecked(b), static_cast<size_t>(klass->valueSize)) == 0;
    return false;
}

int32_t ObjectGetHashCode(Object* object)
{
    if (!object)
        return 0;
    const Class* klass = object->GetClass();
    if (klass == ClassOf<String>())
        return StringHash(static_cast<String*>(object));
    if (klass->valueType) {
        // FNV-1a over the value's bytes: equal values hash alike.
        uint32_t hash = 2166136261u;
        const unsigned char* bytes = static_cast<const unsigned char*>(UnboxUnchecked(object));
        for (int32_t i = 0; i < klass->valueSize; ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    return static_cast<int32_t>(address >> 4) ^ static_cast<int32_t>(address >> 36);
}

int64_t EnumToInt64(Object* boxedEnum)
{
    if (!boxedEnum)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    return BoxingReadInteger(UnboxUnchecked(boxedEnum), BoxingUnderlying(boxedEnum->GetClass())->byval.code);
}

String* EnumToString(Object* boxedEnum)
{
    const int64_t value = EnumToInt64(boxedEnum);
    for (const Field* field : boxedEnum->GetClass()->fields) {
        if ((field->flags & FieldAttributes::Literal) && field->literalValue == value)
            return StringNew(field->name.c_str());
    }
    return Int64ToString(value);
}

Object* IsInstance(Object* object, Class* klass)
{
    return object && ClassIsSubclassOf(object->GetClass(), klass) ? object : nullptr;
}

Object* CastClass(Object* object, Class* klass)
{
    if (object && !ClassIsSubclassOf(object->GetClass(), klass))
        Raise<InvalidCastException>("Specified cast is not valid.");
    return object;
}

} // namespace ravlex
