// JsonArrayNode: children in order, the placeholders of positions past the end, and the array's texts and binary
// form.
#include "game/services/JsonArrayNode.h"

#include "game/names/ServiceNames.h"
#include "game/services/JsonPendingNode.h"

#include "kits/ravlex/BinaryReader.h"
#include "kits/ravlex/Exception.h"

namespace game {

// Creates the list on the first call and returns the same one afterwards. Mutating methods go
// through here, while Count reads m_List directly, so counting an untouched array allocates
// nothing.
ravlex::List<JsonValueNode*>* JsonArrayNode::Items()
{
    if (m_List == nullptr)
        m_List = ravlex::New<ravlex::List<JsonValueNode*>>();
    return m_List;
}

// The key is dropped: an array child can be found only by position, so this is a plain append.
void JsonArrayNode::AddWithKey(ravlex::String*, JsonValueNode* node)
{
    Items()->Add(node);
}

JsonValueNode* JsonArrayNode::GetAt(int32_t index)
{
    // An out-of-range read returns a keyless placeholder instead of raising. The placeholder does
    // not remember the index, so its first assignment appends: on an array of 2, GetAt(7) followed
    // by an assignment puts the value at position 2.
    if (index < 0 || index >= Count())
        return ravlex::New<JsonPendingNode>(this);
    return Items()->get_Item(index);
}

void JsonArrayNode::SetAt(int32_t index, JsonValueNode* node)
{
    // Positions are never padded. Setting index 5 on an array of 3 appends the node at index 3,
    // and a negative index appends too.
    if (index < 0 || index >= Count())
        Items()->Add(node);
    else
        Items()->set_Item(index, node);
}

JsonValueNode* JsonArrayNode::GetByKey(ravlex::String*)
{
    // No child can match a key, so the result is a fresh placeholder without one; assigning to it
    // appends through Add.
    return ravlex::New<JsonPendingNode>(this);
}

void JsonArrayNode::SetByKey(ravlex::String*, JsonValueNode* node)
{
    Items()->Add(node);
}

int32_t JsonArrayNode::Count()
{
    return m_List != nullptr ? m_List->Count() : 0;
}

void JsonArrayNode::Add(JsonValueNode* node)
{
    Items()->Add(node);
}

JsonValueNode* JsonArrayNode::RemoveAt(int32_t index)
{
    // A bad index gives null and leaves the list alone, unlike GetAt, which gives a placeholder.
    if (index < 0 || index >= Count())
        return nullptr;
    JsonValueNode* child = Items()->get_Item(index);
    // Later children move down one position, so the child has to be fetched before this call.
    Items()->RemoveAt(index);
    return child;
}

JsonValueNode* JsonArrayNode::Remove(JsonValueNode* node)
{
    ravlex::List<JsonValueNode*>* items = Items();
    for (int32_t i = 0; i < items->Count(); ++i) {
        // Matches by address, not by value, and takes out the first occurrence only. The loop
        // stops there because the removal has shifted the remaining indices.
        if (items->get_Item(i) == node) {
            items->RemoveAt(i);
            break;
        }
    }
    // The argument comes back whether or not it was found, so the result does not tell if anything
    // was removed.
    return node;
}

ravlex::List<JsonValueNode*>* JsonArrayNode::Children()
{
    // A new list on each call, so a caller may change the array while walking it. The nodes
    // themselves are shared, not copied.
    auto* children = ravlex::New<ravlex::List<JsonValueNode*>>();
    ravlex::List<JsonValueNode*>* items = Items();
    for (int32_t i = 0; i < items->Count(); ++i)
        children->Add(items->get_Item(i));
    return children;
}

void JsonArrayNode::WriteBinary(ravlex::BinaryWriter* writer)
{
    writer->Write(static_cast<uint8_t>(1));
    // JsonReadNode reads exactly this many nodes after the count, so each child must write one
    // complete node. An empty array is five bytes: the tag and a zero count.
    writer->Write(Count());
    ravlex::List<JsonValueNode*>* items = Items();
    for (int32_t i = 0; i < items->Count(); ++i)
        ravlex::NullCheck(items->get_Item(i))->WriteBinary(writer);
}

void JsonArrayNode::AppendCompact(std::u16string& out)
{
    // out may already hold the text of enclosing nodes, so the separator test measures from this
    // array's own start.
    const size_t start = out.size();
    AppendName(out, names::ArrayOpen);
    ravlex::List<JsonValueNode*>* items = Items();
    for (int32_t i = 0; i < items->Count(); ++i) {
        // The separator follows the length of the text so far: after a first child with an empty text, none.
        if (out.size() - start > 2)
            AppendName(out, names::ItemSeparator);
        ravlex::NullCheck(items->get_Item(i))->AppendCompact(out);
    }
    AppendName(out, names::ArrayClose);
}

void JsonArrayNode::AppendIndented(std::u16string& out, std::u16string_view prefix)
{
    const size_t start = out.size();
    // Children get their own, deeper prefix, and the caller's is kept for the closing line. With
    // prefix P, children start at P plus one step and grandchildren at P plus two.
    std::u16string inner(prefix);
    AppendName(inner, names::IndentStep);
    AppendName(out, names::ArrayOpen);
    ravlex::List<JsonValueNode*>* items = Items();
    for (int32_t i = 0; i < items->Count(); ++i) {
        if (out.size() - start > 3)
            AppendName(out, names::ItemSeparator);
        AppendName(out, names::LineBreak);
        out += inner;
        ravlex::NullCheck(items->get_Item(i))->AppendIndented(out, inner);
    }
    AppendName(out, names::LineBreak);
    out += prefix;
    AppendName(out, names::ArrayCloseIndented);
}

void JsonArrayNode::Insert(int32_t index, JsonValueNode* node)
{
    Items()->Insert(index, node);
}

} // namespace game

// Describes the class to the runtime. Items and the two Append methods are plain C++ members and
// are not listed.
RAVLEX_DEFINE_CLASS(game::JsonArrayNode, "Assembly-CSharp.dll", "TavixGame", "JsonArrayNode")
{
    b.Parent<game::JsonValueNode>();
    RAVLEX_FIELD(m_List, ravlex::FieldAttributes::Private);
    RAVLEX_VIRTUAL_METHOD(AddWithKey);
    RAVLEX_VIRTUAL_METHOD(GetAt);
    RAVLEX_VIRTUAL_METHOD(SetAt);
    RAVLEX_VIRTUAL_METHOD(GetByKey);
    RAVLEX_VIRTUAL_METHOD(SetByKey);
    RAVLEX_VIRTUAL_METHOD(Count);
    RAVLEX_VIRTUAL_METHOD(Add);
    RAVLEX_VIRTUAL_METHOD(RemoveAt);
    RAVLEX_VIRTUAL_METHOD(Remove);
    RAVLEX_VIRTUAL_METHOD(Children);
    RAVLEX_VIRTUAL_METHOD(WriteBinary);
    RAVLEX_METHODS(Insert);
}
