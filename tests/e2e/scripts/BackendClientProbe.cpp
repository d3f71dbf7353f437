// BackendClientProbe: the client's flow over a reply table or WWW forms, every Send and callback logged.
#include "tests/e2e/scripts/BackendClientProbe.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/JsonWriter.h"
#include "game/services/RecordMapper.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace e2e_scripts {

namespace names = game::names;

namespace backend_client_probe {

// Runs a fixed sequence of backend calls, one at a time, and logs what went out and what came
// back. Start creates one of two transports, installs it in BackendApi and makes the first call
// through Next. Update then lets that transport invoke the callbacks that are due. OnReply logs
// the reply, raises step and calls Next again, so step selects both the call and the record type
// its reply is converted to. Neither transport invokes a callback from inside Send, so a call has
// returned before its answer is handled.
void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Client: " + line).c_str()));
}

std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

// The record is mapped back to a JSON value and then written as text, so the log shows what the
// conversion kept, not the raw reply.
std::string Json(ravlex::Object* value)
{
    return ravlex::StringToUtf8(game::JsonWriter::Serialize(game::RecordMapper::ToJsonValue(value)));
}

// Comparing a std::string with each listed name compares the characters, so only an exact match in
// the same case counts as secret.
bool IsSecret(const std::string& name)
{
    for (const char* secret : names::kBackendSecretFields)
        if (name == secret)
            return true;
    return false;
}

// "send PATH", then each field in order; a secret's value only by its length where asked.
void LogSend(ravlex::String* path, game::BackendFields* fields, bool hideSecrets)
{
    Log("send " + Utf8(path));
    for (auto pair : *fields)
    {
        const std::string name = Utf8(pair.key);
        // A null value becomes the text "<null>" here, so a hidden null secret is logged as 6
        // bytes.
        const std::string value = Utf8(pair.value);
        if (hideSecrets && IsSecret(name))
            Log("field " + name + " <secret, " + std::to_string(value.size()) + " bytes>");
        else
            Log("field " + name + " " + value);
    }
}

} // namespace backend_client_probe

namespace probe = backend_client_probe;

// m_due and m_dueTexts run in parallel: index i in both belongs to the same Send, so entries must
// be added and removed in both together.
ReplyTableTransport::ReplyTableTransport()
    : m_replies(ravlex::New<ravlex::Dictionary<ravlex::String*, ravlex::String*>>()),
      m_due(ravlex::New<ravlex::List<game::TransportCallback*>>()),
      m_dueTexts(ravlex::New<ravlex::List<ravlex::String*>>())
{
}

ravlex::Object* ReplyTableTransport::Send(ravlex::String* path, game::BackendFields* fields,
                                          game::TransportCallback* done)
{
    probe::LogSend(path, fields, false);
    ravlex::String* reply = nullptr;
    // A path that is not in the table gives a null reply. The callback is queued all the same, so
    // the call is still answered.
    m_replies->TryGetValue(path, reply);
    m_due->Add(done);
    m_dueTexts->Add(reply);
    return this;
}

void ReplyTableTransport::AnswerDue()
{
    // The pending entries are copied and removed before any callback runs, because a callback
    // reaches Send again through OnReply and Next. With one call pending, count is 1 and both
    // lists are emptied; the next call then lands at index 0 and waits there for the next
    // AnswerDue.
    const int32_t count = m_due->Count();
    auto* due = m_due->GetRange(0, count);
    auto* texts = m_dueTexts->GetRange(0, count);
    m_due->RemoveRange(0, count);
    m_dueTexts->RemoveRange(0, count);
    for (int32_t i = 0; i < count; ++i)
        due->get_Item(i)->Invoke(1, texts->get_Item(i));
}

// As in the table transport, the two lists are parallel: the callback at index i belongs to the
// request at index i.
WebFormTransport::WebFormTransport()
    : m_requests(ravlex::New<ravlex::List<TavixEngine::WWW*>>()),
      m_callbacks(ravlex::New<ravlex::List<game::TransportCallback*>>())
{
}

ravlex::Object* WebFormTransport::Send(ravlex::String* path, game::BackendFields* fields,
                                       game::TransportCallback* done)
{
    probe::LogSend(path, fields, true);
    auto* form = ravlex::New<TavixEngine::WebForm>();
    // A null value is posted as an empty string, although the log line above shows it as "<null>".
    for (auto pair : *fields)
        form->AddField(pair.key, pair.value != nullptr ? pair.value : ravlex::StringEmpty());
    // Base and path are joined as they are, so a slash between them has to come from one of the
    // two.
    auto* request = ravlex::New<TavixEngine::WWW>(ravlex::StringConcat(m_base, path), form);
    m_requests->Add(request);
    m_callbacks->Add(done);
    return request;
}

