// PhaseScript: the phase sequencer's document as it reads it by position: the start pattern's text and the
// patterns, each a list of phase names with one parameter per step.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
struct XmlNode;
} // namespace ravlex

namespace game {

struct PhasePattern {
    int32_t id = 0;  // kept, never used for look-up
    ravlex::List<ravlex::String*>* phaseNames = nullptr;
    ravlex::List<ravlex::String*>* phaseParams = nullptr;  // kNoPhaseParam where a step has none
};

struct PhaseScript : ravlex::Object {
    PhaseScript() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PhaseScript, ravlex::Object)

    ravlex::String* startPattern = nullptr;  // the root's attribute 0, as text
    ravlex::List<PhasePattern>* patterns = nullptr;

    // Attributes by position only: a pattern's 0 its id, a step's 0 its phase and 1 its parameter. A step that is
    // no element, or a number that does not parse, raises.
    static PhaseScript* Read(ravlex::XmlNode* root);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PhasePattern)
RAVLEX_DECLARE_CLASS(game::PhaseScript)
