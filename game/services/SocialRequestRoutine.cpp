// SocialRequestRoutine: the download, the wait and the completion.
#include "game/services/SocialRequestRoutine.h"

#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/StringOperations.h"

namespace game {

namespace {

// Whether the answer says it is JSON; a kit that does not decode every body decodes only these.
bool DeclaresJson(TavixEngine::WWW* download)
{
    ravlex::String* headers = download->get_responseHeadersString();
    return headers != nullptr &&
           ravlex::StringIndexOf(headers, ravlex::StringNew("json"), 0, ravlex::StringComparison::OrdinalIgnoreCase) >= 0;
}

} // namespace

SocialRequestRoutine::SocialRequestRoutine(ravlex::String* requestAddress, SocialParameters* fields, bool decodeAll,
                                           SocialCompletion* done)
    : address(requestAddress), formFields(fields), decodeAnyJson(decodeAll), completion(done)
{
}

bool SocialRequestRoutine::MoveNext()
{
    switch (state)
    {
    case kFresh:
        if (formFields != nullptr)
        {
            form = ravlex::New<TavixEngine::WebForm>();
            for (const auto& entry : *formFields)
                form->AddField(entry.get_Key(), entry.get_Value());
        }
        request = form == nullptr ? ravlex::New<TavixEngine::WWW>(address)
                                  : ravlex::New<TavixEngine::WWW>(address, form);
        current = request;
        state = kWaiting;
        return true;
    case kWaiting:
        state = kFinished;
        current = nullptr;
        Finish(request, decodeAnyJson, completion);
        return false;
    default:
        return false;
    }
}

void SocialRequestRoutine::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

void SocialRequestRoutine::Finish(TavixEngine::WWW* download, bool decodeAll, SocialCompletion* done)
{
    ravlex::String* error = download->get_error();
    if (ravlex::StringIsNullOrEmpty(error))
        error = nullptr;
    ravlex::String* text = download->GetTextDecoded();
    ravlex::Object* value = decodeAll || DeclaresJson(download) ? SocialRestKit::DecodeAnswer(text) : text;
    if (done != nullptr)
        done->Invoke(error, value);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialRequestRoutine, "Assembly-CSharp.dll", "TavixGame", "SocialRequestRoutine")
{
    using T = game::SocialRequestRoutine;
    b.Interface<ravlex::IEnumerator>();
    b.Interface<ravlex::IDisposable>();
    RAVLEX_FIELDS(state, current, address, formFields, form, decodeAnyJson, completion, request);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Dispose", &T::Dispose);
    b.VirtualMethod("Reset", &T::Reset);
}
