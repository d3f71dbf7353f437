// SdkStartProbe: the services started once, the reporter's sign-in, the progress step by run, and the badge line.
#include "tests/e2e/sdk_start_probe/SdkStartProbe.h"

#include "game/services/AchievementReporter.h"
#include "game/services/GameServices.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

// The achievement the probe moves, and the frames of its steps (a twentieth of a second each).
constexpr const char* kProgressAchievement = "tavix.rounds_won";
// The sign-in behaviour's requests go first: the platform keeps one callback per kind of request.
constexpr int32_t kSignInFrame = 20;
constexpr int32_t kProgressFrame = 60;
constexpr int32_t kReportFrame = 160;

void ProbeLog(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("SDK start: " + text).c_str()));
}

game::AchievementReporter* ReporterOf(SdkStartProbe* probe)
{
    return static_cast<game::AchievementReporter*>(probe->GetComponent(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<game::AchievementReporter>())));
}

std::string Flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

void SdkStartProbe::Start()
{
    ravlex::String* runKey = ravlex::StringNew("sdkStartRun");
    m_Run = TavixEngine::PlayerPrefs::GetInt(runKey, 0) + 1;
    TavixEngine::PlayerPrefs::SetIntOrThrow(runKey, m_Run);
    ProbeLog("run " + std::to_string(m_Run));
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();
    services->Initialize();
}

void SdkStartProbe::Update()
{
    ++m_Frame;
    game::AchievementReporter* reporter = ReporterOf(this);
    ravlex::String* id = ravlex::StringNew(kProgressAchievement);
    if (m_Frame == kSignInFrame)
    {
        // Signed in by then, so the reporter's sign-in only turns the banner on: its list is asked for here.
        reporter->SignIn();
        reporter->LoadAchievements();
    }
    if (m_Frame == kProgressFrame)
    {
        const bool answered = m_Run == 1 ? reporter->SetProgress(id, 40.0f) : (reporter->AddProgress(id, 10.0f), false);
        ProbeLog("progress run " + std::to_string(m_Run) + " " + Flag(answered));
    }
    if (m_Frame == kReportFrame)
    {
        game::AchievementReporter::Achievement* found = reporter->FindAchievement(id);
        ProbeLog("loaded " + std::to_string(reporter->achievements != nullptr ? reporter->achievements->Length() : 0) +
                 " " + kProgressAchievement + " " +
                 (found != nullptr ? ravlex::StringToUtf8(ravlex::DoubleToString(found->get_percentCompleted()))
                                   : std::string("none")) +
                 " launch completed " + Flag(reporter->IsCompleted(ravlex::StringNew("tavix.first_launch"))));
    }
}

void SdkBadgeProbe::ShowNotificationBadge(int32_t count)
{
    ProbeLog("badge " + std::to_string(count));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::SdkStartProbe, "Assembly-CSharp.dll", "E2E", "SdkStartProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_Run);
    RAVLEX_METHODS(Start, Update);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::SdkBadgeProbe, "Assembly-CSharp.dll", "E2E", "SdkBadgeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(ShowNotificationBadge);
}
