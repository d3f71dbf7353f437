// SocialGuiBehaviour: the social kit's on-screen panel: each GUI pass draws a box at its place on the screen with
// the social client's state, its API address and whether the user's and the application's tokens are held (never
// a token itself). The social plug-in's two panels are this behaviour under names of their own.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace game {

struct SocialGuiBehaviour : TavixEngine::MonoBehaviour {
    SocialGuiBehaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialGuiBehaviour, TavixEngine::MonoBehaviour)

    // The box's top-left corner in GUI points; its size is fixed.
    float m_Left = 10;
    float m_Top = 10;
    static constexpr float kWidth = 300;
    static constexpr float kHeight = 72;

    void OnGUI();
    TavixEngine::Rect Area() const;
    // Three lines: the API address, the user's token state, the application's token state.
    static ravlex::String* StatusText();
};

struct SocialSessionGuiPanel : SocialGuiBehaviour {
    SocialSessionGuiPanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialSessionGuiPanel, SocialGuiBehaviour)
};

struct SocialAuxGuiPanel : SocialGuiBehaviour {
    SocialAuxGuiPanel() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialAuxGuiPanel, SocialGuiBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialGuiBehaviour)
RAVLEX_DECLARE_CLASS(game::SocialSessionGuiPanel)
RAVLEX_DECLARE_CLASS(game::SocialAuxGuiPanel)
