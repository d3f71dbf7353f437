// WebCamProbe: the web-cam texture made, shown and played, and its log lines.
#include "tests/e2e/scripts/WebCamProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

using namespace TavixEngine;

ravlex::String* Text(const char* utf8) { return ravlex::StringNew(utf8); }

} // namespace

void WebCamProbe::Update()
{
    // Holds on the first Update, when the texture is still null. The setup would run again if the
    // texture were no longer alive, and m_Updates would then go on from its old count.
    if (!Alive(m_Texture))
    {
        ravlex::ArrayOf<WebCamDevice>* devices = WebCamTexture::get_devices();
        // "Test Cam" when the device has it, else the default camera (an empty name).
        ravlex::String* name = ravlex::StringEmpty();
        // The loop has no early exit, because every device gets its log line; with two devices
        // named "Test Cam" the later one wins.
        for (int32_t i = 0; i < devices->Length(); ++i)
        {
            const WebCamDevice& device = (*devices)[i];
            Debug::Log(ravlex::StringConcat({Text("WebCam: device "), device.get_name(), Text(" front "),
                                             ravlex::BooleanToString(device.get_isFrontFacing())}));
            if (ravlex::StringEquals(device.get_name(), Text("Test Cam")))
                name = device.get_name();
        }
        m_Texture = ravlex::New<WebCamTexture>();
        m_Texture->Construct(name, 0, 0, 8.0f);
        auto* renderer = static_cast<Renderer*>(ravlex::NullCheck(get_renderer()));
        ravlex::NullCheck(renderer->get_material())->SetTextureByName(Text("_MainTex"), m_Texture);
        m_Texture->Play();
    }
    // Runs in the setup frame too, right after Play, so the first "updates" line comes in the same
    // frame as the device list. The count follows camera pictures and not frames: at 60 frames per
    // second and 8 pictures per second it rises about once in 7 or 8 frames.
    if (m_Texture->get_didUpdateThisFrame())
        ++m_Updates;
    Debug::Log(ravlex::StringConcat({Text("WebCam: updates "), ravlex::Int32ToString(m_Updates, nullptr), Text(" playing "),
                                     ravlex::BooleanToString(m_Texture->get_isPlaying())}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::WebCamProbe, "Assembly-CSharp.dll", "E2E", "WebCamProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Texture, m_Updates);
    b.Method("Update", &e2e_scripts::WebCamProbe::Update);
}
