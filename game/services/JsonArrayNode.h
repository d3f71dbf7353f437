// JsonArrayNode: a JSON value tree's array, its children in order.
#pragma once

#include "game/services/JsonValueNode.h"

namespace game {

struct JsonArrayNode : JsonValueNode {
    ravlex::List<JsonValueNode*>* m_List = nullptr; // made on first use

    void AddWithKey(ravlex::String* key, JsonValueNode* node) override;
    JsonValueNode* GetAt(int32_t index) override;
    void SetAt(int32_t index, JsonValueNode* node) override;
    JsonValueNode* GetByKey(ravlex::String* key) override;
    void SetByKey(ravlex::String* key, JsonValueNode* node) override;
    int32_t Count() override;
    void Add(JsonValueNode* node) override;
    JsonValueNode* RemoveAt(int32_t index) override;
    JsonValueNode* Remove(JsonValueNode* node) override;
    ravlex::List<JsonValueNode*>* Children() override;
    void WriteBinary(ravlex::BinaryWriter* writer) override;
    void AppendCompact(std::u16string& out) override;
    void AppendIndented(std::u16string& out, std::u16string_view prefix) override;

    // Inserts at index, 0 to Count inclusive; any other index raises the runtime's range error.
    void Insert(int32_t index, JsonValueNode* node);
    ravlex::List<JsonValueNode*>* Items();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonArrayNode)
