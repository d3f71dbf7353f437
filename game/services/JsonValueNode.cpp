// JsonValueNode: the bare node's neutral operations, the conversions every kind shares through its text, and the
// tree's static conversions, equality and escaping.
#include "game/services/JsonValueNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonPendingNode.h"
#include "game/services/JsonTextNode.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Stream.h"

namespace game {

namespace {

// Gives every node kind its default behaviour and builds the typed access on top of two virtual
// methods, GetText and SetText. The number and boolean getters parse what GetText returns, and the
// setters format a value and pass it to SetText, so a kind that overrides this pair gets all the
// conversions. Writing works the same way: ToString and ToIndentedString make one buffer and let
// the virtual append methods fill it. The static operations treat a JsonPendingNode as null.
ravlex::String* JsonNameText(const char* text)
{
    return ravlex::StringNew(text);
}

// An empty enumerator over a new empty list: what a leaf yields.
ravlex::IEnumerator* JsonEmptyEnumerator()
{
    return ravlex::New<ravlex::List<JsonValueNode*>>()->GetEnumerator();
}

} // namespace

bool JsonValueNode::Equals(ravlex::Object* other)
{
    return other == this;
}

// Built on identity just as Equals is; the two have to change together, or equal nodes could hash
// differently.
int32_t JsonValueNode::GetHashCode()
{
    return ravlex::ObjectIdentityHashCode(this);
}

ravlex::String* JsonValueNode::ToString()
{
    std::u16string out;
    AppendCompact(out);
    return ravlex::StringNewUtf16(out);
}

// Does nothing, so a kind that cannot hold children ignores an insertion instead of failing.
void JsonValueNode::AddWithKey(ravlex::String*, JsonValueNode*) {}

JsonValueNode* JsonValueNode::GetAt(int32_t)
{
    return nullptr;
}

void JsonValueNode::SetAt(int32_t, JsonValueNode*) {}

JsonValueNode* JsonValueNode::GetByKey(ravlex::String*)
{
    return nullptr;
}

void JsonValueNode::SetByKey(ravlex::String*, JsonValueNode*) {}

ravlex::String* JsonValueNode::GetText()
{
    return ravlex::StringEmpty();
}

void JsonValueNode::SetText(ravlex::String*) {}

int32_t JsonValueNode::Count()
{
    return 0;
}

void JsonValueNode::Add(JsonValueNode* node)
{
    // The empty key stands for no key. The call is virtual, so a kind that overrides only
    // AddWithKey receives plain additions too.
    AddWithKey(ravlex::StringEmpty(), node);
}

JsonValueNode* JsonValueNode::RemoveKey(ravlex::String*)
{
    return nullptr;
}

JsonValueNode* JsonValueNode::RemoveAt(int32_t)
{
    return nullptr;
}

JsonValueNode* JsonValueNode::Remove(JsonValueNode* node)
{
    // Hands back the node it was given, although nothing was held or removed.
    return node;
}

ravlex::List<JsonValueNode*>* JsonValueNode::Children()
{
    return ravlex::New<ravlex::List<JsonValueNode*>>();
}

ravlex::String* JsonValueNode::ToIndentedString(ravlex::String* prefix)
{
    std::u16string out;
    // A null prefix counts as an empty one.
    AppendIndented(out, prefix != nullptr ? prefix->View() : std::u16string_view());
    return ravlex::StringNewUtf16(out);
}

// Works on the fixed base text and never on the node's own value. Only the view shrinks at each
// end, and one string is made from what remains.
ravlex::String* JsonValueNode::UnquotedBaseText()
{
    std::u16string units;
    AppendName(units, names::BaseNodeText);
    std::u16string_view text = units;
    // The empty test ends the loop for a text made of nothing but quotes.
    while (!text.empty() && text.front() == u'"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u'"')
        text.remove_suffix(1);
    return ravlex::StringNewUtf16(text);
}

int32_t JsonValueNode::GetInt()
{
    int32_t value = 0;
    ravlex::String* text = GetText();
    // A missing text, one that is not an integer and one out of range all give 0: 3000000000 does
    // not fit 32 bits and so reads as 0.
    if (text == nullptr || !ravlex::Int32TryParse(text, value))
        return 0;
    return value;
}

void JsonValueNode::SetInt(int32_t value)
{
    // On a bare node SetText does nothing, so the value is dropped and GetInt still returns 0.
    SetText(ravlex::Int32ToString(value));
}

float JsonValueNode::GetFloat()
{
    float value = 0;
    ravlex::String* text = GetText();
    // The Any style also takes a fraction, an exponent and group separators, so 1e3 reads as 1000.
    if (text == nullptr || !ravlex::SingleTryParse(text, ravlex::NumberStyles::Any, value))
        return 0;
    return value;
}

void JsonValueNode::SetFloat(float value)
{
    SetText(ravlex::SingleToString(value));
}

double JsonValueNode::GetDouble()
{
    double value = 0;
    ravlex::String* text = GetText();
    if (text == nullptr || !ravlex::DoubleTryParse(text, ravlex::NumberStyles::Any, value))
        return 0;
    return value;
}

void JsonValueNode::SetDouble(double value)
{
    SetText(ravlex::DoubleToString(value));
}

bool JsonValueNode::GetBool()
{
    ravlex::String* text = GetText();
    if (text == nullptr)
        return false;
    // Trimming serves only the comparison with the two words; the last test uses the text as it
    // was.
    ravlex::String* trimmed = ravlex::StringTrim(text);
    if (ravlex::StringEquals(trimmed, JsonNameText(names::TrueText), ravlex::StringComparison::OrdinalIgnoreCase))
        return true;
    if (ravlex::StringEquals(trimmed, JsonNameText(names::FalseText), ravlex::StringComparison::OrdinalIgnoreCase))
        return false;
    // Any other text is true when it holds anything at all, blanks included.
    return text->Length() > 0;
}

void JsonValueNode::SetBool(bool value)
{
    SetText(JsonNameText(value ? names::TrueText : names::FalseText));
}

JsonArrayNode* JsonValueNode::AsArray()
{
    // Gives null for any other kind rather than raising, so callers can use it as a type test.
    return dynamic_cast<JsonArrayNode*>(this);
}

JsonObjectNode* JsonValueNode::AsObject()
{
    return dynamic_cast<JsonObjectNode*>(this);
}

void JsonValueNode::AppendCompact(std::u16string& out)
{
    AppendName(out, names::BaseNodeText);
}

void JsonValueNode::AppendIndented(std::u16string& out, std::u16string_view)
{
    AppendName(out, names::BaseNodeText);
}

// Not virtual: it picks the enumerator by the node's kind, so a new container kind would need its
// own branch here or would iterate as empty.
ravlex::IEnumerator* JsonValueNode::GetEnumerator()
{
    if (auto* array = dynamic_cast<JsonArrayNode*>(this))
        return array->Items()->GetEnumerator();
    if (auto* object = dynamic_cast<JsonObjectNode*>(this))
        return object->Table()->GetEnumerator();
    return JsonEmptyEnumerator();
}

JsonValueNode* JsonValueNode::FromText(ravlex::String* text)
{
    return ravlex::New<JsonTextNode>(text);
}

ravlex::String* JsonValueNode::ToText(JsonValueNode* node)
{
    // A plain null test would let a placeholder through; op_Equality counts it as null. GetText is
    // not reached when the node is null.
    return op_Equality(node, nullptr) ? nullptr : node->GetText();
}

bool JsonValueNode::op_Equality(JsonValueNode* a, ravlex::Object* b)
{
    // Covers two nulls as well, so below this line at most one side is null.
    if (a == b)
        return true;
    // Only a placeholder equals null. Two different placeholders are not equal to each other,
    // since neither side is null and they fall through to false.
    if (b == nullptr)
        return dynamic_cast<JsonPendingNode*>(a) != nullptr;
    if (a == nullptr)
        return dynamic_cast<JsonPendingNode*>(b) != nullptr;
    return false;
}

bool JsonValueNode::Exists(JsonValueNode* node)
{
    return !op_Equality(node, nullptr);
}

ravlex::String* JsonValueNode::Escape(ravlex::String* text)
{
    std::u16string out;
    AppendEscaped(out, text);
    return ravlex::StringNewUtf16(out);
}

void JsonValueNode::AppendName(std::u16string& out, const char* utf8)
{
    for (const char* at = utf8; *at != 0; ++at) {
        // From the first byte beyond ASCII the whole rest is converted in one call. ASCII bytes
        // never occur inside a multi-byte UTF-8 sequence, so the rest starts at a sequence's first
        // byte.
        if (static_cast<unsigned char>(*at) >= 0x80) {
            out += ravlex::Utf8ToUtf16(at);
            return;
        }
        out += static_cast<char16_t>(*at);
    }
}

void JsonValueNode::AppendEscaped(std::u16string& out, const ravlex::String* text)
{
    ravlex::NullCheck(text);
    // Works unit by unit, so surrogate pairs pass through intact, as do the slash and control
    // characters that have no case below.
    for (char16_t unit : text->View()) {
        switch (unit) {
        case u'"': AppendName(out, names::EscapedQuote); break;
        case u'\\': AppendName(out, names::EscapedBackslash); break;
        case u'\b': AppendName(out, names::EscapedBackspace); break;
        case u'\f': AppendName(out, names::EscapedFormFeed); break;
        case u'\n': AppendName(out, names::EscapedLineFeed); break;
        case u'\r': AppendName(out, names::EscapedCarriageReturn); break;
        case u'\t': AppendName(out, names::EscapedTab); break;
        default: out += unit; break;
        }
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::JsonValueNode, "Assembly-CSharp.dll", "TavixGame", "JsonValueNode")
{
    using T = game::JsonValueNode;
    // The virtual methods stand in the same order as in the header, where it is the slot order.
    // AppendCompact and AppendIndented are not listed, so they are reachable from C++ only.
    b.VirtualMethod("Equals", &T::Equals);
    b.VirtualMethod("GetHashCode", &T::GetHashCode);
    b.VirtualMethod("ToString", &T::ToString);
    RAVLEX_VIRTUAL_METHOD(AddWithKey);
    RAVLEX_VIRTUAL_METHOD(GetAt);
    RAVLEX_VIRTUAL_METHOD(SetAt);
    RAVLEX_VIRTUAL_METHOD(GetByKey);
    RAVLEX_VIRTUAL_METHOD(SetByKey);
    RAVLEX_VIRTUAL_METHOD(GetText);
    RAVLEX_VIRTUAL_METHOD(SetText);
    RAVLEX_VIRTUAL_METHOD(Count);
    RAVLEX_VIRTUAL_METHOD(Add);
    RAVLEX_VIRTUAL_METHOD(RemoveKey);
    RAVLEX_VIRTUAL_METHOD(RemoveAt);
    RAVLEX_VIRTUAL_METHOD(Remove);
    RAVLEX_VIRTUAL_METHOD(Children);
    RAVLEX_VIRTUAL_METHOD(ToIndentedString);
    RAVLEX_VIRTUAL_METHOD(UnquotedBaseText);
    RAVLEX_VIRTUAL_METHOD(GetInt);
    RAVLEX_VIRTUAL_METHOD(SetInt);
    RAVLEX_VIRTUAL_METHOD(GetFloat);
    RAVLEX_VIRTUAL_METHOD(SetFloat);
    RAVLEX_VIRTUAL_METHOD(GetDouble);
    RAVLEX_VIRTUAL_METHOD(SetDouble);
    RAVLEX_VIRTUAL_METHOD(GetBool);
    RAVLEX_VIRTUAL_METHOD(SetBool);
    RAVLEX_VIRTUAL_METHOD(AsArray);
    RAVLEX_VIRTUAL_METHOD(AsObject);
    RAVLEX_VIRTUAL_METHOD(WriteBinary);
    RAVLEX_METHODS(GetEnumerator, FromText, ToText, op_Equality, op_Inequality, Exists, Escape, Parse, SaveToStream,
                   ReadBinary, LoadFromStream, LoadFromFile, LoadFromBase64, LoadFromCompressedStream,
                   LoadFromCompressedFile, LoadFromCompressedBase64, SaveToPreferences);
}
