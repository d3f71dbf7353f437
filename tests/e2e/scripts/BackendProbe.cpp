// BackendProbe: the backend flow through WWW forms, each reply logged.
#include "tests/e2e/scripts/BackendProbe.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e_scripts {

namespace names = game::names;

namespace backend_probe {

// Posts a fixed list of backend calls and then downloads one content file, all in a single
// coroutine that yields while a request is running. Start launches it through Play, and PlayBody
// builds the whole list before sending the first call. The session from the sign-in reply and the
// id from the entry fetch are put into later calls just before they are sent, so the order of the
// list matters. A call is repeated once unless its reply opens with a false error flag.
void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Backend: " + line).c_str()));
}

std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

// An address that is not set is read as an empty string, so it can still be joined with a path.
std::string Setting(const char* key)
{
    return Utf8(TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(key), ravlex::StringNew("")));
}

// The text member after "key": in a reply, or empty.
std::string TextMember(const std::string& reply, const std::string& key)
{
    // The opening includes the value's first quote, so only a text value matches; a number or null
    // gives an empty result. For {"id":"42"} and the key id, the opening is 6 characters long and
    // found at 1, the closing quote is at 9, and the result is the 9 - 1 - 6 = 2 characters from 7
    // on: 42.
    const std::string opening = "\"" + key + "\":\"";
    const size_t start = reply.find(opening);
    if (start == std::string::npos)
        return {};
    const size_t end = reply.find('"', start + opening.size());
    if (end == std::string::npos)
        return {};
    return reply.substr(start + opening.size(), end - start - opening.size());
}

using Fields = std::vector<std::pair<std::string, std::string>>;

} // namespace backend_probe

using backend_probe::Fields;

void BackendProbe::Start()
{
    StartCoroutine_Auto(Play());
}

// The registered method returns an IEnumerator, the form in which StartCoroutine_Auto takes the
// routine; the body itself is written as an Iterator.
ravlex::IEnumerator* BackendProbe::Play()
{
    return PlayBody();
}

ravlex::Iterator BackendProbe::PlayBody()
{
    const std::string base = backend_probe::Setting(names::kBackendBaseUrl);
    const std::string download = backend_probe::Setting(names::kDownloadUrlBase);
    backend_probe::Log("base " + base);
    backend_probe::Log("download " + download);
    std::string session;
    std::string reply;

    // One call: the form in the order given, two tries, each given up after m_GiveUpFrames frames.
    struct Call {
        const char* path;
        Fields fields;
    };
    // The session is captured by reference because it is still empty here; each later call reads
    // the value the sign-in has stored by then.
    auto sessionField = [&session] { return std::pair<std::string, std::string>(names::kFieldSession, session); };
    std::vector<Call> calls;
    // Sign-in carries its own empty session field. The loop puts the session in front of the
    // fields of every other call, so the session comes first in all of them.
    calls.push_back({names::kPathSignIn,
                     {{names::kFieldSession, ""},
                      {names::kFieldSignIn1, "probe-first"},
                      {names::kFieldSignIn2, backend_probe::Utf8(m_PlayerName)},
                      {names::kFieldSignIn3, "probe-third"},
                      {names::kFieldSignIn4, "player"}}});
    calls.push_back({names::kPathLoadProfile, {}});
    calls.push_back({names::kPathSaveProfile,
                     {{names::kFieldProfileValue2, "2"},
                      {names::kStatLevel3, "3"},
                      {names::kStatLevel4, "4"},
                      {names::kFieldTimedItems, "[]"},
                      {names::kFieldProfileEntries, "[]"}}});
    calls.push_back({names::kPathFetchUserEntry, {{names::kFieldEntryNumber, "1"}}});
    // The empty entry id only holds the field's place in the order; the loop fills it in from the
    // fetch before.
    calls.push_back({names::kPathReportEntry,
                     {{names::kFieldEntryId, ""}, {names::kFieldResults, "[\"won\",\"x\"]"},
                      {names::kFieldReportNumber, "1"}}});
    std::string entryId;
    for (Call& call : calls)
    {
        const std::string path = call.path;
        Fields fields = call.fields;
        if (path != names::kPathSignIn)
            fields.insert(fields.begin(), sessionField());
        for (auto& field : fields)
            if (field.first == names::kFieldEntryId)
                field.second = entryId;
        bool answered = false;
        // Each attempt builds a new form and a new request. A time-out, an error or a reply
        // without the expected opening leaves answered false and leads to the second attempt,
        // after which the loop moves on regardless.
        for (int attempt = 0; attempt < 2 && !answered; ++attempt)
        {
            auto* form = ravlex::New<TavixEngine::WebForm>();
            for (const auto& [name, value] : fields)
                form->AddField(ravlex::StringNew(name.c_str()), ravlex::StringNew(value.c_str()));
            auto* request = ravlex::New<TavixEngine::WWW>(ravlex::StringNew((base + path).c_str()), form);
            int frames = 0;
            // Yielding null waits one frame, so with the default of 300 the request is polled over
            // at most 300 frames.
            while (!request->get_isDone() && frames < m_GiveUpFrames)
            {
                co_yield static_cast<ravlex::Object*>(nullptr);
                ++frames;
            }
            // The loop above ends for either of two reasons, so completion is asked again; a
            // request that finishes on the very last frame still counts as done.
            if (!request->get_isDone())
                backend_probe::Log(path + " timed out after " + std::to_string(frames) + " frames");
            else if (request->get_error() != nullptr)
                backend_probe::Log(path + " error " + backend_probe::Utf8(request->get_error()));
            else
            {
                reply = backend_probe::Utf8(request->GetTextDecoded());
                backend_probe::Log(path + " " + reply);
                // The flag must be the first member, written without blanks: the search has to
                // succeed at position 0, not just somewhere in the text.
                answered = reply.find("{\"" + std::string(names::kReplyErrorFlag) + "\":false") == 0;
            }
            // Disposed on every outcome, including a time-out with the request still running.
            request->Dispose();
        }
        // If no text came back from sign-in, reply is still empty and so is the session; the later
        // calls are sent all the same.
        if (path == names::kPathSignIn)
            session = backend_probe::TextMember(reply, "session");
        if (path == names::kPathFetchUserEntry)
            entryId = backend_probe::TextMember(reply, "id");
    }

    auto* content = ravlex::New<TavixEngine::WWW>(ravlex::StringNew((download + names::kContentName).c_str()));
    // Yielding the request itself resumes the coroutine when the download completes;
    // m_GiveUpFrames does not apply here.
    co_yield static_cast<ravlex::Object*>(content);
    const std::string got = content->get_error() != nullptr ? "error " + backend_probe::Utf8(content->get_error())
                                                             : backend_probe::Utf8(content->GetTextDecoded());
    backend_probe::Log(std::string(names::kContentName) + " " + got);
    content->Dispose();
    backend_probe::Log("done");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::BackendProbe, "Assembly-CSharp.dll", "E2E", "BackendProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_PlayerName, m_GiveUpFrames);
    b.Method("Start", &e2e_scripts::BackendProbe::Start);
    // PlayBody is not registered, since only Play calls it.
    b.Method("Play", &e2e_scripts::BackendProbe::Play);
}
