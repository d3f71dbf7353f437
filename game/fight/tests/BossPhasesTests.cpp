// BossPhases: the shared base's fields before each kind's own, the value records' orders, and the sequencer that
// makes its pattern list and the four phases in the order attack, pursuit, wave, set piece.
#include "game/fight/BossPhases.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the boss phase classes through their class metadata, then the state of a newly made
// sequencer. PhaseFieldNames lists a class's field names in the order the metadata holds them, and
// the first test compares these lists, and each phase's parent, with the expected ones. The second
// test creates a BossPhaseSequencer and looks at what it holds before anything has run.
std::vector<std::string> PhaseFieldNames(const ravlex::Class* klass)
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : klass->fields)
        names.push_back(field->name);
    return names;
}

TEST(BossPhases, EachKindAddsItsFieldsAfterTheBase)
{
    const ravlex::Class* base = ravlex::ClassOf<game::BossPhase>();
    // The whole list is compared, so adding, renaming or moving a field fails here until the
    // expected list follows.
    EXPECT_EQ(PhaseFieldNames(base),
              (std::vector<std::string>{"name", "fightController", "gameFlow", "spawner", "busy"}));
    struct KindCase {
        const ravlex::Class* klass;
        std::vector<std::string> fields;
    };
    // Only a class's own fields are listed: the base's five do not recur in these lists, and the
    // parent check below ties them to the base.
    const KindCase cases[] = {
        {ravlex::ClassOf<game::BossAttackPhase>(),
         {"groups", "levels", "groupIndex", "stepCounter", "groupsStarted", "currentKindAndParam", "currentMove",
          "lastGroupIndex", "stunnable"}},
        {ravlex::ClassOf<game::BossPursuitPhase>(), {"levels", "defaultTable", "extraAllowed"}},
        {ravlex::ClassOf<game::MinionWavePhase>(), {"levels", "groups", "countdownDisplay"}},
        {ravlex::ClassOf<game::SetPiecePhase>(), {"levels", "countdownDisplay"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.klass->name);
        // Compares class pointers, so the parent must be that very class object and not one with
        // an equal name.
        EXPECT_EQ(c.klass->parent, base);
        EXPECT_EQ(PhaseFieldNames(c.klass), c.fields);
    }
    EXPECT_EQ(PhaseFieldNames(ravlex::ClassOf<game::WaveLevel>()),
              (std::vector<std::string>{"levelId", "duration", "valueTable", "spawnPeriod", "reservedNumber"}));
    EXPECT_EQ(PhaseFieldNames(ravlex::ClassOf<game::WaveGroup>()),
              (std::vector<std::string>{"index", "reservedNumber", "prefab", "levelId", "reservedTail"}));
    EXPECT_EQ(PhaseFieldNames(ravlex::ClassOf<game::SetPieceLevel>()),
              (std::vector<std::string>{"levelId", "duration", "prefab", "spawnConfig"}));
}

TEST(BossPhases, TheSequencerOwnsFourDistinctPhasesAndAnEmptyScript)
{
    auto* sequencer = ravlex::New<game::BossPhaseSequencer>();
    // Must stop the test on null, as the next line calls through the pointer.
    ASSERT_NE(sequencer->patterns, nullptr);
    EXPECT_EQ(sequencer->patterns->Count(), 0);
    EXPECT_EQ(sequencer->patternCount, 0);
    EXPECT_EQ(sequencer->stepIndex, 0);
    EXPECT_EQ(sequencer->currentPhase, nullptr);
    // Runs parallel to classes below: entry i of one is checked against entry i of the other, so
    // both must keep the same order.
    const ravlex::Object* phases[] = {sequencer->attackPhase, sequencer->pursuitPhase, sequencer->wavePhase,
                                      sequencer->setPiecePhase};
    const ravlex::Class* classes[] = {ravlex::ClassOf<game::BossAttackPhase>(),
                                      ravlex::ClassOf<game::BossPursuitPhase>(),
                                      ravlex::ClassOf<game::MinionWavePhase>(), ravlex::ClassOf<game::SetPiecePhase>()};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(phases[i], nullptr);
        // An exact match, which a derived class would fail. As the four classes differ, the four
        // phases are also four separate objects.
        EXPECT_EQ(phases[i]->runtimeClass, classes[i]);
    }
    // List positions start at 0, so -1 matches no group: none counts as the last one yet.
    EXPECT_EQ(sequencer->attackPhase->lastGroupIndex, -1);
    EXPECT_TRUE(sequencer->pursuitPhase->extraAllowed);
}

} // namespace
