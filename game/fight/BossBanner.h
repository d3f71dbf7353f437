// BossBanner: the message banner that follows the boss for four seconds. Declared with its stored fields; the
// behaviour is still to come.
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
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossBanner)
