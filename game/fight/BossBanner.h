// BossBanner: the message banner that follows the boss, shown for four seconds.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct sp2dTextMesh;

// Where the banner stands from the boss, and how long a showing lasts.
inline constexpr float kBannerOffsetX = 100.0f;
inline constexpr float kBannerOffsetY = 200.0f;
inline constexpr float kBannerSeconds = 4.0f;

struct BossBanner : TavixEngine::MonoBehaviour {
    BossBanner() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossBanner, TavixEngine::MonoBehaviour)

    sp2dTextMesh* text = nullptr;  // kBannerTextName
    TavixEngine::GameObject* boss = nullptr;
    TavixEngine::Animation* animation = nullptr;

    void Start();
    void Update();
    void Show(ravlex::String* message);
    void Hide();

private:
    void FindParts();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossBanner)
