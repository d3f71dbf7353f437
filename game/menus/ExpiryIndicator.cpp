// ExpiryIndicator: the timed entry's end against the current UTC time.
#include "game/menus/ExpiryIndicator.h"

#include "game/menus/MenuScreen.h"
#include "game/services/BackendRecords.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/OnlineManager.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/List.h"

namespace game {

// Looks the entry up once, stores the remaining time and shows the matching object.
void ExpiryIndicator::Start()
{
    PlayerProfileData* profile = OnlineManager::GetAccountProfile();
    ravlex::List<NameEntryData*>* entries = profile != nullptr ? profile->timedItems : nullptr;
    // Without entries or a name to look for, expiryTime keeps its value, 0 by default, which lies
    // far in the past.
    if (entries != nullptr && entryName != nullptr)
        for (int32_t i = 0; i < entries->Count(); ++i)
        {
            NameEntryData* entry = entries->get_Item(i);
            if (entry != nullptr && ravlex::StringEquals(entry->name, entryName))
                expiryTime = static_cast<double>(entry->expiry);
        }
    // An expiry of 1000 at time 940 leaves 60, so the active object shows.
    remaining = expiryTime - SecondsSinceEpoch();
    // Both objects go off before ShowState turns one of them on.
    RequireAlive(activeObject)->SetActive(false);
    RequireAlive(expiredObject)->SetActive(false);
    ShowState();
}

double ExpiryIndicator::SecondsSinceEpoch()
{
    return MenuScreen::SecondsSince1970();
}

// Exactly 0 counts as expired. The clock is not read again here; the value is the one Start
// stored.
void ExpiryIndicator::ShowState()
{
    const bool left = remaining > 0;
    RequireAlive(activeObject)->SetActive(left);
    RequireAlive(expiredObject)->SetActive(!left);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ExpiryIndicator, "Assembly-CSharp.dll", "TavixGame", "ExpiryIndicator")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(activeObject, expiredObject, entryName, expiryTime, remaining);
    RAVLEX_METHODS(Start, SecondsSinceEpoch, ShowState);
}
