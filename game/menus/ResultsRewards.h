// ResultsRewards: what the two online result screens share: the fight's reward kinds with the member names the
// backend is sent, the report of a fight's result, and the reveal of one reward icon under the screen's slots.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include "game/services/BackendReply.h"
#include "game/services/BackendTransport.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
struct Transform;
}

namespace game {

struct FightResultsCarrier;
struct SessionStore;

// The carrier's step results: not played, completed, out of time, defeated, completed without a hit.
enum class RewardKind : int32_t { None = 0, Cleared = 1, TimeUp = 2, Defeated = 3, Flawless = 4 };

namespace results_rewards {

// The object of the name anywhere in the scenes, or null.
TavixEngine::GameObject* Named(const char* name);
SessionStore* Sessions();

// The carrier's kind of the slot; -1 (no look) when its list is missing or shorter.
int32_t KindOf(FightResultsCarrier* carrier, int32_t slot);
// A kind's member name; the number in decimal for a value outside the members, as an enum's text is.
ravlex::String* KindText(int32_t kind);
// The carrier's entry and its three kinds' texts reported with the score.
void Report(FightResultsCarrier* carrier, int32_t score, BackendCallback* callback);

// A reply's data as the record, or null after the reader's error is logged.
template <class R>
R* ReadData(BackendReply* reply)
{
    try
    {
        return ravlex::NullCheck(reply)->GetData<R*>();
    }
    catch (const ravlex::ScriptException& error)
    {
        TavixEngine::Debug::LogExceptionNoContext(error.Get());
        return nullptr;
    }
}

struct RevealForm {
    float x;
    float topY;          // the first slot's y; each next slot 30 lower
    const char* clip;    // played on the icon's first animation in its children
    bool soundBeforeClip;
};
// A copy of the icon prefab under the slots' parent at its place, showing the slot's kind, its clip and its
// numbered reveal sound played at the owner.
void Reveal(TavixEngine::GameObject* prefab, FightResultsCarrier* carrier, int32_t slot, const RevealForm& form,
            TavixEngine::Transform* owner);

} // namespace results_rewards

} // namespace game

RAVLEX_DECLARE_CLASS(game::RewardKind)
