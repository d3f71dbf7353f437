// ReferenceHolder: the alive test, the null comparison and a call, through a reference whose object may be gone.
#include "tests/e2e/scripts/ReferenceHolder.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

void ReferenceHolder::Update()
{
    ++m_Frame;
    const bool alive = TavixEngine::Alive(m_Held);
    const bool pointerSet = m_Held != nullptr; // raw null test: the dead object's script object is still there
    std::string line = "Holder: frame " + std::to_string(m_Frame) + ", alive " + (alive ? "True" : "False") +
                       ", equals null " + (TavixEngine::Object::EqualityOperator(m_Held, nullptr) ? "True" : "False") +
                       ", pointer set " + (pointerSet ? "True" : "False");
    if (!alive && m_DeadCalls == 0)
    {
        ++m_DeadCalls;
        try
        {
            ravlex::NullCheck(m_Held)->get_name();
            line += ", get_name raised nothing";
        }
        catch (const ravlex::ScriptException& raised)
        {
            line += ", get_name raised " + raised.Get()->GetClass()->FullName() + " (" +
                    ravlex::StringToUtf8(raised.Get()->m_message) + ")";
        }
    }
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ReferenceHolder, "Assembly-CSharp.dll", "E2E", "ReferenceHolder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Held, m_Frame, m_DeadCalls);
    b.Method("Update", &e2e_scripts::ReferenceHolder::Update);
}
