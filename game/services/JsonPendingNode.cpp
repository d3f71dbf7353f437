// JsonPendingNode: reads as an empty leaf and equal to null; each assigning operation builds the container the
// assignment implies and attaches it through the owner.
#include "game/services/JsonPendingNode.h"

#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonTextNode.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Goes through AddWithKey, so a null or empty key becomes a fresh one.
JsonObjectNode* JsonObjectHolding(ravlex::String* key, JsonValueNode* node)
{
    auto* object = ravlex::New<JsonObjectNode>();
    object->AddWithKey(key, node);
    return object;
}

JsonArrayNode* JsonArrayHolding(JsonValueNode* node)
{
    auto* array = ravlex::New<JsonArrayNode>();
    array->Add(node);
    return array;
}

} // namespace

// Owners may be placeholders themselves, which is how a chain gets built. For root["a"]["b"] set
// to 5, the "b" placeholder calls AddWithKey on the "a" placeholder, which wraps the leaf in a new
// object and attaches that to root under "a".
void JsonPendingNode::Attach(JsonValueNode* value)
{
    JsonValueNode* owner = ravlex::NullCheck(m_Owner);
    // Without a key the value goes to Add: an array appends it, an object files it under a fresh
    // key.
    if (m_Key == nullptr)
        owner->Add(value);
    else
        owner->AddWithKey(m_Key, value);
    // Cleared only after the owner has taken the value. From then on the placeholder is detached,
    // and a further assignment raises at the null check above; index the tree again to reach the
    // new node.
    m_Owner = nullptr;
}

// Two placeholders for the same missing key are not equal to each other; only null and the object
// itself match.
bool JsonPendingNode::Equals(ravlex::Object* other)
{
    return other == nullptr || other == this;
}

ravlex::String* JsonPendingNode::ToString()
{
    return ravlex::StringEmpty();
}

void JsonPendingNode::AddWithKey(ravlex::String* key, JsonValueNode* node)
{
    Attach(JsonObjectHolding(key, node));
}

JsonValueNode* JsonPendingNode::GetAt(int32_t)
{
    // The new placeholder is owned by this one, so reading deeper changes nothing in the tree
    // until something is assigned.
    return ravlex::New<JsonPendingNode>(this);
}

void JsonPendingNode::SetAt(int32_t, JsonValueNode* node)
{
    // The index is ignored: SetAt(4, node) builds a one-element array with node at position 0.
    Attach(JsonArrayHolding(node));
}

JsonValueNode* JsonPendingNode::GetByKey(ravlex::String* key)
{
    return ravlex::New<JsonPendingNode>(this, key);
}

void JsonPendingNode::SetByKey(ravlex::String* key, JsonValueNode* node)
{
    Attach(JsonObjectHolding(key, node));
}

void JsonPendingNode::Add(JsonValueNode* node)
{
    Attach(JsonArrayHolding(node));
}

ravlex::String* JsonPendingNode::ToIndentedString(ravlex::String*)
{
    return ravlex::StringEmpty();
}

// Reading a number is not passive. It attaches a zero leaf, so the owner's Count grows by one and
// the key exists afterwards. It also spends the placeholder, so a second GetInt on it raises.
int32_t JsonPendingNode::GetInt()
{
    Attach(ravlex::New<JsonTextNode>(0));
    return 0;
}

void JsonPendingNode::SetInt(int32_t value)
{
    Attach(ravlex::New<JsonTextNode>(value));
}

float JsonPendingNode::GetFloat()
{
    // As with GetInt, the read stores its default and spends the placeholder; the float literal
    // builds the leaf from a single.
    Attach(ravlex::New<JsonTextNode>(0.0f));
    return 0;
}

void JsonPendingNode::SetFloat(float value)
{
    Attach(ravlex::New<JsonTextNode>(value));
}

double JsonPendingNode::GetDouble()
{
    Attach(ravlex::New<JsonTextNode>(0.0));
    return 0;
}

void JsonPendingNode::SetDouble(double value)
{
    Attach(ravlex::New<JsonTextNode>(value));
}

bool JsonPendingNode::GetBool()
{
    // Even a boolean test writes a false leaf into the owner.
    Attach(ravlex::New<JsonTextNode>(false));
    return false;
}

void JsonPendingNode::SetBool(bool value)
{
    Attach(ravlex::New<JsonTextNode>(value));
}

JsonArrayNode* JsonPendingNode::AsArray()
{
    auto* array = ravlex::New<JsonArrayNode>();
    // Attached while still empty, then returned: the owner holds this same array, so what the
    // caller adds later shows up in the tree.
    Attach(array);
    return array;
}

JsonObjectNode* JsonPendingNode::AsObject()
{
    auto* object = ravlex::New<JsonObjectNode>();
    // The owner keeps this very object, so entries added through the returned pointer become part
    // of the tree.
    Attach(object);
    return object;
}

} // namespace game

// Both the keyless and the keyed constructor are described to the runtime, along with the
// overrides that differ from the base node.
RAVLEX_DEFINE_CLASS(game::JsonPendingNode, "Assembly-CSharp.dll", "TavixGame", "JsonPendingNode")
{
    using T = game::JsonPendingNode;
    b.Parent<game::JsonValueNode>();
    RAVLEX_FIELD(m_Owner, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Key, ravlex::FieldAttributes::Private);
    b.Constructor<game::JsonValueNode*>();
    b.Constructor<game::JsonValueNode*, ravlex::String*>();
    b.VirtualMethod("Equals", &T::Equals);
    b.VirtualMethod("ToString", &T::ToString);
    RAVLEX_VIRTUAL_METHOD(AddWithKey);
    RAVLEX_VIRTUAL_METHOD(GetAt);
    RAVLEX_VIRTUAL_METHOD(SetAt);
    RAVLEX_VIRTUAL_METHOD(GetByKey);
    RAVLEX_VIRTUAL_METHOD(SetByKey);
    RAVLEX_VIRTUAL_METHOD(Add);
    RAVLEX_VIRTUAL_METHOD(ToIndentedString);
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
    RAVLEX_METHODS(Attach);
}
