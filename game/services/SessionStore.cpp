// SessionStore: the dictionary behind the session's values, and the session flags' reset.
#include "game/services/SessionStore.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

// Creates the dictionary together with the component, so the keyed calls and the flags' seeding
// have a store to work on.
SessionStore::SessionStore() : entries(ravlex::New<ravlex::Dictionary<ravlex::String*, ravlex::Object*>>()) {}

void SessionStore::ResetFlags()
{
    SessionStore* store = ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<SessionStore>());
    // Add, not SetValue, so a second reset without removing the keys raises. With only the second
    // key present, the first is already stored as false when the error ends the loop.
    for (const char* key : {names::SessionFlagA, names::SessionFlagB, names::SessionFlagC})
        store->Add(ravlex::StringNew(key), ravlex::BoxValue(false));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SessionStore, "Assembly-CSharp.dll", "TavixGame", "SessionStore")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(entries);
    RAVLEX_METHODS(Add, SetValue, GetValue, Contains, Remove, ResetFlags);
}
