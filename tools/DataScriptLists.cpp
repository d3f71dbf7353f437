// DataScriptLists: the script runtime's lists of its own element kinds, made for the data tool. A file of its
// own: each list class instantiates every method of the list, the costliest code of the tool to compile.
#include "tools/DataScriptLists.h"

#include <cstdint>

#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

namespace
{
template <class... Elements>
void DataScriptsMakeLists()
{
    (ravlex::ClassOf<ravlex::List<Elements>>(), ...);
}
} // namespace

void DataScriptsMakeRuntimeLists()
{
    DataScriptsMakeLists<bool, int8_t, uint8_t, int16_t, uint16_t, char16_t, int32_t, uint32_t, int64_t, uint64_t,
                         float, double, ravlex::String*>();
    // The name-to-index table a run-time field of the sprite toolkit's collections holds: never stored, but its
    // class must be had for the collection's class to be.
    ravlex::ClassOf<ravlex::Dictionary<ravlex::String*, int32_t>>();
}
