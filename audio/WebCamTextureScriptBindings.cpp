// WebCamTextureScriptBindings: the engine's implementations of the internal calls of TavixEngine.WebCamTexture.
#include "audio/WebCamTextureScriptBindings.h"

#include "audio/WebCamTexture.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/Runtime.h"
#include "object/ClassRegistry.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/WebCamTexture.h"
#include "scripting/script/WebCamTextureBindings.h"

namespace
{
// Turns a script object into its native texture for the calls below. The class ID test is what
// makes the static_cast valid, so an object of another class is refused just like a missing one.
// The code relies on the raise not returning, since native may be null after it.
WebCamTexture& WebCamOrThrow(ravlex::Object* self)
{
    Object* native = ScriptingObjectToObject(self);
    if (native == nullptr || native->GetClassID() != ClassIDs::WebCamTexture)
        RaiseNullReferenceForMissingObject(self);
    return *static_cast<WebCamTexture*>(native);
}
} // namespace

namespace WebCamTextureBindings
{
void WebCamTexture_Internal_CreateWebCamTexture(ravlex::Object* self, ravlex::String* device, int32_t width,
                                                int32_t height, float fps)
{
    // Checked before anything is created, so a second construction of the same script object
    // leaves no stray native texture behind.
    RaiseIfScriptingObjectConstructed(self);
    auto* texture = static_cast<WebCamTexture*>(
        Object::CreateFromClassID(ClassIDs::WebCamTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return;
    // These settings are only recorded here. The camera is looked up and opened by the first Play,
    // so an unknown device name is reported then and not at construction.
    texture->SetDevice(ravlex::StringToUtf8(device));
    texture->SetRequestedWidth(width);
    texture->SetRequestedHeight(height);
    texture->SetRequestedFPS(fps);
    BindScriptingObject(self, texture);
}

void WebCamTexture_Play(ravlex::Object* self)
{
    WebCamOrThrow(self).Play();
}

void WebCamTexture_Pause(ravlex::Object* self)
{
    WebCamOrThrow(self).Pause();
}

void WebCamTexture_Stop(ravlex::Object* self)
{
    // Unlike Pause, this gives up the capture itself, so the next Play looks the device up again
    // and uses the settings current at that time.
    WebCamOrThrow(self).Stop();
}

bool WebCamTexture_get_isPlaying(ravlex::Object* self)
{
    return WebCamOrThrow(self).IsPlaying();
}

bool WebCamTexture_get_didUpdateThisFrame(ravlex::Object* self)
{
    return WebCamOrThrow(self).DidUpdateThisFrame();
}

ravlex::Array* WebCamTexture_get_devices()
{
    // The record class is found by name: the engine does not link the script API's classes.
    ravlex::Assembly* assembly = ravlex::OpenAssembly(ravlex::GetDomain(), "TavixEngine.dll");
    ravlex::Class* recordClass =
        assembly != nullptr ? ravlex::ClassFromName(ravlex::AssemblyGetImage(assembly), "TavixEngine", "WebCamDevice")
                            : nullptr;
    if (recordClass == nullptr)
        RaiseInvalidOperationException("The script class TavixEngine.WebCamDevice is missing.");
    const std::vector<WebCamDeviceEntry> entries = WebCamTexture::ListDevices();
    ravlex::Array* devices = ravlex::ArrayNew(recordClass, static_cast<int32_t>(entries.size()));
    // The array holds the records themselves, not references to them, so the layout of
    // TavixEngine::WebCamDevice has to match the script struct field for field.
    auto* records = reinterpret_cast<TavixEngine::WebCamDevice*>(devices->Data());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        records[i].m_Name = ravlex::StringNew(entries[i].name.c_str());
        // The flags word is 1 for a camera that faces the user and 0 for any other.
        records[i].m_Flags = entries[i].frontFacing ? 1 : 0;
    }
    return devices;
}
} // namespace WebCamTextureBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_WEBCAM_CALLS, WebCamTextureBindings, RegisterWebCamTextureScriptBindings)