void WebFormTransport::AnswerDone()
{
    // The index moves on only past an unfinished request, because removing an entry shifts the
    // next one into its place. With A done, B running and C done: A is removed at 0, B is skipped
    // at 0, and C is found at 1. Count is read again on each pass, so a request that a callback
    // adds is looked at too.
    for (int32_t i = 0; i < m_requests->Count();)
    {
        TavixEngine::WWW* request = m_requests->get_Item(i);
        if (!request->get_isDone())
        {
            ++i;
            continue;
        }
        // The entry leaves both lists before its callback runs. That callback may call Send, which
        // appends to the same lists, and the finished request must not be answered twice.
        game::TransportCallback* done = m_callbacks->get_Item(i);
        m_requests->RemoveAt(i);
        m_callbacks->RemoveAt(i);
        // The error and the text are read before Dispose, since the request is not used after it.
        ravlex::String* error = request->get_error();
        ravlex::String* text = error == nullptr ? request->GetTextDecoded() : nullptr;
        request->Dispose();
        if (error == nullptr)
        {
            done->Invoke(1, text);
            continue;
        }
        // A failure looks like a backend error whose data is the failure's text.
        auto* failure = ravlex::New<game::JsonObject>();
        // The object holds the error flag as true and the failure text as data, the same two
        // members a reply from the backend is read by, so the receiver needs no separate path for
        // transport failures.
        failure->set_Item(ravlex::StringNew(names::kReplyErrorFlag), ravlex::BoxValue(true));
        failure->set_Item(ravlex::StringNew(names::kReplyData), error);
        done->Invoke(2, game::JsonWriter::Serialize(failure));
    }
}

void BackendClientProbe::Start()
{
    if (m_Web)
    {
        web = ravlex::New<WebFormTransport>();
        // The base address has to be in place before Next runs, because the first Send already
        // joins it with the path.
        web->m_base = TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(names::kBackendBaseUrl),
                                                          ravlex::StringEmpty());
        game::BackendApi::InstallTransport(web);
    }
    else
    {
        table = ravlex::New<ReplyTableTransport>();
        // One "PATH REPLY" a line.
        const std::string replies = probe::Utf8(TavixEngine::Alive(m_Replies) ? m_Replies->get_text() : nullptr);
        // A missing text asset was read as "<null>", which contains no blank, so the table simply
        // stays empty.
        size_t start = 0;
        while (start < replies.size())
        {
            // A last line without a newline ends at the end of the text; start then becomes size +
            // 1 and the loop stops.
            size_t end = replies.find('\n', start);
            if (end == std::string::npos)
                end = replies.size();
            const std::string line = replies.substr(start, end - start);
            // The line is split at its first blank only, so a reply may contain blanks: "a/b {"x":
            // 1}" gives the path "a/b" and the reply "{"x": 1}". A line without a blank, such as
            // an empty one, is skipped.
            const size_t blank = line.find(' ');
            if (blank != std::string::npos)
                table->m_replies->set_Item(ravlex::StringNew(line.substr(0, blank).c_str()),
                                           ravlex::StringNew(line.substr(blank + 1).c_str()));
            start = end + 1;
        }
        game::BackendApi::InstallTransport(table);
    }
    // The first call comes last in Start because it goes through the transport installed above.
    Next();
}

void BackendClientProbe::Update()
{
    // Start sets just one of table and web, so one of these two branches runs in a frame.
    if (table != nullptr)
        table->AnswerDue();
    if (web != nullptr)
        web->AnswerDone();
}

void BackendClientProbe::Next()
{
    using game::BackendApi;
    // A fresh callback is bound to this probe for each step; OnReply is static and gets the probe
    // back as its target.
    game::BackendCallback* callback = game::BackendCallback::Create(this, &BackendClientProbe::OnReply);
    switch (step)
    {
    case 0:
        BackendApi::SignIn(ravlex::StringNew("probe-first"), m_PlayerName, ravlex::StringNew("probe-third"),
                           ravlex::StringNew("player"), callback);
        break;
    case 1: BackendApi::LoadProfile(callback); break;
    case 2:
    {
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->level1 = 11; // not sent
        profile->level2 = 12;
        profile->level3 = 13;
        profile->level4 = 5000000014; // beyond 32 bits
        auto* cape = ravlex::New<game::NameEntryData>();
        // The quotes inside the name have to be escaped when the list is written as JSON.
        cape->name = ravlex::StringNew("cape \"red\"");
        cape->expiry = 2000000000;
        profile->timedItems->Add(cape);
        auto* entry = ravlex::New<game::ProfileEntryData>();
        entry->tag = 3;
        entry->valueA = 1;
        entry->valueC = -4;
        auto* named = ravlex::New<game::NamedValueData>();
        named->name = ravlex::StringNew("hp");
        named->value = 9;
        entry->values->Add(named);
        profile->entries->Add(entry);
        BackendApi::SaveProfile(profile, callback);
        break;
    }
    case 3: BackendApi::FetchUserEntry(1, callback); break;
    case 4:
    {
        auto* results = ravlex::New<ravlex::List<ravlex::String*>>();
        results->Add(ravlex::StringNew("won"));
        results->Add(ravlex::StringNew("second"));
        results->Add(ravlex::StringNew("third"));
        // entryId is still null when the fetch in step 3 failed or its reply did not convert; the
        // report then goes out with an empty id.
        BackendApi::ReportEntry(entryId != nullptr ? entryId : ravlex::StringEmpty(), results, 1, callback);
        break;
    }
    case 5: BackendApi::ChangeBalance(275, callback); break;
    case 6: BackendApi::FetchC(callback); break;
    // Step 7 makes no call, so no further callback arrives and the sequence ends here.
    default: probe::Log("done"); break;
    }
}

