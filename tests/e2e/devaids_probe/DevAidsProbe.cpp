// DevAidsProbe: the developer aids level's steps, each logged as a "DevAids: " line the e2e test reads.
#include "tests/e2e/devaids_probe/DevAidsProbe.h"

#include "game/services/AnimatedRendererToggle.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/SampleProfiler.h"
#include "game/services/SimpleCharacterMover.h"
#include "game/services/SlicedBarWidth.h"
#include "game/services/WebPostRoutine.h"
#include "game/services/WebPoster.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"
#include "scripting/script/WWW.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

ravlex::String* ProbeText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

game::WebPostRoutine* DevAidsProbe::Watch(game::WebPoster* poster, ravlex::String* path, ravlex::String* body)
{
    auto* routine = ravlex::New<game::WebPostRoutine>(poster, path, body);
    poster->StartCoroutine_Auto(routine);
    return routine;
}

void DevAidsProbe::LogWhenChanged(const char* what, game::WebPostRoutine* routine, int32_t& logged)
{
    if (routine == nullptr || routine->state == logged)
        return;
    logged = routine->state;
    const bool done = routine->request->get_isDone();
    ravlex::String* error = done ? routine->request->get_error() : nullptr;
    const bool failed = error != nullptr && error->Length() > 0;
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ProbeText("DevAids: "), ProbeText(what), ProbeText(" state "), ravlex::Int32ToString(routine->state),
         ProbeText(" elapsed "), ravlex::SingleToString(routine->elapsed), ProbeText(done ? " done 1" : " done 0"),
         ProbeText(failed ? " failed 1" : " failed 0")}));
}

void DevAidsProbe::LogPlace(const char* what, TavixEngine::Component* component)
{
    const TavixEngine::Vector3 at = game::AsClass<TavixEngine::Transform>(component->GetTransform())->GetPosition();
    TavixEngine::Debug::Log(ravlex::StringConcat({ProbeText(what), ravlex::SingleToString(at.x), ProbeText(" "),
                                                  ravlex::SingleToString(at.y), ProbeText(" "),
                                                  ravlex::SingleToString(at.z)}));
}

void DevAidsProbe::Update()
{
    ++frameNumber;
    if (frameNumber == 1)
    {
        // The second poster takes the --backend host at Awake like the first; it is aimed elsewhere here.
        m_NowherePoster->host = m_NowhereHost;
        held = Watch(m_ShortPoster, m_HoldPath, ProbeText("held"));
        lost = Watch(m_NowherePoster, ProbeText("record/lost"), ProbeText("lost"));
        m_Bar->SetFraction(m_Fraction);
        m_Toggle->Play();
        m_Poster->Post(m_Path, m_Body);
        m_Poster->Post(ProbeText("record/large"), ravlex::StringNew(std::string(m_LargeBodyBytes, 'x').c_str()));
        const char16_t lone[] = {u'e', u'n', u'd', 0xD800};
        m_Poster->Post(ProbeText("record/lone"), ravlex::StringNewUtf16(lone, 4));
        // The host only: the key is a credential and never shown.
        TavixEngine::Debug::Log(ravlex::StringConcat(ProbeText("DevAids: posted 3 to "), m_Poster->host));
    }
    if (frameNumber == m_PauseFrame)
    {
        TavixEngine::Debug::Log(ProbeText("DevAids: paused"));
        TavixEngine::Time::set_timeScale(0);
    }
    if (frameNumber == m_PauseFrame + 1)
    {
        // Paused since the frame before: no game time passes, so no timeout ends the polling.
        pausedHeld = Watch(m_ShortPoster, m_HoldPath, ProbeText("paused held"));
        pausedLost = Watch(m_NowherePoster, ProbeText("record/paused"), ProbeText("paused lost"));
    }
}

void DevAidsProbe::LateUpdate()
{
    // The section twice a frame, after every Update: a report counts the sections of the frames before its own. On
    // virtual time no real time passes inside it.
    for (int i = 0; i < 2; ++i)
    {
        game::SampleProfiler::BeginSample(m_Section);
        game::SampleProfiler::EndSample(m_Section);
    }
    // After every Update, so the sampler and the mover have seen this frame too.
    if (frameNumber == m_LogFrame)
    {
        TavixEngine::Debug::Log(ravlex::StringConcat({ProbeText("DevAids: sampler "),
                                                      ravlex::SingleToString(m_Sampler->GetAverage()),
                                                      ProbeText(" "),
                                                      ravlex::SingleToString(m_Sampler->GetMinimum()),
                                                      ProbeText(" "),
                                                      ravlex::Int32ToString(m_Sampler->samples->Count())}));
        LogPlace("DevAids: mover ", m_Mover);
        LogPlace("DevAids: faller ", m_Faller);
    }
    // After the frame's coroutine steps: each post's step as it changes.
    LogWhenChanged("held", held, heldLogged);
    LogWhenChanged("lost", lost, lostLogged);
    LogWhenChanged("paused held", pausedHeld, pausedHeldLogged);
    LogWhenChanged("paused lost", pausedLost, pausedLostLogged);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::DevAidsProbe, "Assembly-CSharp.dll", "E2E", "DevAidsProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Poster, m_Bar, m_Fraction, m_Toggle, m_Sampler, m_Mover, m_Faller, m_Section, m_Path, m_Body,
                  m_LargeBodyBytes, m_LogFrame, m_ShortPoster, m_NowherePoster, m_NowhereHost, m_HoldPath, m_PauseFrame);
    RAVLEX_FIELD(frameNumber, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(held, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(lost, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(pausedHeld, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(pausedLost, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(heldLogged, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(lostLogged, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(pausedHeldLogged, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(pausedLostLogged, ravlex::FieldAttributes::Private);
}
