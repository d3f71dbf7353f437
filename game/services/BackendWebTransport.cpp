// BackendWebTransport: the routine of one request, its wait on unscaled frame time and its one report.
#include "game/services/BackendWebTransport.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/JsonValue.h"
#include "game/services/JsonWriter.h"
#include "game/services/OnlineManager.h"
#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Time.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace game {

namespace {

// The calls whose failure the caller handles itself, with no popup.
bool IsQuietPath(ravlex::String* path)
{
    const std::string text = path != nullptr ? ravlex::StringToUtf8(path) : std::string();
    return text == names::kPathSignIn || text == names::kPathSignInWithId || text == names::kPathFetchC ||
           text == names::kPathFetchD;
}

bool HasScheme(ravlex::String* url)
{
    const std::string text = ravlex::StringToUtf8(url);
    const size_t colon = text.find("://");
    return colon != std::string::npos && colon > 0;
}

} // namespace

BackendWebTransport::BackendWebTransport() : baseUrl(ravlex::StringNew(names::kBackendBaseUrlDefault)) {}

void BackendWebTransport::Awake()
{
    baseUrl = TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(names::kBackendBaseUrl), baseUrl);
}

ravlex::Object* BackendWebTransport::Send(ravlex::String* path, BackendFields* fields, TransportCallback* done)
{
    ravlex::IEnumerator* routine = RequestRoutine(path, fields, done);
    StartCoroutineFromEnumerator(routine);
    return static_cast<BackendRequestRoutine*>(routine);
}

ravlex::IEnumerator* BackendWebTransport::RequestRoutine(ravlex::String* path, BackendFields* fields,
                                                         TransportCallback* done)
{
    auto* routine = ravlex::New<BackendRequestRoutine>();
    routine->owner = this;
    routine->path = path;
    routine->fields = fields;
    routine->callback = done;
    return routine;
}

ravlex::String* BackendWebTransport::FailureDocument(ravlex::String* error)
{
    auto* failure = ravlex::New<JsonObject>();
    failure->set_Item(ravlex::StringNew(names::kReplyErrorFlag), ravlex::BoxValue(true));
    failure->set_Item(ravlex::StringNew(names::kReplyData), error);
    return JsonWriter::Serialize(failure);
}

bool BackendRequestRoutine::MoveNext()
{
    const int32_t resumed = state;
    state = -1;
    if (resumed == 0)
    {
        form = ravlex::New<TavixEngine::WebForm>();
        for (auto pair : *ravlex::NullCheck(fields))
            form->AddField(pair.key, pair.value != nullptr ? pair.value : ravlex::StringEmpty());
        ravlex::String* url = ravlex::StringConcat(ravlex::NullCheck(owner)->baseUrl, path);
        // Without a scheme the address would be guessed at by the network layer; it is refused here instead.
        if (!HasScheme(url))
        {
            Report(ravlex::StringConcat(ravlex::StringNew(names::kMsgBackendUrlNoScheme), url));
            return false;
        }
        request = ravlex::New<TavixEngine::WWW>(url, form);
        elapsed = 0.0f;
    }
    else if (resumed != 1)
        return false;
    if (!request->get_isDone())
    {
        // Unscaled, so a request made while the game is paused still ends after the limit.
        elapsed += TavixEngine::Time::get_unscaledDeltaTime();
        if (elapsed < owner->timeout)
        {
            current = nullptr;
            state = 1;
            return true;
        }
    }
    Report(nullptr);
    return false;
}

void BackendRequestRoutine::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

void BackendRequestRoutine::Report(ravlex::String* refusal)
{
    const bool succeeded =
        refusal == nullptr && request->get_isDone() && ravlex::StringIsNullOrEmpty(request->get_error());
    ravlex::String* error = refusal != nullptr ? refusal : succeeded ? nullptr : request->get_error();
    // A request given up at the limit would keep its connection and buffers for as long as the server holds
    // it, and its late answer is not wanted: it is closed now.
    if (refusal == nullptr && !request->get_isDone())
        request->Dispose();
    // The overlay and the popup are the screen's; a fault there is logged so the caller still hears its answer.
    try
    {
        OnlineManager* manager = GameServices::Instance()->GetOrCreateManager<OnlineManager>();
        manager->HideBusy();
        if (!succeeded && !ravlex::StringIsNullOrEmpty(error) && !IsQuietPath(path))
            manager->ShowConnectionError();
    }
    catch (const ravlex::ScriptException& fault)
    {
        TavixEngine::Debug::Log(
            ravlex::StringConcat(ravlex::StringNew(names::kMsgBusyOverlayFailed), fault.Get()->m_message));
    }
    if (succeeded)
        ravlex::NullCheck(callback)->Invoke(1, request->GetTextDecoded());
    else
        ravlex::NullCheck(callback)->Invoke(2, BackendWebTransport::FailureDocument(error));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BackendWebTransport, "Assembly-CSharp.dll", "TavixGame", "BackendWebTransport")
{
    using T = game::BackendWebTransport;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(baseUrl, timeout);
    RAVLEX_METHODS(Awake, RequestRoutine, FailureDocument);
    b.Method("Send", &T::Send, ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
}

RAVLEX_DEFINE_CLASS(game::BackendRequestRoutine, "Assembly-CSharp.dll", "TavixGame", "BackendRequestRoutine")
{
    using T = game::BackendRequestRoutine;
    b.Interface<ravlex::IEnumerator>().Flags(ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELDS(form, fields, path, request, elapsed, callback, state, current, owner);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Reset", &T::Reset);
    b.Method("Dispose", &T::Dispose);
}
