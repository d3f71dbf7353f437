// GizmosBindings: the engine's implementations of TavixEngine.Gizmos's internal calls. Gizmos are drawn only in a
// scene view, which the player does not have: every function returns at once.
#include "scripting/ScriptBindings.h"

#include "scripting/script/GizmosBindings.h"

namespace GizmosBindings {

void Gizmos_INTERNAL_CALL_DrawLine(TavixEngine::Vector3*, TavixEngine::Vector3*) {}
void Gizmos_INTERNAL_CALL_DrawWireCube(TavixEngine::Vector3*, TavixEngine::Vector3*) {}
void Gizmos_INTERNAL_CALL_DrawCube(TavixEngine::Vector3*, TavixEngine::Vector3*) {}
void Gizmos_INTERNAL_set_color(TavixEngine::Color*) {}
void Gizmos_INTERNAL_set_matrix(TavixEngine::Matrix4x4*) {}

} // namespace GizmosBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GIZMOS_CALLS, GizmosBindings, RegisterGizmosBindings)
