// FarPlayProbe: the source's answers go to the log through Debug.Log.
#include "tests/e2e/scripts/FarPlayProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <limits>

namespace e2e_scripts {

// Acts in updates 1 and 10 only, and looks at m_Source only then.
void FarPlayProbe::Update()
{
    ++m_Updates;
    if (m_Updates != 1 && m_Updates != 10)
        return;
    TavixEngine::AudioSource* source = ravlex::NullCheck(m_Source);
    // Play is called once, so the line from update 10 tells what became of that same start. The
    // delay is 18446744073709551615 samples, about twelve million years at 48 kHz, and adding
    // anything but zero to it wraps in 64 bits.
    if (m_Updates == 1)
        source->Play(std::numeric_limits<uint64_t>::max());
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew(m_Updates == 1 ? "FarPlay: Play(ulong.MaxValue), playing " : "FarPlay: later, playing "),
         ravlex::BooleanToString(source->get_isPlaying())}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FarPlayProbe, "Assembly-CSharp.dll", "E2E", "FarPlayProbe")
{
    using T = e2e_scripts::FarPlayProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Source", &T::m_Source, ravlex::FieldAttributes::Public);
    b.Field("m_Updates", &T::m_Updates, ravlex::FieldAttributes::Private);
    b.Method("Update", &T::Update);
}
