// PublisherProbe: the SDK's publisher requests through WWW with request headers, each answer logged.
#include "tests/e2e/scripts/PublisherProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/WWW.h"
#include "scripting/script/WebForm.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Hashtable.h"

#include <string>
#include <utility>
#include <vector>

namespace e2e_scripts {

namespace publisher_probe {

// Plays a fixed list of web requests one after another in a coroutine and logs the outcome of
// each. Start launches the coroutine, which reads the addresses, prepares all the steps up front
// and then waits for each request over several frames. The login answer supplies a session cookie
// that the later steps send, so login has to stay first in the list. The helpers convert between
// std::string, used for building the requests, and the script strings that the engine calls take.
void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Publisher: " + line).c_str()));
}

// A null string becomes the visible text "<null>", so a missing answer still gives a readable log
// line.
std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

// The text passes through a C string, so it ends at its first zero byte; this holds for request
// bodies too.
ravlex::String* Text(const std::string& text)
{
    return ravlex::StringNew(text.c_str());
}

using Headers = std::vector<std::pair<std::string, std::string>>;

// Items are set by name, in list order.
ravlex::Hashtable* Table(const Headers& headers)
{
    auto* table = ravlex::New<ravlex::Hashtable>();
    for (const auto& [name, value] : headers)
        table->set_Item(Text(name), Text(value));
    return table;
}

} // namespace publisher_probe

namespace probe = publisher_probe;

void PublisherProbe::Start()
{
    StartCoroutine_Auto(Play());
}

ravlex::IEnumerator* PublisherProbe::Play()
{
    // Play wraps the coroutine body and gives it the IEnumerator pointer type that
    // StartCoroutine_Auto is handed in Start.
    return PlayBody();
}

ravlex::Iterator PublisherProbe::PlayBody()
{
    // Each address is looked up by a setting name held in a field, with an empty string as the
    // default.
    auto setting = [](ravlex::String* name) {
        return probe::Utf8(TavixEngine::PlayerPrefs::GetString(name, ravlex::StringNew("")));
    };
    const std::string host = setting(m_HostSetting);
    const std::string events = setting(m_EventsSetting);
    const std::string resources = setting(m_ResourcesSetting);
    probe::Log("host " + host);
    probe::Log("events " + events);
    probe::Log("resources " + resources);
    const std::string game = probe::Utf8(m_GameId);
    std::string session;  // the session cookie's name=value, from the login's header table

    struct Step {
        const char* name;
        std::string url;
        bool post;
        std::string body;
        probe::Headers headers;
    };
    // Both forms must have all their fields before bytesText reads them, because the step list
    // stores the finished bytes and not the form.
    auto* login = ravlex::New<TavixEngine::WebForm>();
    login->AddField(probe::Text("username"), m_UserName);
    login->AddField(probe::Text("password"), m_Password);
    auto* stats = ravlex::New<TavixEngine::WebForm>();
    stats->AddField(probe::Text("user_id"), m_UserId);
    stats->AddField(probe::Text("game_id"), m_GameId);
    stats->AddField(probe::Text("stats"), m_Stats);
    stats->AddField(probe::Text("s"), m_Signature);
    // The length is passed along with the pointer because the byte array is not taken to end in a
    // zero.
    auto bytesText = [](TavixEngine::WebForm* form) {
        ravlex::ArrayOf<uint8_t>* bytes = form->BodyBytes();
        return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
    };
    const std::string formType = "application/x-www-form-urlencoded";
    // The steps hold complete URLs and bodies, but no cookie: the session is still unknown at this
    // point, so the loop adds the cookie header just before sending.
    std::vector<Step> steps = {
        {"login", host + "/mobile_api/login", true, bytesText(login), {{"Content-Type", formType}}},
        {"session", host + "/games_redirect/" + game + "?path=%2Fplay_mobile.json&query=register_gameplay%3Dtrue",
         false, "", {}},
        {"statistics", host + "/statistic_records/mobile_submit.json", true, bytesText(stats),
         {{"Content-Type", formType}}},
        {"manifest", host + "/games/full_manifest.json?game_id=" + game, false, "", {}},
        {"panel", host + "/mobile_api?api=1.3.0.0&debug=true", false, "", {}},
        {"resources", resources, false, "", {}},
        {"analytics", events, true, probe::Utf8(m_Batch),
         {{"Content-Type", "application/json"}, {"Events-Write-Key", probe::Utf8(m_WriteKey)}}},
    };
    for (Step& step : steps)
    {
        // The headers are copied so that the cookie is added to this request and the step itself
        // stays as listed.
        probe::Headers headers = step.headers;
        const std::string apiCookie = probe::Utf8(m_ApiCookie);
        // Login runs with an empty session and sends the API cookie alone. Later steps send both
        // pairs joined by "; ", or again the API cookie alone if login timed out.
        headers.push_back({"Cookie", session.empty() ? apiCookie : session + "; " + apiCookie});
        // A step that does not post passes a null body, not an empty array.
        ravlex::ArrayOf<uint8_t>* body = nullptr;
        if (step.post)
            body = ravlex::Encoding::UTF8()->GetBytes(probe::Text(step.body));
        auto* request = ravlex::New<TavixEngine::WWW>(probe::Text(step.url), body, probe::Table(headers));
        int frames = 0;
        // Each pass gives up one frame. With m_GiveUpFrames at 0 or below there is no wait at all,
        // and only a request that is done at once counts as answered.
        while (!request->get_isDone() && frames < m_GiveUpFrames)
        {
            co_yield static_cast<ravlex::Object*>(nullptr);
            ++frames;
        }
        const std::string name = step.name;
        // The state is asked again instead of comparing frames, so a request that finishes during
        // the last allowed frame is still logged as an answer.
        if (!request->get_isDone())
            probe::Log(name + " timed out after " + std::to_string(frames) + " frames");
        else
        {
            if (request->get_error() != nullptr)
                probe::Log(name + " error " + probe::Utf8(request->get_error()));
            // The text is logged after an error line as well, so a failed step can give two lines.
            probe::Log(name + " " + probe::Utf8(request->GetTextDecoded()));
            if (name == "login")
            {
                // The header table keeps the first line of a name: the session's, which the stand-in sends first.
                auto* line = static_cast<ravlex::String*>(
                    request->ResponseHeaderTable()->get_Item(probe::Text("SET-COOKIE")));
                const std::string cookie = probe::Utf8(line);
                // Cookie attributes are cut off at the first semicolon: "sid=abc; Path=/" leaves
                // "sid=abc". Without a semicolon, find returns npos and the whole line is kept.
                session = cookie.substr(0, cookie.find(';'));
                const size_t equals = session.find('=');
                // Only the name and the length of the value are logged. For "sid=abc" the equals
                // sign is at 3, so the line says sid and 7 - 3 - 1 = 3 bytes.
                probe::Log("cookie kept " + session.substr(0, equals) + " of " +
                           std::to_string(equals == std::string::npos ? 0 : session.size() - equals - 1) + " bytes");
            }
        }
        // Reached after an answer and after a time-out alike, so each request is disposed of
        // before the next one is made.
        request->Dispose();
    }
    probe::Log("done");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PublisherProbe, "Assembly-CSharp.dll", "E2E", "PublisherProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_HostSetting, m_EventsSetting, m_ResourcesSetting, m_UserName, m_Password, m_ApiCookie, m_GameId,
                  m_UserId, m_Stats, m_Signature, m_WriteKey, m_Batch, m_GiveUpFrames);
    b.Method("Start", &e2e_scripts::PublisherProbe::Start);
    b.Method("Play", &e2e_scripts::PublisherProbe::Play);
}
