// JsonValueNode: the base of the game's JSON value trees, whose every value is held as text, and the tree's
// static operations: the text parser's entry, the conversions and equality the game's code uses, and the binary
// form's readers and loaders.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <string>

namespace ravlex {
struct BinaryReader;
struct BinaryWriter;
struct Stream;
} // namespace ravlex

namespace game {

struct JsonArrayNode;
struct JsonObjectNode;

// A bare node can be made; every operation on it is the neutral default. The virtual operations are declared in
// the order of their slots after the four of the base object.
struct JsonValueNode : ravlex::Object {
    JsonValueNode() = default;
    RAVLEX_STAMP_CONSTRUCTOR(JsonValueNode, ravlex::Object)

    // Identity: a node equals only itself (JsonPendingNode also equals null).
    virtual bool Equals(ravlex::Object* other);
    virtual int32_t GetHashCode();
    // The compact text.
    virtual ravlex::String* ToString();

    virtual void AddWithKey(ravlex::String* key, JsonValueNode* node);
    virtual JsonValueNode* GetAt(int32_t index);
    virtual void SetAt(int32_t index, JsonValueNode* node);
    virtual JsonValueNode* GetByKey(ravlex::String* key);
    virtual void SetByKey(ravlex::String* key, JsonValueNode* node);
    virtual ravlex::String* GetText();
    virtual void SetText(ravlex::String* text);
    virtual int32_t Count();
    virtual void Add(JsonValueNode* node);
    virtual JsonValueNode* RemoveKey(ravlex::String* key);
    virtual JsonValueNode* RemoveAt(int32_t index);
    virtual JsonValueNode* Remove(JsonValueNode* node);
    // A new list of the node's values in order; empty for a leaf.
    virtual ravlex::List<JsonValueNode*>* Children();
    virtual ravlex::String* ToIndentedString(ravlex::String* prefix);
    virtual ravlex::String* UnquotedBaseText();
    virtual int32_t GetInt();
    virtual void SetInt(int32_t value);
    virtual float GetFloat();
    virtual void SetFloat(float value);
    virtual double GetDouble();
    virtual void SetDouble(double value);
    virtual bool GetBool();
    virtual void SetBool(bool value);
    virtual JsonArrayNode* AsArray();
    virtual JsonObjectNode* AsObject();
    // The tagged binary form. A bare node, like a placeholder, is an empty text leaf, so a container's count
    // always matches the nodes that follow it.
    virtual void WriteBinary(ravlex::BinaryWriter* writer);

    // The compact and indented texts appended to out; ToString and ToIndentedString wrap these, so a deep tree is
    // written into one buffer.
    virtual void AppendCompact(std::u16string& out);
    virtual void AppendIndented(std::u16string& out, std::u16string_view prefix);

    // Direct iteration: an array's children, an object's entries as boxed key and value pairs, nothing else.
    ravlex::IEnumerator* GetEnumerator();

    // A new text leaf holding the text; the text of a node, null for none and for a placeholder.
    static JsonValueNode* FromText(ravlex::String* text);
    static ravlex::String* ToText(JsonValueNode* node);
    // Node equality: the same instance, or null against a placeholder from either side.
    static bool op_Equality(JsonValueNode* a, ravlex::Object* b);
    static bool op_Inequality(JsonValueNode* a, ravlex::Object* b) { return !op_Equality(a, b); }
    // False for null and for a placeholder.
    static bool Exists(JsonValueNode* node);
    // The text with the seven escaped characters replaced by their escape texts.
    static ravlex::String* Escape(ravlex::String* text);
    static void AppendEscaped(std::u16string& out, const ravlex::String* text);
    // A registry text (UTF-8) appended as UTF-16 units.
    static void AppendName(std::u16string& out, const char* utf8);

    // The text parser (JsonValueParser.cpp): the root container, or null when the text opens none.
    static JsonValueNode* Parse(ravlex::String* text);

    // The binary form (JsonBinaryForm.cpp).
    void SaveToStream(ravlex::Stream* stream);
    static JsonValueNode* ReadBinary(ravlex::BinaryReader* reader);
    static JsonValueNode* LoadFromStream(ravlex::Stream* stream);
    static JsonValueNode* LoadFromFile(ravlex::String* path);
    static JsonValueNode* LoadFromBase64(ravlex::String* text);
    static JsonValueNode* LoadFromCompressedStream(ravlex::Stream* stream);
    static JsonValueNode* LoadFromCompressedFile(ravlex::String* path);
    static JsonValueNode* LoadFromCompressedBase64(ravlex::String* text);
    // The compact text under the key in the player preferences; a refused store raises the preferences' error.
    void SaveToPreferences(ravlex::String* key);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::JsonValueNode)
