// StdStringUtil: the script API's one entry for composite text formatting; every text form of the math value
// types goes through it.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace TavixEngine {

// Static members only.
struct StdStringUtil : ravlex::Object {
    // The class library's composite formatting of the arguments into the format text, in the current culture.
    // Raises what the class library raises: ArgumentNullException for a null format or array, FormatException for
    // a bad item or an index past the arguments.
    static ravlex::String* Format(ravlex::String* format, ravlex::ArrayOf<ravlex::Object*>* arguments);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::StdStringUtil)
