// JsonReader: the cursor with one unit of look-ahead, tokens, words, and the value readers.
#include "game/services/JsonReader.h"

#include "game/names/ServiceNames.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/CharInfo.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/StringBuilder.h"

#include <string>
#include <string_view>

namespace game {

namespace {

namespace names = game::names;

// Turns JSON text into boxed runtime values by recursive descent. Deserialize makes a cursor over
// the text, ParseValue asks NextToken what comes next, and ParseByToken hands over to the reader
// for that kind; ReadObject and ReadArray come back to these for their members. They all share one
// position, which only moves forward. NextToken steps over closing brackets, commas and bare words
// but leaves opening brackets, quotes, colons and numbers in place, so the code that handles those
// must step over them itself.
constexpr int32_t kEnd = -1;

[[noreturn]] void RaiseParseError(const char* message, size_t position)
{
    // The position follows the message directly, so a message must itself end with whatever is to
    // separate the two.
    const std::string text = std::string(message) + std::to_string(position);
    ravlex::Raise<ravlex::FormatException>(text.c_str());
}

bool IsWordBreak(char16_t unit)
{
    if (ravlex::CharIsWhiteSpace(unit))
        return true;
    // The list is a zero-terminated run of bytes. The cast matters where char is signed: a byte
    // from 0x80 up would turn negative and could equal no UTF-16 unit.
    for (const char* c = names::kJsonWordBreakChars; *c != '\0'; ++c)
        if (unit == static_cast<unsigned char>(*c))
            return true;
    return false;
}

class JsonCursor {
public:
    // Keeps a view of the string's units, not a copy, so the string has to outlive the cursor.
    explicit JsonCursor(const ravlex::String* text) : units(text->View()) {}

    ravlex::Object* ParseValue() { return ParseByToken(NextToken()); }

private:
    // The result is wider than a UTF-16 unit so that -1 can mark the end without matching any
    // unit, 0xFFFF included.
    int32_t Peek() const { return position < units.size() ? units[position] : kEnd; }
    bool AtEnd() const { return position >= units.size(); }
    // Makes no end test of its own; callers check AtEnd first.
    char16_t Read() { return units[position++]; }

    JsonToken NextToken()
    {
        // The first look comes before any end test: a text that ends here is cut short.
        if (AtEnd())
            RaiseParseError(names::kJsonErrorEndOfText, position);
        while (ravlex::CharIsWhiteSpace(units[position]))
        {
            ++position;
            // The loop condition reads units[position], so the loop has to be left before it is
            // tested at the end of the text.
            if (AtEnd())
                break;
        }
        // Only white space was left. That is None, while a text already at its end raises above:
        // "[1" raises, but "[1 " makes ReadArray return null.
        if (AtEnd())
            return JsonToken::None;
        switch (Peek())
        {
        case u'{': return JsonToken::ObjectOpen;
        case u'}': ++position; return JsonToken::ObjectClose;
        case u'[': return JsonToken::ArrayOpen;
        case u']': ++position; return JsonToken::ArrayClose;
        case u',': ++position; return JsonToken::Comma;
        case u'"': return JsonToken::String;
        case u':': return JsonToken::Colon;
        default: break;
        }
        const int32_t next = Peek();
        if (next == u'-' || (next >= u'0' && next <= u'9'))
            return JsonToken::Number;
        // The word is consumed even when it is not one of the three below. The match is
        // case-sensitive, so True gives None.
        const std::u16string_view word = NextWord();
        if (word == u"false")
            return JsonToken::False;
        if (word == u"true")
            return JsonToken::True;
        if (word == u"null")
            return JsonToken::Null;
        return JsonToken::None;
    }

    // The units up to the next word break; at least one unit, which is never a break here.
    std::u16string_view NextWord()
    {
        const size_t start = position;
        while (!AtEnd())
        {
            if (position > start && IsWordBreak(units[position]))
                break;
            ++position;
        }
        return units.substr(start, position - start);
    }

    // Takes a token that was already read, so ReadArray can test it for a comma or a close and
    // then pass it on. The default covers the word null as well as tokens that start no value.
    ravlex::Object* ParseByToken(JsonToken token)
    {
        switch (token)
        {
        case JsonToken::String: return ReadString();
        case JsonToken::Number: return ReadNumber();
        case JsonToken::ObjectOpen: return ReadObject();
        case JsonToken::ArrayOpen: return ReadArray();
        case JsonToken::True: return ravlex::BoxValue(true);
        case JsonToken::False: return ravlex::BoxValue(false);
        default: return nullptr;
        }
    }

    void Enter()
    {
        // Counts first and tests after, so kJsonMaxDepth nested containers pass and one more
        // raises. The limit keeps the recursion, and with it the native stack, bounded.
        if (++depth > names::kJsonMaxDepth)
            RaiseParseError(names::kJsonErrorTooDeep, position);
    }

