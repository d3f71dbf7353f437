// IDisposable: registration in the core library.
#include "kits/ravlex/IDisposable.h"

// Registers the interface with Dispose as an abstract virtual method, so that implementing classes
// supply its body.
RAVLEX_DEFINE_CLASS(ravlex::IDisposable, ravlex::kCorlibAssembly, "System", "IDisposable")
{
    b.Method("Dispose", &ravlex::IDisposable::Dispose,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract);
}
