// StringBuilder: a growable run of UTF-16 units that script code appends to and turns into a string once.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

struct StringBuilder : Object {
    ArrayOf<char16_t>* m_chars = nullptr; // capacity; the first m_length units are the text
    int32_t m_length = 0;

    StringBuilder() = default;
    explicit StringBuilder(const String* text);

    int32_t Length() const { return m_length; }
    // Shortening drops the end; lengthening pads with U+0000. A negative length raises ArgumentOutOfRangeException.
    void SetLength(int32_t length);
    char16_t get_Chars(int32_t index); // IndexOutOfRangeException outside the text
    void set_Chars(int32_t index, char16_t value);

    StringBuilder* Append(const String* text); // null appends nothing
    StringBuilder* Append(char16_t unit);
    StringBuilder* Append(char16_t unit, int32_t repeatCount);
    StringBuilder* AppendInt32(int32_t value);
    StringBuilder* AppendSingle(float value);
    StringBuilder* AppendObject(Object* value); // its ToString; null appends nothing
    StringBuilder* AppendLine(const String* text); // the text, then "\n"
    StringBuilder* AppendFormat(const String* format, ArrayOf<Object*>* arguments);
    // Out-of-range positions raise ArgumentOutOfRangeException.
    StringBuilder* Insert(int32_t index, const String* text);
    StringBuilder* Remove(int32_t startIndex, int32_t length);
    StringBuilder* Replace(const String* oldValue, const String* newValue); // empty oldValue raises ArgumentException
    StringBuilder* Replace(char16_t oldUnit, char16_t newUnit);
    StringBuilder* Clear();
    String* ToString();

private:
    void AppendUnits(const char16_t* units, int32_t count);
    char16_t* Units() { return m_chars->Elements(); }
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::StringBuilder)
