// JsonValueParser: one pass over the text's units with a quote mode, the value and key buffers and a stack of the
// open containers. Every leaf is a text node holding the characters as read; white space outside quotes is dropped.
#include "game/services/JsonValueParser.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonTextNode.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Stack.h"
#include "kits/ravlex/StringOperations.h"

#include <string>

namespace game {

namespace {

// Builds a tree of nodes from JSON text in a single loop, without recursion. Characters gather in
// a token; a colon turns the token into the pending key, and a comma or a closing bracket stores
// it as a leaf in the current container. An opening bracket links the new container to its parent
// at once and makes it current, and a closing one returns to the container below it on the stack.
// For {"a":[1,2]} the array is linked under a, the comma stores 1, the bracket stores 2, and the
// object is returned.
bool JsonIsTrimmedWhite(char16_t unit)
{
    return ravlex::CharIsWhiteSpace(unit);
}

std::u16string JsonTrimmed(const std::u16string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && JsonIsTrimmedWhite(text[first]))
        ++first;
    // Stopping at first keeps the length from going negative: an all-white text ends with both
    // equal and gives an empty string. For two spaces, ab and one space, first is 2 and last is 4.
    while (last > first && JsonIsTrimmedWhite(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

[[noreturn]] void JsonRaiseParseError(const std::string& message)
{
    ravlex::Raise<ravlex::Exception>(message.c_str());
}

// A leaf holding the token goes to an array, or under a non-empty key to any other container; else it is dropped.
void JsonStoreValue(JsonValueNode* current, const std::u16string& key, const std::u16string& token)
{
    JsonValueNode* leaf = ravlex::New<JsonTextNode>(ravlex::StringNewUtf16(token));
    // An array ignores the key, so only other containers need a non-empty one.
    if (dynamic_cast<JsonArrayNode*>(current) != nullptr)
        current->Add(leaf);
    else if (!key.empty())
        ravlex::NullCheck(current)->AddWithKey(ravlex::StringNewUtf16(key), leaf);
}

} // namespace

JsonValueNode* JsonValueNode::Parse(ravlex::String* text)
{
    // A null text raises here, unlike JsonReader::Deserialize, which answers it with null.
    std::u16string_view units = ravlex::NullCheck(text)->View();
    auto* stack = ravlex::New<ravlex::Stack<JsonValueNode*>>();
    JsonValueNode* current = nullptr;
    std::u16string token;
    std::u16string tokenName;
    bool quoteMode = false;

    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        switch (unit) {
        case u'"':
            // The quote itself is not kept, so "12" and 12 give the same leaf. An escaped quote
            // never gets here, because the backslash case consumes it.
            quoteMode = !quoteMode;
            break;
        // Raw line breaks are dropped inside quotes too; a token gets one only through an escape.
        case u'\n':
        case u'\r':
            break;
        case u' ':
        case u'\t':
            if (quoteMode)
                token += unit;
            break;
        case u'\\':
            // Moves on to the escaped unit, which outside quotes is skipped together with the
            // backslash.
            ++i;
            if (!quoteMode)
                break;
            // The runtime's index errors: a backslash ending the text, a code with fewer than four digits left.
            switch (ravlex::StringCharAt(text, static_cast<int32_t>(i))) {
            case u'b': token += u'\b'; break;
            case u'f': token += u'\f'; break;
            case u'n': token += u'\n'; break;
            case u'r': token += u'\r'; break;
            case u't': token += u'\t'; break;
            case u'u': {
                ravlex::String* digits = ravlex::StringSubstring(text, static_cast<int32_t>(i + 1), 4);
                token += static_cast<char16_t>(ravlex::Int32Parse(digits, ravlex::NumberStyles::AllowHexSpecifier));
                // The index now stands on the last digit, and the loop's own step moves past it.
                // With u at index 5 the digits are 6 to 9, and the next unit read is 10.
                i += 4;
                break;
            }
            // Any other unit stands for itself, which covers the escaped quote, backslash and
            // slash.
            default: token += units[i]; break;
            }
            break;
        case u':':
            if (quoteMode) {
                token += unit;
            } else {
                tokenName = token;
                token.clear();
            }
            break;
        case u',':
            if (quoteMode) {
                token += unit;
            } else {
                // The token is also empty right after a nested container has closed: in [[1],2]
                // the first outer comma has nothing to store, as the inner array was linked when
                // it opened.
                if (!token.empty())
                    JsonStoreValue(current, tokenName, token);
                tokenName.clear();
                token.clear();
            }
            break;
        case u'{':
        case u'[': {
            if (quoteMode) {
                token += unit;
                break;
            }
            // The writers recurse once a level, so a parsed tree never nests past what they can write.
            if (stack->Count() >= names::kJsonDepthLimit)
                JsonRaiseParseError(std::string(names::kJsonTextTooDeep) + std::to_string(stack->Count() + 1) +
                                    names::kJsonAtCharacter + std::to_string(i));
            JsonValueNode* container = unit == u'{' ? static_cast<JsonValueNode*>(ravlex::New<JsonObjectNode>())
                                                    : static_cast<JsonValueNode*>(ravlex::New<JsonArrayNode>());
            stack->Push(container);
            // The root has no parent to be linked to. Any other container is linked while still
            // empty and filled in place afterwards.
            if (!op_Equality(current, nullptr)) {
                const std::u16string name = JsonTrimmed(tokenName);
                if (dynamic_cast<JsonArrayNode*>(current) != nullptr)
                    current->Add(container);
                else if (!name.empty())
                    current->AddWithKey(ravlex::StringNewUtf16(name), container);
            }
            // The key belonged to this container, so it must not carry over to the first value
            // inside.
            tokenName.clear();
            token.clear();
            current = container;
            break;
        }
        case u'}':
        case u']':
            if (quoteMode) {
                token += unit;
                break;
            }
            if (stack->Count() == 0)
                JsonRaiseParseError(names::ParseErrorExtraClose);
            stack->Pop();
            // The last value before a closing bracket has no comma after it, so it is stored here,
            // while current is still the container being closed.
            if (!token.empty())
                JsonStoreValue(current, JsonTrimmed(tokenName), token);
            tokenName.clear();
            token.clear();
            // When the root closes the stack is empty and current stays on it, which is how the
            // root becomes the result.
            if (stack->Count() > 0)
                current = stack->Peek();
            break;
        default:
            token += unit;
            break;
        }
    }
    if (quoteMode)
        JsonRaiseParseError(names::ParseErrorOpenQuote);
    return current;
}

JsonValueNode* JsonValueParser::Parse(ravlex::String* text)
{
    // Only forwards, so both entry points follow the same rules and raise the same errors.
    return JsonValueNode::Parse(text);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::JsonValueParser, "Assembly-CSharp.dll", "TavixGame", "JsonValueParser")
{
    RAVLEX_METHODS(Parse);
}
