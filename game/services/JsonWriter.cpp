// JsonWriter: the value printer, its order of kinds and the string escapes.
#include "game/services/JsonWriter.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonValue.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/StringBuilder.h"

#include <string>

namespace game {

namespace {

namespace names = game::names;

// Prints a value tree as compact JSON text by recursive descent into one builder. Serialize makes
// a new printer for each call, WriteValue picks the form by the value's kind, and sequences and
// maps call back into WriteValue for their elements. Strings and map keys go through WriteString,
// so one place holds the escaping rules. The depth counter is shared by both container writers and
// must return to its former value when a container closes.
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
        // The first matching test wins: a text is settled before the container tests, and a value
        // that counts as both sequence and map is written as an array.
        if (klass == ravlex::ClassOf<ravlex::String>())
            WriteString(static_cast<ravlex::String*>(value)->View());
        else if (klass == ravlex::ClassOf<bool>())
            Append(ravlex::UnboxValue<bool>(value) ? "true" : "false");
        else if (IsJsonSequence(value))
            WriteSequence(value);
        else if (IsJsonMap(value))
            WriteMap(value);
        else if (klass == ravlex::ClassOf<char16_t>())
        {
            // The view below points at this local, so the unit needs storage that lives until
            // WriteString returns.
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

    // Exactly kJsonMaxDepth containers may be open at once. The limit also ends a structure that
    // contains itself, which would otherwise recurse until the stack ran out.
    void Enter()
    {
        if (++depth > names::kJsonMaxDepth)
            ravlex::Raise<ravlex::ArgumentException>(names::kJsonWriterTooDeep);
    }

    void WriteSequence(ravlex::Object* sequence)
    {
        Enter();
        builder->Append(u'[');
        const int32_t count = JsonSequenceCount(sequence);
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                builder->Append(u',');
            WriteValue(JsonSequenceElement(sequence, i));
        }
        builder->Append(u']');
        // Depth counts open containers, not containers written, so siblings do not add up. A raise
        // skips this step, which does no harm because the printer lives for one Serialize call.
        --depth;
    }

    void WriteMap(ravlex::Object* map)
    {
        Enter();
        builder->Append(u'{');
        // Entries arrive through a callback without an index, so a flag captured by reference
        // places the commas. An empty map gives {}.
        bool first = true;
        ForEachJsonMapEntry(map, [&](ravlex::Object* key, ravlex::Object* value) {
            if (!first)
                builder->Append(u',');
            first = false;
            WriteString(ravlex::ObjectToString(key)->View());
            builder->Append(u':');
            WriteValue(value);
        });
        builder->Append(u'}');
        --depth;
    }

    void WriteOther(ravlex::Object* value)
    {
        const ravlex::Class* klass = value->GetClass();
        // Enums are kept out of the number cases and fall through to the last line, which writes
        // their text form in quotes.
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
            // Unsigned 64-bit values need their own case: through the signed path below,
            // 18446744073709551615 would print as -1.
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
