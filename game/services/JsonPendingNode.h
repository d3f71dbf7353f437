// JsonPendingNode: the placeholder a missing key or position reads as. It reads as empty, equals null, and attaches
// itself to its owner at its first assignment, building every missing level of a chain of reads.
#pragma once

#include "game/services/JsonValueNode.h"

namespace game {

struct JsonPendingNode : JsonValueNode {
    JsonValueNode* m_Owner = nullptr; // the node that was indexed; null once spent
    ravlex::String* m_Key = nullptr;  // null for a position access or a key read on an array

    JsonPendingNode() = default;
    explicit JsonPendingNode(JsonValueNode* owner) : m_Owner(owner) {}
    JsonPendingNode(JsonValueNode* owner, ravlex::String* key) : m_Owner(owner), m_Key(key) {}
    RAVLEX_STAMP_CONSTRUCTOR(JsonPendingNode, JsonValueNode)

    bool Equals(ravlex::Object* other) override;
    ravlex::String* ToString() override;
    void AddWithKey(ravlex::String* key, JsonValueNode* node) override;
    JsonValueNode* GetAt(int32_t index) override;
    void SetAt(int32_t index, JsonValueNode* node) override;
    JsonValueNode* GetByKey(ravlex::String* key) override;
    void SetByKey(ravlex::String* key, JsonValueNode* node) override;
    void Add(JsonValueNode* node) override;
    ravlex::String* ToIndentedString(ravlex::String* prefix) override;
    int32_t GetInt() override;
    void SetInt(int32_t value) override;
    float GetFloat() override;
    void SetFloat(float value) override;
    double GetDouble() override;
    void SetDouble(double value) override;
    bool GetBool() override;
    void SetBool(bool value) override;
    JsonArrayNode* AsArray() override;
    JsonObjectNode* AsObject() override;
    void AppendCompact(std::u16string&) override {}
    void AppendIndented(std::u16string&, std::u16string_view) override {}

    // Hands the value to the owner (by key, or appended when there is none) and forgets the owner; a spent
    // placeholder raises the runtime's null-reference error.
    void Attach(JsonValueNode* value);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonPendingNode)