    ravlex::Object* ReadObject()
    {
        Enter();
        ++position;
        JsonObject* object = ravlex::New<JsonObject>();
        for (;;)
        {
            const JsonToken token = NextToken();
            if (token == JsonToken::None)
                return nullptr;
            if (token == JsonToken::Comma)
                continue;
            if (token == JsonToken::ObjectClose)
                break;
            ravlex::String* key = ReadString();
            if (NextToken() != JsonToken::Colon)
                return nullptr;
            ++position;
            // The indexer's store replaces the value of a repeated key, so the last one wins. An
            // unknown word is stored as null here and the object goes on: {"a":foo } holds null
            // under a.
            object->set_Item(key, ParseValue());
        }
        --depth;
        return object;
    }

    ravlex::Object* ReadArray()
    {
        Enter();
        ++position;
        JsonArray* array = ravlex::New<JsonArray>();
        for (;;)
        {
            // The word null and an unknown word part ways here: [null ] is an array with one null
            // element, while [nul ] gives None and so null in place of the whole array.
            const JsonToken token = NextToken();
            if (token == JsonToken::None)
                return nullptr;
            if (token == JsonToken::Comma)
                continue;
            if (token == JsonToken::ArrayClose)
                break;
            // A colon is never consumed as an element, so the loop would append null for ever.
            if (token == JsonToken::Colon)
                RaiseParseError(names::kJsonErrorColonInArray, position);
            array->Add(ParseByToken(token));
        }
        --depth;
        return array;
    }

    // The first unit is taken as the opening quote, whatever it is; the end of the text ends the string.
    ravlex::String* ReadString()
    {
        ravlex::StringBuilder* builder = ravlex::New<ravlex::StringBuilder>();
        ++position;
        while (!AtEnd())
        {
            const char16_t unit = Read();
            if (unit == u'"')
                break;
            if (unit != u'\\')
            {
                builder->Append(unit);
                continue;
            }
            // A backslash that is the last unit has nothing to escape; the characters gathered so
            // far are returned.
            if (AtEnd())
                break;
            switch (Read())
            {
            case u'"': builder->Append(u'"'); break;
            case u'\\': builder->Append(u'\\'); break;
            case u'/': builder->Append(u'/'); break;
            case u'b': builder->Append(u'\b'); break;
            case u'f': builder->Append(u'\f'); break;
            case u'n': builder->Append(u'\n'); break;
            case u'r': builder->Append(u'\r'); break;
            case u't': builder->Append(u'\t'); break;
            case u'u': builder->Append(ReadHexUnit()); break;
            default: break; // an unknown escape letter is dropped with its backslash
            }
        }
        return builder->ToString();
    }

    char16_t ReadHexUnit()
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap.
        if (units.size() - position < 4)
            RaiseParseError(names::kJsonErrorCutEscape, position);
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int32_t digit = ravlex::CharHexDigitValue(units[position + i]);
            if (digit < 0)
                RaiseParseError(names::kJsonErrorHexEscape, position);
            // For the digits 0041 the value goes 0, 0, 4, 4 * 16 + 1 = 65, the letter A. Four
            // digits fill one UTF-16 unit, so a character beyond that range takes two escapes, one
            // for each surrogate.
            value = value * 16 + digit;
        }
        // Moves only once all four digits have passed, so a bad digit is reported at the position
        // of the first one.
        position += 4;
        return static_cast<char16_t>(value);
    }

    // The word decides: with a point a real, else an integer; a word that does not parse is 0.
    ravlex::Object* ReadNumber()
    {
        // NextToken only looked at the first unit of the number, so the word still begins with it.
        // 12.50 is boxed as the double 12.5, and 12 as a 64-bit integer.
        const std::u16string_view word = NextWord();
        ravlex::String* text = ravlex::StringNewUtf16(word);
        if (word.find(u'.') != std::u16string_view::npos)
        {
            double real = 0.0;
            if (!ravlex::DoubleTryParse(text, real)) // signs, point, group commas, exponent
                real = 0.0;
            return ravlex::BoxValue(real);
        }
        int64_t integer = 0;
        // A lone minus sign gets this far, since NextToken takes it for a number; it does not
        // parse and becomes 0.
        if (!ravlex::Int64TryParse(text, integer))
            integer = 0;
        return ravlex::BoxValue(integer);
    }

    std::u16string_view units;
    size_t position = 0;
    int32_t depth = 0;
};

} // namespace

ravlex::Object* JsonReader::Deserialize(ravlex::String* text)
{
    if (text == nullptr)
        return nullptr;
    JsonCursor cursor(text);
    return cursor.ParseValue();
}

} // namespace game
