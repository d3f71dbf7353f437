// ProfileFightSetup: on the boss, turns the opponent's profile record of a recorded or challenge fight into the
// boss's attack levels and groups, its strike, defence and clock values and its first steps.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace game {

struct AttackStep;
struct PlayerProfileData;

struct ProfileFightSetup : TavixEngine::MonoBehaviour {
    ProfileFightSetup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ProfileFightSetup, TavixEngine::MonoBehaviour)

    PlayerProfileData* profile = nullptr;

    void SetProfile(PlayerProfileData* record);
    void ApplyProfile();
    static void AddStepsForName(ravlex::String* abilityName, int32_t param, int32_t move,
                                ravlex::List<AttackStep>* steps);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ProfileFightSetup)
