// MatchStandIn: the stored match's line.
#include "tests/e2e/menu_probe/MatchStandIn.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/GameServices.h"
#include "game/services/SessionStore.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"

#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;

// A stored flag as "true", "false" or "none".
std::string FlagText(game::SessionStore* store, const char* key)
{
    // Contains is asked before the value is read, so an absent key gives "none" and stays distinct
    // from a stored false.
    ravlex::String* name = ravlex::StringNew(key);
    if (!store->Contains(name))
        return "none";
    // The value is unboxed as a bool, so whatever stores a flag under this key must box it as one.
    return ravlex::UnboxValue<bool>(store->GetValue(name)) ? "true" : "false";
}

} // namespace

void MatchStandIn::Start()
{
    game::SessionStore* store = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    ravlex::String* key = ravlex::StringNew(names::kFlowOpponentRecord);
    std::string opponent = "none";
    if (store->Contains(key))
    {
        // static_cast checks nothing at run time, so the object under this key has to be a
        // UserEntryData.
        auto* match = static_cast<game::UserEntryData*>(store->GetValue(key));
        // A null at any link keeps "none", so the line reads the same as when no match is stored.
        if (match != nullptr && match->account != nullptr && match->account->textA != nullptr)
            opponent = ravlex::StringToUtf8(match->account->textA);
    }
    // With no match, a true mode flag and no intro key, this gives "MatchStandIn: opponent none
    // mode true intro skip none".
    const std::string line = "MatchStandIn: opponent " + opponent + " mode " +
                             FlagText(store, names::SessionModeFlagKey) + " intro skip " +
                             FlagText(store, names::MatchIntroSkipKey);
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MatchStandIn, "Assembly-CSharp.dll", "E2E", "MatchStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}
