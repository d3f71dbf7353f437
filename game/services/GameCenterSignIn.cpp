// GameCenterSignIn: sign-in, the achievements' request and the launch achievement's report.
#include "game/services/GameCenterSignIn.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using TavixEngine::SocialPlatforms::BoolCallback;
using TavixEngine::SocialPlatforms::SocialFacade;
using TavixEngine::SocialPlatforms::GameCenter::GameCenterPlatform;

// Runs a chain of requests to the social platform in which each answer starts the next step:
// authentication, then the achievement list, then one progress report. A failed authentication
// ends the chain, while a null or empty list does not. Answers that reach an instance are dropped
// once the component is destroyed, and the last one goes to a static method that needs no
// instance.
void SignInLog(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

} // namespace

TavixEngine::SocialPlatforms::BoolCallback* GameCenterSignIn::s_progressCallback = nullptr;

void GameCenterSignIn::Start()
{
    GameCenterSignIn* self = this;
    SocialFacade::GetLocalUser()->Authenticate(BoolCallback::Bind([self](bool success) {
        // The scene may be gone by the answer.
        if (TavixEngine::Alive(self))
            self->OnAuthenticated(success);
    }));
}

void GameCenterSignIn::OnAuthenticated(bool success)
{
    if (!success)
    {
        SignInLog(names::kLogGcSignInFailed);
        return;
    }
    SignInLog(names::kLogSignInOk);
    // A destroyed component can still be a non-null pointer, so the callback tests the captured
    // one with Alive before calling through it.
    GameCenterSignIn* self = this;
    SocialFacade::RequestAchievements(
        GameCenterPlatform::AchievementsCallback::Bind([self](ravlex::ArrayOf<Achievement*>* loaded) {
            if (TavixEngine::Alive(self))
                self->OnAchievementsLoaded(loaded);
        }));
}

void GameCenterSignIn::OnAchievementsLoaded(ravlex::ArrayOf<Achievement*>* loaded)
{
    // A null list counts as 0 and takes the same branch as an empty one; neither stops the report
    // below.
    const int32_t count = loaded != nullptr ? loaded->Length() : 0;  // raw null test: a script array
    if (count > 0)
        TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew(names::kLogAchievementsPrefix),
                                                      ravlex::Int32ToString(count),
                                                      ravlex::StringNew(names::kLogAchievementsLoadedSuffix)}));
    else
        SignInLog(names::kLogGcNoAchievements);
    // The lambda captures nothing, so one callback can serve later instances of the component
    // without keeping an old one in use.
    if (s_progressCallback == nullptr)  // raw null test: a delegate, which no scene load destroys
        s_progressCallback = BoolCallback::Bind([](bool success) { OnProgressReported(success); });
    // Progress is a percentage, so 100.0 means complete. The loaded list is not searched first, so
    // the report goes out again after each successful sign-in.
    SocialFacade::ReportProgress(ravlex::StringNew(names::kAchievementOnSignIn), 100.0, s_progressCallback);
}

void GameCenterSignIn::OnProgressReported(bool success)
{
    SignInLog(success ? names::kLogReportOk : names::kLogReportFailed);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GameCenterSignIn, "Assembly-CSharp.dll", "TavixGame", "GameCenterSignIn")
{
    using G = game::GameCenterSignIn;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.StaticField("progressCallback", &G::s_progressCallback);
    RAVLEX_METHODS(Start, OnAuthenticated, OnAchievementsLoaded, OnProgressReported);
}
