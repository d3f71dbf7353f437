// TextFieldProbe: two text fields drawn from OnGUI, the second masked with its own text. Every drawing pass logs
// "TextField: draw N first '<text>' second '<text>' keyboard K touch T second id S changed C held H": the first
// field's text (kept from call to call), the masked field's clear text after its call, the keyboard control, the
// field that owns the on-screen keyboard, the masked field's control ID, GUI.changed (1 or 0) right after the first
// field, and whether the first field still holds the keyboard after its call (1 or 0; it lets the keyboard go in
// the call that finds it done).
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct TextFieldProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Rect m_FirstRect{10, 10, 120, 24};
    TavixEngine::Rect m_SecondRect{10, 50, 120, 24};
    ravlex::String* m_First = nullptr;
    ravlex::String* m_Secret = nullptr;
    int32_t m_Draws = 0;

    void OnGUI();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TextFieldProbe)
