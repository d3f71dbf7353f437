// The phase script's reader: the start pattern's text, each pattern's id and its steps' phase names and parameters
// by position (the no-parameter text where a step has none), and what stops the reading.
#include "game/fight/PhaseScript.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the document's first node, which is the root because each script text here starts with
// it.
ravlex::XmlNode* PhaseRoot(const char* xml)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::StringNew(xml));
    return document->FirstChild();
}

// "name/param,..." of one pattern.
std::string Steps(const game::PhasePattern& pattern)
{
    std::string out;
    // Names and parameters are two parallel lists. The loop counts the names and uses the same
    // index for the parameters, so a step without a parameter must still fill its slot or the
    // later pairs would shift.
    for (int32_t i = 0; i < pattern.phaseNames->Count(); ++i)
        out += (i ? "," : "") + ravlex::StringToUtf8(pattern.phaseNames->get_Item(i)) + "/" +
               ravlex::StringToUtf8(pattern.phaseParams->get_Item(i));
    return out;
}

TEST(PhaseScript, ReadsPatternsAndStepsByPosition)
{
    // The attribute names are deliberately inconsistent, since position decides: b='2' comes first
    // on the root and is the start pattern, y='pursuit' comes before x='castle' and is the phase
    // name, and the third attribute l='extra' is ignored.
    game::PhaseScript* script = game::PhaseScript::Read(PhaseRoot(
        "<s b='2' a='x'><p id='7'><q x='attack'/><q y='pursuit' x='castle'/></p>"
        "<p z='-1'><q n='wave' m='harbour' l='extra'/></p><p id='3'/></s>"));
    // The start pattern stays text while pattern ids are integers. No pattern here has id 2 (they
    // are 7, -1 and 3), so reading does not require the start pattern to exist.
    EXPECT_EQ(ravlex::StringToUtf8(script->startPattern), "2");
    ASSERT_EQ(script->patterns->Count(), 3);
    EXPECT_EQ(script->patterns->get_Item(0).id, 7);
    EXPECT_EQ(Steps(script->patterns->get_Item(0)),
              std::string("attack/") + game::names::kNoPhaseParam + ",pursuit/castle");
    EXPECT_EQ(script->patterns->get_Item(1).id, -1);
    EXPECT_EQ(Steps(script->patterns->get_Item(1)), "wave/harbour");
    EXPECT_EQ(script->patterns->get_Item(2).id, 3);
    // A pattern without steps is kept in its place with empty lists.
    EXPECT_EQ(Steps(script->patterns->get_Item(2)), "");
}

TEST(PhaseScript, StopsOnWhatDoesNotParse)
{
    // The last two cases fail differently because a comment node has no attribute collection at
    // all, while an element without attributes has an empty one, where position 0 is out of range.
    const struct {
        const char* what;
        const char* xml;
        const char* raised;
    } cases[] = {
        {"a root without the start attribute", "<s><p id='0'/></s>", "System.IndexOutOfRangeException"},
        {"a pattern id that is no integer", "<s a='0'><p id='one'/></s>", "System.FormatException"},
        {"a step that is no element", "<s a='0'><p id='0'><!-- c --></p></s>", "System.NullReferenceException"},
        {"a step without attributes", "<s a='0'><p id='0'><q/></p></s>", "System.IndexOutOfRangeException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string raised = "nothing";
        try {
            game::PhaseScript::Read(PhaseRoot(c.xml));
        } catch (const ravlex::ScriptException& error) {
            // The error is compared by the full name of its script class, so a subclass or a
            // different error raised on the way would not match.
            raised = error.Get()->GetClass()->FullName();
        }
        EXPECT_EQ(raised, c.raised);
    }
}

} // namespace
