// BossSoundCues: the boss clips' sound events. Every sound plays at the boss; a loop is kept until its stop event
// destroys its audio object.
#include "game/fight/BossSoundCues.h"

#include "game/names/FightNames.h"
#include "game/services/GameServices.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

TavixEngine::AudioSource* PlayAtBoss(BossSoundCues* cues, const char* sound, bool loop, float volume)
{
    auto* at = AsClass<TavixEngine::Transform>(cues->GetTransform());
    return ravlex::NullCheck(cues->soundPlayer)->PlaySoundAt(ravlex::StringNew(sound), at, loop, volume, 1.0f);
}

// A loop's object goes with its stop event; one already gone (its scene ended, say) is only forgotten.
void StopLoop(TavixEngine::AudioSource*& loop)
{
    if (TavixEngine::Alive(loop))
        TavixEngine::Object::Destroy(loop->GetGameObject(), 0.0f);
    loop = nullptr;
}

} // namespace

void BossSoundCues::Start()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void BossSoundCues::PlayCue1() { PlayAtBoss(this, names::kBossCue1, false, 1.0f); }
void BossSoundCues::PlayCue2() { PlayAtBoss(this, names::kBossCue2, false, 1.0f); }
void BossSoundCues::PlayCue3() { PlayAtBoss(this, names::kBossCue3, false, 1.0f); }
// The fourth cue sits under the others.
void BossSoundCues::PlayCue4() { PlayAtBoss(this, names::kBossCue4, false, 0.5f); }
void BossSoundCues::PlayCue5() { PlayAtBoss(this, names::kBossCue5, false, 1.0f); }

// A and B start a loop on every call: a second start leaves the first playing, no longer kept.
void BossSoundCues::StartLoopA() { loopSoundA = PlayAtBoss(this, names::kBossLoopA, true, 1.0f); }
void BossSoundCues::StopLoopA() { StopLoop(loopSoundA); }
void BossSoundCues::StartLoopB() { loopSoundB = PlayAtBoss(this, names::kThrownObjectSound, true, 1.0f); }
void BossSoundCues::StopLoopB() { StopLoop(loopSoundB); }

// C keeps one loop at most.
void BossSoundCues::StartLoopC()
{
    if (!TavixEngine::Alive(loopSoundC))
        loopSoundC = PlayAtBoss(this, names::kBossLoopC, true, 1.0f);
}
void BossSoundCues::StopLoopC() { StopLoop(loopSoundC); }

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossSoundCues, "Assembly-CSharp.dll", "TavixGame", "BossSoundCues")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, loopSoundA, loopSoundB, loopSoundC);
    RAVLEX_METHODS(Start, PlayCue1, PlayCue2, PlayCue3, PlayCue4, PlayCue5, StartLoopA, StopLoopA, StartLoopB, StopLoopB, StartLoopC, StopLoopC);
}
