// FontProbe: a test script component that asks fonts inside tavix-player what the Font script API answers: the
// level's static and dynamic fonts (script fields) and the built-in "Arial.ttf", one "Fonts: ..." line each.
#pragma once

#include "scripting/script/Font.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct FontProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Font* staticFont = nullptr;
    TavixEngine::Font* dynamicFont = nullptr;

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FontProbe)
