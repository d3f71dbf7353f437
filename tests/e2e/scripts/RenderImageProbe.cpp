// RenderImageProbe: one log line per image-filter call.
#include "tests/e2e/scripts/RenderImageProbe.h"

#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Texture.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

// Any pass may hand in null textures, so both are tested with Alive before use. The call is only
// logged: nothing is copied from source to destination.
void RenderImageProbe::OnRenderImage(TavixEngine::RenderTexture* source, TavixEngine::RenderTexture* destination)
{
    ++m_Calls;
    // The size is read only from a live source; a null or destroyed one is logged as "none".
    const std::string size = TavixEngine::Alive(source)
                                 ? std::to_string(source->get_width()) + "x" + std::to_string(source->get_height())
                                 : std::string("none");
    // With label "A", a second call, a 64x32 source and no live destination this gives
    // "RenderImageProbe: A 2: source 64x32, destination screen". A missing label prints as "?".
    const std::string line = "RenderImageProbe: " +
                             (m_Label != nullptr ? ravlex::StringToUtf8(m_Label) : std::string("?")) + " " +
                             std::to_string(m_Calls) + ": source " + size + ", destination " +
                             (TavixEngine::Alive(destination) ? "texture" : "screen");
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
    // Tested after the count is raised and the line is logged, so the call that disables the
    // component still leaves its line.
    if (m_Calls == m_DisableOnCall)
        set_enabled(false);
}

void RenderImageOpaqueProbe::OnRenderImage(TavixEngine::RenderTexture* source, TavixEngine::RenderTexture* destination)
{
    // The lines keep the "RenderImageProbe: " prefix, so m_Label is what tells the two classes
    // apart in a log.
    RenderImageProbe::OnRenderImage(source, destination);
}

void RenderImageOneParameter::OnRenderImage(TavixEngine::RenderTexture*)
{
    TavixEngine::Debug::Log(ravlex::StringNew("RenderImageOneParameter: called"));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::RenderImageProbe, "Assembly-CSharp.dll", "E2E", "RenderImageProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Label", &e2e_scripts::RenderImageProbe::m_Label, ravlex::FieldAttributes::Public);
    RAVLEX_FIELDS(m_DisableOnCall);
    b.Field("m_Calls", &e2e_scripts::RenderImageProbe::m_Calls, ravlex::FieldAttributes::Private);
    b.Method("OnRenderImage", &e2e_scripts::RenderImageProbe::OnRenderImage);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::RenderImageOpaqueProbe, "Assembly-CSharp.dll", "E2E", "RenderImageOpaqueProbe")
{
    // Taking the probe as parent brings its registered fields along, so they are not listed again.
    b.Parent<e2e_scripts::RenderImageProbe>();
    // The attribute sits on this class's own method entry; the parent's entry stays without it.
    b.Method("OnRenderImage", &e2e_scripts::RenderImageOpaqueProbe::OnRenderImage)
        .Attribute<TavixEngine::ImageEffectOpaque>();
}

RAVLEX_DEFINE_CLASS(e2e_scripts::RenderImageOneParameter, "Assembly-CSharp.dll", "E2E", "RenderImageOneParameter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnRenderImage", &e2e_scripts::RenderImageOneParameter::OnRenderImage);
}
