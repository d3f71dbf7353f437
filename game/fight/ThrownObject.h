// ThrownObject: the object the boss throws: it opens by its clip over the thrown object's anchor, takes hits once
// the boss enables its collider, and closes by the same clip played backwards.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct BoxCollider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct FightController;
struct SoundPlayer;

struct ThrownObject : TavixEngine::MonoBehaviour {
    ThrownObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ThrownObject, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::Animation* animation = nullptr;
    TavixEngine::BoxCollider* collider = nullptr;
    FightController* boss = nullptr;
    bool closing = false;  // the reversed clip plays
    bool paused = false;
    ravlex::ArrayOf<TavixEngine::GameObject*>* parts = nullptr;  // four, by their fixed names
    float openStartTime = 0;

    void Awake();
    void OnSpawned();
    void Update();
    void FollowAnchor();
    void EnableCollider();
    void Finish();
    void OnCloseEvent();
    void SetTier(int32_t tier);
    void ApplyTierSprites(ravlex::String* suffix);
    void SetPaused(bool value);
    void OnDespawned();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ThrownObject)
