// TimedHitZone: a hit zone that hurts only at the start of its life: its collider goes off half a second after
// Start, and its hit value is 3.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct Collider;
} // namespace TavixEngine

namespace game {

struct TimedHitZone : TavixEngine::MonoBehaviour {
    TimedHitZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TimedHitZone, TavixEngine::MonoBehaviour)

    TavixEngine::Collider* collider = nullptr;

    void Awake();
    void Start();
    void DisableCollider();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TimedHitZone)
