// PelladromeJson: dictionaries of the game's values as JSON objects, pure ASCII, entries that cannot be written
// left out with their warnings. Numbers take the invariant culture's default form of their type, so no locale
// can put a comma into a number; NaN and the infinities have no JSON form and are left out like any value the
// writer does not take. Nesting is bounded, so a deep dictionary gives a warning instead of exhausting the stack.
#include "game/sdk/PelladromeScriptApi.h"

#include "game/names/SdkNames.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"

#include <cmath>
#include <optional>
#include <string>

namespace game {

namespace {

// Writes the game's values as JSON text by recursion, with one Writer per conversion. Value picks
// a form by the value's class; Dictionary and Array call back into it for their contents with a
// depth one higher, and Enter stops the descent at the limit. Failure travels as a false return:
// the dictionary drops that entry, the array writes null, and ValueToJson returns null. Nested
// parts are built in a string of their own and joined only when complete, so a failed part leaves
// nothing behind in the output.
void AppendQuoted(std::string& out, std::u16string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char16_t unit : text) {
        switch (unit) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            // Units 32 to 127 are written as they are. Zero is escaped like the other control
            // units, so the finished text holds no zero byte and can be passed on through c_str().
            if (unit < 32 || unit > 127) {
                // Each UTF-16 unit alone, so a surrogate pair or an unpaired surrogate keeps every unit.
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out.push_back(kHex[(unit >> shift) & 0xF]);
            } else {
                out.push_back(static_cast<char>(unit));
            }
        }
    }
    out.push_back('"');
}

ravlex::String* JsonText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// For warnings: null becomes the empty text, so it can be joined without a special case.
ravlex::String* ValueText(ravlex::Object* value)
{
    return value != nullptr ? ravlex::ObjectToString(value) : ravlex::StringEmpty();
}

// The value must not be null, since its class is read. Its own text form goes into the warning, so
// ObjectToString runs on values the writer refuses.
void WarnUnsupported(ravlex::Object* value)
{
    const std::string type = value->GetClass()->FullName();
    PelladromeScriptApi::LogWarning(ravlex::StringConcat({JsonText(names::UnsupportedValueWarning), JsonText(type.c_str()),
                                                          JsonText(names::UnsupportedValueInfix), ValueText(value)}));
}

// The strict rule for keys: not null, not empty, at most kSdkJsonMaxKeyLength UTF-16 units, no
// leading '$', and the forbidden text nowhere inside. The null and length tests come first because
// the next one reads the first unit.
bool ValidKey(ravlex::String* key)
{
    if (key == nullptr || key->Length() == 0 || key->Length() > names::kSdkJsonMaxKeyLength)
        return false;
    if (key->Chars()[0] == u'$')
        return false;
    return ravlex::StringIndexOf(key, JsonText(names::StrictKeyForbiddenText)) < 0;
}

// Carries the strict flag through the recursion; the output and the depth are passed as arguments.
// strict affects keys alone, at each nesting level.
class Writer {
public:
    explicit Writer(bool strict) : strict(strict) {}

    // The value's JSON appended to out, or false (out unchanged past its old end is not promised) after the
    // value's warning.
    bool Value(std::string& out, ravlex::Object* value, int32_t depth)
    {
        if (value == nullptr) {
            out += "null";
            return true;
        }
        // Classes are compared exactly, so an object of a derived class or another kind of
        // dictionary is not matched and ends in the warning.
        ravlex::Class* klass = value->GetClass();
        if (klass == ravlex::ClassOf<ravlex::String>()) {
            AppendQuoted(out, static_cast<ravlex::String*>(value)->View());
            return true;
        }
        // Must come before the value type test below: bool is a value type too, and Number has no
        // case for it.
        if (klass == ravlex::ClassOf<bool>()) {
            out += ravlex::UnboxValue<bool>(value) ? "true" : "false";
            return true;
        }
        // Enums are kept out here and match nothing further down, so they are refused with a
        // warning, not written as their number.
        if (klass->valueType && !klass->enumType)
            return Number(out, value);
        if (klass->rank == 1 && klass->elementClass != nullptr)
            return Array(out, static_cast<ravlex::Array*>(value), depth);
        if (klass == ravlex::ClassOf<PelladromeDictionary>())
            return Dictionary(out, static_cast<PelladromeDictionary*>(value), depth);
        WarnUnsupported(value);
        return false;
    }

    // Returns false only when the depth is over the limit. Refused entries do not make it fail, so
    // a dictionary whose entries are all refused gives "{}".
    bool Dictionary(std::string& out, PelladromeDictionary* dictionary, int32_t depth)
    {
        if (!Enter(dictionary, depth))
            return false;
        out.push_back('{');
        // Tracks whether an entry was really written, not whether one was visited. If the first of
        // two entries is refused, the second gets no comma before it: {"b":2}.
        bool written = false;
        std::string pair;
        for (auto entry : *dictionary) {
            pair.clear();
            // Pair may already have added the key when the value fails, which is why it writes to
            // pair and not to out.
            if (!Pair(pair, entry.key, entry.value, depth + 1)) {
                PelladromeScriptApi::LogWarning(ravlex::StringConcat(JsonText(names::EntryLeftOutWarning), entry.key));
                continue;
            }
            if (written)
                out.push_back(',');
            out += pair;
            written = true;
        }
        out.push_back('}');
        return true;
    }

private:
    // The limit itself is still allowed. A dictionary that contains itself also ends here, once
    // its depth passes the limit.
    bool Enter(ravlex::Object* value, int32_t depth)
    {
        if (depth <= names::kSdkJsonMaxDepth)
            return true;
        PelladromeScriptApi::LogWarning(ravlex::StringConcat(JsonText(names::TooDeepValueWarning),
                                                             ravlex::Int32ToString(depth)));
        (void)value;
        return false;
    }

