// PhaseScript: the patterns of the phase script in document order.
#include "game/fight/PhaseScript.h"

#include "game/fight/DocumentReading.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace game {

// Turns a phase document into a PhaseScript in a single pass over two levels: the root's children
// become patterns, and each pattern's children become its steps. The start pattern stays as text
// while pattern ids are parsed to integers, so a caller that compares the two has to convert one.
PhaseScript* PhaseScript::Read(ravlex::XmlNode* root)
{
    auto* script = ravlex::New<PhaseScript>();
    script->startPattern = AttributeAt(root, 0);
    ravlex::XmlNodeList* patternNodes = root->ChildNodes();
    script->patterns = ravlex::New<ravlex::List<PhasePattern>>(patternNodes->Count());
    for (int32_t p = 0; p < patternNodes->Count(); ++p) {
        ravlex::XmlNode* node = patternNodes->Item(p);
        PhasePattern pattern;
        pattern.id = ravlex::Int32Parse(AttributeAt(node, 0));
        pattern.phaseNames = ravlex::New<ravlex::List<ravlex::String*>>();
        pattern.phaseParams = ravlex::New<ravlex::List<ravlex::String*>>();
        ravlex::XmlNodeList* steps = node->ChildNodes();
        for (int32_t s = 0; s < steps->Count(); ++s) {
            ravlex::XmlNode* step = steps->Item(s);
            pattern.phaseNames->Add(AttributeAt(step, 0));
            // Exactly one parameter is added for each name, so index s means the same step in both
            // lists. A step with only its phase attribute gets the placeholder; without it, later
            // parameters would shift onto earlier steps.
            pattern.phaseParams->Add(step->Attributes()->Count() > 1 ? AttributeAt(step, 1)
                                                                     : ravlex::StringNew(names::kNoPhaseParam));
        }
        script->patterns->Add(pattern);
    }
    return script;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PhasePattern, "Assembly-CSharp.dll", "TavixGame", "PhasePattern")
{
    RAVLEX_FIELDS(id, phaseNames, phaseParams);
}

RAVLEX_DEFINE_CLASS(game::PhaseScript, "Assembly-CSharp.dll", "TavixGame", "PhaseScript")
{
    RAVLEX_FIELDS(startPattern, patterns);
    RAVLEX_METHODS(Read);
}
