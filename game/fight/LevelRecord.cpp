// LevelRecord: a level's missions read from the missions document, and the final record.
#include "game/fight/LevelRecord.h"

#include "game/fight/DocumentReading.h"
#include "game/fight/FightEnums.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <vector>

namespace game {

namespace {

// Kind 16 and kinds past the last carry no mission data.
bool KindHasMissionData(int32_t kind)
{
    return kind != 16 && kind <= kStatKindCount - 1;
}

// Turns one level element into a record in two passes: count the missions, then fill an array of
// exactly that size.
LevelRecord ReadLevel(ravlex::XmlNode* level, int32_t number)
{
    ravlex::XmlNodeList* children = level->ChildNodes();
    int32_t missionCount = 0;
    // The comparison adds 1 for each child that is not a comment: three missions and one comment
    // give 3.
    for (int32_t i = 0; i < children->Count(); ++i)
        missionCount += ravlex::StringToUtf8(children->Item(i)->Name()) != names::XmlCommentNodeName;
    // Sized by the missions alone: a comment among them would otherwise leave an empty mission that completes on
    // the first report.
    LevelRecord record;
    record.levelNumber = number;
    record.missions = ravlex::NewArray<MissionEntry>(missionCount);
    int32_t next = 0;
    for (int32_t i = 0; i < children->Count(); ++i) {
        ravlex::XmlNode* node = children->Item(i);
        if (ravlex::StringToUtf8(node->Name()) == names::XmlCommentNodeName)
            continue;
        MissionEntry entry;
        // The element's own name is the statistic kind, matched without regard to case. A name
        // that is no kind raises, and BuildLevel catches it.
        entry.statKind = static_cast<int32_t>(ravlex::EnumParse<StatKind>(node->Name(), true));
        // Other kinds keep the entry's default values, and their attributes are not read.
        if (KindHasMissionData(entry.statKind)) {
            entry.target = ravlex::Int32Parse(AttributeNamed(node, names::MissionTargetAttr));
            entry.text = AttributeNamed(node, names::MissionTextAttr);
            entry.countsPerRun = ravlex::BooleanParse(AttributeNamed(node, names::MissionRunFlagAttr));
        }
        // Uses its own index because skipped comments move i ahead of the next free slot.
        record.missions->Elements()[next++] = entry;
    }
    return record;
}

} // namespace

// Clears the target and the flag; the kind, text and per-run choice stay.
void MissionEntry::Reset()
{
    target = 0;
    done = false;
}

// True with no missions array or an empty one, so a level without missions can be passed at once.
bool LevelRecord::IsComplete()
{
    if (missions == nullptr)
        return true;
    for (int32_t i = 0; i < missions->Length(); ++i)
        if (!missions->Elements()[i].done)
            return false;
    return true;
}

void LevelRecord::ResetMissions()
{
    if (missions == nullptr)
        return;
    for (int32_t i = 0; i < missions->Length(); ++i)
        missions->Elements()[i].Reset();
}

// Finds the level by its id attribute, not by its position. The search does not stop at a match:
// if two levels share a number the later one wins, and an unreadable id raises even after the
// wanted level.
LevelRecord LevelRecord::Build(ravlex::XmlNode* root, int32_t number)
{
    LevelRecord result;
    bool found = false;
    ravlex::XmlNodeList* levels = root->ChildNodes();
    for (int32_t i = 0; i < levels->Count(); ++i) {
        ravlex::XmlNode* level = levels->Item(i);
        if (ravlex::Int32Parse(AttributeNamed(level, names::LevelIdAttr)) != number)
            continue;
        result = ReadLevel(level, number);
        found = true;
    }
    // A number the document lacks gives the final record, not an error.
    return found ? result : Final();
}

// Three entries that hold just the placeholder text, which makes CheckMissions stop at the first.
// Their done flags are not set here, so IsComplete is false for a new final record.
LevelRecord LevelRecord::Final()
{
    LevelRecord record;
    record.levelNumber = kFinalLevelNumber;
    record.missions = ravlex::NewArray<MissionEntry>(3);
    for (int32_t i = 0; i < 3; ++i)
        record.missions->Elements()[i].text = ravlex::StringNew(names::EmptyMissionText);
    return record;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MissionEntry, "Assembly-CSharp.dll", "TavixGame", "MissionEntry")
{
    RAVLEX_FIELDS(statKind, target, text, countsPerRun, done);
    RAVLEX_METHODS(Reset);
}

RAVLEX_DEFINE_CLASS(game::LevelRecord, "Assembly-CSharp.dll", "TavixGame", "LevelRecord")
{
    RAVLEX_FIELDS(levelNumber, missions);
    RAVLEX_METHODS(IsComplete, ResetMissions, Build, Final);
}

RAVLEX_DEFINE_CLASS(game::MissionEvent, "Assembly-CSharp.dll", "TavixGame", "MissionEvent")
{
    RAVLEX_FIELDS(missionId, status, sessionText, progress, missionText);
}
