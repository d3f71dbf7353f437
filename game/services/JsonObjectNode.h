// JsonObjectNode: a JSON value tree's object, its entries in insertion order (a freed entry's slot is reused first).
#pragma once

#include "game/services/JsonValueNode.h"

namespace ravlex {
struct Hashtable;
}

namespace game {

struct JsonObjectNode : JsonValueNode {
    ravlex::Hashtable* m_Dict = nullptr; // key text (ordinal) -> child node; made on first use

    void AddWithKey(ravlex::String* key, JsonValueNode* node) override;
    JsonValueNode* GetAt(int32_t index) override;
    void SetAt(int32_t index, JsonValueNode* node) override;
    JsonValueNode* GetByKey(ravlex::String* key) override;
    void SetByKey(ravlex::String* key, JsonValueNode* node) override;
    int32_t Count() override;
    void Add(JsonValueNode* node) override;
    JsonValueNode* RemoveKey(ravlex::String* key) override;
    JsonValueNode* RemoveAt(int32_t index) override;
    JsonValueNode* Remove(JsonValueNode* node) override;
    ravlex::List<JsonValueNode*>* Children() override;
    void WriteBinary(ravlex::BinaryWriter* writer) override;
    void AppendCompact(std::u16string& out) override;
    void AppendIndented(std::u16string& out, std::u16string_view prefix) override;

    ravlex::Hashtable* Table();
    // The key at enumeration position index; null out of range.
    ravlex::String* KeyAt(int32_t index);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonObjectNode)
