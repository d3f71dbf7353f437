// ClassLibrary: naming each class here links its definition into every program and registers it.
#include "kits/ravlex/ClassLibrary.h"

#include "kits/ravlex/Interlocked.h"
#include "kits/ravlex/Regex.h"
#include "kits/ravlex/WeakReference.h"

namespace ravlex {

void RegisterClassLibrary()
{
    // Generic classes (HashSet`1, Nullable`1, the generic enumeration interfaces) are made per element
    // type where code uses them; these are the plain classes scripts reach only by name.
    static const bool registered = [] {
        ClassOf<Monitor>();
        ClassOf<SynchronizationLockException>();
        ClassOf<WeakReference>();
        ClassOf<Regex>();
        ClassOf<RegexOptions>();
        ClassOf<Match>();
        ClassOf<Group>();
        ClassOf<GroupCollection>();
        ClassOf<MatchCollection>();
        ClassOf<MatchEvaluator>();
        return true;
    }();
    (void)registered;
}

} // namespace ravlex
