// GameServicesProbe: every callback's values in one line, with the frame it arrived in.
#include "tests/e2e/scripts/GameServicesProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Object.h"
#include "scripting/script/Texture.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <mutex>

namespace e2e_scripts {

namespace {

// Guards the loaded achievements between the service's thread and the main thread.
std::mutex& LoadedMutex()
{
    // A function-local static is built on first use, and the language guarantees that this happens
    // once even if both threads arrive together. All probes share this one mutex.
    static std::mutex mutex;
    return mutex;
}

using TavixEngine::SocialPlatforms::BoolCallback;
using TavixEngine::SocialPlatforms::SocialAchievement;
using TavixEngine::SocialPlatforms::SocialAchievementDescription;
using TavixEngine::SocialPlatforms::SocialFacade;
using TavixEngine::SocialPlatforms::SocialLocalUser;
using TavixEngine::SocialPlatforms::SocialUserProfile;
using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value, nullptr);
}

// Joins the caller's parts first and then puts the frame in front. m_Frame is read when the line
// is logged, so a callback shows the frame its answer came in, not the one the request was made
// in.
void Log(GameServicesProbe* probe, std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("GameServices: frame "), Number(probe->m_Frame), Text(" "), ravlex::StringConcat(parts)}));
}

ravlex::String* Flag(bool value)
{
    return Text(value ? "true" : "false");
}

// The cast is unchecked and relies on the active platform being the Game Center one; the friends
// and descriptions loads are called through that class.
GameCenterPlatform* Platform()
{
    return static_cast<GameCenterPlatform*>(SocialFacade::GetActive());
}

// Starts three loads without waiting for any of them, so nothing here fixes the order of their
// answers. It runs only from a successful sign-in.
void LoadEverything(GameServicesProbe* probe)
{
    SocialLocalUser* user = SocialFacade::GetLocalUser();
    Platform()->LoadFriends(user, BoolCallback::Bind([probe](bool ok) {
        // The callback receives just a success flag, so the list is read from the local user, and
        // its length is logged whether or not the load succeeded.
        ravlex::ArrayOf<SocialUserProfile*>* friends = SocialFacade::GetLocalUser()->get_friends();
        Log(probe, {Text("friends "), Flag(ok), Text(" "), Number(friends->Length())});
        for (SocialUserProfile* profile : *friends)
            Log(probe, {Text("friend "), profile->get_id(), Text(" "), profile->get_userName()});
    }));
    Platform()->LoadAchievementDescriptions(GameCenterPlatform::DescriptionsCallback::Bind(
        [probe](ravlex::ArrayOf<SocialAchievementDescription*>* descriptions) {
            Log(probe, {Text("descriptions "), Number(descriptions->Length())});
            for (SocialAchievementDescription* d : *descriptions)
                Log(probe, {Text("description "), d->get_id(), Text(" '"), d->get_title(), Text("' points "),
                            Number(d->get_points()), Text(" hidden "), Flag(d->get_hidden()), Text(" image "),
                            Flag(TavixEngine::Alive(d->get_image()))});
        }));
    SocialFacade::RequestAchievements(
        GameCenterPlatform::AchievementsCallback::Bind([probe](ravlex::ArrayOf<SocialAchievement*>* achievements) {
            // This load answers on the service's thread; the main thread's next Update handles it.
            std::lock_guard<std::mutex> lock(LoadedMutex());
            // Only the pointer is handed over here; the logging and the follow-up requests are
            // left to Update.
            probe->m_Loaded = achievements;
        }));
}
} // namespace

void GameServicesProbe::Update()
{
    ++m_Frame;
    if (m_Frame == 1)
    {
        // An absent key counts as 0, so the first run gets 1; a stored 1 gives 2.
        m_Run = TavixEngine::PlayerPrefs::GetInt(Text("gameServicesRun"), 0) + 1;
        TavixEngine::PlayerPrefs::SetIntOrThrow(Text("gameServicesRun"), m_Run);
        // The count is saved before sign-in starts, so the run is counted even if the process ends
        // before any callback arrives.
        TavixEngine::PlayerPrefs::Save();
        Log(this, {Text("run "), Number(m_Run)});
        GameCenterPlatform::ShowDefaultAchievementBanner(true);
        GameServicesProbe* probe = this;
        // A failed sign-in logs this one line and starts no loads, so m_Loaded stays null and
        // every later Update returns early.
        SocialFacade::GetLocalUser()->Authenticate(BoolCallback::Bind([probe](bool ok) {
            SocialLocalUser* user = SocialFacade::GetLocalUser();
            Log(probe, {Text("authenticated "), Flag(ok), Text(" "), user->get_id(), Text(" "), user->get_userName()});
            if (ok)
                LoadEverything(probe);
        }));
    }
    ravlex::ArrayOf<SocialAchievement*>* loaded = nullptr;
    {
        // Taking the pointer and clearing it happen under one lock, so each answer is handled
        // once. The lock is released before the logging below, which therefore does not hold up
        // the service's thread.
        std::lock_guard<std::mutex> lock(LoadedMutex());
        loaded = m_Loaded;
        m_Loaded = nullptr;
    }
    // Null means no answer is waiting. An empty array is not null: it goes on, logs "achievements
    // 0" and still reaches the branch for the run.
    if (loaded == nullptr)
        return;
    Log(this, {Text("achievements "), Number(loaded->Length())});
    for (SocialAchievement* a : *loaded)
        Log(this, {Text("achievement "), a->get_id(), Text(" "),
                   ravlex::DoubleToString(a->get_percentCompleted()), Text(" completed "), Flag(a->get_completed())});
    GameServicesProbe* probe = this;
    // The list is already logged at this point, so it shows the state before this run's own
    // reports or reset.
    if (m_Run == 1)
    {
        // Both report callbacks log the same words without an ID, so a "progress" line tells how a
        // report ended but not which one it was.
        SocialFacade::ReportProgress(Text("ach.first_steps"), 100.0, BoolCallback::Bind([probe](bool ok) {
            Log(probe, {Text("progress "), Flag(ok)});
        }));
        SocialFacade::ReportProgress(Text("ach.combo_master"), 40.0, BoolCallback::Bind([probe](bool ok) {
            Log(probe, {Text("progress "), Flag(ok)});
        }));
    }
    else if (m_Run == 2)
    {
        GameCenterPlatform::ResetAllAchievements(
            BoolCallback::Bind([probe](bool ok) { Log(probe, {Text("reset "), Flag(ok)}); }));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GameServicesProbe, "Assembly-CSharp.dll", "E2E", "GameServicesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_Run, m_Loaded);
    b.Method("Update", &e2e_scripts::GameServicesProbe::Update);
}
