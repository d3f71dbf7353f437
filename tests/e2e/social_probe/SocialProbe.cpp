// SocialProbe: the calls in order and what each completion logs.
#include "tests/e2e/social_probe/SocialProbe.h"

#include "game/services/JsonWriter.h"
#include "game/services/SocialBatchItem.h"
#include "game/services/SocialRecords.h"
#include "game/services/SocialRestClient.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/DateTimeFormat.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/SystemMath.h"

#include <string>

namespace e2e_scripts {

namespace {

// Runs a fixed list of social client calls, one at a time. Update counts frames and, once the
// start frame is reached and nothing is pending, lets StartStep take the next step number, mark
// the probe as waiting and issue that call. The callbacks built by the helpers here turn a
// completion into text and hand it to Heard, which logs it and ends the wait, so a later Update
// can go on. A call that does not call back therefore holds the sequence at its step.
ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// A null text becomes the word "null", so a completion without an error is logged as error=null.
std::string U8(ravlex::String* text)
{
    return text == nullptr ? "null" : ravlex::StringToUtf8(text);
}

// A completion's value as the log shows it: texts as they are, anything else as compact JSON.
std::string ValueText(ravlex::Object* value)
{
    // Null is answered here, so the serializer below is given only real objects.
    if (value == nullptr)
        return "null";
    // The cast relies on this type check. The "text" and "json" prefixes keep a plain string apart
    // from a serialized object that would print the same characters.
    if (ravlex::IsInstance(value, ravlex::ClassOf<ravlex::String>()))
        return "text " + U8(static_cast<ravlex::String*>(value));
    return "json " + U8(game::JsonWriter::Serialize(value));
}

// The callback keeps the call name as a bare pointer, so the name must outlive the request; the
// callers pass string literals. A null error with the string value ok is logged as "error=null
// text ok".
game::SocialCompletion* Completion(SocialProbe* probe, const char* call)
{
    return game::SocialCompletion::Bind([probe, call](ravlex::String* error, ravlex::Object* value) {
        probe->Heard(call, S(("error=" + U8(error) + " " + ValueText(value)).c_str()));
    });
}

// The value arrives untyped and is tried as each of the two record types in turn. A null value, or
// one of another type, leaves just the error part in the line.
game::SocialCompletion* RecordCompletion(SocialProbe* probe, const char* call)
{
    return game::SocialCompletion::Bind([probe, call](ravlex::String* error, ravlex::Object* value) {
        std::string text = "error=" + U8(error);
        if (auto* session = static_cast<game::SocialSessionRecord*>(
                ravlex::IsInstance(value, ravlex::ClassOf<game::SocialSessionRecord>())))
            text += " session " + U8(session->id) + " " + U8(session->name) + " " + std::to_string(session->expiresAt);
        if (auto* circle = static_cast<game::SocialCircleRecord*>(
                ravlex::IsInstance(value, ravlex::ClassOf<game::SocialCircleRecord>())))
        {
            // The member list may be null, which the loop condition tests before it asks for the
            // count. A circle c1 with members ann 3 and bob 5 adds " circle c1 ann=3 bob=5".
            text += " circle " + U8(circle->id);
            for (int32_t i = 0; circle->members != nullptr && i < circle->members->Count(); ++i)
                text += " " + U8(circle->members->get_Item(i)->name) + "=" +
                        std::to_string(circle->members->get_Item(i)->value);
        }
        probe->Heard(call, S(text.c_str()));
    });
}

// This callback carries a bare answer and no error text, so a failure can show in the log only as
// one of the two answers.
game::SocialAnswerCallback* AnswerCompletion(SocialProbe* probe, const char* call)
{
    return game::SocialAnswerCallback::Bind([probe, call](bool answer) { probe->Heard(call, S(answer ? "true" : "false")); });
}

game::SocialTextureCallback* TextureCompletion(SocialProbe* probe, const char* call)
{
    // Just the presence of a texture is logged, as Alive judges it; its size and content are not
    // looked at.
    return game::SocialTextureCallback::Bind([probe, call](TavixEngine::Texture2D* texture) {
        probe->Heard(call, S(TavixEngine::Alive(texture) ? "texture" : "null"));
    });
}

} // namespace

void SocialProbe::Heard(const char* call, ravlex::String* what)
{
    TavixEngine::Debug::Log(S(("SocialProbe: " + std::string(call) + ": " + U8(what)).c_str()));
    // Heard only lifts the wait and does not start the next call itself, so calls do not nest
    // inside one another's callbacks.
    waiting = false;
}

void SocialProbe::Update()
{
    ++frameNumber;
    // The counter has already been raised, so a start frame of 10 lets the first call go out in
    // the tenth Update, and 0 or 1 in the first. Frames go on being counted during a wait.
    if (frameNumber < m_StartFrame || waiting)
        return;
    StartStep();
}

void SocialProbe::StartStep()
{
    game::SocialRestClient* client = game::SocialRestClient::Instance();
    SocialProbe* probe = this;
    // The step moves on before the call is made, so from here on it names the next call and a
    // failed completion is not retried.
    const int32_t current = step++;
    // Set before the call goes out: a callback that ran inside the call would clear it, and
    // setting it afterwards would undo that and stall the sequence.
    waiting = true;
    switch (current)
    {
    case 0:
        client->PostText(S("one"), Completion(this, "PostText"));
        break;
    case 1:
        // The space, the ampersand and the equals sign have a meaning of their own in URL-encoded
        // text, so these values arrive whole only if they are escaped.
        client->PostText3(S("a b"), S("c&d"), S("e=f"), Completion(this, "PostText3"));
        break;
    case 2:
        client->PostText5(S("1"), S("2"), S("3"), S("4"), S("5"), Completion(this, "PostText5"));
        break;
    case 3:
        client->PostTwoTexts(S("friend-7"), S("hello"), Completion(this, "PostTwoTexts"));
        break;
    case 4:
    {
        // The same server under another host name: a foreign address, which never receives the token.
        ravlex::String* foreign = ravlex::StringReplace(client->baseAddress, S("127.0.0.1"), S("localhost"));
        // The path is appended without a separator, so the base address has to end in a slash. If
        // the base does not contain the replaced host, the address stays on the client's own host.
        client->PostTwoTextsTo(S("friend-8"), S("away"), ravlex::StringConcat(foreign, S("elsewhere/notes")),
                               Completion(this, "PostTwoTextsTo"));
        break;
    }
    case 5:
        client->FetchSessionRecord(RecordCompletion(this, "FetchSessionRecord"));
        break;
    case 6:
        client->FetchSecondRecord(RecordCompletion(this, "FetchSecondRecord"));
        break;
    case 7:
        client->ExchangeAccessToken(m_ClientId, m_ClientSecret,
                                    game::SocialExpiryCallback::Bind([probe](ravlex::Object* expiry) {
                                        // The expiry comes as a boxed date or null, and null has
                                        // to be caught before the unboxing. The format stops at
                                        // whole seconds and prints no time zone.
                                        ravlex::String* text =
                                            expiry == nullptr ? S("null")
                                                              : ravlex::DateTimeToString(
                                                                    ravlex::UnboxValue<ravlex::DateTime>(expiry),
                                                                    S("yyyy-MM-ddTHH:mm:ss"));
                                        probe->Heard("ExchangeAccessToken", text);
                                    }));
        break;
    case 8:
        client->CheckSessionOnServer(AnswerCompletion(this, "CheckSessionOnServer"));
        break;
    case 9:
        client->FetchGrantedNames(game::SocialNamesCallback::Bind([probe](ravlex::String* error,
                                                                          game::SocialTextList* granted) {
            std::string text = "error=" + U8(error);
            // A null list and an empty one both log the error part alone.
            for (int32_t i = 0; granted != nullptr && i < granted->Count(); ++i)
                text += " " + U8(granted->get_Item(i));
            probe->Heard("FetchGrantedNames", S(text.c_str()));
        }));
        break;
    case 10:
        client->FetchAppAccessToken(m_ClientId, m_ClientSecret,
                                    game::SocialTokenCallback::Bind([probe](ravlex::String* token) {
                                        // Only the arrival of the token is logged, so its value
                                        // stays out of the log.
                                        probe->Heard("FetchAppAccessToken", S(token == nullptr ? "null" : "received"));
                                    }));
        break;
    case 11:
        // The number is larger than 2147483647, so it survives only if it is handled as 64 bits
        // all the way.
        client->PostNumber(1234567890123LL, AnswerCompletion(this, "PostNumber"));
        break;
    case 12:
    {
        // The batch holds m_BatchSize + 2 items: a plain get, a post with two parameters, one of
        // them containing an ampersand, and then the filler. A size of 48 gives 50 items; zero or
        // less leaves the first two.
        auto* items = ravlex::New<ravlex::List<game::SocialBatchItem*>>();
        auto* first = ravlex::New<game::SocialBatchItem>(S("me"), S("get"));
        auto* second = ravlex::New<game::SocialBatchItem>(S("me/posts"), S("post"));
        second->AddParameter(S("message"), S("x"));
        second->AddParameter(S("link"), S("y&z"));
        items->Add(first);
        items->Add(second);
        for (int32_t i = 0; i < m_BatchSize; ++i)
            items->Add(ravlex::New<game::SocialBatchItem>(S("me"), S("get")));
        client->SendBatch(items, Completion(this, "SendBatch"));
        break;
    }
    case 13:
        client->GetWithSuffix(S("me"), Completion(this, "GetWithSuffix"));
        break;
    case 14:
        // Unescaped, the slashes and dots would change the path of an address, the question mark
        // would begin a query and the hash a fragment.
        client->FetchImageById(S("user/../7?x#y"), TextureCompletion(this, "FetchImageById"));
        break;
    case 15:
        // The logged name differs from the method's, so this line can be told from the one of the
        // step before.
        client->FetchImageById(S("missing"), TextureCompletion(this, "FetchImageByIdMissing"));
        break;
    case 16:
        // Neither path needs a callback.
        client->FetchImageById(S("missing"), nullptr);
        client->StartOnHost(game::SocialRestClient::FetchImage(game::SocialRestClient::ImageAddress(S("plain")), nullptr));
        // With no callbacks given, nothing will reach Heard for this step, so the wait is lifted
        // by hand; otherwise the last step would not be reached.
        waiting = false;
        break;
    case 17:
        // The wait stays on after this line, which keeps Update from starting further steps.
        TavixEngine::Debug::Log(S("SocialProbe: done"));
        break;
    default:
        break;
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SocialProbe, "Assembly-CSharp.dll", "E2E", "SocialProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_StartFrame, m_ClientId, m_ClientSecret, m_BatchSize, step, waiting, frameNumber);
    RAVLEX_METHODS(Update);
}
