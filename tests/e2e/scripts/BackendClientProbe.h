// BackendClientProbe: a test script component that plays the game's backend client (BackendApi) through a
// transport of its own: signs in, loads and saves the profile, fetches and reports an entry with three result
// texts, changes the balance and fetches the version numbers, each call made from the callback of the one before.
// Every Send is logged ("Client: send PATH", then "Client: field NAME VALUE" in order) and every callback
// ("Client: reply PATH status N", "... error TEXT" as a JSON string or null, "... data JSON" of the record it
// converts on status 1). With m_Web false the transport answers each call in the next frame from m_Replies, one
// "PATH REPLY" a line; with m_Web true it posts WWW forms to the backend address setting and answers as each
// completes (a failure as code 2 and an error object), secret fields logged by their length only. Ends with
// "Client: done".
#pragma once

#include "game/services/BackendTransport.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"

namespace TavixEngine {
struct TextAsset;
struct WWW;
}

namespace game {
struct BackendReply;
}

namespace e2e_scripts {

// Answers from a table of replies by path, each in the frame after its Send.
struct ReplyTableTransport : ravlex::Object, game::BackendTransport {
    ravlex::Dictionary<ravlex::String*, ravlex::String*>* m_replies = nullptr;
    ravlex::List<game::TransportCallback*>* m_due = nullptr;
    ravlex::List<ravlex::String*>* m_dueTexts = nullptr;

    ReplyTableTransport();
    RAVLEX_STAMP_CONSTRUCTOR(ReplyTableTransport, ravlex::Object)

    ravlex::Object* Send(ravlex::String* path, game::BackendFields* fields, game::TransportCallback* done) override;
    // Completes what was sent before this frame; what those callbacks send waits for the next.
    void AnswerDue();
};

// Posts each call as a WWW form below the backend's base address.
struct WebFormTransport : ravlex::Object, game::BackendTransport {
    ravlex::String* m_base = nullptr;
    ravlex::List<TavixEngine::WWW*>* m_requests = nullptr;
    ravlex::List<game::TransportCallback*>* m_callbacks = nullptr;

    WebFormTransport();
    RAVLEX_STAMP_CONSTRUCTOR(WebFormTransport, ravlex::Object)

    ravlex::Object* Send(ravlex::String* path, game::BackendFields* fields, game::TransportCallback* done) override;
    // Completes every request that is done, in the order they were sent.
    void AnswerDone();
};

struct BackendClientProbe : TavixEngine::MonoBehaviour {
    TavixEngine::TextAsset* m_Replies = nullptr;
    bool m_Web = false;
    ravlex::String* m_PlayerName = nullptr;
    ReplyTableTransport* table = nullptr;
    WebFormTransport* web = nullptr;
    ravlex::String* entryId = nullptr; // from the entry fetch, sent back by the report
    int32_t step = 0;

    BackendClientProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BackendClientProbe, TavixEngine::MonoBehaviour)

    void Start();
    void Update();

private:
    void Next();
    static void OnReply(ravlex::Object* target, int32_t status, game::BackendReply* reply);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ReplyTableTransport)
RAVLEX_DECLARE_CLASS(e2e_scripts::WebFormTransport)
RAVLEX_DECLARE_CLASS(e2e_scripts::BackendClientProbe)
