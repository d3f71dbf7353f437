// PeriodicSpawner: spawns a ground trap in the spawn area every period while enabled; also the phase documents'
// reader of a value attribute.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct XmlNode;
} // namespace ravlex

namespace game {

struct SpawnZoneSelector;

struct PeriodicSpawner : TavixEngine::MonoBehaviour {
    PeriodicSpawner() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PeriodicSpawner, TavixEngine::MonoBehaviour)

    float period = 0;   // seconds between two spawns
    float elapsed = 0;  // since the last spawn
    SpawnZoneSelector* spawnArea = nullptr;  // on kLayoutObjectName

    void Start();
    void Update();
    void SetPeriod(float seconds);
    void Disable();
    static float ReadValueAttribute(ravlex::XmlNode* node);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PeriodicSpawner)
