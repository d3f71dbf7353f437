// PreferencesException: registration in the engine's managed library.
#include "scripting/script/PreferencesException.h"

#include "kits/ravlex/ClassBuilder.h"

RAVLEX_DEFINE_CLASS(TavixEngine::PreferencesException, "TavixEngine.dll", "TavixEngine", "PreferencesException")
{
    b.Parent<ravlex::Exception>().Flags(ravlex::TypeAttributes::Serializable);
}
