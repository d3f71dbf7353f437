// ScriptableObject: registration in the engine's managed library.
#include "scripting/script/ScriptableObject.h"

RAVLEX_DEFINE_CLASS(TavixEngine::ScriptableObject, "TavixEngine.dll", "TavixEngine", "ScriptableObject")
{
    b.Parent<TavixEngine::Object>();
}
