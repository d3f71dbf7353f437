// ISerializationCallbackReceiver: registration of the interface and its two methods.
#include "scripting/script/ISerializationCallbackReceiver.h"

// Registers the interface and its two callbacks, both flagged abstract to match the pure virtual
// functions of the struct.
RAVLEX_DEFINE_CLASS(TavixEngine::ISerializationCallbackReceiver, "TavixEngine.dll", "TavixEngine",
                    "ISerializationCallbackReceiver")
{
    using I = TavixEngine::ISerializationCallbackReceiver;
    // The flags are separate bits joined with OR; both callbacks share the one constant, so they
    // stay alike.
    constexpr uint16_t kAbstractMethod =
        ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual | ravlex::MethodAttributes::Abstract;
    b.Method("OnBeforeSerialize", &I::OnBeforeSerialize, kAbstractMethod);
    b.Method("OnAfterDeserialize", &I::OnAfterDeserialize, kAbstractMethod);
}
