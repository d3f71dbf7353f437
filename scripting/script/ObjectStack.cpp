// ObjectStack: registration in the engine's managed library.
#include "scripting/script/ObjectStack.h"

namespace TavixEngine {

ObjectStack::ObjectStack()
{
    _array = ravlex::NewArray<ravlex::Object*>(16);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::ObjectStack, "TavixEngine.dll", "TavixEngine", "ObjectStack")
{
    b.Parent<ravlex::Stack<ravlex::Object*>>();
}
