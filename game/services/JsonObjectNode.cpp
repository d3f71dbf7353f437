// JsonObjectNode: entries by key in enumeration order, the fresh keys of keyless adds, and the object's texts and
// binary form.
#include "game/services/JsonObjectNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonPendingNode.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Guid.h"
#include "kits/ravlex/Hashtable.h"

namespace game {

namespace {

// A fresh key: a random 128-bit identifier as lower-case 8-4-4-4-12 hexadecimal digits.
ravlex::String* JsonFreshKey()
{
    return ravlex::StringToLowerInvariant(ravlex::Guid::NewGuid().ToString());
}

} // namespace

// Creates the table on first use. Count bypasses it and reads m_Dict, so an object that is merely
// counted stays without one.
ravlex::Hashtable* JsonObjectNode::Table()
{
    if (m_Dict == nullptr)
        m_Dict = ravlex::New<ravlex::Hashtable>();
    return m_Dict;
}

// Walks the keys from the start, so the cost grows with index, and an index loop over a large
// object is quadratic. A position holds only until entries are added or removed.
ravlex::String* JsonObjectNode::KeyAt(int32_t index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    int32_t position = 0;
    for (ravlex::Object* key : Table()->Keys()) {
        if (position++ == index)
            return static_cast<ravlex::String*>(key);
    }
    return nullptr;
}

void JsonObjectNode::AddWithKey(ravlex::String* key, JsonValueNode* node)
{
    // A keyless entry gets a fresh key so that several of them can coexist instead of replacing
    // one another. A key already present is overwritten: adding "a" twice leaves one entry holding
    // the second node.
    if (ravlex::StringIsNullOrEmpty(key))
        key = JsonFreshKey();
    Table()->set_Item(key, node);
}

JsonValueNode* JsonObjectNode::GetAt(int32_t index)
{
    // Out of range gives a plain null, not the placeholder that GetByKey returns, so the result
    // must be checked before use.
    ravlex::String* key = KeyAt(index);
    return key != nullptr ? static_cast<JsonValueNode*>(Table()->get_Item(key)) : nullptr;
}

void JsonObjectNode::SetAt(int32_t index, JsonValueNode* node)
{
    // Replaces the value under the existing key. An index out of range does nothing; there is no
    // key to store the node under, and the array's append has no counterpart here.
    if (ravlex::String* key = KeyAt(index))
        Table()->set_Item(key, node);
}

JsonValueNode* JsonObjectNode::GetByKey(ravlex::String* key)
{
    // Reading a missing key adds nothing to the table. The placeholder keeps this object and the
    // key, and its first assignment stores the value here through AddWithKey. A null key skips the
    // lookup and yields a keyless placeholder, whose value would arrive through Add under a fresh
    // key.
    if (key != nullptr && Table()->ContainsKey(key))
        return static_cast<JsonValueNode*>(Table()->get_Item(key));
    return ravlex::New<JsonPendingNode>(this, key);
}

void JsonObjectNode::SetByKey(ravlex::String* key, JsonValueNode* node)
{
    // Unlike AddWithKey, the key is used as given, with no fresh key for an empty one.
    Table()->set_Item(key, node);
}

int32_t JsonObjectNode::Count()
{
    return m_Dict != nullptr ? m_Dict->Count() : 0;
}

void JsonObjectNode::Add(JsonValueNode* node)
{
    AddWithKey(ravlex::StringEmpty(), node);
}

JsonValueNode* JsonObjectNode::RemoveKey(ravlex::String* key)
{
    if (key == nullptr || !Table()->ContainsKey(key))
        return nullptr;
    // The child is read before the removal, since the entry is gone afterwards.
    auto* child = static_cast<JsonValueNode*>(Table()->get_Item(key));
    Table()->Remove(key);
    return child;
}

JsonValueNode* JsonObjectNode::RemoveAt(int32_t index)
{
    // The position is turned into a key first, because the table removes by key only.
    ravlex::String* key = KeyAt(index);
    return key != nullptr ? RemoveKey(key) : nullptr;
}

JsonValueNode* JsonObjectNode::Remove(JsonValueNode* node)
{
    for (ravlex::DictionaryEntry entry : *Table()) {
        // Compares with the node equality operator, where the array compares addresses.
        if (op_Equality(static_cast<JsonValueNode*>(entry._value), node)) {
            Table()->Remove(entry._key);
            // Returning at once matters: the table has just changed, so the enumeration must not
            // continue. Only the first match goes, and a null result means that nothing matched.
            return node;
        }
    }
    return nullptr;
}

ravlex::List<JsonValueNode*>* JsonObjectNode::Children()
{
    // A separate list of the values, without their keys; editing it leaves the table as it was,
    // but the nodes are shared.
    auto* children = ravlex::New<ravlex::List<JsonValueNode*>>();
    for (ravlex::Object* value : Table()->Values())
        children->Add(static_cast<JsonValueNode*>(value));
    return children;
}

void JsonObjectNode::WriteBinary(ravlex::BinaryWriter* writer)
{
    writer->Write(static_cast<uint8_t>(2));
    // The reader expects exactly this many key and value pairs, each key before its value. An
    // empty object is five bytes: the tag and a zero count.
    writer->Write(Count());
    for (ravlex::DictionaryEntry entry : *Table()) {
        writer->Write(static_cast<ravlex::String*>(entry._key));
        // A null value raises here, after the tag, the count and the earlier entries have already
        // gone to the writer.
        ravlex::NullCheck(static_cast<JsonValueNode*>(entry._value))->WriteBinary(writer);
    }
}

void JsonObjectNode::AppendCompact(std::u16string& out)
{
    // Taken before the opening text, so that what enclosing nodes have written does not count in
    // the separator test.
    const size_t start = out.size();
    AppendName(out, names::ObjectOpen);
    for (ravlex::DictionaryEntry entry : *Table()) {
        // The separator follows the length of the text so far, not the entry's index.
        if (out.size() - start > 2)
            AppendName(out, names::ItemSeparator);
        AppendName(out, names::QuoteText);
        AppendEscaped(out, static_cast<ravlex::String*>(entry._key));
        AppendName(out, names::KeyValueSeparator);
        ravlex::NullCheck(static_cast<JsonValueNode*>(entry._value))->AppendCompact(out);
    }
    AppendName(out, names::ObjectClose);
}

void JsonObjectNode::AppendIndented(std::u16string& out, std::u16string_view prefix)
{
    const size_t start = out.size();
    // A copy, so nested values indent one step deeper while the closing line still uses the
    // caller's prefix.
    std::u16string inner(prefix);
    AppendName(inner, names::IndentStep);
    AppendName(out, names::ObjectOpenIndented);
    for (ravlex::DictionaryEntry entry : *Table()) {
        if (out.size() - start > 3)
            AppendName(out, names::ItemSeparator);
        AppendName(out, names::LineBreak);
        out += inner;
        AppendName(out, names::QuoteText);
        AppendEscaped(out, static_cast<ravlex::String*>(entry._key));
        AppendName(out, names::KeyValueSeparatorIndented);
        ravlex::NullCheck(static_cast<JsonValueNode*>(entry._value))->AppendIndented(out, inner);
    }
    AppendName(out, names::LineBreak);
    out += prefix;
    AppendName(out, names::ObjectClose);
}

} // namespace game

// Describes the class to the runtime; Table, KeyAt and the two Append methods stay plain C++
// members.
RAVLEX_DEFINE_CLASS(game::JsonObjectNode, "Assembly-CSharp.dll", "TavixGame", "JsonObjectNode")
{
    b.Parent<game::JsonValueNode>();
    RAVLEX_FIELD(m_Dict, ravlex::FieldAttributes::Private);
    RAVLEX_VIRTUAL_METHOD(AddWithKey);
    RAVLEX_VIRTUAL_METHOD(GetAt);
    RAVLEX_VIRTUAL_METHOD(SetAt);
    RAVLEX_VIRTUAL_METHOD(GetByKey);
    RAVLEX_VIRTUAL_METHOD(SetByKey);
    RAVLEX_VIRTUAL_METHOD(Count);
    RAVLEX_VIRTUAL_METHOD(Add);
    RAVLEX_VIRTUAL_METHOD(RemoveKey);
    RAVLEX_VIRTUAL_METHOD(RemoveAt);
    RAVLEX_VIRTUAL_METHOD(Remove);
    RAVLEX_VIRTUAL_METHOD(Children);
    RAVLEX_VIRTUAL_METHOD(WriteBinary);
}
