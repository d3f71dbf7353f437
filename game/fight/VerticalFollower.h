// VerticalFollower: moves the boss's mover toward the player's height, smoothly or at a steady speed, inside the
// boss area's vertical extent, until its follow configuration's end rule fires.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct XmlNode;
} // namespace ravlex

namespace TavixEngine {
struct BoxCollider;
struct GameObject;
} // namespace TavixEngine

namespace game {

// How one follow moves and when it ends.
struct FollowConfig {
    int32_t endRule = 0;       // a FollowEndRule: 1 after duration, 2 after duration spent near; others never
    float duration = 0;        // seconds
    int32_t style = 0;         // a FollowStyle: 0 smooth, 1 steady; others do not move
    float speed = 0;           // smooth: interpolation rate per second; steady: units per second
    bool keepEnabled = false;  // keep following after the end rule fired
};
static_assert(sizeof(FollowConfig) == 20, "a follow configuration is 20 bytes");

// The clocks the end rule keeps between frames.
struct FollowClocks {
    float elapsed = 0;   // seconds since the set-up (rule 1)
    bool wasNear = false;
    float nearTime = 0;  // seconds near the player's height without a break (rule 2)
};

// The mover ends this far below the player.
inline constexpr float kFollowHeightBelowTarget = 110.0f;
// Steady movement does not move within this distance of the height.
inline constexpr float kFollowSteadyDeadZone = 3.0f;

// One frame of the end rule; true when it fired. dy is the target's y minus the mover's y.
bool FollowEndStep(const FollowConfig& config, float nearRange, float dy, float frameSeconds, FollowClocks& clocks);
// The mover's y after one frame of movement toward the target's y less kFollowHeightBelowTarget.
float FollowMoveStep(const FollowConfig& config, float moverY, float targetY, float frameSeconds);
// y clamped into the area centred at areaY of height areaHeight.
float FollowClampIntoArea(float y, float areaY, float areaHeight);

struct VerticalFollower : TavixEngine::MonoBehaviour {
    VerticalFollower() = default;
    RAVLEX_STAMP_CONSTRUCTOR(VerticalFollower, TavixEngine::MonoBehaviour)

    // The follow configuration, stored as its five fields.
    int32_t endRule = 0;
    float duration = 0;
    int32_t style = 0;
    float speed = 0;
    bool keepEnabled = false;
    float elapsed = 0;
    TavixEngine::GameObject* mover = nullptr;        // kBossMoverObjectName
    TavixEngine::BoxCollider* moveArea = nullptr;    // on kBossAreaObjectName
    TavixEngine::GameObject* target = nullptr;       // kPlayerObjectName
    float nearRange = 20.0f;
    bool wasNear = false;
    float nearTime = 0;
    bool active = false;

    void Start();
    void Setup(FollowConfig config);
    bool IsActive() { return active; }
    void Update();

    // A follow element: its local name the end rule, then by position duration, style, speed and keep. An unknown
    // name or style, a number or boolean that does not parse and fewer than four attributes raise.
    static FollowConfig ReadConfig(ravlex::XmlNode* element);

    FollowConfig Config() const { return {endRule, duration, style, speed, keepEnabled}; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FollowConfig)
RAVLEX_DECLARE_CLASS(game::VerticalFollower)
