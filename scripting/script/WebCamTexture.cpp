// WebCamTexture: registration in the engine's managed library and the members over the web-cam bindings file.
#include "scripting/script/WebCamTexture.h"

#include "scripting/script/WebCamTextureBindings.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_WEBCAM_CALLS)
} // namespace

void WebCamTexture::Construct(ravlex::String* deviceName, int32_t requestedWidth, int32_t requestedHeight,
                              float requestedFPS)
{
    WebCamTexture_Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, requestedFPS);
}

void WebCamTexture::Play() { WebCamTexture_Play(this); }
void WebCamTexture::Pause() { WebCamTexture_Pause(this); }
void WebCamTexture::Stop() { WebCamTexture_Stop(this); }
bool WebCamTexture::get_isPlaying() { return WebCamTexture_get_isPlaying(this); }
bool WebCamTexture::get_didUpdateThisFrame() { return WebCamTexture_get_didUpdateThisFrame(this); }

ravlex::ArrayOf<WebCamDevice>* WebCamTexture::get_devices()
{
    return static_cast<ravlex::ArrayOf<WebCamDevice>*>(WebCamTexture_get_devices());
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::WebCamDevice, "TavixEngine.dll", "TavixEngine", "WebCamDevice")
{
    using T = TavixEngine::WebCamDevice;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELD(m_Name, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Flags, ravlex::FieldAttributes::Private);
    b.Method("get_name", &T::get_name);
    b.Method("get_isFrontFacing", &T::get_isFrontFacing);
}

RAVLEX_DEFINE_CLASS(TavixEngine::WebCamTexture, "TavixEngine.dll", "TavixEngine", "WebCamTexture")
{
    using T = TavixEngine::WebCamTexture;
    b.Parent<TavixEngine::Texture>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("Construct", &T::Construct);
    b.Method("Play", &T::Play);
    b.Method("Pause", &T::Pause);
    b.Method("Stop", &T::Stop);
    b.Method("get_isPlaying", &T::get_isPlaying);
    b.Method("get_didUpdateThisFrame", &T::get_didUpdateThisFrame);
    b.Method("get_devices", &T::get_devices);
}
