// StringBuilder: the text grows by doubling its unit array.
#include "kits/ravlex/StringBuilder.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/StringOperations.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ravlex {

namespace {

constexpr int32_t kStringBuilderInitialCapacity = 16;

std::u16string_view StringBuilderView(const String* text)
{
    return text ? text->View() : std::u16string_view();
}

} // namespace

StringBuilder::StringBuilder(const String* text)
{
    Append(text);
}

void StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    const int32_t needed = m_length + count;
    const int32_t capacity = m_chars ? m_chars->Length() : 0;
    if (needed > capacity) {
        ArrayOf<char16_t>* grown = NewArray<char16_t>(std::max({needed, capacity * 2, kStringBuilderInitialCapacity}));
        if (m_length > 0)
            std::memcpy(grown->Elements(), Units(), static_cast<size_t>(m_length) * sizeof(char16_t));
        m_chars = grown;
    }
    std::memmove(Units() + m_length, units, static_cast<size_t>(count) * sizeof(char16_t));
    m_length = needed;
}

void StringBuilder::SetLength(int32_t length)
{
    if (length < 0)
        Raise<ArgumentOutOfRangeException>("Length cannot be less than zero.");
    if (length <= m_length) {
        m_length = length;
        return;
    }
    const std::u16string padding(static_cast<size_t>(length - m_length), u'\0');
    AppendUnits(padding.data(), static_cast<int32_t>(padding.size()));
}

char16_t StringBuilder::get_Chars(int32_t index)
{
    if (index < 0 || index >= m_length)
        Raise<IndexOutOfRangeException>("Index was outside the bounds of the array.");
    return Units()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value)
{
    if (index < 0 || index >= m_length)
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    Units()[index] = value;
}

StringBuilder* StringBuilder::Append(const String* text)
{
    const std::u16string_view units = StringBuilderView(text);
    AppendUnits(units.data(), static_cast<int32_t>(units.size()));
    return this;
}

StringBuilder* StringBuilder::Append(char16_t unit)
{
    AppendUnits(&unit, 1);
    return this;
}

StringBuilder* StringBuilder::Append(char16_t unit, int32_t repeatCount)
{
    if (repeatCount < 0)
        Raise<ArgumentOutOfRangeException>("Count cannot be less than zero.");
    const std::u16string units(static_cast<size_t>(repeatCount), unit);
    AppendUnits(units.data(), repeatCount);
    return this;
}

StringBuilder* StringBuilder::AppendInt32(int32_t value)
{
    return Append(Int32ToString(value));
}

StringBuilder* StringBuilder::AppendSingle(float value)
{
    return Append(SingleToString(value));
}

StringBuilder* StringBuilder::AppendObject(Object* value)
{
    return value ? Append(ObjectToString(value)) : this;
}

StringBuilder* StringBuilder::AppendLine(const String* text)
{
    Append(text);
    return Append(u'\n');
}

StringBuilder* StringBuilder::AppendFormat(const String* format, ArrayOf<Object*>* arguments)
{
    return Append(StringFormat(format, arguments));
}

StringBuilder* StringBuilder::Insert(int32_t index, const String* text)
{
    if (index < 0 || index > m_length)
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    const std::u16string tail(Units() + index, Units() + m_length);
    m_length = index;
    Append(text);
    AppendUnits(tail.data(), static_cast<int32_t>(tail.size()));
    return this;
}

StringBuilder* StringBuilder::Remove(int32_t startIndex, int32_t length)
{
    if (startIndex < 0 || length < 0 || startIndex > m_length - length)
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    std::memmove(Units() + startIndex, Units() + startIndex + length,
                 static_cast<size_t>(m_length - startIndex - length) * sizeof(char16_t));
    m_length -= length;
    return this;
}

StringBuilder* StringBuilder::Replace(const String* oldValue, const String* newValue)
{
    if (!oldValue)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: oldValue");
    if (oldValue->Length() == 0)
        Raise<ArgumentException>("String cannot be of zero length.\nParameter name: oldValue");
    String* replaced = StringReplace(ToString(), oldValue, newValue ? newValue : StringEmpty());
    m_length = 0;
    return Append(replaced);
}

StringBuilder* StringBuilder::Replace(char16_t oldUnit, char16_t newUnit)
{
    std::replace(Units(), Units() + m_length, oldUnit, newUnit);
    return this;
}

StringBuilder* StringBuilder::Clear()
{
    m_length = 0;
    return this;
}

String* StringBuilder::ToString()
{
    return m_length > 0 ? StringNewUtf16(Units(), m_length) : StringEmpty();
}

} // namespace ravlex

using ravlex::StringBuilder;

RAVLEX_DEFINE_CLASS(ravlex::StringBuilder, ravlex::kCorlibAssembly, "System.Text", "StringBuilder")
{
    b.Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Serializable);
    b.Field("m_ChunkChars", &StringBuilder::m_chars, ravlex::FieldAttributes::Private);
    b.Field("m_ChunkLength", &StringBuilder::m_length, ravlex::FieldAttributes::Private);
    b.Method("get_Length", &StringBuilder::Length);
    b.Method("set_Length", &StringBuilder::SetLength);
    b.Method("get_Chars", &StringBuilder::get_Chars);
    b.Method("set_Chars", &StringBuilder::set_Chars);
    b.Method("Append", static_cast<StringBuilder* (StringBuilder::*)(const ravlex::String*)>(&StringBuilder::Append));
    b.Method("Append", static_cast<StringBuilder* (StringBuilder::*)(char16_t)>(&StringBuilder::Append));
    b.Method("Append", static_cast<StringBuilder* (StringBuilder::*)(char16_t, int32_t)>(&StringBuilder::Append));
    b.Method("Append", &StringBuilder::AppendInt32);
    b.Method("Append", &StringBuilder::AppendSingle);
    b.Method("Append", &StringBuilder::AppendObject);
    b.Method("AppendLine", &StringBuilder::AppendLine);
    b.Method("AppendFormat", &StringBuilder::AppendFormat);
    b.Method("Insert", &StringBuilder::Insert);
    b.Method("Remove", &StringBuilder::Remove);
    b.Method("Replace", static_cast<StringBuilder* (StringBuilder::*)(const ravlex::String*, const ravlex::String*)>(
                            &StringBuilder::Replace));
    b.Method("Replace", static_cast<StringBuilder* (StringBuilder::*)(char16_t, char16_t)>(&StringBuilder::Replace));
    b.Method("Clear", &StringBuilder::Clear);
    b.VirtualMethod("ToString", &StringBuilder::ToString);
}
