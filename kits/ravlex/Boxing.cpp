// Boxing: boxed values, unboxing with type checks, casts, equality and enum texts.
#include "kits/ravlex/Boxing.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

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

constexpr uint32_t kBoxingHashSeed = 2166136261u;

std::atomic<Class*> s_boxingEngineObjectClass{nullptr};
std::atomic<EngineObjectAliveTest> s_boxingEngineObjectAlive{nullptr};

// FNV-1a step over bytes.
uint32_t BoxingHashBytes(const void* data, size_t count, uint32_t hash)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The declared "Equals"(Object) and "GetHashCode"() nearest the class, below the core base classes
// whose rules are the defaults.
void BoxingResolveEquality(Class* klass)
{
    // Once per class; any thread may be first, and readers see the methods before the flag.
    if (std::atomic_ref<bool>(klass->equalityResolved).load(std::memory_order_acquire))
        return;
    static std::mutex resolveMutex;
    std::lock_guard<std::mutex> lock(resolveMutex);
    if (std::atomic_ref<bool>(klass->equalityResolved).load(std::memory_order_relaxed))
        return;
    const Method* equals = nullptr;
    const Method* hashCode = nullptr;
    for (const Class* current = klass; current && current != ClassOf<Object>() && current != ClassOf<ValueType>() &&
                                       current != ClassOf<Enum>(); current = current->parent) {
        for (const Method* method : current->methods) {
            if (method->IsStatic() || method->genericDefinition || !method->invoker)
                continue;
            if (!equals && method->name == "Equals" && method->ParameterCount() == 1 &&
                method->parameters[0]->code == TypeCode::Object && method->returnType->code == TypeCode::Boolean)
                equals = method;
            if (!hashCode && method->name == "GetHashCode" && method->ParameterCount() == 0 &&
                method->returnType->code == TypeCode::I4)
                hashCode = method;
        }
    }
    klass->equalsMethod = equals;
    klass->hashCodeMethod = hashCode;
    std::atomic_ref<bool>(klass->equalityResolved).store(true, std::memory_order_release);
}

template <class F>
bool BoxingFloatEquals(const unsigned char* a, const unsigned char* b)
{
    F x, y;
    std::memcpy(&x, a, sizeof(F));
    std::memcpy(&y, b, sizeof(F));
    return x == y || (std::isnan(x) && std::isnan(y));
}

// Equal floats hash alike: -0 as +0 and every NaN as one NaN.
template <class F>
uint32_t BoxingFloatHash(const unsigned char* data, uint32_t hash)
{
    F value;
    std::memcpy(&value, data, sizeof(F));
    if (value == 0)
        value = 0;
    if (std::isnan(value))
        value = std::numeric_limits<F>::quiet_NaN();
    return BoxingHashBytes(&value, sizeof(F), hash);
}

bool BoxingHasInstanceFields(const Class* klass)
{
    for (const Field* field : klass->fields) {
        if (!(field->flags & FieldAttributes::Static))
            return true;
    }
    return false;
}

// Values of a class whose registered instance fields describe it are compared field by field, so float
// fields follow float equality; others (primitives, enums, structs without registered fields) by bytes.
bool BoxingDefaultValueEquals(const Class* klass, const unsigned char* a, const unsigned char* b)
{
    if (klass->byval.code == TypeCode::R4)
        return BoxingFloatEquals<float>(a, b);
    if (klass->byval.code == TypeCode::R8)
        return BoxingFloatEquals<double>(a, b);
    if (klass->enumType || !BoxingHasInstanceFields(klass))
        return std::memcmp(a, b, static_cast<size_t>(klass->valueSize)) == 0;
    for (const Field* field : klass->fields) {
        if (field->flags & FieldAttributes::Static)
            continue;
        const size_t offset = static_cast<size_t>(field->offset) - sizeof(Object);
        Class* type = field->type->klass;
        if (type->valueType) {
            if (!ValueEquals(type, a + offset, b + offset))
                return false;
        } else {
            Object* x;
            Object* y;
            std::memcpy(&x, a + offset, sizeof(x));
            std::memcpy(&y, b + offset, sizeof(y));
            if (!ElementObjectEquals(x, y))
                return false;
        }
    }
    return true;
}

