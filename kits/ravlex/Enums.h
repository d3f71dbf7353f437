// Enums: the static operations of System.Enum on boxed enum values and enum classes.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"

namespace ravlex {

struct String;

// Enum.Parse: a member name (ignoring case when asked), a number, or for any enum a comma-separated
// list of both whose values are or-ed together; surrounding blanks are ignored. Raises
// ArgumentNullException for null text, ArgumentException for a class that is no enum, for empty text
// and for a name the enum lacks, OverflowException for a number outside the underlying type.
Object* EnumParse(Class* enumClass, const String* value, bool ignoreCase = false);
// Enum.TryParse: the same without raising for bad text; outValue is null on failure.
bool EnumTryParse(Class* enumClass, const String* value, bool ignoreCase, Object*& outValue);
// A boxed enum of the class holding the integer value (truncated to the underlying type).
Object* EnumToObject(Class* enumClass, int64_t value);
// Enum.GetValues and Enum.GetNames: one entry per member, ordered by value seen as unsigned (members
// of equal value in declaration order). The values array is an array of the enum class.
Array* EnumGetValues(Class* enumClass);
ArrayOf<String*>* EnumGetNames(Class* enumClass);
// Enum.GetName: the first member with the value, or null.
String* EnumGetName(Class* enumClass, int64_t value);
bool EnumIsDefined(Class* enumClass, int64_t value);
// Enum.HasFlag: every bit of flag is set in value; the two must be of the same enum class.
bool EnumHasFlag(Object* value, Object* flag);
// ToString of a value of an enum marked [Flags]: the names of the members it combines, joined by ", "
// in ascending value order; the zero member's name (or "0") for 0; the number when the members do not
// cover the value. EnumToString (Boxing.h) uses this for [Flags] enums.
String* EnumFlagsToString(Class* enumClass, int64_t value);

template <class E>
E EnumParse(const String* value, bool ignoreCase = false)
{
    return UnboxValue<E>(EnumParse(ClassOf<E>(), value, ignoreCase));
}

} // namespace ravlex
