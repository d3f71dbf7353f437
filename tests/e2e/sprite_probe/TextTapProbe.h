// TextTapProbe: on each touch that begins, gives its text mesh the new text and rebuilds it, logging what it draws.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace game {
struct sp2dTextMesh;
}

namespace e2e_scripts {

struct TextTapProbe : TavixEngine::MonoBehaviour {
    game::sp2dTextMesh* m_Target = nullptr;
    ravlex::String* m_NewText = nullptr;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TextTapProbe)
