// TextMeshCommitter: applies the changes made to the text mesh on its object when asked.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct sp2dTextMesh;

struct TextMeshCommitter : TavixEngine::MonoBehaviour {
    TextMeshCommitter() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TextMeshCommitter, TavixEngine::MonoBehaviour)

    sp2dTextMesh* textMesh = nullptr;  // cached at start; null when the object has none

    void Start();
    // The text mesh's RebuildMesh; NullReferenceException without one.
    void Commit();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TextMeshCommitter)
