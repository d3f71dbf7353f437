// PrefsStore: the game's progress (balances, rank, item levels, flags,
// counters, the account text) as one JSON object tree kept as text under a
// single player preference, written whole on every change. A manager under the
// services' root.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct JsonValueNode;

struct PrefsStore : TavixEngine::MonoBehaviour {
    PrefsStore() : storeName(ravlex::StringEmpty()) {}
    RAVLEX_STAMP_CONSTRUCTOR(PrefsStore, TavixEngine::MonoBehaviour)

    JsonValueNode* data = nullptr;       // an object node: one child per key
    JsonValueNode* rankTable = nullptr;  // an array node, read once
    ravlex::String* storeName = nullptr;
    ravlex::String* defaultsText = nullptr;  // the default document's text, kept for merges and resets

    // Reads the two documents through the services' configuration store and
    // loads.
    void Awake();
    // The load itself, from the two documents' texts. A stored text that is not a
    // JSON object raises the parser's (or a format) error and leaves the
    // preference as it was.
    void Load(ravlex::String* defaultsDocument, ravlex::String* rankDocument);

    int32_t GetInt(ravlex::String* key);
    bool GetBool(ravlex::String* key);
    float GetFloat(ravlex::String* key);
    double GetDouble(ravlex::String* key);
    // Null for a missing key; nothing is attached.
    ravlex::String* GetString(ravlex::String* key);
    // Stores the value's text and saves; the text of the entry now under the key.
    // Null raises.
    ravlex::String* SetValue(ravlex::String* key, ravlex::Object* value);
    static int32_t SlotOfName(ravlex::String* name);
    bool GetSlotFlag(ravlex::String* key, ravlex::String* name);
    void SetSlotValue(ravlex::String* key, ravlex::String* name, ravlex::Object* value);
    int32_t GetRankValue();
    // Back to the defaults, keeping the account text (when present) and the two
    // balances.
    void ResetProgress();
    void SaveNow() { Save(); }
    JsonValueNode* GetData() { return data; }

    ravlex::String* PreferenceKey();
    // The tree, or NullReferenceException when the stored text was refused: a
    // store left without a tree raises on every use and never writes.
    JsonValueNode* Tree();
    void Save();
    void LoadDefaults();
    // Adds, by key, every default key the stored tree lacks and raises the
    // version.
    void MergeDefaults();
};

// The default document parsed: a JSON object, else a format error.
JsonValueNode* ParsePrefsObject(ravlex::String* text);

}  // namespace game

RAVLEX_DECLARE_CLASS(game::PrefsStore)
