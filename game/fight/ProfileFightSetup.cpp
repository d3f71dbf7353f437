// ProfileFightSetup: the registration; every operation waits for its behaviour.
#include "game/fight/ProfileFightSetup.h"

#include "game/fight/AttackScript.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/BackendRecords.h"

#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, ProfileFightSetup, SetProfile, (PlayerProfileData*))
GAME_WAITING(void, ProfileFightSetup, ApplyProfile, ())
GAME_WAITING(void, ProfileFightSetup, AddStepsForName, (ravlex::String*, int32_t, int32_t, ravlex::List<AttackStep>*))

} // namespace game

RAVLEX_DEFINE_CLASS(game::ProfileFightSetup, "Assembly-CSharp.dll", "TavixGame", "ProfileFightSetup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(profile);
    RAVLEX_METHODS(SetProfile, ApplyProfile, AddStepsForName);
}
