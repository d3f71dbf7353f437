// SessionStore: the in-memory values one scene leaves for the next, by text key (exact comparison); nothing is
// saved. A manager under the services' root, so it survives scene loads.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"

namespace game {

struct SessionStore : TavixEngine::MonoBehaviour {
    SessionStore();
    RAVLEX_STAMP_CONSTRUCTOR(SessionStore, TavixEngine::MonoBehaviour)

    ravlex::Dictionary<ravlex::String*, ravlex::Object*>* entries = nullptr;

    // A present key raises the dictionary's duplicate-key error.
    void Add(ravlex::String* key, ravlex::Object* value) { entries->Add(key, value); }
    void SetValue(ravlex::String* key, ravlex::Object* value) { entries->set_Item(key, value); }
    // A missing key raises the dictionary's key-not-found error.
    ravlex::Object* GetValue(ravlex::String* key) { return entries->get_Item(key); }
    bool Contains(ravlex::String* key) { return entries->ContainsKey(key); }
    void Remove(ravlex::String* key) { entries->Remove(key); }
    // The three session flags, false, in order, to the services' store; a present one stops it there.
    static void ResetFlags();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SessionStore)
