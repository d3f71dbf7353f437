// TavixException: registration in the engine's managed library.
#include "scripting/script/TavixException.h"

#include "kits/ravlex/ClassBuilder.h"

RAVLEX_DEFINE_CLASS(TavixEngine::TavixException, "TavixEngine.dll", "TavixEngine", "TavixException")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable);
}
