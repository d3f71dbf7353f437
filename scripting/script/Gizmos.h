// Gizmos: debug lines and boxes scripts draw for the scene view. The player has no scene view, so the engine's
// functions behind these draw nothing; the calls still reach it.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

// Static members only.
struct Gizmos : ravlex::Object {
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void DrawCube(Vector3 center, Vector3 size);
    static void SetColor(Color value);
    static void SetMatrix(Matrix4x4 value);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Gizmos)
