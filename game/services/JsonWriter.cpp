// JsonWriter: the value printer, its order of kinds and the string escapes.
#include "game/services/JsonWriter.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/StringBuilder.h"

#include <string>

namespace game {

namespace {

namespace names = game::names;

// An element of a one-dimensional array of any element class, boxed when the class is a value type.
ravlex::Object* ArrayElement(ravlex::Array* array, int32_t index)
{
    ravlex::Class* arrayClass = array->GetClass();
    ravlex::Class* element = arrayClass->elementClass;
    void* address = array->Data() + static_cast<size_t>(index) * static_cast<size_t>(arrayClass->elementSize);
    return element->valueType ? ravlex::Box(element, address) : *static_cast<ravlex::Object**>(address);
}

template <class T>
T FieldOf(ravlex::Object* object, const char* name)
{
    const ravlex::Field* field = ravlex::ClassGetFieldByName(object->GetClass(), name);
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(object) + field->offset);
}

bool IsArrayClass(const ravlex::Class* klass)
{
    return klass->rank == 1 && klass->elementClass != nullptr && !klass->enumType;
}

bool IsDictionaryClass(const ravlex::Class* klass)
{
    return klass->name == "Dictionary`2" && klass->image == ravlex::GetCorlibImage();
}

class JsonPrinter {
public:
    JsonPrinter() : builder(ravlex::New<ravlex::StringBuilder>()) {}

    ravlex::String* Text() { return builder->ToString(); }

    void WriteValue(ravlex::Object* value)
    {
        if (value == nullptr)
        {
            Append("null");
            return;
        }
        ravlex::Class* klass = value->GetClass();
        if (klass == ravlex::ClassOf<ravlex::String>())
            WriteString(static_cast<ravlex::String*>(value)->View());
        else if (klass == ravlex::ClassOf<bool>())
            Append(ravlex::UnboxValue<bool>(value) ? "true" : "false");
        else if (ravlex::IsCorlibGenericList(klass))
            WriteList(value);
        else if (IsArrayClass(klass))
            WriteArray(static_cast<ravlex::Array*>(value));
        else if (IsDictionaryClass(klass))
            WriteMap(value);
        else if (klass == ravlex::ClassOf<char16_t>())
        {
            const char16_t unit = ravlex::UnboxValue<char16_t>(value);
            WriteString(std::u16string_view(&unit, 1));
        }
        else
            WriteOther(value);
    }

private:
    void Append(const char* ascii)
    {
        for (; *ascii != '\0'; ++ascii)
            builder->Append(static_cast<char16_t>(*ascii));
    }
    void Append(const std::string& ascii) { Append(ascii.c_str()); }

    void Enter()
    {
        if (++depth > names::kJsonMaxDepth)
            ravlex::Raise<ravlex::ArgumentException>(names::kJsonWriterTooDeep);
    }

    void WriteList(ravlex::Object* list)
    {
        auto* items = FieldOf<ravlex::Array*>(list, "_items");
        const int32_t size = FieldOf<int32_t>(list, "_size");
        Enter();
        builder->Append(u'[');
        for (int32_t i = 0; i < size; ++i)
        {
            if (i > 0)
                builder->Append(u',');
            WriteValue(ArrayElement(items, i));
        }
        builder->Append(u']');
        --depth;
    }

    void WriteArray(ravlex::Array* array)
    {
        Enter();
        builder->Append(u'[');
        for (int32_t i = 0; i < array->Length(); ++i)
        {
            if (i > 0)
                builder->Append(u',');
            WriteValue(ArrayElement(array, i));
        }
        builder->Append(u']');
        --depth;
    }

    // Any Dictionary`2: its used entries in entry order (the insertion order while nothing was removed).
    void WriteMap(ravlex::Object* map)
    {
        auto* hashes = FieldOf<ravlex::ArrayOf<int32_t>*>(map, "hashes");
        auto* keys = FieldOf<ravlex::Array*>(map, "keys");
        auto* values = FieldOf<ravlex::Array*>(map, "values");
        const int32_t count = FieldOf<int32_t>(map, "count");
        Enter();
        builder->Append(u'{');
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            if (hashes->Elements()[i] < 0)
                continue;
            if (!first)
                builder->Append(u',');
            first = false;
            WriteString(ravlex::ObjectToString(ArrayElement(keys, i))->View());
            builder->Append(u':');
            WriteValue(ArrayElement(values, i));
        }
        builder->Append(u'}');
        --depth;
    }

    void WriteOther(ravlex::Object* value)
    {
        const ravlex::Class* klass = value->GetClass();
        if (klass->valueType && !klass->enumType)
        {
            const void* data = ravlex::UnboxUnchecked(value);
            switch (klass->byval.code)
            {
            case ravlex::TypeCode::R4:
                Append(ravlex::FormatSingleText(*static_cast<const float*>(data), names::kJsonRealFormat));
                return;
            case ravlex::TypeCode::R8:
                Append(ravlex::FormatDoubleText(*static_cast<const double*>(data), names::kJsonRealFormat));
                return;
            case ravlex::TypeCode::U8:
                Append(std::to_string(*static_cast<const uint64_t*>(data)));
                return;
            case ravlex::TypeCode::I1: case ravlex::TypeCode::U1: case ravlex::TypeCode::I2:
            case ravlex::TypeCode::U2: case ravlex::TypeCode::I4: case ravlex::TypeCode::U4:
            case ravlex::TypeCode::I8:
                Append(std::to_string(ravlex::EnumToInt64(value)));
                return;
            default: break;
            }
        }
        WriteString(ravlex::ObjectToString(value)->View());
    }

    void WriteString(std::u16string_view units)
    {
        builder->Append(u'"');
        for (const char16_t unit : units)
        {
            switch (unit)
            {
            case u'"': Append("\\\""); break;
            case u'\\': Append("\\\\"); break;
            case u'\b': Append("\\b"); break;
            case u'\f': Append("\\f"); break;
            case u'\n': Append("\\n"); break;
            case u'\r': Append("\\r"); break;
            case u'\t': Append("\\t"); break;
            default:
                if (unit >= 32 && unit <= 126)
                    builder->Append(unit);
                else
                {
                    Append("\\u");
                    Append(ravlex::FormatIntegerText(unit, 4, names::kJsonHexFormat));
                }
                break;
            }
        }
        builder->Append(u'"');
    }

    ravlex::StringBuilder* builder;
    int32_t depth = 0;
};

} // namespace

ravlex::String* JsonWriter::Serialize(ravlex::Object* value)
{
    JsonPrinter printer;
    printer.WriteValue(value);
    return printer.Text();
}

} // namespace game
