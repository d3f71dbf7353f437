// FallProbe: the height goes to the log through Debug.Log as the bits of the float, which lose nothing.
#include "tests/e2e/scripts/FallProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstring>

namespace e2e_scripts {

// Reads the height first and logs it with the count of earlier steps, so the first line starts
// "Fall: 0".
void FallProbe::FixedUpdate()
{
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    const float height = transform->GetPosition().y;
    uint32_t bits = 0;
    // The bits are copied, not converted: 2.0f is 0x40000000 and logs as 1073741824, where a
    // conversion would give 2 and lose any fraction.
    std::memcpy(&bits, &height, sizeof(bits));
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Fall: "), ravlex::Int32ToString(m_Steps),
                                                  ravlex::StringNew(" "),
                                                  ravlex::Int64ToString(static_cast<int64_t>(bits))}));
    // Raised last; raising it before the log would shift each step number by one against the
    // heights.
    ++m_Steps;
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FallProbe, "Assembly-CSharp.dll", "E2E", "FallProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Steps", &e2e_scripts::FallProbe::m_Steps, ravlex::FieldAttributes::Private);
    b.Method("FixedUpdate", &e2e_scripts::FallProbe::FixedUpdate);
}
