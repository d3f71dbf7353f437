// Gizmos: each member passes the addresses of its copies to the engine through the bindings table.
#include "scripting/script/Gizmos.h"

#include "scripting/script/GizmosBindings.h"

namespace TavixEngine {

namespace {
// Turns the shared call list into callable functions named by each entry, which the static members
// below use to reach the engine. The members take their arguments by value and hand over the
// addresses of those parameters, so a pointer is good only until the call returns. The
// registration at the end publishes the members by name.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GIZMOS_CALLS)
} // namespace

void Gizmos::DrawLine(Vector3 from, Vector3 to) { Gizmos_INTERNAL_CALL_DrawLine(&from, &to); }
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) { Gizmos_INTERNAL_CALL_DrawWireCube(&center, &size); }
void Gizmos::DrawCube(Vector3 center, Vector3 size) { Gizmos_INTERNAL_CALL_DrawCube(&center, &size); }
void Gizmos::SetColor(Color value) { Gizmos_INTERNAL_set_color(&value); }
void Gizmos::SetMatrix(Matrix4x4 value) { Gizmos_INTERNAL_set_matrix(&value); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Gizmos, "TavixEngine.dll", "TavixEngine", "Gizmos")
{
    using TavixEngine::Gizmos;
    b.Method("DrawLine", &Gizmos::DrawLine);
    b.Method("DrawWireCube", &Gizmos::DrawWireCube);
    b.Method("DrawCube", &Gizmos::DrawCube);
    b.Method("SetColor", &Gizmos::SetColor);
    b.Method("SetMatrix", &Gizmos::SetMatrix);
}
