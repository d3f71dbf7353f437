// ThrowingChain: script methods that raise through a chain of calls.
#include "tests/e2e/scripts/ThrowingChain.h"

#include "kits/ravlex/Exception.h"

namespace e2e_scripts {

// The empty statement after each call keeps it from becoming a jump that would leave no frame of the caller.
void ThrowingChain::Outer()
{
    Middle();
    asm volatile("" ::: "memory");
}

void ThrowingChain::Middle()
{
    Inner();
    asm volatile("" ::: "memory");
}

void ThrowingChain::Inner()
{
    ravlex::Raise<ravlex::InvalidOperationException>("deep failure");
}

void ThrowingChain::Wrapping()
{
    try {
        Outer();
    } catch (const ravlex::ScriptException& thrown) {
        ravlex::Raise<ravlex::ArgumentException>("while wrapping", thrown.Get());
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ThrowingChain, "Assembly-CSharp.dll", "E2E", "ThrowingChain")
{
    using Chain = e2e_scripts::ThrowingChain;
    b.Method("Outer", &Chain::Outer);
    b.Method("Middle", &Chain::Middle);
    b.Method("Inner", &Chain::Inner);
    b.Method("Wrapping", &Chain::Wrapping);
}
