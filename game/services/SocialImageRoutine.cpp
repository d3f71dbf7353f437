// SocialImageRoutine: the download, then the texture or the failure line.
#include "game/services/SocialImageRoutine.h"

#include "game/names/ServiceNames.h"

#include "scripting/script/Debug.h"
#include "scripting/script/WWW.h"

#include "kits/ravlex/Exception.h"

namespace game {

SocialImageRoutine::SocialImageRoutine(ravlex::String* imageAddress, ravlex::ActionOf<TavixEngine::Texture2D*>* done)
    : address(imageAddress), callback(done)
{
}

bool SocialImageRoutine::MoveNext()
{
    switch (state)
    {
    case kFresh:
        download = ravlex::New<TavixEngine::WWW>(address);
        current = download;
        state = kWaiting;
        return true;
    case kWaiting:
        state = kFinished;
        current = nullptr;
        Finish(download, callback);
        return false;
    default:
        return false;
    }
}

void SocialImageRoutine::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

void SocialImageRoutine::Finish(TavixEngine::WWW* finished, ravlex::ActionOf<TavixEngine::Texture2D*>* done)
{
    ravlex::String* error = finished->get_error();
    if (ravlex::StringIsNullOrEmpty(error))
    {
        if (done != nullptr)
            done->Invoke(finished->GetTextureDefault());
        return;
    }
    TavixEngine::Debug::LogAsError(ravlex::StringConcat(ravlex::StringNew(names::ImageErrorPrefix), error));
    if (done != nullptr)
        done->Invoke(nullptr);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SocialImageRoutine, "Assembly-CSharp.dll", "TavixGame", "SocialImageRoutine")
{
    using T = game::SocialImageRoutine;
    b.Interface<ravlex::IEnumerator>();
    b.Interface<ravlex::IDisposable>();
    RAVLEX_FIELDS(state, current, address, callback, download);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Dispose", &T::Dispose);
    b.VirtualMethod("Reset", &T::Reset);
}
