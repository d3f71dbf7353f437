// JsonTextNode: a JSON value tree's leaf, whose value (a number and a boolean too) is its text.
#pragma once

#include "game/services/JsonValueNode.h"

namespace game {

struct JsonTextNode : JsonValueNode {
    ravlex::String* m_Value = nullptr; // null only when made from a null text

    JsonTextNode() = default;
    explicit JsonTextNode(ravlex::String* text) : m_Value(text) {}
    explicit JsonTextNode(int32_t value);
    explicit JsonTextNode(float value);
    explicit JsonTextNode(double value);
    explicit JsonTextNode(bool value);
    RAVLEX_STAMP_CONSTRUCTOR(JsonTextNode, JsonValueNode)

    ravlex::String* GetText() override { return m_Value; }
    void SetText(ravlex::String* text) override { m_Value = text; }
    void WriteBinary(ravlex::BinaryWriter* writer) override;
    void AppendCompact(std::u16string& out) override;
    void AppendIndented(std::u16string& out, std::u16string_view prefix) override;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonTextNode)
