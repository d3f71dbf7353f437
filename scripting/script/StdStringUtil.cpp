// StdStringUtil: composite formatting through the class library.
#include "scripting/script/StdStringUtil.h"

#include "kits/ravlex/String.h"
#include "kits/ravlex/StringOperations.h"

namespace TavixEngine {

ravlex::String* StdStringUtil::Format(ravlex::String* format, ravlex::ArrayOf<ravlex::Object*>* arguments)
{
    // The string class's static state (its empty string) must exist before the class library formats.
    ravlex::RunClassConstructor(ravlex::ClassOf<ravlex::String>());
    return ravlex::StringFormat(format, arguments);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::StdStringUtil, "TavixEngine.dll", "TavixEngine", "StdStringUtil")
{
    b.Method("Format", &TavixEngine::StdStringUtil::Format);
}
