// WalkingAttack: the base walker's fields, then each of the three kinds' own after them (the walk itself is tested
// on the fight scene's objects in tests/fight_flow/BossUnitTests.cpp).
#include "game/fight/WalkingAttack.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the names declared by the class itself. Inherited ones are not among them, which is why a
// kind's expected list below leaves out the walker's seven.
std::vector<std::string> WalkerFieldNames(const ravlex::Class* klass)
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : klass->fields)
        names.push_back(field->name);
    return names;
}

TEST(WalkingAttack, EachKindAddsItsFieldsAfterTheWalker)
{
    const ravlex::Class* base = ravlex::ClassOf<game::WalkingAttack>();
    // Classes are compared by pointer, which relies on ClassOf giving the same class object for a
    // type each time.
    EXPECT_EQ(base->parent, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
    EXPECT_EQ(WalkerFieldNames(base),
              (std::vector<std::string>{"speed", "savedSpeed", "walked", "unit", "boss", "sprite", "shadow"}));
    struct KindCase {
        const ravlex::Class* klass;
        std::vector<std::string> fields;
    };
    const KindCase cases[] = {
        {ravlex::ClassOf<game::ReturnableWalker>(),
         {"soundPlayer", "returned", "returnEffectPrefab", "returnSpeed", "returnDamage"}},
        {ravlex::ClassOf<game::HomingWalker>(), {"target", "verticalSpeed"}},
        {ravlex::ClassOf<game::BobbingWalker>(), {"bobStart", "bobPeriod", "bobAmplitude", "box", "spriteHome"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.klass->name);
        // The field lists hold own fields only, so this parent check is what ties each kind to the
        // walker's fields. A kind derived from another kind would fail it.
        EXPECT_EQ(c.klass->parent, base);
        EXPECT_EQ(WalkerFieldNames(c.klass), c.fields);
    }
}

} // namespace
