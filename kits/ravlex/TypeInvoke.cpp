// TypeInvoke: the default binder's choice of overload and its argument conversions.
#include "kits/ravlex/TypeInvoke.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Invoke.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace ravlex {

namespace {

// How well an argument fits a parameter; a method's fit is its worst argument's, then the sum.
enum class ArgumentFit { None, Converted, Exact };

// An enum counts as its underlying primitive, which elementClass holds, so the conversion rules
// further on need no enum cases. An int-based enum yields I4. A class that is no enum, or an enum
// with no elementClass, yields its own code.
TypeCode PrimitiveCode(const Class* klass)
{
    if (klass->enumType && klass->elementClass)
        klass = klass->elementClass;
    return klass->byval.code;
}

// The primitive widening conversions of the default binder (from -> to); identity excluded.
bool WidensTo(TypeCode from, TypeCode to)
{
    using enum TypeCode;
    // A conversion that could lose the sign or the high part of an integer is absent. U1 does not
    // reach I1, because 200 would not fit, and signed types never reach unsigned ones. Steps to R4
    // and R8 are allowed even where low digits may be rounded off.
    switch (from) {
    case U1: return to == Char || to == U2 || to == I2 || to == U4 || to == I4 || to == U8 || to == I8 || to == R4 || to == R8;
    case I1: return to == I2 || to == I4 || to == I8 || to == R4 || to == R8;
    case I2: return to == I4 || to == I8 || to == R4 || to == R8;
    case U2:
    // U2 and Char have the same width and are accepted for each other. The signed I2 is left out,
    // since it cannot hold 40000.
    case Char: return to == U2 || to == Char || to == U4 || to == I4 || to == U8 || to == I8 || to == R4 || to == R8;
    case I4: return to == I8 || to == R4 || to == R8;
    case U4: return to == U8 || to == I8 || to == R4 || to == R8;
    case I8:
    // Neither 64-bit integer type converts to the other, since each has values the other lacks.
    // Only the floating types remain.
    case U8: return to == R4 || to == R8;
    case R4: return to == R8;
    default: return false;
    }
}

bool IsNumericCode(TypeCode code)
{
    using enum TypeCode;
    return code == I1 || code == U1 || code == I2 || code == U2 || code == Char || code == I4 || code == U4 ||
           code == I8 || code == U8 || code == R4 || code == R8;
}

// Rates one argument against one parameter, without converting anything. TypeInvokeMember drops a
// method on the first None and counts the Exact results to rank the rest. Every pair accepted here
// must be one that the slot-filling loop there, with ConvertPrimitive, can carry out, so the two
// have to change together.
ArgumentFit FitArgument(Object* argument, const Type* parameter)
{
    Class* parameterClass = parameter->klass;
    // This test stands ahead of the null test, as a null argument would otherwise count as
    // convertible to a ref or out parameter.
    if (parameter->byRef)
        return ArgumentFit::None; // out and ref parameters take no value by name
    // A null is never exact, so it adds nothing to a method's exact count and leaves the choice to
    // the other arguments or to specificity.
    if (!argument)
        return ArgumentFit::Converted; // a reference gets null, a value its default
    Class* argumentClass = argument->GetClass();
    if (argumentClass == parameterClass)
        return ArgumentFit::Exact;
    // This branch also takes boxed values: an int given for an Object parameter fits as Converted,
    // because its class derives from Object, and is then passed on still boxed.
    if (!parameterClass->valueType)
        return ClassIsSubclassOf(argumentClass, parameterClass) ? ArgumentFit::Converted : ArgumentFit::None;
    if (!argumentClass->valueType)
        return ArgumentFit::None;
    const TypeCode from = PrimitiveCode(argumentClass);
    const TypeCode to = PrimitiveCode(parameterClass);
    // Value types outside the numeric codes, such as structs, are taken only by a parameter of
    // exactly their own class, which was settled above.
    if (!IsNumericCode(from) || !IsNumericCode(to))
        return ArgumentFit::None;
    // An enum and its underlying type convert both ways; other primitives only widen.
    if (from == to && (argumentClass->enumType || parameterClass->enumType))
        return ArgumentFit::Converted;
    // Enums widen through their underlying codes, so an int-based enum also fits a long parameter
    // (I4 to I8), while a long does not fit an int.
    return WidensTo(from, to) ? ArgumentFit::Converted : ArgumentFit::None;
}

// The slot is raw bytes, so the number is first made a real T and its bytes are then copied, which
// needs neither alignment nor a live T at the slot. The value must lie in T's range, because an
// out-of-range cast from floating point is undefined.
template <class T>
void StoreNumber(void* slot, long double value)
{
    const T converted = static_cast<T>(value);
    std::memcpy(slot, &converted, sizeof(converted));
}

// Writes the boxed primitive's value, widened, into the parameter's slot.
void ConvertPrimitive(Object* argument, Class* parameterClass, void* slot)
{
    using enum TypeCode;
    // The box is read at the width of its own code and the slot written at the width of the
    // parameter's, with value as the common form between them. A boxed int 7 for a double
    // parameter is read as four bytes, becomes 7 in value, and is stored as the eight bytes of
    // 7.0. Callers must have had the pair accepted by FitArgument; a code outside both switches
    // would leave the slot as it was.
    const void* source = UnboxUnchecked(argument);
    const TypeCode from = PrimitiveCode(argument->GetClass());
    long double value = 0;
    switch (from) {
    case I1: value = *static_cast<const int8_t*>(source); break;
    case U1: value = *static_cast<const uint8_t*>(source); break;
    case I2: value = *static_cast<const int16_t*>(source); break;
    case U2:
    case Char: value = *static_cast<const uint16_t*>(source); break;
    case I4: value = *static_cast<const int32_t*>(source); break;
    case U4: value = *static_cast<const uint32_t*>(source); break;
    case I8: value = static_cast<long double>(*static_cast<const int64_t*>(source)); break;
    case U8: value = static_cast<long double>(*static_cast<const uint64_t*>(source)); break;
    case R4: value = *static_cast<const float*>(source); break;
    case R8: value = *static_cast<const double*>(source); break;
    default: break;
    }
    switch (PrimitiveCode(parameterClass)) {
    case I1: StoreNumber<int8_t>(slot, value); break;
    case U1: StoreNumber<uint8_t>(slot, value); break;
    case I2: StoreNumber<int16_t>(slot, value); break;
    case U2:
    case Char: StoreNumber<uint16_t>(slot, value); break;
    case I4: StoreNumber<int32_t>(slot, value); break;
    case U4: StoreNumber<uint32_t>(slot, value); break;
    case I8: StoreNumber<int64_t>(slot, value); break; // exact: a long double holds every 64-bit integer
    case U8: StoreNumber<uint64_t>(slot, value); break;
    case R4: StoreNumber<float>(slot, value); break;
    case R8: StoreNumber<double>(slot, value); break;
    default: break;
    }
}

bool HasFlag(int32_t flags, BindingFlags flag)
{
    return (flags & static_cast<int32_t>(flag)) != 0;
}

bool MethodAdmittedByFlags(const Method* method, int32_t flags)
{
    // An open generic definition has no concrete types to run with, and a method without an
    // invoker has nothing to call, so neither can be a candidate whatever the flags say.
    if (method->genericDefinition || !method->invoker)
        return false;
    const bool isStatic = method->IsStatic();
    // The flags must name a side on both axes, Static or Instance and Public or NonPublic. With
    // InvokeMethod alone no method is admitted, and the call ends in MissingMethodException.
    if (isStatic ? !HasFlag(flags, BindingFlags::Static) : !HasFlag(flags, BindingFlags::Instance))
        return false;
    // The low three bits hold one access value rather than separate flags, so they are compared as
    // a whole. Every access other than Public counts as NonPublic.
    const bool isPublic = (method->flags & 0x7) == MethodAttributes::Public;
    return isPublic ? HasFlag(flags, BindingFlags::Public) : HasFlag(flags, BindingFlags::NonPublic);
}

bool NameMatches(const std::string& methodName, const std::string& name, bool ignoreCase)
{
    if (!ignoreCase)
        return methodName == name;
    if (methodName.size() != name.size())
        return false;
    // Folding works byte by byte, which is why different lengths can be refused beforehand. The
    // casts to unsigned char are required: std::tolower is undefined for the negative values that
    // a plain char can give for non-ASCII bytes.
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(methodName[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Whether a method overrides or hides one found earlier (same name and parameter types): the derived one wins.
bool SameSignature(const Method* a, const Method* b)
{
    // Names are not compared, since the caller passes only methods whose names have already
    // matched. Return types play no part either. A parameter taken by value and one taken by ref
    // stay distinct through the byRef test.
    if (a->ParameterCount() != b->ParameterCount())
        return false;
    for (int i = 0; i < a->ParameterCount(); ++i)
        if (a->parameters[static_cast<size_t>(i)]->klass != b->parameters[static_cast<size_t>(i)]->klass ||
            a->parameters[static_cast<size_t>(i)]->byRef != b->parameters[static_cast<size_t>(i)]->byRef)
            return false;
    return true;
}

// A parameter type is at least as specific as another when it is the same, derives from it, or widens to it.
bool AtLeastAsSpecific(const Class* a, const Class* b)
{
    if (a == b)
        return true;
    // Between value types the narrower one is the more specific: int widens to long, so int wins
    // over long. Int and uint widen to neither side, so they cannot be ranked. A value type
    // against a reference type falls through to inheritance, where int is more specific than
    // Object.
    if (a->valueType && b->valueType)
        return WidensTo(PrimitiveCode(a), PrimitiveCode(b));
    return ClassIsSubclassOf(a, b);
}

// Whether method a's parameters are all at least as specific as b's, one of them more.
bool MoreSpecific(const Method* a, const Method* b)
{
    bool stricter = false;
    // Both methods must have the same number of parameters, which the caller's count filter
    // ensures. One parameter where a is not at least as specific settles the matter, so (int,
    // Object) and (long, String) do not beat each other in either direction. Two identical lists
    // give false, as nothing is stricter.
    for (size_t i = 0; i < a->parameters.size(); ++i) {
        const Class* pa = a->parameters[i]->klass;
        const Class* pb = b->parameters[i]->klass;
        if (!AtLeastAsSpecific(pa, pb))
            return false;
        stricter = stricter || pa != pb;
    }
    return stricter;
}

std::string InvokeMemberClassName(const Class* klass)
{
    Type type = klass->byval;
    return TypeGetName(&type);
}

} // namespace

// Selection runs in stages: filter by name, flags and count, drop hidden declarations, rate the
// arguments, keep the highest exact count, then break ties by specificity. Only after one method
// is left are arguments converted and the call made. Errors of selection are raised directly,
// while an exception from the called method arrives wrapped.
Object* TypeInvokeMember(Class* klass, const String* name, int32_t bindingFlags, Object* target, Array* args)
{
    if (!klass)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
    if (!name)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: name");
    if (!HasFlag(bindingFlags, BindingFlags::InvokeMethod))
        Raise<ArgumentException>("Must specify binding flags describing the invoke operation required (BindingFlags.InvokeMethod CreateInstance GetField SetField GetProperty SetProperty).\nParameter name: invokeAttr");
    const std::string methodName = StringToUtf8(name);
    const int32_t argumentCount = args ? args->Length() : 0;
    // The elements are read as object references, so args must be an array of references. A null
    // args is never dereferenced, because argumentCount is then 0 and no index is asked for.
    auto argumentAt = [args](int32_t index) { return reinterpret_cast<Object**>(args->Data())[index]; };

    std::vector<const Method*> methods;
    int filter = HasFlag(bindingFlags, BindingFlags::DeclaredOnly) ? MethodFilter::DeclaredOnly : 0;
    ClassCollectMethods(klass, methods, filter);

    // The methods every argument converts to, with the number of arguments that fit exactly.
    std::vector<std::pair<const Method*, int>> fitting;
    std::vector<const Method*> seen;
    for (const Method* method : methods) {
        // The count must match exactly, so default values and variable argument lists are not
        // considered. It also guarantees that later indexing into parameters by argument number
        // stays in range.
        if (!NameMatches(method->name, methodName, HasFlag(bindingFlags, BindingFlags::IgnoreCase)) ||
            !MethodAdmittedByFlags(method, bindingFlags) || method->ParameterCount() != argumentCount)
            continue;
        bool hidden = false;
        // The first of several equal signatures is kept, which relies on the collected methods
        // listing derived classes ahead of their bases. Without this step an override and its base
        // method would tie, and the call would be reported as ambiguous.
        for (const Method* earlier : seen)
            hidden = hidden || SameSignature(earlier, method);
        seen.push_back(method);
        if (hidden)
            continue;
        int exact = 0;
        bool fits = true;
        // The loop stops at the first argument that does not fit. The count in exact is then
        // incomplete, but it is used only when fits is still true.
        for (int32_t i = 0; i < argumentCount && fits; ++i) {
            const ArgumentFit fit = FitArgument(argumentAt(i), method->parameters[static_cast<size_t>(i)]);
            fits = fit != ArgumentFit::None;
            exact += fit == ArgumentFit::Exact ? 1 : 0;
        }
        if (fits)
            fitting.emplace_back(method, exact);
    }
    // The most exact fits; among them the one more specific than every other, else the match is ambiguous.
    int mostExact = -1;
    // For arguments (int, int), an overload (int, long) scores 1 and (long, long) scores 0, so
    // only the first goes on. With nothing fitting, the maximum stays -1 and closest stays empty.
    for (const auto& [method, exact] : fitting)
        mostExact = std::max(mostExact, exact);
    std::vector<const Method*> closest;
    for (const auto& [method, exact] : fitting)
        if (exact == mostExact)
            closest.push_back(method);
    const Method* best = closest.size() == 1 ? closest[0] : nullptr;
    bool ambiguous = false;
    if (closest.size() > 1) {
        // For a short argument, overloads taking int and long both score 0, and int wins because
        // it widens to long. For a byte, overloads taking int and uint cannot be ranked, so
        // neither beats all and the match is ambiguous. A null given to String and Object
        // overloads picks String.
        for (const Method* candidate : closest) {
            bool beatsAll = true;
            for (const Method* other : closest)
                beatsAll = beatsAll && (other == candidate || MoreSpecific(candidate, other));
            if (beatsAll)
                best = candidate;
        }
        ambiguous = best == nullptr;
    }
    // A null best means either no candidate or no winner among several, and the flag tells these
    // apart. It has to be tested first, or an ambiguous call would be reported as a missing
    // method.
    if (ambiguous)
        Raise<AmbiguousMatchException>("Ambiguous matching in method resolution");
    if (!best) {
        const std::string message = "Method '" + InvokeMemberClassName(klass) + "." + methodName + "' not found.";
        Raise<MissingMethodException>(message.c_str());
    }
    // The target matters only once the overload is known, since static and instance methods may
    // share the name. A target given for a static method is ignored and replaced by null in the
    // call.
    if (!best->IsStatic() && !target)
        Raise<TargetException>("Non-static method requires a target.");

    // Values travel by address: boxed ones of the parameter's own class in place, converted ones in scratch
    // slots, nulls for value parameters as zeroed defaults.
    std::vector<void*> slots(static_cast<size_t>(argumentCount), nullptr);
    // The outer vector gets its full size at once and the buffers live until the function returns,
    // so the addresses stored in slots stay valid throughout RuntimeInvoke.
    std::vector<std::vector<unsigned char>> scratch(static_cast<size_t>(argumentCount));
    for (int32_t i = 0; i < argumentCount; ++i) {
        Object* argument = argumentAt(i);
        Class* parameterClass = best->parameters[static_cast<size_t>(i)]->klass;
        if (!parameterClass->valueType) {
            // A reference parameter's slot holds the object pointer itself, not the address of
            // one, so null passes through as a null slot.
            slots[static_cast<size_t>(i)] = argument;
        } else if (argument && argument->GetClass() == parameterClass) {
            slots[static_cast<size_t>(i)] = UnboxUnchecked(argument);
        } else {
            auto& buffer = scratch[static_cast<size_t>(i)];
            // The zero fill is what gives a null argument its default value, as ConvertPrimitive
            // is skipped for it. Eight bytes at least leave room for the widest number StoreNumber
            // writes.
            buffer.assign(static_cast<size_t>(std::max<int32_t>(parameterClass->valueSize, 8)), 0);
            if (argument)
                ConvertPrimitive(argument, parameterClass, buffer.data());
            slots[static_cast<size_t>(i)] = buffer.data();
        }
    }
    Exception* raised = nullptr;
    Object* result = RuntimeInvoke(best, best->IsStatic() ? nullptr : target, slots.empty() ? nullptr : slots.data(), &raised);
    // The called method's exception is handed back through raised and becomes the inner exception,
    // so script code can tell it from the binder's own errors.
    if (raised)
        Raise<TargetInvocationException>("Exception has been thrown by the target of an invocation.", raised);
    return result;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::AmbiguousMatchException, kCorlibAssembly, "System.Reflection", "AmbiguousMatchException")
{
    b.Parent<ravlex::SystemException>().Flags(ravlex::TypeAttributes::Serializable | ravlex::TypeAttributes::Sealed);
}
// This derives from Exception directly, unlike AmbiguousMatchException, so a handler for
// SystemException does not catch it.
RAVLEX_DEFINE_CLASS(ravlex::TargetException, kCorlibAssembly, "System.Reflection", "TargetException")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable);
}
