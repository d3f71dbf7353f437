// WrappedValueProbe: reports which wrappers the load filled and how long the arrays came back.
#include "tests/e2e/scripts/WrappedValueProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

// A wrapper object may exist without a native value behind it, so the pointer inside is tested as
// well: "no" stands for either case.
template <class Wrapper>
const char* Held(Wrapper* wrapper)
{
    return wrapper != nullptr && wrapper->m_Ptr != nullptr ? "yes" : "no";
}

// Gives held / length: an array of three with one null element and one wrapper whose m_Ptr is null
// gives "1/3". A null array gives "null", which keeps it apart from an empty one, "0/0".
template <class Wrapper>
std::string HeldCount(ravlex::ArrayOf<Wrapper*>* array)
{
    if (array == nullptr)
        return "null";
    int32_t held = 0;
    for (Wrapper* wrapper : *array)
        held += wrapper != nullptr && wrapper->m_Ptr != nullptr ? 1 : 0;
    return std::to_string(held) + "/" + std::to_string(array->Length());
}

} // namespace

void WrappedValueProbe::Start()
{
    std::string text = std::string("WrappedValueProbe: gradient ") + Held(m_Gradient) + ", curve " + Held(m_Curve) +
                       ", offset " + Held(m_Offset) + ", style " + Held(m_Style) + "; arrays " +
                       HeldCount(m_Gradients) + " " + HeldCount(m_Curves) + " " + HeldCount(m_Offsets) + " " +
                       HeldCount(m_Styles) + "; skin ";
    // The skin is an engine object, so it is tested with Alive before its fields are read. A skin
    // of level 3 with a filled gradient adds "level 3, fade yes"; otherwise the line ends in
    // "none".
    text += TavixEngine::Alive(m_Skin) ? "level " + std::to_string(m_Skin->m_Level) + ", fade " + Held(m_Skin->m_Fade) : "none";
    TavixEngine::Debug::Log(ravlex::StringNew(text.c_str()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ProbeSkin, "Assembly-CSharp.dll", "E2E", "ProbeSkin")
{
    b.Parent<TavixEngine::ScriptableObject>();
    RAVLEX_FIELDS(m_Level, m_Fade);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::WrappedValueProbe, "Assembly-CSharp.dll", "E2E", "WrappedValueProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Gradient, m_Curve, m_Offset, m_Style, m_Gradients, m_Curves, m_Offsets, m_Styles, m_Skin);
    b.Method("Start", &e2e_scripts::WrappedValueProbe::Start);
}
