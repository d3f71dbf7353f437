// FightPanels: the sound on call and the stage dressing's trigger; the panels' operations wait for their behaviour.
#include "game/fight/FightPanels.h"

#include "game/fight/StageDressingSelector.h"
#include "game/fight/WaitingOperation.h"
#include "game/names/FightNames.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/String.h"

namespace game {

GAME_WAITING(void, PauseMenu, Subscribe, ())
GAME_WAITING(void, PauseMenu, Unsubscribe, ())
GAME_WAITING(void, PauseMenu, Show, (int64_t, int32_t))
GAME_WAITING(void, PauseMenu, Resume, ())
GAME_WAITING(void, PauseMenu, OpenOptions, ())
GAME_WAITING(void, PauseMenu, CloseOptions, ())
GAME_WAITING(void, PauseMenu, Quit, ())
GAME_WAITING(void, PauseMenu, SetButtonsEnabled, (bool))
GAME_WAITING(void, PauseMenu, StopTiming, ())
GAME_WAITING(void, ContinueOffer, Start, ())
GAME_WAITING(void, ContinueOffer, Refresh, ())
GAME_WAITING(void, ContinueOffer, Buy, ())
GAME_WAITING(void, ContinueOffer, Accept, ())
GAME_WAITING(void, ContinueOffer, Decline, ())
GAME_WAITING(void, ContinueOffer, Revive, ())
GAME_WAITING(void, ContinueOffer, Teardown, ())

void SoundOnCall::Start()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
}

void SoundOnCall::Play()
{
    ravlex::NullCheck(soundPlayer)
        ->PlaySoundWithVolume(ravlex::StringNew(names::kCallSound), AsClass<TavixEngine::Transform>(GetTransform()),
                              1.0f);
}

void StageDressingTrigger::Apply()
{
    TavixEngine::GameObject* stage = TavixEngine::GameObject::Find(ravlex::StringNew(names::kStageSelectorObjectName));
    auto* selector = AsClass<StageDressingSelector>(
        ravlex::NullCheck(stage)->GetComponent(TypeOf<StageDressingSelector>()));
    ravlex::NullCheck(selector)->ApplyDressing();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PauseMenu, "Assembly-CSharp.dll", "TavixGame", "PauseMenu")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(optionsPanel, buttonsEnabled, stopwatch);
    RAVLEX_METHODS(Subscribe, Unsubscribe, Show, Resume, OpenOptions, CloseOptions, Quit,
                   SetButtonsEnabled, StopTiming);
}

RAVLEX_DEFINE_CLASS(game::ContinueOffer, "Assembly-CSharp.dll", "TavixGame", "ContinueOffer")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(gameConfig, catalog);
    RAVLEX_METHODS(Start, Refresh, Buy, Accept, Decline, Revive, Teardown);
}

RAVLEX_DEFINE_CLASS(game::SoundOnCall, "Assembly-CSharp.dll", "TavixGame", "SoundOnCall")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer);
    RAVLEX_METHODS(Start, Play);
}

RAVLEX_DEFINE_CLASS(game::StageDressingTrigger, "Assembly-CSharp.dll", "TavixGame", "StageDressingTrigger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Apply);
}