    // In strict mode the key is checked first, so the value behind a bad key is not converted.
    // Such an entry gives two warnings, one here and one from Dictionary.
    bool Pair(std::string& out, ravlex::String* key, ravlex::Object* value, int32_t depth)
    {
        if (strict && !ValidKey(key)) {
            PelladromeScriptApi::LogWarning(ravlex::StringConcat(
                {JsonText(names::InvalidKeyWarning), key, JsonText(names::InvalidKeyValueInfix), ValueText(value)}));
            return false;
        }
        AppendQuoted(out, key->View());
        out.push_back(':');
        return Value(out, value, depth);
    }

    // Writes boxed numbers of the types listed. One-byte integers have no case and fall through to
    // the warning, as do other value types.
    bool Number(std::string& out, ravlex::Object* value)
    {
        const ravlex::Class* klass = value->GetClass();
        const void* data = ravlex::UnboxUnchecked(value);
        switch (klass->byval.code) {
        case ravlex::TypeCode::R4: {
            const float real = *static_cast<const float*>(data);
            // The break leaves the switch for the shared warning and the false return below.
            if (!std::isfinite(real))
                break;
            out += ravlex::FormatSingleText(real, "");
            return true;
        }
        case ravlex::TypeCode::R8: {
            const double real = *static_cast<const double*>(data);
            if (!std::isfinite(real))
                break;
            out += ravlex::FormatDoubleText(real, "");
            return true;
        }
        case ravlex::TypeCode::I2: case ravlex::TypeCode::I4: case ravlex::TypeCode::I8:
            out += ravlex::FormatIntegerText(ravlex::EnumToInt64(value), klass->valueSize, "");
            return true;
        case ravlex::TypeCode::U2: case ravlex::TypeCode::U4:
            out += ravlex::FormatUnsignedText(static_cast<uint64_t>(ravlex::EnumToInt64(value)), klass->valueSize, "");
            return true;
        // Read directly as unsigned, so values above the signed 64-bit maximum keep their
        // magnitude.
        case ravlex::TypeCode::U8:
            out += ravlex::FormatUnsignedText(*static_cast<const uint64_t*>(data), 8, "");
            return true;
        default: break;
        }
        WarnUnsupported(value);
        return false;
    }

    // An int[] raises here and ends the whole conversion, whereas an unsupported single value only
    // drops its entry. The class is checked before the depth, so this holds at any level.
    bool Array(std::string& out, ravlex::Array* array, int32_t depth)
    {
        ravlex::Class* arrayClass = array->GetClass();
        // Only arrays of references are arrays of objects; the runtime refuses the cast of any other.
        if (arrayClass->elementClass->valueType)
            ravlex::Raise<ravlex::InvalidCastException>(
                ("Unable to cast object of type '" + arrayClass->FullName() + "' to type 'System.Object[]'.").c_str());
        if (!Enter(array, depth))
            return false;
        out.push_back('[');
        auto* elements = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(array)->Elements();
        std::string element;
        for (int32_t i = 0; i < array->Length(); ++i) {
            if (i > 0)
                out.push_back(',');
            element.clear();
            // An element without a JSON form stands as null, so the array keeps its length and stays valid.
            out += Value(element, elements[i], depth + 1) ? element : std::string("null");
        }
        out.push_back(']');
        return true;
    }

    bool strict;
};
} // namespace

// Null raises, unlike in ValueToJson, which writes it as null. The outermost dictionary has depth
// 1 and its values depth 2.
ravlex::String* PelladromeJson::DictionaryToJson(PelladromeDictionary* dictionary, bool strict)
{
    if (dictionary == nullptr)
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    std::string out;
    Writer(strict).Dictionary(out, dictionary, 1);
    return ravlex::StringNew(out.c_str());
}

// Two kinds of null must be kept apart: a null value gives the text "null", while a value that
// cannot be written gives a null pointer.
ravlex::String* PelladromeJson::ValueToJson(ravlex::Object* value, bool strict)
{
    std::string out;
    return Writer(strict).Value(out, value, 1) ? ravlex::StringNew(out.c_str()) : nullptr;
}

// Null and empty text both give a pair of quotes with nothing between them.
ravlex::String* PelladromeJson::QuotedText(ravlex::String* text)
{
    std::string out;
    AppendQuoted(out, text != nullptr ? text->View() : std::u16string_view());
    return ravlex::StringNew(out.c_str());
}

// Returns the key quoted and escaped, or null if the strict rule refuses it; no warning is logged
// here.
ravlex::String* PelladromeJson::ValidatedKey(ravlex::String* key)
{
    return ValidKey(key) ? QuotedText(key) : nullptr;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PelladromeJson, "Assembly-CSharp.dll", "TavixGame", "PelladromeJson")
{
    using J = game::PelladromeJson;
    b.Method("DictionaryToJson", &J::DictionaryToJson);
    b.Method("ValueToJson", &J::ValueToJson);
    b.Method("QuotedText", &J::QuotedText);
    b.Method("ValidatedKey", &J::ValidatedKey);
}
