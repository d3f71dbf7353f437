// TestBehaviours: the identifier check's loop.
#include "game/menus/TestBehaviours.h"

#include "game/names/MenuNames.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Guid.h"

namespace game {

// Draws drawCount identifiers and logs an error for each one already seen. The set belongs to the
// object, so a second Run also compares against the first run's identifiers.
IdUniquenessTest::DrawId IdUniquenessTest::s_drawId = &IdUniquenessTest::NewIdText;

IdUniquenessTest::IdUniquenessTest() : seen(ravlex::New<ravlex::HashSet<ravlex::String*>>()) {}

ravlex::String* IdUniquenessTest::NewIdText()
{
    return ravlex::Guid::NewGuid().ToString();
}

void IdUniquenessTest::Run()
{
    for (int32_t i = 0; i < drawCount; ++i)
    {
        ravlex::String* id = s_drawId();
        // Add returns false for a text already in the set, so three equal draws log two errors.
        if (!seen->Add(id))
            TavixEngine::Debug::LogAsError(ravlex::StringNew(names::DuplicateIdLog));
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::IdUniquenessTest, "Assembly-CSharp.dll", "TavixGame", "IdUniquenessTest")
{
    using I = game::IdUniquenessTest;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(seen, drawCount);
    // Binds Run to the engine's Start message, so the check begins by itself.
    b.Method("Start", &I::Run);
    RAVLEX_METHODS(Run, Update);
}

RAVLEX_DEFINE_CLASS(game::EmptyBehaviour, "Assembly-CSharp.dll", "TavixGame", "EmptyBehaviour")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Awake, Start, Update);
}
