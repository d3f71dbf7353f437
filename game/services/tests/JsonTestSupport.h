// JsonTestSupport: what the JSON value tree's tests share: the shape of a tree in a notation of the tests' own, made
// without the tree's writers, the "Class: message" text of a raised script error, and texts to and from UTF-8.
#pragma once

#include "game/services/JsonArrayNode.h"
#include "game/services/JsonObjectNode.h"
#include "game/services/JsonPendingNode.h"
#include "game/services/JsonTextNode.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"

#include <string>

namespace json_test {

inline ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

inline std::string U8(const ravlex::String* text)
{
    return text == nullptr ? "<null>" : ravlex::StringToUtf8(text);
}

// {key=shape;key=shape} for an object, [shape,shape] for an array, 'text' for a leaf, ? for a placeholder, # for a
// bare node, null for none.
inline std::string Shape(game::JsonValueNode* node)
{
    if (node == nullptr)
        return "null";
    if (auto* object = dynamic_cast<game::JsonObjectNode*>(node)) {
        std::string out = "{";
        bool first = true;
        for (ravlex::DictionaryEntry entry : *object->Table()) {
            out += first ? "" : ";";
            first = false;
            out += U8(static_cast<ravlex::String*>(entry._key)) + "=" +
                   Shape(static_cast<game::JsonValueNode*>(entry._value));
        }
        return out + "}";
    }
    if (auto* array = dynamic_cast<game::JsonArrayNode*>(node)) {
        std::string out = "[";
        for (int32_t i = 0; i < array->Items()->Count(); ++i)
            out += (i > 0 ? "," : "") + Shape(array->Items()->get_Item(i));
        return out + "]";
    }
    if (auto* leaf = dynamic_cast<game::JsonTextNode*>(node))
        return "'" + U8(leaf->m_Value) + "'";
    if (dynamic_cast<game::JsonPendingNode*>(node) != nullptr)
        return "?";
    return "#";
}

template <class Action>
std::string RaisedBy(Action&& action)
{
    try {
        action();
    } catch (const ravlex::ScriptException& error) {
        return error.Get()->GetClass()->FullName() + ": " + U8(error.Get()->m_message);
    }
    return "nothing";
}

inline game::JsonTextNode* Leaf(const char* text)
{
    return ravlex::New<game::JsonTextNode>(S(text));
}

} // namespace json_test
