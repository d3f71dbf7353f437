// TestBehaviours: the developer check that random identifiers do not repeat, and the empty marker behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/HashSet.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct IdUniquenessTest : TavixEngine::MonoBehaviour {
    IdUniquenessTest();
    RAVLEX_STAMP_CONSTRUCTOR(IdUniquenessTest, TavixEngine::MonoBehaviour)

    static constexpr int32_t kDefaultDrawCount = 100000;
    // Draws one identifier as its hyphenated text; tests swap it for a generator that repeats.
    using DrawId = ravlex::String* (*)();
    static DrawId s_drawId;
    static ravlex::String* NewIdText();

    ravlex::HashSet<ravlex::String*>* seen = nullptr;
    // Bounded and looked up in a set, so the start-up message ends within a frame.
    int32_t drawCount = kDefaultDrawCount;

    void Run();
    void Update() {}
};

// Marks the objects that carry it.
struct EmptyBehaviour : TavixEngine::MonoBehaviour {
    EmptyBehaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(EmptyBehaviour, TavixEngine::MonoBehaviour)

    void Awake() {}
    void Start() {}
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::IdUniquenessTest)
RAVLEX_DECLARE_CLASS(game::EmptyBehaviour)
