// WebPostRoutine: the request's address, headers and body, the polling up to the timeout and the hand-over.
#include "game/services/WebPostRoutine.h"

#include "game/names/ServiceNames.h"
#include "game/services/WebPoster.h"

#include "scripting/script/Time.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

ravlex::String* PostText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The header name the form files its content type under, so the post's own type replaces it.
ravlex::String* ContentTypeHeaderName(ravlex::Hashtable* headers)
{
    for (const ravlex::DictionaryEntry& entry : *headers)
        return ravlex::ObjectToString(entry.get_Key());
    return PostText("Content-Type");
}

} // namespace

WebPostRoutine::WebPostRoutine(WebPoster* owner, ravlex::String* postPath, ravlex::String* postBody)
    : path(postPath), capturedPath(postPath), body(postBody), capturedBody(postBody), poster(owner)
{
}

void WebPostRoutine::MakeRequest()
{
    form = ravlex::New<TavixEngine::WebForm>();
    headers = form->RequestHeaders();
    headers->set_Item(ContentTypeHeaderName(headers), PostText(names::PostTypeHeaderValue));
    // The body's length in UTF-16 units, which the web layer's own byte count never replaces: it is a header of
    // its own.
    const int32_t length = capturedBody == nullptr ? 0 : capturedBody->Length();
    headers->set_Item(PostText(names::PostLengthHeaderName), ravlex::BoxValue<int32_t>(length));
    // The host carries the scheme, so the address begins with it; the path is escaped so that it cannot move the
    // request to another host or cut the key off.
    urlWithoutKey = ravlex::StringConcat({ravlex::NullCheck(poster)->host, PostText(names::PostUrlPart2),
                                          WebPoster::EscapePath(capturedPath), PostText(names::PostUrlPart3)});
    ravlex::String* url = ravlex::StringConcat(urlWithoutKey, WebPoster::EscapeQueryValue(poster->key));
    encoding = ravlex::New<ravlex::UTF8Encoding>(false);
    ravlex::ArrayOf<uint8_t>* postData =
        encoding->GetBytes(capturedBody == nullptr ? ravlex::StringEmpty() : capturedBody);
    request = ravlex::New<TavixEngine::WWW>(url, postData, headers);
    elapsed = 0;
}

bool WebPostRoutine::Poll()
{
    if (!request->get_isDone())
    {
        elapsed += TavixEngine::Time::get_deltaTime();
        if (elapsed < poster->timeout)
        {
            current = nullptr;
            state = kPolling;
            return true;
        }
    }
    // Done, or polled long enough: the engine resumes the routine once the request is done, however long.
    current = request;
    state = kHandedOver;
    return true;
}

bool WebPostRoutine::MoveNext()
{
    switch (state)
    {
    case kFresh:
        state = kFinished;
        MakeRequest();
        return Poll();
    case kPolling:
        state = kFinished;
        return Poll();
    case kHandedOver:
        state = kFinished;
        return false;
    default:
        return false;
    }
}

void WebPostRoutine::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::WebPostRoutine, "Assembly-CSharp.dll", "TavixGame", "WebPostRoutine")
{
    using T = game::WebPostRoutine;
    b.Interface<ravlex::IEnumerator>();
    b.Interface<ravlex::IDisposable>();
    RAVLEX_FIELDS(state, current, path, capturedPath, body, capturedBody, form, encoding, headers, urlWithoutKey,
                  request, elapsed, poster);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Dispose", &T::Dispose);
    b.VirtualMethod("Reset", &T::Reset);
    b.Method("GetCurrentObject", &T::GetCurrentObject);
}