void BackendClientProbe::OnReply(ravlex::Object* target, int32_t status, game::BackendReply* reply)
{
    auto* self = static_cast<BackendClientProbe*>(target);
    // The paths are indexed by step and must stay in the order of the cases in Next. There are
    // seven, for steps 0 to 6; step 7 makes no call, so it never gets here.
    const char* const paths[] = {names::kPathSignIn,     names::kPathLoadProfile,    names::kPathSaveProfile,
                                 names::kPathFetchUserEntry, names::kPathReportEntry, names::kPathChangeBalance,
                                 names::kPathFetchC};
    const std::string path = paths[self->step];
    probe::Log("reply " + path + " status " + std::to_string(status));
    ravlex::String* errorText = status == 1 ? nullptr : reply->ErrorText();
    probe::Log("reply " + path + " error " + ravlex::StringToUtf8(game::JsonWriter::Serialize(errorText)));
    if (status == 1)
    {
        // A reply that cannot be converted throws. The catch turns that into a log line, so the
        // remaining steps still run.
        try
        {
            ravlex::Object* data = nullptr;
            switch (self->step)
            {
            case 0:
            case 4: data = reply->GetData<game::UserAccountData*>(); break;
            case 1:
            case 2: data = reply->GetData<game::PlayerProfileData*>(); break;
            case 3:
            {
                auto* entry = reply->GetData<game::UserEntryData*>();
                // Kept in a field because the report in the next step sends it back.
                self->entryId = entry->id;
                data = entry;
                break;
            }
            // The number is boxed so that it can be passed on as an object like the records.
            case 5: data = ravlex::BoxValue(reply->GetData<int64_t>()); break;
            default: data = reply->GetData<game::NumberPairData*>(); break;
            }
            // Against the stand-in the session is a credential: the line shows where it stands, not its text.
            auto* account = static_cast<game::UserAccountData*>(
                ravlex::IsInstance(data, ravlex::ClassOf<game::UserAccountData>()));
            ravlex::String* session = account != nullptr ? account->session : nullptr;
            // The session text is replaced only while the line is written and put back afterwards,
            // so the record keeps its real value.
            if (self->m_Web && account != nullptr)
                account->session = ravlex::StringNew("<secret>");
            probe::Log("reply " + path + " data " + probe::Json(data));
            if (account != nullptr)
                account->session = session;
        }
        catch (const ravlex::ScriptException& error)
        {
            probe::Log("reply " + path + " data fails " + probe::Utf8(error.Get()->m_message));
        }
    }
    // step must go up before Next, which picks the call by it. This also happens after an error
    // status, so one failed call does not stop the sequence.
    ++self->step;
    self->Next();
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ReplyTableTransport, "Assembly-CSharp.dll", "E2E", "ReplyTableTransport")
{
    b.Interface<game::BackendTransport>();
    // Registering the table and the lists as script fields lets the collector see the callbacks
    // and texts that are still waiting.
    RAVLEX_FIELDS(m_replies, m_due, m_dueTexts);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::WebFormTransport, "Assembly-CSharp.dll", "E2E", "WebFormTransport")
{
    b.Interface<game::BackendTransport>();
    RAVLEX_FIELDS(m_base, m_requests, m_callbacks);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::BackendClientProbe, "Assembly-CSharp.dll", "E2E", "BackendClientProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Replies, m_Web, m_PlayerName);
    // The probe's working state is registered as private, apart from the three inputs above;
    // registration keeps the transport and the entry id visible to the collector.
    RAVLEX_FIELD(table, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(web, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(entryId, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(step, ravlex::FieldAttributes::Private);
    b.Method("Start", &e2e_scripts::BackendClientProbe::Start);
    b.Method("Update", &e2e_scripts::BackendClientProbe::Update);
}