uint32_t BoxingDefaultValueHash(const Class* klass, const unsigned char* data, uint32_t hash)
{
    if (klass->byval.code == TypeCode::R4)
        return BoxingFloatHash<float>(data, hash);
    if (klass->byval.code == TypeCode::R8)
        return BoxingFloatHash<double>(data, hash);
    if (klass->enumType || !BoxingHasInstanceFields(klass))
        return BoxingHashBytes(data, static_cast<size_t>(klass->valueSize), hash);
    for (const Field* field : klass->fields) {
        if (field->flags & FieldAttributes::Static)
            continue;
        const size_t offset = static_cast<size_t>(field->offset) - sizeof(Object);
        Class* type = field->type->klass;
        int32_t fieldHash;
        if (type->valueType) {
            fieldHash = ValueGetHashCode(type, data + offset);
        } else {
            Object* reference;
            std::memcpy(&reference, data + offset, sizeof(reference));
            fieldHash = ObjectGetHashCode(reference);
        }
        hash = BoxingHashBytes(&fieldHash, sizeof(fieldHash), hash);
    }
    return hash;
}

} // namespace

Object* Box(Class* klass, const void* value)
{
    if (!klass->valueType)
        return *static_cast<Object* const*>(value); // a reference boxes to itself
    const void* vtable = ClassVtable(klass);
    void* memory = AllocateInstance(klass);
    std::memcpy(memory, &vtable, sizeof(vtable));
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
    if (!a)
        return false;
    Class* klass = a->GetClass();
    BoxingResolveEquality(klass);
    if (klass->equalsMethod) {
        void* args[1] = {b};
        return *static_cast<const bool*>(UnboxUnchecked(klass->equalsMethod->invoker(*klass->equalsMethod, a, args)));
    }
    if (!b || klass != b->GetClass())
        return false;
    if (klass == ClassOf<String>())
        return StringEquals(static_cast<String*>(a), static_cast<String*>(b));
    if (klass->valueType)
        return BoxingDefaultValueEquals(klass, static_cast<const unsigned char*>(UnboxUnchecked(a)),
                                        static_cast<const unsigned char*>(UnboxUnchecked(b)));
    return false;
}

int32_t ObjectGetHashCode(Object* object)
{
    if (!object)
        return 0;
    Class* klass = object->GetClass();
    BoxingResolveEquality(klass);
    if (klass->hashCodeMethod)
        return *static_cast<const int32_t*>(UnboxUnchecked(klass->hashCodeMethod->invoker(*klass->hashCodeMethod, object, nullptr)));
    if (klass == ClassOf<String>())
        return StringHash(static_cast<String*>(object));
    if (klass->valueType)
        return static_cast<int32_t>(BoxingDefaultValueHash(klass, static_cast<const unsigned char*>(UnboxUnchecked(object)), kBoxingHashSeed));
    return ObjectIdentityHashCode(object);
}

int32_t ObjectIdentityHashCode(const Object* object)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    return static_cast<int32_t>(address >> 4) ^ static_cast<int32_t>(address >> 36);
}

bool ValueEquals(Class* klass, const void* a, const void* b)
{
    BoxingResolveEquality(klass);
    if (klass->equalsMethod) // the class's own rule runs on boxes, as the script code's call would
        return ObjectEquals(Box(klass, a), Box(klass, b));
    return BoxingDefaultValueEquals(klass, static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b));
}

int32_t ValueGetHashCode(Class* klass, const void* value)
{
    BoxingResolveEquality(klass);
    if (klass->hashCodeMethod)
        return ObjectGetHashCode(Box(klass, value));
    return static_cast<int32_t>(BoxingDefaultValueHash(klass, static_cast<const unsigned char*>(value), kBoxingHashSeed));
}

bool ElementObjectEquals(Object* a, Object* b)
{
    if (!a || !b)
        return a == b;
    return ObjectEquals(a, b);
}

bool IsExactInstance(Object* object, Class* klass)
{
    return object && object->GetClass() == klass;
}

void SetEngineObjectNullCheck(Class* engineObjectClass, EngineObjectAliveTest isAlive)
{
    s_boxingEngineObjectClass.store(engineObjectClass);
    s_boxingEngineObjectAlive.store(isAlive);
}

bool ScriptIsNull(Object* reference)
{
    if (!reference)
        return true;
    Class* engineObjectClass = s_boxingEngineObjectClass.load();
    EngineObjectAliveTest isAlive = s_boxingEngineObjectAlive.load();
    return engineObjectClass && isAlive && ClassIsSubclassOf(reference->GetClass(), engineObjectClass) && !isAlive(reference);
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
    if (boxedEnum->GetClass()->enumType && ClassHasAttribute(boxedEnum->GetClass(), ClassOf<FlagsAttribute>()))
        return EnumFlagsToString(boxedEnum->GetClass(), value);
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
